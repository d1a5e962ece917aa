// The cube tunnel: a hundred dark cubes drifting toward the viewer, each drawn
// as a wire frame and as a solid; the scene lends it the shared cube.
#pragma once

#include "fx/fx_common.h"

class CGFxCubeTunnel : public CGFx {
 public:
  CGFxCubeTunnel();
  ~CGFxCubeTunnel() override;
  void drawFrame(float level, float t) override;
  bool drawIntro(float level, float t) override;
  bool drawOutro(float level, float t) override;

  IDirect3DVertexBuffer9* vertexBuffer = nullptr;  // the scene's cubeVB, not owned
  IDirect3DIndexBuffer9* indexBuffer = nullptr;    // the scene's cubeIB, not owned
  bool seeded = false;
  float approach = 0;
  CGPlacement cubes[100];
  CGFxScratch scratch;
  IDirect3DDevice9* device;

 private:
  void seed(CGPlacement& cube, float z);
  void draw(const CGPlacement& cube, float s);
};
