// Font records, measuring and the GDI text blit.
#include "gfx/fonts.h"

#include <new>

#include "gfx/gdi_surfaces.h"
#include "gfx/glyph_tables.h"
#include "platform/win32.h"

CGFont* playlistFont = nullptr;
CGFont* commentFont = nullptr;

namespace {

// The left and right limits of the scroller strip in skin pixels.
constexpr float gdiTextLeftLimit = 90.0f;
constexpr float gdiTextRightLimit = 560.0f;

void setGlyphs(CGFont* font, const CGGlyphRect* rects, int count) {
  for (int i = 0; i < count; ++i) {
    // Each rectangle overwrites the glyph of its own code; codes without a rectangle keep their
    // zeroed glyph.
    CGGlyph& g = font->glyphs[rects[i].code];
    g.x = static_cast<float>(rects[i].x);
    g.y = static_cast<float>(rects[i].y);
    g.width = static_cast<float>(rects[i].width);
  }
}

}  // namespace

CGFont* newFont() { return new CGFont{}; }

void setPlaylistGlyphs(CGFont* font) {
  font->glyphHeight = playlistGlyphHeight;
  setGlyphs(font, playlistGlyphRects, playlistGlyphCount);
}

void markBlankGlyphs(CGFont* font, const std::uint8_t* texels, int width, int height) {
  for (CGGlyph& g : font->glyphs) {
    const int x0 = static_cast<int>(g.x), y0 = static_cast<int>(g.y), w = static_cast<int>(g.width);
    // With a zero-sized atlas no texel is read and no glyph is marked blank.
    g.blank = width > 0 && height > 0;
    // The scan covers the cell plus a one-texel border on every side and stops at the first texel
    // whose alpha is not 0.
    for (int y = y0 - 1; g.blank && y <= y0 + font->glyphHeight; ++y)
      for (int x = x0 - 1; g.blank && x <= x0 + w; ++x) {
        // Both rows and columns wrap, including negative ones. For example, x = −1 in a 256-wide
        // atlas reads column 255.
        const int row = ((y % height) + height) % height, column = ((x % width) + width) % width;
        g.blank = texels[(static_cast<std::size_t>(row) * width + column) * 4 + 3] == 0;
      }
  }
}

void setCommentGlyphs(CGFont* font) {
  font->glyphHeight = commentGlyphHeight;
  setGlyphs(font, commentGlyphRects, commentGlyphCount);
  // Every letter prints as its capital.
  for (int i = 0; i < commentGlyphCount; ++i) {
    unsigned char code = commentGlyphRects[i].code;
    // Lower case is 32 above upper case, so 'a' gets 'A''s glyph.
    if (code >= 'A' && code <= 'Z') font->glyphs[code + 32] = font->glyphs[code];
  }
}

std::int32_t textWidth(const char* text, const CGFont* font) {
  std::int32_t width = 0;
  // Each glyph width is truncated before it is added, so fractional widths never accumulate.
  for (const char* p = text; *p; ++p) width += static_cast<std::int32_t>(glyphOf(font, *p).width);
  return width;
}

std::int32_t drawTextGdi(const char* text, std::int32_t count, std::int32_t x, std::int32_t y) {
  const CGFont* font = playlistFont;
  if (!font) return 0;
  std::int32_t pen = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const CGGlyph& g = glyphOf(font, text[i]);
    std::int32_t left = x + pen;
    // The clip is coarse on purpose: a glyph straddling either limit is drawn whole.
    if (static_cast<float>(left) + g.width >= gdiTextLeftLimit) {
      // Glyphs are laid left to right, so once one starts past the right limit none after it can
      // be drawn.
      if (static_cast<float>(left) > gdiTextRightLimit) break;
      BitBlt(compositionDC, left, y, static_cast<int>(g.width), font->glyphHeight, playlistFontDC,
             static_cast<int>(g.x), static_cast<int>(g.y), SRCPAINT);
    }
    // The pen advances for skipped glyphs too, so text that starts left of the strip keeps its
    // spacing.
    pen = static_cast<std::int32_t>(static_cast<float>(pen) + g.width);
  }
  return 0;
}
