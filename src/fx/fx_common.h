// What the six effects share: the scratch values they build world matrices
// in, the lit vertex, and the clock they read. The scene set-up owns the
// device, the buffer helpers and the shared cube (gfx/scene_buffers.h).
#pragma once

#include <cstdint>

#include "fx/fx.h"
#include "fx/fx_math.h"
#include "gfx/scene_buffers.h"
#include "platform/d3d9.h"

// Position, normal, colour (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE).
struct CGLitVertex {
  float x, y, z;
  float nx, ny, nz;
  DWORD colour;
};

constexpr DWORD litFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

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

// The absolute clock in milliseconds (the frame clock's time base).
double fxNowMs();

// Thresholds the effects compare the music level with.
constexpr float levelSpin = 0.1f;
constexpr float levelLoud = 0.2f;
constexpr float levelFlip = 0.25f;
