// The desktop's media commands and the keyboard's media keys, acted on through
// the disk's commands on the null service, and the state published.
#include "app/desktop_controls.h"

#include <cstring>

#include "app/entry.h"
#include "platform/desktop_media.h"
#include "skin/commands.h"
#include "skin/composition.h"
#include "skin/layout.h"
#include "skin/main_window.h"
#include "skin_fixture.h"

namespace {

enum class CGStart { playing, paused, stopped, stoppedWhilePaused, failed };

// A modifier held while a command arrives, as the queue reports it.
enum class CGHeld { none, control, shift, alt };
constexpr CGHeld everyHeld[] = {CGHeld::none, CGHeld::control, CGHeld::shift, CGHeld::alt};

struct Controls : SkinWindow {
  void SetUp() override {
    SkinWindow::SetUp();
    testingUseNullDesktop(true);
    makePlaylist(3);
    command::moveTo(0);
    desktopControlsStart();
    testingDesktopTakeAnnounced();
  }
  void TearDown() override {
    hold(CGHeld::none);
    desktopControlsStop();
    testingUseNullDesktop(false);
    SkinWindow::TearDown();
  }

  void startFrom(CGStart start) {
    if (start == CGStart::failed) {
      // A tune that cannot be loaded leaves no channel, though nobody stopped it.
      playlist[1]->path = CGString::fromText(9, "/missing/");
      command::moveTo(1);
      return;
    }
    playlist[1]->path = CGString::fromText(-1, files[1].c_str());
    command::moveTo(0);
    if (start == CGStart::paused || start == CGStart::stoppedWhilePaused) player->togglePause();
    if (start == CGStart::stopped || start == CGStart::stoppedWhilePaused) player->stopPlayback();
  }

  // Takes the modifier's key message from the queue, so GetKeyState sees it held; none lets every one go.
  CGHeld held = CGHeld::none;
  void hold(CGHeld modifier) {
    static const WPARAM keys[] = {0, VK_CONTROL, VK_SHIFT, VK_MENU};
    if (held != CGHeld::none) {
      const WPARAM key = keys[static_cast<int>(held)];
      PostMessageA(mainWindow, held == CGHeld::alt ? WM_SYSKEYUP : WM_KEYUP, key, 0);
      takeOne();
    }
    held = modifier;
    if (modifier == CGHeld::none) return;
    const WPARAM key = keys[static_cast<int>(modifier)];
    PostMessageA(mainWindow, modifier == CGHeld::alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 0);
    takeOne();
    ASSERT_LT(GetKeyState(static_cast<int>(key)), 0);
  }
  static void takeOne() {
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  }

