// Desktop media commands mapped onto the disk's keys, and the state published, on the null service.
#include "app/desktop_controls.h"

#include <cstring>

#include "app/entry.h"
#include "platform/desktop_media.h"
#include "skin/main_window.h"
#include "skin_fixture.h"

namespace {

enum class CGStart { playing, paused, stopped, failed };

struct Controls : SkinWindow {
  void SetUp() override {
    SkinWindow::SetUp();
    testingUseNullDesktop(true);
    makePlaylist(3);
    changeTune(0, 0.0f);
    // Drawing the playlist lowers the titles' case, once; the disk draws before anyone asks.
    SendMessageA(mainWindow, WM_SKINREDRAW, 0, 0);
    desktopControlsStart();
    drain();
    testingDesktopTakeAnnounced();
  }
  void TearDown() override {
    desktopControlsStop();
    testingUseNullDesktop(false);
    SkinWindow::TearDown();
  }

  void startFrom(CGStart start) {
    if (start == CGStart::failed) {
      // A tune that cannot be loaded leaves no channel, though nobody stopped it.
      playlist[1]->path = CGString::fromText(9, "/missing/");
      changeTune(1, 0.0f);
      return;
    }
    changeTune(0, 0.0f);
    if (start == CGStart::paused) player->togglePause();
    if (start == CGStart::stopped) player->stopPlayback();
  }

  static std::vector<MSG> queued() {
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) out.push_back(msg);
    return out;
  }
  // Runs what was posted through the main window, as the loop would.
  static void drain() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      if (msg.message != WM_QUIT) DispatchMessageA(&msg);
  }
  static void receive(CGDesktopVerb verb, double value = 0.0) {
    ASSERT_TRUE(testingDesktopReceive(CGDesktopCommand{verb, value}));
  }
  static CGNowPlaying published() {
    CGNowPlaying now;
    EXPECT_TRUE(testingDesktopPublished(&now));
    return now;
  }
};

TEST_F(Controls, EachCommandPostsTheKeyThatKeepsItsMeaning) {
  constexpr WPARAM none = 0;
  struct Case {
    CGStart start;
    CGDesktopVerb verb;
    WPARAM key;  // the WM_KEYUP posted, or none
  } cases[] = {
      // X restarts a playing tune and C does nothing while stopped.
      {CGStart::playing, CGDesktopVerb::play, none},       {CGStart::paused, CGDesktopVerb::play, 'X'},
      {CGStart::stopped, CGDesktopVerb::play, 'X'},        {CGStart::failed, CGDesktopVerb::play, 'X'},
      {CGStart::playing, CGDesktopVerb::pause, 'C'},       {CGStart::paused, CGDesktopVerb::pause, none},
      {CGStart::stopped, CGDesktopVerb::pause, none},      {CGStart::failed, CGDesktopVerb::pause, none},
      {CGStart::playing, CGDesktopVerb::playPause, 'C'},   {CGStart::paused, CGDesktopVerb::playPause, 'C'},
      {CGStart::stopped, CGDesktopVerb::playPause, 'X'},   {CGStart::failed, CGDesktopVerb::playPause, 'X'},
      {CGStart::playing, CGDesktopVerb::stop, 'V'},        {CGStart::stopped, CGDesktopVerb::stop, 'V'},
      {CGStart::playing, CGDesktopVerb::next, 'B'},        {CGStart::paused, CGDesktopVerb::next, 'B'},
      {CGStart::stopped, CGDesktopVerb::previous, 'Y'},    {CGStart::playing, CGDesktopVerb::previous, 'Y'},
      {CGStart::playing, CGDesktopVerb::quit, VK_ESCAPE},  {CGStart::paused, CGDesktopVerb::quit, VK_ESCAPE},
  };
  for (const Case& c : cases) {
    startFrom(c.start);
    receive(c.verb);
    desktopControlsTurn();
    std::vector<MSG> q = queued();
    const int row = static_cast<int>(&c - cases);
    if (c.key == none) {
      EXPECT_TRUE(q.empty()) << "row " << row;
      continue;
    }
    ASSERT_EQ(q.size(), 1u) << "row " << row;
    EXPECT_EQ(q[0].hwnd, mainWindow) << "row " << row;
    EXPECT_EQ(q[0].message, WM_KEYUP) << "row " << row;
    EXPECT_EQ(q[0].wParam, c.key) << "row " << row;
  }
}

