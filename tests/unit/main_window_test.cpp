// The main window procedure driven by synthetic messages.
#include "skin/main_window.h"

#include <cmath>
#include <string>

#include <SDL.h>

#include "app/entry.h"
#include "platform/window_internal.h"
#include "skin/commands.h"
#include "skin_fixture.h"

namespace {

struct Sent {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Sent> sent;

// Stands in for the main window where a test wants to see what the procedure sends it.
LRESULT recordingProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  sent.push_back(Sent{message, wParam, lParam});
  return 0;
}

enum class CGHeld { none, control, shift, alt };
constexpr CGHeld everyHeld[] = {CGHeld::none, CGHeld::control, CGHeld::shift, CGHeld::alt};
constexpr SDL_Keycode heldKeys[] = {SDLK_UNKNOWN, SDLK_LCTRL, SDLK_LSHIFT, SDLK_LALT};
constexpr int heldMods[] = {KMOD_NONE, KMOD_LCTRL, KMOD_LSHIFT, KMOD_LALT};

struct Input : SkinWindow {
  HWND skin = nullptr;

  void SetUp() override {
    SkinWindow::SetUp();
    skin = mainWindow;
    sent.clear();
  }

  LRESULT key(WPARAM code) { return mainWindowProc(skin, WM_KEYUP, code, 0); }
  LRESULT altKey(WPARAM code) { return mainWindowProc(skin, WM_SYSKEYUP, code, 0); }

  // A key event from the keyboard, through the window stand-in.
  void push(Uint32 type, SDL_Keycode key, CGHeld held) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(sdlWindowOf(skin));
    e.key.keysym.sym = key;
    e.key.keysym.mod = static_cast<Uint16>(heldMods[static_cast<int>(held)]);
    SDL_PushEvent(&e);
  }
  // Every message waiting, handled as the main loop does; true when the quit message came.
  static bool runQueue() {
    MSG msg;
    bool quit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return quit;
  }
  // The modifier goes down (or up) as the keyboard would press it; the queue is run.
  void holdKey(CGHeld held, bool down) {
    if (held == CGHeld::none) return;
    push(down ? SDL_KEYDOWN : SDL_KEYUP, heldKeys[static_cast<int>(held)], down ? held : CGHeld::none);
    runQueue();
  }
  // Presses and releases `key` with `held` down, as a user types it; true when it asked to quit.
  bool type(SDL_Keycode key, CGHeld held) {
    holdKey(held, true);
    push(SDL_KEYDOWN, key, held);
    push(SDL_KEYUP, key, held);
    bool quit = runQueue();
    holdKey(held, false);
    return quit;
  }
  LRESULT move(int x, int y, WPARAM keys = 0) { return mainWindowProc(skin, WM_MOUSEMOVE, keys, MAKELPARAM(x, y)); }
  LRESULT click(int x, int y) { return mainWindowProc(skin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }

  // Sends to mainWindow go to a recording window instead.
  void recordSends() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "recorder";
    RegisterClassExA(&wc);
    mainWindow = CreateWindowExA(0, "recorder", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    sent.clear();
  }

  static std::vector<MSG> queued() {
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      out.push_back(msg);
      if (msg.message == WM_QUIT) break;
    }
    return out;
  }
};

TEST_F(Input, KeyMap) {
  makePlaylist(20);
  struct Case {
    WPARAM key;
    std::int32_t tune;  // currentTune afterwards, from 10 with listOffset 7
    float listOffset;
  } cases[] = {
      {VK_PRIOR, 5, -43.0f}, {VK_NEXT, 15, 57.0f}, {VK_UP, 9, -5.0f}, {'Y', 9, -5.0f},
      {VK_DOWN, 11, 19.0f},  {'B', 11, 19.0f},     {'A', 10, 7.0f},   {VK_LEFT, 10, 7.0f},
      {'b', 10, 7.0f},  // only the capital's code is the key
  };
  for (const Case& c : cases) {
    currentTune = 10;
    uiState.listOffset = 7.0f;
    EXPECT_EQ(key(c.key), 0);
    EXPECT_EQ(currentTune, c.tune) << "key " << c.key;
    EXPECT_EQ(uiState.listOffset, c.listOffset) << "key " << c.key;
  }
  EXPECT_TRUE(queued().empty());

  // Key-down does nothing, whatever the key.
  currentTune = 10;
  mainWindowProc(skin, WM_KEYDOWN, 'B', 0);
  EXPECT_EQ(currentTune, 10);

  key('B');
  EXPECT_FALSE(player->isHalted());
  key('C');
  EXPECT_TRUE(player->paused);
  key('C');
  EXPECT_FALSE(player->paused);
  key('V');
  EXPECT_TRUE(player->stopped);
  key('X');
  EXPECT_FALSE(player->stopped);
  key('R');
  EXPECT_TRUE(repeatOn);
  key('R');
  EXPECT_FALSE(repeatOn);

  key(VK_ESCAPE);
  std::vector<MSG> q = queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].message, WM_QUIT);
  EXPECT_EQ(q[0].wParam, 0u);
}

