// The scene set-up in 3D mode with the real device: projection, lights and
// states, the geometry buffers, the textures from the artwork and the effects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/windows.h"
#include "d3d9_fixture.h"
#include "fx/fx.h"
#include "fx/fx_cube_tunnel.h"
#include "fx/fx_sphere.h"
#include "fx/fx_spider.h"
#include "fx/fx_spin_cube.h"
#include "fx/fx_spin_cubes.h"
#include "fx/fx_stars.h"
#include "gfx/artwork.h"
#include "gfx/device_state.h"
#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "gfx/scene.h"
#include "gfx/scene_buffers.h"
#include "gfx/screen_state.h"
#include "platform/testing.h"
#include "scene_fixture.h"

namespace {

// Adds two readers that copy device memory out, so tests can compare it byte for byte with the
// tables and artwork it came from.
struct Scene3D : SceneFixture {
  // Locks the whole buffer (offset 0 and size 0 mean all of it), copies the first count items of
  // T, then unlocks. The caller must not ask for more items than the buffer holds.
  template <typename T, typename Buffer>
  static std::vector<T> contents(Buffer* buffer, size_t count) {
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::vector<T> items(static_cast<const T*>(data), static_cast<const T*>(data) + count);
    buffer->Unlock();
    return items;
  }

  // Copies texture level 0 row by row, because the locked pitch may exceed width times four. The
  // result is width × height × 4 tightly packed bytes that line up with the decoded artwork.
  static std::vector<std::uint8_t> texels(IDirect3DTexture9* texture, int width, int height) {
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
      std::memcpy(&bytes[static_cast<size_t>(y) * width * 4],
                  static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch, static_cast<size_t>(width) * 4);
    texture->UnlockRect(0);
    return bytes;
  }
};

// Only chosen entries are checked. The 1 at row 2, column 3 and the 0 at row 3, column 3 make the
// output w equal to the view depth, the perspective form.
TEST_F(Scene3D, ProjectionLightsAndStates) {
  D3DMATRIX m;
  ASSERT_EQ(device->GetTransform(D3DTS_PROJECTION, &m), D3D_OK);
  struct Entry {
    int row, col;
    float value;
  };
  for (const Entry& e : {Entry{0, 0, 1.1374170f}, Entry{1, 1, 1.8660254f}, Entry{2, 3, 1.0f}, Entry{3, 3, 0.0f},
                         Entry{0, 1, 0.0f}, Entry{3, 0, 0.0f}})
    EXPECT_FLOAT_EQ(m.m[e.row][e.col], e.value) << e.row << "," << e.col;
  std::uint32_t bits;
  // The bits of _33 are copied out with memcpy and compared exactly, a stricter test than the
  // float comparison above.
  std::memcpy(&bits, &m._33, 4);
  EXPECT_EQ(bits, 0x3F8020CDu);
  // With _43 equal to -_33, depth 1 gives 1·_33 + _43 = 0.
  EXPECT_EQ(m._43, -m._33);
  // Depth 1 lands on 0 and depth 1000 on 1 after the divide.
  EXPECT_NEAR((1 * m._33 + m._43) / 1, 0.0, 1e-6);
  EXPECT_NEAR((1000 * m._33 + m._43) / 1000, 1.0, 1e-6);

  // After set-up, the lighting render state is off even though three lights are configured and
  // enabled, as the next test shows.
  DWORD value = 0;
  device->GetRenderState(D3DRS_AMBIENT, &value);
  EXPECT_EQ(value, 0x00B4B4B4u);
  device->GetRenderState(D3DRS_LIGHTING, &value);
  EXPECT_EQ(value, static_cast<DWORD>(FALSE));
}

// Each light is compared field by field with exact float equality, so the stored values must match
// the table bit for bit.
TEST_F(Scene3D, ThreeLightsOnAndNoMore) {
  struct Light {
    D3DLIGHTTYPE type;
    float r, g, b;
    D3DVECTOR position, direction;
    float range, attenuation0;
  };
  const Light want[3] = {
      {D3DLIGHT_DIRECTIONAL, 0.678431f, 0.752941f, 0.737255f, {0, 0, 0}, {1, 0, 1}, 1000, 0},
      {D3DLIGHT_POINT, 0.415686f, 0.466667f, 0.290196f, {0, 0, 15}, {0, 0, 0}, 10, 0.3f},
      {D3DLIGHT_POINT, 1, 1, 1, {0, 0, 0}, {0, 0, 0}, 1000, 1},
  };
  for (DWORD i = 0; i < 3; ++i) {
    D3DLIGHT9 got;
    ASSERT_EQ(device->GetLight(i, &got), D3D_OK) << i;
    const Light& w = want[i];
    EXPECT_EQ(got.Type, w.type) << i;
    EXPECT_EQ(got.Diffuse.r, w.r) << i;
    EXPECT_EQ(got.Diffuse.g, w.g) << i;
    EXPECT_EQ(got.Diffuse.b, w.b) << i;
    // Diffuse alpha is zero on every light.
    EXPECT_EQ(got.Diffuse.a, 0.0f) << i;
    // Neither specular nor ambient light: the scene's ambient comes from the render state.
    for (const D3DCOLORVALUE& c : {got.Specular, got.Ambient})
      EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0) << i;
    EXPECT_TRUE(got.Position.x == w.position.x && got.Position.y == w.position.y && got.Position.z == w.position.z)
        << i;
    EXPECT_TRUE(got.Direction.x == w.direction.x && got.Direction.y == w.direction.y &&
                got.Direction.z == w.direction.z)
        << i;
    EXPECT_EQ(got.Range, w.range) << i;
    EXPECT_EQ(got.Attenuation0, w.attenuation0) << i;
    EXPECT_EQ(got.Attenuation1, 0.0f) << i;
    EXPECT_EQ(got.Attenuation2, 0.0f) << i;
    BOOL on = FALSE;
    ASSERT_EQ(device->GetLightEnable(i, &on), D3D_OK) << i;
    EXPECT_TRUE(on) << i;
  }
  D3DLIGHT9 none;
  // Index 3 was never set, so the device reports an invalid call; this is how the test shows no
  // fourth light exists.
  EXPECT_EQ(device->GetLight(3, &none), D3DERR_INVALIDCALL) << "no fourth light";
}

