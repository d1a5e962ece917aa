// The two Direct3D text drawers: a clipped, fading line of pre-transformed
// glyphs in the playlist font, and a line of the comment font waving through
// world space. The caller binds the font's texture and is inside a scene.
#pragma once

#include <cstdint>

#include "gfx/line_cursor.h"

// Characters start … end − 1 of `text` in the playlist font with the top-left
// of character `start` at view point (x, y). Glyphs wholly left of x = 0 are
// skipped (moving the cursor's `first` on), the line stops at the first glyph
// starting right of 600, and once the pen passes fadeLimit each further glyph
// takes the overshoot off the alpha of `colour` (ARGB).
CGLineCursor drawTextLine(const char* text, std::int32_t start, std::int32_t end, float x, float y,
                          std::uint32_t colour, std::int32_t fadeLimit);

// The whole NUL-terminated `text` in the comment font, each glyph lifted by
// amplitude × sin(i / divisor + phase), laid along the depth of the scene.
std::int32_t drawWaveText(const char* text, float x, float y, float phase, float divisor, float amplitude);