TEST_F(Input, MovesWrapAndThrowTheList) {
  struct Case {
    int n, from;
    WPARAM key;
    std::int32_t to;
    float listOffset;  // from 7
  } cases[] = {
      {20, 19, VK_DOWN, 0, -100.0f}, {20, 0, VK_UP, 19, 100.0f},   {20, 2, VK_PRIOR, 17, 100.0f},
      {20, 9, VK_PRIOR, 4, -43.0f},  {20, 5, VK_PRIOR, 0, -43.0f}, {20, 17, VK_NEXT, 2, -100.0f},
      {20, 14, VK_NEXT, 19, 57.0f},  {20, 15, VK_NEXT, 0, -100.0f}, {3, 1, VK_NEXT, 0, -100.0f},
      {3, 1, VK_PRIOR, 2, 100.0f},   {3, 2, VK_NEXT, 1, -100.0f},  {1, 0, 'B', 0, -100.0f},
      {1, 0, 'Y', 0, 100.0f},        {4, 3, VK_PRIOR, 2, 100.0f},
  };
  for (const Case& c : cases) {
    makePlaylist(c.n);
    currentTune = c.from;
    uiState.listOffset = 7.0f;
    key(c.key);
    EXPECT_EQ(currentTune, c.to) << c.n << " tunes, from " << c.from << ", key " << c.key;
    EXPECT_EQ(uiState.listOffset, c.listOffset) << c.n << " tunes, from " << c.from << ", key " << c.key;
  }
}

// Home and End, and with Alt the page keys' hundred: a far move to the tune
// already playing does nothing, unlike the moves of the keys without Alt.
TEST_F(Input, FarMovesThroughALargeList) {
  struct Case {
    int n, from;
    bool alt;
    WPARAM key;
    std::int32_t to;
    float listOffset;  // from 7: 12 a tune, never past a wrap's 100
  } cases[] = {
      {1000, 500, false, VK_HOME, 0, -100.0f},  {1000, 500, false, VK_END, 999, 100.0f},
      {1000, 3, false, VK_HOME, 0, -36.0f},     {1000, 998, false, VK_END, 999, 12.0f},
      {1000, 0, false, VK_HOME, 0, 7.0f},       {1, 0, false, VK_END, 0, 7.0f},
      {1000, 999, false, VK_END, 999, 7.0f},
      {1000, 500, true, VK_NEXT, 600, 100.0f},  {1000, 500, true, VK_PRIOR, 400, -100.0f},
      {1000, 950, true, VK_NEXT, 50, -100.0f},  {1000, 50, true, VK_PRIOR, 950, 100.0f},
      {30, 10, true, VK_NEXT, 20, 100.0f},      {30, 10, true, VK_PRIOR, 0, -100.0f},
      {7, 3, true, VK_NEXT, 5, 24.0f},          {7, 3, true, VK_PRIOR, 1, -24.0f},
      {4, 1, true, VK_NEXT, 1, 7.0f},           {50, 1, true, VK_PRIOR, 1, 7.0f},
      // Without Alt the page keys move five; with it the Parts' other keys do nothing.
      {1000, 500, false, VK_NEXT, 505, 57.0f},  {1000, 500, true, VK_UP, 500, 7.0f},
      {1000, 500, true, VK_DOWN, 500, 7.0f},    {1000, 500, true, VK_HOME, 500, 7.0f},
  };
  for (const Case& c : cases) {
    makePlaylist(c.n);
    currentTune = c.from;
    uiState.listOffset = 7.0f;
    uiState.commentPos = 33.0f;
    c.alt ? altKey(c.key) : key(c.key);
    const std::string row = std::to_string(c.n) + " tunes, from " + std::to_string(c.from) + ", key " +
                            std::to_string(c.key) + (c.alt ? " with Alt" : "");
    EXPECT_EQ(currentTune, c.to) << row;
    EXPECT_EQ(uiState.listOffset, c.listOffset) << row;
    EXPECT_EQ(uiState.commentPos, c.listOffset == 7.0f ? 33.0f : 0.0f) << "a far move is a tune change like any other";
  }
  makePlaylist(0);
  currentTune = 0;
  for (WPARAM k : {WPARAM(VK_HOME), WPARAM(VK_END)}) EXPECT_EQ(key(k), 0);
  for (WPARAM k : {WPARAM(VK_PRIOR), WPARAM(VK_NEXT), WPARAM('A')}) EXPECT_EQ(altKey(k), 0);
  EXPECT_EQ(currentTune, 0);
}

