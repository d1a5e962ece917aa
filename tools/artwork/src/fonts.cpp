// Lays the hand-drawn glyphs into the two atlases and checks that every glyph
// stays inside its own rectangle and off the places rectangles share.
#include "fonts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "glyph_art.h"

namespace {

// The glyph's pixel rows from its sheet (row strings, '#' = ink).
std::vector<std::string> glyphRows(const GlyphSheet* sheets, int count, unsigned char code) {
  for (int s = 0; s < count; ++s) {
    const char* at = std::strchr(sheets[s].codes, code);
    if (!at || code == 0) continue;
    int field = static_cast<int>(at - sheets[s].codes);
    std::vector<std::string> rows;
    for (const char* line : sheets[s].rows) {
      if (!line) break;
      std::string l(line);
      size_t start = 0;
      for (int f = 0; f < field; ++f) start = l.find('|', start) + 1;
      size_t end = l.find('|', start);
      rows.push_back(l.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    return rows;
  }
  return {};
}

[[noreturn]] void fail(const char* what, unsigned char code) {
  std::fprintf(stderr, "artwork: glyph '%c' %s\n", code, what);
  std::exit(1);
}

// True where (x, y) lies in a rectangle other than `own` (an identical
// rectangle is the same glyph).
bool sharedPixel(const CGGlyphRect* rects, int count, int height, const CGGlyphRect& own, int x,
                 int y) {
  for (int i = 0; i < count; ++i) {
    const CGGlyphRect& r = rects[i];
    if (r.x == own.x && r.y == own.y && r.width == own.width) continue;
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + height) return true;
  }
  return false;
}

}  // namespace

std::vector<std::uint8_t> buildPlaylistAtlas() {
  const int w = playlistAtlasWidth, h = playlistAtlasHeight;
  std::vector<std::uint8_t> atlas(static_cast<size_t>(w) * h, 0);
  int sheetCount;
  const GlyphSheet* sheets = playlistGlyphSheets(&sheetCount);
  for (const CGGlyphRect& g : playlistGlyphRects) {
    // The apostrophe is the double quote's glyph: one rectangle, one drawing.
    if (g.code == '\'') continue;
    std::vector<std::string> rows = glyphRows(sheets, sheetCount, g.code);
    if (rows.empty()) fail("has no drawing", g.code);
    for (int j = 0; j < static_cast<int>(rows.size()); ++j)
      for (int i = 0; i < static_cast<int>(rows[j].size()); ++i) {
        if (rows[j][i] != '#') continue;
        int x = g.x + i, y = g.y + j;
        if (i >= g.width || j >= playlistGlyphHeight || y >= h || x >= w)
          fail("leaves its rectangle", g.code);
        if (sharedPixel(playlistGlyphRects, playlistGlyphCount, playlistGlyphHeight, g, x, y))
          fail("inks a shared pixel", g.code);
        atlas[static_cast<size_t>(y) * w + x] = 255;
      }
  }
  return atlas;
}

std::vector<std::uint8_t> buildCommentAtlas() {
  const int w = commentAtlasWidth, h = commentAtlasHeight;
  const std::uint8_t background = 253, body = 255, outline = 0, yellow = 251, cyan = 254;
  std::vector<std::uint8_t> atlas(static_cast<size_t>(w) * h, background);
  int sheetCount;
  const GlyphSheet* sheets = commentGlyphSheets(&sheetCount);
  for (const CGGlyphRect& g : commentGlyphRects) {
    // Each design cell is 2 × 2 pixels; the cell right of an inked one gets
    // one more column, so vertical strokes are 3 pixels and horizontal ones 2.
    std::vector<std::string> rows = glyphRows(sheets, sheetCount, g.code);
    int top = g.code == '"' ? 2 : 1;  // the raised quote keeps off the row above
    std::vector<std::uint8_t> cell(static_cast<size_t>(g.width) * commentGlyphHeight, 0);
    auto c = [&](int i, int j) -> std::uint8_t& { return cell[static_cast<size_t>(j) * g.width + i]; };
    for (int j = 0; j < static_cast<int>(rows.size()); ++j)
      for (int i = 0; i < static_cast<int>(rows[j].size()); ++i) {
        if (rows[j][i] != '#') continue;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 3; ++dx) {
            int x = 1 + 2 * i + dx, y = top + 2 * j + dy;
            if (x + 1 >= g.width || y + 1 >= commentGlyphHeight) fail("leaves its rectangle", g.code);
            c(x, y) = 2;
          }
      }
    for (int y = 0; y < commentGlyphHeight; ++y)
      for (int x = 0; x < g.width; ++x) {
        if (c(x, y) != 0) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < g.width && ny < commentGlyphHeight && c(nx, ny) == 2)
              c(x, y) = 1;
          }
      }
    for (int y = 0; y < commentGlyphHeight; ++y)
      for (int x = 0; x < g.width; ++x) {
        if (c(x, y) == 0) continue;
        int ax = g.x + x, ay = g.y + y;
        if (ax >= w || ay >= h) fail("leaves the atlas", g.code);
        if (sharedPixel(commentGlyphRects, commentGlyphCount, commentGlyphHeight, g, ax, ay))
          fail("inks a shared pixel", g.code);
        atlas[static_cast<size_t>(ay) * w + ax] = c(x, y) == 2 ? body : outline;
      }
    // Marker pixels at two free corners of the cell, as the atlas tools left them.
    auto mark = [&](int x, int y, std::uint8_t colour) {
      int ax = g.x + x, ay = g.y + y;
      if (ay >= h || c(x, y) != 0) return;
      if (sharedPixel(commentGlyphRects, commentGlyphCount, commentGlyphHeight, g, ax, ay)) return;
      atlas[static_cast<size_t>(ay) * w + ax] = colour;
    };
    mark(g.width - 1, 0, yellow);
    mark(0, commentGlyphHeight - 1, cyan);
  }
  return atlas;
}

int playlistTextWidth(const std::string& text) {
  int pen = 0;
  for (unsigned char ch : text)
    for (const CGGlyphRect& g : playlistGlyphRects)
      if (g.code == ch) {
        pen += g.width;
        break;
      }
  return pen;
}
