// Our own declarations of the fixed-function 3D device the program draws with,
// under their original names and values; implemented on OpenGL in device_gl.cpp.
//
// Only what the program uses is declared. The interfaces are abstract classes
// with reference counts, so tests of code above may substitute a recording fake.
// Colours are 32-bit ARGB (D3DCOLOR); matrices are row-major and multiply row
// vectors from the left (p' = p * M); clip depth runs 0 … 1; pre-transformed
// (D3DFVF_XYZRHW) vertices give pixel positions with pixel centres on integers.
#pragma once

#include <cstdint>

#include "platform/win32.h"

typedef std::uint32_t UINT;
typedef std::int32_t INT;
// Signed, so the SUCCEEDED and FAILED tests below come down to the sign bit: every value with the
// top bit set is a failure, and any non-negative value, not only 0, is a success.
typedef std::int32_t HRESULT;
typedef std::uint32_t ULONG;
typedef float FLOAT;
typedef DWORD D3DCOLOR;

// Only declared, because they appear here only behind pointers (LockRect, Present), which needs no
// complete type.
struct RECT;
struct RGNDATA;

#define D3D_SDK_VERSION 32u
#define D3DADAPTER_DEFAULT 0u

// Results
#define D3D_OK static_cast<HRESULT>(0)
#ifndef S_OK
#define S_OK static_cast<HRESULT>(0)
#endif
#ifndef E_FAIL
// The unsigned literal has its top bit set, so the cast gives a negative HRESULT and
// FAILED(E_FAIL) holds; the D3DERR codes below work the same way.
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#endif
#define D3DERR_OUTOFVIDEOMEMORY static_cast<HRESULT>(0x8876017Cu)
#define D3DERR_DEVICELOST static_cast<HRESULT>(0x88760868u)
#define D3DERR_DEVICENOTRESET static_cast<HRESULT>(0x88760869u)
#define D3DERR_NOTAVAILABLE static_cast<HRESULT>(0x8876086Au)
#define D3DERR_INVALIDCALL static_cast<HRESULT>(0x8876086Cu)
#define D3DERR_DRIVERINTERNALERROR static_cast<HRESULT>(0x88760827u)
#ifndef SUCCEEDED
// FAILED shares this guard, so both macros come from the same place.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

// Each channel is masked to eight bits before it is shifted, so an out-of-range argument cannot
// spill into its neighbour. For example, D3DCOLOR_ARGB(255, 16, 32, 64) gives 0xFF102040.
#define D3DCOLOR_ARGB(a, r, g, b)                                                     \
  (static_cast<D3DCOLOR>((((static_cast<DWORD>(a)) & 0xffu) << 24) |                  \
                         (((static_cast<DWORD>(r)) & 0xffu) << 16) |                  \
                         (((static_cast<DWORD>(g)) & 0xffu) << 8) | ((static_cast<DWORD>(b)) & 0xffu)))
// Only the argument order differs; the stored layout is still ARGB.
#define D3DCOLOR_RGBA(r, g, b, a) D3DCOLOR_ARGB(a, r, g, b)
// Alpha is fixed at 0xff, so D3DCOLOR_XRGB(0, 0, 0) is opaque black, 0xFF000000.
#define D3DCOLOR_XRGB(r, g, b) D3DCOLOR_ARGB(0xff, r, g, b)

// Enumerations are plain unsigned values, as the original passes them as DWORDs.
typedef DWORD D3DDEVTYPE;
#define D3DDEVTYPE_HAL 1u
#define D3DDEVTYPE_REF 2u
#define D3DDEVTYPE_SW 3u

typedef DWORD D3DFORMAT;
#define D3DFMT_UNKNOWN 0u
#define D3DFMT_A8R8G8B8 21u
#define D3DFMT_X8R8G8B8 22u
#define D3DFMT_D24S8 75u
#define D3DFMT_INDEX16 101u
#define D3DFMT_INDEX32 102u

typedef DWORD D3DMULTISAMPLE_TYPE;
#define D3DMULTISAMPLE_NONE 0u

typedef DWORD D3DSWAPEFFECT;
#define D3DSWAPEFFECT_DISCARD 1u
#define D3DSWAPEFFECT_FLIP 2u
#define D3DSWAPEFFECT_COPY 3u