TEST_F(Input, AltWithALetterOrDigitJumpsToTheNextTitleStartingWithIt) {
  const char* titles[] = {"apple", "Banana", "berry", "cherry", "42 cats", "bravo", "Ant", ""};
  makePlaylist(8);
  for (int i = 0; i < 8; ++i) playlist[i]->title = CGString::fromText(-1, titles[i]);
  struct Case {
    int from;
    WPARAM key;
    std::int32_t to;
    float listOffset;  // from 7; unchanged when nothing was found
  } cases[] = {
      {0, 'B', 1, 12.0f}, {1, 'B', 2, 12.0f}, {2, 'B', 5, 36.0f},  {5, 'B', 1, -48.0f},
      {0, '4', 4, 48.0f}, {0, 'A', 6, 72.0f}, {6, 'A', 0, -72.0f}, {7, 'A', 0, -84.0f},
      // The current title is the only one with that initial, or none has it.
      {3, 'C', 3, 7.0f},  {0, 'Z', 0, 7.0f},  {0, '9', 0, 7.0f},
  };
  for (const Case& c : cases) {
    currentTune = c.from;
    uiState.listOffset = 7.0f;
    EXPECT_EQ(altKey(c.key), 0);
    EXPECT_EQ(currentTune, c.to) << "from " << c.from << ", key " << static_cast<char>(c.key);
    EXPECT_EQ(uiState.listOffset, c.listOffset) << "from " << c.from << ", key " << static_cast<char>(c.key);
  }
}

// What a key does with each modifier held, typed on the keyboard through the
// window stand-in: Control and Shift change nothing, Alt leaves the disk's
// keys alone and makes letters, digits and the page keys the long list's moves.
TEST_F(Input, EachKeyWithEachModifier) {
  makePlaylist(300);
  playlist[50]->title = CGString::fromText(-1, "Bravo");
  playlist[150]->title = CGString::fromText(-1, "cherry");
  playlist[20]->title = CGString::fromText(-1, "42 cats");
  struct Outcome {
    std::int32_t tune;  // from 10, with listOffset 7
    float listOffset;
    CGPlayerStatus status;  // from playing
    bool repeat;
    bool quit;
  };
  constexpr CGPlayerStatus playing = CGPlayerStatus::playing;
  const Outcome same{10, 7.0f, playing, false, false};
  struct Case {
    SDL_Keycode key;
    Outcome plain;  // also with Control or Shift
    Outcome alt;
  } cases[] = {
      {SDLK_y, {9, -5.0f, playing, false, false}, same},
      {SDLK_UP, {9, -5.0f, playing, false, false}, same},
      {SDLK_b, {11, 19.0f, playing, false, false}, {50, 100.0f, playing, false, false}},
      {SDLK_DOWN, {11, 19.0f, playing, false, false}, same},
      {SDLK_PAGEUP, {5, -43.0f, playing, false, false}, {210, 100.0f, playing, false, false}},
      {SDLK_PAGEDOWN, {15, 57.0f, playing, false, false}, {110, 100.0f, playing, false, false}},
      {SDLK_c, {10, 7.0f, CGPlayerStatus::paused, false, false}, {150, 100.0f, playing, false, false}},
      {SDLK_v, {10, 7.0f, CGPlayerStatus::stopped, false, false}, same},
      {SDLK_x, same, same},
      {SDLK_r, {10, 7.0f, playing, true, false}, same},
      {SDLK_4, same, {20, 100.0f, playing, false, false}},
      {SDLK_a, same, same},
      {SDLK_HOME, {0, -100.0f, playing, false, false}, same},
      {SDLK_END, {299, 100.0f, playing, false, false}, same},
      {SDLK_ESCAPE, {10, 7.0f, playing, false, true}, same},
      {SDLK_AUDIONEXT, {11, 19.0f, playing, false, false}, same},
  };
  for (const Case& c : cases)
    for (CGHeld held : everyHeld) {
      command::moveTo(10);
      uiState.listOffset = 7.0f;
      repeatOn = false;
      const bool quit = type(c.key, held);
      const Outcome& want = held == CGHeld::alt ? c.alt : c.plain;
      const std::string row = std::string(SDL_GetKeyName(c.key)) + " with modifier " + std::to_string(int(held));
      EXPECT_EQ(currentTune, want.tune) << row;
      EXPECT_EQ(uiState.listOffset, want.listOffset) << row;
      EXPECT_EQ(player->status(), want.status) << row;
      EXPECT_EQ(repeatOn, want.repeat) << row;
      EXPECT_EQ(quit, want.quit) << row;
      for (int k : {VK_CONTROL, VK_SHIFT, VK_MENU}) EXPECT_EQ(GetKeyState(k), 0) << row << ": every key let go";
    }
}

