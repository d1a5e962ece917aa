// The artwork decoders (TGA, font atlas) on good and hostile files, the
// per-surface conversions, and the built-in artwork's sizes and glyphs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/artwork.h"
#include "gfx/glyph_tables.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Owns a decoder's output, freed with free. Width and height start at -1 so that a decoder leaving
// them untouched shows up. at() indexes 4-byte pixels row by row.
struct Pixels {
  std::uint8_t* data = nullptr;
  int width = -1;
  int height = -1;
  ~Pixels() { std::free(data); }
  const std::uint8_t* at(int x, int y) const { return data + (static_cast<size_t>(y) * width + x) * 4; }
};

// 18-byte header: type 2 at byte 2, width and height little-endian at 12 and 14, depth at 16,
// descriptor 0x08 at 17, and all other bytes zero. The pixel bytes follow as given.
Bytes tga(int w, int h, int depth, const Bytes& pixels) {
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, std::uint8_t(w), std::uint8_t(w >> 8),
             std::uint8_t(h), std::uint8_t(h >> 8), std::uint8_t(depth), 0x08};
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// Writes v little-endian into four bytes starting at offset at.
void put32(Bytes& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// A BMP whose rows are given in stored order; depth 8 gets a 256-entry palette.
Bytes bmp(int w, int h, int depth, const std::vector<Bytes>& rows, std::uint32_t imageSize) {
  int palette = depth == 8 ? 1024 : 0;
  // 14 bytes of file header and 40 of info header: pixel offset at 10, info size 40 at 14, width
  // 18, height 22, one plane at 26, bit count 28, image size 34. The palette bytes stay zero.
  Bytes b(54 + palette, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 10, 54 + palette);
  put32(b, 14, 40);
  put32(b, 18, w);
  put32(b, 22, h);
  b[26] = 1;
  b[28] = std::uint8_t(depth);
  put32(b, 34, imageSize);
  for (const Bytes& r : rows) {
    // Each row is padded to a multiple of 4 bytes counted from the start of the pixel data; 2
    // pixels of 24 bits (6 bytes) become 8.
    b.insert(b.end(), r.begin(), r.end());
    while ((b.size() - 54 - palette) % 4) b.push_back(0);
  }
  return b;
}

TEST(DecodeTga, CopiesPixelsUnchangedInStoredRowOrder) {
  Bytes px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  Bytes file = tga(2, 2, 32, px);
  Pixels p;
  ASSERT_EQ(decodeTga(file.data(), file.size(), &p.data, &p.width, &p.height), 0);
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 2);
  // Descriptor 0x08 says bottom-left origin; the first stored row stays on top.
  EXPECT_EQ(std::memcmp(p.data, px.data(), px.size()), 0);
}

// 24-bit data comes out as stored, three bytes a pixel: for a 1 × 2 image, byte 5 is the last
// input byte.
TEST(DecodeTga, TwentyFourBitsDecodeButAreNoArtwork) {
  Bytes file = tga(1, 2, 24, {1, 2, 3, 4, 5, 6});
  Pixels p;
  int depth = 0;
  ASSERT_EQ(decodeTga(file.data(), file.size(), &p.data, &p.width, &p.height, &depth), 0);
  EXPECT_EQ(depth, 24);
  EXPECT_EQ(p.data[5], 6);
}

