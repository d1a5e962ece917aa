// The message queue on SDL's dummy video driver: send and post, the quit request,
// SDL events turned into messages, the key state they leave, and the caption drag.
#include <gtest/gtest.h>

#include <SDL.h>

#include <iterator>
#include <vector>

#include "platform/desktop_scale.h"
#include "window_sdl_fixture.h"

namespace {

using MessageQueue = WindowFixture;

TEST_F(MessageQueue, SendCallsAtOncePostWaitsForTheQueue) {
  HWND w = make();
  // A send calls the procedure at once and returns its answer.
  EXPECT_EQ(SendMessageA(w, WM_USER + 7, 1, 2), 1234);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].wParam, 1u);

  heard.clear();
  EXPECT_TRUE(PostMessageA(w, WM_USER + 1, 3, 4));
  EXPECT_TRUE(PostMessageA(w, WM_USER + 2, 5, 6));
  // A post calls nothing until the message is taken from the queue and dispatched.
  EXPECT_TRUE(heard.empty());
  MSG msg;
  // Peeking with PM_NOREMOVE leaves the message first in the queue.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.lParam, 4);
  // The default procedure answers 0 for this user message.
  EXPECT_EQ(DispatchMessageA(&msg), 0);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Only the one dispatched message reached the procedure; the second was removed but never
  // dispatched.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].message, WM_USER + 1);
}

TEST_F(MessageQueue, QuitComesAfterQueuedMessagesWithItsExitCode) {
  HWND w = make();
  PostMessageA(w, WM_USER + 1, 0, 0);
  // The quit is posted between the two messages, yet it comes after both.
  PostQuitMessage(3);
  PostMessageA(w, WM_USER + 2, 0, 0);
  std::vector<MSG> got = drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_USER + 1);
  EXPECT_EQ(got[1].message, WM_USER + 2);
  EXPECT_EQ(got[2].message, WM_QUIT);
  // The exit code passed to PostQuitMessage arrives as wParam.
  EXPECT_EQ(got[2].wParam, 3u);
  MSG msg;
  // The quit request is delivered only once.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // taken once
}

