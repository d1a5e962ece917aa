// The spinning cubes on the recording device: lit faces, offsets and sizes,
// direction flips on loud frames, the halt.
#include "fx/fx_spin_cubes.h"

#include <cmath>

#include "fx_test_support.h"

namespace {

struct SpinCubes : FxTest {};

// The 36 vertices are six faces of two triangles each; 36 vertices of 28 bytes make the 1008 bytes
// created.
TEST_F(SpinCubes, LitCubeHasFaceNormals) {
  CGFxSpinCubes fx;
  EXPECT_EQ(fake.calls[0], "createVB 1008 8 82 1");
  const CGLitVertex* v = static_cast<FakeVertexBuffer*>(fx.vertexBuffer)->as<CGLitVertex>();
  for (int face = 0; face < 6; ++face) {
    for (int k = 0; k < 6; ++k) {
      const CGLitVertex& p = v[6 * face + k];
      // Every corner of a face lies on the face's plane along its normal.
      EXPECT_EQ(p.x * p.nx + p.y * p.ny + p.z * p.nz, 1.0f) << face << " " << k;
      EXPECT_EQ(p.colour, 0x80969696u);
    }
  }
  // Vertex 24 opens face 4, the face at x = -1 with its normal along -x.
  EXPECT_EQ(v[24].x, -1.0f);
  EXPECT_EQ(v[24].z, 1.0f);
  EXPECT_EQ(v[24].nx, -1.0f);
  int live = fake.liveBuffers;
  { CGFxSpinCubes other; }
  EXPECT_EQ(fake.liveBuffers, live);
}

// Neither has a sequence of its own: each returns false on its first call and sends no device
// calls.
TEST_F(SpinCubes, NoIntroOrOutroOfItsOwn) {
  CGFxSpinCubes fx;
  fake.forget();
  EXPECT_FALSE(fx.drawIntro(0.5f, 10));
  EXPECT_FALSE(fx.drawOutro(0.5f, 10));
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(SpinCubes, OffsetsSizesAndStates) {
  CGFxSpinCubes fx;
  fake.forget();
  fx.drawFrame(0.05f, 10);
  // Cube i is offset by turns[i] half-turns; the gaps between neighbours grow by 0.2 from 1.1.
  const double turns[10] = {0, 1.1, 2.4, 3.9, 5.6, 7.5, 9.6, 11.9, 14.4, 17.1};
  float phase = 0.05f / 10.0f + 0.01f;
  EXPECT_FLOAT_EQ(fx.phase, phase);
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(fx.cubes[i].angles.x, turns[i] * 3.14159265358979 + phase, 2e-5) << i;
    EXPECT_FLOAT_EQ(fx.cubes[i].scale[1], 1.05f + 0.25f) << "quiet: 1 + 6 level";
    EXPECT_EQ(fx.cubes[i].position[0], 2.5f);
    EXPECT_EQ(fx.cubes[i].position[2], 8.0f);
  }
  // Cubes 1 and 9 differ by whole turns: the same orientation.
  ASSERT_EQ(drawn(), 10u);
  // Worked: 17.1 - 1.1 = 16 half-turns, which is 8 whole turns, so the rows of their matrices
  // agree.
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(fake.draws[1].world.m[0][j], fake.draws[9].world.m[0][j], 1e-4);
  EXPECT_EQ(fake.calls[0], rs(D3DRS_LIGHTING, TRUE));
  const std::vector<std::string> perCube = {
      "light 2 1", rs(D3DRS_LIGHTING, TRUE), rs(D3DRS_FILLMODE, D3DFILL_SOLID), rs(D3DRS_CULLMODE, D3DCULL_CCW),
      rs(D3DRS_ALPHABLENDENABLE, TRUE), rs(D3DRS_ZENABLE, TRUE), tss(D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),
      rs(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR), rs(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR),
      tss(D3DTSS_COLOROP, D3DTOP_SELECTARG1), tss(D3DTSS_COLORARG1, D3DTA_DIFFUSE),
      fvf(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE), "stream 0 buffer 0 28", "transform 256",
      "draw 4 0 12"};
  EXPECT_EQ(std::vector<std::string>(fake.calls.begin() + 1, fake.calls.begin() + 1 + perCube.size()), perCube);
  // Worked: 15 calls per cube, beginning with the light, gives 1 + 10 × 15 = 151.
  EXPECT_EQ(fake.calls.size(), 1 + 10 * perCube.size());

  fx.drawFrame(0.2f, 10);
  EXPECT_FLOAT_EQ(fx.cubes[0].scale[0], 2.0f) << "above 0.1: 1 + 5 level";
}

TEST_F(SpinCubes, LoudFramesFlipTheDirectionAndHaltStandsStillWhenReversed) {
  CGFxSpinCubes fx;
  fx.drawFrame(0.3f, 10);
  EXPECT_EQ(fx.direction, -1.0f);
  // Worked: 0.3 / 10 = 0.03 taken backwards plus 0.01 forwards leaves -0.02.
  EXPECT_FLOAT_EQ(fx.phase, -0.03f + 0.01f);
  fx.drawFrame(0.3f, 10);
  // A second loud frame flips the direction back, so each loud frame toggles it.
  EXPECT_EQ(fx.direction, 1.0f);

  halt();
  fx.phase = 1;
  fx.drawFrame(0.9f, 10);
  // Worked: the halted level 0.1 gives 0.1 / 10 + 0.01 = 0.02, and scale 1 + 6 × 0.1 = 1.6.
  EXPECT_FLOAT_EQ(fx.phase, 1.02f) << "halted: level 0.1";
  EXPECT_FLOAT_EQ(fx.cubes[0].scale[0], 1.6f);
  fx.direction = -1;
  fx.drawFrame(0.9f, 10);
  // Reversed, the -0.01 from the level cancels the +0.01, so the phase does not move.
  EXPECT_NEAR(fx.phase, 1.02f, 1e-6) << "reversed, the halted tumble stands still";
}

TEST_F(SpinCubes, WrappedPhaseDrawsTheSamePicture) {
  CGFxSpinCubes fx;
  fx.phase = static_cast<float>(twoPi) - 0.005f;
  fx.drawFrame(0.05f, 10);
  EXPECT_LT(fx.phase, 0.1f);
  double a = twoPi - 0.005 + 0.015;  // cube 0 has no offset
  CGTransform t;
  const float p[3] = {2.5f, 0, 8};
  const float s[3] = {1.3f, 1.3f, 1.3f};
  float af = static_cast<float>(a);
  setTransformScaled(t, {af, af, af}, p, s);
  D3DMATRIX expected;
  toWorldMatrix(t, expected);
  // Only the upper 3 × 3 block, which holds rotation and scale, is compared.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(fake.draws[0].world.m[i][j], expected.m[i][j], 1e-4);
}

// Without a device no vertex buffer is made and a frame leaves the phase at 0.
TEST_F(SpinCubes, WithoutADeviceNothingChanges) {
  device = nullptr;
  CGFxSpinCubes fx;
  fx.drawFrame(0.5f, 10);
  EXPECT_EQ(fx.phase, 0.0f);
  EXPECT_EQ(fx.vertexBuffer, nullptr);
}

}  // namespace
