// Drawing: vertices of any of the program's vertex formats become one GL
// layout (position, BGRA colour, two texture sets), lit on the CPU where
// lighting is on, and are gathered until the state changes, so that runs of
// draws with one state (the glyphs of a text line) cost one GL draw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/device_gl_internal.h"

// Builds the byte layout of one vertex from its FVF code, fields in FVF order: position, optional
// normal, point size, diffuse, specular, then two floats per texture set. For XYZRHW | DIFFUSE |
// TEX1, the position takes 16 bytes, diffuse sits at 16, tex at 20, and size is 28. A position
// type other than XYZ or XYZRHW, or more than eight texture sets, returns before valid is set, and
// draw rejects it.
CGVertexLayout vertexLayout(DWORD fvf) {
  CGVertexLayout layout;
  DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position == D3DFVF_XYZ) {
    layout.size = 12;
  } else if (position == D3DFVF_XYZRHW) {
    layout.size = 16;
    layout.rhw = true;
  } else {
    return layout;
  }
  if (fvf & D3DFVF_NORMAL) {
    layout.normal = layout.size;
    layout.size += 12;
  }
  // Point size and specular only take room; nothing in this file reads them.
  if (fvf & D3DFVF_PSIZE) layout.size += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuse = layout.size;
    layout.size += 4;
  }
  if (fvf & D3DFVF_SPECULAR) layout.size += 4;
  layout.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  if (layout.texCount > 8) return layout;
  layout.tex = layout.size;
  layout.size += 8 * layout.texCount;
  layout.valid = true;
  return layout;
}

