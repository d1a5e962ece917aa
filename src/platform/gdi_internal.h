// What the window stand-in needs to see of a memory DC: its selected pixels.
#pragma once

#include <cstdint>

#include "platform/win32.h"

struct GdiSurface {
  std::uint8_t* bits = nullptr;  // blue, green, red, alpha; rows top first
  int width = 0;
  int height = 0;
};

// The bitmap selected into a memory DC; empty for screen DCs and bad handles.
GdiSurface gdiSurfaceOf(HDC dc);
