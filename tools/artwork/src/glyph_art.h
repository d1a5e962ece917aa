// Hand-drawn glyph sheets of the two fonts.
#pragma once

struct GlyphSheet {
  const char* codes;     // the glyphs of the sheet, left to right
  const char* rows[15];  // one pixel row each, fields split by '|'
};

const GlyphSheet* playlistGlyphSheets(int* count);
const GlyphSheet* commentGlyphSheets(int* count);
