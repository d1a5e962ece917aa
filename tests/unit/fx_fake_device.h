// A recording stand-in for the 3D device, for tests of the effects: it keeps
// every state call in order, a snapshot of each draw, and real buffer memory.
#pragma once

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/d3d9.h"

// Owns real memory for an effect to lock and fill. Each instance adds one to the counter it is
// given on creation and subtracts one on deletion, so a test can see leaks.
template <typename Base>
class FakeBuffer : public Base {
 public:
  // The 0xCD fill makes any byte the effect never wrote stand apart from zeros.
  FakeBuffer(UINT length, int* live) : bytes(length, 0xCD), live(live) { ++*live; }
  ULONG AddRef() override { return ++references; }
  // The count starts at 1 for the creator's reference. Deletion happens only here, since the
  // destructor is protected.
  ULONG Release() override {
    ULONG left = --references;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetDevice(IDirect3DDevice9**) override { return E_FAIL; }
  // Each lock is counted and gets the bytes from the offset on; the length and flags are not read.
  HRESULT Lock(UINT offset, UINT, void** data, DWORD) override {
    ++locks;
    *data = bytes.data() + offset;
    return D3D_OK;
  }
  HRESULT Unlock() override { return D3D_OK; }
  // Lets a test read what the effect wrote as an array of T.
  template <typename T>
  const T* as() const {
    return reinterpret_cast<const T*>(bytes.data());
  }

  std::vector<unsigned char> bytes;
  int locks = 0;
  ULONG references = 1;
  int* live;

 protected:
  ~FakeBuffer() override { --*live; }
};

typedef FakeBuffer<IDirect3DVertexBuffer9> FakeVertexBuffer;
typedef FakeBuffer<IDirect3DIndexBuffer9> FakeIndexBuffer;

struct FakeDraw {
  D3DPRIMITIVETYPE type;
  bool indexed;
  UINT start;  // first vertex, or first index
  UINT count;  // primitives
  UINT vertices;
  D3DMATRIX world;
  // The D3DRS_FILLMODE value at the draw, or 0 if it was never set, because the map's operator[]
  // inserts 0.
  DWORD fill;
  IDirect3DVertexBuffer9* stream;
  IDirect3DIndexBuffer9* indices;
  std::vector<unsigned char> streamBytes;  // the vertex buffer's content at the draw, if small
};

// Its lifetime belongs to the test, so AddRef and Release only return 1. Setters store the value
// and append one line of text to calls. Each draw also stores a FakeDraw with the transform, fill
// mode, buffers and vertex bytes current at that moment.
class FakeDevice : public IDirect3DDevice9 {
 public:
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT TestCooperativeLevel() override { return D3D_OK; }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3D_OK; }
  HRESULT GetDeviceCaps(D3DCAPS9*) override { return D3D_OK; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
  HRESULT BeginScene() override { return D3D_OK; }
  HRESULT EndScene() override { return D3D_OK; }
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return D3D_OK; }

