// A small device drawing offscreen (SDL's offscreen driver over EGL when no
// display is named), with helpers to draw quads and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d9.h"
#include "platform/testing.h"
#include "visual/frame.h"

// Channels of one pixel as ints in 0–255, kept apart so expectNear can compare each with its own
// tolerance.
struct CGPixel {
  int a, r, g, b;
};

// Splits a D3DCOLOR (0xAARRGGBB) into its channels: 0x80FF0060 gives a 0x80, r 0xFF, g 0 and b
// 0x60.
inline CGPixel pixelOf(D3DCOLOR c) {
  return {static_cast<int>(c >> 24), static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
          static_cast<int>(c & 0xFF)};
}

// Checks the four channels one by one, each failure labelled with what and the channel, so one
// call can report up to four failures.
inline void expectNear(const CGPixel& got, const CGPixel& want, int tolerance, const char* what) {
  EXPECT_NEAR(got.a, want.a, tolerance) << what << " alpha";
  EXPECT_NEAR(got.r, want.r, tolerance) << what << " red";
  EXPECT_NEAR(got.g, want.g, tolerance) << what << " green";
  EXPECT_NEAR(got.b, want.b, tolerance) << what << " blue";
}

// Pre-transformed vertex with a colour and one texture set.
struct CGTestVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
// Matches CGTestVertex field for field: four position floats, the DWORD colour, then one u, v
// pair, 28 bytes a vertex; the struct and the format must change together.
constexpr DWORD kTestFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class D3d9Fixture : public ::testing::Test {
 public:
  // The last setenv argument 0 keeps any SDL_VIDEODRIVER already set; with DISPLAY set nothing
  // changes.
  static void useOffscreenVideo() {
    // Without a display, draw through EGL with no X server at all.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }

  // Every field not set here stays zero from the memset, so no device window is named; the D24S8
  // depth buffer is what gives the stencil tests their stencil bits.
  static D3DPRESENT_PARAMETERS params(int w, int h) {
    D3DPRESENT_PARAMETERS p;
    std::memset(&p, 0, sizeof p);
    p.BackBufferWidth = static_cast<UINT>(w);
    p.BackBufferHeight = static_cast<UINT>(h);
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    return p;
  }

 protected:
  // Size of the current back buffer; read() and at() use it, and only open() changes it.
  int width = 16;
  int height = 16;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  // Last read-back, four bytes a pixel, filled by read(); at() indexes it directly, so coordinates
  // must lie inside width × height and read() must come after the draw.
  std::vector<unsigned char> pixels;

  void SetUp() override { open(16, 16); }

  // Closes any device first, so a test may call open() again for a new size or a fresh creation
  // state; a failed ASSERT returns from open() early with device null. The final opaque black
  // clear, with depth 1 and stencil 0, is the start every test relies on.
  void open(int w, int h) {
    close();
    useOffscreenVideo();
    width = w;
    height = h;
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p = params(w, h);
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                &device),
              D3D_OK);
    testingKeepGlLibrariesLoaded();
    clear(0xFF000000u);
  }

  // Expects the device's own Release to bring its count to 0; both pointers are nulled so close()
  // can run twice, as open() and TearDown() both call it.
  void close() {
    if (device) {
      EXPECT_EQ(device->Release(), 0u);
    }
    device = nullptr;
    if (d3d) d3d->Release();
    d3d = nullptr;
  }

  void TearDown() override { close(); }

  // Clears colour, depth to 1.0 and stencil together; depth 1.0 is what lets depth-tested quads
  // below z 1 draw after a clear.
  void clear(D3DCOLOR colour, DWORD stencil = 0) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, colour, 1.0f, stencil);
  }

  // Everything off that would stand between a vertex colour and the pixel.
  void plainStates() {
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }

  // Draws a pre-transformed rectangle as a two-triangle fan, top-left, top-right, bottom-right,
  // bottom-left, all at rhw 1; by default the texture coordinates span the whole texture. The FVF
  // is set each time, so quad() can follow draws in other formats.
  void quad(float x0, float y0, float x1, float y1, D3DCOLOR colour, float z = 0.5f, float u0 = 0, float v0 = 0,
            float u1 = 1, float v1 = 1) {
    CGTestVertex v[4] = {{x0, y0, z, 1, colour, u0, v0},
                         {x1, y0, z, 1, colour, u1, v0},
                         {x1, y1, z, 1, colour, u1, v1},
                         {x0, y1, z, 1, colour, u0, v1}};
    device->SetFVF(kTestFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(CGTestVertex)), D3D_OK);
  }

  void fullQuad(D3DCOLOR colour, float z = 0.5f) {
    quad(0, 0, static_cast<float>(width), static_cast<float>(height), colour, z);
  }

  // A texture filled by `texel(x, y)` (ARGB).
  template <class F>
  IDirect3DTexture9* texture(int w, int h, F texel, D3DPOOL pool = D3DPOOL_DEFAULT) {
    // One level only, and dynamic so that LockRect with DISCARD is allowed; if creation fails the
    // EXPECT records it and null is returned.
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(device->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8,
                                    pool, &t, nullptr),
              D3D_OK);
    if (!t) return nullptr;
    D3DLOCKED_RECT locked;
    EXPECT_EQ(t->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    for (int y = 0; y < h; ++y) {
      // Rows step by the locked Pitch, which may be wider than w × 4 bytes.
      DWORD* row = reinterpret_cast<DWORD*>(static_cast<unsigned char*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < w; ++x) row[x] = texel(x, y);
    }
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    return t;
  }

  void read() {
    // Sized from the current width and height and zeroed first, so a read after open() at a new
    // size holds no pixels from the old one.
    pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    ASSERT_TRUE(testingReadBackBuffer(device, pixels.data()));
  }

  CGPixel at(int x, int y) const {
    // Bytes come as blue, green, red, alpha, and row y starts y × width pixels in.
    const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[3], p[2], p[1], p[0]};
  }

  // Repacks into 0xAARRGGBB so results compare directly with D3DCOLOR literals.
  D3DCOLOR colourAt(int x, int y) const {
    CGPixel p = at(x, y);
    return D3DCOLOR_ARGB(p.a, p.r, p.g, p.b);
  }
};
