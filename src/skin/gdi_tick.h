// The GDI-mode frame: the gliding playlist, the greetings scroller, and a
// request for a new composition.
#pragma once

#include <cstdint>

// Width of the whole greetings text in the playlist font, measured on the
// first tick; -1 until then.
extern std::int32_t scrollerTextWidth;

void gdiTick(float t);
