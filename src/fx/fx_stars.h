// The star field: a turning spiral of star prisms whose fronts stretch into
// beams, and a hundred small stars drifting toward the viewer.
#pragma once

#include "fx/fx_common.h"

class CGFxStars : public CGFx {
 public:
  CGFxStars();
  ~CGFxStars() override;
  void drawFrame(float level, float t) override;
  bool drawIntro(float level, float t) override;
  bool drawOutro(float level, float t) override;

  float spin = 0;
  // Also keeps the last small star drawn: the outro's sinking marker.
  CGFxScratch scratch;
  IDirect3DDevice9* device;
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;  // owned: the star prism, 20 vertices
  IDirect3DIndexBuffer9* indexBuffer = nullptr;    // owned: its 36 triangles
  CGPlacement stars[100];

 private:
  void seed(CGPlacement& star, float z);
  void setFrontDepth();
  void setSlabDepth();
};

// The prism's content as built: vertices with z = -1 (front) and +1 (back),
// and the 108 indices (front face, back face, sides).
void buildStarPrism(CGColourVertex vertices[20], WORD indices[108]);
