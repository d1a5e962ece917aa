// Windows on SDL's dummy video driver: creation, placement, styles and the message box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_sdl_fixture.h"

namespace {

using Windows = WindowFixture;

// make() yields a window whose old style reads back as WS_POPUP and whose rect starts at (10, 20);
// heard collects the messages the window sends.
TEST_F(Windows, PlacementAndStyles) {
  HWND w = make();
  EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_SYSMENU))), WS_POPUP);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), WS_SYSMENU);
  SetWindowLongA(w, GWL_EXSTYLE, WS_EX_LAYERED);
  // SWP_NOMOVE keeps the corner at (10, 20), so the rect ends at 10 + 640 = 650 and 20 + 480 =
  // 500.
  EXPECT_TRUE(SetWindowPos(w, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE));
  RECT r;
  ASSERT_TRUE(GetWindowRect(w, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 650);
  EXPECT_EQ(r.bottom, 500);
  EXPECT_TRUE(heard.empty());  // a resize without a move reports no move
  // Moving with SWP_NOSIZE gives exactly one WM_MOVE, with x = 100 in the low word of lParam and y
  // = 50 in the high word.
  SetWindowPos(w, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].message, WM_MOVE);
  EXPECT_EQ(heard[0].lParam, MAKELPARAM(100, 50));

  RECT popup{5, 6, 7, 8};
  // A popup has no frame, so the rect comes back unchanged.
  AdjustWindowRect(&popup, WS_POPUP, FALSE);
  EXPECT_EQ(popup.left, 5);
  EXPECT_EQ(popup.bottom, 8);
  RECT framed{0, 0, 640, 480};
  // The frame and caption grow the rect outward on each checked side.
  AdjustWindowRect(&framed, WS_OVERLAPPEDWINDOW, FALSE);
  EXPECT_LT(framed.left, 0);
  EXPECT_LT(framed.top, 0);
  EXPECT_GT(framed.right, 640);

  EXPECT_TRUE(GetClientRect(GetDesktopWindow(), &r));
  EXPECT_GT(r.right, 0);
  // An unregistered class name makes creation fail with a null handle.
  EXPECT_EQ(CreateWindowExA(0, "nosuchclass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

std::vector<std::string> boxes;
// Records caption, text and type as one string and answers IDOK, so the test sees what the box
// would show without showing anything.
int recordBox(HWND, const char* text, const char* caption, unsigned type) {
  boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
  return IDOK;
}

TEST_F(Windows, MessageBoxGoesThroughTheTestHook) {
  boxes.clear();
  testingSetMessageBoxHook(recordBox);
  EXPECT_EQ(MessageBoxA(nullptr, "unable", "error", MB_OK), IDOK);
  ASSERT_EQ(boxes.size(), 1u);
  // MB_OK is zero, hence the trailing 0.
  EXPECT_EQ(boxes[0], "error|unable|0");
}

}  // namespace
