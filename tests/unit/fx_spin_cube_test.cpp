// The spinning cube on the recording device: its edge list, trail clock, wire
// passes and flashes, intro and outro.
#include "fx/fx_spin_cube.h"

#include <cmath>

#include "fx_test_support.h"

namespace {

// The fixture installs the fake device and an unpaused player for each test and clears both again
// in TearDown.
struct SpinCube : FxTest {};

// The 24 expected indices are 12 pairs over corners 0 to 7, so one line list of 12 primitives
// outlines the whole cube.
TEST_F(SpinCube, ConstructionBuildsTheEdgeList) {
  CGFxSpinCube fx;
  ASSERT_NE(fx.edgeBuffer, nullptr);
  // The 72 bytes created hold 36 16-bit indices, of which only the first 24 are filled.
  EXPECT_EQ(fake.calls.front(), "createIB 72 8 101 1");
  const WORD* edges = static_cast<FakeIndexBuffer*>(fx.edgeBuffer)->as<WORD>();
  const WORD expected[24] = {1, 2, 2, 6, 6, 7, 7, 1, 1, 0, 2, 3, 6, 5, 7, 4, 0, 3, 3, 5, 5, 4, 4, 0};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(edges[i], expected[i]) << i;
  for (int i = 24; i < 36; ++i) EXPECT_EQ(edges[i], 0) << "the rest of the room is zeroed";
  EXPECT_EQ(fx.approach, 30.0f);
  EXPECT_EQ(fx.direction, 1.0f);
  for (const CGPlacement& entry : fx.trail) EXPECT_EQ(entry.position[2], 99999.0f);
  // Building and destroying a second effect in its own scope must leave the live-buffer count
  // unchanged.
  int live = fake.liveBuffers;
  { CGFxSpinCube other; }
  EXPECT_EQ(fake.liveBuffers, live) << "the destructor releases the edge list";
}

// With 10 ms frames the clock reads 100 on the tenth frame and 0 on the eleventh.
TEST_F(SpinCube, TrailClockShiftsEveryHundredMilliseconds) {
  CGFxSpinCube fx;
  std::vector<float> clock;
  for (int i = 0; i < 12; ++i) {
    fx.drawFrame(0.05f, 10);
    clock.push_back(fx.trailClock);
  }
  EXPECT_EQ(clock, (std::vector<float>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0, 10}));

  // Traced: 95 plus 10 is 105, which comes back as 5, and that frame shifts the trail.
  fx.trailClock = 95;
  fx.trail[1].position[0] = 7;
  fx.trail[2].position[0] = 8;
  fx.drawFrame(0.05f, 10);
  EXPECT_EQ(fx.trailClock, 5.0f);
  // The shift runs from the back, so entry 3 gets entry 2's old 8 rather than the 7 just moved in.
  EXPECT_EQ(fx.trail[2].position[0], 7.0f) << "entry 2 takes entry 1";
  EXPECT_EQ(fx.trail[3].position[0], 8.0f);
  EXPECT_EQ(fx.trail[1].position[0], 7.0f) << "entry 1 keeps its value";
}

