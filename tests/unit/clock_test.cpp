// The frame clock: the first call gives 0, then milliseconds at any counter
// frequency, long gaps unclamped; on the real counter time only goes forward.
#include <gtest/gtest.h>

#include "gfx/clock.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

struct ClockTest : ::testing::Test {
  void TearDown() override { testingRestoreCounter(); }
};

TEST_F(ClockTest, FirstCallIsZeroThenElapsedMillisecondsAtAnyFrequency) {
  for (std::int64_t frequency : {1000LL, 3579545LL, 10000000LL, 1000000000LL}) {
    testingSetCounter(frequency, 5 * frequency);
    CGClock clock;
    EXPECT_EQ(clock.elapsedMs(), 0.0);
    testingSetCounter(frequency, 5 * frequency + frequency / 100);
    EXPECT_NEAR(clock.elapsedMs(), 10.0, 1000.0 / static_cast<double>(frequency)) << frequency;
    EXPECT_NEAR(clock.nowMs(), 5010.0, 1.0);
  }
}

TEST_F(ClockTest, LongGapsAreNotClamped) {
  testingSetCounter(1000, 1);
  CGClock clock;
  clock.elapsedMs();
  testingSetCounter(1000, 1 + 3600 * 1000);
  EXPECT_DOUBLE_EQ(clock.elapsedMs(), 3600.0 * 1000);
}

TEST_F(ClockTest, RealCounterStartsNearZeroAndNowIsMonotonic) {
  CGClock clock;
  double first = clock.nowMs();
  // The process started moments ago: single-precision times stay exact.
  EXPECT_LT(first, 60.0 * 1000);
  clock.elapsedMs();
  Sleep(10);
  double elapsed = clock.elapsedMs();
  EXPECT_GE(elapsed, 9.5);
  double second = clock.nowMs();
  EXPECT_GE(second, first + elapsed - 0.01);
  EXPECT_GE(GetTickCount(), 0u);
  EXPECT_LT(GetTickCount(), 60u * 1000);
}

}  // namespace