TEST_F(Controls, RepeatIsToggledOnlyWhenItDiffers) {
  struct Case {
    bool repeat;
    double asked;
    bool posts;
  } cases[] = {{false, 1.0, true}, {true, 1.0, false}, {true, 0.0, true}, {false, 0.0, false}};
  for (const Case& c : cases) {
    repeatOn = c.repeat;
    receive(CGDesktopVerb::setRepeat, c.asked);
    desktopControlsTurn();
    std::vector<MSG> q = queued();
    ASSERT_EQ(q.size(), c.posts ? 1u : 0u) << c.repeat << " asked " << c.asked;
    if (c.posts) {
      EXPECT_EQ(q[0].wParam, WPARAM('R'));
    }
  }
}

// Played through the main window, the keys do what the desktop asked.
TEST_F(Controls, TheTransportEndsInTheStateAsked) {
  struct Case {
    CGStart start;
    CGDesktopVerb verb;
    CGPlayStatus status;
    std::int32_t tune;
  } cases[] = {
      {CGStart::playing, CGDesktopVerb::playPause, CGPlayStatus::paused, 0},
      {CGStart::paused, CGDesktopVerb::playPause, CGPlayStatus::playing, 0},
      {CGStart::stopped, CGDesktopVerb::playPause, CGPlayStatus::playing, 0},
      {CGStart::paused, CGDesktopVerb::play, CGPlayStatus::playing, 0},
      {CGStart::playing, CGDesktopVerb::stop, CGPlayStatus::stopped, 0},
      // The disk's own rule: the tune moved to plays, also from a pause or a stop.
      {CGStart::paused, CGDesktopVerb::next, CGPlayStatus::playing, 1},
      {CGStart::stopped, CGDesktopVerb::previous, CGPlayStatus::playing, 2},
  };
  for (const Case& c : cases) {
    startFrom(c.start);
    receive(c.verb);
    desktopControlsTurn();
    drain();
    desktopControlsTurn();
    const int row = static_cast<int>(&c - cases);
    EXPECT_EQ(currentTune, c.tune) << "row " << row;
    EXPECT_EQ(published().status, c.status) << "row " << row;
  }
}

// Guards against Play restarting a tune that already plays.
TEST_F(Controls, PlayWhilePlayingKeepsThePosition) {
  std::vector<std::int16_t> out(2 * 4410);
  testingRenderAudio(out.data(), 4410);
  QWORD before = player->playPosition();
  EXPECT_GT(before, 0u);
  receive(CGDesktopVerb::play);
  desktopControlsTurn();
  drain();
  EXPECT_EQ(player->playPosition(), before);
}