// The stand-in decides at the press: a key pressed with Alt is a system key
// until it is released, whichever of the two is let go first; one pressed
// before Alt is an ordinary key. GetKeyState follows both pairs.
TEST_F(Input, AltIsDecidedWhenTheKeyGoesDown) {
  makePlaylist(300);
  playlist[50]->title = CGString::fromText(-1, "Bravo");
  struct Step {
    Uint32 type;
    SDL_Keycode key;
    CGHeld held;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::int32_t tune;  // from 10
  } cases[] = {
      {"Alt let go before B", {{SDL_KEYDOWN, SDLK_LALT, CGHeld::alt}, {SDL_KEYDOWN, SDLK_b, CGHeld::alt},
                               {SDL_KEYUP, SDLK_LALT, CGHeld::none}, {SDL_KEYUP, SDLK_b, CGHeld::none}}, 50},
      {"Alt pressed after B", {{SDL_KEYDOWN, SDLK_b, CGHeld::none}, {SDL_KEYDOWN, SDLK_LALT, CGHeld::alt},
                               {SDL_KEYUP, SDLK_b, CGHeld::alt}, {SDL_KEYUP, SDLK_LALT, CGHeld::none}}, 11},
  };
  for (const Case& c : cases) {
    command::moveTo(10);
    for (const Step& s : c.steps) {
      push(s.type, s.key, s.held);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        EXPECT_EQ(GetKeyState(static_cast<int>(msg.wParam)) < 0, down) << c.what;
        if (msg.wParam == VK_MENU) {
          EXPECT_TRUE(msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP) << c.what << ": Alt is a system key";
        }
        DispatchMessageA(&msg);
      }
    }
    EXPECT_EQ(currentTune, c.tune) << c.what;
  }
}

// Guards against indexing an empty playlist.
TEST_F(Input, WithoutTunesMovesDoNothing) {
  makePlaylist(0);
  currentTune = 0;
  for (WPARAM k : {WPARAM(VK_PRIOR), WPARAM(VK_NEXT), WPARAM(VK_UP), WPARAM(VK_DOWN), WPARAM('B'), WPARAM('Y'),
                   WPARAM('C'), WPARAM('V'), WPARAM('X')})
    EXPECT_EQ(key(k), 0);
  EXPECT_EQ(currentTune, 0);
  EXPECT_EQ(click(300, 200), 0);
  endOfTuneTest();
  EXPECT_EQ(currentTune, 0);
}

TEST_F(Input, TuneChangeResetsTheCommentAndAsksForOneEffectSwitch) {
  makePlaylist(5);
  currentTune = 0;
  uiState.commentPos = 33.0f;
  key('B');
  EXPECT_EQ(player->channel != 0, true);
  EXPECT_EQ(uiState.commentPos, 0.0f);
  EXPECT_EQ(uiState.commentWidth, static_cast<float>(textWidth(comments[1].data, commentFont)));
  EXPECT_GT(uiState.commentWidth, 0.0f);
  EXPECT_TRUE(uiState.switchEffect);

  uiState.switchEffect = false;
  uiState.introPending = true;
  key('B');
  EXPECT_FALSE(uiState.switchEffect) << "no switch while an intro plays";
}

