// Between the window stand-in and the other platform services that draw into
// or decorate its windows (the GL device, icons). Nothing above platform sees it.
#pragma once

#include <SDL.h>

#include "platform/win32.h"

// The SDL window behind a window handle; null before it is first shown.
SDL_Window* sdlWindowOf(HWND window);
HWND windowOfSdlWindow(SDL_Window* sdl);

// The picture of an icon handle (LoadIconA) as a new surface the caller frees;
// null when the icon has no pixels.
SDL_Surface* windowIconSurface(HICON icon);
