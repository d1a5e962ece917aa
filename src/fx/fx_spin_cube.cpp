// The cube comes in from 30 units further away and slides out to the right
// while it shrinks.
#include "fx/fx_spin_cube.h"

#include "gfx/device_state.h"
#include "player/player.h"

// Twelve edges as pairs of indices into the shared cube's eight vertices, drawn as a line list.
const WORD cubeEdges[24] = {1, 2, 2, 6, 6, 7, 7, 1, 1, 0, 2, 3, 6, 5, 7, 4, 0, 3, 3, 5, 5, 4, 4, 0};

// sin(phase / 3) is the slowest use of the phase.
constexpr double spinCubePeriod = 3.0 * twoPi;

// Entry 0 of the trail is the live cube, and the others are earlier copies. All sit at z 99999
// until they are filled. Only the edge buffer is made here; the cube is lent by the effect list.
CGFxSpinCube::CGFxSpinCube() : device(::device) {
  for (CGPlacement& entry : trail) entry = CGPlacement{{0, 0, 99999}, {0, 0, 0}, {0, 0, 0}};
  if (device) edgeBuffer = createFilledIndexBuffer(device, 72, cubeEdges, sizeof cubeEdges);
}

CGFxSpinCube::~CGFxSpinCube() { releaseBuffer(edgeBuffer); }

void CGFxSpinCube::drawFrame(float level, float t) {
  if (!device) return;
  if (playbackHalted()) level = 0.01f;
  // Every frame above 0.25 flips the direction again, so loud passages make the cube jitter.
  if (level > levelFlip) direction = -direction;
  // With direction 1 at level 0.2, phase gains 0.03 per frame. The wrap is 3 × 2π so that phase /
  // 3 stays continuous.
  phase = wrapAngle(phase + direction * level / 10.0f + 0.01f, spinCubePeriod);
  // depth swings between -2 and 8, and height between -1/3 and 1/3.
  depth = 5.0f * sinSingle(phase) + 3.0f;
  height = sinSingle(phase / 3.0f) / 3.0f;
  // Loud frames use 0.8. Quiet ones add the level, so 0.05 gives 0.85.
  float e = level > levelSpin ? 0.8f : level + 0.8f;

  float u = trailClock + t;
  // Each time the trail clock passes 100, entries 1 … 18 move to 2 … 19 and entry 1 keeps its
  // copy.
  if (u > 100.0f) {
    for (int i = 19; i >= 2; --i) trail[i] = trail[i - 1];
    // Not u - 100: what is carried over is measured from the old clock.
    trailClock = 100.0f - trailClock;
  } else {
    trailClock = u;
  }
  // Each older entry's z falls by 0.01 t per frame, and its z angle grows but is clamped at 0 from
  // below.
  for (int i = 19; i >= 1; --i) {
    trail[i].position[2] = trail[i].position[2] - t * 0.01f;
    float z = trail[i].angles.z + t * 0.001f;
    trail[i].angles.z = z > 0.0f ? z : 0.0f;
  }

  CGPlacement& now = trail[0];
  // leave pushes the cube right and shrinks it. approach adds depth during the intro.
  now.position[0] = 1.5f + leave;
  now.position[1] = height;
  now.position[2] = depth + 5.0f + approach;
  now.angles = {phase, phase, phase};
  // The size clamps at 0: e of 0.8 with leave 0.9 gives 0.
  float size = e - leave;
  if (size < 0.0f) size = 0.0f;
  now.scale[0] = now.scale[1] = now.scale[2] = size;

  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Drawn from oldest to live, so the live cube's matrix is the last world matrix set.
  for (int i = 19; i >= 0; --i) {
    setTransformScaled(scratch.transform, trail[i].angles, trail[i].position, trail[i].scale);
    toWorldMatrix(scratch.transform, scratch.matrix.m);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR);
    // The trail's wire frames are dimmed through the texture factor with a doubled modulate.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x00000032u);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetFVF(colourFvf);
    device->SetStreamSource(0, vertexBuffer, 0, sizeof(CGColourVertex));
    device->SetIndices(edgeBuffer);
    device->SetTransform(D3DTS_WORLD, &scratch.matrix);
    device->DrawIndexedPrimitive(D3DPT_LINELIST, 0, 0, 8, 0, 12);
  }

  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);

  // Only loud frames add the solid cube with additive blending. trail[1] then copies the live
  // cube, so the trail starts from its current place.
  if (level > levelSpin) {
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xB4FFFFFFu);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE4X);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetIndices(indexBuffer);
    // Entry 0's world matrix is still set from the wire pass.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12);
    trail[1] = trail[0];
  }
}

bool CGFxSpinCube::drawIntro(float level, float t) {
  // Clearing leave makes the cube enter at full size.
  leave = 0;
  // After an outro approach is 30. At t 16 it falls by 0.16 per frame and reaches 0 after 188
  // frames.
  approach = approach - t * 0.01f;
  if (approach <= 0.0f) {
    approach = 0;
    return false;
  }
  drawFrame(level, t);
  return true;
}

bool CGFxSpinCube::drawOutro(float level, float t) {
  // At t 16 leave gains 0.008 per frame, which ends the outro after 125 frames. Resetting approach
  // to 30 sets up the next intro.
  leave = leave + t * 0.0005f;
  if (leave >= 1.0f) {
    leave = 0;
    approach = 30;
    return false;
  }
  drawFrame(level, t);
  return true;
}
