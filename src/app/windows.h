// The two window classes, the skin window and the 3D view window over its
// screen area, and the view window's procedure.
#pragma once

#include <cstdint>

#include "platform/win32.h"

extern HINSTANCE instance;
// The skin window's size, the largest window of the disk.
constexpr int skinWidth = 640;
constexpr int skinHeight = 480;
// The skin window's title: the disk's name as people see it.
extern const char diskTitle[];

// The main class, and in 3D mode the view class.
void registerWindowClasses(HINSTANCE moduleInstance);
// 0, or -1 when a window cannot be created.
std::int32_t createWindows(HINSTANCE moduleInstance, int showCommand);

// Hands everything to the main window procedure, with pointer positions
// turned into skin coordinates; its own destruction stays its own.
LRESULT viewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
