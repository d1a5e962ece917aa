// Inside of the OpenGL device: the objects behind the 3D interfaces, the GL
// entry points beyond 1.1, and the cache of GL state. Only device_gl*.cpp include it.
#pragma once

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <vector>

#include "platform/d3d9.h"
#include "platform/testing.h"

class CGGlDevice;

struct CGGlFunctions {
  PFNGLACTIVETEXTUREPROC activeTexture = nullptr;
  PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture = nullptr;
  PFNGLBLENDEQUATIONPROC blendEquation = nullptr;
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
  PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
  PFNGLGETGRAPHICSRESETSTATUSARBPROC getGraphicsResetStatus = nullptr;
  PFNGLGENQUERIESPROC genQueries = nullptr;
  PFNGLDELETEQUERIESPROC deleteQueries = nullptr;
  PFNGLBEGINQUERYPROC beginQuery = nullptr;
  PFNGLENDQUERYPROC endQuery = nullptr;
  PFNGLGETQUERYOBJECTUIVPROC getQueryObjectuiv = nullptr;
  bool load();
};

// Reference counting shared by the three resource kinds. A resource lives while
// the program holds it or the device has it bound; the program's references
// also keep the device alive, as the original's do.
template <class Interface>
class CGGlResource : public Interface {
 public:
  CGGlResource(CGGlDevice* owner, D3DPOOL pool);
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  void bind() { ++binds; }
  void unbind();
  bool held() const { return refs > 0; }

  CGGlDevice* device;
  D3DPOOL pool;

 protected:
  ~CGGlResource() override;
  virtual void dropGl() {}

 private:
  ULONG refs = 1;
  ULONG binds = 0;
};

class CGGlTexture final : public CGGlResource<IDirect3DTexture9> {
 public:
  CGGlTexture(CGGlDevice* owner, D3DPOOL pool, UINT w, UINT h, D3DFORMAT f);
  ~CGGlTexture() override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  bool upload();
  void bindForTransfer();
  std::size_t byteSize() const { return static_cast<std::size_t>(width) * height * 4; }

  UINT width;
  UINT height;
  D3DFORMAT format;
  std::vector<std::uint8_t> pixels;  // the system copy; empty in the default pool unless locked
  GLuint name = 0;
  std::uint64_t contents = 0;  // differs after every upload, across all textures
  bool stored = false;  // the GL texture has its storage
  bool locked = false;
  // Sampler parameters last given to this GL texture object.
  GLint minFilter = -1;
  GLint magFilter = -1;
  GLint wrapS = -1;
  GLint wrapT = -1;

 protected:
  void dropGl() override;
};

class CGGlVertexBuffer final : public CGGlResource<IDirect3DVertexBuffer9> {
 public:
  CGGlVertexBuffer(CGGlDevice* owner, D3DPOOL pool, UINT length) : CGGlResource(owner, pool), bytes(length) {}
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override { return D3D_OK; }
  std::vector<std::uint8_t> bytes;
};

class CGGlIndexBuffer final : public CGGlResource<IDirect3DIndexBuffer9> {
 public:
  CGGlIndexBuffer(CGGlDevice* owner, D3DPOOL pool, UINT length, D3DFORMAT f)
      : CGGlResource(owner, pool), bytes(length), format(f) {}
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override { return D3D_OK; }
  std::vector<std::uint8_t> bytes;
  D3DFORMAT format;
};

// Where each part of one vertex of a flexible vertex format lies.
struct CGVertexLayout {
  bool valid = false;
  bool rhw = false;
  int size = 0;
  int normal = -1;
  int diffuse = -1;
  int tex = -1;
  int texCount = 0;
};
CGVertexLayout vertexLayout(DWORD fvf);

constexpr int kStages = 8;
constexpr int kLights = 8;
constexpr int kRenderStates = 256;
constexpr int kStageStates = 33;
constexpr int kSamplerStates = 14;

// GL state as last set, so that a call setting what is already set is skipped.
// -1 (or all ones) means "unknown": the next use sets it.
struct CGGlUnitCache {
  int enabled = -1;
  GLuint texture = ~0u;
  GLint combine[2] = {-1, -1};
  GLint source[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
  GLint operand[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
  GLint scale[2] = {-1, -1};
  std::uint32_t envColour = 0;
  bool envColourKnown = false;
  int texArray = -1;
  const void* texPointer = nullptr;
};

// The GL capabilities the cache tracks, one slot each.
enum CGGlCapability {
  capabilityDepthTest,
  capabilityBlend,
  capabilityAlphaTest,
  capabilityStencilTest,
  capabilityCullFace,
  capabilityDither,
  capabilityFog,
  capabilityLighting,
  capabilityCount
};

struct CGGlCache {
  int capability[capabilityCount];  // -1 unknown, else whether it is on
  GLint depthFunc;
  int depthMask;
  GLint blendSrc, blendDst, blendEquation;
  GLint alphaFunc;
  GLfloat alphaRef;
  GLint stencilFunc, stencilRef;
  GLuint stencilMask, stencilWriteMask;
  GLint stencilFail, stencilZFail, stencilPass;
  GLint polygonMode;
  GLint cullFace;
  DWORD colourMask;
  GLint shadeModel;
  int matrices;  // 0 unknown, 1 pre-transformed, 2 world-view-projection
  std::uint64_t projectionSerial;
  std::uint64_t modelViewSerial;
  int activeUnit;
  int clientUnit;
  const void* positionPointer;
  const void* colourPointer;
  CGGlUnitCache unit[kStages];
  void forget();
};

enum CGDeviceStatus { kDeviceOk, kDeviceLost, kDeviceNotReset };

class CGGlDirect3D;

class CGGlDevice final : public IDirect3DDevice9 {
 public:
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override;

  HRESULT TestCooperativeLevel() override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                               UINT startIndex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                             HANDLE* sharedHandle) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) override;

