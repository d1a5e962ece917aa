// The program's start-up, main loop and shutdown.
#pragma once

struct CGClock;

// Runs the music disk with the program's arguments (argv[0] is its name);
// returns the process exit code.
int runMusicDisk(int argc, const char* const* argv);

// Drains the queue, then runs one frame per pass until WM_QUIT; returns its exit code.
int runMainLoop(CGClock& clock);

// With repeat off, a tune whose position has reached its length moves on to
// the next one, as key B does.
void endOfTuneTest();
