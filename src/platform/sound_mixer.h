// What the sound stand-in's own files share: the file reader, the mixer that
// every output pulls from, and the output backends. Nothing outside
// src/platform includes this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a module file whole into `data`: regular files only (opened
// non-blocking, so FIFOs and devices never hang), at most soundFileCap bytes
// from `offset` (`length` 0 = to the end). Returns a BASS_ERROR_* code, 0 on
// success.
constexpr std::uint64_t soundFileCap = 64u * 1024u * 1024u;
int readSoundFile(const char* path, std::uint64_t offset, std::uint32_t length,
                  std::vector<std::uint8_t>& data);

// The callback body: renders `frames` stereo 16-bit frames of every playing
// music, mixed, into `out`, and advances their positions. Takes the mixer's
// lock; never allocates or touches files.
void soundRender(std::int16_t* out, int frames);

// Output backend on SDL2 audio: opens the default device, or the dummy driver
// when there is none, and pulls from soundRender on SDL's thread.
struct SoundOutputInfo {
  int bufferFrames = 0;   // frames per callback
  int latencyFrames = 0;  // frames between handing out and hearing
};
int sdlOutputOpen(int rate, SoundOutputInfo& info);
void sdlOutputClose();
