// Device state: what the program sets, its creation defaults, and how it
// becomes GL state before a draw. Every GL call goes through the cache, so a
// draw whose state is unchanged costs no GL state call at all.
#include <cstring>

#include "platform/device_gl_internal.h"

namespace {

// Row-major identity. resetState loads it into world, view and projection, and GetTransform
// returns it for any transform slot the device does not keep.
const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// The GL capability behind each slot the cache tracks, in CGGlCapability's order.
const GLenum capabilityNames[capabilityCount] = {GL_DEPTH_TEST, GL_BLEND,  GL_ALPHA_TEST, GL_STENCIL_TEST,
                                                 GL_CULL_FACE,  GL_DITHER, GL_FOG,        GL_LIGHTING};

// Any value not listed, D3DCMP_ALWAYS among them, gives GL_ALWAYS, so a comparison state left at
// zero never rejects anything.
GLenum glCompare(DWORD cmp) {
  switch (cmp) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// D3DBLEND_ONE and every factor not listed here give GL_ONE.
GLenum glBlendFactor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// D3DBLENDOP_ADD and any other value fall to GL_FUNC_ADD.
GLenum glBlendOp(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// INCR wraps 255 to 0; the saturating one is INCRSAT.
GLenum glStencilOp(DWORD op) {
  // The saturating Direct3D ops map to GL's plain INCR/DECR, which clamp, and the wrapping ones
  // map to the _WRAP variants; KEEP and any unknown op keep the stencil value.
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

// WRAP and every mode not listed here repeat.
GLint glAddress(DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// Only LINEAR filters; POINT, NONE and anisotropic sample the nearest texel. Neither result uses
// mipmaps, and textures are made with one level only.
GLint glFilter(DWORD filter) { return filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST; }

// One combiner argument as a GL source and operand.
void glArgument(DWORD arg, bool alpha, GLint* source, GLint* operand) {
  // DIFFUSE, and any selector not named here, reads the vertex colour.
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_CURRENT: *source = GL_PREVIOUS; break;
    case D3DTA_TEXTURE: *source = GL_TEXTURE; break;
    case D3DTA_TFACTOR: *source = GL_CONSTANT; break;
    default: *source = GL_PRIMARY_COLOR; break;
  }
  // For the alpha combiner, or with ALPHAREPLICATE, the operand takes the source's alpha. For
  // example, TEXTURE|COMPLEMENT for alpha gives GL_TEXTURE with GL_ONE_MINUS_SRC_ALPHA.
  bool complement = (arg & D3DTA_COMPLEMENT) != 0;
  if (alpha || (arg & D3DTA_ALPHAREPLICATE))
    *operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  else
    *operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// The combiner of one stage's colour (which 0) or alpha (which 1) operation.
void glCombiner(DWORD op, DWORD arg1, DWORD arg2, bool alpha, GLint* combine, GLint source[3], GLint operand[3],
                GLint* scale) {
  *scale = 1;
  // a feeds GL source 0 and b feeds source 1. GL's REPLACE reads source 0 alone, so any op that
  // selects a single argument must put it in a.
  DWORD a = arg1, b = arg2;
  GLint blendSource = -1;
  switch (op) {
    // With a = arg2, REPLACE outputs the second argument.
    case D3DTOP_SELECTARG2: *combine = GL_REPLACE; a = arg2; break;
    case D3DTOP_MODULATE: *combine = GL_MODULATE; break;
    case D3DTOP_MODULATE2X: *combine = GL_MODULATE; *scale = 2; break;
    case D3DTOP_MODULATE4X: *combine = GL_MODULATE; *scale = 4; break;
    case D3DTOP_ADD: *combine = GL_ADD; break;
    case D3DTOP_ADDSIGNED: *combine = GL_ADD_SIGNED; break;
    case D3DTOP_ADDSIGNED2X: *combine = GL_ADD_SIGNED; *scale = 2; break;
    case D3DTOP_SUBTRACT: *combine = GL_SUBTRACT; break;
    // GL_INTERPOLATE gives src0*src2 + src1*(1-src2), which equals Direct3D's arg1*alpha +
    // arg2*(1-alpha) once source 2 is the blend alpha. For example, with a texture alpha of 0.25,
    // this gives 0.25*arg1 + 0.75*arg2.
    case D3DTOP_BLENDDIFFUSEALPHA: *combine = GL_INTERPOLATE; blendSource = GL_PRIMARY_COLOR; break;
    case D3DTOP_BLENDTEXTUREALPHA: *combine = GL_INTERPOLATE; blendSource = GL_TEXTURE; break;
    case D3DTOP_BLENDFACTORALPHA: *combine = GL_INTERPOLATE; blendSource = GL_CONSTANT; break;
    case D3DTOP_BLENDCURRENTALPHA: *combine = GL_INTERPOLATE; blendSource = GL_PREVIOUS; break;
    // DISABLE forwards the previous stage's result unchanged. For the colour op, applyStages
    // disables the unit instead.
    case D3DTOP_DISABLE: *combine = GL_REPLACE; a = D3DTA_CURRENT; break;  // alpha only: pass through
    default: *combine = GL_REPLACE; break;                               // SELECTARG1 and the unsupported
  }
  glArgument(a, alpha, &source[0], &operand[0]);
  glArgument(b, alpha, &source[1], &operand[1]);
  // Only the BLEND*ALPHA ops read a third source, and they always read its alpha.
  if (blendSource >= 0) {
    source[2] = blendSource;
    operand[2] = GL_SRC_ALPHA;
  } else {
    // Source 2 is unused here, but it still gets a fixed value, so the cached env state stays
    // deterministic and setEnv has something to compare against.
    source[2] = GL_CONSTANT;
    operand[2] = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
  }
}

}  // namespace

// Every cached value becomes one no real GL value matches, so the next applyState issues every GL
// call again. This is needed whenever the GL state is no longer what the cache recorded.
void CGGlCache::forget() {
  for (int& c : capability) c = -1;
  depthFunc = depthMask = -1;
  blendSrc = blendDst = blendEquation = -1;
  alphaFunc = -1;
  alphaRef = -1.0f;
  stencilFunc = stencilRef = -1;
  stencilMask = stencilWriteMask = ~0u;
  stencilFail = stencilZFail = stencilPass = -1;
  polygonMode = cullFace = -1;
  colourMask = ~0u;
  shadeModel = -1;
  matrices = 0;
  // The device's serials start at 1 and only grow, so a cached 0 always differs from them and
  // forces the matrices to be loaded again.
  projectionSerial = modelViewSerial = 0;
  activeUnit = clientUnit = -1;
  positionPointer = colourPointer = nullptr;
  // Resets each unit's enable, binding, combiner and pointer entries to unknown.
  for (CGGlUnitCache& u : unit) u = CGGlUnitCache();
}

// Zero-fills every state and then sets the defaults that are not zero. The bound textures, stream
// and indices are left as they are, because they hold bindings that have to be released through
// unbind.
void CGGlDevice::resetState() {
  std::memset(renderState, 0, sizeof renderState);
  // Without a depth buffer, depth testing starts off; applyDepth also keeps the test off in that
  // case.
  renderState[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  renderState[D3DRS_FILLMODE] = D3DFILL_SOLID;
  renderState[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  renderState[D3DRS_ZWRITEENABLE] = TRUE;
  renderState[D3DRS_LASTPIXEL] = TRUE;
  renderState[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  renderState[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  renderState[D3DRS_CULLMODE] = D3DCULL_CCW;
  renderState[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  renderState[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  renderState[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  renderState[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  renderState[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  renderState[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  renderState[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
  renderState[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  renderState[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  renderState[D3DRS_CLIPPING] = TRUE;
  renderState[D3DRS_LIGHTING] = TRUE;
  renderState[D3DRS_COLORVERTEX] = TRUE;
  renderState[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  renderState[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  renderState[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  renderState[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  renderState[D3DRS_COLORWRITEENABLE] = 0xF;
  renderState[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

  // Stage 0 takes the texture's colour times the diffuse, and the texture's alpha alone.
  for (int s = 0; s < kStages; ++s) {
    std::memset(stageState[s], 0, sizeof stageState[s]);
    // Stage 1 and later start disabled, so by default applyStages enables only unit 0.
    stageState[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    stageState[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stageState[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stageState[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    stageState[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stageState[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Stage s reads texture coordinate set s.
    stageState[s][D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
    std::memset(samplerState[s], 0, sizeof samplerState[s]);
    samplerState[s][D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    samplerState[s][D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    samplerState[s][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    samplerState[s][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    samplerState[s][D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    samplerState[s][D3DSAMP_MAXANISOTROPY] = 1;
  }
  // Bumping both serials makes the identity matrices count as new, even if the GL matrices happen
  // to match them already.
  world = view = projection = kIdentity;
  ++projectionSerial;
  ++modelViewSerial;
  std::memset(light, 0, sizeof light);
  for (bool& on : lightOn) on = false;
  std::memset(&material, 0, sizeof material);
  // Clears the vertex format and the stream layout, but keeps the bound vertex buffer.
  fvf = 0;
  streamOffset = streamStride = 0;
}

// Indices past the array are rejected rather than stored. Setting a value that is already set
// returns before flush, so repeated sets do not split the batch.
HRESULT CGGlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= kRenderStates) return D3DERR_INVALIDCALL;
  if (renderState[state] == value) return D3D_OK;
  // A factor the gathered vertices carry themselves needs no new GL draw.
  if (!(state == D3DRS_TEXTUREFACTOR && batchCarriesFactor)) flush();
  // Counts every change that took effect, for the draw observer.
  ++stateChanges;
  renderState[state] = value;
  return D3D_OK;
}

HRESULT CGGlDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (state >= kRenderStates || !value) return D3DERR_INVALIDCALL;
  *value = renderState[state];
  return D3D_OK;
}

// Like SetRenderState, but it always flushes when the value changes, because the batch's vertices
// cannot stand in for stage state.
HRESULT CGGlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= kStages || type >= kStageStates) return D3DERR_INVALIDCALL;
  if (stageState[stage][type] == value) return D3D_OK;
  flush();
  ++stateChanges;
  stageState[stage][type] = value;
  return D3D_OK;
}

HRESULT CGGlDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (sampler >= kStages || type >= kSamplerStates) return D3DERR_INVALIDCALL;
  if (samplerState[sampler][type] == value) return D3D_OK;
  flush();
  ++stateChanges;
  samplerState[sampler][type] = value;
  return D3D_OK;
}

// Only this device's own textures are accepted, and null clears the stage.
HRESULT CGGlDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* base) {
  if (stage >= kStages) return D3DERR_INVALIDCALL;
  CGGlTexture* next = nullptr;
  if (base) {
    // A texture from some other implementation fails the cast and is rejected.
    next = dynamic_cast<CGGlTexture*>(base);
    if (!next || next->device != this) return D3DERR_INVALIDCALL;
  }
  if (texture[stage] == next) return D3D_OK;
  // The gathered vertices are drawn first, while the old texture is still bound and alive.
  flush();
  ++stateChanges;
  // The new texture is bound before the old one is unbound. unbind can delete a texture the
  // program has already released, which runs dropGl and deletes its GL name.
  if (next) next->bind();
  if (texture[stage]) texture[stage]->unbind();
  texture[stage] = next;
  return D3D_OK;
}

// Only world, view and projection are kept; unchanged matrices are skipped byte by byte.
HRESULT CGGlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  D3DMATRIX* slot = state == D3DTS_WORLD ? &world
                    : state == D3DTS_VIEW ? &view
                    : state == D3DTS_PROJECTION ? &projection
                                                : nullptr;
  if (!slot) return D3D_OK;  // texture and further world matrices are not used
  if (std::memcmp(slot, matrix, sizeof *matrix) == 0) return D3D_OK;
  flush();
  ++stateChanges;
  *slot = *matrix;
  // The projection bumps its own serial; world and view share one serial, since GL folds both into
  // the modelview matrix.
  ++(slot == &projection ? projectionSerial : modelViewSerial);
  return D3D_OK;
}

HRESULT CGGlDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  // Any slot the device does not keep reads back as identity, whatever the program set for it.
  if (!matrix) return D3DERR_INVALIDCALL;
  *matrix = state == D3DTS_WORLD ? world : state == D3DTS_VIEW ? view : state == D3DTS_PROJECTION ? projection : kIdentity;
  return D3D_OK;
}

HRESULT CGGlDevice::SetLight(DWORD index, const D3DLIGHT9* value) {
  // A type of 0 marks a light that was never set, so only point, spot and directional are
  // accepted.
  if (index >= kLights || !value) return D3DERR_INVALIDCALL;
  if (value->Type < D3DLIGHT_POINT || value->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  // This always flushes, even for an identical light, because no comparison is made.
  flush();
  light[index] = *value;
  return D3D_OK;
}

HRESULT CGGlDevice::LightEnable(DWORD index, BOOL enable) {
  if (index >= kLights) return D3DERR_INVALIDCALL;
  // Returns without flushing when the light is already in the requested state.
  if (lightOn[index] == (enable != FALSE)) return D3D_OK;
  flush();
  // Enabling a light never set gives the original's default: white, shining along +z.
  if (enable && light[index].Type == 0) {
    std::memset(&light[index], 0, sizeof light[index]);
    light[index].Type = D3DLIGHT_DIRECTIONAL;
    light[index].Diffuse = {1, 1, 1, 0};
    light[index].Direction = {0, 0, 1};
  }
  lightOn[index] = enable != FALSE;
  return D3D_OK;
}

HRESULT CGGlDevice::GetLight(DWORD index, D3DLIGHT9* value) {
  // A light that was never set (type 0) cannot be read back, though enabling it fills in the
  // default first.
  if (index >= kLights || !value || light[index].Type == 0) return D3DERR_INVALIDCALL;
  *value = light[index];
  return D3D_OK;
}

HRESULT CGGlDevice::GetLightEnable(DWORD index, BOOL* enable) {
  if (index >= kLights || !enable || light[index].Type == 0) return D3DERR_INVALIDCALL;
  *enable = lightOn[index] ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT CGGlDevice::SetMaterial(const D3DMATERIAL9* value) {
  if (!value) return D3DERR_INVALIDCALL;
  flush();
  material = *value;
  return D3D_OK;
}

// A format change flushes because the batch was gathered in the old vertex layout.
HRESULT CGGlDevice::SetFVF(DWORD value) {
  if (fvf == value) return D3D_OK;
  flush();
  ++stateChanges;
  fvf = value;
  return D3D_OK;
}

HRESULT CGGlDevice::SetStreamSource(UINT number, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  // Only stream 0 exists.
  if (number != 0) return D3DERR_INVALIDCALL;
  CGGlVertexBuffer* next = nullptr;
  if (buffer) {
    next = dynamic_cast<CGGlVertexBuffer*>(buffer);
    if (!next || next->device != this) return D3DERR_INVALIDCALL;
  }
  // The buffer's bind count keeps it alive for the device after the program's last Release. For
  // example, a buffer released to 0 references while bound survives until another buffer or null
  // replaces it, and then unbind deletes it.
  if (next != stream) {
    if (next) next->bind();
    if (stream) stream->unbind();
    stream = next;
  }
  // The offset and stride are stored even when the buffer is the same one.
  streamOffset = offset;
  streamStride = stride;
  return D3D_OK;
}

HRESULT CGGlDevice::SetIndices(IDirect3DIndexBuffer9* buffer) {
  CGGlIndexBuffer* next = nullptr;
  if (buffer) {
    next = dynamic_cast<CGGlIndexBuffer*>(buffer);
    if (!next || next->device != this) return D3DERR_INVALIDCALL;
  }
  // Uses the same bind-before-unbind order as SetStreamSource, so replacing the only holder of the
  // old buffer deletes it only after the new one is bound.
  if (next != indices) {
    if (next) next->bind();
    if (indices) indices->unbind();
    indices = next;
  }
  return D3D_OK;
}

namespace {

// The slot holds -1, 0 or 1, so after forget() the first call always reaches GL.
void setCapability(CGGlCache& cache, CGGlCapability slot, bool on) {
  int& known = cache.capability[slot];
  // The bool compares as 0 or 1 against the cached int.
  if (known == static_cast<int>(on)) return;
  known = on;
  if (on)
    glEnable(capabilityNames[slot]);
  else
    glDisable(capabilityNames[slot]);
}

// Changes which unit later glTexEnv, glBindTexture and glEnable(GL_TEXTURE_2D) calls affect; it
// does nothing if the cache already names that unit.
void setActiveUnit(CGGlDevice& d, int unit) {
  if (d.cache.activeUnit == unit) return;
  d.cache.activeUnit = unit;
  d.gl.activeTexture(GL_TEXTURE0 + unit);
}

// Acts on the active unit's environment, so callers must select the unit first.
void setEnv(GLint& cached, GLenum name, GLint value) {
  if (cached == value) return;
  cached = value;
  glTexEnvi(GL_TEXTURE_ENV, name, value);
}

// Indexed [which][i], matching glCombiner's output: which is 0 for colour and 1 for alpha, and i
// is the source number.
const GLenum kSourceNames[2][3] = {{GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB}, {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA}};
const GLenum kOperandNames[2][3] = {{GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
                                    {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA}};

// The depth function and write mask are kept in step even while the test is off.
void applyDepth(CGGlDevice& d) {
  const DWORD* rs = d.renderState;
  CGGlCache& c = d.cache;
  // With no depth buffer the test stays off, whatever ZENABLE says.
  bool depth = rs[D3DRS_ZENABLE] != D3DZB_FALSE && d.autoDepthStencil;
  setCapability(c, capabilityDepthTest, depth);
  GLint depthFunc = static_cast<GLint>(glCompare(rs[D3DRS_ZFUNC]));
  if (c.depthFunc != depthFunc) glDepthFunc(static_cast<GLenum>(c.depthFunc = depthFunc));
  int depthMask = rs[D3DRS_ZWRITEENABLE] ? 1 : 0;
  if (c.depthMask != depthMask) glDepthMask(static_cast<GLboolean>(c.depthMask = depthMask));
}

void applyBlend(CGGlDevice& d) {
  const DWORD* rs = d.renderState;
  CGGlCache& c = d.cache;
  setCapability(c, capabilityBlend, rs[D3DRS_ALPHABLENDENABLE] != FALSE);
  // While blending is off, the factors and equation stay as they were cached, and nothing is sent.
  if (!rs[D3DRS_ALPHABLENDENABLE]) return;
  GLint src = static_cast<GLint>(glBlendFactor(rs[D3DRS_SRCBLEND]));
  GLint dst = static_cast<GLint>(glBlendFactor(rs[D3DRS_DESTBLEND]));
  if (c.blendSrc != src || c.blendDst != dst) {
    glBlendFunc(static_cast<GLenum>(src), static_cast<GLenum>(dst));
    c.blendSrc = src;
    c.blendDst = dst;
  }
  GLint equation = static_cast<GLint>(glBlendOp(rs[D3DRS_BLENDOP]));
  if (c.blendEquation != equation) d.gl.blendEquation(static_cast<GLenum>(c.blendEquation = equation));
}

// The reference compares as a byte: GREATER 127 rejects 127 and passes 128.
void applyAlphaTest(CGGlDevice& d) {
  const DWORD* rs = d.renderState;
  CGGlCache& c = d.cache;
  setCapability(c, capabilityAlphaTest, rs[D3DRS_ALPHATESTENABLE] != FALSE);
  if (!rs[D3DRS_ALPHATESTENABLE]) return;
  GLint func = static_cast<GLint>(glCompare(rs[D3DRS_ALPHAFUNC]));
  // Only the low byte counts. For example, ALPHAREF 0x180 gives 0x80, which is 128/255, about
  // 0.502.
  GLfloat ref = static_cast<GLfloat>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f;
  if (c.alphaFunc != func || c.alphaRef != ref) {
    glAlphaFunc(static_cast<GLenum>(func), ref);
    c.alphaFunc = func;
    c.alphaRef = ref;
  }
}

void applyStencil(CGGlDevice& d) {
  const DWORD* rs = d.renderState;
  CGGlCache& c = d.cache;
  setCapability(c, capabilityStencilTest, rs[D3DRS_STENCILENABLE] != FALSE && d.autoDepthStencil);
  if (!rs[D3DRS_STENCILENABLE]) return;
  GLint func = static_cast<GLint>(glCompare(rs[D3DRS_STENCILFUNC]));
  // The reference and read mask are cut to 8 bits. For example, STENCILREF 0x101 compares as 1.
  GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
  GLuint mask = rs[D3DRS_STENCILMASK] & 0xFF;
  if (c.stencilFunc != func || c.stencilRef != ref || c.stencilMask != mask) {
    glStencilFunc(static_cast<GLenum>(func), ref, mask);
    c.stencilFunc = func;
    c.stencilRef = ref;
    c.stencilMask = mask;
  }
  GLint fail = static_cast<GLint>(glStencilOp(rs[D3DRS_STENCILFAIL]));
  GLint zfail = static_cast<GLint>(glStencilOp(rs[D3DRS_STENCILZFAIL]));
  GLint pass = static_cast<GLint>(glStencilOp(rs[D3DRS_STENCILPASS]));
  // GL takes all three ops in one call, so they are cached and compared as a group.
  if (c.stencilFail != fail || c.stencilZFail != zfail || c.stencilPass != pass) {
    ::glStencilOp(static_cast<GLenum>(fail), static_cast<GLenum>(zfail), static_cast<GLenum>(pass));
    c.stencilFail = fail;
    c.stencilZFail = zfail;
    c.stencilPass = pass;
  }
  // The write mask is applied only while STENCILENABLE is on, because the function returns early
  // otherwise.
  GLuint writeMask = rs[D3DRS_STENCILWRITEMASK] & 0xFF;
  if (c.stencilWriteMask != writeMask) glStencilMask(c.stencilWriteMask = writeMask);
}

// Fill mode, culling, colour writes and shading.
void applyRaster(CGGlDevice& d) {
  const DWORD* rs = d.renderState;
  CGGlCache& c = d.cache;
  // D3DFILL_SOLID and any unknown fill mode fill.
  GLint polygonMode = rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                      : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                              : GL_FILL;
  if (c.polygonMode != polygonMode) glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(c.polygonMode = polygonMode));

  // The picture is not flipped on its way to GL, so what the viewer sees as
  // clockwise is clockwise to GL too: front faces are the clockwise ones, and
  // CCW (the default) culls the counter-clockwise ones.
  setCapability(c, capabilityCullFace, rs[D3DRS_CULLMODE] != D3DCULL_NONE);
  if (rs[D3DRS_CULLMODE] != D3DCULL_NONE) {
    // CW culls the clockwise faces, which are the GL front faces once glFrontFace(GL_CW) is in
    // effect.
    GLint face = rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK;
    if (c.cullFace != face) {
      // The front-face winding is not cached. It is set when the cull cache is unknown, which is
      // at the first culled draw and after each forget().
      if (c.cullFace == -1) glFrontFace(GL_CW);
      glCullFace(static_cast<GLenum>(c.cullFace = face));
    }
  }

  // Bits 1, 2, 4 and 8 enable writes to red, green, blue and alpha. For example, 0x7 writes colour
  // and keeps the alpha.
  DWORD colourMask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
  if (c.colourMask != colourMask) {
    glColorMask((colourMask & 1) != 0, (colourMask & 2) != 0, (colourMask & 4) != 0, (colourMask & 8) != 0);
    c.colourMask = colourMask;
  }
  GLint shade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH;
  if (c.shadeModel != shade) glShadeModel(static_cast<GLenum>(c.shadeModel = shade));
}

// The sampler states of a stage's texture, kept on the texture as GL keeps them.
void applySampler(CGGlTexture* t, const DWORD* ss) {
  // Requires t's GL name to be bound on the active unit. The values cached on the texture go back
  // to -1 whenever bindForTransfer creates a fresh name.
  GLint mag = glFilter(ss[D3DSAMP_MAGFILTER]), min = glFilter(ss[D3DSAMP_MINFILTER]);
  GLint wrapS = glAddress(ss[D3DSAMP_ADDRESSU]), wrapT = glAddress(ss[D3DSAMP_ADDRESSV]);
  if (t->magFilter != mag) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->magFilter = mag);
  if (t->minFilter != min) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->minFilter = min);
  if (t->wrapS != wrapS) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t->wrapS = wrapS);
  if (t->wrapT != wrapT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t->wrapT = wrapT);
}

// The sources a combiner reads: one for REPLACE, three for INTERPOLATE, else two.
int sourcesRead(GLint combine) { return combine == GL_REPLACE ? 1 : combine == GL_INTERPOLATE ? 3 : 2; }

// One stage's colour and alpha operations as the unit's combiner, and its
// factor colour; or, when the vertices carry the factor, the vertex colour
// in the factor's place.
void applyCombiner(CGGlUnitCache& u, const DWORD* ts, DWORD factor, bool factorInVertices) {
  // which is 0 for the colour combiner and 1 for the alpha combiner.
  for (int which = 0; which < 2; ++which) {
    GLint combine, source[3], operand[3], scale;
    DWORD op = ts[which ? D3DTSS_ALPHAOP : D3DTSS_COLOROP];
    glCombiner(op, ts[which ? D3DTSS_ALPHAARG1 : D3DTSS_COLORARG1], ts[which ? D3DTSS_ALPHAARG2 : D3DTSS_COLORARG2],
               which == 1, &combine, source, operand, &scale);
    // Only the sources that the combiner actually reads are swapped, so an unused CONSTANT
    // placeholder stays as it is.
    if (factorInVertices)
      for (int i = 0; i < sourcesRead(combine); ++i)
        if (source[i] == GL_CONSTANT) source[i] = GL_PRIMARY_COLOR;
    setEnv(u.combine[which], which ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, combine);
    for (int i = 0; i < 3; ++i) {
      setEnv(u.source[which][i], kSourceNames[which][i], source[i]);
      setEnv(u.operand[which][i], kOperandNames[which][i], operand[i]);
    }
    // GL takes the scale as a float, so it is sent with glTexEnvf rather than through setEnv.
    if (u.scale[which] != scale) {
      glTexEnvf(GL_TEXTURE_ENV, which ? GL_ALPHA_SCALE : GL_RGB_SCALE, static_cast<GLfloat>(scale));
      u.scale[which] = scale;
    }
  }
  // The factor colour is per unit in GL.
  if (!factorInVertices && (!u.envColourKnown || u.envColour != factor)) {
    // The factor is a D3DCOLOR, with alpha in the top byte, then red, green and blue. For example,
    // 0x80FF0000 becomes 1, 0, 0 and about 0.502.
    GLfloat colour[4] = {((factor >> 16) & 0xFF) / 255.0f, ((factor >> 8) & 0xFF) / 255.0f, (factor & 0xFF) / 255.0f,
                         ((factor >> 24) & 0xFF) / 255.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    u.envColour = factor;
    u.envColourKnown = true;
  }
}

// Texture stages, one GL unit each, up to the first disabled colour operation.
// A stage without a texture reads a white one, which also makes GL run the
// combiner of a stage that uses only the diffuse colour or the factor.
void applyStages(CGGlDevice& d) {
  CGGlCache& c = d.cache;
  // Once false, this stays false, so every unit after the first disabled colour op is disabled
  // too.
  bool enabled = true;
  for (int s = 0; s < d.units; ++s) {
    CGGlUnitCache& u = c.unit[s];
    const DWORD* ts = d.stageState[s];
    // Only the colour op decides whether a unit runs; a stage whose alpha op is DISABLE still
    // runs.
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) enabled = false;
    if (!enabled) {
      if (u.enabled != 0) {
        setActiveUnit(d, s);
        glDisable(GL_TEXTURE_2D);
        u.enabled = 0;
      }
      continue;
    }
    setActiveUnit(d, s);
    if (u.enabled != 1) {
      glEnable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
      u.enabled = 1;
    }
    CGGlTexture* t = d.texture[s];
    // A texture whose GL name is 0 samples the white texture as well.
    GLuint name = t && t->name ? t->name : d.whiteTexture;
    if (u.texture != name) {
      glBindTexture(GL_TEXTURE_2D, name);
      u.texture = name;
    }
    // Sampler state goes only to real textures, so the white texture keeps whatever parameters it
    // has.
    if (t && t->name) applySampler(t, d.samplerState[s]);
    // factor is the D3DRS_TEXTUREFACTOR render state, and d.batchCarriesFactor decides whether it
    // comes from the vertex colours instead.
    applyCombiner(u, ts, d.renderState[D3DRS_TEXTUREFACTOR], d.batchCarriesFactor);
  }
}

}  // namespace

// True when no enabled stage reads the diffuse colour (nor, at the first
// stage, CURRENT, which is the diffuse there): the vertices may then carry
// the texture factor as their colour, and draws that differ only in the
// factor, such as the glyphs of lines that fade, share one GL draw. A
// colour that is the same at every vertex interpolates to itself exactly.
bool CGGlDevice::factorCanRideVertices() const {
  // Each stage's combiner sources are rebuilt with glCombiner, the same way applyCombiner builds
  // them.
  for (int s = 0; s < units; ++s) {
    const DWORD* ts = stageState[s];
    // If stage 0 is disabled, its output is the diffuse colour itself, so the answer is false. A
    // later disabled stage ends the check as passed.
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) return s > 0;
    for (int which = 0; which < 2; ++which) {
      GLint combine, source[3], operand[3], scale;
      glCombiner(ts[which ? D3DTSS_ALPHAOP : D3DTSS_COLOROP], ts[which ? D3DTSS_ALPHAARG1 : D3DTSS_COLORARG1],
                 ts[which ? D3DTSS_ALPHAARG2 : D3DTSS_COLORARG2], which == 1, &combine, source, operand, &scale);
      // An alpha op of DISABLE at stage 0 reads CURRENT, and so it also rules the factor out.
      for (int i = 0; i < sourcesRead(combine); ++i)
        if (source[i] == GL_PRIMARY_COLOR || (source[i] == GL_PREVIOUS && s == 0)) return false;
    }
  }
  return true;
}

// glClear honours the write masks, so all three are opened fully before a clear. Recording them in
// the cache lets the next applyState restore whatever the program set.
void CGGlDevice::forceClearMasks() {
  if (cache.colourMask != 0xF) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    cache.colourMask = 0xF;
  }
  if (cache.depthMask != 1) {
    glDepthMask(GL_TRUE);
    cache.depthMask = 1;
  }
  if (cache.stencilWriteMask != 0xFFu) {
    glStencilMask(0xFF);
    cache.stencilWriteMask = 0xFF;
  }
}

// Each step sends only what differs from the cache. A draw that repeats the previous state makes
// no GL state call.
void CGGlDevice::applyState() {
  // Dither and fog are never used; lighting is done on the CPU.
  setCapability(cache, capabilityDither, false);
  setCapability(cache, capabilityFog, false);
  setCapability(cache, capabilityLighting, false);
  // The capabilities are fixed first; each apply step then reads the program's state and writes
  // through the cache.
  applyDepth(*this);
  applyBlend(*this);
  applyAlphaTest(*this);
  applyStencil(*this);
  applyRaster(*this);
  applyStages(*this);
}
