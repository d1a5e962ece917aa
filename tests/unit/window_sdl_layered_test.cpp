// The layered window's push on SDL's dummy video driver: which pushes are refused
// and the picture reaching the window's surface.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "window_sdl_fixture.h"

namespace {

using LayeredWindow = WindowFixture;

TEST_F(LayeredWindow, LayeredUpdateNeedsALayeredWindowAndEnoughPixels) {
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

}  // namespace
