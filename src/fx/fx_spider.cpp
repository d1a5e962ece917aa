// The figure swings in along the view's diagonal; the outro removes the
// cubes one after another.
#include "fx/fx_spider.h"

#include "gfx/device_state.h"
#include "player/player.h"

// Unlike the tunnel and the spinning cube, the spider makes its own cube buffers. The effect list
// rejects it if either one is null.
CGFxSpider::CGFxSpider() : device(::device) {
  for (CGSpiderCube& cube : cubes) cube = CGSpiderCube{{0, 0, 0}, {0, 0, 0}};
  if (!device) return;
  vertexBuffer = createFilledVertexBuffer(device, 128, colourFvf, cubeVertices, sizeof cubeVertices);
  indexBuffer = createFilledIndexBuffer(device, 72, cubeIndices, sizeof cubeIndices);
}

CGFxSpider::~CGFxSpider() {
  releaseBuffer(vertexBuffer);
  releaseBuffer(indexBuffer);
}

namespace {

// T: the clock in seconds, read afresh for every use.
double seconds() { return fxNowMs() / 1000.0; }

}  // namespace

void CGFxSpider::drawFrame(float level, float) {
  if (!device) return;
  // While playback is halted the level is held at 0.01, so every size stays just above the pulse.
  if (playbackHalted()) level = 0.01f;

  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetTexture(0, nullptr);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetFVF(colourFvf);
  device->SetStreamSource(0, vertexBuffer, 0, sizeof(CGColourVertex));
  device->SetIndices(indexBuffer);

  for (int i = 0; i < 100; ++i) {
    CGSpiderCube& cube = cubes[i];
    // The size is |sin(T + 2i)| plus the level, so it never falls below the level. At T 0, cube 1
    // has |sin 2| ≈ 0.91.
    float size = absSingle(sinSingle(static_cast<float>(seconds() + 2.0 * i))) + level;
    cube.scale[0] = cube.scale[1] = cube.scale[2] = size;
    // x and z put cube i on a circle of radius 5 around z 5, one radian from its neighbour, while
    // y follows the faster term.
    cube.position[0] = 5.0f * sinSingle(static_cast<float>(seconds() + i));
    // Two successive readings of the clock: the y term runs twice as fast.
    double first = seconds();
    cube.position[1] = 5.0f * sinSingle(static_cast<float>(first + seconds() + i));
    cube.position[2] = 5.0f * cosSingle(static_cast<float>(seconds() + i)) + 5.0f;
  }

  // vanish counts the cubes hidden from the front of the list. Positions are still updated when
  // all 100 are gone and nothing is drawn.
  int first = static_cast<int>(vanish);
  if (first >= 100) return;
  // At rest grow is 10 and d is 0. With grow near 0, d ≈ 10 sin 10 ≈ -5.44, which shifts the whole
  // figure along the diagonal (1, 1, 1).
  float d = 10.0f * sinSingle(10.0f - grow);
  for (int i = first; i < 100; ++i) {
    const CGSpiderCube& cube = cubes[i];
    const float position[3] = {cube.position[0] + 5.0f + d, cube.position[1] + d, cube.position[2] + d};
    scratch.placeScaled(device, {0, 0, 0}, position, cube.scale);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12);
  }
}

bool CGFxSpider::drawIntro(float level, float t) {
  // The intro always shows all hundred cubes.
  vanish = 0;
  // The easing's fixed point is 0.99 t. At t 16 that is 15.84, so grow passes 10. Short frames
  // settle below 10.
  grow = (grow + t * 0.01f) * 0.99f;
  introTime = introTime + t;
  // Either way grow ends at 10, so d returns to 0 for normal frames.
  if (grow >= 10.0f || introTime >= spiderIntroLimitMs) {
    grow = 10;
    introTime = 0;
    return false;
  }
  drawFrame(level, t);
  return true;
}

bool CGFxSpider::drawOutro(float level, float t) {
  if (!device) return false;
  // At t 16 vanish gains 0.8 per frame, so the outro lasts 125 frames.
  vanish = vanish + t * 0.05f;
  if (vanish >= 100.0f) {
    // Resetting grow makes the next intro start from the far swing.
    grow = 0;
    return false;
  }
  drawFrame(level, t);
  return true;
}
