// Text width in a font and the GDI text blit: its coarse clip and the atlas
// cells it copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"

namespace {

TEST(Fonts, TextWidthSumsTruncatedGlyphWidths) {
  CGFont* playlist = newFont();
  CGFont* comment = newFont();
  setPlaylistGlyphs(playlist);
  setCommentGlyphs(comment);
  struct Case {
    const char* text;
    const CGFont* font;
    std::int32_t width;
  } cases[] = {
      {"abc", playlist, 30},
      {"ABC", playlist, 0},  // no capitals in the playlist font
      {"ABC", comment, 53},
      {"abc", comment, 53},  // lower case prints as capitals
      {"", playlist, 0},
      {"a b", playlist, 26},
      {"%", comment, 0},
      {"\xe9", playlist, 0},  // codes above 127 index as unsigned bytes
  };
  for (const Case& c : cases) EXPECT_EQ(textWidth(c.text, c.font), c.width) << c.text;
  EXPECT_EQ(playlist->glyphHeight, 16);
  EXPECT_EQ(comment->glyphHeight, 15);
  EXPECT_EQ(glyphOf(comment, '"').y, 14.0f);
  EXPECT_EQ(glyphOf(playlist, '\'').x, glyphOf(playlist, '"').x);
  delete playlist;
  delete comment;
}

// A glyph is blank when neither its cell nor the texel around it, which
// sampling may reach, shows: one visible texel on a 12 x 6 atlas, glyphs
// 2 high at (4, 2) and 3 wide unless said otherwise.
TEST(Fonts, AGlyphIsBlankOnlyWhenNoTexelItMaySampleShows) {
  struct Case {
    const char* what;
    int visibleX, visibleY;  // -1: none
    float glyphX;
    bool blank;
  } cases[] = {
      {"an empty atlas", -1, -1, 4, true},
      {"a texel in the cell", 5, 3, 4, false},
      {"the texel left of the cell", 3, 2, 4, false},
      {"the texel right of the cell", 7, 3, 4, false},
      {"the texel above the cell", 5, 1, 4, false},
      {"the texel below the cell", 5, 4, 4, false},
      {"two texels left of the cell", 2, 2, 4, true},
      {"two texels below the cell", 5, 5, 4, true},
      {"the last column, left of a cell in the first", 11, 2, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> texels(12 * 6 * 4, 0xFF);
    for (std::size_t i = 3; i < texels.size(); i += 4) texels[i] = 0;
    if (c.visibleX >= 0) texels[(static_cast<std::size_t>(c.visibleY) * 12 + c.visibleX) * 4 + 3] = 1;
    CGFont* font = newFont();
    font->glyphHeight = 2;
    font->glyphs['g'] = CGGlyph{c.glyphX, 2, 3, false};
    markBlankGlyphs(font, texels.data(), 12, 6);
    EXPECT_EQ(glyphOf(font, 'g').blank, c.blank) << c.what;
    delete font;
  }
}

class GdiText : public ::testing::Test {
 protected:
  void SetUp() override {
    playlistFont = newFont();
    setPlaylistGlyphs(playlistFont);
    std::vector<std::uint8_t> white(340 * 32 * 4, 0xff);
    ASSERT_EQ(makeSurfacePair(playlistFontDC, playlistFontBitmap, white.data(), 340, 32), 0);
    std::vector<std::uint8_t> black(640 * 480 * 4, 0);
    ASSERT_EQ(makeSurfacePair(compositionDC, compositionBitmap, black.data(), 640, 480), 0);
  }
  void TearDown() override {
    releaseSurfacePair(playlistFontDC, playlistFontBitmap);
    releaseSurfacePair(compositionDC, compositionBitmap);
    delete playlistFont;
    playlistFont = nullptr;
  }
  // Which columns of row y are painted, as a string of '#' and '.' from x0 on.
  std::string row(int y, int x0, int x1) {
    std::vector<std::uint8_t> bits(640 * 480 * 4);
    GetBitmapBits(compositionBitmap, static_cast<LONG>(bits.size()), bits.data());
    std::string out;
    for (int x = x0; x < x1; ++x) out += bits[(static_cast<size_t>(y) * 640 + x) * 4 + 3] ? '#' : '.';
    return out;
  }
};

TEST_F(GdiText, ClipsCoarselyAtNinetyAndFiveHundredSixty) {
  struct Case {
    const char* text;
    int x;
    int from, to;          // columns looked at
    const char* painted;   // '#' painted, '.' untouched
  } cases[] = {
      {"a", 85, 84, 96, ".##########."},   // straddles 90: drawn whole, also left of 90
      {"a", 79, 78, 90, "............"},   // ends at 89: skipped
      {"a", 80, 79, 91, ".##########."},   // ends at 90: drawn
      {"aa", 550, 549, 571, ".####################."},  // the second starts at 560: drawn
      {"aa", 551, 550, 572, ".##########..........."},  // the second starts at 561: the line stops
      {"ia", 75, 75, 91, ".....##########."},           // "i" skipped, "a" at 80 drawn
  };
  for (const Case& c : cases) {
    TearDown();  // a clean composition for every case
    SetUp();
    drawTextGdi(c.text, static_cast<std::int32_t>(std::char_traits<char>::length(c.text)), c.x, 100);
    EXPECT_EQ(row(100, c.from, c.to), c.painted) << c.text << " at " << c.x;
    EXPECT_EQ(row(115, c.from, c.to), c.painted) << "last glyph row";
    EXPECT_EQ(row(116, c.from, c.to), std::string(c.to - c.from, '.')) << "below the glyph";
  }
}

TEST_F(GdiText, DrawsOnlyCountCharactersFromTheirAtlasCells) {
  // Atlas: only the cell of "b" (x 13, width 10) is white.
  std::vector<std::uint8_t> atlas(340 * 32 * 4, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 13; x < 23; ++x)
      for (int k = 0; k < 4; ++k) atlas[(y * 340 + x) * 4 + k] = 0xff;
  ASSERT_EQ(makeSurfacePair(playlistFontDC, playlistFontBitmap, atlas.data(), 340, 32), 0);
  drawTextGdi("abab", 3, 100, 50);
  EXPECT_EQ(row(50, 100, 140), std::string(10, '.') + std::string(10, '#') + std::string(20, '.'));
}

}  // namespace