// Each case alters a valid 2 × 2, 32-bit file, and each must give -4 with no pixel block.
TEST(DecodeTga, RejectsUnsupportedAndHostileHeaders) {
  struct Case {
    const char* what;
    int offset;  // header byte to change, or -1
    std::uint8_t value;
    size_t cut;  // bytes removed from the end
  };
  const Case cases[] = {
      {"identification field", 0, 1, 0},  {"colour map", 1, 1, 0},
      {"first colour-map index low", 3, 1, 0}, {"first colour-map index high", 4, 1, 0},
      {"16 bits per pixel", 16, 16, 0},    {"8 bits per pixel", 16, 8, 0},
      {"run-length image", 2, 10, 0},      {"colour-mapped image", 2, 1, 0},
      {"zero width", 12, 0, 0},            {"zero height", 14, 0, 0},
      {"one byte short", -1, 0, 1},        {"header only", -1, 0, 16},
      {"short header", -1, 0, 16 + 1},
  };
  for (const Case& c : cases) {
    Bytes file = tga(2, 2, 32, Bytes(16, 7));
    if (c.offset >= 0) file[c.offset] = c.value;
    file.resize(file.size() - c.cut);
    Pixels p;
    EXPECT_EQ(decodeTga(file.data(), file.size(), &p.data, &p.width, &p.height), -4) << c.what;
    EXPECT_EQ(p.data, nullptr) << c.what;
  }
  Pixels p;
  EXPECT_EQ(decodeTga(nullptr, 0, &p.data, &p.width, &p.height), -4);
}

// Guards against allocating or copying what a 65535 × 65535 header promises.
TEST(DecodeTga, HugeSizesInATinyResourceAreRejected) {
  // 64 pixel bytes against a header that claims 65535 × 65535 × 4.
  Bytes file = tga(0xffff, 0xffff, 32, Bytes(64, 0));
  Pixels p;
  EXPECT_EQ(decodeTga(file.data(), file.size(), &p.data, &p.width, &p.height), -4);
}

TEST(DecodeFontAtlas, ClassifiesByFirstByteAndKeepsStoredRowOrder) {
  // 3 pixels of 24 bits make 9 bytes a row, padded to 12.
  Bytes top = {0, 0, 0, 255, 255, 255, 128, 255, 255};
  Bytes bottom = {255, 0, 0, 0, 255, 255, 1, 1, 1};
  // An image size of 0 must also decode, with the row layout then taken from width and depth
  // alone.
  for (std::uint32_t imageSize : {24u, 0u}) {
    Bytes file = bmp(3, 2, 24, {top, bottom}, imageSize);
    Pixels p;
    ASSERT_EQ(decodeFontAtlas(file.data(), file.size(), &p.data, &p.width, &p.height), 0) << imageSize;
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    // The first byte alone decides: 0 gives opaque black, 255 opaque white, anything else (128, 1)
    // clear white. Pixels 0 to 2 come from the first stored row.
    const std::uint8_t expect[6][4] = {{0, 0, 0, 255},       {255, 255, 255, 255},
                                       {255, 255, 255, 0},   {255, 255, 255, 255},
                                       {0, 0, 0, 255},       {255, 255, 255, 0}};
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(std::memcmp(p.data + 4 * i, expect[i], 4), 0) << "pixel " << i << " size " << imageSize;
  }
}

TEST(DecodeFontAtlas, EightBitIndicesOtherThan0And255AreTransparent) {
  // The palette is all zeros, yet index 255 comes out white, so colour follows the index value
  // itself and not the palette.
  Bytes file = bmp(5, 1, 8, {{0, 255, 253, 251, 254}}, 8);
  Pixels p;
  ASSERT_EQ(decodeFontAtlas(file.data(), file.size(), &p.data, &p.width, &p.height), 0);
  EXPECT_EQ(p.at(0, 0)[3], 255);
  EXPECT_EQ(p.at(0, 0)[0], 0);
  EXPECT_EQ(p.at(1, 0)[3], 255);
  EXPECT_EQ(p.at(1, 0)[0], 255);
  for (int x = 2; x < 5; ++x) EXPECT_EQ(p.at(x, 0)[3], 0) << x;
}

