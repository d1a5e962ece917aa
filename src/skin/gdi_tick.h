// The GDI-mode frame: the gliding playlist, the greetings scroller, and a
// request for a new composition. The glide rule is shared with the 3D frame.
#pragma once

#include <cstdint>

// One frame of the playlist glide: moves `listOffset` towards 0 by
// 0.002 × t × (1 + |listOffset|) without overshooting.
float glideListOffset(float listOffset, float t);

// Width of the whole greetings text in the playlist font, measured on the
// first tick; -1 until then.
extern std::int32_t scrollerTextWidth;

void gdiTick(float t);
