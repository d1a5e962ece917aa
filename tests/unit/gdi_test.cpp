// The GDI stand-in on plain bitmaps: raster operations, clipping, glyphs at the
// atlas's edge and change tracking.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/win32.h"

namespace {

struct Surface {
  HDC dc;
  HBITMAP bitmap;
  int width, height;
  Surface(int w, int h, const std::vector<std::uint8_t>& pixels) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(w, h, 1, 32, pixels.data());
    SelectObject(dc, bitmap);
  }
  Surface(int w, int h, std::uint8_t fill) : Surface(w, h, std::vector<std::uint8_t>(size_t(w) * h * 4, fill)) {}
  ~Surface() {
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  std::vector<std::uint8_t> read() const {
    std::vector<std::uint8_t> out(size_t(width) * height * 4);
    GetBitmapBits(bitmap, static_cast<LONG>(out.size()), out.data());
    return out;
  }
  std::uint8_t byteAt(int x, int y, int channel) const { return read()[(size_t(y) * width + x) * 4 + channel]; }
};

TEST(Gdi, RasterOperationsCombineAllFourBytes) {
  struct Case {
    DWORD rop;
    std::uint8_t dst[4], src[4], expected[4];
  } cases[] = {
      {SRCCOPY, {0x12, 0x34, 0x56, 0x78}, {0xa0, 0x0b, 0xff, 0x00}, {0xa0, 0x0b, 0xff, 0x00}},
      {SRCAND, {0xf0, 0x3c, 0xff, 0x80}, {0x0f, 0x2a, 0x81, 0xc0}, {0x00, 0x28, 0x81, 0x80}},
      {SRCPAINT, {0xf0, 0x3c, 0x00, 0x01}, {0x0f, 0x2a, 0x81, 0xfe}, {0xff, 0x3e, 0x81, 0xff}},
      // White background in a strip leaves the skin alone under AND; black leaves it alone under OR.
      {SRCAND, {0x11, 0x22, 0x33, 0x44}, {0xff, 0xff, 0xff, 0xff}, {0x11, 0x22, 0x33, 0x44}},
      {SRCPAINT, {0x11, 0x22, 0x33, 0x44}, {0x00, 0x00, 0x00, 0xff}, {0x11, 0x22, 0x33, 0xff}},
  };
  for (const Case& c : cases) {
    Surface dst(1, 1, std::vector<std::uint8_t>(c.dst, c.dst + 4));
    Surface src(1, 1, std::vector<std::uint8_t>(c.src, c.src + 4));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dst.byteAt(0, 0, i), c.expected[i]) << "rop " << std::hex << c.rop << " byte " << i;
  }
}

TEST(Gdi, BlitClipsToBothBitmaps) {
  // Destination 8 x 8 of zeros; source 4 x 4 whose pixel (x, y) has blue = 10 y + x + 1.
  std::vector<std::uint8_t> pattern(4 * 4 * 4, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pattern[(y * 4 + x) * 4] = static_cast<std::uint8_t>(10 * y + x + 1);
  struct Case {
    int x, y, w, h, sx, sy;
    int firstX, firstY, lastX, lastY;  // destination pixels written, inclusive; firstX > lastX: none
    int sourceOfFirst;                 // blue of the first written pixel
  } cases[] = {
      {2, 2, 4, 4, 0, 0, 2, 2, 5, 5, 1},      // inside both
      {6, 6, 4, 4, 0, 0, 6, 6, 7, 7, 1},      // past the destination's right and bottom
      {-2, -1, 4, 4, 0, 0, 0, 0, 1, 2, 13},   // past its left and top: the source moves along
      {0, 0, 8, 8, 2, 3, 0, 0, 1, 0, 33},     // past the source's right and bottom
      {3, 3, 4, 4, -1, -2, 4, 5, 6, 6, 1},    // source point outside: the destination moves along
      {0, 0, 4, 4, 4, 0, 1, 0, 0, 0, 0},      // nothing of the source left
  };
  for (const Case& c : cases) {
    Surface dst(8, 8, 0);
    Surface src(4, 4, pattern);
    EXPECT_TRUE(BitBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, SRCCOPY));
    std::vector<std::uint8_t> out = dst.read();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool inside = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
        std::uint8_t blue = out[(y * 8 + x) * 4];
        EXPECT_EQ(blue != 0, inside) << "case at " << c.x << "," << c.y << " pixel " << x << "," << y;
      }
    if (c.firstX <= c.lastX) {
      EXPECT_EQ(out[(c.firstY * 8 + c.firstX) * 4], c.sourceOfFirst);
    }
  }
}

// Guards against reading past an atlas when a glyph row reaches one row beyond it.
TEST(Gdi, GlyphReachingPastTheAtlasCopiesOnlyExistingRows) {
  Surface atlas(4, 32, 0xff);
  Surface target(4, 20, 0);
  EXPECT_TRUE(BitBlt(target.dc, 0, 0, 4, 16, atlas.dc, 0, 17, SRCPAINT));
  EXPECT_EQ(target.byteAt(0, 14, 3), 0xff);
  EXPECT_EQ(target.byteAt(0, 15, 3), 0x00);
}

