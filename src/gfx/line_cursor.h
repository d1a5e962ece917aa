// Where a long text line starts drawing, kept by its caller between frames.
#pragma once

#include <cstdint>

struct CGLineCursor {
  std::int32_t first;  // first character not wholly left of the drawing area
  std::int32_t last;   // last character drawn when the line was cut at the right, else 0
  float advance;       // from the line's origin x to the left edge of character `first`
};
