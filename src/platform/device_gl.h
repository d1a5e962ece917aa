// How the device finds the SDL window behind a window handle. The window
// stand-in registers the lookup; without one the device draws offscreen.
#pragma once

#include "platform/win32.h"

struct SDL_Window;

typedef SDL_Window* (*CGSdlWindowLookup)(HWND window);
void d3dSetWindowLookup(CGSdlWindowLookup lookup);

// Mesa's software rasteriser (llvmpipe) rasterises on threads of its own by
// default. The device hands it each picture in the loop's pause, where the
// loop's own thread rasterises it for less processor time at the same frame
// rate, so without a choice of the user's (LP_NUM_THREADS) it is asked to use
// none. Takes effect only before the first GL window opens; GPU drivers ignore it.
void d3dPreferRasterisingInThePause();