TEST_F(MessageQueue, CloseRequestDestroysThroughTheDefaultProcedure) {
  HWND w = makeShown();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  // An SDL close event for this window's SDL id.
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(sdlWindowOf(w));
  SDL_PushEvent(&e);
  std::vector<MSG> got = drain();
  // The close arrives as WM_CLOSE, and its dispatch leads to a quit with code 5.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_CLOSE);
  EXPECT_EQ(got[1].message, WM_QUIT);
  EXPECT_EQ(got[1].wParam, 5u);
  ASSERT_EQ(heard.size(), 2u);
  // Dispatching WM_CLOSE to the default procedure destroyed the window, and WM_DESTROY is the call
  // after the close.
  EXPECT_EQ(heard[1].message, WM_DESTROY);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(MessageQueue, DestroyedWindowLosesItsQueuedMessages) {
  HWND w = make();
  PostMessageA(w, WM_USER + 1, 0, 0);
  // A destroy succeeds once and fails for a window already gone.
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_FALSE(DestroyWindow(w));
  // Posting to a dead window fails, and sending to it returns 0.
  EXPECT_FALSE(PostMessageA(w, WM_USER + 1, 0, 0));
  EXPECT_EQ(SendMessageA(w, WM_USER + 7, 0, 0), 0);
  std::vector<MSG> got = drain();
  // The message queued before the destroy is dropped. Only the quit that recordingProc posted on
  // WM_DESTROY is left.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_QUIT);
}

TEST_F(MessageQueue, SystemEventsBecomeMessagesInOrder) {
  HWND w = makeShown();
  Uint32 id = SDL_GetWindowID(sdlWindowOf(w));
  std::vector<SDL_Event> events;
  auto key = [&](Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = id;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    events.push_back(e);
  };
  auto motion = [&](int x, int y, Uint32 state) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    events.push_back(e);
  };
  // Builds a window event for this window, with data1 and data2 as its two numbers.
  auto window = [&](Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    events.push_back(e);
  };
  key(SDL_KEYDOWN, SDLK_b);
  // A repeat press of a key still arrives as WM_KEYDOWN.
  key(SDL_KEYDOWN, SDLK_b, 1);
  key(SDL_KEYUP, SDLK_b);
  key(SDL_KEYUP, SDLK_ESCAPE);
  key(SDL_KEYUP, SDLK_PAGEUP);
  key(SDL_KEYUP, SDLK_DOWN);
  for (SDL_Keycode media : {SDLK_AUDIOPLAY, SDLK_AUDIOSTOP, SDLK_AUDIONEXT, SDLK_AUDIOPREV}) key(SDL_KEYUP, media);
  motion(5, 6, 0);
  // Two moves with the same button state collapse into one WM_MOUSEMOVE at the later place.
  motion(7, 8, 0);  // folded into the one before
  // A move with the left button held is kept apart from the moves before it.
  motion(350, 425, SDL_BUTTON_LMASK);
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.windowID = id;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 500;
  press.button.y = 110;
  events.push_back(press);
  window(SDL_WINDOWEVENT_MOVED, 10, 20);  // where the window already is: nothing new
  window(SDL_WINDOWEVENT_MOVED, 30, 40);
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  // The restored event adds no message to the expected list.
  window(SDL_WINDOWEVENT_RESTORED);
  // Every event is queued before the queue is read, so their order is what is checked.
  for (SDL_Event& e : events) SDL_PushEvent(&e);

  struct Expected {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;  // -1: not compared
  } expected[] = {
      {WM_KEYDOWN, 'B', -1},
      {WM_KEYDOWN, 'B', -1},
      {WM_KEYUP, 'B', -1},
      {WM_KEYUP, VK_ESCAPE, -1},
      {WM_KEYUP, VK_PRIOR, -1},
      {WM_KEYUP, VK_DOWN, -1},
      {WM_KEYUP, VK_MEDIA_PLAY_PAUSE, -1},
      {WM_KEYUP, VK_MEDIA_STOP, -1},
      {WM_KEYUP, VK_MEDIA_NEXT_TRACK, -1},
      {WM_KEYUP, VK_MEDIA_PREV_TRACK, -1},
      {WM_MOUSEMOVE, 0, MAKELPARAM(7, 8)},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(350, 425)},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(500, 110)},
      {WM_MOVE, 0, MAKELPARAM(30, 40)},
      {WM_ACTIVATE, WA_ACTIVE, -1},
      {WM_ACTIVATE, WA_ACTIVE, -1},
  };
  // The count proves the folding: 17 events give 16 messages. The two moves collapse into one, and
  // the move to the current place and the restore give none.
  std::vector<MSG> got = drain();
  ASSERT_EQ(got.size(), std::size(expected));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].hwnd, w) << i;
    EXPECT_EQ(got[i].message, expected[i].message) << i;
    EXPECT_EQ(got[i].wParam, expected[i].wParam) << i;
    if (expected[i].lParam != -1) {
      EXPECT_EQ(got[i].lParam, expected[i].lParam) << i;
    }
  }
  RECT r;
  GetWindowRect(w, &r);
  // The window's rectangle follows the move event.
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
}

TEST_F(MessageQueue, KeyStateFollowsTheKeyMessagesTakenFromTheQueue) {
  HWND w = makeShown();
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(sdlWindowOf(w));
  e.key.keysym.sym = SDLK_LCTRL;
  SDL_PushEvent(&e);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  // Key state does not change while the message is only peeked at.
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0) << "still waiting in the queue";
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Removing the message updates key state, shown by a negative value for a key that is down.
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  e.type = SDL_KEYUP;
  SDL_PushEvent(&e);
  // A posted key message updates key state too when it is taken from the queue.
  PostMessageA(w, WM_KEYDOWN, VK_SHIFT, 0);
  drain();
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  // Key codes outside the table, such as -1 or 100000, read as 0.
  EXPECT_EQ(GetKeyState(-1), 0);
  EXPECT_EQ(GetKeyState(100000), 0);
  testingResetWindows();
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0) << "a reset lets every key go";
}