TEST_F(Input, HoverFollowsTheRegionsBoundaries) {
  struct Case {
    int x, y;
    int transport;  // hovered button, -1 none
    bool repeat;
  } cases[] = {
      {493, 110, -1, false}, {494, 110, 0, false}, {508, 110, 0, false}, {509, 110, 1, false},
      {522, 110, 1, false},  {523, 110, 2, false}, {536, 110, 2, false}, {537, 110, 3, false},
      {550, 110, 3, false},  {551, 110, 4, false}, {564, 110, 4, false}, {565, 110, -1, false},
      {494, 104, -1, false}, {494, 105, 0, false}, {494, 114, 0, false}, {494, 115, -1, false},
      {473, 110, -1, false}, {474, 110, -1, true}, {484, 105, -1, true}, {485, 110, -1, false},
      {484, 115, -1, false},
  };
  for (const Case& c : cases) {
    move(c.x, c.y);
    for (int b = 0; b < 5; ++b) EXPECT_EQ(uiState.hoverTransport[b], b == c.transport) << c.x << "," << c.y;
    EXPECT_EQ(uiState.hoverRepeat, c.repeat) << c.x << "," << c.y;
  }
}

TEST_F(Input, ClicksFollowTheRegionsBoundaries) {
  makePlaylist(20);
  recordSends();
  enum Action { none, keyUp, drag, minimise, close, postVolume };
  struct Case {
    int x, y;
    Action action;
    WPARAM key;
  } cases[] = {
      {474, 105, keyUp, 'R'}, {484, 114, keyUp, 'R'}, {473, 110, drag, 0},
      {494, 110, keyUp, 'Y'}, {507, 110, keyUp, 'Y'}, {508, 110, keyUp, 'V'}, {521, 110, keyUp, 'V'},
      {522, 110, keyUp, 'C'}, {535, 110, keyUp, 'C'}, {536, 110, keyUp, 'X'}, {549, 110, keyUp, 'X'},
      {550, 110, keyUp, 'B'}, {563, 110, keyUp, 'B'}, {564, 110, none, 0},   {565, 110, drag, 0},
      {562, 27, minimise, 0}, {580, 55, minimise, 0}, {581, 27, close, 0},   {598, 55, close, 0},
      {599, 40, drag, 0},     {561, 40, drag, 0},     {570, 26, drag, 0},    {570, 56, drag, 0},
      {216, 422, postVolume, 0}, {422, 444, postVolume, 0}, {215, 430, drag, 0}, {423, 430, drag, 0},
      {300, 421, drag, 0},    {300, 445, drag, 0},
      // Nothing drawn yet: every entry's box lies above the band.
      {300, 200, drag, 0},
  };
  // A button does what its key does, from the same state: paused, so that each changes it.
  struct State {
    std::int32_t tune;
    float listOffset;
    CGPlayerStatus status;
    bool repeat;
    bool operator==(const State& o) const {
      return tune == o.tune && listOffset == o.listOffset && status == o.status && repeat == o.repeat;
    }
  };
  auto reset = [] {
    command::moveTo(10);
    command::pause();
    uiState.listOffset = 7.0f;
    repeatOn = false;
  };
  auto state = [] { return State{currentTune, uiState.listOffset, player->status(), repeatOn}; };
  for (const Case& c : cases) {
    sent.clear();
    uiState.minimised = false;
    if (!IsWindow(mainWindow)) recordSends();
    HWND recorder = mainWindow;
    reset();
    const State before = state();
    EXPECT_EQ(click(c.x, c.y), 0);
    const State clicked = state();
    std::vector<MSG> posted = queued();
    std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
    switch (c.action) {
      case none:
        EXPECT_TRUE(sent.empty()) << where;
        EXPECT_TRUE(clicked == before) << where;
        break;
      case keyUp:
        EXPECT_TRUE(sent.empty()) << where;
        EXPECT_FALSE(clicked == before) << where;
        reset();
        key(c.key);
        EXPECT_TRUE(state() == clicked) << where << " is key " << static_cast<char>(c.key);
        break;
      case drag:
        ASSERT_EQ(sent.size(), 1u) << where;
        EXPECT_EQ(sent[0].message, WM_NCLBUTTONDOWN) << where;
        EXPECT_EQ(sent[0].wParam, static_cast<WPARAM>(HTCAPTION)) << where;
        EXPECT_EQ(sent[0].lParam, 0) << where;
        break;
      case minimise:
        ASSERT_EQ(sent.size(), 1u) << where;
        EXPECT_EQ(sent[0].message, WM_MOUSEMOVE) << where;
        EXPECT_EQ(sent[0].lParam, 0) << where;
        EXPECT_TRUE(uiState.minimised) << where;
        break;
      case close:
        ASSERT_EQ(sent.size(), 1u) << where;
        EXPECT_EQ(sent[0].message, WM_DESTROY) << where;
        EXPECT_FALSE(IsWindow(recorder)) << where;
        break;
      case postVolume:
        EXPECT_TRUE(sent.empty()) << where;
        ASSERT_EQ(posted.size(), 1u) << where;
        EXPECT_EQ(posted[0].message, WM_MOUSEMOVE) << where;
        EXPECT_EQ(posted[0].wParam, MK_LBUTTON) << where;
        EXPECT_EQ(posted[0].lParam, MAKELPARAM(c.x, c.y)) << where;
        break;
    }
    if (c.action != postVolume) {
      EXPECT_TRUE(posted.empty()) << where;
    }
    if (c.action != minimise) {
      EXPECT_FALSE(uiState.minimised) << where;
    }
  }
}

