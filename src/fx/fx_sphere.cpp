// The group slides in from the left; the outro shrinks the balls and shakes
// their bounce.
#include "fx/fx_sphere.h"

#include <initializer_list>
#include <limits>

#include "gfx/device_state.h"
#include "player/player.h"

// step is 2π/20, which is 18°. Ten bands run from -90° to +90° latitude, each pairing an upper and
// a lower vertex at eleven longitudes 0°, 36° … 360°.
void buildSphereMesh(CGLitVertex vertices[220]) {
  const float step = static_cast<float>(twoPi / 20.0);
  const float quarter = singlePi / 2.0f;
  int n = 0;
  for (int b = 0; b < 10; ++b) {
    float lower = static_cast<float>(b) * step - quarter;
    float upper = static_cast<float>(b + 1) * step - quarter;
    for (int d = 0; d <= 20; d += 2) {
      float phi = static_cast<float>(d) * step;
      // Upper comes before lower in each pair, and that order sets the winding of each strip's
      // triangles.
      for (float theta : {upper, lower}) {
        float x = cosSingle(theta) * cosSingle(phi);
        float y = sinSingle(theta);
        float z = cosSingle(theta) * sinSingle(phi);
        // On a unit sphere the normal equals the position.
        vertices[n++] = {x, y, z, x, y, z, 0xB4B4B4B4u};
      }
    }
  }
}

CGFxSphere::CGFxSphere() : device(::device) {
  // Offsets 0 … 5 fix each ball's phase and size. The balls are added before the device check, so
  // all six exist even without buffers.
  for (int i = 0; i < 6; ++i) *balls.insertAt(balls.count, 1) = CGBall{0, 0, 0, 0, static_cast<float>(i)};
  if (!device) return;
  CGLitVertex vertices[220];
  buildSphereMesh(vertices);
  vertexBuffer = createFilledVertexBuffer(device, 11760, litFvf, vertices, sizeof vertices);
}

CGFxSphere::~CGFxSphere() {
  balls.clear();
  releaseBuffer(vertexBuffer);
}

void CGFxSphere::drawFrame(float level, float t) {
  if (!device) return;
  if (playbackHalted()) level = 0;

  // Nearest first; equal depths keep their order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    // The balls are sorted by the depths of the previous frame. Order is kept between frames, so
    // it is usually already sorted after one pass.
    for (int k = 0; k < 5; ++k) {
      if (balls[order[k + 1]].z < balls[order[k]].z) {
        std::int32_t first = order[k];
        order[k] = order[k + 1];
        order[k + 1] = first;
        swapped = true;
      }
    }
  }

  for (int n = 0; n < 6; ++n) {
    CGBall& ball = balls[order[n]];
    // x and z each read the clock on their own. Each ball circles with radius 5 around z 10, its
    // offset putting it one radian from its neighbour.
    ball.x = 5.0f * sinSingle(static_cast<float>(fxNowMs() / 1000.0 + ball.offset));
    ball.z = 5.0f * cosSingle(static_cast<float>(fxNowMs() / 1000.0 + ball.offset)) + 10.0f;
    // sinSingle(sink) adds nothing while sink is 0. As the outro raises sink, the term shakes the
    // bounce.
    ball.y = ball.y + ball.rise + sinSingle(sink);
    if (ball.y > 0.0f) {
      // Level 0.2 gives gravity 2, so at t 16 rise drops by 0.008 per frame. Louder music means
      // smaller drops and higher bounces.
      float gravity = level * 10.0f;
      // Silence makes gravity unbounded: down to the floor in one frame, even
      // when no time has passed (0 / 0 would lose the ball for good).
      ball.rise = gravity > 0.0f ? ball.rise - (t * 0.001f) / gravity
                                 : -std::numeric_limits<float>::infinity();
    }
    if (ball.y <= 0.0f) {
      ball.y = 0;
      // A ball that lands is relaunched with rise (offset/10 + level) × 0.5 + 0.02. Ball 3 at
      // level 0.2 gets 0.27.
      ball.rise = (ball.offset / 10.0f + level) * 0.5f + 0.02f;
    }
    // slide moves the group along x: -30 at the start of the intro, 0 at rest.
    const float position[3] = {ball.x + 11.0f + slide, ball.y - 2.0f, ball.z + 4.0f};
    // Ball 0 has scale 1.6 and ball 5 about 0.77. The outro's sink takes 0.08 off per unit until
    // the scale clamps at 0.
    float size = 1.6f - ball.offset / 6.0f - sink * 0.08f;
    if (size < 0.0f) size = 0.0f;

    // The render state is set again for every ball before it is placed and drawn.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetFVF(litFvf);
    device->SetStreamSource(0, vertexBuffer, 0, sizeof(CGLitVertex));
    scratch.placeUniform(device, {0, 0, 0}, position, size);
    // One strip per band: 22 vertices give 20 triangles, starting at vertex 22 × k.
    for (int k = 0; k < 10; ++k) device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 22 * k, 20);
  }
}

bool CGFxSphere::drawIntro(float level, float t) {
  if (!device) return false;
  // Each intro lines the balls up afresh at y 1 with the same upward speed 0.1. drawOutro clears
  // the flag.
  if (!seeded) {
    for (int i = 0; i < 6; ++i) {
      float f = static_cast<float>(i);
      balls[i] = CGBall{f - 2.5f, 1.0f, 2.0f * f + 2.0f, 0.1f, f};
    }
    seeded = true;
    slide = -30;
    sink = 0;
  }
  // At t 16 slide gains 0.16 per frame, which brings it from -30 to 0 in 188 frames.
  slide = slide + t / 100.0f;
  drawFrame(level, t);
  // Unlike the outro, the intro's last call has drawn.
  if (slide >= 0.0f) {
    slide = 0;
    return false;
  }
  return true;
}

bool CGFxSphere::drawOutro(float level, float t) {
  seeded = false;
  if (!device) return false;
  // At t 16 sink reaches 20 after 125 frames. That call returns without drawing.
  sink = sink + t / 100.0f;
  if (sink >= 20.0f) {
    sink = 0;
    return false;
  }
  drawFrame(level, t);
  return true;
}
