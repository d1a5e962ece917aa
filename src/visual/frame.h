// One 3D frame of the view window: device-loss recovery, the music level, the
// glass mask, the skin inside it, the current effect, the texts, the buttons,
// the flash and halt tint, and the skin frame over everything outside the glass.
#pragma once

#include <cstdint>

void frame3D(float t);

// Tests: while `level` is not null, frames use *level instead of measuring
// the music.
void testingSetFrameLevel(const float* level);