TEST_F(Input, VolumeDragAndScrub) {
  makePlaylist(2);
  recordSends();
  struct Case {
    int x, y;
    WPARAM keys;
    std::int32_t volume;  // afterwards, from 50
    bool redraw;
  } cases[] = {
      {216, 430, MK_LBUTTON, 0, true},   {422, 430, MK_LBUTTON, 99, true}, {350, 425, MK_LBUTTON, 64, true},
      {350, 422, MK_LBUTTON, 64, true},  {350, 444, MK_LBUTTON, 64, true}, {350, 425, 0, 50, false},
      {215, 430, MK_LBUTTON, 50, false}, {423, 430, MK_LBUTTON, 50, false}, {350, 421, MK_LBUTTON, 50, false},
  };
  for (const Case& c : cases) {
    player->setVolume(50);
    sent.clear();
    move(c.x, c.y, c.keys);
    EXPECT_EQ(player->volume, c.volume) << c.x << "," << c.y;
    ASSERT_EQ(sent.size(), c.redraw ? 1u : 0u) << c.x << "," << c.y;
    if (c.redraw) {
      EXPECT_EQ(sent[0].message, WM_SKINREDRAW);
    }
  }

  struct Scrub {
    int x, y;
    float speed;
  } scrubs[] = {
      {65, 310, static_cast<float>((65.0 - 320.0) / -640.0)}, {320, 310, 0.0f},
      {583, 310, static_cast<float>((583.0 - 320.0) / -640.0)}, {64, 310, 0.0f}, {584, 310, 0.0f},
      {100, 300, 0.0f}, {100, 301, static_cast<float>((100.0 - 320.0) / -640.0)},
      {100, 319, static_cast<float>((100.0 - 320.0) / -640.0)}, {100, 320, 0.0f},
  };
  for (const Scrub& s : scrubs) {
    uiState.scrubSpeed = 9.0f;
    move(s.x, s.y);
    EXPECT_EQ(uiState.scrubSpeed, s.speed) << s.x << "," << s.y;
  }
  move(65, 310);
  EXPECT_NEAR(uiState.scrubSpeed, 0.3984, 1e-4);
}

TEST_F(Input, WindowButtonsRedrawOnlyOnEnterAndLeave) {
  recordSends();
  move(570, 40);
  EXPECT_TRUE(uiState.hoverMinimise);
  EXPECT_EQ(sent.size(), 1u);
  move(571, 41);
  EXPECT_EQ(sent.size(), 1u);
  move(590, 41);
  EXPECT_FALSE(uiState.hoverMinimise);
  EXPECT_TRUE(uiState.hoverClose);
  EXPECT_EQ(sent.size(), 2u) << "leaving one and entering the other is one redraw";
  move(10, 10);
  EXPECT_FALSE(uiState.hoverClose);
  EXPECT_EQ(sent.size(), 3u);
  // In GDI mode nothing is blitted here: the composition draws the buttons.
  EXPECT_EQ(composed(562, 28), skinColour);

  // In 3D mode the highlight is patched into the composition at once.
  gdiMode = false;
  move(570, 40);
  EXPECT_EQ(composed(562, 28), at(0, 28));
  EXPECT_EQ(composed(579, 55), at(17, 55));
  move(10, 10);
  EXPECT_EQ(composed(562, 28), at(0, 0));
  move(590, 40);
  EXPECT_EQ(composed(580, 28), at(18, 28));
  EXPECT_EQ(composed(600, 28), at(38, 28));
  move(350, 430, MK_LBUTTON);
  EXPECT_EQ(composed(214, 421), at(0, 25));
  EXPECT_EQ(composed(348, 421), at(134, 25));
  EXPECT_EQ(composed(349, 421), at(135, 0));
}

