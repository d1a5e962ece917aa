// One whole 3D frame's worth of device calls as the visualiser issues them:
// the full state before every draw, three view quads, 200 small cube draws,
// about 1,500 glyph draws from user memory, the buttons and the flash.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "platform/d3d9.h"
#include "platform/device_gl.h"

namespace {

// A pre-transformed vertex laid out as D3DFVF_XYZRHW | D3DFVF_TEX1 wants: six floats, 24 bytes,
// the stride given to SetStreamSource and DrawPrimitiveUP.
struct Rhw {
  float x, y, z, rhw, u, v;
};
// A vertex laid out as D3DFVF_XYZ | D3DFVF_DIFFUSE wants: three floats and a colour, 16 bytes, so
// the eight corners fill the 128-byte buffer.
struct Cube {
  float x, y, z;
  D3DCOLOR c;
};

// Fills a dynamic A8R8G8B8 texture with a checkerboard of 8-texel squares whose alpha is either
// 0xFF or 0x40, so the mask's alpha test has both outcomes to work on.
IDirect3DTexture9* makeTexture(IDirect3DDevice9* d, UINT w, UINT h) {
  IDirect3DTexture9* t = nullptr;
  d->CreateTexture(w, h, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr);
  D3DLOCKED_RECT r;
  t->LockRect(0, &r, nullptr, D3DLOCK_DISCARD);
  // Pitch is in bytes and may exceed w × 4, so each row starts at y × Pitch / 4 DWORDs; for
  // example x = 8, y = 0 gives 8 & 8 set (opaque white), while x = 8, y = 8 gives 0 (the
  // translucent grey).
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x)
      static_cast<DWORD*>(r.pBits)[y * (r.Pitch / 4) + x] = ((x ^ y) & 8) ? 0xFFFFFFFFu : 0x40808080u;
  t->UnlockRect(0);
  return t;
}

// Sets the whole text state before every glyph, as the frame does, so the benchmark pays each
// redundant state call.
void textStates(IDirect3DDevice9* d, D3DCOLOR colour) {
  d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  d->SetRenderState(D3DRS_TEXTUREFACTOR, colour);
  // Alpha is twice texture alpha times the factor's alpha, and colour is texture times factor, so
  // `colour` both tints and fades the glyph.
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
}