  static std::vector<MSG> queued() {
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) out.push_back(msg);
    return out;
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

// A desktop command or one of the keyboard's media keys.
struct CGAsk {
  bool isKey;
  CGDesktopVerb verb;
  double value;
  WPARAM key;
};
CGAsk desktop(CGDesktopVerb verb, double value = 0.0) { return CGAsk{false, verb, value, 0}; }
CGAsk mediaKey(WPARAM key) { return CGAsk{true, CGDesktopVerb::play, 0.0, key}; }

// State before, command, state after; with each modifier held, the same.
TEST_F(Controls, EachCommandEndsInTheStateAsked) {
  using S = CGStart;
  using P = CGPlayStatus;
  using V = CGDesktopVerb;
  struct Case {
    CGStart start;
    bool repeat;
    std::int32_t volume;
    CGAsk ask;
    CGPlayStatus status;  // afterwards, as published
    std::int32_t tune;
    bool repeatAfter;
    std::int32_t volumeAfter;
    bool quits;
  } cases[] = {
      {S::playing, false, 50, desktop(V::play), P::playing, 0, false, 50, false},
      {S::paused, false, 50, desktop(V::play), P::playing, 0, false, 50, false},
      {S::stopped, false, 50, desktop(V::play), P::playing, 0, false, 50, false},
      {S::stoppedWhilePaused, false, 50, desktop(V::play), P::playing, 0, false, 50, false},
      {S::failed, false, 50, desktop(V::play), P::stopped, 1, false, 50, false},
      {S::playing, false, 50, desktop(V::pause), P::paused, 0, false, 50, false},
      {S::paused, false, 50, desktop(V::pause), P::paused, 0, false, 50, false},
      {S::stopped, false, 50, desktop(V::pause), P::stopped, 0, false, 50, false},
      {S::failed, false, 50, desktop(V::pause), P::stopped, 1, false, 50, false},
      {S::playing, false, 50, desktop(V::playPause), P::paused, 0, false, 50, false},
      {S::paused, false, 50, desktop(V::playPause), P::playing, 0, false, 50, false},
      {S::stopped, false, 50, desktop(V::playPause), P::playing, 0, false, 50, false},
      {S::stoppedWhilePaused, false, 50, desktop(V::playPause), P::playing, 0, false, 50, false},
      {S::failed, false, 50, desktop(V::playPause), P::stopped, 1, false, 50, false},
      {S::playing, false, 50, desktop(V::stop), P::stopped, 0, false, 50, false},
      {S::paused, false, 50, desktop(V::stop), P::stopped, 0, false, 50, false},
      // The disk's own rule: the tune moved to plays, also from a pause or a stop.
      {S::playing, false, 50, desktop(V::next), P::playing, 1, false, 50, false},
      {S::paused, false, 50, desktop(V::next), P::playing, 1, false, 50, false},
      {S::stopped, false, 50, desktop(V::previous), P::playing, 2, false, 50, false},
      {S::failed, false, 50, desktop(V::next), P::playing, 2, false, 50, false},
      {S::playing, false, 50, desktop(V::quit), P::playing, 0, false, 50, true},
      {S::playing, false, 50, desktop(V::setRepeat, 1.0), P::playing, 0, true, 50, false},
      {S::playing, true, 50, desktop(V::setRepeat, 1.0), P::playing, 0, true, 50, false},
      {S::playing, true, 50, desktop(V::setRepeat, 0.0), P::playing, 0, false, 50, false},
      {S::paused, false, 50, desktop(V::setRepeat, 0.0), P::paused, 0, false, 50, false},
      // The bar's own steps: 1.0 is its top, anything else the nearest step.
      {S::playing, false, 50, desktop(V::setVolume, 1.0), P::playing, 0, false, 99, false},
      {S::playing, false, 50, desktop(V::setVolume, 0.0), P::playing, 0, false, 0, false},
      {S::playing, false, 50, desktop(V::setVolume, 0.5), P::playing, 0, false, 50, false},
      {S::playing, false, 70, desktop(V::setVolume, 0.4999), P::playing, 0, false, 49, false},
      {S::playing, false, 70, desktop(V::setVolume, 1.0 / 99.0), P::playing, 0, false, 1, false},
      {S::stopped, false, 70, desktop(V::setVolume, 0.64), P::stopped, 0, false, 63, false},
      // The keyboard's media keys are the same commands.
      {S::playing, false, 50, mediaKey(VK_MEDIA_PLAY_PAUSE), P::paused, 0, false, 50, false},
      {S::paused, false, 50, mediaKey(VK_MEDIA_PLAY_PAUSE), P::playing, 0, false, 50, false},
      {S::stopped, false, 50, mediaKey(VK_MEDIA_PLAY_PAUSE), P::playing, 0, false, 50, false},
      {S::playing, false, 50, mediaKey(VK_MEDIA_STOP), P::stopped, 0, false, 50, false},
      {S::stopped, false, 50, mediaKey(VK_MEDIA_NEXT_TRACK), P::playing, 1, false, 50, false},
      {S::playing, false, 50, mediaKey(VK_MEDIA_PREV_TRACK), P::playing, 2, false, 50, false},
  };
  for (CGHeld modifier : everyHeld)
    for (const Case& c : cases) {
      startFrom(c.start);
      repeatOn = c.repeat;
      player->setVolume(c.volume);
      hold(modifier);
      if (c.ask.isKey)
        mainWindowProc(mainWindow, WM_KEYUP, c.ask.key, 0);
      else
        receive(c.ask.verb, c.ask.value);
      desktopControlsTurn();
      hold(CGHeld::none);
      const std::string row = "row " + std::to_string(&c - cases) + ", modifier " + std::to_string(int(modifier));
      const CGNowPlaying now = published();
      EXPECT_EQ(now.status, c.status) << row;
      EXPECT_EQ(currentTune, c.tune) << row;
      EXPECT_EQ(now.tuneId, c.tune) << row;
      EXPECT_EQ(repeatOn, c.repeatAfter) << row;
      EXPECT_EQ(now.repeatTune, c.repeatAfter) << row;
      EXPECT_EQ(player->volume, c.volumeAfter) << row;
      EXPECT_DOUBLE_EQ(now.volume, c.volumeAfter / 99.0) << row;
      bool quit = false;
      for (const MSG& m : queued()) quit = quit || m.message == WM_QUIT;
      EXPECT_EQ(quit, c.quits) << row;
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
  EXPECT_EQ(player->playPosition(), before);
}

// The bar shows a volume set from outside in 3D mode too, where the
// composition does not draw it every frame; the level it has already moves nothing.
TEST_F(Controls, ADesktopVolumeShowsOnTheBarInBothModes) {
  for (bool gdi : {true, false}) {
    gdiMode = gdi;
    player->setVolume(10);
    receive(CGDesktopVerb::setVolume, 64 / 99.0);
    desktopControlsTurn();
    EXPECT_EQ(player->volume, 64);
    EXPECT_EQ(player->channelVolume(), 64u);
    if (gdi) composeSkin();
    // 64 steps fill 133 pixels of the bar from x = 214.
    EXPECT_EQ(composed(214 + 132, 430), at(132, 34)) << gdi;
    EXPECT_EQ(composed(214 + 134, 430), gdi ? skinColour : at(134, 9)) << gdi;
  }
  testingDesktopTakeAnnounced();
  receive(CGDesktopVerb::setVolume, 64 / 99.0);
  desktopControlsTurn();
  EXPECT_EQ(testingDesktopTakeAnnounced(), 0u);
}

// Commands act as they arrive, in order, each on the state the one before left.
TEST_F(Controls, CommandsOfOneTurnActInOrder) {
  // Paused, then the next tune plays, then that one is paused.
  receive(CGDesktopVerb::playPause);
  receive(CGDesktopVerb::next);
  receive(CGDesktopVerb::playPause);
  desktopControlsTurn();
  EXPECT_EQ(currentTune, 1);
  EXPECT_TRUE(player->paused);
  EXPECT_EQ(published().status, CGPlayStatus::paused);
}

TEST_F(Controls, RaiseShowsTheSkinWindowAgain) {
  ShowWindow(mainWindow, SW_HIDE);
  receive(CGDesktopVerb::raise);
  desktopControlsTurn();
  EXPECT_TRUE(ShowWindow(mainWindow, SW_SHOW));  // it was visible again
}

TEST_F(Controls, ThePublishedTune) {
  command::moveTo(2);
  desktopControlsTurn();
  CGNowPlaying now = published();
  EXPECT_TRUE(now.hasTune);
  EXPECT_EQ(now.tuneId, 2);
  EXPECT_STREQ(now.title, "Title 2");
  EXPECT_STREQ(now.artist, "Artist 2");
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

// Guards against names lowered for drawing reaching the desktop, and against
// the first frame's drawing announcing a change nobody made.
TEST_F(Controls, NamesReachTheDesktopAsTheFileNamesThem) {
  const char* title = "Ol\xC3\xA9 \xD0\x94\xD0\xBE\xD0\xBC";  // "Olé Дом"
  playlist[0]->title = CGString::fromText(-1, title);
  playlist[0]->artist = CGString::fromText(-1, "Caf\xC3\xA9");
  desktopControlsTurn();
  testingDesktopTakeAnnounced();
  for (bool gdi : {true, false}) {
    gdiMode = gdi;
    SendMessageA(mainWindow, WM_SKINREDRAW, 0, 0);
    composeSkin();
    desktopControlsTurn();
    EXPECT_EQ(testingDesktopTakeAnnounced(), 0u) << "drawing changed nothing the desktop sees";
  }
  EXPECT_STREQ(published().title, title);
  EXPECT_STREQ(published().artist, "Caf\xC3\xA9");
  EXPECT_STREQ(playlist[0]->title.data, title) << "the record keeps its name";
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
      {WM_SYSKEYUP, 'R', 0, 0},
  };
  for (const Case& c : cases) {
    mainWindowProc(mainWindow, c.message, c.wParam, c.lParam);
    desktopControlsTurn();
    EXPECT_EQ(testingDesktopTakeAnnounced(), c.announced) << "row " << (&c - cases);
  }
}

}  // namespace
