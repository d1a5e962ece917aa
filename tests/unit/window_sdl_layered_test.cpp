// The layered window's push on SDL's dummy video driver: which pushes are refused
// and the picture reaching the window's surface.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/desktop_scale.h"
#include "window_sdl_fixture.h"

namespace {

using LayeredWindow = WindowFixture;

// Shows which updates are refused and that the picture reaches the window's surface.
TEST_F(LayeredWindow, LayeredUpdateNeedsALayeredWindowAndEnoughPixels) {
  HWND plain = make();
  HDC dc;
  HBITMAP bitmap;
  HWND w = makeShown(&dc, &bitmap);
  POINT origin{0, 0};
  SIZE size{64, 48}, tooBig{65, 48};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // A null position leaves the window where it is and only pushes the picture.
  EXPECT_TRUE(UpdateLayeredWindow(w, nullptr, nullptr, &size, dc, &origin, 0, &blend, ULW_ALPHA));
  // A plain window without WS_EX_LAYERED is refused.
  EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, nullptr, &size, dc, &origin, 0, &blend, ULW_ALPHA));
  // A size one pixel wider than the 64-wide bitmap is refused.
  EXPECT_FALSE(UpdateLayeredWindow(w, nullptr, nullptr, &tooBig, dc, &origin, 0, &blend, ULW_ALPHA));
  EXPECT_FALSE(UpdateLayeredWindow(w, nullptr, nullptr, &size, nullptr, &origin, 0, &blend, ULW_ALPHA));
  testingFailLayeredUpdates(true);
  // The testing switch makes an otherwise valid update fail.
  EXPECT_FALSE(UpdateLayeredWindow(w, nullptr, nullptr, &size, dc, &origin, 0, &blend, ULW_ALPHA));
  testingFailLayeredUpdates(false);

  // The picture reaches the window's surface.
  std::vector<std::uint8_t> pixels(64 * 48 * 4, 0);
  // The bitmap's bytes are blue, green, red, alpha, so the surface must read back red 0x33 and
  // blue 0x11.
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
  // The first pixel of the surface is decoded through the surface's own format.
  SDL_GetRGBA(*static_cast<Uint32*>(surface->pixels), surface->format, &r, &g, &b, &a);
  EXPECT_EQ(r, 0x33);
  EXPECT_EQ(g, 0x22);
  EXPECT_EQ(b, 0x11);
  RECT rect;
  GetWindowRect(w, &rect);
  // The update with a position moves the window there.
  EXPECT_EQ(rect.left, 70);
  EXPECT_EQ(rect.top, 80);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

// At scale 2 the window is twice the picture's size and shows every picture
// pixel as a 2 × 2 block; the program still reads its own size and place.
TEST_F(LayeredWindow, AtScaleTwoEveryPixelIsABlock) {
  // Sets a desktop scale of 2.
  setDesktopScale(2, 640, 480);
  HDC dc;
  HBITMAP bitmap;
  HWND w = makeShown(&dc, &bitmap);
  std::vector<std::uint8_t> pixels(64 * 48 * 4);
  // A byte pattern that varies with i and i / 256, so a pixel taken from the wrong place shows up.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  SetBitmapBits(bitmap, static_cast<DWORD>(pixels.size()), pixels.data());
  POINT at{-3, 5}, origin{0, 0};
  SIZE size{64, 48};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (int push = 0; push < 2; ++push) {  // the first picture and one over it
    // Flips the blue byte of picture pixel (9, 5) before each push, so the second push differs
    // from the first and a stale surface would fail.
    pixels[(5 * 64 + 9) * 4] ^= 0xff;
    SetBitmapBits(bitmap, static_cast<DWORD>(pixels.size()), pixels.data());
    ASSERT_TRUE(UpdateLayeredWindow(w, nullptr, &at, &size, dc, &origin, 0, &blend, ULW_ALPHA));
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindowOf(w));
    ASSERT_NE(surface, nullptr);
    // The surface is 128 × 96, twice the 64 × 48 picture.
    ASSERT_EQ(surface->w, 128);
    ASSERT_EQ(surface->h, 96);
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 128; ++x) {
        Uint32 value = *reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                        y * surface->pitch + x * 4);
        Uint8 r, g, b;
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        // Surface pixel (x, y) comes from picture pixel (x / 2, y / 2). For example, (19, 11)
        // shows pixel (9, 5).
        const std::uint8_t* p = &pixels[((y / 2) * 64 + x / 2) * 4];
        ASSERT_EQ(b, p[0]) << x << "," << y;
        ASSERT_EQ(g, p[1]) << x << "," << y;
        ASSERT_EQ(r, p[2]) << x << "," << y;
      }
  }
  int sx, sy;
  SDL_GetWindowPosition(sdlWindowOf(w), &sx, &sy);
  // The position (-3, 5) in window units lands at (-6, 10) on screen.
  EXPECT_EQ(sx, -6);
  EXPECT_EQ(sy, 10);
  RECT rect;
  GetWindowRect(w, &rect);
  EXPECT_EQ(rect.left, -3);
  // The program's own rectangle stays in its units: -3 + 64 = 61 and 5 + 48 = 53.
  EXPECT_EQ(rect.right, 61);
  EXPECT_EQ(rect.bottom, 53);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

}  // namespace
