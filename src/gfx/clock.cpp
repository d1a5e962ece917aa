// Reads the counter once per call; no clamping of long gaps.
#include "gfx/clock.h"

#include "platform/win32.h"

CGClock::CGClock() : lastCount(0) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  frequency = static_cast<double>(f.QuadPart);
}

double CGClock::elapsedMs() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // A lastCount of 0 marks the first call, which yields 0 instead of the whole counter value.
  std::int64_t difference = lastCount == 0 ? 0 : now.QuadPart - lastCount;
  lastCount = now.QuadPart;
  // Ticks are divided by ticks per millisecond. For example, a frequency of 10,000,000 and a
  // difference of 166,667 give 16.67 ms.
  return static_cast<double>(difference) / (frequency / 1000.0);
}

double CGClock::nowMs() const {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / (frequency / 1000.0);
}
