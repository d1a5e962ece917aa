// The base effect does nothing; the list and the switching between effects.
#include "fx/fx.h"

CGArray<CGFx*> effects;

CGFx::~CGFx() {}

void CGFx::drawFrame(float, float) {}

bool CGFx::drawIntro(float, float) { return false; }

bool CGFx::drawOutro(float, float) { return false; }

void runEffectPass(std::int32_t& effectIndex, bool& introPending, bool& switchEffect, float level,
                   float t) {
  // A scene set-up that failed after a device reset leaves the list empty.
  if (effects.count == 0) return;
  CGFx* fx = effects[effectIndex];
  if (switchEffect) {
    if (!fx->drawOutro(level, t)) {
      effectIndex = effectIndex + 1;
      if (effectIndex >= effects.count) effectIndex = 0;
      introPending = true;
      switchEffect = false;
    }
  } else if (introPending) {
    if (!fx->drawIntro(level, t)) introPending = false;
  } else {
    fx->drawFrame(level, t);
  }
}

void destroyEffects() {
  for (std::int32_t i = 0; i < effects.count; ++i) {
    delete effects[i];
    effects[i] = nullptr;
  }
  effects.clear();
}
