// The small stars are scattered anew by every intro; the outro lasts while a
// marker left at the last small star sinks out of the picture.
#include "fx/fx_stars.h"

#include "gfx/device_state.h"
#include "player/player.h"
#include "platform/win32.h"

namespace {

const float starU[10] = {120, 156, 238, 177, 191, 120, 46, 60, 0, 83};
const float starV[10] = {0, 76, 87, 145, 227, 187, 226, 145, 86, 76};
const WORD starFront[24] = {9, 1, 7, 1, 3, 7, 7, 3, 5, 0, 1, 9, 1, 2, 3, 3, 4, 5, 7, 5, 6, 8, 9, 7};

}  // namespace

// The outline points are shifted by (120, 115) and divided by 100. For example, point 0 at (120,
// 0) becomes (0, -1.15). Indices 0–9 form the front (z −1) and 10–19 the back (z +1).
void buildStarPrism(CGColourVertex vertices[20], WORD indices[108]) {
  for (int k = 0; k < 10; ++k) {
    float x = (starU[k] - 120.0f) / 100.0f;
    float y = (starV[k] - 115.0f) / 100.0f;
    vertices[k] = {x, y, -1.0f, 0x80505050u};
    vertices[k + 10] = {x, y, 1.0f, 0x80505050u};
  }
  int n = 0;
  // There are 24 front indices (8 triangles), then the same triangles offset by 10 for the back.
  // Both use the same winding.
  for (WORD index : starFront) indices[n++] = index;
  for (WORD index : starFront) indices[n++] = static_cast<WORD>(index + 10);
  for (int k = 0; k < 10; ++k) {
    // Wrapping makes the tenth side join outline point 9 back to point 0. Ten sides of 6 indices
    // fill the last 60 of the 108.
    int next = (k + 1) % 10;
    const int side[6] = {k, k + 10, next, k + 10, next + 10, next};
    for (int index : side) indices[n++] = static_cast<WORD>(index);
  }
}

CGFxStars::CGFxStars() : device(::device) {
  // Stars start far away at z 99999 until an intro seeds them.
  for (CGPlacement& star : stars) star = CGPlacement{{0, 0, 99999}, {0, 0, 0}, {0, 0, 0}};
  if (!device) return;
  CGColourVertex vertices[20];
  WORD indices[108];
  buildStarPrism(vertices, indices);
  vertexBuffer = createFilledVertexBuffer(device, 320, colourFvf, vertices, sizeof vertices);
  // 216 bytes hold 108 two-byte WORD indices.
  indexBuffer = createFilledIndexBuffer(device, 216, indices, sizeof indices);
}

CGFxStars::~CGFxStars() {
  releaseBuffer(vertexBuffer);
  releaseBuffer(indexBuffer);
}

void CGFxStars::seed(CGPlacement& star, float z) {
  float a = rnd() * 7.0f - 3.5f;
  // The star sits on an ellipse of 3 by 2 driven by its angle, and the same angle turns it on all
  // three axes.
  star.position[0] = 3.0f * sinSingle(a);
  star.position[1] = 2.0f * cosSingle(a);
  star.position[2] = z;
  star.angles = {a, a, a};
}

// The front face swings between z = 0 and z = -100 with the tick count.
void CGFxStars::setFrontDepth() {
  void* data = nullptr;
  // If the lock fails, the front keeps its last depth and the frame still draws.
  if (FAILED(vertexBuffer->Lock(0, 0, &data, 0)) || !data) return;
  auto* vertices = static_cast<CGColourVertex*>(data);
  for (int k = 0; k < 10; ++k) {
    DWORD ticks = GetTickCount();
    // The angle grows by 1 every 5000 ticks, so the absolute sine gives a slow swing of the front
    // face.
    float angle = static_cast<float>(static_cast<double>(ticks) / 5000.0);
    vertices[k].z = -100.0f * absSingle(sinSingle(angle));
  }
  vertexBuffer->Unlock();
}

// Until the next frame the prism is a slab 0.5 deep.
void CGFxStars::setSlabDepth() {
  void* data = nullptr;
  if (FAILED(vertexBuffer->Lock(0, 0, &data, 0)) || !data) return;
  auto* vertices = static_cast<CGColourVertex*>(data);
  // This rewrites both faces, because setFrontDepth moved the front and the small stars need the
  // thin slab. The next frame's setFrontDepth stretches the front again.
  for (int k = 0; k < 10; ++k) vertices[k].z = 1.0f;
  for (int k = 10; k < 20; ++k) vertices[k].z = 1.5f;
  vertexBuffer->Unlock();
}