TEST_F(Input, PlaylistHitTestInBothCoordinateSystems) {
  makePlaylist(4);
  recordSends();
  // The box is as wide as "music/" and the file name, whatever folder the
  // tune is in: the fixture's tunes lie in a long temporary folder.
  std::string path(playlist[2]->path.data);
  const int width = textWidth(("music/" + path.substr(path.rfind('/') + 1)).c_str(), playlistFont);
  ASSERT_LT(width, textWidth(playlist[2]->path.data, playlistFont));
  struct Case {
    bool gdi;
    float sx, sy;  // stored position of entry 2
    int x, y;      // click
    bool hit;
  } cases[] = {
      {true, 100.7f, 150.9f, 100, 150, true},
      {true, 100.7f, 150.9f, 99, 150, false},
      {true, 100.7f, 150.9f, 100 + width, 169, true},
      {true, 100.7f, 150.9f, 101 + width, 160, false},
      {true, 100.7f, 150.9f, 120, 170, false},
      {false, 36.2f, 59.5f, 100, 150, true},  // view coordinates: (100 - 64, 150 - 91)
      {false, 37.2f, 59.5f, 100, 150, false},
      {false, 36.2f, 59.5f, 100, 131, false},  // above the band
      {true, 100.0f, 290.0f, 110, 305, true},
      {true, 100.0f, 290.0f, 110, 306, false},  // below the band, though inside the entry's box
  };
  for (const Case& c : cases) {
    gdiMode = c.gdi;
    for (int i = 0; i < 4; ++i) playlist[i]->screenX = playlist[i]->screenY = -1000.0f;
    playlist[2]->screenX = c.sx;
    playlist[2]->screenY = c.sy;
    currentTune = 0;
    uiState.listOffset = 5.0f;
    sent.clear();
    click(c.x, c.y);
    EXPECT_EQ(currentTune, c.hit ? 2 : 0) << c.x << "," << c.y;
    EXPECT_EQ(uiState.listOffset, c.hit ? 24.0f : 5.0f) << c.x << "," << c.y;
    EXPECT_EQ(sent.empty(), c.hit) << "a miss drags the window";
  }
}

TEST_F(Input, MinimiseUntilActivated) {
  makePlaylist(3);
  move(570, 40);
  ASSERT_TRUE(uiState.hoverMinimise);
  click(570, 40);
  EXPECT_TRUE(uiState.minimised);
  EXPECT_FALSE(uiState.hoverMinimise) << "the buttons are drawn normal again";
  float offset = uiState.listOffset = 50.0f;
  uiState.scrollerPos = -10.0f;
  gdiTick(10.0f);
  EXPECT_EQ(uiState.listOffset, offset);
  EXPECT_EQ(uiState.scrollerPos, -10.0f);
  EXPECT_TRUE(queued().empty()) << "no composition while minimised";
  EXPECT_EQ(mainWindowProc(skin, WM_ACTIVATE, WA_INACTIVE, 0), 0);
  EXPECT_FALSE(uiState.minimised);
  gdiTick(10.0f);
  EXPECT_LT(uiState.listOffset, offset);
}

TEST_F(Input, OtherMessages) {
  EXPECT_EQ(mainWindowProc(skin, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(mainWindowProc(skin, WM_MOVE, 0, MAKELPARAM(-5, 7)), 0);
  EXPECT_EQ(mainWindowProc(skin, WM_SKINREDRAW, 0, 0), 0);
  testingFailLayeredUpdates(true);
  EXPECT_EQ(mainWindowProc(skin, WM_SKINREDRAW, 0, 0), -1);
  testingFailLayeredUpdates(false);
  EXPECT_EQ(mainWindowProc(skin, WM_DESTROY, 0, 0), 0);
  std::vector<MSG> q = queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].message, WM_QUIT);
}