TEST(DecodeFontAtlas, RejectsTruncatedAndHostileFiles) {
  struct Case {
    const char* what;
    size_t at;  // 32-bit field to overwrite, or 0
    std::uint32_t value;
    size_t cut;
  };
  const Case cases[] = {
      {"pixel rows run past the end", 0, 0, 1},
      {"headers only", 0, 0, 8},
      {"short headers", 0, 0, 8 + 10},
      {"zero width", 18, 0, 0},
      {"negative height", 22, 0xfffffffeu, 0},
      {"zero height", 22, 0, 0},
      {"32 bits per pixel", 28, 32, 0},
      {"1 bit per pixel", 28, 1, 0},
      {"compressed", 30, 1, 0},
      {"offset past the end", 10, 0xfffffff0u, 0},
      {"sizes that overflow", 18, 0x7fffffffu, 0},
      {"image size too small is not trusted", 0, 0, 1},
  };
  for (const Case& c : cases) {
    // The base file is 2 × 2 at 24 bits: 6-byte rows padded to 8, with an image size of 16.
    Bytes file = bmp(2, 2, 24, {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}}, 16);
    // The bit count is a 16-bit field, so it is written as two bytes; put32 would also overwrite
    // the compression field at 30.
    if (c.at == 28) {
      file[28] = std::uint8_t(c.value);
      file[29] = 0;
    } else if (c.at) {
      put32(file, c.at, c.value);
    }
    // Width cases pair a large width with height 0x7fffffff, so their product overflows 32 bits.
    // The zero-width case then puts height back to 2, so only the width is at fault.
    if (c.at == 18) put32(file, 22, 0x7fffffffu);
    if (c.at == 18 && c.value == 0) put32(file, 22, 2);
    file.resize(file.size() - c.cut);
    Pixels p;
    EXPECT_EQ(decodeFontAtlas(file.data(), file.size(), &p.data, &p.width, &p.height), -4) << c.what;
    EXPECT_EQ(p.data, nullptr) << c.what;
  }
}

TEST(ArtworkConversions, PerSurfaceRules) {
  struct Case {
    const char* what;
    void (*convert)(std::uint8_t*, std::size_t);
    std::uint8_t in[4], out[4];
  };
  // Each case converts one pixel in place. Premultiply truncates, for example 100 at alpha 254 is
  // 100 × 254 / 255 = 99.6, giving 99, and 255 at 128 gives 128. The strip rule clears alpha where
  // byte 2 is 255 and the first two bytes are 255 or 0.
  const Case cases[] = {
      {"premultiply half alpha", premultiplyPixels, {255, 255, 255, 128}, {128, 128, 128, 128}},
      {"premultiply zero alpha", premultiplyPixels, {200, 100, 50, 0}, {0, 0, 0, 0}},
      {"premultiply truncates", premultiplyPixels, {100, 3, 255, 254}, {99, 2, 254, 254}},
      {"premultiply opaque", premultiplyPixels, {200, 100, 50, 255}, {200, 100, 50, 255}},
      {"mask grey to all four", maskTexels, {77, 1, 2, 255}, {77, 77, 77, 77}},
      {"playlist white", playlistFontTexels, {255, 255, 255, 255}, {255, 255, 255, 255}},
      {"playlist transparent white", playlistFontTexels, {255, 255, 255, 0}, {255, 255, 255, 255}},
      {"playlist black", playlistFontTexels, {0, 0, 0, 255}, {0, 0, 0, 0}},
      {"comment body tinted", commentFontTexels, {255, 255, 255, 255}, {218, 216, 208, 255}},
      {"comment background keeps tint at alpha 0", commentFontTexels, {255, 255, 255, 0},
       {218, 216, 208, 0}},
      {"comment outline", commentFontTexels, {0, 0, 0, 255}, {0, 0, 0, 255}},
      {"strip white", stripTexels, {255, 255, 255, 255}, {255, 255, 255, 0}},
      {"strip pure red", stripTexels, {0, 0, 255, 255}, {0, 0, 255, 0}},
      {"strip almost white", stripTexels, {255, 255, 254, 255}, {255, 255, 254, 255}},
  };
  for (const Case& c : cases) {
    std::uint8_t px[4];
    std::memcpy(px, c.in, 4);
    c.convert(px, 1);
    EXPECT_EQ(std::memcmp(px, c.out, 4), 0)
        << c.what << ": " << int(px[0]) << " " << int(px[1]) << " " << int(px[2]) << " " << int(px[3]);
  }
}

