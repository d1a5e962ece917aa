// The sound stand-in's loader on any bytes, from memory and from a file: a
// refusal is a 0 handle with a reason, an accepted music plays a little,
// reports a sane length and frees cleanly. No device runs; the mixer is
// pumped here as the audio callback would.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/bass.h"
#include "platform/testing.h"

namespace {

constexpr DWORD tuneFlags = BASS_MUSIC_LOOP | BASS_MUSIC_RAMP | BASS_MUSIC_PRESCAN;

void exercise(HMUSIC music) {
  QWORD length = BASS_ChannelGetLength(music);
  // Lengths are whole 16-bit stereo frames; an unknown length is ten minutes.
  if (length == ~QWORD(0) || length % 4 != 0 || length > QWORD(44100) * 4 * 3600 * 24) std::abort();
  if (!BASS_ChannelPlay(music, TRUE)) std::abort();
  static std::int16_t out[2048 * 2];
  for (int i = 0; i < 4; ++i) testingRenderAudio(out, 2048);
  float fft[1024];
  BASS_ChannelGetData(music, fft, BASS_DATA_FFT2048);
  if (BASS_ChannelGetPosition(music) == ~QWORD(0)) std::abort();
  if (!BASS_MusicFree(music)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = BASS_Init(0, 44100, 0, nullptr, nullptr);
  if (!started) std::abort();
  static char path[64] = {0};
  if (!path[0]) std::snprintf(path, sizeof path, "/tmp/musicdisk-fuzz-%d.mod", static_cast<int>(getpid()));

  HMUSIC music = BASS_MusicLoad(TRUE, data, 0, static_cast<DWORD>(size), tuneFlags, 0);
  if (music) {
    exercise(music);
  } else if (BASS_ErrorGetCode() == BASS_OK) {
    std::abort();  // a refusal without a reason
  }

  // The same bytes through the file reader: the same verdict.
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return 0;
  HMUSIC fromFile = BASS_MusicLoad(FALSE, path, 0, 0, tuneFlags, 0);
  if ((fromFile != 0) != (music != 0)) std::abort();
  if (fromFile) exercise(fromFile);
  std::remove(path);
  return 0;
}