TEST_F(SpinCube, FrameStepsAndTheCubeOfThisFrame) {
  CGFxSpinCube fx;
  fx.approach = 0;
  fx.trail[4].position[2] = 20;
  fx.trail[4].angles.z = -0.5f;
  fx.drawFrame(0.05f, 10);
  // Worked: 0.05 / 10 + 0.01 = 0.015 of phase while the direction is 1.
  float phase = 0.05f / 10.0f + 0.01f;
  EXPECT_FLOAT_EQ(fx.phase, phase);
  EXPECT_FLOAT_EQ(fx.depth, 5.0f * sinSingle(phase) + 3.0f);
  EXPECT_FLOAT_EQ(fx.height, sinSingle(phase / 3.0f) / 3.0f);
  const CGPlacement& now = fx.trail[0];
  EXPECT_FLOAT_EQ(now.position[0], 1.5f);
  EXPECT_FLOAT_EQ(now.position[2], fx.depth + 5.0f);
  EXPECT_FLOAT_EQ(now.scale[0], 0.85f) << "quiet: level + 0.8";
  // Aged entries come 0.1 nearer per frame, so 20 becomes 19.9.
  EXPECT_FLOAT_EQ(fx.trail[4].position[2], 20.0f - 0.1f);
  EXPECT_EQ(fx.trail[4].angles.z, 0.0f) << "aged angle not above 0 is set to 0";

  // Loud: the direction flips first, and the level's share of the turn is negative.
  fx.drawFrame(0.3f, 10);
  EXPECT_EQ(fx.direction, -1.0f);
  // Worked: 0.3 / 10 = 0.03 is taken with direction -1 and the 0.01 is added regardless, so the
  // phase falls by 0.02.
  EXPECT_FLOAT_EQ(fx.phase, phase - 0.03f + 0.01f);
  // Level 0.3 gives scale 0.8, not 0.3 + 0.8 as a quiet frame would.
  EXPECT_FLOAT_EQ(fx.trail[0].scale[1], 0.8f);

  halt();
  float before = fx.phase;
  fx.drawFrame(0.9f, 10);
  // Halted, the level counts as 0.01, and the -1 left by the loud frame still applies: -0.001 +
  // 0.01.
  EXPECT_FLOAT_EQ(fx.phase, before - 0.001f + 0.01f) << "halted: level 0.01, no flip";
  EXPECT_FLOAT_EQ(fx.trail[0].scale[2], 0.81f);
}

