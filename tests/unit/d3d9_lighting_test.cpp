// Lighting of the 3D device when no material is ever set, read back and
// compared with the fixed-function formulas worked out by hand.
#include <cmath>

#include "d3d9_fixture.h"

namespace {

int sat(double v) { return v >= 255.0 ? 255 : static_cast<int>(std::lround(v)); }

class D3d9Lighting : public D3d9Fixture {};

// ---- lighting with no material ever set ----

struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR colour;
};

D3DLIGHT9 directional() {
  D3DLIGHT9 l = {};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {0.678431f, 0.752941f, 0.737255f, 0};
  l.Direction = {1, 0, 1};
  l.Range = 1000;
  return l;
}

D3DLIGHT9 pointLight(float z, float range, float attenuation0, float r, float g, float b) {
  D3DLIGHT9 l = {};
  l.Type = D3DLIGHT_POINT;
  l.Diffuse = {r, g, b, 0};
  l.Position = {0, 0, z};
  l.Range = range;
  l.Attenuation0 = attenuation0;
  return l;
}

TEST_F(D3d9Lighting, LightingTable) {
  const D3DCOLOR vertex = 0x80C06030u;
  const double vr = 0xC0 / 255.0, vg = 0x60 / 255.0, vb = 0x30 / 255.0;
  auto lit = [&](double kr, double kg, double kb) {
    return CGPixel{0x80, sat(255 * vr * kr), sat(255 * vg * kg), sat(255 * vb * kb)};
  };
  const double k0 = std::sqrt(0.5);  // light 0 meets a normal of (0, 0, −1) at 45 degrees
  // Point light 1 at (0, 0, 15), range 10, attenuation 1 / 0.3; the triangle's
  // corners lie on a circle of radius r at z = 10, normal (0, 0, 1).
  auto point1 = [&](double r) {
    double d = std::sqrt(25 + r * r);
    double k = 5 / d / 0.3;
    return lit(0.415686 * k, 0.466667 * k, 0.290196 * k);
  };
  const struct {
    const char* name;
    int lights;  // bit 0: light 0, bit 1: light 1, bit 2: light 2
    float radius;
    float normalZ;
    float scale;
    DWORD ambient;
    CGPixel want;
  } cases[] = {
      {"no light: black, vertex alpha kept", 0, 3, -1, 1, 0, {0x80, 0, 0, 0}},
      {"ambient adds nothing without a material", 0, 3, -1, 1, 0x00B4B4B4u, {0x80, 0, 0, 0}},
      {"directional", 1, 3, -1, 1, 0, lit(0.678431 * k0, 0.752941 * k0, 0.737255 * k0)},
      {"directional from behind", 1, 3, 1, 1, 0, {0x80, 0, 0, 0}},
      {"point inside its range", 2, 8, 1, 1, 0, point1(8)},
      {"point beyond its range", 2, 9, 1, 1, 0, {0x80, 0, 0, 0}},
      {"point near", 2, 3, 1, 1, 0, point1(3)},
      // Light 2 at the origin, attenuation 1; the normal faces it.
      {"point at the eye", 4, 3, -1, 1, 0, lit(10 / std::sqrt(109.0), 10 / std::sqrt(109.0), 10 / std::sqrt(109.0))},
      {"all three", 7, 3, -1, 1, 0,
       lit(0.678431 * k0 + 10 / std::sqrt(109.0), 0.752941 * k0 + 10 / std::sqrt(109.0),
           0.737255 * k0 + 10 / std::sqrt(109.0))},
      // Normals go through the inverse transpose and are not renormalised: a
      // world scale of 2 halves them.
      {"scaled world", 1, 1.5f, -1, 2, 0, lit(0.678431 * k0 / 2, 0.752941 * k0 / 2, 0.737255 * k0 / 2)},
  };
  D3DMATRIX projection = {};
  projection._11 = projection._22 = 1;
  projection._33 = 1000.0f / 999.0f;
  projection._34 = 1;
  projection._43 = -1000.0f / 999.0f;
  for (const auto& c : cases) {
    open(16, 16);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    D3DLIGHT9 lights[3] = {directional(), pointLight(15, 10, 0.3f, 0.415686f, 0.466667f, 0.290196f),
                           pointLight(0, 1000, 1, 1, 1, 1)};
    for (DWORD i = 0; i < 3; ++i) {
      device->SetLight(i, &lights[i]);
      device->LightEnable(i, (c.lights >> i) & 1);
    }
    D3DMATRIX world = {};
    world._11 = world._22 = world._33 = c.scale;
    world._44 = 1;
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetRenderState(D3DRS_AMBIENT, c.ambient);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    LitVertex v[3];
    for (int i = 0; i < 3; ++i) {
      double a = 2 * M_PI * i / 3 + M_PI / 2;
      float r = c.radius / c.scale;
      v[i] = {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), 10.0f / c.scale,
              0, 0, c.normalZ, vertex};
    }
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3D_OK);
    read();
    expectNear(at(8, 8), c.want, 2, c.name);
  }
}

// The wave text: lit, without normals or colours, drawn through a stage that
// selects the texture alone, shows the texture unchanged.
TEST_F(D3d9Lighting, LitTexturedTextIgnoresTheLighting) {
  IDirect3DTexture9* t = texture(1, 1, [](int, int) { return 0xC0D0D8DAu; });
  D3DMATRIX projection = {};
  projection._11 = projection._22 = 1;
  projection._33 = 1000.0f / 999.0f;
  projection._34 = 1;
  projection._43 = -1000.0f / 999.0f;
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTexture(0, t);
  struct {
    float x, y, z, u, v;
  } v[4] = {{-40, 40, 20, 0, 0}, {40, 40, 20, 1, 0}, {40, -40, 20, 1, 1}, {-40, -40, 20, 0, 1}};
  device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]), D3D_OK);
  read();
  EXPECT_EQ(colourAt(8, 8), 0xC0D0D8DAu);
  device->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(D3d9Lighting, UnlitAndPretransformedKeepTheVertexColour) {
  plainStates();
  device->SetRenderState(D3DRS_LIGHTING, TRUE);  // ignored for pre-transformed vertices
  fullQuad(0x7F123456u);
  read();
  EXPECT_EQ(colourAt(4, 4), 0x7F123456u);
  // A format without colour draws opaque white.
  struct {
    float x, y, z, rhw;
  } v[3] = {{0, 0, 0.5f, 1}, {16, 0, 0.5f, 1}, {0, 16, 0.5f, 1}};
  device->SetFVF(D3DFVF_XYZRHW);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
  read();
  EXPECT_EQ(colourAt(2, 2), 0xFFFFFFFFu);
}

}  // namespace
