// The sphere on the recording device: its mesh, sizes and strips, circling and
// bouncing by level, intro and outro.
#include "fx/fx_sphere.h"

#include <cmath>

#include "fx_test_support.h"

namespace {

struct Sphere : FxTest {};

TEST_F(Sphere, MeshIsTenBandsOfTwentyTwo) {
  CGFxSphere fx;
  EXPECT_EQ(fake.calls[0], "createVB 11760 8 82 1");
  const CGLitVertex* v = static_cast<FakeVertexBuffer*>(fx.vertexBuffer)->as<CGLitVertex>();
  // Band 0 starts with the ring at -72 degrees above the south pole.
  const double r = 3.14159265358979 / 180;
  EXPECT_NEAR(v[0].x, std::cos(72 * r), 1e-6);
  EXPECT_NEAR(v[0].y, -std::sin(72 * r), 1e-6);
  EXPECT_NEAR(v[1].y, -1.0, 1e-6);
  // Vertex 2: upper ring at 36 degrees of longitude.
  EXPECT_NEAR(v[2].x, std::cos(72 * r) * std::cos(36 * r), 1e-6);
  EXPECT_NEAR(v[2].z, std::cos(72 * r) * std::sin(36 * r), 1e-6);
  // Band 9's upper ring is the north pole; the last pair repeats the first.
  EXPECT_NEAR(v[198].y, 1.0, 1e-6);
  for (int band = 0; band < 10; ++band) {
    EXPECT_NEAR(v[22 * band + 20].x, v[22 * band].x, 1e-6);
    EXPECT_NEAR(v[22 * band + 21].z, v[22 * band + 1].z, 1e-6);
  }
  for (int k = 0; k < 220; ++k) {
    EXPECT_EQ(v[k].nx, v[k].x);
    EXPECT_EQ(v[k].ny, v[k].y);
    EXPECT_EQ(v[k].colour, 0xB4B4B4B4u);
  }
  ASSERT_EQ(fx.balls.count, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(fx.balls[i].offset, static_cast<float>(i));
  int live = fake.liveBuffers;
  { CGFxSphere other; }
  EXPECT_EQ(fake.liveBuffers, live);
}

TEST_F(Sphere, BallSizesStatesAndStrips) {
  CGFxSphere fx;
  ASSERT_TRUE(fx.drawIntro(0.05f, 10));  // seeds
  fake.forget();
  fx.drawFrame(0.05f, 10);
  ASSERT_EQ(drawn(), 60u);
  const float sizes[6] = {1.6f, 1.4333333f, 1.2666667f, 1.1f, 0.93333334f, 0.76666665f};
  for (int n = 0; n < 6; ++n) {
    int ball = fx.order[n];
    for (int k = 0; k < 10; ++k) {
      const FakeDraw& d = fake.draws[10 * n + k];
      EXPECT_EQ(d.type, D3DPT_TRIANGLESTRIP);
      EXPECT_EQ(d.start, 22u * k);
      EXPECT_EQ(d.count, 20u);
      EXPECT_NEAR(scaleOf(d.world), sizes[ball], 1e-5) << ball;
    }
  }
  const std::vector<std::string> perBall = {
      rs(D3DRS_LIGHTING, TRUE), rs(D3DRS_FILLMODE, D3DFILL_SOLID), rs(D3DRS_CULLMODE, D3DCULL_CCW),
      rs(D3DRS_ALPHABLENDENABLE, TRUE), rs(D3DRS_ZENABLE, TRUE), tss(D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),
      rs(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR), rs(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR),
      tss(D3DTSS_COLOROP, D3DTOP_SELECTARG1), tss(D3DTSS_COLORARG1, D3DTA_DIFFUSE),
      fvf(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE), "stream 0 buffer 0 28", "transform 256"};
  EXPECT_EQ(std::vector<std::string>(fake.calls.begin(), fake.calls.begin() + perBall.size()), perBall);
  EXPECT_EQ(fake.calls.size(), 6 * (perBall.size() + 10));
}

TEST_F(Sphere, CirclesWithTheClockAndSortsNearestFirst) {
  CGFxSphere fx;
  clockAt(0);
  fx.drawIntro(0.05f, 10);
  // Seeded z = 2, 4, … 12: already in order, nothing swaps.
  EXPECT_EQ(std::vector<int>(fx.order, fx.order + 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(fx.balls[i].x, 5.0f * sinSingle(static_cast<float>(i)));
    EXPECT_FLOAT_EQ(fx.balls[i].z, 5.0f * cosSingle(static_cast<float>(i)) + 10.0f);
  }
  // z now runs 15, 12.7, 7.9, 5.05, 6.7, 11.4: the next frame sorts by it.
  fx.drawFrame(0.05f, 10);
  EXPECT_EQ(std::vector<int>(fx.order, fx.order + 6), (std::vector<int>{3, 4, 2, 5, 1, 0}));
  // Equal depths keep their order.
  for (int i = 0; i < 6; ++i) fx.balls[i].z = 1;
  fx.order[0] = 5;
  fx.order[5] = 0;
  clockAt(1000 * (3.14159265 / 2));
  fx.drawFrame(0.05f, 10);
  EXPECT_EQ(fx.order[0], 5);
  EXPECT_EQ(fx.order[5], 0);
}

TEST_F(Sphere, BounceAndGravityFollowTheLevel) {
  CGFxSphere fx;
  fx.drawIntro(0.5f, 10);  // seeded, then one frame at level 0.5
  // Seeded y 1, rise 0.1: after the frame y = 1.1, still in the air.
  EXPECT_FLOAT_EQ(fx.balls[2].y, 1.1f);
  EXPECT_FLOAT_EQ(fx.balls[2].rise, 0.1f - (10 * 0.001f) / (0.5f * 10.0f));

  // Silence: gravity without bound, on the floor next frame, then a low fast hop.
  fx.drawFrame(0.0f, 10);
  EXPECT_TRUE(std::isinf(fx.balls[2].rise));
  fx.drawFrame(0.0f, 10);
  EXPECT_EQ(fx.balls[2].y, 0.0f);
  EXPECT_FLOAT_EQ(fx.balls[2].rise, 2.0f / 20.0f + 0.02f);
  EXPECT_FLOAT_EQ(fx.balls[5].rise, 5.0f / 20.0f + 0.02f);

  // Loud: a longer bounce.
  fx.balls[1].y = -1;
  fx.balls[1].rise = 0;
  fx.drawFrame(0.4f, 10);
  EXPECT_FLOAT_EQ(fx.balls[1].rise, (0.1f + 0.4f) * 0.5f + 0.02f);

  halt();
  fx.balls[1].y = -1;
  fx.drawFrame(0.4f, 10);
  EXPECT_FLOAT_EQ(fx.balls[1].rise, 0.1f * 0.5f + 0.02f) << "halted: level 0";
}

// Regression: a silent frame that took no time divided 0 by 0 and lost the ball for good.
TEST_F(Sphere, SilentFrameOfZeroLengthKeepsTheBall) {
  CGFxSphere fx;
  fx.drawIntro(0.05f, 10);
  fx.drawFrame(0.0f, 0.0f);
  fx.drawFrame(0.0f, 0.0f);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(std::isnan(fx.balls[i].y)) << i;
  EXPECT_EQ(fx.balls[0].y, 0.0f);
}

TEST_F(Sphere, IntroSlidesInAndItsLastCallDraws) {
  CGFxSphere fx;
  int calls = 0;
  bool going = true;
  while (going && calls < 1000) {
    fake.forget();
    going = fx.drawIntro(0.05f, 100);
    ++calls;
    EXPECT_EQ(drawn(), 60u) << "every intro call draws, the last one too";
  }
  EXPECT_EQ(calls * 100, 3000);
  EXPECT_EQ(fx.slide, 0.0f);
  EXPECT_TRUE(fx.seeded);
  // The first call drew the group 29 units to the left.
  CGFxSphere other;
  fake.forget();
  clockAt(0);
  other.drawIntro(0.05f, 100);
  EXPECT_FLOAT_EQ(fake.draws[0].world._41, 0.0f + 11.0f - 29.0f);
}

TEST_F(Sphere, OutroShrinksAndItsLastCallDrawsNothing) {
  CGFxSphere fx;
  fx.drawIntro(0.05f, 10);
  int calls = 0;
  bool going = true;
  float lastSize = 2;
  while (going && calls < 1000) {
    fake.forget();
    going = fx.drawOutro(0.05f, 100);
    ++calls;
    EXPECT_FALSE(fx.seeded);
    if (going) {
      ASSERT_EQ(drawn(), 60u);
      float size = 0;
      for (const FakeDraw& d : fake.draws) size = std::max(size, scaleOf(d.world));
      EXPECT_NEAR(size, std::max(0.0f, 1.6f - fx.sink * 0.08f), 1e-5);
      EXPECT_LT(size, lastSize);
      lastSize = size;
    }
  }
  EXPECT_EQ(calls * 100, 2000);
  EXPECT_EQ(drawn(), 0u);
  EXPECT_EQ(fx.sink, 0.0f);

  device = nullptr;
  CGFxSphere headless;
  EXPECT_FALSE(headless.drawIntro(0.5f, 10));
  EXPECT_FALSE(headless.seeded);
  EXPECT_FALSE(headless.drawOutro(0.5f, 10));
}

}  // namespace