TEST_F(Controls, VolumeGoesThroughTheSliderToEveryStep) {
  for (std::int32_t level = 0; level <= 99; ++level) {
    player->setVolume(level == 0 ? 1 : 0);
    mainWindowProc(mainWindow, WM_MOUSEMOVE, MK_LBUTTON, volumeSliderPoint(level));
    EXPECT_EQ(player->volume, level);
  }
  struct Case {
    double asked;
    std::int32_t level;
  } cases[] = {{1.0, 99}, {0.0, 0}, {0.5, 50}, {0.4999, 49}, {1.0 / 99.0, 1}};
  for (const Case& c : cases) {
    player->setVolume(70);
    receive(CGDesktopVerb::setVolume, c.asked);
    desktopControlsTurn();
    std::vector<MSG> q = queued();
    ASSERT_EQ(q.size(), 1u) << c.asked;
    EXPECT_EQ(q[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(q[0].wParam, WPARAM(MK_LBUTTON));
    mainWindowProc(mainWindow, q[0].message, q[0].wParam, q[0].lParam);
    EXPECT_EQ(player->volume, c.level) << c.asked;
    desktopControlsTurn();
    EXPECT_DOUBLE_EQ(published().volume, c.level / 99.0);
  }
  // The volume it already has moves nothing.
  player->setVolume(99);
  receive(CGDesktopVerb::setVolume, 1.0);
  desktopControlsTurn();
  EXPECT_TRUE(queued().empty());
}

// One command a turn, so each is chosen by the state the one before left.
TEST_F(Controls, TwoCommandsAreActedOnInTwoTurns) {
  receive(CGDesktopVerb::playPause);
  receive(CGDesktopVerb::playPause);
  desktopControlsTurn();
  drain();
  EXPECT_TRUE(player->paused);
  desktopControlsTurn();
  drain();
  EXPECT_FALSE(player->paused);
  EXPECT_FALSE(player->stopped);
}

TEST_F(Controls, RaiseShowsTheSkinWindowAgain) {
  ShowWindow(mainWindow, SW_HIDE);
  receive(CGDesktopVerb::raise);
  desktopControlsTurn();
  EXPECT_TRUE(ShowWindow(mainWindow, SW_SHOW));  // it was visible again
}

TEST_F(Controls, ThePublishedTune) {
  changeTune(2, 0.0f);
  desktopControlsTurn();
  CGNowPlaying now = published();
  EXPECT_TRUE(now.hasTune);
  EXPECT_EQ(now.tuneId, 2);
  EXPECT_STREQ(now.title, "title 2");
  EXPECT_STREQ(now.artist, "artist 2");
  EXPECT_STREQ(now.file, playlist[2]->path.data);
  // From the tune's own length in bytes of 16-bit stereo at 44100 frames a second.
  EXPECT_EQ(now.lengthMicroseconds, static_cast<std::int64_t>(player->tuneLength() * 1000000 / (44100 * 4)));
  EXPECT_GT(now.lengthMicroseconds, 0);
  EXPECT_EQ(now.status, CGPlayStatus::playing);
  EXPECT_FALSE(now.repeatTune);

  makePlaylist(0);
  desktopControlsTurn();
  now = published();
  EXPECT_FALSE(now.hasTune);
  EXPECT_STREQ(now.title, "");
}

// Whoever changed it, the change is announced once, in the turn after.
TEST_F(Controls, ChangesByKeysAndPointerAreAnnounced) {
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::uint32_t announced;
  } cases[] = {
      {WM_KEYUP, 'C', 0, desktopChangedStatus},
      {WM_KEYUP, 'C', 0, desktopChangedStatus},
      {WM_KEYUP, 'B', 0, desktopChangedTune},
      {WM_KEYUP, 'R', 0, desktopChangedRepeat},
      {WM_KEYUP, 'V', 0, desktopChangedStatus},
      {WM_KEYUP, 'Y', 0, desktopChangedTune | desktopChangedStatus},
      {WM_KEYUP, VK_MEDIA_PLAY_PAUSE, 0, desktopChangedStatus},
      {WM_KEYUP, VK_MEDIA_NEXT_TRACK, 0, desktopChangedTune | desktopChangedStatus},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 430), desktopChangedVolume},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 430), 0},
      {WM_KEYUP, 'A', 0, 0},
  };
  for (const Case& c : cases) {
    mainWindowProc(mainWindow, c.message, c.wParam, c.lParam);
    desktopControlsTurn();
    EXPECT_EQ(testingDesktopTakeAnnounced(), c.announced) << "row " << (&c - cases);
  }
}

TEST_F(Controls, TheKeyboardsMediaKeysAreTheTransport) {
  struct Case {
    CGStart start;
    WPARAM key;
    CGPlayStatus status;
    std::int32_t tune;
  } cases[] = {
      {CGStart::playing, VK_MEDIA_PLAY_PAUSE, CGPlayStatus::paused, 0},
      {CGStart::paused, VK_MEDIA_PLAY_PAUSE, CGPlayStatus::playing, 0},
      {CGStart::stopped, VK_MEDIA_PLAY_PAUSE, CGPlayStatus::playing, 0},
      {CGStart::playing, VK_MEDIA_STOP, CGPlayStatus::stopped, 0},
      {CGStart::stopped, VK_MEDIA_NEXT_TRACK, CGPlayStatus::playing, 1},
      {CGStart::playing, VK_MEDIA_PREV_TRACK, CGPlayStatus::playing, 2},
  };
  for (const Case& c : cases) {
    startFrom(c.start);
    mainWindowProc(mainWindow, WM_KEYUP, c.key, 0);
    desktopControlsTurn();
    EXPECT_EQ(currentTune, c.tune) << "key " << c.key;
    EXPECT_EQ(published().status, c.status) << "key " << c.key;
  }
}

}  // namespace
