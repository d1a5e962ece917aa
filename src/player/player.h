// The player: the one owner of the sound library's handle, with the transport
// the keys and buttons drive and the queries each frame makes. Also the
// repeat flag the main loop's end-of-tune test reads.
#pragma once

#include <cstdint>

#include "core/cg_string.h"
#include "platform/bass.h"

enum class CGPlayerStatus : std::uint8_t { stopped, paused, playing };

struct CGPlayer {
  DWORD channel = 0;  // 0: nothing loaded, or the last load failed
  bool paused = false;
  bool stopped = true;
  // On the sound library's scale (0..100); the skin's bar sets 0 to its top
  // step, volumeTop. Given to every newly loaded tune.
  std::int32_t volume = 0;

  // `member` >= 0: the tune is that member of the archive at `path`,
  // unpacked into memory for as long as the load takes.
  std::int32_t playTune(const CGString& path, std::int32_t member = -1);
  void togglePause();
  void stopPlayback();
  void startPlayback();
  void setVolume(std::int32_t v);
  DWORD channelVolume();
  // The transport's state by its flags alone: stopped before paused, and a
  // tune that failed to load counts as playing (its silence is what plays).
  CGPlayerStatus status() const;
  bool isHalted() const { return status() != CGPlayerStatus::playing; }
  QWORD playPosition();
  QWORD tuneLength();
  // Fills 1024 FFT magnitudes of what is heard now; zeros without a channel.
  void spectrum(float* buffer);
};

// The entry point creates the record before startSound; freeSound deletes it.
extern CGPlayer* player;
extern bool repeatOn;

// Paused or stopped; no player record yet (before the first frame) counts as
// playing. The scroller, the 3D frame and the effects all go by this one rule.
bool playbackHalted();

// Samples a second of every stereo frame the sound library plays.
constexpr std::int32_t outputRate = 44100;

// Starts the sound library on the given window. The result is not examined.
void startSound(HWND window);
// Frees the sound library, then deletes `player` and sets it to null.
void freeSound();

constexpr std::int32_t spectrumSize = 1024;
// The music level of one frame: the mean of the 1024 magnitudes times 50,
// summed in list order in single precision.
float spectrumLevel(const float* magnitudes);
