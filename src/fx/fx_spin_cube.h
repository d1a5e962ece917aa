// The spinning cube: one tumbling wire cube that flashes on loud frames and
// leaves a trail of snapshots drifting toward the viewer.
#pragma once

#include "fx/fx_common.h"

class CGFxSpinCube : public CGFx {
 public:
  CGFxSpinCube();
  ~CGFxSpinCube() override;
  void drawFrame(float level, float t) override;
  bool drawIntro(float level, float t) override;
  bool drawOutro(float level, float t) override;

  IDirect3DVertexBuffer9* vertexBuffer = nullptr;  // the scene's cubeVB, not owned
  IDirect3DIndexBuffer9* indexBuffer = nullptr;    // the scene's cubeIB, not owned
  IDirect3DIndexBuffer9* edgeBuffer = nullptr;     // owned: the 12 edges as a line list
  float approach = 30;
  float leave = 0;
  float phase = 0;
  float depth = 0;
  float height = 0;
  float direction = 1;
  CGFxScratch scratch;
  IDirect3DDevice9* device;
  CGPlacement trail[20];
  float trailClock = 0;
};

// Edge pairs of the shared cube's corners.
extern const WORD cubeEdges[24];
