// The Direct3D device and the scene set-up: every surface the frames draw
// with, built in a fixed order; in GDI mode only the GDI surfaces and the fonts.
#pragma once

#include <cstdint>

#include "platform/d3d9.h"

extern IDirect3D9* direct3D;
extern D3DPRESENT_PARAMETERS presentParams;
extern D3DMATRIX projection;
extern IDirect3DVertexBuffer9* viewQuadVB;  // a skin-sized texture laid over the view
extern IDirect3DVertexBuffer9* buttonsVB;   // transport and repeat quads, written every frame
extern IDirect3DVertexBuffer9* cubeVB;
extern IDirect3DIndexBuffer9* cubeIB;

// The artwork's textures (3D mode only).
extern IDirect3DTexture9* skinTexture;
extern IDirect3DTexture9* maskTexture;
extern IDirect3DTexture9* playlistFontTexture;
extern IDirect3DTexture9* commentFontTexture;
extern IDirect3DTexture9* transportTexture;
extern IDirect3DTexture9* repeatTexture;

// Pre-transformed vertex with one texture set (D3DFVF_XYZRHW | D3DFVF_TEX1).
struct CGScreenVertex {
  float x, y, z, rhw;
  float u, v;
};
constexpr DWORD screenFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

// 0 when the Direct3D device is made, -1 when it cannot be.
std::int32_t createDevice();
// 0, or -1 when an image, a surface, a texture or a buffer cannot be made or
// the first picture cannot be shown.
std::int32_t setUpScene();
// Releases the Direct3D resources the set-up made (before a reset, at shutdown).
void releaseDeviceResources();
// Releases the device and the Direct3D object (shutdown).
void releaseDevice();

// The projection of the scene: left-handed, near 1, far 1000, drawn wider
// than square pixels would draw it.
D3DMATRIX sceneProjection();
