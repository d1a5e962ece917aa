// The list of six effects: their order, a failed buffer, the cycle at any frame
// time and a reset during an outro.
#include "fx/fx_list.h"

#include <typeinfo>

#include "fx/fx_cube_tunnel.h"
#include "fx/fx_sphere.h"
#include "fx/fx_spider.h"
#include "fx/fx_spin_cube.h"
#include "fx/fx_spin_cubes.h"
#include "fx/fx_stars.h"
#include "fx_test_support.h"

namespace {

struct FxList : FxTest {
  IDirect3DVertexBuffer9* cubeVB = nullptr;
  IDirect3DIndexBuffer9* cubeIB = nullptr;
  void SetUp() override {
    FxTest::SetUp();
    fake.CreateVertexBuffer(128, 0, 0, 0, &cubeVB, nullptr);
    fake.CreateIndexBuffer(72, 0, 0, 0, &cubeIB, nullptr);
  }
  void TearDown() override {
    destroyEffects();
    cubeVB->Release();
    cubeIB->Release();
    EXPECT_EQ(fake.liveBuffers, 0) << "every effect released what it made";
    FxTest::TearDown();
  }
};

TEST_F(FxList, SixEffectsInTheirFixedOrderWithTheCubeLent) {
  ASSERT_EQ(createEffects(cubeVB, cubeIB), 0);
  ASSERT_EQ(effects.count, 6);
  EXPECT_EQ(typeid(*effects[0]), typeid(CGFxCubeTunnel));
  EXPECT_EQ(typeid(*effects[1]), typeid(CGFxSpinCube));
  EXPECT_EQ(typeid(*effects[2]), typeid(CGFxStars));
  EXPECT_EQ(typeid(*effects[3]), typeid(CGFxSphere));
  EXPECT_EQ(typeid(*effects[4]), typeid(CGFxSpider));
  EXPECT_EQ(typeid(*effects[5]), typeid(CGFxSpinCubes));
  auto* tunnel = static_cast<CGFxCubeTunnel*>(effects[0]);
  auto* spinCube = static_cast<CGFxSpinCube*>(effects[1]);
  EXPECT_EQ(tunnel->vertexBuffer, cubeVB);
  EXPECT_EQ(tunnel->indexBuffer, cubeIB);
  EXPECT_EQ(spinCube->vertexBuffer, cubeVB);
  EXPECT_EQ(spinCube->indexBuffer, cubeIB);

  // A second set-up replaces all six by fresh ones.
  CGFx* old = effects[3];
  static_cast<CGFxSphere*>(old)->sink = 5;
  ASSERT_EQ(createEffects(cubeVB, cubeIB), 0);
  ASSERT_EQ(effects.count, 6);
  EXPECT_EQ(static_cast<CGFxSphere*>(effects[3])->sink, 0.0f);
}

TEST_F(FxList, ABufferThatCannotBeMadeFailsTheSetUpAndLeavesNoEntry) {
  fake.failCreation = true;
  EXPECT_EQ(createEffects(cubeVB, cubeIB), -1);
  EXPECT_EQ(effects.count, 0);
  EXPECT_EQ(effects.items, nullptr);

  device = nullptr;
  EXPECT_EQ(createEffects(cubeVB, cubeIB), -1) << "no device, no effects";
  EXPECT_EQ(effects.count, 0);
}

// Plays the disk's effect cycle at a fixed frame time, with a tune change after
// `normal` frames of each effect, and returns the frames each intro took.
std::vector<int> cycle(float t, int normal, int rounds) {
  std::int32_t effectIndex = 0;
  bool introPending = true, switchEffect = false;
  std::vector<int> introFrames;
  for (int round = 0; round < rounds; ++round) {
    int frames = 0;
    while (introPending && frames < 100000) {
      runEffectPass(effectIndex, introPending, switchEffect, 0.3f, t);
      ++frames;
    }
    introFrames.push_back(frames);
    for (int i = 0; i < normal; ++i) {
      runEffectPass(effectIndex, introPending, switchEffect, 0.3f, t);
      if (i == normal / 2) {
        for (int change = 0; change < 5; ++change)
          if (!introPending && !switchEffect) switchEffect = true;
      }
      if (switchEffect) break;
    }
    int guard = 0;
    while (switchEffect && ++guard < 100000) runEffectPass(effectIndex, introPending, switchEffect, 0.3f, t);
    EXPECT_EQ(effectIndex, (round + 1) % 6);
  }
  return introFrames;
}

TEST_F(FxList, TheDiskCyclesThroughAllSixAtAnyFrameTime) {
  ASSERT_EQ(createEffects(cubeVB, cubeIB), 0);
  std::vector<int> tenMs = cycle(10, 4, 7);
  // Tunnel 1 s, spinning cube 3 s, stars one call, sphere 3 s, spider cut off at 3 s, cubes one call.
  EXPECT_EQ(tenMs, (std::vector<int>{100, 300, 1, 300, 300, 1, 100}));
  std::vector<int> sixteenMs = cycle(16, 4, 6);
  EXPECT_LT(sixteenMs[4], 3000 / 16) << "16 ms frames end the spider by its easing";
}

TEST_F(FxList, AResetDuringAnOutroContinuesItOnTheFreshEffect) {
  ASSERT_EQ(createEffects(cubeVB, cubeIB), 0);
  std::int32_t effectIndex = 0;
  bool introPending = true, switchEffect = false;
  while (introPending) runEffectPass(effectIndex, introPending, switchEffect, 0.3f, 10);
  switchEffect = true;
  for (int i = 0; i < 5; ++i) runEffectPass(effectIndex, introPending, switchEffect, 0.3f, 10);
  // The scene set-up after a reset rebuilds the list and sets the intro flag.
  ASSERT_EQ(createEffects(cubeVB, cubeIB), 0);
  introPending = true;
  int frames = 0;
  while (switchEffect && frames < 1000) {
    runEffectPass(effectIndex, introPending, switchEffect, 0.3f, 10);
    ++frames;
  }
  // The fresh tunnel's cube 0 falls from y = 0 to -10 at 0.1 a frame.
  EXPECT_NEAR(frames, 100, 1);
  EXPECT_EQ(effectIndex, 1);
  EXPECT_TRUE(introPending);
}

}  // namespace
