// Player control over the sound library: loading one tune at a time, the
// transport, volume, and the queries of position, length and spectrum.
#include "player/player.h"

#include "platform/tune_files.h"

CGPlayer* player = nullptr;
bool repeatOn = false;

namespace {

constexpr DWORD tuneFlags = BASS_MUSIC_LOOP | BASS_MUSIC_RAMP | BASS_MUSIC_PRESCAN;  // 0x20204
constexpr int keepFrequency = -1;
constexpr int keepPanning = -101;

}  // namespace

void startSound(HWND window) { BASS_Init(1, outputRate, 0, window, nullptr); }

void freeSound() {
  BASS_Free();
  delete player;
  player = nullptr;
}

std::int32_t CGPlayer::playTune(const CGString& path, std::int32_t member) {
  if (channel != 0) {
    BASS_ChannelStop(channel);
    // Freed at once, so a disk that runs for days through thousands of tune
    // changes keeps one music in memory.
    BASS_MusicFree(channel);
  }
  if (member < 0) {
    channel = BASS_MusicLoad(FALSE, path.data, 0, 0, tuneFlags, 0);
  } else {
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    // A member that cannot be unpacked loads as nothing, and is passed over like a corrupt file.
    channel = readArchiveMember(path.data, member, &data, &size) == 0
                  ? BASS_MusicLoad(TRUE, data, 0, size, tuneFlags, 0)
                  : 0;
    freeArchiveMember(data);
  }
  if (channel == 0) BASS_ErrorGetCode();
  BASS_ChannelSetAttributes(channel, keepFrequency, volume, keepPanning);
  BASS_ChannelPlay(channel, FALSE);
  stopped = false;
  paused = false;
  return 0;
}

void CGPlayer::togglePause() {
  if (channel == 0 || stopped) return;
  if (paused) {
    BASS_ChannelPlay(channel, FALSE);
    paused = false;
  } else {
    BASS_ChannelPause(channel);
    paused = true;
  }
}

void CGPlayer::stopPlayback() {
  if (channel != 0) BASS_ChannelStop(channel);
  stopped = true;
}

void CGPlayer::startPlayback() {
  if (channel == 0) return;
  // From the beginning, unless resuming a pause.
  BASS_ChannelPlay(channel, paused ? FALSE : TRUE);
  stopped = false;
  paused = false;
}

void CGPlayer::setVolume(std::int32_t v) {
  volume = v;
  BASS_ChannelSetAttributes(channel, keepFrequency, v, keepPanning);
}

DWORD CGPlayer::channelVolume() {
  DWORD v = ~DWORD(0);
  BASS_ChannelGetAttributes(channel, nullptr, &v, nullptr);
  return v;
}

CGPlayerStatus CGPlayer::status() const {
  if (stopped) return CGPlayerStatus::stopped;
  return paused ? CGPlayerStatus::paused : CGPlayerStatus::playing;
}

bool playbackHalted() { return player && player->isHalted(); }

QWORD CGPlayer::playPosition() { return BASS_ChannelGetPosition(channel); }

QWORD CGPlayer::tuneLength() { return BASS_ChannelGetLength(channel); }

void CGPlayer::spectrum(float* buffer) {
  // Cleared first, so a failed query reads as silence.
  for (std::int32_t i = 0; i < spectrumSize; ++i) buffer[i] = 0.0f;
  BASS_ChannelGetData(channel, buffer, BASS_DATA_FFT2048);
}

float spectrumLevel(const float* magnitudes) {
  float sum = 0.0f;
  for (std::int32_t i = 0; i < spectrumSize; ++i) sum += magnitudes[i];
  return sum * (1.0f / 1024.0f) * 50.0f;
}
