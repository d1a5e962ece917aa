// The geometry the scene set-up creates and lends: filled buffers, the
// coloured vertex and the shared cube's tables. Effects make their own
// buffers with the same helpers.
#pragma once

#include "platform/d3d9.h"

// Position, then a 32-bit ARGB colour (D3DFVF_XYZ | D3DFVF_DIFFUSE).
struct CGColourVertex {
  float x, y, z;
  DWORD colour;
};

constexpr DWORD colourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// The scene's shared cube: 8 dark translucent corners and 12 triangles.
extern const CGColourVertex cubeVertices[8];
extern const WORD cubeIndices[36];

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
