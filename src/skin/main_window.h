// The main window procedure: keys, pointer, hit regions, window moves, and
// the tune changes they lead to. The one command interface of the program.
#pragma once

#include <cstdint>

#include "platform/win32.h"

LRESULT mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Makes playlist position p the current tune, as every move does, with the
// playlist thrown to `listOffset`.
void changeTune(std::int32_t p, float listOffset);
