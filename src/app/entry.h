// The program's start-up, main loop and shutdown.
#pragma once

#include "core/cg_string.h"

struct CGClock;

// Sets gdiMode when any blank-separated token is exactly "--forcegdi".
void scanCommandLine(const CGString& commandLine);

// Runs the music disk; returns the process exit code.
int runMusicDisk(const CGString& commandLine);

// Drains the queue, then runs one frame per pass until WM_QUIT; returns its exit code.
int runMainLoop(CGClock& clock);

// With repeat off, a tune whose position has reached its length moves on to
// the next one, as key B does.
void endOfTuneTest();