// A key pressed with Alt held, and Alt itself, come as system keys until the
// key is released, whichever is let go first; a key pressed before Alt stays
// an ordinary one. GetKeyState follows both pairs.
TEST_F(MessageQueue, KeysPressedWithAltAreSystemKeysUntilReleased) {
  HWND w = makeShown();
  // One SDL key event and the message the program must hear for it.
  struct Event {
    Uint32 type;
    SDL_Keycode key;
    Uint16 mod;
    Uint8 repeat;
    UINT message;  // what the program hears
    WPARAM code;
  };
  struct Case {
    const char* what;
    std::vector<Event> events;
  } cases[] = {
      {"Alt and B, Alt let go first",
       {{SDL_KEYDOWN, SDLK_LALT, KMOD_LALT, 0, WM_SYSKEYDOWN, VK_MENU},
        {SDL_KEYDOWN, SDLK_b, KMOD_LALT, 0, WM_SYSKEYDOWN, 'B'},
        {SDL_KEYDOWN, SDLK_b, KMOD_NONE, 1, WM_SYSKEYDOWN, 'B'},
        {SDL_KEYUP, SDLK_LALT, KMOD_NONE, 0, WM_SYSKEYUP, VK_MENU},
        {SDL_KEYUP, SDLK_b, KMOD_NONE, 0, WM_SYSKEYUP, 'B'}}},
      {"B, then Alt",
       {{SDL_KEYDOWN, SDLK_b, KMOD_NONE, 0, WM_KEYDOWN, 'B'},
        {SDL_KEYDOWN, SDLK_RALT, KMOD_RALT, 0, WM_SYSKEYDOWN, VK_MENU},
        {SDL_KEYUP, SDLK_b, KMOD_RALT, 0, WM_KEYUP, 'B'},
        {SDL_KEYUP, SDLK_RALT, KMOD_NONE, 0, WM_SYSKEYUP, VK_MENU}}},
      {"Control and B",
       {{SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL, 0, WM_KEYDOWN, VK_CONTROL},
        {SDL_KEYDOWN, SDLK_b, KMOD_LCTRL, 0, WM_KEYDOWN, 'B'},
        {SDL_KEYUP, SDLK_b, KMOD_LCTRL, 0, WM_KEYUP, 'B'},
        {SDL_KEYUP, SDLK_LCTRL, KMOD_NONE, 0, WM_KEYUP, VK_CONTROL}}},
  };
  for (const Case& c : cases)
    for (const Event& ev : c.events) {
      SDL_Event e{};
      e.type = ev.type;
      e.key.windowID = SDL_GetWindowID(sdlWindowOf(w));
      e.key.keysym.sym = ev.key;
      e.key.keysym.mod = ev.mod;
      e.key.repeat = ev.repeat;
      SDL_PushEvent(&e);
      // Each event is drained on its own, so it must yield exactly one message.
      std::vector<MSG> got = drain();
      ASSERT_EQ(got.size(), 1u) << c.what;
      EXPECT_EQ(got[0].message, ev.message) << c.what << ", key " << ev.code;
      EXPECT_EQ(got[0].wParam, ev.code) << c.what;
      const bool down = ev.message == WM_KEYDOWN || ev.message == WM_SYSKEYDOWN;
      // After each message, GetKeyState reports the key as down exactly when that message was a
      // press.
      EXPECT_EQ(GetKeyState(static_cast<int>(ev.code)) < 0, down) << c.what << ", key " << ev.code;
    }
  MSG msg{};
  msg.message = WM_SYSKEYDOWN;
  // TranslateMessage returns TRUE for a system key press.
  EXPECT_TRUE(TranslateMessage(&msg));
}

TEST_F(MessageQueue, CaptionDragWithoutAHeldButtonReturnsAtOnce) {
  HWND w = makeShown();
  // With no button held, the caption drag returns 0 at once instead of waiting.
  EXPECT_EQ(SendMessageA(w, WM_NCLBUTTONDOWN, HTCAPTION, 0), 0);
  RECT r;
  GetWindowRect(w, &r);
  // The window is not moved.
  EXPECT_EQ(r.left, 10);
  EXPECT_TRUE(IsWindow(w));
}

