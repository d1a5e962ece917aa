// The 2048-point spectrum behind BASS_DATA_FFT2048, on kissfft. Runs on the
// program's thread only, on samples the mixer copied out under its lock.
#include <kiss_fftr.h>

#include <cmath>

#include "platform/sound_fft.h"

namespace {

kiss_fftr_cfg fftConfig = nullptr;
float window[soundFftSize];
float windowed[soundFftSize];
kiss_fft_cpx bins[soundFftSize / 2 + 1];

}  // namespace

bool soundFftStart() {
  if (fftConfig) return true;
  fftConfig = kiss_fftr_alloc(soundFftSize, 0, nullptr, nullptr);
  if (!fftConfig) return false;
  // Periodic Hann: its coherent gain is exactly 0.5, which the scale relies on.
  for (int n = 0; n < soundFftSize; ++n)
    window[n] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * n / soundFftSize));
  return true;
}

void soundFftStop() {
  if (fftConfig) kiss_fftr_free(fftConfig);
  fftConfig = nullptr;
}

void soundFftMagnitudes(const float* mono, float* magnitudes) {
  if (!fftConfig) {
    for (int k = 0; k < soundFftSize / 2; ++k) magnitudes[k] = 0.0f;
    return;
  }
  for (int n = 0; n < soundFftSize; ++n) windowed[n] = mono[n] * window[n];
  kiss_fftr(fftConfig, windowed, bins);
  // 2 / N: a full-scale sine in both channels (amplitude 2 in L + R, halved
  // by the window) reads 1.0 on its bin.
  const float scale = 2.0f / soundFftSize;
  for (int k = 0; k < soundFftSize / 2; ++k)
    magnitudes[k] = std::sqrt(bins[k].r * bins[k].r + bins[k].i * bins[k].i) * scale;
}
