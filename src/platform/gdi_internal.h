// What the window stand-in needs to see of a memory DC: its selected pixels.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// Columns [left, right] of one row; empty when left > right.
struct GdiSpan {
  int left = 1 << 30;
  int right = -1;
};

struct GdiSurface {
  std::uint8_t* bits = nullptr;  // blue, green, red, alpha; rows top first
  int width = 0;
  int height = 0;
  std::uint64_t id = 0;            // the bitmap's, never reused
  std::uint64_t changesTaken = 0;  // how often gdiTakeChanges was called on it
  // Per row, what was written since the last gdiTakeChanges; null: anything may have changed.
  const GdiSpan* changed = nullptr;
};

// The bitmap selected into a memory DC; empty for screen DCs and bad handles.
GdiSurface gdiSurfaceOf(HDC dc);

// Starts recording changes of the DC's bitmap afresh; returns its new changesTaken.
std::uint64_t gdiTakeChanges(HDC dc);