namespace {

// One enabled light as the vertex loop needs it: colours copied, position and directions already
// in view space, and the spot cone as cosines, so none of this is recomputed per vertex.
struct CGLitLight {
  DWORD type;
  float diffuse[3];
  float ambient[3];
  float position[3];
  float toLight[3];  // directional lights: unit vector towards the light
  float axis[3];     // spot lights: unit direction of the cone
  float range;
  float attenuation[3];
  float cosTheta, cosPhi, falloff;
};

// Per-draw lighting data. Enabled lights are packed at the front of lights, and count says how
// many are used.
struct CGLighting {
  float worldView[4][4];
  float normal[3][3];  // n' = n × normal (row vectors)
  CGLitLight lights[kLights];
  int count = 0;
};

// Row-vector product out = a · b, so multiply(world, view) maps object space straight to view
// space.
void multiply(const D3DMATRIX& a, const D3DMATRIX& b, float out[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      out[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
}

float length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A zero-length vector is left as it is instead of dividing by zero.
void normalise3(float v[3]) {
  float l = length3(v);
  if (l > 0.0f) {
    v[0] /= l;
    v[1] /= l;
    v[2] /= l;
  }
}

// Normals go through the inverse transpose of the world-view matrix and are
// not renormalised unless asked for, so a scaled object is lit more dimly or
// brightly, as in the original's fixed pipeline.
void prepareLighting(const CGGlDevice& d, CGLighting& out) {
  // The determinant and cofactors below give the inverse of the upper 3×3 of world · view.
  multiply(d.world, d.view, out.worldView);
  const float(*m)[4] = out.worldView;
  float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // A singular matrix leaves inv all zero, so every normal becomes zero and only the ambient and
  // emissive terms light the vertex.
  float inv[3][3] = {};
  if (det != 0.0f) {
    float r = 1.0f / det;
    inv[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * r;
    inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * r;
    inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r;
    inv[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * r;
    inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r;
    inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * r;
    inv[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * r;
    inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r;
    inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r;
  }
  // Storing the transpose of the inverse means a row-vector normal times this matrix is the
  // inverse-transpose transform.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.normal[i][j] = inv[j][i];

  const D3DMATRIX& v = d.view;
  out.count = 0;
  // Only enabled lights are copied, in index order, so count never exceeds kLights.
  for (int i = 0; i < kLights; ++i) {
    if (!d.lightOn[i]) continue;
    const D3DLIGHT9& l = d.light[i];
    CGLitLight& t = out.lights[out.count++];
    t.type = l.Type;
    t.diffuse[0] = l.Diffuse.r;
    t.diffuse[1] = l.Diffuse.g;
    t.diffuse[2] = l.Diffuse.b;
    t.ambient[0] = l.Ambient.r;
    t.ambient[1] = l.Ambient.g;
    t.ambient[2] = l.Ambient.b;
    const float p[3] = {l.Position.x, l.Position.y, l.Position.z};
    const float dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
    for (int j = 0; j < 3; ++j) {
      // The position takes the view's translation row; the direction doesn't, since it is a
      // direction and not a point.
      t.position[j] = p[0] * v.m[0][j] + p[1] * v.m[1][j] + p[2] * v.m[2][j] + v.m[3][j];
      t.axis[j] = dir[0] * v.m[0][j] + dir[1] * v.m[1][j] + dir[2] * v.m[2][j];
      t.toLight[j] = -t.axis[j];
    }
    normalise3(t.axis);
    normalise3(t.toLight);
    t.range = l.Range;
    t.attenuation[0] = l.Attenuation0;
    t.attenuation[1] = l.Attenuation1;
    t.attenuation[2] = l.Attenuation2;
    // Theta and Phi are full cone angles, halved here to compare against the axis. For example,
    // Theta = π/2 gives cos(π/4) ≈ 0.707.
    t.cosTheta = std::cos(l.Theta * 0.5f);
    t.cosPhi = std::cos(l.Phi * 0.5f);
    t.falloff = l.Falloff;
  }
}

// Reads one 8-bit channel of an ARGB colour as 0 … 1. For 0x80FF4000, shift 16 gives 1.0 and shift
// 24 gives 128/255 ≈ 0.502.
float channel(DWORD colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }

// The !(v > 0) test sends both negatives and NaN to 0. Other values clamp at 255 and round to
// nearest, so 0.5 gives 128.
std::uint32_t toByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
}

// Lights one vertex on the CPU and returns an ARGB colour. The position is moved to view space,
// where the lights were put by prepareLighting.
std::uint32_t lightVertex(const CGGlDevice& d, const CGLighting& lit, const float* position, const float* normalIn,
                          const DWORD* vertexColour) {
  const float(*m)[4] = lit.worldView;
  float p[3], n[3] = {0, 0, 0};
  for (int j = 0; j < 3; ++j)
    p[j] = position[0] * m[0][j] + position[1] * m[1][j] + position[2] * m[2][j] + m[3][j];
  if (normalIn) {
    for (int j = 0; j < 3; ++j)
      n[j] = normalIn[0] * lit.normal[0][j] + normalIn[1] * lit.normal[1][j] + normalIn[2] * lit.normal[2][j];
    // Without NORMALIZENORMALS a scaled normal keeps its length, which scales the diffuse term.
    if (d.renderState[D3DRS_NORMALIZENORMALS]) normalise3(n);
  }
  float diffuseSum[3] = {0, 0, 0}, ambientSum[3] = {0, 0, 0};
  for (int i = 0; i < lit.count; ++i) {
    const CGLitLight& l = lit.lights[i];
    float toLight[3];
    float attenuation = 1.0f;
    if (l.type == D3DLIGHT_DIRECTIONAL) {
      std::memcpy(toLight, l.toLight, sizeof toLight);
    } else {
      for (int j = 0; j < 3; ++j) toLight[j] = l.position[j] - p[j];
      float distance = length3(toLight);
      // A point or spot light reaches nothing beyond its range.
      if (distance > l.range) continue;
      if (distance > 0.0f)
        for (float& c : toLight) c /= distance;
      // With attenuation (1, 0.5, 0) at distance 2, the denominator is 2 and the light is halved.
      // A denominator that is not positive leaves the light unattenuated.
      float denominator = l.attenuation[0] + l.attenuation[1] * distance + l.attenuation[2] * distance * distance;
      attenuation = denominator > 0.0f ? 1.0f / denominator : 1.0f;
      if (l.type == D3DLIGHT_SPOT) {
        // rho is the cosine between the cone axis and the direction from the light to the vertex.
        float rho = -(toLight[0] * l.axis[0] + toLight[1] * l.axis[1] + toLight[2] * l.axis[2]);
        // A vertex outside the outer cone (Phi) gets nothing from this light.
        if (rho <= l.cosPhi) continue;
        // Between the cones the light fades. With cosTheta 0.9, cosPhi 0.7, rho 0.8 and falloff 1,
        // the factor is 0.5. Inside the inner cone it is left at full strength.
        if (rho < l.cosTheta && l.cosTheta > l.cosPhi)
          attenuation *= std::pow((rho - l.cosPhi) / (l.cosTheta - l.cosPhi), l.falloff);
      }
    }
    float dot = n[0] * toLight[0] + n[1] * toLight[1] + n[2] * toLight[2];
    // Diffuse depends on the normal facing the light; ambient below only on attenuation, so back
    // faces still get a light's ambient.
    float lambert = dot > 0.0f ? dot * attenuation : 0.0f;
    for (int j = 0; j < 3; ++j) {
      diffuseSum[j] += l.diffuse[j] * lambert;
      ambientSum[j] += l.ambient[j] * attenuation;
    }
  }
  const DWORD* rs = d.renderState;
  // The vertex colour can feed the material only when COLORVERTEX is on and the vertex has a
  // diffuse field.
  bool colourVertex = rs[D3DRS_COLORVERTEX] && vertexColour;
  auto source = [&](DWORD which, const D3DCOLORVALUE& materialColour, float out[4]) {
    // Only the D3DMCS_COLOR1 source is taken from the vertex. Any other source value falls back to
    // the material colour.
    if (colourVertex && which == D3DMCS_COLOR1) {
      out[0] = channel(*vertexColour, 16);
      out[1] = channel(*vertexColour, 8);
      out[2] = channel(*vertexColour, 0);
      out[3] = channel(*vertexColour, 24);
    } else {
      out[0] = materialColour.r;
      out[1] = materialColour.g;
      out[2] = materialColour.b;
      out[3] = materialColour.a;
    }
  };
  float diffuse[4], ambient[4], emissive[4];
  source(rs[D3DRS_DIFFUSEMATERIALSOURCE], d.material.Diffuse, diffuse);
  source(rs[D3DRS_AMBIENTMATERIALSOURCE], d.material.Ambient, ambient);
  source(rs[D3DRS_EMISSIVEMATERIALSOURCE], d.material.Emissive, emissive);
  // The global ambient comes from the AMBIENT render state, read as ARGB.
  const float global[3] = {channel(rs[D3DRS_AMBIENT], 16), channel(rs[D3DRS_AMBIENT], 8), channel(rs[D3DRS_AMBIENT], 0)};
  float result[3];
  // Lit colour = emissive + ambient · (global + light ambients) + diffuse · light diffuse, per
  // channel, clamped later by toByte.
  for (int j = 0; j < 3; ++j)
    result[j] = emissive[j] + ambient[j] * (global[j] + ambientSum[j]) + diffuse[j] * diffuseSum[j];
  // Alpha is not lit: it is the diffuse source's alpha.
  return (toByte(diffuse[3]) << 24) | (toByte(result[0]) << 16) | (toByte(result[1]) << 8) | toByte(result[2]);
}

// Which stream vertices make up the primitives, as a GL list.
GLenum expand(D3DPRIMITIVETYPE type, UINT count, std::vector<std::uint32_t>& order, UINT* vertices) {
  // Each index in order names a vertex relative to the start of the stream, and *vertices gets how
  // many stream vertices the primitives reach. An unknown type returns 0 and leaves *vertices
  // untouched.
  order.clear();
  switch (type) {
    case D3DPT_POINTLIST:
      for (UINT i = 0; i < count; ++i) order.push_back(i);
      *vertices = count;
      return GL_POINTS;
    case D3DPT_LINELIST:
      for (UINT i = 0; i < 2 * count; ++i) order.push_back(i);
      *vertices = 2 * count;
      return GL_LINES;
    // A strip of count lines needs count + 1 vertices and becomes separate GL line pairs (0,1),
    // (1,2), and so on.
    case D3DPT_LINESTRIP:
      for (UINT i = 0; i < count; ++i) {
        order.push_back(i);
        order.push_back(i + 1);
      }
      *vertices = count + 1;
      return GL_LINES;
    case D3DPT_TRIANGLELIST:
      for (UINT i = 0; i < 3 * count; ++i) order.push_back(i);
      *vertices = 3 * count;
      return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
      // Every second triangle is turned round, keeping all of them facing one way.
      for (UINT i = 0; i < count; ++i) {
        // For odd i the first two are swapped, so triangle 1 is (2, 1, 3) instead of (1, 2, 3).
        order.push_back(i % 2 ? i + 1 : i);
        order.push_back(i % 2 ? i : i + 1);
        order.push_back(i + 2);
      }
      *vertices = count + 2;
      return GL_TRIANGLES;
    case D3DPT_TRIANGLEFAN:
      // Each fan triangle is (0, i + 1, i + 2), sharing vertex 0.
      for (UINT i = 0; i < count; ++i) {
        order.push_back(0);
        order.push_back(i + 1);
        order.push_back(i + 2);
      }
      *vertices = count + 2;
      return GL_TRIANGLES;
    default:
      return 0;
  }
}

// Pixel centres lie on integers in the original and on halves in GL. The
// shift is 63/128 of a pixel, not a half: with exactly a half, GL's tie rule
// moves edges that fall on whole pixels by one.
constexpr float kPixelShift = 63.0f / 128.0f;

}  // namespace

// Converts the draw's vertices into the batch arrays and appends indices. It makes no GL call
// itself; flush draws the batch.
HRESULT CGGlDevice::draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const std::uint8_t* base, UINT stride,
                         std::size_t available, const std::uint8_t* indexData, int indexSize, UINT baseVertex) {
  if (status != kDeviceOk) return D3D_OK;  // a lost device draws nothing and says nothing
  CGVertexLayout layout = vertexLayout(fvf);
  // A stride smaller than one vertex of the layout, or no vertex data, is refused.
  if (!layout.valid || stride < static_cast<UINT>(layout.size) || !base) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return D3D_OK;
  UINT streamVertices = 0;
  // Fills the member order, which the rest of this call reads.
  GLenum mode = expand(type, primitiveCount, order, &streamVertices);
  if (!mode) return D3DERR_INVALIDCALL;
  // Without indices the last vertex read must end inside the buffer. For 2 triangles in a list
  // with stride 28, that is 5 · 28 + 28 = 168 bytes.
  if (!indexData && (streamVertices - 1) * static_cast<std::size_t>(stride) + layout.size > available)
    return D3DERR_INVALIDCALL;
  // Pre-transformed draws only (texts, buttons, flat quads): the 3D ones keep
  // their lit colours.
  const bool carry = layout.rhw && factorCanRideVertices();
  // A batch draws with one GL mode and one colour source, so a change in either flushes what was
  // gathered first.
  if (batchMode != mode || (carry != batchCarriesFactor && !batchColour.empty())) flush();
  batchMode = mode;
  batchCarriesFactor = carry;

  // Pre-transformed vertices are never lit.
  bool lit = !layout.rhw && renderState[D3DRS_LIGHTING];
  CGLighting lighting;
  if (lit) prepareLighting(*this, lighting);
  // With depth off, pre-transformed z is forced to 0.
  bool flatten = renderState[D3DRS_ZENABLE] == D3DZB_FALSE;
  // Each stream vertex the draw reads is written once, in place; the
  // primitives refer to it by index, as a GPU's vertex cache would share it.
  auto streamVertex = [&](std::uint32_t k) -> std::size_t {
    // Without indices, k is the stream vertex itself. With indices, k selects a 16- or 32-bit
    // index, offset by baseVertex.
    if (!indexData) return k;
    std::size_t vertex = indexSize == 2 ? reinterpret_cast<const std::uint16_t*>(indexData)[k]
                                        : reinterpret_cast<const std::uint32_t*>(indexData)[k];
    return vertex + baseVertex;
  };
  // low … high is the span of stream vertices read. Without indices it is 0 … streamVertices − 1.
  std::size_t low = 0, high = streamVertices - 1;
  if (indexData) {
    // low starts at the largest size_t so the first index lowers it.
    low = ~std::size_t{0};
    high = 0;
    for (std::uint32_t k : order) {
      const std::size_t vertex = streamVertex(k);
      // An index out of the buffer draws nothing of the call.
      if (vertex * stride + layout.size > available) return D3DERR_INVALIDCALL;
      low = vertex < low ? vertex : low;
      high = vertex > high ? vertex : high;
    }
  }
  // slotOf maps a stream vertex (minus low) to its batch slot, with −1 meaning not written yet.
  // For indices 100, 101, 102, 102, 101, 103: low is 100, slotOf has 4 entries, 4 vertices are
  // written and 6 indices appended.
  slotOf.assign(high - low + 1, -1);
  // New vertices can't outnumber the entries of order or the distinct span. The arrays grow to
  // that bound once, so the raw pointers taken in the loop stay valid, and are cut back
  // afterwards.
  const std::size_t first = batchColour.size(), most = std::min(order.size(), slotOf.size());
  batchColour.resize(first + most);
  batchPosition.resize((first + most) * 4);
  batchTex[0].resize((first + most) * 2);
  batchTex[1].resize((first + most) * 2);
  std::size_t written = first;
  const std::size_t firstIndex = batchIndex.size();
  for (std::uint32_t k : order) {
    const std::size_t vertex = streamVertex(k);
    std::int32_t& slot = slotOf[vertex - low];
    // A stream vertex already written is shared through its slot rather than written again.
    if (slot >= 0) {
      batchIndex.push_back(static_cast<GLuint>(slot));
      continue;
    }
    slot = static_cast<std::int32_t>(written);
    batchIndex.push_back(static_cast<GLuint>(written));
    float* positionOut = batchPosition.data() + written * 4;
    float* texOut[2] = {batchTex[0].data() + written * 2, batchTex[1].data() + written * 2};
    std::uint32_t* colourOut = batchColour.data() + written;
    ++written;
    const std::uint8_t* v = base + vertex * stride;
    float position[4];
    // Pre-transformed vertices copy x, y, z and rhw; others copy only x, y, z.
    std::memcpy(position, v, layout.rhw ? 16 : 12);
    DWORD diffuse = 0xFFFFFFFFu;
    // When the texture factor rides the vertices it replaces the vertex colour outright.
    if (carry)
      diffuse = renderState[D3DRS_TEXTUREFACTOR];
    else if (layout.diffuse >= 0)
      std::memcpy(&diffuse, v + layout.diffuse, 4);
    if (layout.rhw) {
      // With w = 1/rhw the vertex is sent as (x·w, y·w, z·w, w). GL's divide restores x, y and z,
      // and w drives perspective-correct interpolation. For x = 100 and rhw = 0.5: w = 2, out x =
      // 200, and after the divide, 100. An rhw of 0 is taken as w = 1.
      float w = position[3] != 0.0f ? 1.0f / position[3] : 1.0f;
      float z = flatten ? 0.0f : position[2];
      positionOut[0] = position[0] * w;
      positionOut[1] = position[1] * w;
      positionOut[2] = z * w;
      positionOut[3] = w;
    } else {
      // Untransformed vertices keep w = 1; the GL matrices set in flush transform them.
      positionOut[0] = position[0];
      positionOut[1] = position[1];
      positionOut[2] = position[2];
      positionOut[3] = 1.0f;
    }
    // Lighting replaces the colour. The vertex diffuse only enters as a possible material source.
    if (lit) {
      float normal[3];
      if (layout.normal >= 0) std::memcpy(normal, v + layout.normal, 12);
      diffuse = lightVertex(*this, lighting, position, layout.normal >= 0 ? normal : nullptr,
                            layout.diffuse >= 0 ? &diffuse : nullptr);
    }
    *colourOut = diffuse;
    // Two texture sets are always filled; a set the format lacks is zero.
    for (int set = 0; set < 2; ++set) {
      if (set < layout.texCount)
        std::memcpy(texOut[set], v + layout.tex + 8 * set, 8);
      else
        texOut[set][0] = texOut[set][1] = 0.0f;
    }
  }
  // Cut back to the vertices actually written.
  batchColour.resize(written);
  batchPosition.resize(written * 4);
  batchTex[0].resize(written * 2);
  batchTex[1].resize(written * 2);
  // Each line of a list ends in its own last pixel; a strip's joints are the
  // next line's first pixels already, so only its final end is added.
  const std::size_t count = order.size();
  // Line ends are stored as batch indices, so flush can draw them as points from the same arrays.
  if (type == D3DPT_LINELIST)
    for (std::size_t i = 1; i < count; i += 2) lineEnds.push_back(batchIndex[firstIndex + i]);
  else if (type == D3DPT_LINESTRIP)
    lineEnds.push_back(batchIndex[firstIndex + count - 1]);
  return D3D_OK;
}

// Draws and empties the gathered batch. A lost device, or a failed makeCurrent, drops the batch
// undrawn. The state is applied before the matrices and pointers are set.
void CGGlDevice::flush() {
  if (batchColour.empty()) return;
  finishPresent();
  if (status != kDeviceOk || !makeCurrent()) {
    clearBatch();
    return;
  }
  if (stencilAlreadyHeld()) {
    clearBatch();
    return;
  }
  applyState();

  CGVertexLayout layout = vertexLayout(fvf);
  // cache.matrices records what GL holds: 1 is the pixel ortho for pre-transformed vertices, 2 the
  // device's own matrices. The ortho gives x_clip = 2(x + kPixelShift)/width − 1, flips y, and
  // maps z 0 … 1 to −1 … 1.
  if (layout.rhw && cache.matrices != 1) {
    const GLfloat w = static_cast<GLfloat>(width), h = static_cast<GLfloat>(height);
    const GLfloat ortho[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 2, 0,
                               2 * kPixelShift / w - 1, 1 - 2 * kPixelShift / h, -1, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(ortho);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    cache.matrices = 1;
    // Zeroing the serials makes the next untransformed flush reload both GL matrices.
    cache.projectionSerial = cache.modelViewSerial = 0;
  } else if (!layout.rhw) {
    // The projection is reloaded only when switching from the ortho or after the projection serial
    // moved.
    if (cache.matrices != 2 || cache.projectionSerial != projectionSerial) {
      // Clip depth 0 … 1 becomes GL's −1 … 1, and the pixel centres move as above.
      const GLfloat fix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0,
                               2 * kPixelShift / width, -2 * kPixelShift / height, -1, 1};
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixf(fix);
      // A row-major D3D matrix loaded into column-major GL reads as its transpose, so fix · Pᵀ
      // gives the row-vector projection, with depth remapped.
      glMultMatrixf(&projection.m[0][0]);
      cache.projectionSerial = projectionSerial;
    }
    if (cache.matrices != 2 || cache.modelViewSerial != modelViewSerial) {
      glMatrixMode(GL_MODELVIEW);
      glLoadMatrixf(&view.m[0][0]);
      // Viewᵀ · Worldᵀ = (World · View)ᵀ, the same transform as world then view on row vectors.
      glMultMatrixf(&world.m[0][0]);
      cache.modelViewSerial = modelViewSerial;
    }
    cache.matrices = 2;
  }

  // The arrays can move when the vectors grow, so the pointer is compared and set again only when
  // it changed.
  if (cache.positionPointer != batchPosition.data()) {
    glVertexPointer(4, GL_FLOAT, 0, batchPosition.data());
    cache.positionPointer = batchPosition.data();
  }
  if (cache.colourPointer != batchColour.data()) {
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 0, batchColour.data());
    cache.colourPointer = batchColour.data();
  }
  // Units whose cache says enabled == 1 get a coordinate array. A nonzero low half of
  // TEXCOORDINDEX picks set 1; otherwise set 0 is used.
  for (int s = 0; s < units; ++s) {
    CGGlUnitCache& u = cache.unit[s];
    int wanted = u.enabled == 1 ? 1 : 0;
    const void* pointer = nullptr;
    if (wanted) pointer = batchTex[(stageState[s][D3DTSS_TEXCOORDINDEX] & 0xFFFF) ? 1 : 0].data();
    if (u.texArray == wanted && (!wanted || u.texPointer == pointer)) continue;
    // The client unit is switched only when a change is needed, and is remembered across flushes.
    if (cache.clientUnit != s) {
      gl.clientActiveTexture(GL_TEXTURE0 + s);
      cache.clientUnit = s;
    }
    if (u.texArray != wanted) {
      if (wanted)
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      else
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      u.texArray = wanted;
    }
    if (wanted) {
      glTexCoordPointer(2, GL_FLOAT, 0, pointer);
      u.texPointer = pointer;
    }
  }
  // With an observer, a samples-passed query brackets the draw so the record can count samples.
  if (drawObserver) {
    if (!sampleQuery) gl.genQueries(1, &sampleQuery);
    gl.beginQuery(GL_SAMPLES_PASSED, sampleQuery);
  }
  glDrawElements(batchMode, static_cast<GLsizei>(batchIndex.size()), GL_UNSIGNED_INT, batchIndex.data());
  // GL leaves out a line's last pixel, which the device draws by default
  // (LASTPIXEL): a one-pixel point on each line's end puts it back.
  if (!lineEnds.empty() && renderState[D3DRS_LASTPIXEL])
    glDrawElements(GL_POINTS, static_cast<GLsizei>(lineEnds.size()), GL_UNSIGNED_INT, lineEnds.data());
  if (drawObserver) observeDraw();
  clearBatch();
}

// Empties every batch array, but keeps their capacity for later batches.
void CGGlDevice::clearBatch() {
  batchColour.clear();
  batchPosition.clear();
  batchTex[0].clear();
  batchTex[1].clear();
  batchIndex.clear();
  lineEnds.clear();
}

namespace {

// A 64-bit hash built byte by byte, with xor then multiply, so both the bytes and their order
// change the key.
struct CGKey {
  std::uint64_t h;
  void add(const void* data, std::size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  }
  template <class T>
  void add(const std::vector<T>& v) { add(v.data(), v.size() * sizeof(T)); }
};

}  // namespace

// The key of a stencil cleared to value. Or-ing in 1 keeps it apart from 0, which marks the
// stencil as unknown.
std::uint64_t clearedStencilKey(DWORD value) {
  CGKey key{0xcbf29ce484222325ull};
  key.add(&value, sizeof value);
  return key.h | 1;  // never 0, which means unknown
}

// forceClearMasks comes before the clear, so that masks left by drawing don't limit it.
void CGGlDevice::clearStencil(DWORD value) {
  forceClearMasks();
  glClearStencil(static_cast<GLint>(value));
  glClear(GL_STENCIL_BUFFER_BIT);
}

// Does a stencil clear that was put off, unless the buffer holds its outcome already.
void CGGlDevice::settleStencil() {
  // The GL clear is skipped when heldStencil shows the buffer already holds this cleared value.
  if (!stencilClearPending) return;
  stencilClearPending = false;
  const std::uint64_t cleared = clearedStencilKey(pendingStencil);
  if (heldStencil != cleared) clearStencil(pendingStencil);
  heldStencil = cleared;
}

// Before the batch is drawn: settles a put-off stencil clear, and says whether
// the batch can be left out because the stencil already holds all it would
// write. Such a batch changes nothing but the stencil: no depth test, no
// colour written (masked, or blended as zero · source + one · destination),
// and what it writes follows from the cleared value and everything the key
// covers: every state, the textures' contents and the vertices.
bool CGGlDevice::stencilAlreadyHeld() {
  const DWORD* rs = renderState;
  // With no automatic depth-stencil buffer or stencil off, the batch always draws.
  if (!autoDepthStencil || !rs[D3DRS_STENCILENABLE]) return false;
  // A batch writes stencil when some write-mask bit is set and at least one of the three ops isn't
  // KEEP.
  const bool writes = (rs[D3DRS_STENCILWRITEMASK] & 0xFF) != 0 &&
                      !(rs[D3DRS_STENCILFAIL] == D3DSTENCILOP_KEEP && rs[D3DRS_STENCILZFAIL] == D3DSTENCILOP_KEEP &&
                        rs[D3DRS_STENCILPASS] == D3DSTENCILOP_KEEP);
  // Without a pending clear nothing can be skipped, and a writing batch leaves the stencil
  // unknown.
  if (!stencilClearPending) {
    if (writes) heldStencil = 0;
    return false;
  }
  const bool noColour = (rs[D3DRS_COLORWRITEENABLE] & 0xF) == 0 ||
                        (rs[D3DRS_ALPHABLENDENABLE] && rs[D3DRS_SRCBLEND] == D3DBLEND_ZERO &&
                         rs[D3DRS_DESTBLEND] == D3DBLEND_ONE && rs[D3DRS_BLENDOP] == D3DBLENDOP_ADD);
  const bool stencilOnly = writes && noColour && rs[D3DRS_ZENABLE] == D3DZB_FALSE;
  // A batch that also touches colour or depth must draw, so the pending clear is done now.
  if (!stencilOnly) {
    settleStencil();
    if (writes) heldStencil = 0;
    return false;
  }
  // From here on the pending clear is consumed: it is either skipped with the batch or done just
  // below.
  stencilClearPending = false;
  // Starting from the cleared-value key makes a different clear value give a different key for the
  // same batch.
  CGKey key{clearedStencilKey(pendingStencil)};
  key.add(renderState, sizeof renderState);
  key.add(stageState, sizeof stageState);
  key.add(samplerState, sizeof samplerState);
  // Textures enter by their contents value, with an empty stage counted as 0.
  for (const CGGlTexture* t : texture) {
    const std::uint64_t contents = t ? t->contents : 0;
    key.add(&contents, sizeof contents);
  }
  key.add(&fvf, sizeof fvf);
  key.add(&world, sizeof world);
  key.add(&view, sizeof view);
  key.add(&projection, sizeof projection);
  key.add(&batchMode, sizeof batchMode);
  key.add(batchPosition);
  key.add(batchColour);
  key.add(batchTex[0]);
  key.add(batchTex[1]);
  key.add(batchIndex);
  key.add(lineEnds);
  const std::uint64_t drawn = key.h | 1;
  // A key equal to the last one means clearing and drawing again would leave the same stencil, so
  // both are left out.
  if (heldStencil == drawn) return true;
  clearStencil(pendingStencil);
  // The batch draws after this returns, and its key then describes the stencil.
  heldStencil = drawn;
  return false;
}

// Reading GL_QUERY_RESULT waits for the draw to finish. The state and upload counters are reported
// and reset for each record.
void CGGlDevice::observeDraw() {
  gl.endQuery(GL_SAMPLES_PASSED);
  GLuint samples = 0;
  gl.getQueryObjectuiv(sampleQuery, GL_QUERY_RESULT, &samples);
  CGDrawRecord record{};
  record.texture = texture[0];
  record.preTransformed = vertexLayout(fvf).rhw;
  record.blended = renderState[D3DRS_ALPHABLENDENABLE] != FALSE;
  // stencilFunc is 0 when the stencil is off.
  record.stencilFunc = renderState[D3DRS_STENCILENABLE] ? renderState[D3DRS_STENCILFUNC] : 0;
  // vertices counts distinct batch vertices, not indices.
  record.vertices = static_cast<unsigned>(batchColour.size());
  record.stateChanges = stateChanges;
  record.uploads = uploads;
  record.samples = samples;
  stateChanges = uploads = 0;
  drawObserver(record);
}

HRESULT CGGlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (!stream) return D3DERR_INVALIDCALL;
  // The start is a byte offset into the bound stream. A start past its end is refused, and only
  // the bytes after it are available to draw.
  std::size_t start = streamOffset + static_cast<std::size_t>(startVertex) * streamStride;
  if (start > stream->bytes.size()) return D3DERR_INVALIDCALL;
  return draw(type, primitiveCount, stream->bytes.data() + start, streamStride, stream->bytes.size() - start, nullptr,
              0, 0);
}

// Only base vertex, start index and primitive count are used; the two unnamed vertex-range
// arguments are ignored. A negative base vertex is refused.
HRESULT CGGlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT, UINT, UINT startIndex,
                                         UINT primitiveCount) {
  if (!stream || !indices || baseVertexIndex < 0) return D3DERR_INVALIDCALL;
  int indexSize = indices->format == D3DFMT_INDEX32 ? 4 : 2;
  UINT vertices = 0;
  // expand runs here only to learn how many indices the primitives read; draw rebuilds order.
  if (!expand(type, primitiveCount, order, &vertices)) return D3DERR_INVALIDCALL;
  // For a list of 4 triangles from startIndex 6 with 16-bit indices, (6 + 12) · 2 = 36 bytes must
  // exist.
  if ((static_cast<std::size_t>(startIndex) + vertices) * indexSize > indices->bytes.size()) return D3DERR_INVALIDCALL;
  if (streamOffset > stream->bytes.size()) return D3DERR_INVALIDCALL;
  return draw(type, primitiveCount, stream->bytes.data() + streamOffset, streamStride,
              stream->bytes.size() - streamOffset, indices->bytes.data() + static_cast<std::size_t>(startIndex) * indexSize,
              indexSize, static_cast<UINT>(baseVertexIndex));
}

// The user memory's size is taken as exactly the vertices the primitives need: count · stride.
HRESULT CGGlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  if (!vertices) return D3DERR_INVALIDCALL;
  UINT count = 0;
  if (!expand(type, primitiveCount, order, &count)) return D3DERR_INVALIDCALL;
  // As in the original, drawing from user memory unbinds stream 0.
  SetStreamSource(0, nullptr, 0, 0);
  return draw(type, primitiveCount, static_cast<const std::uint8_t*>(vertices), stride,
              static_cast<std::size_t>(count) * stride, nullptr, 0, 0);
}
