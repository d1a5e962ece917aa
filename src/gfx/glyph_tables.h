// Where every glyph of the two bitmap fonts sits in its atlas (artwork 112
// and 113). The font records, the atlas generator and the tests share these
// tables; the font set-up writes them into its 256-entry glyph arrays.
#pragma once

struct CGGlyphRect {
  unsigned char code;
  short x;      // left edge in the atlas
  short y;      // top edge, rows in the atlas's stored order
  short width;  // also the pen advance
};

// Playlist font: white lower-case letters, digits and signs on black.
constexpr int playlistGlyphHeight = 16;
constexpr int playlistAtlasWidth = 340;
constexpr int playlistAtlasHeight = 32;
constexpr CGGlyphRect playlistGlyphRects[] = {
    {'a', 0, 0, 10},    {'b', 13, 0, 10},   {'c', 26, 0, 10},   {'d', 38, 0, 10},
    {'e', 51, 0, 10},   {'f', 63, 0, 8},    {'g', 74, 0, 10},   {'h', 87, 0, 10},
    {'i', 98, 0, 5},    {'j', 106, 0, 6},   {'k', 115, 0, 10},  {'l', 128, 0, 6},
    {'m', 135, 0, 13},  {'n', 150, 0, 10},  {'o', 163, 0, 10},  {'p', 176, 0, 10},
    {'q', 189, 0, 10},  {'r', 202, 0, 10},  {'s', 214, 0, 10},  {'t', 226, 0, 9},
    {'u', 238, 0, 10},  {'v', 250, 0, 10},  {'w', 263, 0, 13},  {'x', 277, 0, 11},
    {'y', 291, 0, 10},  {'z', 304, 0, 10},  {'\\', 317, 0, 7},
    {'0', 0, 17, 10},   {'1', 13, 17, 6},   {'2', 22, 17, 10},  {'3', 34, 17, 10},
    {'4', 47, 17, 10},  {'5', 60, 17, 10},  {'6', 73, 17, 10},  {'7', 86, 17, 10},
    {'8', 98, 17, 10},  {'9', 111, 17, 10}, {'-', 124, 17, 9},  {'=', 137, 17, 9},
    {'+', 146, 17, 10}, {':', 158, 17, 5},  {'/', 165, 17, 9},  {'?', 177, 17, 10},
    {'!', 189, 17, 5},  {'@', 196, 17, 13}, {'#', 211, 17, 12}, {'%', 224, 17, 16},
    {'*', 241, 17, 11}, {'(', 254, 17, 6},  {')', 263, 17, 6},  {'&', 271, 17, 11},
    {',', 283, 17, 5},  {'.', 289, 17, 5},  {'[', 295, 17, 6},  {']', 302, 17, 6},
    {' ', 308, 17, 6},  {'"', 317, 17, 4},  {'\'', 317, 17, 4}, {'<', 322, 17, 6},
    {';', 330, 17, 3},
};

// Comment font: white capitals with a black outline on magenta. Each letter's
// lower-case partner (code + 32) gets the same rectangle.
constexpr int commentGlyphHeight = 15;
constexpr int commentAtlasWidth = 536;
constexpr int commentAtlasHeight = 33;
constexpr CGGlyphRect commentGlyphRects[] = {
    {'A', 0, 0, 17},    {'B', 21, 0, 18},   {'C', 41, 0, 18},   {'D', 62, 0, 18},
    {'E', 82, 0, 18},   {'F', 103, 0, 18},  {'G', 124, 0, 18},  {'H', 144, 0, 18},
    {'I', 165, 0, 9},   {'J', 176, 0, 15},  {'K', 194, 0, 18},  {'L', 215, 0, 18},
    {'M', 235, 0, 24},  {'N', 261, 0, 18},  {'O', 282, 0, 18},  {'P', 302, 0, 18},
    {'Q', 323, 0, 18},  {'R', 343, 0, 18},  {'S', 364, 0, 18},  {'T', 385, 0, 18},
    {'U', 406, 0, 18},  {'V', 426, 0, 18},  {'W', 447, 0, 24},  {'X', 474, 0, 18},
    {'Y', 493, 0, 18},  {'Z', 515, 0, 18},
    {'0', 0, 18, 18},   {'1', 21, 18, 9},   {'2', 32, 18, 16},  {'3', 51, 18, 16},
    {'4', 69, 18, 16},  {'5', 88, 18, 16},  {'6', 107, 18, 16}, {'7', 125, 18, 15},
    {'8', 143, 18, 16}, {'9', 161, 18, 16}, {'-', 180, 18, 15}, {'=', 198, 18, 13},
    {'[', 213, 17, 12}, {']', 228, 17, 12}, {':', 242, 17, 9},  {'"', 254, 14, 15},
    {'(', 271, 17, 10}, {')', 283, 17, 10}, {'/', 297, 17, 15}, {'.', 313, 17, 11},
    {',', 327, 17, 10}, {' ', 335, 17, 18}, {'#', 355, 17, 13}, {'!', 369, 17, 9},
    {'?', 382, 17, 11}, {'\'', 394, 17, 9},
};

constexpr int playlistGlyphCount = sizeof(playlistGlyphRects) / sizeof(playlistGlyphRects[0]);
constexpr int commentGlyphCount = sizeof(commentGlyphRects) / sizeof(commentGlyphRects[0]);
