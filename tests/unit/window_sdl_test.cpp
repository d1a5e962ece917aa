// The window stand-in on SDL's dummy video driver: no display needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/window_internal.h"

namespace {

struct Heard {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Heard> heard;

LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  heard.push_back(Heard{window, message, wParam, lParam});
  if (message == WM_USER + 7) return 1234;
  if (message == WM_DESTROY) PostQuitMessage(5);
  return DefWindowProcA(window, message, wParam, lParam);
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    testingUseHeadlessVideo();
    heard.clear();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "testclass";
    ASSERT_NE(RegisterClassExA(&wc), 0);
  }
  void TearDown() override {
    testingResetWindows();
    testingFailLayeredUpdates(false);
    testingSetMessageBoxHook(nullptr);
  }

  HWND make(DWORD exStyle = 0) {
    HWND w = CreateWindowExA(exStyle, "testclass", "t", WS_POPUP, 10, 20, 64, 48, nullptr, nullptr, nullptr, nullptr);
    heard.clear();
    return w;
  }

  // A layered window with a picture, so that it exists on SDL's side.
  HWND makeShown(HDC* dcOut = nullptr, HBITMAP* bitmapOut = nullptr) {
    HWND w = make(WS_EX_LAYERED);
    ShowWindow(w, SW_SHOWNORMAL);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(64, 48, 1, 32, nullptr);
    SelectObject(dc, bitmap);
    POINT at{10, 20}, origin{0, 0};
    SIZE size{64, 48};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(UpdateLayeredWindow(w, nullptr, &at, &size, dc, &origin, 0, &blend, ULW_ALPHA));
    if (dcOut) *dcOut = dc; else DeleteDC(dc);
    if (bitmapOut) *bitmapOut = bitmap; else DeleteObject(bitmap);
    heard.clear();
    return w;
  }

  static std::vector<MSG> drain() {
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      out.push_back(msg);
      if (msg.message == WM_QUIT) break;
      DispatchMessageA(&msg);
    }
    return out;
  }
};

TEST_F(Windows, SendCallsAtOncePostWaitsForTheQueue) {
  HWND w = make();
  EXPECT_EQ(SendMessageA(w, WM_USER + 7, 1, 2), 1234);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].wParam, 1u);

  heard.clear();
  EXPECT_TRUE(PostMessageA(w, WM_USER + 1, 3, 4));
  EXPECT_TRUE(PostMessageA(w, WM_USER + 2, 5, 6));
  EXPECT_TRUE(heard.empty());
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.lParam, 4);
  EXPECT_EQ(DispatchMessageA(&msg), 0);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].message, WM_USER + 1);
}

TEST_F(Windows, QuitComesAfterQueuedMessagesWithItsExitCode) {
  HWND w = make();
  PostMessageA(w, WM_USER + 1, 0, 0);
  PostQuitMessage(3);
  PostMessageA(w, WM_USER + 2, 0, 0);
  std::vector<MSG> got = drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_USER + 1);
  EXPECT_EQ(got[1].message, WM_USER + 2);
  EXPECT_EQ(got[2].message, WM_QUIT);
  EXPECT_EQ(got[2].wParam, 3u);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // taken once
}

TEST_F(Windows, CloseRequestDestroysThroughTheDefaultProcedure) {
  HWND w = makeShown();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(sdlWindowOf(w));
  SDL_PushEvent(&e);
  std::vector<MSG> got = drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_CLOSE);
  EXPECT_EQ(got[1].message, WM_QUIT);
  EXPECT_EQ(got[1].wParam, 5u);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].message, WM_DESTROY);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(Windows, DestroyedWindowLosesItsQueuedMessages) {
  HWND w = make();
  PostMessageA(w, WM_USER + 1, 0, 0);
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_FALSE(PostMessageA(w, WM_USER + 1, 0, 0));
  EXPECT_EQ(SendMessageA(w, WM_USER + 7, 0, 0), 0);
  std::vector<MSG> got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_QUIT);
}

TEST_F(Windows, SystemEventsBecomeMessagesInOrder) {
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
  key(SDL_KEYDOWN, SDLK_b, 1);
  key(SDL_KEYUP, SDLK_b);
  key(SDL_KEYUP, SDLK_ESCAPE);
  key(SDL_KEYUP, SDLK_PAGEUP);
  key(SDL_KEYUP, SDLK_DOWN);
  motion(5, 6, 0);
  motion(7, 8, 0);  // folded into the one before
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
  window(SDL_WINDOWEVENT_RESTORED);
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
      {WM_MOUSEMOVE, 0, MAKELPARAM(7, 8)},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(350, 425)},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(500, 110)},
      {WM_MOVE, 0, MAKELPARAM(30, 40)},
      {WM_ACTIVATE, WA_ACTIVE, -1},
      {WM_ACTIVATE, WA_ACTIVE, -1},
  };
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
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
}

