// How the device finds the SDL window behind a window handle. The window
// stand-in registers the lookup; without one the device draws offscreen.
#pragma once

#include "platform/win32.h"

struct SDL_Window;

typedef SDL_Window* (*CGSdlWindowLookup)(HWND window);
void d3dSetWindowLookup(CGSdlWindowLookup lookup);
