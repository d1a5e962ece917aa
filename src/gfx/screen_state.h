// Where the program draws, which the entry point sets at start-up and the
// skin, the scene and the 2D surfaces read: the 3D view's place in the skin,
// the mode, and the two windows.
#pragma once

#include <cstdint>

#include "platform/win32.h"

extern std::int32_t viewX;
extern std::int32_t viewY;
extern std::int32_t viewWidth;
extern std::int32_t viewHeight;
extern bool gdiMode;
extern HWND mainWindow;
extern HWND viewWindow;
