// The whole start-up, loop and shutdown in this process, on SDL's dummy drivers.
#include <gtest/gtest.h>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/entry.h"
#include "gfx/clock.h"
#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "gfx/screen_state.h"
#include "library/texts.h"
#include "library/tune.h"
#include "platform/desktop_media.h"
#include "platform/testing.h"
#include "player/player.h"
#include "skin/ui_state.h"
#include "test_mod.h"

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
    // No test disk joins the developer's desktop and takes its media keys.
    testingUseNullDesktop(true);
    testingSetMessageBoxHook(recordBox);
    boxes.clear();
    gdiMode = false;
  }
  void TearDown() override {
    unsetenv("SDL_OPENGL_LIBRARY");
    unsetenv("SDL_AUDIODRIVER");
    testingUseNullDesktop(false);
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

// Fifteen tiny tunes in music/ of a fresh working folder: file k, "a<k>_-_t<14 - k>.mod",
// is k + 1 patterns long, so the listing order is the reverse of the title order.
struct StartUp : Entry {
  TestFolder folder;
  char oldDir[PATH_MAX];

  void SetUp() override {
    Entry::SetUp();
    ASSERT_NE(getcwd(oldDir, sizeof oldDir), nullptr);
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    ASSERT_EQ(mkdir("music", 0755), 0);
    for (int k = 0; k < 15; ++k) {
      char name[40];
      std::snprintf(name, sizeof name, "music/a%02d_-_t%02d.mod", k, 14 - k);
      ASSERT_TRUE(writeTestFile(name, makeTestMod({k + 1, 1, -1})));
    }
  }
  void TearDown() override {
    testingRestoreCounter();
    ASSERT_EQ(chdir(oldDir), 0);
    Entry::TearDown();
  }
};

TEST_F(StartUp, TheFourteenthTunePlaysWithItsCommentAndTheIntroPending) {
  testingSetCounter(1000, 5000);
  CGCommandLine commandLine;
  commandLine.forceGdi = true;
  CGClock* clock = nullptr;
  ASSERT_EQ(startMusicDisk(commandLine, clock), 0);
  ASSERT_NE(clock, nullptr);
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(playlistCount(), 15);

  EXPECT_EQ(currentTune, 13);
  const CGTune& fourteenth = *playlist[13];
  EXPECT_EQ(std::string(fourteenth.title.data), "t13");
  ASSERT_EQ(fourteenth.scanIndex, 1) << "listed second";
  ASSERT_NE(player, nullptr);
  EXPECT_NE(player->channel, 0u);
  EXPECT_EQ(player->tuneLength(), testModFrames({2, 1, -1}) * 4) << "the two-pattern tune is the one loaded";

  // Its comment is the one of its listing position, not of its place in the playlist.
  const int width = textWidth(comments[1].data, commentFont);
  ASSERT_NE(width, textWidth(comments[13].data, commentFont)) << "the case tells the two apart";
  EXPECT_EQ(uiState.commentWidth, static_cast<float>(width));
  EXPECT_TRUE(uiState.introPending);

  // The desktop's media controls know it from the start, and until the end.
  CGNowPlaying now;
  ASSERT_TRUE(testingDesktopPublished(&now));
  EXPECT_STREQ(now.title, "t13");
  EXPECT_EQ(now.status, CGPlayStatus::playing);

  // The clock was read at the end of the start-up: the first frame's step counts from there.
  testingSetCounter(1000, 5016);
  EXPECT_EQ(clock->elapsedMs(), 16.0);

  // The one message waiting raises the volume through the slider.
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
  DispatchMessageA(&msg);
  EXPECT_EQ(player->volume, 64);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

  stopMusicDisk(clock);
  EXPECT_FALSE(testingDesktopPublished(&now));
  EXPECT_EQ(player, nullptr);
  EXPECT_EQ(playlist, nullptr);
}

// Regression: a listing that broke off left a silently short disk (or an
// empty one); now one line names the folder and the tunes listed play.
TEST_F(StartUp, AListingThatBreaksOffIsSaidAndWhatWasListedPlays) {
  testingFailListingAfter(7);  // ".", "..", and five names
  CGCommandLine commandLine;
  commandLine.forceGdi = true;
  CGClock* clock = nullptr;
  testing::internal::CaptureStderr();
  ASSERT_EQ(startMusicDisk(commandLine, clock), 0);
  std::string said = testing::internal::GetCapturedStderr();
  testingFailListingAfter(-1);
  EXPECT_EQ(said, "musicdisk: cannot list all of 'music/'; tunes in the playlist: 5\n");
  EXPECT_EQ(playlistCount(), 5);
  EXPECT_EQ(currentTune, 4) << "the last of a short list";
  ASSERT_NE(player, nullptr);
  EXPECT_NE(player->channel, 0u);
  stopMusicDisk(clock);
}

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
