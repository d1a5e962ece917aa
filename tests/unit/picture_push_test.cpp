// The changed-rectangle push of the layered window, on plain memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/picture_push.h"

namespace {

constexpr int W = 6, H = 4;

struct Pixels {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(W * H * 4, 0x40);
  void set(int x, int y, std::uint32_t argb) {
    for (int c = 0; c < 4; ++c) bytes[(size_t(y) * W + x) * 4 + c] = static_cast<std::uint8_t>(argb >> (8 * c));
  }
};

TEST(PicturePush, CopiesWhatDiffersAndBoundsIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> changed;  // pixels of the new picture that differ
    bool alphaToo;
    bool any;
    int left, top, width, height;
  } cases[] = {
      {"the same picture", {}, false, false, 0, 0, 0, 0},
      {"one pixel", {{3, 2}}, false, true, 3, 2, 1, 1},
      {"two rows apart", {{1, 0}, {4, 3}}, false, true, 1, 0, 4, 4},
      {"both edges of a row", {{0, 1}, {5, 1}}, true, true, 0, 1, 6, 1},
  };
  for (const Case& c : cases) {
    Pixels screen, picture;
    for (auto [x, y] : c.changed) picture.set(x, y, c.alphaToo ? 0x00102030u : 0x40102030u);
    std::vector<std::uint8_t> alpha(W * H, 0x40);
    ChangedPixels got = copyChangedPixels(picture.bytes.data(), W * 4, screen.bytes.data(), W * 4, W, H, nullptr, 0,
                                          alpha.data());
    EXPECT_EQ(screen.bytes, picture.bytes) << c.name;
    EXPECT_EQ(got.any, c.any) << c.name;
    EXPECT_EQ(got.alphaChanged, c.alphaToo) << c.name;
    if (c.any) {
      EXPECT_EQ(got.left, c.left) << c.name;
      EXPECT_EQ(got.top, c.top) << c.name;
      EXPECT_EQ(got.width, c.width) << c.name;
      EXPECT_EQ(got.height, c.height) << c.name;
    }
    for (auto [x, y] : c.changed) EXPECT_EQ(alpha[size_t(y) * W + x], c.alphaToo ? 0 : 0x40) << c.name;
  }
}

// With the written spans of the bitmap, nothing outside them is compared or
// copied; the spans are in bitmap columns, the picture may start further right.
TEST(PicturePush, LooksOnlyWhereTheBitmapWasWritten) {
  Pixels screen, picture;
  picture.set(1, 1, 0x40aaaaaau);  // inside the written span
  picture.set(5, 1, 0x40bbbbbbu);  // outside it: trusted to be unchanged
  picture.set(2, 3, 0x40ccccccu);  // a row with nothing written
  std::vector<GdiSpan> written(H);
  written[1] = GdiSpan{10 + 0, 10 + 3};  // bitmap columns 10..13 are picture columns 0..3
  ChangedPixels got =
      copyChangedPixels(picture.bytes.data(), W * 4, screen.bytes.data(), W * 4, W, H, written.data(), 10, nullptr);
  EXPECT_TRUE(got.any);
  EXPECT_EQ(got.left, 1);
  EXPECT_EQ(got.top, 1);
  EXPECT_EQ(got.width, 1);
  EXPECT_EQ(got.height, 1);
  EXPECT_EQ(screen.bytes[(1 * W + 1) * 4], 0xaa);
  EXPECT_EQ(screen.bytes[(1 * W + 5) * 4], 0x40);
  EXPECT_EQ(screen.bytes[(3 * W + 2) * 4], 0x40);
}

// Every pixel of the rectangle becomes a block at three times its place;
// the screen outside the blocks is left alone.
TEST(PicturePush, EnlargesARectangleIntoBlocks) {
  Pixels picture;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) picture.set(x, y, 0x80000000u | static_cast<std::uint32_t>(y * 16 + x));
  constexpr int factor = 3, SW = W * factor, SH = H * factor;
  std::vector<std::uint8_t> screen(SW * SH * 4, 0xee);
  enlargePixels(picture.bytes.data(), W * 4, screen.data(), SW * 4, 1, 2, 4, 2, factor);
  for (int y = 0; y < SH; ++y)
    for (int x = 0; x < SW; ++x) {
      const int px = x / factor, py = y / factor;
      const bool inside = px >= 1 && px < 5 && py >= 2 && py < 4;
      for (int c = 0; c < 4; ++c) {
        const std::uint8_t want = inside ? picture.bytes[(size_t(py) * W + px) * 4 + c] : 0xee;
        ASSERT_EQ(screen[(size_t(y) * SW + x) * 4 + c], want) << x << "," << y;
      }
    }
}

}  // namespace
