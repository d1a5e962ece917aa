// Textures, vertex and index buffers of the GL device. Buffers live in system
// memory (GL reads them as client arrays); a texture keeps a system copy that
// LockRect hands out and UnlockRect sends to GL.
#include <cstring>
#include <new>

#include "platform/device_gl_internal.h"

template <class Interface>
CGGlResource<Interface>::CGGlResource(CGGlDevice* owner, D3DPOOL p) : device(owner), pool(p) {
  device->AddRef();
  device->resourceCreated(pool);
}

template <class Interface>
CGGlResource<Interface>::~CGGlResource() = default;

template <class Interface>
ULONG CGGlResource<Interface>::Release() {
  if (refs == 0) return 0;
  ULONG left = --refs;
  if (left > 0) return left;
  CGGlDevice* owner = device;
  owner->resourceReleased(pool);
  // Still bound: the device lets go of it when it binds something else.
  if (binds == 0) {
    dropGl();
    delete this;
  }
  owner->Release();
  return 0;
}

template <class Interface>
void CGGlResource<Interface>::unbind() {
  if (binds > 0) --binds;
  if (binds == 0 && refs == 0) {
    dropGl();
    delete this;
  }
}

template <class Interface>
HRESULT CGGlResource<Interface>::GetDevice(IDirect3DDevice9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  device->AddRef();
  *out = device;
  return D3D_OK;
}

template class CGGlResource<IDirect3DTexture9>;
template class CGGlResource<IDirect3DVertexBuffer9>;
template class CGGlResource<IDirect3DIndexBuffer9>;

// Only managed and system-memory textures keep a copy of their pixels: one in
// the default pool lives in GL alone, and a lock reads it back.
CGGlTexture::CGGlTexture(CGGlDevice* owner, D3DPOOL p, UINT w, UINT h, D3DFORMAT f)
    : CGGlResource(owner, p), width(w), height(h), format(f) {
  if (pool != D3DPOOL_DEFAULT) pixels.resize(byteSize());
  device->liveTextures.push_back(this);
}

CGGlTexture::~CGGlTexture() {
  std::vector<CGGlTexture*>& live = device->liveTextures;
  for (std::size_t i = 0; i < live.size(); ++i)
    if (live[i] == this) {
      live[i] = live.back();
      live.pop_back();
      break;
    }
}

void CGGlTexture::dropGl() {
  if (name && device->makeCurrent()) {
    device->flush();
    glDeleteTextures(1, &name);
    // Forget the binding: GL may hand the same name out again.
    for (CGGlUnitCache& u : device->cache.unit)
      if (u.texture == name) u.texture = ~0u;
  }
  name = 0;
}

// Binds the GL texture to the active unit, making it if there is none.
void CGGlTexture::bindForTransfer() {
  if (!name) {
    glGenTextures(1, &name);
    minFilter = magFilter = wrapS = wrapT = -1;
    stored = false;
  }
  int unit = device->cache.activeUnit < 0 ? 0 : device->cache.activeUnit;
  device->gl.activeTexture(GL_TEXTURE0 + unit);
  device->cache.activeUnit = unit;
  glBindTexture(GL_TEXTURE_2D, name);
  device->cache.unit[unit].texture = name;
}

bool CGGlTexture::upload() {
  if (!device->makeCurrent()) return false;
  device->flush();
  ++device->uploads;
  static std::uint64_t uploadCount = 0;
  contents = ++uploadCount;
  bindForTransfer();
  const void* data = pixels.empty() ? nullptr : pixels.data();
  std::vector<std::uint8_t> opaque;
  if (data && format == D3DFMT_X8R8G8B8) {
    // The unused byte of X8R8G8B8 reads as opaque.
    opaque = pixels;
    for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 0xFF;
    data = opaque.data();
  }
  const GLsizei w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
  // Storage is made once; later uploads write into it.
  if (!stored)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, data);
  else if (data)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, data);
  stored = glGetError() == GL_NO_ERROR;
  if (pool == D3DPOOL_DEFAULT) std::vector<std::uint8_t>().swap(pixels);
  return stored;
}

HRESULT CGGlTexture::LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) {
  if (level != 0 || !out || rect || locked) return D3DERR_INVALIDCALL;
  if (pixels.empty()) {
    pixels.resize(byteSize());
    // Without DISCARD the lock shows what the texture holds.
    if (!(flags & D3DLOCK_DISCARD) && stored && device->makeCurrent()) {
      device->flush();
      bindForTransfer();
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }
  }
  out->Pitch = static_cast<INT>(width * 4);
  out->pBits = pixels.data();
  locked = true;
  return D3D_OK;
}

HRESULT CGGlTexture::UnlockRect(UINT level) {
  if (level != 0 || !locked) return D3DERR_INVALIDCALL;
  locked = false;
  if (!upload()) return D3DERR_DRIVERINTERNALERROR;
  return D3D_OK;
}

HRESULT CGGlVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
  if (!data) return D3DERR_INVALIDCALL;
  if (offset > bytes.size() || size > bytes.size() - offset) return D3DERR_INVALIDCALL;
  *data = bytes.data() + offset;
  return D3D_OK;
}

HRESULT CGGlIndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
  if (!data) return D3DERR_INVALIDCALL;
  if (offset > bytes.size() || size > bytes.size() - offset) return D3DERR_INVALIDCALL;
  *data = bytes.data() + offset;
  return D3D_OK;
}

HRESULT CGGlDevice::CreateTexture(UINT w, UINT h, UINT levels, DWORD, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** out, HANDLE*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (w == 0 || h == 0 || levels > 1 || (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) ||
      pool > D3DPOOL_SCRATCH)
    return D3DERR_INVALIDCALL;
  if (w > static_cast<UINT>(maxTextureSize) || h > static_cast<UINT>(maxTextureSize)) return D3DERR_INVALIDCALL;
  CGGlTexture* made = new (std::nothrow) CGGlTexture(this, pool, w, h, format);
  if (!made) return E_OUTOFMEMORY;
  if (!made->upload()) {
    made->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = made;
  return D3D_OK;
}

HRESULT CGGlDevice::CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                       HANDLE*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (length == 0 || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  CGGlVertexBuffer* made = new (std::nothrow) CGGlVertexBuffer(this, pool, length);
  if (!made) return E_OUTOFMEMORY;
  *out = made;
  return D3D_OK;
}

HRESULT CGGlDevice::CreateIndexBuffer(UINT length, DWORD, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** out, HANDLE*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (length == 0 || pool > D3DPOOL_SCRATCH || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  CGGlIndexBuffer* made = new (std::nothrow) CGGlIndexBuffer(this, pool, length, format);
  if (!made) return E_OUTOFMEMORY;
  *out = made;
  return D3D_OK;
}