// The built-in artwork.

struct Art {
  int id, width, height;
};
// Built-in TGA artwork ids and the width and height each must decode to.
const Art tgaArtwork[] = {{artworkSkin, 640, 480},        {artworkTransport, 70, 18},
                          {artworkMask, 640, 480},        {artworkWindowButtons, 40, 56},
                          {artworkRepeat, 20, 18},        {artworkVolume, 209, 50}};

// Each resource is its 18-byte header plus exactly width × height × 4 bytes, uncompressed 32-bit
// with descriptor 0x08. An unknown id gives -1 and no pixels.
TEST(BuiltInArtwork, TgaImagesHaveTheirSizeAndFormat) {
  for (const Art& a : tgaArtwork) {
    const std::uint8_t* data;
    std::size_t size;
    ASSERT_EQ(findArtwork(a.id, &data, &size), 0) << a.id;
    EXPECT_EQ(size, 18u + 4u * a.width * a.height) << a.id;
    EXPECT_EQ(data[2], 2) << a.id;
    EXPECT_EQ(data[16], 32) << a.id;
    EXPECT_EQ(data[17], 0x08) << a.id;
    Pixels p;
    ASSERT_EQ(loadArtwork(a.id, &p.data, &p.width, &p.height), 0) << a.id;
    EXPECT_EQ(p.width, a.width) << a.id;
    EXPECT_EQ(p.height, a.height) << a.id;
  }
  Pixels p;
  EXPECT_EQ(loadArtwork(109, &p.data, &p.width, &p.height), -1);
  EXPECT_EQ(p.data, nullptr);
}

TEST(BuiltInArtwork, AtlasesHaveTheirSizeAndFormat) {
  struct Atlas {
    int id, width, height, depth;
  };
  for (const Atlas& a : {Atlas{artworkPlaylistFont, 340, 32, 24}, Atlas{artworkCommentFont, 536, 33, 8}}) {
    const std::uint8_t* data;
    std::size_t size;
    ASSERT_EQ(findArtwork(a.id, &data, &size), 0) << a.id;
    EXPECT_EQ(data[0], 'B');
    EXPECT_EQ(data[28], a.depth) << a.id;
    // Only the low 16 bits of the pixel offset are read. Rows carry no padding, since 340 × 3 =
    // 1020 and 536 × 1 = 536 are both multiples of 4.
    std::uint32_t offset = data[10] | data[11] << 8;
    EXPECT_EQ(size, offset + static_cast<size_t>(a.width) * a.depth / 8 * a.height) << a.id;
    // Only the classes the decoder keeps, and for 113 the documented indices.
    for (size_t i = offset; i < size; ++i) {
      std::uint8_t v = data[i];
      bool known = v == 0 || v == 255 || (a.depth == 8 && (v == 253 || v == 251 || v == 254));
      ASSERT_TRUE(known) << a.id << " byte " << i;
    }
    Pixels p;
    ASSERT_EQ(loadFontAtlas(a.id, &p.data, &p.width, &p.height), 0);
    EXPECT_EQ(p.width, a.width);
    EXPECT_EQ(p.height, a.height);
  }
}

// Ties each atlas id to its glyph table; every rectangle in a font shares that font's glyph
// height.
struct FontCase {
  const char* name;
  int id;
  const CGGlyphRect* rects;
  int count, glyphHeight;
};
const FontCase fonts[] = {
    {"playlist", artworkPlaylistFont, playlistGlyphRects, playlistGlyphCount, playlistGlyphHeight},
    {"comment", artworkCommentFont, commentGlyphRects, commentGlyphCount, commentGlyphHeight}};

