// The spinning cubes: ten lit cubes around one centre, each turned by its own
// fixed offset, tumbling together as one many-edged body. No intro or outro.
#pragma once

#include "fx/fx_common.h"

class CGFxSpinCubes : public CGFx {
 public:
  CGFxSpinCubes();
  ~CGFxSpinCubes() override;
  void drawFrame(float level, float t) override;

  IDirect3DVertexBuffer9* vertexBuffer = nullptr;  // owned: 36 vertices with face normals
  float phase = 0;
  float direction = 1;
  CGFxScratch scratch;
  IDirect3DDevice9* device;
  CGPlacement cubes[10];
};

// Six faces of six vertices, each carrying its face's normal.
void buildLitCube(CGLitVertex vertices[36]);
