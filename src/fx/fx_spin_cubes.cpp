// The body swells with the music level; the level's share of the tumble
// flips its sign on every loud frame.
#include "fx/fx_spin_cubes.h"

#include "gfx/device_state.h"
#include "player/player.h"

void buildLitCube(CGLitVertex vertices[36]) {
  struct Face {
    float normal[3];
    float corners[6][3];
  };
  static const Face faces[6] = {
      {{0, 0, -1}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}}},
      {{0, 0, 1}, {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},
      {{0, 1, 0}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}},
      {{0, -1, 0}, {{1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}}},
      {{-1, 0, 0}, {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},
      {{1, 0, 0}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}},
  };
  int n = 0;
  for (const Face& face : faces)
    for (const auto& c : face.corners)
      vertices[n++] = {c[0], c[1], c[2], face.normal[0], face.normal[1], face.normal[2], 0x80969696u};
}

// The device comes from the process-wide pointer; the cubes are zeroed before the null check, so
// they hold defined values even when no buffer is made and drawFrame returns at once.
CGFxSpinCubes::CGFxSpinCubes() : device(::device) {
  for (CGPlacement& cube : cubes) cube = CGPlacement{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  if (!device) return;
  CGLitVertex vertices[36];
  buildLitCube(vertices);
  // 36 lit vertices: six faces of two triangles each. The size argument matches sizeof vertices.
  vertexBuffer = createFilledVertexBuffer(device, 1008, litFvf, vertices, sizeof vertices);
}

CGFxSpinCubes::~CGFxSpinCubes() { releaseBuffer(vertexBuffer); }

void CGFxSpinCubes::drawFrame(float level, float) {
  if (!device) return;
  // While playback is halted the level is held at 0.1, so the cubes keep a small size and a slow
  // tumble.
  if (playbackHalted()) level = 0.1f;
  // The direction flips on every frame above levelFlip, so a run of loud frames makes the tumble
  // judder back and forth.
  if (level > levelFlip) direction = -direction;
  // Only the level's share changes sign; the 0.01 always turns forward. For example, level 0.5
  // with direction -1 moves the phase by -0.05 + 0.01 = -0.04.
  phase = wrapAngle(phase + direction * level / 10.0f + 0.01f, twoPi);
  // The base scale is 1 above levelSpin, else level + 1. For example, level 0.2 (if not above
  // levelSpin) gives e = 1.2, then s = 1.2 + 1.0 = 2.2.
  float e = level > levelSpin ? 1.0f : level + 1.0f;

  for (int i = 0; i < 10; ++i) {
    float f = static_cast<float>(i);
    // Each cube's fixed offset grows faster than linearly: cube 0 gets 0, cube 1 gets 1.1 ×
    // singlePi, and cube 2 gets 2.4 × singlePi.
    float u = f * singlePi * (1.0f + f / 10.0f);
    float a = u + phase;
    float s = e + 5.0f * level;
    // All ten share one position and one scale and differ only in angle, which gives a single
    // many-edged body.
    cubes[i] = CGPlacement{{2.5f, 0, 8}, {a, a, a}, {s, s, s}};
  }

  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  for (CGPlacement& cube : cubes) {
    setTransformScaled(scratch.transform, cube.angles, cube.position, cube.scale);
    toWorldMatrix(scratch.transform, scratch.matrix.m);
    device->LightEnable(2, TRUE);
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
    device->SetTransform(D3DTS_WORLD, &scratch.matrix);
    // 12 triangles use all 36 vertices from the start of the buffer.
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 12);
  }
}