// Half-open on both axes, using the font's glyph height rather than a per-rectangle one.
bool inRect(const CGGlyphRect& r, int h, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + h;
}
// The code is ignored, so entries with the same x, y and width count as one rectangle, and ink
// that both cover is not reported as shared.
bool sameRect(const CGGlyphRect& a, const CGGlyphRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width;
}

TEST(BuiltInArtwork, EveryGlyphHasInkAndAllInkIsInsideItsRectangle) {
  for (const FontCase& f : fonts) {
    Pixels p;
    ASSERT_EQ(loadFontAtlas(f.id, &p.data, &p.width, &p.height), 0);
    // Ink is whatever the decoder keeps opaque: white bodies, black outlines
    // (in the playlist font black is the background).
    auto ink = [&](int x, int y) {
      const std::uint8_t* px = p.at(x, y);
      return px[3] == 255 && (f.id == artworkCommentFont || px[0] == 255);
    };
    for (int i = 0; i < f.count; ++i) {
      const CGGlyphRect& r = f.rects[i];
      bool white = false;
      // y also stops at the atlas height, so a rectangle that reaches below the atlas is read only
      // as far as rows exist. A glyph needs some opaque white unless its code is a space.
      for (int y = r.y; y < r.y + f.glyphHeight && y < p.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) white = white || (p.at(x, y)[0] == 255 && p.at(x, y)[3] == 255);
      EXPECT_EQ(white, r.code != ' ') << f.name << " '" << r.code << "'";
    }
    // Each ink pixel must lie in some rectangle, and in only one distinct rectangle.
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        if (!ink(x, y)) continue;
        const CGGlyphRect* owner = nullptr;
        bool shared = false;
        for (int i = 0; i < f.count; ++i) {
          if (!inRect(f.rects[i], f.glyphHeight, x, y)) continue;
          if (owner && !sameRect(*owner, f.rects[i])) shared = true;
          owner = &f.rects[i];
        }
        EXPECT_NE(owner, nullptr) << f.name << " stray ink at " << x << "," << y;
        EXPECT_FALSE(shared) << f.name << " ink where rectangles overlap at " << x << "," << y;
      }
  }
}

struct Decoded {
  Pixels skin, mask, transport, buttons, repeat, volume;
  // Loads all six images; each test builds its own set, and Pixels frees them.
  Decoded() {
    loadArtwork(artworkSkin, &skin.data, &skin.width, &skin.height);
    loadArtwork(artworkMask, &mask.data, &mask.width, &mask.height);
    loadArtwork(artworkTransport, &transport.data, &transport.width, &transport.height);
    loadArtwork(artworkWindowButtons, &buttons.data, &buttons.width, &buttons.height);
    loadArtwork(artworkRepeat, &repeat.data, &repeat.width, &repeat.height);
    loadArtwork(artworkVolume, &volume.data, &volume.width, &volume.height);
  }
};

TEST(BuiltInArtwork, SkinScreenIsOpaqueAndOutsideIsClear) {
  Decoded d;
  ASSERT_NE(d.skin.data, nullptr);
  // The screen area spans x 64 to 583 and y 91 to 335 and must be fully opaque, while all four
  // corners must be fully clear.
  for (int y = 91; y < 91 + 245; ++y)
    for (int x = 64; x < 64 + 520; ++x) ASSERT_EQ(d.skin.at(x, y)[3], 255) << x << "," << y;
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}}) EXPECT_EQ(d.skin.at(x, y)[3], 0);
}