#define D3DPRESENT_INTERVAL_DEFAULT 0x00000000u
#define D3DPRESENT_INTERVAL_ONE 0x00000001u
#define D3DPRESENT_INTERVAL_IMMEDIATE 0x80000000u

// Behaviour flags of CreateDevice
#define D3DCREATE_MULTITHREADED 0x00000004u
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020u
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040u
#define D3DCREATE_MIXED_VERTEXPROCESSING 0x00000080u

typedef DWORD D3DPOOL;
#define D3DPOOL_DEFAULT 0u
#define D3DPOOL_MANAGED 1u
#define D3DPOOL_SYSTEMMEM 2u
#define D3DPOOL_SCRATCH 3u

// Single bits, meant to be ORed together into the usage argument of the Create calls.
#define D3DUSAGE_RENDERTARGET 0x00000001u
#define D3DUSAGE_DEPTHSTENCIL 0x00000002u
#define D3DUSAGE_WRITEONLY 0x00000008u
#define D3DUSAGE_SOFTWAREPROCESSING 0x00000010u
#define D3DUSAGE_DYNAMIC 0x00000200u

// Single bits for the flags argument of LockRect and the buffer Lock calls; they may be combined.
#define D3DLOCK_READONLY 0x00000010u
#define D3DLOCK_NOSYSLOCK 0x00000800u
#define D3DLOCK_NOOVERWRITE 0x00001000u
#define D3DLOCK_DISCARD 0x00002000u

// Bits for Clear's flags, choosing which of the colour, z and stencil arguments are applied.
#define D3DCLEAR_TARGET 0x00000001u
#define D3DCLEAR_ZBUFFER 0x00000002u
#define D3DCLEAR_STENCIL 0x00000004u

typedef DWORD D3DPRIMITIVETYPE;
#define D3DPT_POINTLIST 1u
#define D3DPT_LINELIST 2u
#define D3DPT_LINESTRIP 3u
#define D3DPT_TRIANGLELIST 4u
#define D3DPT_TRIANGLESTRIP 5u
#define D3DPT_TRIANGLEFAN 6u

typedef DWORD D3DTRANSFORMSTATETYPE;
#define D3DTS_VIEW 2u
#define D3DTS_PROJECTION 3u
#define D3DTS_TEXTURE0 16u
// World matrices are numbered from 256, so D3DTS_WORLD is 256 and D3DTS_WORLDMATRIX(1) is 257.
// This keeps them clear of the view (2), projection (3) and texture (16) slots.
#define D3DTS_WORLDMATRIX(index) (static_cast<D3DTRANSFORMSTATETYPE>((index) + 256u))
#define D3DTS_WORLD D3DTS_WORLDMATRIX(0)

// Flexible vertex format: position, then normal, point size, diffuse, specular,
// then the texture coordinate sets (two floats each).
#define D3DFVF_XYZ 0x002u
#define D3DFVF_XYZRHW 0x004u
// Masks the position kind out of a vertex format. For example, (D3DFVF_XYZRHW | D3DFVF_DIFFUSE) &
// 0x400E leaves 0x004.
#define D3DFVF_POSITION_MASK 0x400Eu
#define D3DFVF_NORMAL 0x010u
#define D3DFVF_PSIZE 0x020u
#define D3DFVF_DIFFUSE 0x040u
#define D3DFVF_SPECULAR 0x080u
// The number of texture-coordinate sets sits in bits 8 to 11: (fvf & D3DFVF_TEXCOUNT_MASK) >>
// D3DFVF_TEXCOUNT_SHIFT gives 2 for D3DFVF_TEX2 (0x200 >> 8). D3DFVF_TEX0 is simply a count of
// zero.
#define D3DFVF_TEXCOUNT_MASK 0xf00u
#define D3DFVF_TEXCOUNT_SHIFT 8
#define D3DFVF_TEX0 0x000u
#define D3DFVF_TEX1 0x100u
#define D3DFVF_TEX2 0x200u