// Entries are drawn from 19 down to 0, one wireframe line list of 12 lines each.
TEST_F(SpinCube, WirePassOldestFirstThenFlashAndSnapshotOnLoudFrames) {
  CGFxSpinCube fx;
  fake.names[fx.edgeBuffer] = "edges";
  fake.forget();
  fx.drawFrame(0.05f, 10);
  ASSERT_EQ(drawn(), 20u);
  for (const FakeDraw& d : fake.draws) {
    EXPECT_EQ(d.type, D3DPT_LINELIST);
    EXPECT_EQ(d.count, 12u);
    EXPECT_EQ(d.fill, D3DFILL_WIREFRAME);
    EXPECT_EQ(d.indices, fx.edgeBuffer);
  }
  EXPECT_EQ(fake.calls[0], rs(D3DRS_LIGHTING, FALSE));
  const std::vector<std::string> perCube = {
      rs(D3DRS_FILLMODE, D3DFILL_WIREFRAME), rs(D3DRS_CULLMODE, D3DCULL_NONE),
      rs(D3DRS_ALPHABLENDENABLE, TRUE), rs(D3DRS_ZENABLE, TRUE), tss(D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),
      rs(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR), rs(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR),
      rs(D3DRS_TEXTUREFACTOR, 0x32), tss(D3DTSS_COLOROP, D3DTOP_MODULATE2X),
      tss(D3DTSS_COLORARG1, D3DTA_DIFFUSE), tss(D3DTSS_COLORARG2, D3DTA_TFACTOR),
      fvf(D3DFVF_XYZ | D3DFVF_DIFFUSE), "stream 0 none 0 16", "indices edges", "transform 256",
      "drawIndexed 2 0 0 8 0 12"};
  EXPECT_EQ(std::vector<std::string>(fake.calls.begin() + 1, fake.calls.begin() + 1 + perCube.size()), perCube);
  // Worked: 16 calls per cube gives 1 + 20 × 16 + 3 = 324 calls when no flash is drawn.
  EXPECT_EQ(fake.calls.size(), 1 + 20 * perCube.size() + 3) << "quiet: no flash";
  // Entry 0 is drawn last, with the scale of this frame.
  EXPECT_NEAR(scaleOf(fake.draws[19].world), 0.85f, 1e-5);

  fake.forget();
  fx.drawFrame(0.15f, 10);
  ASSERT_EQ(drawn(), 21u);
  const FakeDraw& flash = fake.draws[20];
  EXPECT_EQ(flash.type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(flash.fill, D3DFILL_SOLID);
  EXPECT_EQ(fake.renderStates[D3DRS_TEXTUREFACTOR], 0xB4FFFFFFu);
  EXPECT_EQ(fake.stageStates[D3DTSS_COLOROP], D3DTOP_MODULATE4X);
  EXPECT_EQ(fake.renderStates[D3DRS_SRCBLEND], D3DBLEND_ONE);
  EXPECT_EQ(fake.renderStates[D3DRS_ZENABLE], static_cast<DWORD>(FALSE));
  // The flash reuses the world matrix of the last wire draw, which is entry 0.
  EXPECT_EQ(std::memcmp(&flash.world, &fake.draws[19].world, sizeof(D3DMATRIX)), 0);
  EXPECT_EQ(std::memcmp(&fx.trail[1], &fx.trail[0], sizeof(CGPlacement)), 0) << "snapshot taken";
}

// At 100 ms per call the intro returns true 29 times and false on the 30th; at 250 ms the outro
// ends on its 8th call.
TEST_F(SpinCube, IntroThreeSecondsOutroTwoSeconds) {
  CGFxSpinCube fx;
  int calls = 0;
  bool going = true;
  while (going && calls < 1000) {
    fake.forget();
    going = fx.drawIntro(0.05f, 100);
    ++calls;
    if (going) {
      EXPECT_EQ(drawn(), 20u);
    }
  }
  EXPECT_EQ(calls * 100, 3000);
  EXPECT_EQ(drawn(), 0u) << "the last intro call draws nothing";
  EXPECT_EQ(fx.approach, 0.0f);

  calls = 0;
  going = true;
  while (going && calls < 1000) {
    fake.forget();
    going = fx.drawOutro(0.05f, 250);
    ++calls;
    if (going) {
      EXPECT_NEAR(fx.trail[0].position[0], 1.5f + fx.leave, 1e-6);
    }
  }
  EXPECT_EQ(calls * 250, 2000);
  EXPECT_EQ(drawn(), 0u);
  EXPECT_EQ(fx.leave, 0.0f);
  EXPECT_EQ(fx.approach, 30.0f) << "ready for the next intro";
}

TEST_F(SpinCube, ShrinksToNothingBeforeTheOutroEnds) {
  CGFxSpinCube fx;
  fx.approach = 0;
  fx.leave = 0.85f;
  // Leave 0.85 exceeds the 0.8 scale a loud frame gets, and each axis is expected to stop at
  // exactly 0.
  fx.drawOutro(0.3f, 10);
  for (float s : fx.trail[0].scale) EXPECT_EQ(s, 0.0f);
}

TEST_F(SpinCube, WrappedPhaseDrawsTheSamePicture) {
  // Just below the wrap, one frame carries the phase over it.
  const double period = 3.0 * twoPi;
  CGFxSpinCube fx;
  fx.approach = 0;
  fx.phase = static_cast<float>(period - 0.005);
  fx.drawFrame(0.05f, 10);
  double unwrapped = period - 0.005 + 0.015;
  EXPECT_LT(fx.phase, 0.1f);
  EXPECT_NEAR(fx.depth, 5 * std::sin(unwrapped) + 3, 1e-4);
  EXPECT_NEAR(fx.height, std::sin(unwrapped / 3) / 3, 1e-4);
  CGTransform t;
  const float scale[3] = {0.85f, 0.85f, 0.85f};
  float u = static_cast<float>(unwrapped);
  // The last draw is entry 0, so its world matrix is rebuilt from the unwrapped angle on all three
  // axes with the quiet scale 0.85.
  setTransformScaled(t, {u, u, u}, fx.trail[0].position, scale);
  D3DMATRIX expected;
  toWorldMatrix(t, expected);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(fake.draws.back().world.m[i][j], expected.m[i][j], 1e-4);
}

// Without a device no edge buffer is made and frames leave the phase at 0, yet the intro still
// times its 3000 ms.
TEST_F(SpinCube, WithoutADeviceOnlyTheTimingRuns) {
  device = nullptr;
  CGFxSpinCube fx;
  EXPECT_EQ(fx.edgeBuffer, nullptr);
  fx.drawFrame(0.5f, 10);
  EXPECT_EQ(fx.phase, 0.0f);
  // Starting at 1 counts the final false call along with the 29 true ones.
  int calls = 1;
  while (fx.drawIntro(0.5f, 100)) ++calls;
  EXPECT_EQ(calls, 30);
  EXPECT_TRUE(fake.calls.empty());
}

}  // namespace