TEST(BuiltInArtwork, MaskIsGlassInsideAndClosedUnderTheCable) {
  Decoded d;
  ASSERT_NE(d.mask.data, nullptr);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::uint8_t* m = d.mask.at(x, y);
      ASSERT_TRUE(m[0] == m[1] && m[1] == m[2]) << x << "," << y;
      // The view bounds are the skin's opaque screen: 64 + 520 = 584 and 91 + 245 = 336.
      bool outsideView = x < 64 || x >= 584 || y < 91 || y >= 336;
      if (outsideView) {
        ASSERT_EQ(m[0], 0) << x << "," << y;
      }
    }
  // Where the texts and the transport strip are drawn, and the middle.
  for (int y = 100; y < 330; ++y)
    for (int x = 110; x < 575; ++x) ASSERT_EQ(d.mask.at(x, y)[0], 255) << x << "," << y;
  // The cable crosses the glass's top left corner around (84, 104).
  EXPECT_EQ(d.mask.at(84, 104)[0], 0);
  // Just below the cable, the glass is open again.
  EXPECT_EQ(d.mask.at(70, 130)[0], 255);
}

TEST(BuiltInArtwork, SkinShowsTheEmptyBarAndNormalButtonsOfTheStrips) {
  Decoded d;
  // The volume strip's top 25 rows must match the skin at (214, 421), and the button strip's
  // top-left 39 × 28 must match the skin at (562, 28), byte for byte.
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 209; ++x)
      ASSERT_EQ(std::memcmp(d.skin.at(214 + x, 421 + y), d.volume.at(x, y), 4), 0) << x << "," << y;
  // Hovering off a window button blits its normal state back: it must be what the skin shows.
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 39; ++x)
      ASSERT_EQ(std::memcmp(d.skin.at(562 + x, 28 + y), d.buttons.at(x, y), 4), 0) << x << "," << y;
}

TEST(BuiltInArtwork, StripsAreOpaqueAndReadUnderBothBlends) {
  Decoded d;
  for (const Pixels* p : {&d.transport, &d.buttons, &d.repeat, &d.volume})
    for (int i = 0; i < p->width * p->height; ++i) ASSERT_EQ(p->data[4 * i + 3], 255) << i;
  auto white = [](const std::uint8_t* px) { return px[0] == 255 && px[1] == 255 && px[2] == 255; };
  struct Cell {
    const Pixels* strip;
    int x, width, skinX;
    bool blank;
  };
  // The five transport cells are 14 wide, at skin x 494 + 14 k. Both repeat cells are 10 wide and
  // sit at skin x 474, and only the first must be blank.
  const Cell cells[] = {{&d.transport, 0, 14, 494, false},  {&d.transport, 14, 14, 508, false},
                        {&d.transport, 28, 14, 522, false}, {&d.transport, 42, 14, 536, false},
                        {&d.transport, 56, 14, 550, false}, {&d.repeat, 0, 10, 474, true},
                        {&d.repeat, 10, 10, 474, false}};
  for (const Cell& c : cells)
    for (int half = 0; half < 2; ++half) {
      int inked = 0;
      for (int y = 0; y < 9; ++y)
        for (int x = c.x; x < c.x + c.width; ++x) {
          const std::uint8_t* px = c.strip->at(x, 9 * half + y);
          if (white(px)) continue;
          ++inked;
          // In 3D any red 255 is taken for background.
          ASSERT_NE(px[2], 255) << c.x << " " << x << "," << y;
          // Under SRCAND on the skin the strip keeps its colours.
          const std::uint8_t* s = d.skin.at(c.skinX + x - c.x, 105 + y);
          // s & px == px means every bit set in the strip pixel is also set in the skin beneath
          // it.
          for (int k = 0; k < 3; ++k) ASSERT_EQ(s[k] & px[k], px[k]) << c.x << " " << x << "," << y;
        }
      if (c.blank) {
        EXPECT_EQ(inked, 0) << "repeat off";
      } else {
        // Every cell that is not blank needs more than 20 non-white pixels in each half.
        EXPECT_GT(inked, 20) << c.x << " half " << half;
      }
    }
}

}  // namespace