// Render states
typedef DWORD D3DRENDERSTATETYPE;
// The first argument of SetRenderState and GetRenderState. The numbers are not contiguous, so they
// cannot index a dense table directly.
#define D3DRS_ZENABLE 7u
#define D3DRS_FILLMODE 8u
#define D3DRS_SHADEMODE 9u
#define D3DRS_ZWRITEENABLE 14u
#define D3DRS_ALPHATESTENABLE 15u
#define D3DRS_LASTPIXEL 16u
#define D3DRS_SRCBLEND 19u
#define D3DRS_DESTBLEND 20u
#define D3DRS_CULLMODE 22u
#define D3DRS_ZFUNC 23u
#define D3DRS_ALPHAREF 24u
#define D3DRS_ALPHAFUNC 25u
#define D3DRS_DITHERENABLE 26u
#define D3DRS_ALPHABLENDENABLE 27u
#define D3DRS_FOGENABLE 28u
#define D3DRS_SPECULARENABLE 29u
#define D3DRS_STENCILENABLE 52u
#define D3DRS_STENCILFAIL 53u
#define D3DRS_STENCILZFAIL 54u
#define D3DRS_STENCILPASS 55u
#define D3DRS_STENCILFUNC 56u
#define D3DRS_STENCILREF 57u
#define D3DRS_STENCILMASK 58u
#define D3DRS_STENCILWRITEMASK 59u
#define D3DRS_TEXTUREFACTOR 60u
#define D3DRS_CLIPPING 136u
#define D3DRS_LIGHTING 137u
#define D3DRS_AMBIENT 139u
#define D3DRS_COLORVERTEX 141u
#define D3DRS_NORMALIZENORMALS 143u
#define D3DRS_DIFFUSEMATERIALSOURCE 145u
#define D3DRS_SPECULARMATERIALSOURCE 146u
#define D3DRS_AMBIENTMATERIALSOURCE 147u
#define D3DRS_EMISSIVEMATERIALSOURCE 148u
// Takes an OR of the D3DCOLORWRITEENABLE bits; all four together make 0xF.
#define D3DRS_COLORWRITEENABLE 168u
#define D3DRS_BLENDOP 171u

// Values for D3DRS_ZENABLE.
#define D3DZB_FALSE 0u
#define D3DZB_TRUE 1u

#define D3DFILL_POINT 1u
#define D3DFILL_WIREFRAME 2u
#define D3DFILL_SOLID 3u

#define D3DSHADE_FLAT 1u
#define D3DSHADE_GOURAUD 2u

// Values for D3DRS_SRCBLEND and D3DRS_DESTBLEND.
#define D3DBLEND_ZERO 1u
#define D3DBLEND_ONE 2u
#define D3DBLEND_SRCCOLOR 3u
#define D3DBLEND_INVSRCCOLOR 4u
#define D3DBLEND_SRCALPHA 5u
#define D3DBLEND_INVSRCALPHA 6u
#define D3DBLEND_DESTALPHA 7u
#define D3DBLEND_INVDESTALPHA 8u
#define D3DBLEND_DESTCOLOR 9u
#define D3DBLEND_INVDESTCOLOR 10u
#define D3DBLEND_SRCALPHASAT 11u

// Values for D3DRS_BLENDOP.
#define D3DBLENDOP_ADD 1u
#define D3DBLENDOP_SUBTRACT 2u
#define D3DBLENDOP_REVSUBTRACT 3u
#define D3DBLENDOP_MIN 4u
#define D3DBLENDOP_MAX 5u

#define D3DCULL_NONE 1u
#define D3DCULL_CW 2u
#define D3DCULL_CCW 3u

// Values for D3DRS_ZFUNC, D3DRS_ALPHAFUNC and D3DRS_STENCILFUNC.
#define D3DCMP_NEVER 1u
#define D3DCMP_LESS 2u
#define D3DCMP_EQUAL 3u
#define D3DCMP_LESSEQUAL 4u
#define D3DCMP_GREATER 5u
#define D3DCMP_NOTEQUAL 6u
#define D3DCMP_GREATEREQUAL 7u
#define D3DCMP_ALWAYS 8u

// Values for the three stencil operation states, 53 to 55.
#define D3DSTENCILOP_KEEP 1u
#define D3DSTENCILOP_ZERO 2u
#define D3DSTENCILOP_REPLACE 3u
#define D3DSTENCILOP_INCRSAT 4u
#define D3DSTENCILOP_DECRSAT 5u
#define D3DSTENCILOP_INVERT 6u
#define D3DSTENCILOP_INCR 7u
#define D3DSTENCILOP_DECR 8u

