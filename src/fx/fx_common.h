// What the six effects share: the scratch values they build world matrices
// in, the cube's vertex and index tables, buffer creation, and the halt state
// and clocks they read. The scene set-up owns the device; effects only use it.
#pragma once

#include <cstdint>

#include "fx/fx.h"
#include "fx/fx_math.h"
#include "platform/d3d9.h"

// Position, then a 32-bit ARGB colour (D3DFVF_XYZ | D3DFVF_DIFFUSE).
struct CGColourVertex {
  float x, y, z;
  DWORD colour;
};

// Position, normal, colour (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE).
struct CGLitVertex {
  float x, y, z;
  float nx, ny, nz;
  DWORD colour;
};

constexpr DWORD colourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD litFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

// The scene's shared cube: 8 dark translucent corners and 12 triangles.
extern const CGColourVertex cubeVertices[8];
extern const WORD cubeIndices[36];

// Scratch values of every effect; they carry nothing between frames except
// where the star field keeps its outro marker in them.
struct CGFxScratch {
  float position[3];
  CGAngles angles;
  float scale[3];
  CGTransform transform;
  D3DMATRIX matrix;

  CGFxScratch();
  // Fills the transform, builds the matrix and sets it as the world matrix.
  void placeUniform(IDirect3DDevice9* device, const CGAngles& a, const float p[3], float s);
  void placeScaled(IDirect3DDevice9* device, const CGAngles& a, const float p[3], const float s[3]);
};

// Managed, write-only buffers filled once with `bytes` of `data` (the rest of
// the buffer zeroed); null when the device cannot make or lock them.
IDirect3DVertexBuffer9* createFilledVertexBuffer(IDirect3DDevice9* device, UINT length, DWORD fvf,
                                                 const void* data, UINT bytes);
IDirect3DIndexBuffer9* createFilledIndexBuffer(IDirect3DDevice9* device, UINT length, const void* data,
                                               UINT bytes);

template <typename T>
void releaseBuffer(T*& buffer) {
  if (buffer) {
    buffer->Release();
    buffer = nullptr;
  }
}

// The absolute clock in milliseconds (the frame clock's time base).
double fxNowMs();

// Thresholds the effects compare the music level with.
constexpr float levelSpin = 0.1f;
constexpr float levelLoud = 0.2f;
constexpr float levelFlip = 0.25f;
