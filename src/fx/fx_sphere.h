// The sphere: six lit balls of falling size circling and bouncing on an
// invisible floor, higher and slower the louder the music.
#pragma once

#include <cstdint>

#include "core/cg_array.h"
#include "fx/fx_common.h"

struct CGBall {
  float x, y, z;
  float rise;    // vertical speed per frame
  float offset;  // index 0 … 5: phase on the circle and size class
};

class CGFxSphere : public CGFx {
 public:
  CGFxSphere();
  ~CGFxSphere() override;
  void drawFrame(float level, float t) override;
  bool drawIntro(float level, float t) override;
  bool drawOutro(float level, float t) override;

  IDirect3DVertexBuffer9* vertexBuffer = nullptr;  // owned: ten latitude bands
  bool seeded = false;
  float slide = 0;
  float sink = 0;
  CGFxScratch scratch;
  IDirect3DDevice9* device;
  CGArray<CGBall> balls;
  std::int32_t order[6] = {0, 1, 2, 3, 4, 5};
};

// The 220 defined vertices: ten bands of 22, each a triangle strip.
void buildSphereMesh(CGLitVertex vertices[220]);
