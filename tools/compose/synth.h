// Sample synthesis from a sheet's sound lines: pitched voices (pulses, saws,
// organs, FM, plucked strings, noise, whole chords) and one-shot drums.
#pragma once

#include "sheet.h"
#include "song.h"

#include <vector>

namespace compose {

constexpr double middleC = 261.6255653;

// Sample rate that drums are synthesised at: MOD C-3, where the kit plays.
constexpr double drumRate = 16574.27;

// Synthesises a pitched sound that sounds middle C when played at
// `sample.rate`, chosen near `wantedRate`. A chord sound holds `chord`
// (semitones above its root) in one sample.
Sample makeVoice(const Sound& sound, double wantedRate, uint64_t seed, const std::vector<int>& chord = {});

// Synthesises one drum at drumRate; parameters the sound leaves out come from the seed.
Sample makeDrum(const Sound& sound, uint64_t seed);

// Semitones (fractional) that a sample playing at `rate` for middle C lies
// above the format's own middle C rate.
double semitonesAbove(double rate, Format format);

}  // namespace compose
