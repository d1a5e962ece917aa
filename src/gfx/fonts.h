// The two bitmap fonts: glyph rectangles in their atlases, measuring, and the
// GDI text blit. The Direct3D text drawers live with the 3D text layers.
#pragma once

#include <cstdint>

#include "gfx/line_cursor.h"

struct CGGlyph {
  float x;      // left edge in the atlas
  float y;      // top edge, rows in the atlas's stored order
  float width;  // also the pen advance
  bool blank;   // no texel a 3D drawer may sample for it is visible (see markBlankGlyphs)
};

struct CGFont {
  std::int32_t glyphHeight;
  CGGlyph glyphs[256];  // by character code as an unsigned byte; zero where a character has none
  std::int32_t atlasWidth;
  std::int32_t atlasHeight;
};

extern CGFont* playlistFont;
extern CGFont* commentFont;

// A new record with every glyph zero; the caller deletes it.
CGFont* newFont();
// Glyph height and rectangles of each font (the atlas size comes from its image).
void setPlaylistGlyphs(CGFont* font);
void setCommentGlyphs(CGFont* font);

inline const CGGlyph& glyphOf(const CGFont* font, char ch) {
  return font->glyphs[static_cast<unsigned char>(ch)];
}

// Marks the glyphs whose cells, and the texel around each cell that sampling
// may reach, have alpha 0 in the atlas's texels (BGRA, rows as stored;
// columns wrap as the texture does).
void markBlankGlyphs(CGFont* font, const std::uint8_t* texels, int width, int height);

// Width in pixels of a NUL-terminated text: each glyph's width, truncated, summed.
std::int32_t textWidth(const char* text, const CGFont* font);

// Draws `count` characters of `text` in the playlist font into the composition
// DC with SRCPAINT, top-left of the first glyph at skin point (x, y). Glyphs
// ending left of x = 90 are skipped; drawing stops at the first glyph that
// starts right of x = 560. Returns 0.
std::int32_t drawTextGdi(const char* text, std::int32_t count, std::int32_t x, std::int32_t y);