TEST_F(Windows, PlacementAndStyles) {
  HWND w = make();
  EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_SYSMENU))), WS_POPUP);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), WS_SYSMENU);
  SetWindowLongA(w, GWL_EXSTYLE, WS_EX_LAYERED);
  EXPECT_TRUE(SetWindowPos(w, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE));
  RECT r;
  ASSERT_TRUE(GetWindowRect(w, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 650);
  EXPECT_EQ(r.bottom, 500);
  EXPECT_TRUE(heard.empty());  // a resize without a move reports no move
  SetWindowPos(w, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].message, WM_MOVE);
  EXPECT_EQ(heard[0].lParam, MAKELPARAM(100, 50));

  RECT popup{5, 6, 7, 8};
  AdjustWindowRect(&popup, WS_POPUP, FALSE);
  EXPECT_EQ(popup.left, 5);
  EXPECT_EQ(popup.bottom, 8);
  RECT framed{0, 0, 640, 480};
  AdjustWindowRect(&framed, WS_OVERLAPPEDWINDOW, FALSE);
  EXPECT_LT(framed.left, 0);
  EXPECT_LT(framed.top, 0);
  EXPECT_GT(framed.right, 640);

  EXPECT_TRUE(GetClientRect(GetDesktopWindow(), &r));
  EXPECT_GT(r.right, 0);
  EXPECT_EQ(CreateWindowExA(0, "nosuchclass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Windows, LayeredUpdateNeedsALayeredWindowAndEnoughPixels) {
  HWND plain = make();
  HDC dc;
  HBITMAP bitmap;
  HWND w = makeShown(&dc, &bitmap);
  POINT origin{0, 0};
  SIZE size{64, 48}, tooBig{65, 48};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  EXPECT_TRUE(UpdateLayeredWindow(w, nullptr, nullptr, &size, dc, &origin, 0, &blend, ULW_ALPHA));
  EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, nullptr, &size, dc, &origin, 0, &blend, ULW_ALPHA));
  EXPECT_FALSE(UpdateLayeredWindow(w, nullptr, nullptr, &tooBig, dc, &origin, 0, &blend, ULW_ALPHA));
  EXPECT_FALSE(UpdateLayeredWindow(w, nullptr, nullptr, &size, nullptr, &origin, 0, &blend, ULW_ALPHA));
  testingFailLayeredUpdates(true);
  EXPECT_FALSE(UpdateLayeredWindow(w, nullptr, nullptr, &size, dc, &origin, 0, &blend, ULW_ALPHA));
  testingFailLayeredUpdates(false);

  // The picture reaches the window's surface.
  std::vector<std::uint8_t> pixels(64 * 48 * 4, 0);
  pixels[0] = 0x11;
  pixels[1] = 0x22;
  pixels[2] = 0x33;
  pixels[3] = 0xff;
  SetBitmapBits(bitmap, static_cast<DWORD>(pixels.size()), pixels.data());
  POINT at{70, 80};
  EXPECT_TRUE(UpdateLayeredWindow(w, nullptr, &at, &size, dc, &origin, 0, &blend, ULW_ALPHA));
  SDL_Surface* surface = SDL_GetWindowSurface(sdlWindowOf(w));
  ASSERT_NE(surface, nullptr);
  Uint8 r, g, b, a;
  SDL_GetRGBA(*static_cast<Uint32*>(surface->pixels), surface->format, &r, &g, &b, &a);
  EXPECT_EQ(r, 0x33);
  EXPECT_EQ(g, 0x22);
  EXPECT_EQ(b, 0x11);
  RECT rect;
  GetWindowRect(w, &rect);
  EXPECT_EQ(rect.left, 70);
  EXPECT_EQ(rect.top, 80);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

std::vector<std::string> boxes;
int recordBox(HWND, const char* text, const char* caption, unsigned type) {
  boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
  return IDOK;
}

TEST_F(Windows, MessageBoxGoesThroughTheTestHook) {
  boxes.clear();
  testingSetMessageBoxHook(recordBox);
  EXPECT_EQ(MessageBoxA(nullptr, "unable", "error", MB_OK), IDOK);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "error|unable|0");
}

TEST_F(Windows, CaptionDragWithoutAHeldButtonReturnsAtOnce) {
  HWND w = makeShown();
  EXPECT_EQ(SendMessageA(w, WM_NCLBUTTONDOWN, HTCAPTION, 0), 0);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_TRUE(IsWindow(w));
}

}  // namespace
