// The main window procedure: keys, pointer, hit regions and window moves,
// turned into the disk's commands (skin/commands.h).
#pragma once

#include <cstdint>

#include "platform/win32.h"

LRESULT mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
