// The tunnel flies in from behind the viewer and lets its cubes fall away.
#include "fx/fx_cube_tunnel.h"

#include "gfx/device_state.h"
#include "player/player.h"

// The device is copied from the global at construction. When it is null, drawFrame and drawOutro
// return at once, and the effect list rejects the tunnel. Every cube starts at z 99999 until the
// first intro seeds it.
CGFxCubeTunnel::CGFxCubeTunnel() : device(::device) {
  for (CGPlacement& cube : cubes) cube = CGPlacement{{0, 0, 99999}, {0, 0, 0}, {0, 0, 0}};
}

CGFxCubeTunnel::~CGFxCubeTunnel() {}

// The caller draws z first; the angle is the second draw.
void CGFxCubeTunnel::seed(CGPlacement& cube, float z) {
  // a spans -3.5 … 3.5 radians, so the cube lies on an ellipse with half-width 3 in x and 2 in y:
  // a = 0 gives (0, 2). All three of its angles equal a.
  float a = rnd() * 7.0f - 3.5f;
  cube.position[0] = 3.0f * sinSingle(a);
  cube.position[1] = 2.0f * cosSingle(a);
  cube.position[2] = z;
  cube.angles = {a, a, a};
}

void CGFxCubeTunnel::draw(const CGPlacement& cube, float s) {
  // Until the intro ends the whole tunnel is drawn nearer by what is left of it.
  scratch.position[0] = cube.position[0];
  scratch.position[1] = cube.position[1];
  // With approach 0 every cube is pushed 100 units further away. Approach at 100 puts the tunnel
  // where drawFrame then keeps it.
  scratch.position[2] = cube.position[2] - (100.0f - approach);
  scratch.placeUniform(device, cube.angles, scratch.position, s);
  // Draws 8 vertices and 12 triangles from the lent cube buffers bound in drawFrame.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12);
}

void CGFxCubeTunnel::drawFrame(float level, float) {
  if (!device) return;
  // While playback is halted the level is held at 0.01: no spin, the small size, and a speed of
  // 0.00005 per index step.
  if (playbackHalted()) level = 0.01f;

  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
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

  // Level 0.3 gives solids of 0.6 and wire frames of 0.7. Level 0.15 gives 0.5 and 0.6 while still
  // spinning.
  float s = level > levelLoud ? 0.6f : 0.5f;
  if (level > levelSpin)
    for (CGPlacement& cube : cubes) cube.angles.z = cube.angles.z + 0.1f;

  // The wire frames are drawn first and one tenth larger, so they show as outlines around the
  // solids drawn after them.
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  for (const CGPlacement& cube : cubes) draw(cube, s + 0.1f);

  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  float speed = level * 0.005f;
  for (int i = 0; i < 100; ++i) {
    CGPlacement& cube = cubes[i];
    draw(cube, s);
    // Cube 0 never moves: the speed grows from 0 with the index.
    cube.position[2] = cube.position[2] - static_cast<float>(i) * speed;
    // A cube that passes -5 is reseeded at a random depth of 100 … 110, which keeps the tunnel
    // filled.
    if (cube.position[2] < -5.0f) seed(cube, rnd() * 10.0f + 100.0f);
  }
}

bool CGFxCubeTunnel::drawIntro(float level, float t) {
  // Seeding happens once per intro. drawOutro clears the flag, so each return of the tunnel
  // spreads fresh cubes over z 0 … 100.
  if (!seeded) {
    for (CGPlacement& cube : cubes) seed(cube, rnd() * 100.0f);
    seeded = true;
  }
  // At t 16 approach grows by 1.6 per frame, so the intro takes 63 calls.
  approach = approach + t * 0.1f;
  // The call that reaches 100 returns without drawing. Approach stays clamped so later frames draw
  // at rest.
  if (approach >= 100.0f) {
    approach = 100.0f;
    return false;
  }
  drawFrame(level, t);
  return true;
}

bool CGFxCubeTunnel::drawOutro(float level, float t) {
  seeded = false;
  if (!device) return false;
  // Cube i falls by (i + 10) × 0.01 per frame. Cube 0 is the slowest at 0.1, so the others are
  // lower when it gets there.
  for (int i = 0; i < 100; ++i)
    cubes[i].position[1] = cubes[i].position[1] - static_cast<float>(i + 10) * 0.01f;
  // Only cube 0 is tested. Its y starts between 2cos(3.5) ≈ -1.87 and 2, so the outro lasts about
  // 82 … 120 frames, whatever t is.
  if (cubes[0].position[1] <= -10.0f) {
    // Resetting approach makes the next intro start 100 units out again.
    approach = 0;
    return false;
  }
  drawFrame(level, t);
  return true;
}
