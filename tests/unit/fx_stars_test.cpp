// The star field on the recording device: the prism buffers, the draw order,
// drift, intro and outro.
#include "fx/fx_stars.h"

#include <cmath>

#include "fx_test_support.h"

namespace {

struct Stars : FxTest {};

// memcpy reads the k-th vertex of a draw's streamed bytes without assuming the byte vector is
// aligned for CGColourVertex.
float vertexZ(const std::vector<unsigned char>& bytes, int k) {
  CGColourVertex v;
  std::memcpy(&v, bytes.data() + k * sizeof v, sizeof v);
  return v.z;
}

// Vertices 0 to 9 are the outline at z -1 and 10 to 19 the same outline at z +1; the 108 indices
// in 216 bytes are 24 for the front, 24 for the back and 6 for each of 10 sides.
TEST_F(Stars, PrismBuffersHoldTheStarOutline) {
  CGFxStars fx;
  EXPECT_EQ(fake.calls[0], "createVB 320 8 66 1");
  EXPECT_EQ(fake.calls[1], "createIB 216 8 101 1");
  auto* vb = static_cast<FakeVertexBuffer*>(fx.vertexBuffer);
  auto* ib = static_cast<FakeIndexBuffer*>(fx.indexBuffer);
  const CGColourVertex* v = vb->as<CGColourVertex>();
  // Tip 2 at (238, 87) and inner point 7 at (60, 145), worked out by hand.
  EXPECT_FLOAT_EQ(v[2].x, 1.18f);
  EXPECT_FLOAT_EQ(v[2].y, -0.28f);
  EXPECT_EQ(v[2].z, -1.0f);
  EXPECT_FLOAT_EQ(v[17].x, -0.6f);
  EXPECT_FLOAT_EQ(v[17].y, 0.3f);
  EXPECT_EQ(v[17].z, 1.0f);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(v[k].colour, 0x80505050u);
  const WORD* i = ib->as<WORD>();
  const WORD front[6] = {9, 1, 7, 1, 3, 7};
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(i[n], front[n]);
    // The back face repeats the front's triangles 10 vertices further on.
    EXPECT_EQ(i[24 + n], front[n] + 10);
  }
  // Last side: k = 9 wraps to 0.
  const WORD lastSide[6] = {9, 19, 0, 19, 10, 0};
  // Side k starts at 48 + 6k, so side 9 begins at 102.
  for (int n = 0; n < 6; ++n) EXPECT_EQ(i[102 + n], lastSide[n]);
  int live = fake.liveBuffers;
  { CGFxStars other; }
  EXPECT_EQ(fake.liveBuffers, live);
}

// One frame draws 20 beam stars and then 100 small stars, 120 draws in all.
TEST_F(Stars, FrameBeamsThenSpiralThenSlabsAndSmallStars) {
  CGFxStars fx;
  fake.forget();
  auto* vb = static_cast<FakeVertexBuffer*>(fx.vertexBuffer);
  int locks = vb->locks;
  DWORD before = GetTickCount();
  fx.drawFrame(0.3f, 10);
  DWORD after = GetTickCount();
  EXPECT_EQ(vb->locks - locks, 2) << "two locks per frame";
  ASSERT_EQ(drawn(), 120u);
  EXPECT_EQ(fake.calls[2], rs(D3DRS_CULLMODE, D3DCULL_CW));
  EXPECT_EQ(fake.calls[4], rs(D3DRS_ZWRITEENABLE, FALSE));

  // The front z follows the tick clock, so its range is bounded by the clock before and after the
  // call, with 0.05 of slack.
  float low = -100.0f * std::fabs(std::sin(before / 5000.0));
  float high = -100.0f * std::fabs(std::sin(after / 5000.0));
  for (int j = 0; j < 20; ++j) {
    const FakeDraw& d = fake.draws[j];
    EXPECT_EQ(d.count, 36u);
    for (int k = 0; k < 10; ++k) {
      float z = vertexZ(d.streamBytes, k);
      EXPECT_GE(z, std::min(low, high) - 0.05f);
      EXPECT_LE(z, std::max(low, high) + 0.05f);
    }
    EXPECT_EQ(vertexZ(d.streamBytes, 10), 1.0f) << "first frame: back faces still at +1";
    EXPECT_FLOAT_EQ(d.world._41, 2.0f * sinSingle(static_cast<float>(j)));
    EXPECT_FLOAT_EQ(d.world._43, 50.0f - j);
    EXPECT_NEAR(scaleOf(d.world), 1.0f, 1e-5);
  }
  // Star j is turned by the spin after its own increment.
  float inc = 0.3f * 0.3f * 0.5f + 0.0001f;
  // atan2 of -_12 and _11 recovers the turn about z; star 0 has one increment and star 3 has four.
  EXPECT_NEAR(std::atan2(-fake.draws[0].world._12, fake.draws[0].world._11), inc, 1e-5);
  EXPECT_NEAR(std::atan2(-fake.draws[3].world._12, fake.draws[3].world._11), 4 * inc, 1e-5);
  // Worked: 0.3 × 0.3 × 0.5 + 0.0001 = 0.0451 per star, so twenty stars leave spin at 0.902.
  EXPECT_NEAR(fx.spin, 20 * inc, 1e-5);

  for (int i = 20; i < 120; ++i) {
    const FakeDraw& d = fake.draws[i];
    // By the second lock the front is back at z 1 and the back is at 1.5 for the small stars.
    EXPECT_EQ(vertexZ(d.streamBytes, 0), 1.0f);
    EXPECT_EQ(vertexZ(d.streamBytes, 19), 1.5f);
    EXPECT_NEAR(scaleOf(d.world), 0.5f, 1e-5) << "loud: small stars at 0.5";
  }
  EXPECT_EQ(fake.renderStates[D3DRS_SRCBLEND], D3DBLEND_ONE);
  EXPECT_EQ(fake.renderStates[D3DRS_CULLMODE], D3DCULL_NONE);

  // The next frame's spiral finds the back faces at 1.5.
  fake.forget();
  fx.drawFrame(0.05f, 10);
  EXPECT_EQ(vertexZ(fake.draws[0].streamBytes, 10), 1.5f);
  EXPECT_NEAR(scaleOf(fake.draws[50].world), 0.4f, 1e-5) << "quiet: 0.4";
}