  // device_gl.cpp
  HRESULT create(HWND focusWindow, D3DPRESENT_PARAMETERS* params);
  bool makeCurrent();
  bool readPixels(GLenum format, GLenum type, int bytesPerPixel, unsigned char* out);
  void resourceCreated(D3DPOOL pool) { if (pool == D3DPOOL_DEFAULT) ++defaultPoolResources; }
  void resourceReleased(D3DPOOL pool) { if (pool == D3DPOOL_DEFAULT) --defaultPoolResources; }

  // device_gl_state.cpp
  void resetState();
  void applyState();
  void forceClearMasks();
  bool factorCanRideVertices() const;

  // Shows the picture of the last Present, if it is still waiting.
  void finishPresent();
  bool showInSurface(SDL_Window* window, bool straightOnly);

  // device_gl_draw.cpp
  void flush();
  void clearBatch();
  bool stencilAlreadyHeld();
  void clearStencil(DWORD value);
  void settleStencil();
  void observeDraw();
  HRESULT draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const std::uint8_t* base, UINT stride,
               std::size_t available, const std::uint8_t* indices, int indexSize, UINT baseVertex);

  ULONG refs = 1;
  CGGlDirect3D* direct3D = nullptr;
  CGDeviceStatus status = kDeviceOk;
  bool contextGone = false;
  int defaultPoolResources = 0;
  bool keepPresented = false;
  bool swapPending = false;  // a presented picture waits to be shown
  std::vector<std::uint8_t> presented;
  std::vector<std::uint8_t> readScratch;
  std::vector<CGGlTexture*> liveTextures;  // to upload again into a new context

  // GL objects
  CGGlFunctions gl;
  SDL_Window* target = nullptr;   // the window shown to the user, if any
  SDL_Window* glWindow = nullptr; // the window the context belongs to
  bool ownWindow = false;
  bool videoStarted = false;
  SDL_GLContext context = nullptr;
  bool robust = false;
  bool softwareRenderer = false;  // Mesa's llvmpipe or softpipe
  bool packInvert = false;        // GL reads pictures top row first on request
  bool shownThroughSurface = false;  // how the last picture reached the GL window
  GLuint framebuffer = 0;
  GLuint colourBuffer = 0;
  GLuint depthStencilBuffer = 0;
  GLuint whiteTexture = 0;
  int units = 1;
  GLint maxTextureSize = 2048;
  int width = 0;
  int height = 0;
  UINT interval = D3DPRESENT_INTERVAL_DEFAULT;
  bool autoDepthStencil = true;
  CGGlCache cache;
  // The stencil clear of the frame is put off to the first draw that meets
  // the stencil; when that draw writes the stencil alone and is the same as
  // the one after the clear before, the buffer already holds its outcome
  // (the glass mask, drawn alike in every frame) and neither is done again.
  bool stencilClearPending = false;
  DWORD pendingStencil = 0;
  std::uint64_t heldStencil = 0;  // what the stencil buffer holds (a key), 0 unknown
  // Measuring (testingObserveDraws): counts since the previous GL draw.
  void (*drawObserver)(const CGDrawRecord&) = nullptr;
  GLuint sampleQuery = 0;
  unsigned stateChanges = 0;
  unsigned uploads = 0;

  // State as the program set it
  DWORD renderState[kRenderStates];
  DWORD stageState[kStages][kStageStates];
  DWORD samplerState[kStages][kSamplerStates];
  CGGlTexture* texture[kStages] = {};
  D3DMATRIX world, view, projection;
  std::uint64_t projectionSerial = 1;
  std::uint64_t modelViewSerial = 1;
  D3DLIGHT9 light[kLights];
  bool lightOn[kLights];
  D3DMATERIAL9 material;
  DWORD fvf = 0;
  CGGlVertexBuffer* stream = nullptr;
  UINT streamOffset = 0;
  UINT streamStride = 0;
  CGGlIndexBuffer* indices = nullptr;
  bool inScene = false;

  // Vertices gathered for one GL draw, in GL's layout
  GLenum batchMode = 0;
  bool batchCarriesFactor = false;  // its vertex colours are the texture factor (see factorCanRideVertices)
  std::vector<float> batchPosition;
  std::vector<std::uint32_t> batchColour;
  std::vector<float> batchTex[2];
  std::vector<std::uint32_t> order;
  std::vector<GLuint> batchIndex;      // the batch's primitives, as indices into its vertices
  std::vector<std::int32_t> slotOf;    // one draw's stream vertex → its place in the batch
  // The batch's vertices that end a line, drawn as points while LASTPIXEL is on.
  std::vector<GLuint> lineEnds;

 private:
  ~CGGlDevice() override;
  void destroyGl();
  bool createGl();
  bool createBackBuffer();
  void unbindAll();
};

class CGGlDirect3D final : public IDirect3D9 {
 public:
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

 private:
  ~CGGlDirect3D() override = default;
  ULONG refs = 1;
};

void fillCaps(D3DCAPS9* caps, GLint maxTextureSize);
// The key of a stencil buffer cleared to `value` and not drawn into since.
std::uint64_t clearedStencilKey(DWORD value);
