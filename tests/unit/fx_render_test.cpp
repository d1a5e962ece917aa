// The effects drawn by the real device into a view-sized back buffer, confined
// to a glass by the stencil as the 3D frame does it, and read back.
#include <cmath>

#include "d3d9_fixture.h"
#include "fx/fx_cube_tunnel.h"
#include "fx/fx_list.h"
#include "gfx/device_state.h"
#include "player/player.h"

namespace {

constexpr int kWidth = 520, kHeight = 245;
// The glass in this test: everything else must stay as cleared.
constexpr int kLeft = 60, kTop = 20, kRight = 460, kBottom = 225;
constexpr D3DCOLOR kBackground = 0xFFC8C8C8u;  // grey 200

class FxRender : public D3d9Fixture {
 protected:
  CGPlayer record;
  IDirect3DVertexBuffer9* cubeVB = nullptr;
  IDirect3DIndexBuffer9* cubeIB = nullptr;

  void SetUp() override {
    open(kWidth, kHeight);
    ::device = device;
    record.stopped = false;
    player = &record;
    sceneStates();
    cubeVB = createFilledVertexBuffer(device, 128, colourFvf, cubeVertices, sizeof cubeVertices);
    cubeIB = createFilledIndexBuffer(device, 72, cubeIndices, sizeof cubeIndices);
    ASSERT_NE(cubeVB, nullptr);
    ASSERT_NE(cubeIB, nullptr);
  }
  void TearDown() override {
    destroyEffects();
    releaseBuffer(cubeVB);
    releaseBuffer(cubeIB);
    ::device = nullptr;
    player = nullptr;
    D3d9Fixture::TearDown();
  }

  // The scene's projection and lights.
  void sceneStates() {
    D3DMATRIX projection = {};
    projection._11 = 1.1374170f;
    projection._22 = 1.8660254f;
    projection._33 = 1000.0f / 999.0f;
    projection._34 = 1;
    projection._43 = -1000.0f / 999.0f;
    device->SetTransform(D3DTS_PROJECTION, &projection);
    D3DLIGHT9 lights[3] = {};
    lights[0].Type = D3DLIGHT_DIRECTIONAL;
    lights[0].Diffuse = {0.678431f, 0.752941f, 0.737255f, 0};
    lights[0].Direction = {1, 0, 1};
    lights[0].Range = 1000;
    lights[1].Type = D3DLIGHT_POINT;
    lights[1].Diffuse = {0.415686f, 0.466667f, 0.290196f, 0};
    lights[1].Position = {0, 0, 15};
    lights[1].Range = 10;
    lights[1].Attenuation0 = 0.3f;
    lights[2].Type = D3DLIGHT_POINT;
    lights[2].Diffuse = {1, 1, 1, 0};
    lights[2].Range = 1000;
    lights[2].Attenuation0 = 1;
    for (DWORD i = 0; i < 3; ++i) {
      device->SetLight(i, &lights[i]);
      device->LightEnable(i, TRUE);
    }
    device->SetRenderState(D3DRS_AMBIENT, 0x00B4B4B4u);
  }

  // Clears to grey, marks the glass in the stencil and leaves the states the
  // frame hands to the effect pass.
  void glass() {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, 1.0f, 0);
    device->BeginScene();
    plainStates();
    setMaskPassStates(device);
    device->SetTexture(0, nullptr);
    quad(kLeft, kTop, kRight, kBottom, 0xFF000000u);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  }

  bool inside(int x, int y) const { return x >= kLeft && x < kRight && y >= kTop && y < kBottom; }
  static bool grey(const CGPixel& p) { return p.r == 200 && p.g == 200 && p.b == 200; }
};

TEST_F(FxRender, EveryEffectShowsInsideTheGlassAndNothingOutside) {
  ASSERT_EQ(createEffects(cubeVB, cubeIB), 0);
  testingSetCounter(1000000000, 1800000000);  // 1.8 s on the effects' clock
  for (int index = 0; index < 6; ++index) {
    CGFx* fx = effects[index];
    // The intro in the background, then three normal frames on a fresh glass.
    int guard = 0;
    glass();
    while (fx->drawIntro(0.3f, 16) && ++guard < 1000) {
    }
    device->EndScene();
    glass();
    for (int frame = 0; frame < 3; ++frame) fx->drawFrame(0.3f, 16);
    device->EndScene();
    read();
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (grey(at(x, y))) continue;
        if (inside(x, y))
          ++changedInside;
        else
          ++changedOutside;
      }
    EXPECT_GT(changedInside, 200) << "effect " << index << " shows";
    EXPECT_EQ(changedOutside, 0) << "effect " << index << " stays in the glass";
  }
  testingRestoreCounter();
}

TEST_F(FxRender, TunnelCubeSquaresWhatLiesBehindIt) {
  CGFxCubeTunnel fx;
  fx.vertexBuffer = cubeVB;
  fx.indexBuffer = cubeIB;
  fx.approach = 100;
  // One cube straight ahead, 5 units away, unturned; the rest beyond the far plane.
  fx.cubes[50].position[2] = 5;
  glass();
  fx.drawFrame(0.05f, 10);
  device->EndScene();
  read();
  // Off the face diagonals, inside the front and back faces (both drawn, no
  // culling): each layer gives src² + dst² per channel, with src = 5.
  auto layer = [](double d) { return std::lround(25.0 / 255 + d * d / 255); };
  long want = layer(static_cast<double>(layer(200)));
  for (int dx : {10, -10}) {
    CGPixel p = at(260 + dx, 119);
    EXPECT_NEAR(p.r, want, 2) << dx;
    EXPECT_NEAR(p.g, want, 2) << dx;
    EXPECT_NEAR(p.b, want, 2) << dx;
  }
  // Between the solid (half-size 0.5) and the wire frame (0.6) nothing is drawn.
  EXPECT_TRUE(grey(at(260, 122 - 37)));
  EXPECT_TRUE(grey(at(10, 10)));
}

}  // namespace
