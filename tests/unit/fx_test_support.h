// Fixture pieces shared by the effect tests: the fake device installed as the
// process-wide device, a player that is playing or halted, and call spelling.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fx/fx_math.h"
#include "fx_fake_device.h"
#include "gfx/device_state.h"
#include "platform/testing.h"
#include "player/player.h"

inline std::string rs(DWORD state, DWORD value) { return "rs " + std::to_string(state) + " " + std::to_string(value); }
inline std::string tss(DWORD type, DWORD value) { return "tss 0 " + std::to_string(type) + " " + std::to_string(value); }
inline std::string fvf(DWORD value) { return "fvf " + std::to_string(value); }

struct FxTest : ::testing::Test {
  FakeDevice fake;
  CGPlayer record;
  std::uint32_t savedRandom = 0;

  void SetUp() override {
    savedRandom = randomState;
    record.stopped = false;
    record.paused = false;
    player = &record;
    device = &fake;
  }
  void TearDown() override {
    device = nullptr;
    player = nullptr;
    randomState = savedRandom;
    testingRestoreCounter();
  }
  void halt() { record.paused = true; }
  // The absolute clock the effects read, in milliseconds.
  void clockAt(double ms) { testingSetCounter(1000000000, static_cast<std::int64_t>(ms * 1e6)); }
  std::size_t drawn() const { return fake.draws.size(); }
};