TEST_F(Stars, SmallStarsDriftByIndexPlusOne) {
  CGFxStars fx;
  for (CGPlacement& star : fx.stars) star = CGPlacement{{1, 1, 60}, {0.2f, 0.2f, 0.2f}, {0, 0, 0}};
  fx.drawFrame(0.15f, 10);
  // Star i drifts by (i + 1) × level × 0.005, so star 99 moves 100 times as far as star 0.
  EXPECT_FLOAT_EQ(fx.stars[0].position[2], 60.0f - 0.15f * 0.005f);
  EXPECT_FLOAT_EQ(fx.stars[99].position[2], 60.0f - 100 * 0.15f * 0.005f);
  EXPECT_FLOAT_EQ(fx.stars[5].angles.z, 0.3f) << "spins above 0.1";
  EXPECT_FLOAT_EQ(fx.stars[5].angles.x, 0.2f);
  // The scratch values keep the last small star as drawn, before its move.
  EXPECT_FLOAT_EQ(fx.scratch.position[2], 60.0f);
  EXPECT_FLOAT_EQ(fx.scratch.angles.z, 0.3f);
  EXPECT_EQ(fx.scratch.angles.x, 0.0f);

  halt();
  fx.drawFrame(0.9f, 10);
  // Halted, the level counts as 0.01 for the second drift.
  EXPECT_FLOAT_EQ(fx.stars[0].position[2], 60.0f - 0.15f * 0.005f - 0.01f * 0.005f);
}

TEST_F(Stars, IntroScattersInOneCallWithoutDrawing) {
  CGFxStars fx;
  fake.forget();
  // Seeding the generator fixes the first star's depth; the fixture restores the seed afterwards.
  randomState = 1;
  EXPECT_FALSE(fx.drawIntro(0.5f, 10));
  EXPECT_TRUE(fake.calls.empty());
  // Each depth is a random value over 32767, scaled to 100 and raised by 10, so it lies between 10
  // and 110.
  EXPECT_FLOAT_EQ(fx.stars[0].position[2], 41.0f / 32767.0f * 100.0f + 10.0f);
  for (const CGPlacement& star : fx.stars) {
    EXPECT_GE(star.position[2], 10.0f);
    EXPECT_LE(star.position[2], 110.0f);
  }
  device = nullptr;
  CGFxStars headless;
  EXPECT_FALSE(headless.drawIntro(0.5f, 10)) << "the intro does not look at the device";
  EXPECT_LE(headless.stars[0].position[2], 110.0f);
}

// Each outro call draws one marker, the front face of a star, and returns false once its height
// has gone below -5.
TEST_F(Stars, OutroMarkerSinksVisiblyAndEndsBelowMinusFive) {
  CGFxStars fx;
  fx.drawFrame(0.05f, 10);
  fx.scratch.position[1] = 1.0f;  // the last small star's height
  int calls = 0;
  bool going = true;
  while (going && calls < 1000) {
    fake.forget();
    going = fx.drawOutro(0.05f, 10);
    ++calls;
    if (going) {
      ASSERT_EQ(drawn(), 1u);
      const FakeDraw& d = fake.draws[0];
      EXPECT_EQ(d.vertices, 10u);
      EXPECT_EQ(d.count, 8u) << "the front face only";
      EXPECT_NEAR(scaleOf(d.world), 0.4f, 1e-5) << "the small stars' size";
      EXPECT_FLOAT_EQ(d.world._42, fx.scratch.position[1]);
      EXPECT_EQ(fake.renderStates[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
    }
  }
  // From 1 down past -5 at 0.1 a frame.
  EXPECT_NEAR(calls, 61, 1);
  EXPECT_EQ(drawn(), 0u);

  fx.scratch.position[1] = 0;
  fake.forget();
  fx.drawOutro(0.3f, 10);
  EXPECT_NEAR(scaleOf(fake.draws[0].world), 0.5f, 1e-5) << "above 0.2 the marker is 0.5";

  device = nullptr;
  CGFxStars headless;
  // Without a device the outro ends at once.
  EXPECT_FALSE(headless.drawOutro(0.5f, 10));
}

TEST_F(Stars, WrappedSpinDrawsTheSamePicture) {
  CGFxStars fx;
  fx.spin = static_cast<float>(twoPi) - 0.0001f;
  fx.drawFrame(0.05f, 10);
  float inc = 0.05f * 0.05f * 0.5f + 0.0001f;
  EXPECT_LT(fx.spin, 0.1f);
  for (int j : {0, 19}) {
    // The expected angle is the unwrapped spin plus (j + 1) increments, so stars 0 and 19 must
    // match it despite the wrap.
    double angle = twoPi - 0.0001 + (j + 1) * inc;
    EXPECT_NEAR(fake.draws[j].world._11, std::cos(angle), 1e-5);
    EXPECT_NEAR(fake.draws[j].world._21, std::sin(angle), 1e-5);
  }
}

}  // namespace
