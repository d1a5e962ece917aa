// The cube tunnel on the recording device: its states and passes, sizes and
// spin by level, drift, intro and outro.
#include "fx/fx_cube_tunnel.h"

#include "fx_test_support.h"

namespace {

// Makes one vertex buffer of 128 bytes (8 vertices at the 16-byte stride the frame test expects)
// and one index buffer of 72 bytes (12 triangles of 3 indices, 2 bytes each) on the fake. It names
// them so the call log shows cubeVB and cubeIB, then clears their creation calls so each test's
// log starts empty.
struct CubeTunnel : FxTest {
  FakeVertexBuffer* vb = nullptr;
  FakeIndexBuffer* ib = nullptr;
  void SetUp() override {
    FxTest::SetUp();
    IDirect3DVertexBuffer9* v;
    IDirect3DIndexBuffer9* i;
    fake.CreateVertexBuffer(128, 0, 0, 0, &v, nullptr);
    fake.CreateIndexBuffer(72, 0, 0, 0, &i, nullptr);
    vb = static_cast<FakeVertexBuffer*>(v);
    ib = static_cast<FakeIndexBuffer*>(i);
    fake.names[vb] = "cubeVB";
    fake.names[ib] = "cubeIB";
    fake.forget();
  }
  // Each fake buffer deletes itself when its count reaches zero, which lowers liveBuffers again.
  void TearDown() override {
    vb->Release();
    ib->Release();
    FxTest::TearDown();
  }
  void lend(CGFxCubeTunnel& fx) {
    fx.vertexBuffer = vb;
    fx.indexBuffer = ib;
  }
};

TEST_F(CubeTunnel, ConstructionLeavesTheCubesFarAwayAndMakesNoBuffer) {
  CGFxCubeTunnel fx;
  // liveBuffers counts every fake buffer still alive, so 2 means the constructor created none of
  // its own.
  EXPECT_EQ(fake.liveBuffers, 2);  // only the two lent ones
  EXPECT_EQ(fx.device, &fake);
  EXPECT_FALSE(fx.seeded);
  EXPECT_EQ(fx.approach, 0.0f);
  for (const CGPlacement& cube : fx.cubes) EXPECT_EQ(cube.position[2], 99999.0f);
}

TEST_F(CubeTunnel, FrameSetsItsStatesInOrderThenWireAndSolidPasses) {
  CGFxCubeTunnel fx;
  lend(fx);
  fx.drawFrame(0.05f, 10);
  const std::vector<std::string> head = {
      rs(D3DRS_LIGHTING, FALSE), rs(D3DRS_FILLMODE, D3DFILL_SOLID), rs(D3DRS_CULLMODE, D3DCULL_NONE),
      rs(D3DRS_ZENABLE, FALSE), rs(D3DRS_ZWRITEENABLE, TRUE), rs(D3DRS_ALPHABLENDENABLE, TRUE),
      tss(D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), rs(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR),
      rs(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR), "texture 0 none", tss(D3DTSS_COLOROP, D3DTOP_SELECTARG1),
      tss(D3DTSS_COLORARG1, D3DTA_DIFFUSE), fvf(D3DFVF_XYZ | D3DFVF_DIFFUSE), "stream 0 cubeVB 0 16",
      "indices cubeIB", rs(D3DRS_FILLMODE, D3DFILL_WIREFRAME)};
  ASSERT_GE(fake.calls.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(fake.calls.begin(), fake.calls.begin() + head.size()), head);
  // Each of the 100 cubes is drawn twice, as an indexed list of 12 triangles over 8 vertices: all
  // wireframe draws first, then all solid ones.
  ASSERT_EQ(drawn(), 200u);
  for (int i = 0; i < 200; ++i) {
    const FakeDraw& d = fake.draws[i];
    EXPECT_EQ(d.fill, i < 100 ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    EXPECT_TRUE(d.indexed);
    EXPECT_EQ(d.type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(d.vertices, 8u);
    EXPECT_EQ(d.count, 12u);
  }
  // After the 200 draws the fill mode is set back to solid for whatever draws next.
  EXPECT_EQ(fake.calls[head.size() + 200], rs(D3DRS_FILLMODE, D3DFILL_SOLID));
}

// Wire and solid scales are read from the draws of cube 7 in each pass. Up to level 0.1 there is
// no spin; at 0.15 and 0.2 spin is 0.1; at 0.3 both scales grow by 0.1. A halted row at 0.9 gives
// the same values as the lowest levels.
TEST_F(CubeTunnel, SizesAndSpinFollowTheLevel) {
  struct Row {
    float level;
    bool halted;
    float wire, solid, spin;
  } rows[] = {
      {0.05f, false, 0.6f, 0.5f, 0.0f}, {0.1f, false, 0.6f, 0.5f, 0.0f}, {0.15f, false, 0.6f, 0.5f, 0.1f},
      {0.2f, false, 0.6f, 0.5f, 0.1f},  {0.3f, false, 0.7f, 0.6f, 0.1f}, {0.9f, true, 0.6f, 0.5f, 0.0f},
  };
  for (const Row& row : rows) {
    CGFxCubeTunnel fx;
    lend(fx);
    record.paused = row.halted;
    fake.forget();
    // A known start angle, so that the spin added by one frame can be read off z while x stays
    // unchanged.
    fx.cubes[7].angles = {0.25f, 0.25f, 0.25f};
    fx.drawFrame(row.level, 10);
    // Draw 7 is cube 7 in the wire pass and draw 107 is the same cube in the solid pass.
    EXPECT_NEAR(scaleOf(fake.draws[7].world), row.wire, 1e-5) << row.level;
    EXPECT_NEAR(scaleOf(fake.draws[107].world), row.solid, 1e-5) << row.level;
    EXPECT_FLOAT_EQ(fx.cubes[7].angles.z, 0.25f + row.spin) << row.level;
    EXPECT_FLOAT_EQ(fx.cubes[7].angles.x, 0.25f);
  }
}

// Cube i moves i * level * 0.005 nearer each frame. At level 0.4, cube 10 goes from 50 to 49.98.
// Cube 99 starts at -4.9 and moves 0.198 to -5.098, which is past -5.
TEST_F(CubeTunnel, CubesDriftByTheirIndexAndAreSentBackOncePast) {
  CGFxCubeTunnel fx;
  lend(fx);
  for (int i = 0; i < 100; ++i) fx.cubes[i].position[2] = 50;
  fx.cubes[99].position[2] = -4.9f;
  // Fixes the generator so that the respawn values below are the first two draws from state 1.
  randomState = 1;
  fx.drawFrame(0.4f, 10);
  EXPECT_EQ(fx.cubes[0].position[2], 50.0f) << "cube 0 never moves";
  EXPECT_FLOAT_EQ(fx.cubes[10].position[2], 50.0f - 10 * 0.4f * 0.005f);
  EXPECT_FLOAT_EQ(fx.cubes[98].position[2], 50.0f - 98 * 0.4f * 0.005f);
  // Cube 99 was drawn where it stood, then passed -5 and got z first, then its angle.
  EXPECT_FLOAT_EQ(fake.draws[199].world._43, -4.9f - 100.0f);
  // Respawn z lies between 100 and 110. The angle lies between -3.5 and 3.5 and puts the cube on
  // an ellipse of half-widths 3 and 2.
  float z = 41.0f / 32767.0f * 10.0f + 100.0f;
  float a = 18467.0f / 32767.0f * 7.0f - 3.5f;
  EXPECT_FLOAT_EQ(fx.cubes[99].position[2], z);
  EXPECT_FLOAT_EQ(fx.cubes[99].position[0], 3.0f * sinSingle(a));
  EXPECT_FLOAT_EQ(fx.cubes[99].position[1], 2.0f * cosSingle(a));
  EXPECT_FLOAT_EQ(fx.cubes[99].angles.y, a);

  // While halted, the level passed in (0.9) is replaced by 0.01, so cube 40 moves only 0.002.
  CGFxCubeTunnel halted;
  lend(halted);
  halt();
  for (CGPlacement& cube : halted.cubes) cube.position[2] = 50;
  halted.drawFrame(0.9f, 10);
  EXPECT_FLOAT_EQ(halted.cubes[40].position[2], 50.0f - 40 * 0.01f * 0.005f) << "halted: level 0.01";
}

// After 100 calls of 10 the approach reaches 100. Only the 100th call returns false, and it draws
// nothing. The 1000 bound only stops a loop that never ends.
TEST_F(CubeTunnel, IntroLastsOneSecondAndItsLastCallDrawsNothing) {
  CGFxCubeTunnel fx;
  lend(fx);
  randomState = 1;
  int calls = 0;
  bool going = true;
  while (going && calls < 1000) {
    fake.forget();
    going = fx.drawIntro(0.05f, 10);
    ++calls;
    if (going) {
      ASSERT_EQ(drawn(), 200u);
      // Drawn nearer by what is left of the intro.
      EXPECT_NEAR(fake.draws[0].world._43, fx.cubes[0].position[2] - (100.0f - fx.approach), 1e-3);
    }
  }
  EXPECT_EQ(calls, 100);
  EXPECT_EQ(drawn(), 0u);
  EXPECT_EQ(fx.approach, 100.0f);
  EXPECT_TRUE(fx.seeded);
  // Seeding drew z then the angle for each cube, cube 0 first.
  EXPECT_FLOAT_EQ(fx.cubes[0].position[2], 41.0f / 32767.0f * 100.0f);
  for (const CGPlacement& cube : fx.cubes) {
    EXPECT_GE(cube.position[2], -5.0f);
    EXPECT_LE(cube.position[2], 100.0f);
  }
}

// With an outro that never finishes, the 1000 bound ends the loop. Every call clears seeded.
TEST_F(CubeTunnel, OutroLetsTheCubesFallUntilCubeZeroIsDown) {
  CGFxCubeTunnel fx;
  lend(fx);
  fx.approach = 100;
  fx.seeded = true;
  for (CGPlacement& cube : fx.cubes) cube.position[1] = 1.0f;
  int calls = 0;
  bool going = true;
  while (going && calls < 1000) {
    fake.forget();
    going = fx.drawOutro(0.05f, 10);
    ++calls;
    EXPECT_FALSE(fx.seeded);
  }
  // From y = 1 down to -10 at 0.1 a frame; the last call draws nothing.
  EXPECT_NEAR(calls, 110, 1);
  EXPECT_EQ(drawn(), 0u);
  EXPECT_EQ(fx.approach, 0.0f);
  EXPECT_LT(fx.cubes[99].position[1], fx.cubes[1].position[1]) << "cube 99 falls fastest";
}

// The effect takes its device when it is constructed. With none, nothing reaches the fake's log,
// yet the intro still counts its 100 calls and the outro ends on its first call.
TEST_F(CubeTunnel, WithoutADeviceNothingIsDrawnButTheIntroStillTimes) {
  device = nullptr;
  CGFxCubeTunnel fx;
  fx.drawFrame(0.5f, 10);
  int calls = 1;
  while (fx.drawIntro(0.5f, 10)) ++calls;
  EXPECT_EQ(calls, 100);
  EXPECT_FALSE(fx.drawOutro(0.5f, 10));
  EXPECT_FALSE(fx.seeded);
  EXPECT_TRUE(fake.calls.empty());
}

}  // namespace
