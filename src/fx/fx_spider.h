// The spider: a hundred glowing cubes strung along a closed curve that turns
// with the clock, pulsing with their own phase and growing with the music.
#pragma once

#include "fx/fx_common.h"

struct CGSpiderCube {
  float position[3];
  float scale[3];
};

class CGFxSpider : public CGFx {
 public:
  CGFxSpider();
  ~CGFxSpider() override;
  void drawFrame(float level, float t) override;
  bool drawIntro(float level, float t) override;
  bool drawOutro(float level, float t) override;

  float grow = 0;
  float vanish = 0;
  CGFxScratch scratch;
  IDirect3DDevice9* device;
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;  // owned copy of the scene's cube
  IDirect3DIndexBuffer9* indexBuffer = nullptr;    // owned copy of its triangles
  CGSpiderCube cubes[100];
  // Frame time summed since the intro began: the easing toward 10 stalls on
  // frames of about 10 ms or less, so the intro is cut off after a while.
  float introTime = 0;
};

constexpr float spiderIntroLimitMs = 3000.0f;
