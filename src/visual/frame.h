// One 3D frame of the view window: device-loss recovery, the music level, the
// glass mask, the skin inside it, the current effect, the texts, the buttons,
// the flash and halt tint, and the skin frame over everything outside the glass.
#pragma once

#include <cstdint>

class IDirect3DDevice9;

void frame3D(float t);

// The glass mask pass's states: the stencil becomes 1 wherever the mask's
// alpha passes 127; the colours stay, depth is neither tested nor written.
void setMaskPassStates(IDirect3DDevice9* target);

// Tests: while `level` is not null, frames use *level instead of measuring
// the music.
void testingSetFrameLevel(const float* level);