// Each iteration is one frame: mask and background quads, 200 cubes, 1,500 glyphs, the flash and
// the skin overlay, then Present.
void BM_Frame3D(benchmark::State& state) {
  // With no display named, SDL's offscreen driver is used; overwrite 0 keeps a driver the caller
  // already chose.
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p;
  std::memset(&p, 0, sizeof p);
  p.BackBufferWidth = 520;
  p.BackBufferHeight = 245;
  p.BackBufferFormat = D3DFMT_A8R8G8B8;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  IDirect3DDevice9* d = nullptr;
  if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &d) != D3D_OK) {
    state.SkipWithError("no 3D device");
    return;
  }
  IDirect3DTexture9* skin = makeTexture(d, 640, 480);
  IDirect3DTexture9* font = makeTexture(d, 340, 32);
  IDirect3DVertexBuffer9* quad = nullptr;
  // 96 bytes hold the four 24-byte corners of one triangle fan.
  d->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, D3DFVF_XYZRHW | D3DFVF_TEX1, D3DPOOL_MANAGED, &quad, nullptr);
  // The quad spans the 640 × 480 skin texture placed 64 left of and 91 above the back buffer's
  // origin, so the 520 × 245 view shows a part of it.
  Rhw fan[4] = {{-64, -91, 0.5f, 1, 0, 0}, {575, -91, 0.5f, 1, 1, 0}, {575, 389, 0.5f, 1, 1, 1}, {-64, 389, 0.5f, 1, 0, 1}};
  void* data = nullptr;
  quad->Lock(0, 0, &data, 0);
  std::memcpy(data, fan, sizeof fan);
  quad->Unlock();
  IDirect3DVertexBuffer9* cubeVB = nullptr;
  IDirect3DIndexBuffer9* cubeIB = nullptr;
  d->CreateVertexBuffer(128, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &cubeVB, nullptr);
  // 72 bytes are the 36 16-bit indices below: two triangles for each of the cube's six faces.
  d->CreateIndexBuffer(72, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &cubeIB, nullptr);
  const Cube corners[8] = {{-1, -1, -1, 0x80050505u}, {-1, 1, -1, 0x80050505u}, {1, 1, -1, 0x80050505u},
                           {1, -1, -1, 0x80050505u},  {-1, -1, 1, 0x80050505u}, {1, -1, 1, 0x80050505u},
                           {1, 1, 1, 0x80050505u},    {-1, 1, 1, 0x80050505u}};
  const WORD indices[36] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 0, 3, 5, 5, 4, 0,
                            3, 2, 6, 6, 5, 3, 2, 1, 7, 7, 6, 2, 1, 0, 4, 4, 7, 1};
  cubeVB->Lock(0, 0, &data, 0);
  std::memcpy(data, corners, sizeof corners);
  cubeVB->Unlock();
  cubeIB->Lock(0, 0, &data, 0);
  std::memcpy(data, indices, sizeof indices);
  cubeIB->Unlock();
  D3DMATRIX projection = {};
  projection._11 = 1.1374170f;
  projection._22 = 1.8660254f;
  projection._33 = 1.001001f;
  // _34 = 1 copies view z into w, so the cube draws are divided by their depth.
  projection._34 = 1;
  projection._43 = -1.001001f;
  d->SetTransform(D3DTS_PROJECTION, &projection);

  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // Colour, depth (to 1.0) and stencil (to 0) are cleared together, and the mask pass relies on
    // stencil starting at 0.
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x00FFFF00u, 1.0f, 0);
    d->BeginScene();
    // Mask, then background.
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Blending with ZERO and ONE leaves the colour untouched: this pass writes only stencil.
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // Only texels with alpha above 127 pass, so INCR raises the stencil just where the mask is
    // opaque.
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAREF, 127);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    d->SetTexture(0, skin);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    d->SetStreamSource(0, quad, 0, 24);
    d->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    // The reference is left at its default 0, so the background reaches only pixels the mask pass
    // incremented.
    d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    // 200 cube draws, each after its own world matrix and the full state.
    for (int i = 0; i < 200; ++i) {
      d->SetRenderState(D3DRS_LIGHTING, FALSE);
      // The first 100 cubes are wireframe and the rest solid, so both fill paths are timed.
      d->SetRenderState(D3DRS_FILLMODE, i < 100 ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
      d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR);
      d->SetTexture(0, nullptr);
      d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
      d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
      d->SetStreamSource(0, cubeVB, 0, 16);
      d->SetIndices(cubeIB);
      D3DMATRIX world = {};
      world._11 = world._22 = world._33 = world._44 = 1;
      // x depends on the frame count, so every cube's world matrix changes from frame to frame; z
      // runs from 20 to 119.5.
      world._41 = std::sin(i * 0.3f + frame * 0.01f) * 8;
      world._42 = std::cos(i * 0.2f) * 4;
      world._43 = 20.0f + i * 0.5f;
      d->SetTransform(D3DTS_WORLD, &world);
      d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12);
    }
    // About 1,500 glyphs, the state set again before each.
    d->SetTexture(0, font);
    for (int g = 0; g < 1500; ++g) {
      // Nine glyphs in ten are opaque; the rest take alpha g % 100, for example g = 95 gives
      // 0x5FC6CED0.
      textStates(d, g % 100 < 90 ? 0xFFC6CED0u : static_cast<D3DCOLOR>((g % 100) << 24) | 0xC6CED0u);
      // 74 glyphs share each 12-pixel row, so g = 74 starts the second row at y = 12.
      float x = static_cast<float>((g * 7) % 520), y = static_cast<float>((g / 74) * 12 % 245);
      // The half-pixel shift lines pre-transformed texels up with pixels; each glyph is 7 × 16
      // pixels over a small slice of the font texture.
      Rhw v[4] = {{x - 0.5f, y - 0.5f, 0, 1, 0.1f, 0},
                  {x + 6.5f, y - 0.5f, 0, 1, 0.12f, 0},
                  {x + 6.5f, y + 15.5f, 0, 1, 0.12f, 0.5f},
                  {x - 0.5f, y + 15.5f, 0, 1, 0.1f, 0.5f}};
      // Vertices come from user memory on every call, as the visualiser's glyphs do, not from a
      // buffer.
      d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Rhw));
    }
    // Flash, then the frame overlay.
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    // The factor is black with alpha 0x64, selected for both colour and alpha; with
    // SRCCOLOR/DESTCOLOR blending the flash darkens what lies beneath it.
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x64000000u);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    d->SetTexture(0, nullptr);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    d->SetStreamSource(0, quad, 0, 24);
    d->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    // Stencil EQUAL against 0 draws the opaque skin only outside the mask, over everything drawn
    // inside it.
    d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTexture(0, skin);
    d->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }
  // The texture, streams and indices are unbound before their release, so the device holds no
  // references to them.
  d->SetTexture(0, nullptr);
  d->SetStreamSource(0, nullptr, 0, 0);
  d->SetIndices(nullptr);
  skin->Release();
  font->Release();
  quad->Release();
  cubeVB->Release();
  cubeIB->Release();
  d->Release();
  d3d->Release();
}
BENCHMARK(BM_Frame3D)->Unit(benchmark::kMillisecond);

// Showing a finished picture in a view window made without GL: read back and
// copied into the window's surface.
SDL_Window* benchWindow = nullptr;
// Ignores its argument and returns the one benchmark window, whatever HWND the device passes.
SDL_Window* benchLookup(HWND) { return benchWindow; }

void BM_PresentIntoWindow(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  // The window is made without SDL_WINDOW_OPENGL, which is the case this benchmark times.
  benchWindow = SDL_CreateWindow("view", 0, 0, 520, 245, SDL_WINDOW_HIDDEN);
  d3dSetWindowLookup(benchLookup);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p;
  std::memset(&p, 0, sizeof p);
  p.BackBufferWidth = 520;
  p.BackBufferHeight = 245;
  p.EnableAutoDepthStencil = TRUE;
  // The SDL_Window pointer itself stands as the HWND, which benchLookup hands back.
  p.hDeviceWindow = reinterpret_cast<HWND>(benchWindow);
  IDirect3DDevice9* d = nullptr;
  if (!benchWindow || d3d->CreateDevice(0, D3DDEVTYPE_HAL, p.hDeviceWindow, 0, &p, &d) != D3D_OK) {
    state.SkipWithError("no 3D device");
  } else {
    for (auto _ : state) {
      d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0);
      d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    d->Release();
  }
  d3d->Release();
  // The lookup is cleared only after the device is released, and before the window it returns is
  // destroyed.
  d3dSetWindowLookup(nullptr);
  if (benchWindow) SDL_DestroyWindow(benchWindow);
  benchWindow = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PresentIntoWindow)->Unit(benchmark::kMillisecond);

}  // namespace
