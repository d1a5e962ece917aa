// The playlist's placement that both modes must draw: twenty tunes, the eleventh
// current, no glide; the tick count T sways every line, the current one twice.
#pragma once

#include <cstdint>

constexpr int placementTunes = 20;
constexpr int placementCurrent = 10;

struct Placement {
  std::uint32_t ticks;  // GetTickCount
  int tune;             // playlist position
  float x, y;           // the line's top-left in view coordinates
};

// x = 250 + 10 sin(3 pi (i - k) / n) + 5 sin(T / 1000 + i), plus 8 sin(T / 500) on
// the current line, each sine of a single-precision argument; y = 101 + 16 (i - k).
// Worked out apart from the program; the GDI composition adds the view's offset.
constexpr Placement placements[] = {
    {0, 10, 247.2799f, 101},
    {0, 11, 249.5399f, 117},
    {0, 3, 252.2699f, -11},
    {0, 19, 241.8393f, 245},
    {785, 10, 253.1104f, 101},
    {785, 11, 251.0186f, 117},
    {785, 3, 248.5647f, -11},
    {785, 19, 245.1142f, 245},
    {2356, 10, 240.9559f, 101},
    {2356, 11, 258.0904f, 117},
    {2356, 3, 247.5647f, -11},
    {2356, 19, 244.0564f, 245},
    {4000000, 10, 262.8358f, 101},
    {4000000, 11, 258.1745f, 117},
    {4000000, 3, 254.4326f, -11},
    {4000000, 19, 237.1640f, 245},
};