void CGFxStars::drawFrame(float level, float) {
  if (!device) return;
  // While halted the level is 0.01, which makes the spiral spin increment and the star speed
  // almost nothing.
  if (playbackHalted()) level = 0.01f;

  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR);
  device->SetTexture(0, nullptr);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetFVF(colourFvf);
  device->SetStreamSource(0, vertexBuffer, 0, sizeof(CGColourVertex));
  device->SetIndices(indexBuffer);

  // This must run before the spiral draws, which use the stretched fronts.
  setFrontDepth();

  // The spin increment is quadratic in the level and is added 20 times a frame. For example, level
  // 0.5 gives 0.1251 per prism, so each prism is rotated a little more than the previous one.
  float inc = level * level * 0.5f + 0.0001f;
  for (int j = 0; j < 20; ++j) {
    spin = wrapAngle(spin + inc, twoPi);
    // Prism j sits at angle j radians on a circle of radius 2, with z running from 50 down to 31.
    const float position[3] = {2.0f * sinSingle(static_cast<float>(j)),
                               2.0f * cosSingle(static_cast<float>(j)), 50.0f - static_cast<float>(j)};
    scratch.placeUniform(device, {0, 0, spin}, position, 1.0f);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 20, 0, 36);
  }

  // The small stars add their colour (ONE/ONE) with no culling.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);

  setSlabDepth();

  // The final scale is 0.5 on loud frames and 0.4 otherwise, after the 0.1 subtracted below.
  float s = level > levelLoud ? 0.6f : 0.5f;
  if (level > levelSpin)
    for (CGPlacement& star : stars) star.angles.z = star.angles.z + 0.1f;
  s = s - 0.1f;
  // Star i moves (i + 1) × speed per frame. At level 1, star 0 moves 0.005 and star 99 moves 0.5.
  float speed = level * 0.005f;
  for (int i = 0; i < 100; ++i) {
    CGPlacement& star = stars[i];
    scratch.angles = {0, 0, star.angles.z};
    for (int k = 0; k < 3; ++k) scratch.position[k] = star.position[k];
    // After the loop, scratch keeps the last star's angles and position, which the outro starts
    // from.
    scratch.placeUniform(device, scratch.angles, scratch.position, s);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 20, 0, 36);
    // Unlike the tunnel's cubes, the first star moves too.
    star.position[2] = star.position[2] - static_cast<float>(i + 1) * speed;
    // A star that has passed z −5 is reseeded at rnd() × 10 + 100.
    if (star.position[2] < -5.0f) seed(star, rnd() * 10.0f + 100.0f);
  }
}

bool CGFxStars::drawIntro(float, float) {
  // Each intro call spreads the stars over depths rnd() × 100 + 10 and reports done by returning
  // false at once.
  for (CGPlacement& star : stars) seed(star, rnd() * 100.0f + 10.0f);
  return false;
}

bool CGFxStars::drawOutro(float level, float) {
  if (!device) return false;
  // The marker sinks 0.1 per call from the last star's height; starting from y 2, the outro ends
  // after about 70 calls.
  scratch.position[1] = scratch.position[1] - 0.1f;
  if (scratch.position[1] < -5.0f) return false;

  // The marker is the front face of one small star, drawn opaque at the small
  // stars' size so that the outro shows something while it sinks.
  if (playbackHalted()) level = 0.01f;
  float s = (level > levelLoud ? 0.6f : 0.5f) - 0.1f;
  scratch.scale[0] = scratch.scale[1] = scratch.scale[2] = s;
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Blending is off, so the marker is drawn opaque.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR);
  device->SetTexture(0, nullptr);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetFVF(colourFvf);
  device->SetStreamSource(0, vertexBuffer, 0, sizeof(CGColourVertex));
  device->SetIndices(indexBuffer);
  scratch.placeScaled(device, scratch.angles, scratch.position, scratch.scale);
  // Only 10 vertices and 8 triangles are used: the first 24 indices, which are the front face.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 10, 0, 8);
  return true;
}
