// Frame clock on the high-resolution counter: time between frames, and an
// absolute time base for the effects, both in milliseconds.
#pragma once

#include <cstdint>

struct CGClock {
  double frequency;        // counter ticks per second
  std::int64_t lastCount;  // counter at the previous elapsedMs; 0 before the first

  CGClock();
  double elapsedMs();  // 0 on the first call
  double nowMs() const;
};
