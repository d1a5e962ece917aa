// Shared pieces of the effects.
#include "fx/fx_common.h"

#include <cstring>

#include "gfx/clock.h"

CGFxScratch::CGFxScratch() : position{0, 0, 0}, angles{0, 0, 0}, scale{0, 0, 0} {
  initTransform(transform, 0, 0, 0, 1);
  std::memset(&matrix, 0, sizeof matrix);
  matrix.m[0][0] = matrix.m[1][1] = matrix.m[2][2] = matrix.m[3][3] = 1.0f;
}

void CGFxScratch::placeUniform(IDirect3DDevice9* device, const CGAngles& a, const float p[3], float s) {
  setTransform(transform, a, p, s);
  toWorldMatrix(transform, matrix.m);
  device->SetTransform(D3DTS_WORLD, &matrix);
}

void CGFxScratch::placeScaled(IDirect3DDevice9* device, const CGAngles& a, const float p[3],
                              const float s[3]) {
  setTransformScaled(transform, a, p, s);
  toWorldMatrix(transform, matrix.m);
  device->SetTransform(D3DTS_WORLD, &matrix);
}

double fxNowMs() {
  // Same counter and time base as the frame clock; the clock keeps no state
  // that nowMs depends on.
  static const CGClock clock;
  return clock.nowMs();
}
