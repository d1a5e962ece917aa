// Frame counter diagnostic: a few lines on standard error, never a setting.
#include "app/frame_counter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// Set by frameCounterStart from the variable's presence only; its value is never read.
bool enabled = false;
Clock::time_point start;
Clock::time_point lastReport;
long long frames = 0;

double msSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

void frameCounterStart() {
  enabled = std::getenv("MUSICDISK_FRAME_COUNTER") != nullptr;
  start = lastReport = Clock::now();
  frames = 0;
}

void frameCounterTick() {
  if (!enabled) return;
  Clock::time_point now = Clock::now();
  // The first frame reports the time since start-up and resets lastReport, so the once-a-second
  // reports count from the first frame.
  if (++frames == 1) {
    std::fprintf(stderr, "musicdisk: first frame %.1f ms\n", msSince(start, now));
    lastReport = now;
  }
  if (msSince(lastReport, now) >= 1000.0) {
    std::fprintf(stderr, "musicdisk: frames %lld at %.1f ms\n", frames, msSince(start, now));
    lastReport = now;
  }
}
