// The effect interface, the list of the six effects and the switching that
// the 3D frame runs once per frame. The effects themselves live in fx_*.cpp.
#pragma once

#include <cstdint>

#include "core/cg_array.h"

class CGFx {
 public:
  virtual ~CGFx();
  // One normal frame: draw and advance the animation by one step.
  virtual void drawFrame(float level, float t);
  // One intro frame; false when the intro is over.
  virtual bool drawIntro(float level, float t);
  // One outro frame; false when the outro is over.
  virtual bool drawOutro(float level, float t);
};

// Filled by the scene set-up in the fixed order: cube tunnel, spinning cube,
// star field, sphere, spider, spinning cubes.
extern CGArray<CGFx*> effects;

// Outro while a switch is requested (then on to the next effect, wrapping,
// with its intro pending), else the pending intro, else a normal frame.
// Does nothing while the list is empty.
void runEffectPass(std::int32_t& effectIndex, bool& introPending, bool& switchEffect, float level,
                   float t);

// Deletes every effect in list order and frees the list's storage.
void destroyEffects();
