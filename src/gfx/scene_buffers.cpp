// The scene's buffer helpers and the shared cube's tables.
#include "gfx/scene_buffers.h"

#include <cstring>

// Eight corners of a cube from -1 to 1, each the same near-black colour with alpha 0x80 of 0xFF.
const CGColourVertex cubeVertices[8] = {
    {-1, -1, -1, 0x80050505u}, {-1, 1, -1, 0x80050505u}, {1, 1, -1, 0x80050505u},
    {1, -1, -1, 0x80050505u},  {-1, -1, 1, 0x80050505u}, {1, -1, 1, 0x80050505u},
    {1, 1, 1, 0x80050505u},    {-1, 1, 1, 0x80050505u},
};

// Two triangles a face, six faces; 16-bit indices to match the D3DFMT_INDEX16 buffer.
const WORD cubeIndices[36] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 0, 3, 5, 5, 4, 0,
                              3, 2, 6, 6, 5, 3, 2, 1, 7, 7, 6, 2, 1, 0, 4, 4, 7, 1};

namespace {

// Writes the data, zero beyond it, into a new buffer; releases the buffer when it cannot be locked.
template <typename Buffer>
Buffer* fill(Buffer* buffer, UINT length, const void* data, UINT bytes) {
  // Locking offset 0 and size 0 locks the whole buffer; the copy assumes bytes is no more than
  // length.
  void* target = nullptr;
  if (FAILED(buffer->Lock(0, 0, &target, 0)) || !target) {
    // On a failed lock the new buffer is released, so the caller gets null and nothing is left
    // behind.
    buffer->Release();
    return nullptr;
  }
  std::memset(target, 0, length);
  std::memcpy(target, data, bytes);
  buffer->Unlock();
  return buffer;
}

}  // namespace

// Managed-pool buffers keep a system copy, so unlike the default-pool textures they survive a
// device reset.
IDirect3DVertexBuffer9* createFilledVertexBuffer(IDirect3DDevice9* device, UINT length, DWORD fvf,
                                                 const void* data, UINT bytes) {
  IDirect3DVertexBuffer9* buffer = nullptr;
  if (FAILED(device->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &buffer,
                                        nullptr)) ||
      !buffer)
    return nullptr;
  return fill(buffer, length, data, bytes);
}

IDirect3DIndexBuffer9* createFilledIndexBuffer(IDirect3DDevice9* device, UINT length, const void* data,
                                               UINT bytes) {
  IDirect3DIndexBuffer9* buffer = nullptr;
  if (FAILED(device->CreateIndexBuffer(length, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                       &buffer, nullptr)) ||
      !buffer)
    return nullptr;
  return fill(buffer, length, data, bytes);
}
