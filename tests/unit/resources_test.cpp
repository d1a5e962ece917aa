// The embedded resources: artwork by id and type, their bytes, and the icon
// groups.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32.h"
#include "platform/window_internal.h"

namespace {

// Reads four bytes as a little-endian 32-bit value; the top byte is widened to uint32_t before its
// 24-bit shift, so a byte of 128 or more does not pass through a signed int.
std::uint32_t u32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

// Each case looks up one name and type pair, then checks whether a handle came back and, on a
// miss, which last-error code was left. A known name under an unknown type gives
// ERROR_RESOURCE_TYPE_NOT_FOUND. A known type with an unknown name gives
// ERROR_RESOURCE_NAME_NOT_FOUND. A "#" string followed by decimal digits stands for that integer
// id, so "#14" is the group-icon type. A bare "#" names nothing. Type names match regardless of
// case.
TEST(Resources, ArtworkIsFoundByIdAndTypeName) {
  struct Case {
    const char* name;
    const char* type;
    bool found;
    DWORD error;
  };
  const Case cases[] = {
      {MAKEINTRESOURCEA(110), "BINARYDATA", true, 0},
      {MAKEINTRESOURCEA(117), "BINARYDATA", true, 0},
      {"#113", "BINARYDATA", true, 0},
      {MAKEINTRESOURCEA(112), "binarydata", true, 0},
      {MAKEINTRESOURCEA(118), "BINARYDATA", false, ERROR_RESOURCE_NAME_NOT_FOUND},
      {MAKEINTRESOURCEA(107), "BINARYDATA", false, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"SKIN", "BINARYDATA", false, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"#", "BINARYDATA", false, ERROR_RESOURCE_NAME_NOT_FOUND},
      {MAKEINTRESOURCEA(110), "PNG", false, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {MAKEINTRESOURCEA(110), RT_GROUP_ICON, false, ERROR_RESOURCE_NAME_NOT_FOUND},
      {MAKEINTRESOURCEA(107), RT_GROUP_ICON, true, 0},
      {MAKEINTRESOURCEA(108), "#14", true, 0},
      {MAKEINTRESOURCEA(107), RT_ICON, false, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {nullptr, "BINARYDATA", false, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Clearing the error first keeps a code left by an earlier case from satisfying this case's
    // expectation.
    SetLastError(0);
    HRSRC r = FindResourceA(nullptr, c.name, c.type);
    // On a mismatch the message shows whether the case used an integer id or a string name.
    EXPECT_EQ(r != nullptr, c.found) << IS_INTRESOURCE(c.name);
    if (!c.found) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

TEST(Resources, LoadLockAndSizeGiveTheEmbeddedBytes) {
  HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCEA(111), "BINARYDATA");
  ASSERT_NE(r, nullptr);
  HGLOBAL g = LoadResource(nullptr, r);
  const auto* bytes = static_cast<const std::uint8_t*>(LockResource(g));
  ASSERT_NE(bytes, nullptr);
  // The expected size is an 18-byte header plus a 70 by 18 image at four bytes per pixel: 18 +
  // 5040 = 5058. Bytes 12 and 13 hold the width 70 as a little-endian 16-bit value.
  EXPECT_EQ(SizeofResource(nullptr, r), 18u + 70 * 18 * 4);
  EXPECT_EQ(bytes[12] | bytes[13] << 8, 70);
  // Null handles pass straight through: loading or locking nothing gives null, and sizing nothing
  // gives 0.
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
  EXPECT_EQ(LockResource(nullptr), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

// Walks each icon directory. A 6-byte header holds the type at byte 2 and the entry count at byte
// 4. Then come 16-byte entries holding width, height, bit count at byte 6, byte size at byte 8 and
// data offset at byte 12.
TEST(Resources, IconGroupsHold16_32And48PixelImagesOf32Bits) {
  for (int id : {107, 108}) {
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCEA(id), RT_GROUP_ICON);
    ASSERT_NE(r, nullptr) << id;
    const auto* ico = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, r)));
    DWORD size = SizeofResource(nullptr, r);
    ASSERT_GE(size, 6u);
    EXPECT_EQ(ico[2], 1);  // icon, not cursor
    ASSERT_EQ(ico[4], 3);
    const int sizes[] = {16, 32, 48};
    for (int i = 0; i < 3; ++i) {
      const std::uint8_t* e = ico + 6 + 16 * i;
      EXPECT_EQ(e[0], sizes[i]) << id;
      EXPECT_EQ(e[1], sizes[i]) << id;
      EXPECT_EQ(e[6], 32) << id;
      std::uint32_t bytes = u32(e + 8), offset = u32(e + 12);
      // The bounds check comes before any bitmap byte is read, so a bad offset fails the test
      // instead of reading past the resource.
      ASSERT_LE(offset + bytes, size) << id;
      const std::uint8_t* bmp = ico + offset;
      // 40 is the size of the bitmap info header that starts each image.
      EXPECT_EQ(u32(bmp), 40u);
      EXPECT_EQ(u32(bmp + 4), std::uint32_t(sizes[i]));
      EXPECT_EQ(u32(bmp + 8), std::uint32_t(2 * sizes[i]));  // image and mask
      // Something visible, and a transparent corner.
      int opaque = 0;
      // Counts pixels whose alpha byte, the fourth of each quad after the 40-byte header, is 255.
      // For the 16-pixel image more than 128 of 256 must be opaque. The first stored pixel, a
      // corner, must be fully clear.
      for (int p = 0; p < sizes[i] * sizes[i]; ++p) opaque += bmp[40 + 4 * p + 3] == 255;
      EXPECT_GT(opaque, sizes[i] * sizes[i] / 2) << id;
      EXPECT_EQ(bmp[40 + 3], 0) << id;
    }
  }
}

TEST(Resources, WindowIconIsTheGroupsLargestImageTopRowFirst) {
  for (int id : {107, 108}) {
    SDL_Surface* icon = windowIconSurface(LoadIconA(nullptr, MAKEINTRESOURCEA(id)));
    ASSERT_NE(icon, nullptr) << id;
    // 48 by 48 is the largest of the three sizes checked above.
    EXPECT_EQ(icon->w, 48);
    EXPECT_EQ(icon->h, 48);
    const auto* px = static_cast<const std::uint8_t*>(icon->pixels);
    // Blue, green, red, alpha in memory: a clear corner, and the amber volume
    // slot low in the picture (upside down it would be the blue screen).
    EXPECT_EQ(px[3], 0) << id;
    // The pitch serves as the row stride because rows may be padded; this picks row 37 of 48,
    // column 15.
    const std::uint8_t* slot = px + static_cast<size_t>(37) * icon->pitch + 15 * 4;
    EXPECT_GT(slot[2], 200) << id;
    EXPECT_LT(slot[0], 100) << id;
    EXPECT_EQ(slot[3], 255) << id;
    SDL_FreeSurface(icon);
  }
  // Id 110 is artwork and not an icon group, so no icon surface comes of it.
  EXPECT_EQ(windowIconSurface(LoadIconA(nullptr, MAKEINTRESOURCEA(110))), nullptr);
}

}  // namespace
