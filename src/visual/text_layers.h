// The texts of the 3D view, drawn inside the glass each frame: the waving
// comment line, the fading playlist, the title line and the greetings scroller.
#pragma once

// `level` is the music level after the halt rule (0 while halted); t the frame time in ms.
void drawTextLayers(float level, float t);

// Alpha of a playlist line other than the current one, drawn at height y:
// lines above fade from y = 20, lines below towards y = 215, all of them by
// the glide's distance; 0 … 255.
int playlistAlpha(bool aboveCurrent, double y, float listOffset);
// The greetings scroller's alpha: 50 when silent, brighter with the level, at most 255.
int scrollerAlpha(float level);
