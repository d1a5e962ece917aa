// The fixture the window stand-in's tests share: a recording window class on
// SDL's dummy video driver, so that no display is needed.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/window_internal.h"

// One procedure call as recordingProc received it.
struct Heard {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Shared by every test that includes this header. SetUp, make and makeShown clear it, so only
// calls made after those points are counted.
inline std::vector<Heard> heard;

// Records every call before anything else. WM_USER + 7 answers 1234 so tests can see a send's
// result. WM_DESTROY posts quit code 5, which the close and destroy tests look for. All other
// messages go to the default procedure.
inline LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  heard.push_back(Heard{window, message, wParam, lParam});
  if (message == WM_USER + 7) return 1234;
  if (message == WM_DESTROY) PostQuitMessage(5);
  return DefWindowProcA(window, message, wParam, lParam);
}

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Chooses the headless video driver before any SDL window is made.
    testingUseHeadlessVideo();
    heard.clear();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "testclass";
    // Registration must succeed, since make creates its windows from this class name.
    ASSERT_NE(RegisterClassExA(&wc), 0);
  }
  void TearDown() override {
    // Windows and the test switches are reset so a failing-update switch or message-box hook set
    // by one test does not reach the next.
    testingResetWindows();
    testingFailLayeredUpdates(false);
    testingSetMessageBoxHook(nullptr);
  }

  HWND make(DWORD exStyle = 0) {
    // A 64 × 48 popup at (10, 20). Other tests rely on this place and size.
    HWND w = CreateWindowExA(exStyle, "testclass", "t", WS_POPUP, 10, 20, 64, 48, nullptr, nullptr, nullptr, nullptr);
    // Messages sent during creation are dropped from heard.
    heard.clear();
    return w;
  }

  // A layered window with a picture, so that it exists on SDL's side.
  HWND makeShown(HDC* dcOut = nullptr, HBITMAP* bitmapOut = nullptr) {
    // The window has to be layered, or UpdateLayeredWindow refuses it.
    HWND w = make(WS_EX_LAYERED);
    ShowWindow(w, SW_SHOWNORMAL);
    HDC dc = CreateCompatibleDC(nullptr);
    // The bitmap is 32-bit and the window's own size, so the update below is accepted.
    HBITMAP bitmap = CreateBitmap(64, 48, 1, 32, nullptr);
    SelectObject(dc, bitmap);
    POINT at{10, 20}, origin{0, 0};
    SIZE size{64, 48};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(UpdateLayeredWindow(w, nullptr, &at, &size, dc, &origin, 0, &blend, ULW_ALPHA));
    // The DC and bitmap go to the caller when asked for, and are deleted otherwise.
    if (dcOut) *dcOut = dc; else DeleteDC(dc);
    if (bitmapOut) *bitmapOut = bitmap; else DeleteObject(bitmap);
    heard.clear();
    return w;
  }

  // Removes every queued message in order and dispatches each one except WM_QUIT. It stops right
  // after WM_QUIT, so the returned list ends with the quit when one was queued.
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
