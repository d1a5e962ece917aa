// The stand-in's spectrum: 1024 magnitudes from 2048 mono samples.
#pragma once

constexpr int soundFftSize = 2048;

// Allocates the transform once; false when that fails.
bool soundFftStart();
void soundFftStop();
// Hann window, real FFT, |X_k| * 2 / 2048 for k = 0..1023. All zeros before
// soundFftStart.
void soundFftMagnitudes(const float* mono, float* magnitudes);