// Values for the four material-source render states, 145 to 148.
#define D3DMCS_MATERIAL 0u
#define D3DMCS_COLOR1 1u
#define D3DMCS_COLOR2 2u

#define D3DCOLORWRITEENABLE_RED 0x1u
#define D3DCOLORWRITEENABLE_GREEN 0x2u
#define D3DCOLORWRITEENABLE_BLUE 0x4u
#define D3DCOLORWRITEENABLE_ALPHA 0x8u

// Texture stage states
typedef DWORD D3DTEXTURESTAGESTATETYPE;
#define D3DTSS_COLOROP 1u
#define D3DTSS_COLORARG1 2u
#define D3DTSS_COLORARG2 3u
#define D3DTSS_ALPHAOP 4u
#define D3DTSS_ALPHAARG1 5u
#define D3DTSS_ALPHAARG2 6u
#define D3DTSS_TEXCOORDINDEX 11u

// Values for D3DTSS_COLOROP and D3DTSS_ALPHAOP.
#define D3DTOP_DISABLE 1u
#define D3DTOP_SELECTARG1 2u
#define D3DTOP_SELECTARG2 3u
#define D3DTOP_MODULATE 4u
#define D3DTOP_MODULATE2X 5u
#define D3DTOP_MODULATE4X 6u
#define D3DTOP_ADD 7u
#define D3DTOP_ADDSIGNED 8u
#define D3DTOP_ADDSIGNED2X 9u
#define D3DTOP_SUBTRACT 10u
#define D3DTOP_BLENDDIFFUSEALPHA 12u
#define D3DTOP_BLENDTEXTUREALPHA 13u
#define D3DTOP_BLENDFACTORALPHA 14u
#define D3DTOP_BLENDCURRENTALPHA 16u

// The low four bits choose the argument, and COMPLEMENT and ALPHAREPLICATE are modifier bits above
// them. For example, D3DTA_TEXTURE | D3DTA_COMPLEMENT is 0x12, and masking with D3DTA_SELECTMASK
// gives back 2, the texture.
#define D3DTA_SELECTMASK 0x0000000fu
#define D3DTA_DIFFUSE 0x00000000u
#define D3DTA_CURRENT 0x00000001u
#define D3DTA_TEXTURE 0x00000002u
#define D3DTA_TFACTOR 0x00000003u
#define D3DTA_COMPLEMENT 0x00000010u
#define D3DTA_ALPHAREPLICATE 0x00000020u

// Sampler states
typedef DWORD D3DSAMPLERSTATETYPE;
#define D3DSAMP_ADDRESSU 1u
#define D3DSAMP_ADDRESSV 2u
#define D3DSAMP_MAGFILTER 5u
#define D3DSAMP_MINFILTER 6u
#define D3DSAMP_MIPFILTER 7u
#define D3DSAMP_MAXANISOTROPY 10u

// Values for the magnification, minification and mip filter sampler states; 0 (NONE) turns
// mipmapping off.
#define D3DTEXF_NONE 0u
#define D3DTEXF_POINT 1u
#define D3DTEXF_LINEAR 2u

#define D3DTADDRESS_WRAP 1u
#define D3DTADDRESS_MIRROR 2u
#define D3DTADDRESS_CLAMP 3u

// Capabilities
#define D3DPTFILTERCAPS_MINFPOINT 0x00000100u
#define D3DPTFILTERCAPS_MINFLINEAR 0x00000200u
#define D3DPTFILTERCAPS_MIPFPOINT 0x00010000u
#define D3DPTFILTERCAPS_MIPFLINEAR 0x00020000u
#define D3DPTFILTERCAPS_MAGFPOINT 0x01000000u
#define D3DPTFILTERCAPS_MAGFLINEAR 0x02000000u

typedef DWORD D3DLIGHTTYPE;
#define D3DLIGHT_POINT 1u
#define D3DLIGHT_SPOT 2u
#define D3DLIGHT_DIRECTIONAL 3u

struct D3DVECTOR {
  float x;
  float y;
  float z;
};

struct D3DCOLORVALUE {
  float r;
  float g;
  float b;
  float a;
};

// The union lets one element be read by name or by index: _ij is m[i-1][j-1], so _41 is m[3][0].
// Because row vectors multiply from the left, a translation lives in the fourth row, _41 to _43.
struct D3DMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

