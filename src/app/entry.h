// The program's start-up, main loop and shutdown.
#pragma once

#include <cstdint>

struct CGClock;
struct CGCommandLine;

// Runs the music disk with the program's arguments (argv[0] is its name):
// start-up, main loop, shutdown; returns the process exit code.
int runMusicDisk(int argc, const char* const* argv);

// The start-up in its fixed order, up to the first tune playing, the volume
// raise queued and the clock read once. 0 with `clock` made, or -1 (said on
// stderr) when there is no window or no skin, with everything made released.
std::int32_t startMusicDisk(const CGCommandLine& commandLine, CGClock*& clock);
// Shutdown: frees the playlist, `clock`, the sound and every surface.
void stopMusicDisk(CGClock* clock);

// Drains the queue, then runs one frame per pass until WM_QUIT; returns its exit code.
int runMainLoop(CGClock& clock);

// With repeat off, a tune whose position has reached its length moves on to
// the next one, as key B does.
void endOfTuneTest();
