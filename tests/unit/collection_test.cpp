// A collection as users keep one, walked from the command line: nested
// folders, plain and artist-title names, stray files, a link loop, an
// unreadable folder, archives good and bad, a packed tune and a playlist.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "library/tune.h"
#include "platform/testing.h"
#include "scan_folder_fixture.h"

namespace {

struct Collection : ScanFolderTest {
  void TearDown() override {
    testingDenyListingOf(nullptr);
    ScanFolderTest::TearDown();
  }
  static void file(const std::string& path, const std::string& bytes = "x") {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

  // The tree the table below reads.
  static void makeTree() {
    for (const char* d : {"mods", "mods/Skaven", "mods/misc", "mods/misc/deep", "mods/locked", "mods/.git", "lists"})
      ASSERT_EQ(mkdir(d, 0755), 0) << d;
    file("mods/axelf.mod");
    file("mods/quickie.xm");
    file("mods/readme.txt");
    file("mods/cover.jpg");
    file("mods/.git/hidden.mod");
    file("mods/Skaven/Skaven_-_Beyond_Music.xm");
    file("mods/Skaven/file_id.diz");
    file("mods/misc/a-ha_-_Take_On_Me.mod");
    file("mods/misc/SHOUT.MOD");
    file("mods/misc/deep/mod.deep");
    file("mods/locked/never.mod");
    ASSERT_EQ(symlink("..", "mods/misc/deep/loop"), 0);
    ASSERT_EQ(symlink("../Skaven", "mods/misc/skaven-again"), 0);
    ASSERT_EQ(mkfifo("mods/misc/fifo.zip", 0644), 0);
    ASSERT_EQ(chmod("mods/locked", 0), 0);
    // Root reads any folder: the listing is made to fail as it would for anyone else.
    if (geteuid() == 0) testingDenyListingOf("locked");
    run("cd mods && printf one > one.mod && printf two > Two_-_Second.xm && printf txt > info.txt"
        " && zip -q pack.zip one.mod info.txt Two_-_Second.xm && rm one.mod info.txt Two_-_Second.xm");
    file("mods/broken.zip", "PK\x03\x04 not a zip");
    run("printf gz > mods/gz_tune.mod && gzip mods/gz_tune.mod");
    file("lists/fav.m3u", "#EXTM3U\r\n../mods/quickie.xm\r\nmissing.mod\n\n# a comment\nhttp://example.org/a.mod\n../mods/broken.zip\n");
  }
};

TEST_F(Collection, TreeGivesThePlaylistAndLinesAUserExpects) {
  makeTree();
  CGArray<const char*> sources;
  *sources.insertAt(0, 1) = "mods";
  *sources.insertAt(1, 1) = "lists/fav.m3u";
  testing::internal::CaptureStderr();
  ASSERT_EQ(scanTuneSources(sources), 0);
  std::string errors = testing::internal::GetCapturedStderr();

  struct Row {
    const char* path;
    const char* member;
    const char* line;  // as drawn
  } expected[] = {
      // Scan order: each folder's files as listed, then its folders; then the playlist's entries.
      {"mods/axelf.mod", "", "axelf"},
      {"mods/gz_tune.mod.gz", "gz_tune.mod", "gz tune"},
      {"mods/pack.zip", "one.mod", "one"},
      {"mods/pack.zip", "Two_-_Second.xm", "two - second"},
      {"mods/quickie.xm", "", "quickie"},
      {"mods/misc/a-ha_-_Take_On_Me.mod", "", "a-ha - take on me"},
      {"mods/misc/SHOUT.MOD", "", "shout"},
      {"mods/misc/deep/mod.deep", "", "deep"},
      {"mods/misc/skaven-again/Skaven_-_Beyond_Music.xm", "", "skaven - beyond music"},
      {"lists/../mods/quickie.xm", "", "quickie"},
  };
  ASSERT_EQ(tunes.count, static_cast<int>(std::size(expected)));
  for (int i = 0; i < tunes.count; ++i) {
    EXPECT_EQ(str(tunes[i].path), expected[i].path) << i;
    EXPECT_EQ(str(tunes[i].member), expected[i].member) << i;
    CGString line;
    displayLine(tunes[i], line);
    EXPECT_EQ(str(line), expected[i].line) << i;
  }
  // The playlist sorts by title, bytes as they are; the playlist named last plays first.
  std::vector<std::string> order;
  for (int i = 0; i < playlistCount(); ++i) order.push_back(str(playlist[i]->title));
  EXPECT_EQ(order, (std::vector<std::string>{"Beyond Music", "SHOUT", "Second", "Take On Me", "axelf", "deep",
                                             "gz tune", "one", "quickie", "quickie"}));
  EXPECT_EQ(playlist[startTunePosition()]->scanIndex, 9);

  // One line for each thing passed over that the user may miss; the reached-again folder and the
  // walk's own broken zip say nothing, the one the playlist names does.
  EXPECT_EQ(errors,
            "musicdisk: cannot read the folder 'mods/locked/', skipped\n"
            "musicdisk: missing from the playlist: 'lists/missing.mod', skipped\n"
            "musicdisk: cannot play addresses in playlists: 'http://example.org/a.mod', skipped\n"
            "musicdisk: no tunes to play in 'lists/../mods/broken.zip', skipped\n");
}

TEST_F(Collection, DeepTreesEndAtTheDepthLimit) {
  std::string path = "deep";
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    file(path + "/t.mod");
    path += "/d";
  }
  CGArray<const char*> sources;
  *sources.insertAt(0, 1) = "deep";
  testing::internal::CaptureStderr();
  ASSERT_EQ(scanTuneSources(sources), 0);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(tunes.count, 33);
  EXPECT_NE(errors.find("folders nested too deep in"), std::string::npos) << errors;
}

TEST_F(Collection, ADropReplacesThePlaylistOnlyWhenItHoldsATune) {
  makeTree();
  CGArray<const char*> sources;
  *sources.insertAt(0, 1) = "mods/Skaven";
  ASSERT_EQ(scanTuneSources(sources), 0);
  ASSERT_EQ(tunes.count, 1);

  CGArray<const char*> stray;
  *stray.insertAt(0, 1) = "mods/readme.txt";
  *stray.insertAt(1, 1) = "mods/broken.zip";
  testing::internal::CaptureStderr();
  EXPECT_EQ(replaceTunesWithDrop(stray), -2);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(playlistCount(), 1);
  EXPECT_EQ(str(playlist[0]->title), "Beyond Music");

  // Dropped files are kept by name; the first dropped tune plays first.
  CGArray<const char*> drop;
  *drop.insertAt(0, 1) = "mods/cover.jpg";
  *drop.insertAt(1, 1) = "mods/quickie.xm";
  *drop.insertAt(2, 1) = "mods/axelf.mod";
  ASSERT_EQ(replaceTunesWithDrop(drop), 0);
  ASSERT_EQ(playlistCount(), 2);
  EXPECT_EQ(str(playlist[startTunePosition()]->title), "quickie");

  // A dropped folder plays from the top of its playlist.
  CGArray<const char*> folder;
  *folder.insertAt(0, 1) = "mods/misc";
  ASSERT_EQ(replaceTunesWithDrop(folder), 0);
  EXPECT_EQ(startTunePosition(), 0);
  EXPECT_EQ(str(playlist[0]->title), "Beyond Music");
}

}  // namespace