TEST(Gdi, BitmapsAndContexts) {
  std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
  HBITMAP a = CreateBitmap(2, 1, 1, 32, bytes.data());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(CreateBitmap(2, 1, 1, 24, bytes.data()), nullptr);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP b = CreateCompatibleBitmap(screen, 2, 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);

  // A DC without a selected bitmap has nothing to draw into.
  HDC empty = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(BitBlt(empty, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));

  EXPECT_EQ(SelectObject(dc, a), nullptr);
  EXPECT_EQ(SelectObject(dc, b), static_cast<HGDIOBJ>(a));
  EXPECT_EQ(SetBitmapBits(b, 8, bytes.data()), 8);
  std::vector<std::uint8_t> back(8);
  EXPECT_EQ(GetBitmapBits(b, 8, back.data()), 8);
  EXPECT_EQ(back, bytes);
  // Longer writes stop at the bitmap's end.
  std::vector<std::uint8_t> tooLong(64, 9);
  EXPECT_EQ(SetBitmapBits(b, 64, tooLong.data()), 8);
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, empty, 0, 0, 0x00550009));  // an operation we do not have

  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteDC(empty));
  EXPECT_TRUE(DeleteObject(a));
}

// The blits skip what a bitmap can prove unchanged (a picture copied again
// over a copy of itself) and record what they write for the window push.
// Random frames of whole copies, glyph-like blits and rewrites of the source
// are checked against plain byte arithmetic: the pixels must agree, and every
// pixel that changed since the changes were last taken must lie in its row's
// recorded span.
TEST(Gdi, ChangeTrackingAgreesWithPlainBlits) {
  constexpr int w = 24, h = 12;
  std::mt19937 random(7);
  auto bytes = [&](std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(random());
    return v;
  };
  Surface skin(w, h, bytes(w * h * 4)), glyphs(8, 8, bytes(8 * 8 * 4)), other(w, h, bytes(w * h * 4));
  Surface picture(w, h, 0);
  std::vector<std::uint8_t> model = picture.read(), taken = model;
  gdiTakeChanges(picture.dc);

  auto blit = [&](int x, int y, int bw, int bh, const Surface& from, int sx, int sy, DWORD rop) {
    ASSERT_TRUE(BitBlt(picture.dc, x, y, bw, bh, from.dc, sx, sy, rop));
    std::vector<std::uint8_t> src = from.read();
    for (int row = 0; row < bh; ++row)
      for (int col = 0; col < bw; ++col) {
        int dx = x + col, dy = y + row, fx = sx + col, fy = sy + row;
        if (dx < 0 || dy < 0 || dx >= w || dy >= h || fx < 0 || fy < 0 || fx >= from.width || fy >= from.height)
          continue;
        for (int c = 0; c < 4; ++c) {
          std::uint8_t& d = model[(size_t(dy) * w + dx) * 4 + c];
          std::uint8_t s = src[(size_t(fy) * from.width + fx) * 4 + c];
          d = rop == SRCCOPY ? s : rop == SRCAND ? std::uint8_t(d & s) : std::uint8_t(d | s);
        }
      }
  };

  for (int frame = 0; frame < 300; ++frame) {
    int event = static_cast<int>(random() % 10);
    if (event == 0) {  // the skin itself is redrawn
      std::vector<std::uint8_t> fresh = bytes(w * h * 4);
      fresh[0] ^= 1;
      SetBitmapBits(skin.bitmap, static_cast<DWORD>(fresh.size()), fresh.data());
    }
    blit(0, 0, w, h, event == 1 ? other : skin, 0, 0, SRCCOPY);
    for (int k = static_cast<int>(random() % 5); k > 0; --k) {
      int x = static_cast<int>(random() % (w + 8)) - 6, y = static_cast<int>(random() % (h + 8)) - 6;
      DWORD rop = random() % 3 == 0 ? SRCCOPY : random() % 2 ? SRCAND : SRCPAINT;
      blit(x, y, 1 + static_cast<int>(random() % 8), 1 + static_cast<int>(random() % 8), glyphs,
           static_cast<int>(random() % 4), static_cast<int>(random() % 4), rop);
    }
    ASSERT_EQ(picture.read(), model) << "frame " << frame;

    GdiSurface surface = gdiSurfaceOf(picture.dc);
    if (surface.changed) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          size_t at = (size_t(y) * w + x) * 4;
          bool differs = std::memcmp(&model[at], &taken[at], 4) != 0;
          bool recorded = x >= surface.changed[y].left && x <= surface.changed[y].right;
          ASSERT_TRUE(!differs || recorded) << "frame " << frame << " pixel " << x << "," << y;
        }
    }
    if (random() % 4 != 0) {  // now and then a frame is not pushed
      std::uint64_t before = surface.changesTaken;
      EXPECT_EQ(gdiTakeChanges(picture.dc), before + 1);
      taken = model;
      EXPECT_NE(gdiSurfaceOf(picture.dc).changed, nullptr);
    }
  }
}

}  // namespace
