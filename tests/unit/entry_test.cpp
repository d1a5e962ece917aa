// The whole start-up, loop and shutdown in this process, on SDL's dummy drivers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/shell_state.h"
#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "library/texts.h"
#include "library/tune.h"
#include "platform/testing.h"
#include "player/player.h"
#include "skin/ui_state.h"

namespace {

const char* const noArgs[] = {"musicdisk"};
const char* const forceGdiArgs[] = {"musicdisk", "--forcegdi"};

std::vector<std::string> boxes;
bool healAfterBox = false;

int recordBox(HWND, const char* text, const char* caption, unsigned) {
  boxes.push_back(std::string(caption) + ": " + text);
  if (healAfterBox) {
    testingFailLayeredUpdates(false);
    PostQuitMessage(7);  // ends the loop once the queue is drained
  }
  return IDOK;
}

struct Entry : ::testing::Test {
  void SetUp() override {
    testingUseHeadlessVideo();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testingSetMessageBoxHook(recordBox);
    boxes.clear();
    gdiMode = false;
  }
  void TearDown() override {
    unsetenv("SDL_OPENGL_LIBRARY");
    unsetenv("SDL_AUDIODRIVER");
    testingFailLayeredUpdates(false);
    testingSetMessageBoxHook(nullptr);
    testingResetWindows();
    gdiMode = false;
    // The process-wide state as it was at start, for whatever test comes next.
    releaseSurfacePair(skinDC, skinBitmap);
    releaseSurfacePair(compositionDC, compositionBitmap);
    scrollerText.clear();
    scrollerLength = 0;
    comments.clear();
    tunes.clear();
    currentTune = firstTunePosition;
    uiState = CGUiState{};
  }
};

TEST_F(Entry, AFailedFirstPictureFallsBackAndSetsUpTheGdiModeAgain) {
  testingFailLayeredUpdates(true);
  healAfterBox = true;
  EXPECT_EQ(runMusicDisk(2, forceGdiArgs), 7);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "error: unable to init scene -- falling back to gdi only");
  EXPECT_TRUE(gdiMode);
  EXPECT_EQ(player, nullptr) << "freed at shutdown";
  EXPECT_EQ(playlistFont, nullptr);
  EXPECT_EQ(transportDC, nullptr);
}

// Guards against a failure that looks like success: the exit code says it.
TEST_F(Entry, ASecondFailureEndsWithANonZeroExitCode) {
  testingFailLayeredUpdates(true);
  healAfterBox = false;
  EXPECT_EQ(runMusicDisk(2, forceGdiArgs), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "error: unable to init scene -- falling back to gdi only");
}

TEST_F(Entry, WithoutADeviceTheD3dBoxComesOnceAndGdiModeRuns) {
  setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so", 1);  // no GL: the device cannot be made
  healAfterBox = true;  // quit after the box
  EXPECT_EQ(runMusicDisk(1, noArgs), 7);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "error: unable to init d3d -- falling back to gdi only");
  EXPECT_TRUE(gdiMode);
  EXPECT_EQ(viewWindow, nullptr);
}

}  // namespace
