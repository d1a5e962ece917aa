// Runs each test in a fresh working folder of its own, since the scan reads
// ./music and paths relative to it; the library's tune records are emptied
// before and after. The folder goes with everything in it, unreadable
// sub-folders too.
#pragma once

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "library/tune.h"

inline std::string str(const CGString& s) { return std::string(s.data, static_cast<size_t>(s.length)); }

struct ScanFolderTest : ::testing::Test {
  char oldDir[PATH_MAX];
  std::string dir;

  void SetUp() override {
    ASSERT_NE(getcwd(oldDir, sizeof oldDir), nullptr);
    char pattern[] = "/tmp/musicdisk-scan-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    reset();
  }
  void TearDown() override {
    reset();
    ASSERT_EQ(chdir(oldDir), 0);
    ASSERT_EQ(std::system(("chmod -R u+rwx '" + dir + "'; rm -rf '" + dir + "'").c_str()), 0);
  }
  static void reset() {
    tunes.clear();
    freePlaylist();
    currentTune = firstTunePosition;
  }
};