  // Logged as "rs <state> <value>", both as plain numbers.
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    renderStates[state] = value;
    return log("rs " + std::to_string(state) + " " + std::to_string(value));
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
    *value = renderStates[state];
    return D3D_OK;
  }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    // Stored by type alone, so two stages overwrite each other here, while the log keeps the
    // stage.
    stageStates[type] = value;
    return log("tss " + std::to_string(stage) + " " + std::to_string(type) + " " + std::to_string(value));
  }
  HRESULT SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) override { return D3D_OK; }
  // Only whether a texture is bound is logged, not which one.
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
    return log("texture " + std::to_string(stage) + (texture ? " some" : " none"));
  }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    // Only the world matrix is kept. GetTransform returns it whatever state is asked for.
    if (state == D3DTS_WORLD) world = *matrix;
    return log("transform " + std::to_string(state));
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX* matrix) override {
    *matrix = world;
    return D3D_OK;
  }
  HRESULT SetLight(DWORD, const D3DLIGHT9*) override { return D3D_OK; }
  HRESULT LightEnable(DWORD index, BOOL enable) override {
    return log("light " + std::to_string(index) + " " + std::to_string(enable));
  }
  HRESULT GetLight(DWORD, D3DLIGHT9*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetMaterial(const D3DMATERIAL9*) override { return D3D_OK; }
  HRESULT SetFVF(DWORD fvf) override { return log("fvf " + std::to_string(fvf)); }
  // The buffer is remembered for the draws that follow and for their snapshots.
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override {
    this->stream = buffer;
    return log("stream " + std::to_string(stream) + " " + name(buffer) + " " + std::to_string(offset) + " " +
               std::to_string(stride));
  }
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override {
    indices = buffer;
    return log("indices " + name(buffer));
  }
  // A plain draw records 0 vertices and no index buffer.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override {
    draws.push_back({type, false, startVertex, primitiveCount, 0, world, renderStates[D3DRS_FILLMODE], stream,
                     nullptr, snapshot()});
    return log("draw " + std::to_string(type) + " " + std::to_string(startVertex) + " " +
               std::to_string(primitiveCount));
  }
  // The start index is stored as start. The base and minimum index appear only in the log.
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT minIndex, UINT numVertices,
                               UINT startIndex, UINT primitiveCount) override {
    draws.push_back({type, true, startIndex, primitiveCount, numVertices, world, renderStates[D3DRS_FILLMODE],
                     stream, indices, snapshot()});
    return log("drawIndexed " + std::to_string(type) + " " + std::to_string(base) + " " +
               std::to_string(minIndex) + " " + std::to_string(numVertices) + " " +
               std::to_string(startIndex) + " " + std::to_string(primitiveCount));
  }
  // Neither logged nor recorded.
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return D3D_OK; }
  // Always fails, so any path that creates a texture meets failure on this fake.
  HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**, HANDLE*) override {
    return E_FAIL;
  }
  // The call is logged before failCreation is checked, so a failed creation still shows in calls.
  // On failure the out pointer is left untouched.
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                             HANDLE*) override {
    log("createVB " + std::to_string(length) + " " + std::to_string(usage) + " " + std::to_string(fvf) + " " +
        std::to_string(pool));
    if (failCreation) return E_OUTOFMEMORY;
    *buffer = new FakeVertexBuffer(length, &liveBuffers);
    return D3D_OK;
  }
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, HANDLE*) override {
    log("createIB " + std::to_string(length) + " " + std::to_string(usage) + " " + std::to_string(format) + " " +
        std::to_string(pool));
    if (failCreation) return E_OUTOFMEMORY;
    *buffer = new FakeIndexBuffer(length, &liveBuffers);
    return D3D_OK;
  }

  // Clears only the log and draws; render states, stage states, bound buffers, names and
  // liveBuffers stay.
  void forget() {
    calls.clear();
    draws.clear();
  }
  // Null shows as "none" and an unnamed buffer as "buffer".
  std::string name(const void* p) const {
    if (!p) return "none";
    auto found = names.find(p);
    return found == names.end() ? "buffer" : found->second;
  }

  std::vector<std::string> calls;
  std::vector<FakeDraw> draws;
  std::map<DWORD, DWORD> renderStates, stageStates;
  std::map<const void*, std::string> names;  // buffers a test wants to see by name
  D3DMATRIX world{};
  IDirect3DVertexBuffer9* stream = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  bool failCreation = false;
  int liveBuffers = 0;

 private:
  // Treats any bound stream as a FakeVertexBuffer. Buffers over 512 bytes give an empty copy.
  std::vector<unsigned char> snapshot() const {
    if (!stream) return {};
    const auto& bytes = static_cast<const FakeVertexBuffer*>(stream)->bytes;
    return bytes.size() <= 512 ? bytes : std::vector<unsigned char>();
  }
  HRESULT log(const std::string& call) {
    calls.push_back(call);
    return D3D_OK;
  }
};

// The uniform scale a world matrix was built with: the length of its first row.
inline float scaleOf(const D3DMATRIX& m) {
  // For scale times rotation, the rotation's rows have length 1. Scale 0.6 with any rotation
  // therefore gives sqrt(0.36) = 0.6.
  return std::sqrt(m._11 * m._11 + m._12 * m._12 + m._13 * m._13);
}