// At scale 2 the program sees its own units: the pointer and the desktop's
// moves are halved, and a window placed at an offset from one the desktop
// moved to an odd or negative pixel lands exactly at that offset on screen.
TEST_F(MessageQueue, AtScaleTwoPointerAndMovesComeInWindowUnits) {
  setDesktopScale(2, 640, 480);
  HWND w = makeShown();
  // The plain view window is placed relative to w's screen position.
  HWND view = make();
  ShowWindow(view, SW_SHOWNORMAL);
  Uint32 id = SDL_GetWindowID(sdlWindowOf(w));
  struct Case {
    int screenX, screenY;  // where the desktop says the window went
    int x, y;              // what the program hears
  } cases[] = {{201, 100, 100, 50}, {-101, -3, -51, -2}, {-2, 7, -1, 3}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = SDL_WINDOWEVENT_MOVED;
    e.window.data1 = c.screenX;
    e.window.data2 = c.screenY;
    SDL_PushEvent(&e);
    std::vector<MSG> got = drain();
    ASSERT_EQ(got.size(), 1u) << c.screenX;
    EXPECT_EQ(got[0].message, WM_MOVE);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), c.x) << c.screenX;
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), c.y) << c.screenX;
    // The program places its view at an offset in its own units.
    SetWindowPos(view, HWND_TOP, c.x + 64, c.y + 91, 32, 16, SWP_NOACTIVATE);
    int sx, sy, sw, sh;
    SDL_GetWindowPosition(sdlWindowOf(view), &sx, &sy);
    SDL_GetWindowSize(sdlWindowOf(view), &sw, &sh);
    // The placement adds back the remainder from w's last move. For example, screen x -101 gives
    // unit -51 with remainder 1, and (-51 + 64) * 2 + 1 = 27 = -101 + 128.
    EXPECT_EQ(sx, c.screenX + 128) << c.screenX;
    EXPECT_EQ(sy, c.screenY + 182) << c.screenX;
    // The size doubles to 64 × 32 screen pixels.
    EXPECT_EQ(sw, 64);
    EXPECT_EQ(sh, 32);
  }

  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = id;
  e.motion.x = 701;
  e.motion.y = 851;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 1000;
  e.button.y = 221;
  SDL_PushEvent(&e);
  std::vector<MSG> got = drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_MOUSEMOVE));
  // A pointer at (701, 851) is halved and rounded down to (350, 425).
  EXPECT_EQ(got[0].lParam, MAKELPARAM(350, 425));
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_LBUTTONDOWN));
  // A press at (1000, 221) becomes (500, 110).
  EXPECT_EQ(got[1].lParam, MAKELPARAM(500, 110));
}

}  // namespace

namespace {

// What SDL reports of one drop on `window`: a begin, one event per file, the end.
void pushDrop(Uint32 window, const std::vector<const char*>& files) {
  // One event is reused for the whole drop, and its window id stays set throughout.
  SDL_Event e{};
  e.drop.windowID = window;
  e.type = SDL_DROPBEGIN;
  SDL_PushEvent(&e);
  for (const char* file : files) {
    e.type = SDL_DROPFILE;
    // Each file gets a fresh copy, since every event carries its own name to whoever reads the
    // queue.
    e.drop.file = SDL_strdup(file);
    SDL_PushEvent(&e);
  }
  e.type = SDL_DROPCOMPLETE;
  // The end event carries no file.
  e.drop.file = nullptr;
  SDL_PushEvent(&e);
}

TEST_F(MessageQueue, ADropIsOneDropFilesMessageForAWindowThatAcceptsFiles) {
  HWND w = makeShown();
  const Uint32 id = SDL_GetWindowID(sdlWindowOf(w));
  pushDrop(id, {"/music/a.mod"});
  MSG msg{};
  // Until DragAcceptFiles is called, the window hears nothing of the drop.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "a window that does not accept files hears nothing";

  DragAcceptFiles(w, TRUE);
  pushDrop(id, {"/music/a.mod", "/tunes/with blank/b.xm"});
  // The whole drop arrives as a single WM_DROPFILES message.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, w);
  ASSERT_EQ(msg.message, WM_DROPFILES);
  HDROP drop = reinterpret_cast<HDROP>(msg.wParam);
  // Index 0xFFFFFFFF asks for the number of files.
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
  char name[64];
  // A null buffer returns the length of the second name, 22, not counting its terminator.
  EXPECT_EQ(DragQueryFileA(drop, 1, nullptr, 0), 22u);
  // A 22-byte buffer cannot hold 22 characters plus the terminator, so nothing is copied.
  EXPECT_EQ(DragQueryFileA(drop, 1, name, 22), 22u) << "too small: only the length";
  EXPECT_EQ(DragQueryFileA(drop, 1, name, sizeof name), 22u);
  EXPECT_STREQ(name, "/tunes/with blank/b.xm");
  // Index 2 is past the two files and returns 0.
  EXPECT_EQ(DragQueryFileA(drop, 2, name, sizeof name), 0u);
  DragFinish(drop);
  // The drop produced exactly one message.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

  // A drop still queued when its window goes is freed with it (LeakSanitizer would tell).
  pushDrop(id, {"/music/c.it"});
  // The drop is left in the queue when the window is destroyed.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  DestroyWindow(w);
}

}  // namespace
