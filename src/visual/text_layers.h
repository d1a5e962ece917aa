// The texts of the 3D view, drawn inside the glass each frame: the waving
// comment line, the fading playlist, the title line and the greetings scroller.
#pragma once

// `level` is the music level after the halt rule (0 while halted); t the frame time in ms.
void drawTextLayers(float level, float t);