// The quad spans x from -64 to 575 and y from -91 to 389, the skin shifted by the view offset of
// 64 and 91. The last two fields of each vertex run 0 to 1 around the corners.
TEST_F(Scene3D, BuffersHoldTheSkinQuadAndTheCube) {
  // Skin pixel (64, 91) on back-buffer pixel (0, 0); the right edge one short.
  const CGScreenVertex quad[4] = {
      {-64, -91, 0.5f, 1, 0, 0}, {575, -91, 0.5f, 1, 1, 0}, {575, 389, 0.5f, 1, 1, 1}, {-64, 389, 0.5f, 1, 0, 1}};
  std::vector<CGScreenVertex> got = contents<CGScreenVertex>(viewQuadVB, 4);
  // memcmp compares raw bytes, so every float must match the table bit for bit.
  EXPECT_EQ(std::memcmp(got.data(), quad, sizeof quad), 0);
  std::vector<CGColourVertex> corners = contents<CGColourVertex>(cubeVB, 8);
  EXPECT_EQ(std::memcmp(corners.data(), cubeVertices, sizeof cubeVertices), 0);
  // Checking corner 6's colour by value pins the table itself, not only its copy into the buffer.
  EXPECT_EQ(corners[6].colour, 0x80050505u);
  // 36 indices make 12 triangles, two for each face of the cube.
  std::vector<WORD> indices = contents<WORD>(cubeIB, 36);
  EXPECT_EQ(std::memcmp(indices.data(), cubeIndices, sizeof cubeIndices), 0);
  ASSERT_NE(buttonsVB, nullptr);
}

TEST_F(Scene3D, TexturesFromTheArtwork) {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  ASSERT_EQ(loadArtwork(artworkSkin, &pixels, &width, &height), 0);
  std::vector<std::uint8_t> skin = texels(skinTexture, width, height);
  // The skin texture must hold the decoded bytes unchanged, alpha not multiplied in.
  EXPECT_EQ(std::memcmp(skin.data(), pixels, skin.size()), 0) << "straight alpha, as decoded";
  std::free(pixels);

  ASSERT_EQ(loadArtwork(artworkMask, &pixels, &width, &height), 0);
  std::vector<std::uint8_t> mask = texels(maskTexture, width, height);
  // Samples every 331st pixel. All four channels of the texel must equal the decoded mask's first
  // byte at that pixel, so one channel is spread into colour and alpha.
  for (size_t i = 0; i < mask.size(); i += 4 * 331)
    for (int k = 0; k < 4; ++k) ASSERT_EQ(mask[i + k], pixels[i]) << i;
  std::free(pixels);

  ASSERT_EQ(loadArtwork(artworkTransport, &pixels, &width, &height), 0);
  std::vector<std::uint8_t> transport = texels(transportTexture, width, height);
  int cleared = 0;
  // A decoded pixel whose red byte is 255 counts as background and must end up with alpha 0; every
  // other pixel keeps its decoded alpha. At least one pixel must have been cleared.
  for (size_t i = 0; i < transport.size(); i += 4) {
    bool background = pixels[i + 2] == 255;
    cleared += background;
    ASSERT_EQ(transport[i + 3], background ? 0 : pixels[i + 3]) << i;
  }
  EXPECT_GT(cleared, 0);
  std::free(pixels);

  for (IDirect3DTexture9* t : {playlistFontTexture, commentFontTexture, repeatTexture}) EXPECT_NE(t, nullptr);
}

// Runs the checks twice. Between runs the device resources are released and the scene is set up
// again, so the second pass sees a freshly built list of six effects.
TEST_F(Scene3D, SixEffectsInOrderAndAllNewOnTheNextRun) {
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(effects.count, 6);
    // dynamic_cast confirms the concrete type at each slot. The tunnel and the spinning cube must
    // draw from the scene's own cube buffers, not from copies.
    auto* tunnel = dynamic_cast<CGFxCubeTunnel*>(effects[0]);
    auto* spinCube = dynamic_cast<CGFxSpinCube*>(effects[1]);
    ASSERT_NE(tunnel, nullptr);
    ASSERT_NE(spinCube, nullptr);
    EXPECT_EQ(tunnel->vertexBuffer, cubeVB);
    EXPECT_EQ(tunnel->indexBuffer, cubeIB);
    EXPECT_EQ(spinCube->vertexBuffer, cubeVB);
    EXPECT_NE(dynamic_cast<CGFxStars*>(effects[2]), nullptr);
    EXPECT_NE(dynamic_cast<CGFxSphere*>(effects[3]), nullptr);
    EXPECT_NE(dynamic_cast<CGFxSpider*>(effects[4]), nullptr);
    EXPECT_NE(dynamic_cast<CGFxSpinCubes*>(effects[5]), nullptr);
    // The second run replaces every resource; the leak check sees the old ones go.
    releaseDeviceResources();
    ASSERT_EQ(setUpScene(), 0);
  }
}

}  // namespace
