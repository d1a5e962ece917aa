// The program's start-up, main loop and shutdown.
#pragma once

#include "core/cg_string.h"

// Sets gdiMode when any blank-separated token is exactly "--forcegdi".
void scanCommandLine(const CGString& commandLine);

// Runs the music disk; returns the process exit code.
int runMusicDisk(const CGString& commandLine);