// Filled by the caller and passed to SetLight; GetLight copies one back out.
struct D3DLIGHT9 {
  D3DLIGHTTYPE Type;
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Ambient;
  D3DVECTOR Position;
  D3DVECTOR Direction;
  float Range;
  float Falloff;
  float Attenuation0;
  float Attenuation1;
  float Attenuation2;
  float Theta;
  float Phi;
};

struct D3DMATERIAL9 {
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Emissive;
  float Power;
};

struct D3DRECT {
  LONG x1;
  LONG y1;
  LONG x2;
  LONG y2;
};

// Pitch is the byte length of one row. With the LockRect rule above, pixel (x, y) starts at pBits
// + y * Pitch + x * 4; for a texture 256 wide, Pitch is 1024.
struct D3DLOCKED_RECT {
  INT Pitch;
  void* pBits;
};

// Filled by the caller for CreateDevice, and again for Reset when the device must be rebuilt.
struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT PresentationInterval;
};

// The capabilities the program reads; the rest of the original record is left out.
struct D3DCAPS9 {
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD TextureFilterCaps;
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
  DWORD MaxTextureBlendStages;
  DWORD MaxSimultaneousTextures;
  DWORD MaxActiveLights;
  DWORD MaxPrimitiveCount;
  DWORD MaxVertexIndex;
  DWORD MaxStreams;
};

// The destructor is protected, so no caller can delete an object through these interfaces. An
// object ends only when Release drops its reference count to zero.
class IUnknown {
 public:
  // Each AddRef must be matched by one Release; both return the reference count.
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

class IDirect3DDevice9;

class IDirect3DResource9 : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
};

// Adds nothing to the resource interface, so SetTexture can accept any texture through one common
// base.
class IDirect3DBaseTexture9 : public IDirect3DResource9 {};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
 public:
  // `rect` must be null: the whole level is locked. Pitch is width × 4 bytes.
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
 public:
  // Offset and size 0 lock the whole buffer.
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
};

// Locks by the same offset and size rule as the vertex buffer. Whether an index is 16 or 32 bits
// is fixed by the format given to CreateIndexBuffer.
class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
 public:
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
};

class IDirect3DDevice9 : public IUnknown {
 public:
  // Reports whether the device can draw; after D3DERR_DEVICELOST or D3DERR_DEVICENOTRESET, Reset
  // with fresh parameters is what brings it back.
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;

  // Drawing calls sit between BeginScene and EndScene, and Present then shows the finished frame.
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                        DWORD stencil) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                          const RGNDATA* dirtyRegion) = 0;

  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
  virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
  virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
  virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
  // D3DERR_INVALIDCALL for a light never set or enabled.
  virtual HRESULT GetLight(DWORD index, D3DLIGHT9* light) = 0;
  virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;

  virtual HRESULT SetFVF(DWORD fvf) = 0;
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
  // The count is of primitives, not vertices: two primitives of D3DPT_TRIANGLELIST read six
  // vertices, while two of D3DPT_TRIANGLESTRIP read four.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                       UINT numVertices, UINT startIndex, UINT primitiveCount) = 0;
  // Reads the vertices straight from caller memory, each stride bytes after the last, instead of
  // from a stream source set with SetStreamSource.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                  UINT stride) = 0;

  // On success the new texture is written through `texture`, and the caller holds that reference
  // until it calls Release.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) = 0;
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) = 0;
  virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) = 0;
};

class IDirect3D9 : public IUnknown {
 public:
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
  // The device draws into the SDL window behind `focusWindow` (or
  // params->hDeviceWindow); with no such window it draws into a hidden one of
  // its own, which is what tests read back.
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) = 0;
};

// Pointer aliases under the original names, so declarations in the original style compile
// unchanged.
typedef IDirect3D9* LPDIRECT3D9;
typedef IDirect3DDevice9* LPDIRECT3DDEVICE9;
typedef IDirect3DTexture9* LPDIRECT3DTEXTURE9;
typedef IDirect3DVertexBuffer9* LPDIRECT3DVERTEXBUFFER9;
typedef IDirect3DIndexBuffer9* LPDIRECT3DINDEXBUFFER9;

// Null unless `sdkVersion` is D3D_SDK_VERSION. Needs no OpenGL: only CreateDevice does.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
