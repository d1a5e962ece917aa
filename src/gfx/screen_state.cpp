// The drawing target's state; the entry point fills it in.
#include "gfx/screen_state.h"

std::int32_t viewX = 0;
std::int32_t viewY = 0;
std::int32_t viewWidth = 0;
std::int32_t viewHeight = 0;
bool gdiMode = false;
HWND mainWindow = nullptr;
HWND viewWindow = nullptr;
