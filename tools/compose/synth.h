// Chip-style sample synthesis: looped single-cycle waves and one-shot drums.
#pragma once

#include "song.h"

namespace compose {

enum class Wave {
    pulse50, pulse25, pulse12, triangle, saw, sine, organ, pwm, supersaw, softSquare
};
enum class Drum { kick, snare, closedHat, openHat, crash, tom };

// A looped wave whose cycle is `cycle` samples long (a power of two from 16);
// its relative note makes note 49 sound as middle C whatever the cycle.
Sample makeWave(Wave wave, int cycle);

// A one-shot drum recorded at the rate that note 49 plays it.
Sample makeDrum(Drum drum, uint64_t seed);

// Sample rate at which drums are synthesised (MOD C-3).
constexpr double drumRate = 16574.27;

}  // namespace compose
