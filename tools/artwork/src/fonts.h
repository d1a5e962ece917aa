// The two font atlases, laid out at the program's glyph rectangles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

// 340 × 32, one byte a pixel: 255 glyph, 0 background.
std::vector<std::uint8_t> buildPlaylistAtlas();
// 536 × 33 palette indices: 255 body, 0 outline, 253 background, 251 and 254 markers.
std::vector<std::uint8_t> buildCommentAtlas();

// Pen advance of a text in the playlist font.
int playlistTextWidth(const std::string& text);
// Calls plot(x, y) for every glyph pixel of a playlist-font text at (x, y).
template <typename Plot>
void forPlaylistText(const std::vector<std::uint8_t>& atlas, const std::string& text, int x, int y,
                     Plot plot);

#include "gfx/glyph_tables.h"

template <typename Plot>
void forPlaylistText(const std::vector<std::uint8_t>& atlas, const std::string& text, int x, int y,
                     Plot plot) {
  int pen = 0;
  for (unsigned char ch : text) {
    for (const CGGlyphRect& g : playlistGlyphRects) {
      if (g.code != ch) continue;
      for (int j = 0; j < playlistGlyphHeight && g.y + j < playlistAtlasHeight; ++j)
        for (int i = 0; i < g.width; ++i)
          if (atlas[static_cast<size_t>(g.y + j) * playlistAtlasWidth + g.x + i] == 255)
            plot(x + pen + i, y + j);
      pen += g.width;
      break;
    }
  }
}
