// The spider on the recording device: its copy of the cube, cubes following the
// clock, vanishing, intro and outro.
#include "fx/fx_spider.h"

#include <cmath>

#include "fx_test_support.h"

namespace {

struct Spider : FxTest {};

TEST_F(Spider, OwnsACopyOfTheSharedCube) {
  CGFxSpider fx;
  EXPECT_EQ(fake.calls[0], "createVB 128 8 66 1");
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[1], "createIB 72 8 101 1");
  const CGColourVertex* v = static_cast<FakeVertexBuffer*>(fx.vertexBuffer)->as<CGColourVertex>();
  const WORD* i = static_cast<FakeIndexBuffer*>(fx.indexBuffer)->as<WORD>();
  EXPECT_EQ(v[5].x, 1.0f);
  EXPECT_EQ(v[5].y, -1.0f);
  EXPECT_EQ(v[5].z, 1.0f);
  EXPECT_EQ(v[7].colour, 0x80050505u);
  EXPECT_EQ(i[12], 0);
  EXPECT_EQ(i[13], 3);
  EXPECT_EQ(i[14], 5);
  EXPECT_EQ(i[35], 1);
  int live = fake.liveBuffers;
  { CGFxSpider other; }
  EXPECT_EQ(fake.liveBuffers, live);
}

TEST_F(Spider, CubesFollowTheClockAdditively) {
  CGFxSpider fx;
  fx.grow = 10;
  fake.forget();
  clockAt(0);
  fx.drawFrame(0.3f, 10);
  EXPECT_EQ(fake.calls[7], rs(D3DRS_SRCBLEND, D3DBLEND_ONE));
  EXPECT_EQ(fake.calls[8], rs(D3DRS_DESTBLEND, D3DBLEND_ONE));
  ASSERT_EQ(drawn(), 100u);
  // At T = 0: size |sin 2i| + level, place (5 sin i, 5 sin i, 5 cos i + 5) moved by (5, 0, 0).
  for (int i : {0, 1, 42, 99}) {
    const D3DMATRIX& w = fake.draws[i].world;
    EXPECT_NEAR(w._11, std::fabs(std::sin(2.0 * i)) + 0.3, 1e-5) << i;
    EXPECT_NEAR(w._41, 5 * std::sin(i) + 5, 1e-5) << i;
    EXPECT_NEAR(w._42, 5 * std::sin(i), 1e-5) << i;
    EXPECT_NEAR(w._43, 5 * std::cos(i) + 5, 1e-5) << i;
    EXPECT_EQ(w._12, 0.0f);
  }
  // Two seconds later the y term has moved twice as far.
  fake.forget();
  clockAt(2000);
  fx.drawFrame(0.3f, 10);
  EXPECT_NEAR(fake.draws[1].world._41, 5 * std::sin(2.0 + 1) + 5, 1e-4);
  EXPECT_NEAR(fake.draws[1].world._42, 5 * std::sin(4.0 + 1), 1e-4);

  halt();
  fake.forget();
  clockAt(0);
  fx.drawFrame(0.9f, 10);
  EXPECT_NEAR(fake.draws[0].world._11, 0.01, 1e-6) << "halted: level 0.01";
}

TEST_F(Spider, VanishHidesTheLeadingCubes) {
  CGFxSpider fx;
  fx.grow = 10;
  fx.vanish = 3.7f;
  fake.forget();
  clockAt(0);
  fx.drawFrame(0.3f, 10);
  ASSERT_EQ(drawn(), 97u);
  EXPECT_NEAR(fake.draws[0].world._41, 5 * std::sin(3.0) + 5, 1e-5) << "cube 3 comes first";
  fx.vanish = 100;
  fake.forget();
  fx.drawFrame(0.3f, 10);
  EXPECT_EQ(drawn(), 0u);
}

int introCalls(CGFxSpider& fx, float t, FakeDevice& fake) {
  int calls = 0;
  bool going = true;
  while (going && calls < 10000) {
    fake.forget();
    going = fx.drawIntro(0.05f, t);
    ++calls;
    if (going) {
      EXPECT_EQ(fake.draws.size(), 100u);
    }
  }
  EXPECT_TRUE(fake.draws.empty()) << "the call that ends the intro draws nothing";
  return calls;
}

TEST_F(Spider, IntroEasesTowardTenAndIsCutOffAfterThreeSeconds) {
  // 16 ms frames reach 10 by the easing alone, well inside the bound.
  int expected = 0;
  for (float grow = 0; grow < 10.0f; ++expected) grow = (grow + 16 * 0.01f) * 0.99f;
  CGFxSpider slow;
  EXPECT_EQ(introCalls(slow, 16, fake), expected);
  EXPECT_LT(expected * 16, 3000);
  EXPECT_EQ(slow.grow, 10.0f);

  // Regression: with 10 ms frames the easing stalls below 10 and the intro never ended.
  CGFxSpider fast;
  EXPECT_EQ(introCalls(fast, 10, fake), 300);
  EXPECT_EQ(fast.grow, 10.0f);
  EXPECT_EQ(fast.vanish, 0.0f);

  // The bound is measured afresh for every intro.
  fast.grow = 0;
  EXPECT_EQ(introCalls(fast, 10, fake), 300);
}

TEST_F(Spider, IntroSwingsAlongTheDiagonal) {
  CGFxSpider fx;
  fake.forget();
  clockAt(0);
  fx.drawIntro(0.05f, 16);
  float grow = 0.16f * 0.99f;
  float d = 10.0f * sinSingle(10.0f - grow);
  EXPECT_NEAR(fake.draws[0].world._41, 5 + d, 1e-4);
  EXPECT_NEAR(fake.draws[0].world._42, d, 1e-4);
  EXPECT_NEAR(fake.draws[0].world._43, 10 + d, 1e-4);
}

TEST_F(Spider, OutroRemovesTheCubesInTwoSeconds) {
  CGFxSpider fx;
  fx.grow = 10;
  int calls = 0;
  bool going = true;
  while (going && calls < 1000) {
    fake.forget();
    going = fx.drawOutro(0.05f, 20);
    ++calls;
    if (going) {
      EXPECT_EQ(drawn(), 100u - calls);
    }
  }
  EXPECT_EQ(calls * 20, 2000);
  EXPECT_EQ(drawn(), 0u);
  EXPECT_EQ(fx.grow, 0.0f);

  device = nullptr;
  CGFxSpider headless;
  EXPECT_FALSE(headless.drawOutro(0.5f, 10));
  EXPECT_TRUE(headless.drawIntro(0.5f, 16)) << "the intro still times without a device";
}

}  // namespace
