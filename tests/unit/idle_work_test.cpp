// Work left for the next Sleep: done once, on the thread that left it, inside
// the pause rather than after it; a pause is never shorter than asked.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/idle_work.h"
#include "platform/win32.h"

namespace {

void count(void* counter) { ++*static_cast<int*>(counter); }

TEST(IdleWork, RunsOnceAtTheNextSleepOfItsOwnThread) {
  int done = 0;
  setIdleWork(count, &done);
  std::thread other([] { Sleep(1); });
  other.join();
  EXPECT_EQ(done, 0) << "another thread's sleep leaves it alone";
  Sleep(1);
  EXPECT_EQ(done, 1);
  Sleep(1);
  EXPECT_EQ(done, 1);
}

TEST(IdleWork, DroppedOnlyByItsOwner) {
  int mine = 0, theirs = 0;
  setIdleWork(count, &mine);
  dropIdleWork(&theirs);
  Sleep(0);
  EXPECT_EQ(mine, 1);
  setIdleWork(count, &mine);
  dropIdleWork(&mine);
  Sleep(0);
  EXPECT_EQ(mine, 1);
}

TEST(IdleWork, ThePauseStillLastsWhatWasAsked) {
  auto work = [](void*) { std::this_thread::sleep_for(std::chrono::milliseconds(4)); };
  setIdleWork(work, nullptr);
  auto start = std::chrono::steady_clock::now();
  Sleep(10);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
}

}  // namespace
