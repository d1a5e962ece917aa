// The main window procedure: keys, pointer, hit regions, window moves, and
// the tune changes they lead to. The one command interface of the program.
#pragma once

#include <cstdint>

#include "platform/win32.h"

LRESULT mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Makes playlist position p the current tune, as every move does, with the
// playlist thrown to `listOffset`.
void changeTune(std::int32_t p, float listOffset);

// The transport key that play/pause stands for now: C (pause, or resume a
// pause) while a tune is loaded and not stopped, X (play) otherwise, since
// X restarts a playing tune and C does nothing while stopped.
WPARAM playPauseKey();

// Where a held pointer on the volume slider sets `level` (0 to 99, the bar's top).
LPARAM volumeSliderPoint(std::int32_t level);