// Guards against reading the moved skin's position as unsigned words: left of
// or above the desktop's origin, the view window must follow it there.
TEST_F(Input, MovingTheSkinPlacesTheViewWindowAtItsOffset) {
  recordSends();  // the recording class serves as the view window's
  viewWindow = CreateWindowExA(0, "recorder", "", WS_POPUP, 0, 0, viewWidth, viewHeight, nullptr, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(viewWindow, nullptr);
  struct Case {
    int skinX, skinY;
    LONG viewLeft, viewTop;
  } cases[] = {{-100, -50, -36, 41}, {-64, -91, 0, 0}, {-700, 20, -636, 111}, {30, -200, 94, -109}, {5, 7, 69, 98}};
  for (const Case& c : cases) {
    EXPECT_EQ(mainWindowProc(skin, WM_MOVE, 0, MAKELPARAM(c.skinX, c.skinY)), 0);
    RECT view{};
    ASSERT_TRUE(GetWindowRect(viewWindow, &view));
    EXPECT_EQ(view.left, c.viewLeft) << c.skinX << "," << c.skinY;
    EXPECT_EQ(view.top, c.viewTop) << c.skinX << "," << c.skinY;
    EXPECT_EQ(view.right - view.left, viewWidth);
    EXPECT_EQ(view.bottom - view.top, viewHeight);
  }
  // The view window's own move is not handed back to it.
  EXPECT_EQ(mainWindowProc(viewWindow, WM_MOVE, 0, MAKELPARAM(-300, -300)), 0);
  RECT view{};
  ASSERT_TRUE(GetWindowRect(viewWindow, &view));
  EXPECT_EQ(view.left, 69);
  DestroyWindow(viewWindow);
  viewWindow = nullptr;
}

void render(int frames) {
  std::vector<std::int16_t> out(static_cast<size_t>(frames) * 2);
  testingRenderAudio(out.data(), frames);
}

// Guards against the end of a tune reading a held modifier: with Control held
// it once jumped to a title instead of the next tune.
TEST_F(Input, EndOfTuneMovesOnUnlessRepeatIsOn) {
  makePlaylist(4);
  for (int i = 0; i < 4; ++i) playlist[i]->title = CGString::fromText(-1, i == 3 ? "bravo" : "alpha");
  for (CGHeld held : everyHeld) {
    currentTune = 1;
    key('Y');  // plays entry 0, one pattern long
    ASSERT_NE(player->channel, 0u);
    uiState.listOffset = 0.0f;
    holdKey(held, true);
    endOfTuneTest();
    EXPECT_EQ(currentTune, 0) << "still playing";
    render(static_cast<int>(testModFrames({1, 1, -1})) + 2000);
    repeatOn = true;
    endOfTuneTest();
    EXPECT_EQ(currentTune, 0) << "repeat keeps the tune";
    repeatOn = false;
    endOfTuneTest();
    holdKey(held, false);
    EXPECT_EQ(currentTune, 1) << "modifier " << int(held);
    EXPECT_EQ(uiState.listOffset, 12.0f);
  }

  // Control and B pressed, and the release never comes (the window lost the keyboard).
  command::moveTo(0);
  render(static_cast<int>(testModFrames({1, 1, -1})) + 2000);
  push(SDL_KEYDOWN, SDLK_LCTRL, CGHeld::control);
  push(SDL_KEYDOWN, SDLK_b, CGHeld::control);
  runQueue();
  endOfTuneTest();
  EXPECT_EQ(currentTune, 1);

  // A tune that did not load has ended at once; the last entry wraps to the first.
  playlist[0]->path = CGString::view("/nonexistent/tune.mod");
  command::moveTo(3);
  key('B');
  ASSERT_EQ(currentTune, 0);
  EXPECT_EQ(player->channel, 0u);
  endOfTuneTest();
  EXPECT_EQ(currentTune, 1);
}

}  // namespace

namespace {

TEST_F(Input, ViewWindowHandsEverythingOnInSkinCoordinates) {
  recordSends();
  HWND view = skin;  // any handle: the view procedure passes its own on
  // View point (506, -51) is skin point (570, 40), the minimise button; the words wrap at 16 bits.
  EXPECT_EQ(viewWindowProc(view, WM_MOUSEMOVE, 0, MAKELPARAM(506, 65485)), 0);
  EXPECT_TRUE(uiState.hoverMinimise);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message, WM_SKINREDRAW);
  EXPECT_EQ(sent[0].lParam, MAKELPARAM(570, 40));

  sent.clear();
  viewWindowProc(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));  // skin (64, 91): nothing there
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message, WM_NCLBUTTONDOWN);

  viewWindowProc(view, WM_KEYUP, 'R', 0);
  EXPECT_TRUE(repeatOn);
  EXPECT_EQ(viewWindowProc(view, WM_ERASEBKGND, 0, 0), 1);

  // Destroying the view window never ends the program.
  viewWindowProc(view, WM_DESTROY, 0, 0);
  EXPECT_TRUE(queued().empty());
}

}  // namespace
