// The sound-library calls on libopenmpt: the table of loaded musics, the
// transport, the mixer that the audio output pulls from, and the spectrum
// tap. The device itself lives in sound_sdl.cpp, the FFT in sound_fft.cpp.
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <streambuf>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/bass.h"
#include "platform/sound_fft.h"
#include "platform/sound_mixer.h"
#include "platform/testing.h"

namespace {

constexpr int maxMusics = 64;  // the handle's low 6 bits pick the slot
constexpr int slotBits = 6;
constexpr int chunkFrames = 1024;
constexpr int ringSize = 8192;  // FFT window plus the worst output latency
constexpr QWORD allOnes = ~QWORD(0);
// A tune whose end cannot be known still moves on after ten minutes.
constexpr double unknownLengthSeconds = 600.0;
constexpr int bytesPerFrame = 4;  // 16-bit stereo

// libopenmpt wants a log stream that outlives the module; ours swallows it.
struct NullLog : std::streambuf {
  int overflow(int c) override { return traits_type::not_eof(c); }
};

enum class State { stopped, playing, paused };

struct Music {
  HMUSIC handle = 0;
  NullLog logBuffer;
  std::ostream log{&logBuffer};
  std::unique_ptr<openmpt::module> module;
  bool loop = false;
  QWORD lengthBytes = allOnes;
  // Everything below is guarded by the mixer lock once the music is listed.
  State state = State::stopped;
  std::uint64_t frames = 0;  // handed to the device since the last restart
  int volume = 100;
  int pan = 0;
  float gain = 1.0f;  // the volume the last rendered frame had
  std::int64_t startDeviceFrame = -1;
  std::uint64_t ringCount = 0;  // frames put into ring since the last restart
  float ring[ringSize] = {};    // L + R before the volume; frame f at f % ringSize
};

struct Mixer {
  std::mutex lock;
  Music* slots[maxMusics] = {};
  std::uint64_t deviceFrames = 0;
  std::chrono::steady_clock::time_point lastCallback;
  int lastCallbackFrames = 0;
  float mix[chunkFrames * 2] = {};
  float voice[chunkFrames * 2] = {};
};

Mixer mixer;
bool initialised = false;
bool outputOpen = false;
int outputRate = 44100;
SoundOutputInfo outputInfo;
std::uint32_t nextSerial = 1;
int lastError = BASS_OK;

// The program thread's copy of the frames heard now, and the spectrum of them.
float heard[soundFftSize];

BOOL fail(int code) {
  lastError = code;
  return FALSE;
}

// Call with the lock held.
Music* findMusic(DWORD handle) {
  if (handle == 0) return nullptr;
  Music* m = mixer.slots[handle & (maxMusics - 1)];
  return m && m->handle == handle ? m : nullptr;
}

void restartMusic(Music& m) {
  try {
    m.module->set_position_seconds(0.0);
  } catch (...) {
    // A module that cannot seek simply goes on from where it is.
  }
  m.frames = 0;
  m.ringCount = 0;
  m.startDeviceFrame = -1;
  std::memset(m.ring, 0, sizeof m.ring);
}

// Renders n frames of one music into mixer.voice, taps the spectrum ring and
// adds it to mixer.mix with its volume ramped from the last buffer's.
void renderMusic(Music& m, int n) {
  if (m.startDeviceFrame < 0) m.startDeviceFrame = static_cast<std::int64_t>(mixer.deviceFrames);
  float* voice = mixer.voice;
  int done = 0;
  try {
    int emptyReads = 0;
    while (done < n) {
      std::size_t got = m.module->read_interleaved_stereo(outputRate, static_cast<std::size_t>(n - done),
                                                          voice + 2 * done);
      if (got == 0) {
        // A looping module returns nothing once at its end, then goes on
        // from its loop point; twice in a row means it has nothing to play.
        if (!m.loop || ++emptyReads > 1) break;
        continue;
      }
      emptyReads = 0;
      done += static_cast<int>(got);
    }
  } catch (...) {
    // A decoder fault ends this music instead of the audio thread.
    m.loop = false;
  }
  for (int i = 2 * done; i < 2 * n; ++i) voice[i] = 0.0f;

  int counted = m.loop ? n : done;
  if (!m.loop && done < n) m.state = State::stopped;
  for (int i = 0; i < counted; ++i) m.ring[(m.ringCount + i) % ringSize] = voice[2 * i] + voice[2 * i + 1];
  m.ringCount += static_cast<std::uint64_t>(counted);
  m.frames += static_cast<std::uint64_t>(counted);

  float target = static_cast<float>(m.volume) / 100.0f;
  if (m.gain == target) {
    for (int i = 0; i < 2 * n; ++i) mixer.mix[i] += voice[i] * target;
  } else {
    // Ramp over this buffer so a volume change never clicks.
    float step = (target - m.gain) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
      float g = i + 1 == n ? target : m.gain + step * static_cast<float>(i + 1);
      mixer.mix[2 * i] += voice[2 * i] * g;
      mixer.mix[2 * i + 1] += voice[2 * i + 1] * g;
    }
    m.gain = target;
  }
}

// Clamps (the decoder does not clip; we do, once, after mixing) and rounds to
// nearest even as lrintf does; four at a time where SSE2 is there.
void toSamples(const float* mix, std::int16_t* out, int count) {
  int i = 0;
#ifdef __SSE2__
  const __m128 low = _mm_set1_ps(-1.0f), high = _mm_set1_ps(1.0f), scale = _mm_set1_ps(32767.0f);
  for (; i + 8 <= count; i += 8) {
    __m128 a = _mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(mix + i), low), high), scale);
    __m128 b = _mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(mix + i + 4), low), high), scale);
    __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
  }
#endif
  for (; i < count; ++i) {
    float x = std::min(std::max(mix[i], -1.0f), 1.0f);
    out[i] = static_cast<std::int16_t>(std::lrintf(x * 32767.0f));
  }
}

// How many of a music's latest ring frames have not been heard yet.
std::uint64_t framesNotYetHeard() {
  if (!outputOpen) return 0;
  double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - mixer.lastCallback).count();
  double elapsed = since * outputRate;
  if (elapsed < 0) elapsed = 0;
  if (elapsed > mixer.lastCallbackFrames) elapsed = mixer.lastCallbackFrames;
  double behind = mixer.lastCallbackFrames - elapsed + outputInfo.latencyFrames;
  if (behind > ringSize - soundFftSize) behind = ringSize - soundFftSize;
  return static_cast<std::uint64_t>(behind);
}

}  // namespace

void soundRender(std::int16_t* out, int frames) {
  std::lock_guard<std::mutex> guard(mixer.lock);
  mixer.lastCallback = std::chrono::steady_clock::now();
  mixer.lastCallbackFrames = frames;
  while (frames > 0) {
    int n = frames < chunkFrames ? frames : chunkFrames;
    std::memset(mixer.mix, 0, sizeof(float) * 2 * static_cast<size_t>(n));
    for (Music* m : mixer.slots)
      if (m && m->state == State::playing) renderMusic(*m, n);
    toSamples(mixer.mix, out, 2 * n);
    mixer.deviceFrames += static_cast<std::uint64_t>(n);
    out += 2 * n;
    frames -= n;
  }
}

BOOL BASS_Init(int device, DWORD freq, DWORD, HWND, const void*) {
  if (initialised) return fail(BASS_ERROR_ALREADY);
  if (device < -1 || device > 1) return fail(BASS_ERROR_DEVICE);
  if (freq > 384000) return fail(BASS_ERROR_ILLPARAM);
  if (!soundFftStart()) return fail(BASS_ERROR_MEM);
  outputRate = freq ? static_cast<int>(freq) : 44100;
  {
    std::lock_guard<std::mutex> guard(mixer.lock);
    mixer.deviceFrames = 0;
    mixer.lastCallbackFrames = 0;
    mixer.lastCallback = std::chrono::steady_clock::now();
  }
  outputInfo = SoundOutputInfo();
  if (device != 0) {
    if (sdlOutputOpen(outputRate, outputInfo) != 0) {
      soundFftStop();
      return fail(BASS_ERROR_DRIVER);
    }
    outputOpen = true;
  }
  initialised = true;
  lastError = BASS_OK;
  return TRUE;
}

BOOL BASS_Free() {
  if (!initialised) return fail(BASS_ERROR_INIT);
  if (outputOpen) sdlOutputClose();  // waits for the callback to finish
  outputOpen = false;
  Music* gone[maxMusics];
  {
    std::lock_guard<std::mutex> guard(mixer.lock);
    for (int i = 0; i < maxMusics; ++i) {
      gone[i] = mixer.slots[i];
      mixer.slots[i] = nullptr;
    }
  }
  for (Music* m : gone) delete m;
  soundFftStop();
  initialised = false;
  lastError = BASS_OK;
  return TRUE;
}

int BASS_ErrorGetCode() { return lastError; }

HMUSIC BASS_MusicLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD flags, DWORD) {
  if (!initialised) return fail(BASS_ERROR_INIT);
  std::vector<std::uint8_t> data;
  if (mem) {
    if (!file || length == 0) return fail(BASS_ERROR_ILLPARAM);
    const std::uint8_t* p = static_cast<const std::uint8_t*>(file) + offset;
    try {
      data.assign(p, p + length);
    } catch (const std::bad_alloc&) {
      return fail(BASS_ERROR_MEM);
    }
  } else {
    int code = readSoundFile(static_cast<const char*>(file), offset, length, data);
    if (code != BASS_OK) return fail(code);
  }

  // Everything slow happens here, before the mixer sees the music.
  std::unique_ptr<Music> music;
  try {
    music.reset(new Music);
    Music& m = *music;
    m.loop = (flags & BASS_MUSIC_LOOP) != 0;
    m.module.reset(new openmpt::module(data, m.log));
    m.module->select_subsong(0);
    m.module->set_repeat_count(0);
    m.module->ctl_set_text("play.at_end", m.loop ? "continue" : "stop");
    m.module->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);
    m.module->set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH,
                               (flags & BASS_MUSIC_RAMP) ? -1 : 0);
    if (flags & BASS_MUSIC_PRESCAN) {
      double seconds = m.module->get_duration_seconds();
      if (!std::isfinite(seconds) || seconds < 0) seconds = unknownLengthSeconds;
      m.lengthBytes = static_cast<QWORD>(std::llround(seconds * outputRate)) * bytesPerFrame;
    }
  } catch (const std::bad_alloc&) {
    return fail(BASS_ERROR_MEM);
  } catch (...) {
    return fail(BASS_ERROR_FILEFORM);
  }
  data = std::vector<std::uint8_t>();

  std::lock_guard<std::mutex> guard(mixer.lock);
  for (int slot = 0; slot < maxMusics; ++slot) {
    if (mixer.slots[slot]) continue;
    std::uint32_t serial = nextSerial++;
    if (nextSerial >= (1u << (32 - slotBits))) nextSerial = 1;
    music->handle = (serial << slotBits) | static_cast<std::uint32_t>(slot);
    mixer.slots[slot] = music.release();
    lastError = BASS_OK;
    return mixer.slots[slot]->handle;
  }
  // The table is full: the music is dropped when the guard has let go.
  std::unique_ptr<Music> drop = std::move(music);
  lastError = BASS_ERROR_MEM;
  return 0;
}

BOOL BASS_MusicFree(HMUSIC handle) {
  Music* m;
  {
    std::lock_guard<std::mutex> guard(mixer.lock);
    m = findMusic(handle);
    if (!m) return fail(BASS_ERROR_HANDLE);
    mixer.slots[handle & (maxMusics - 1)] = nullptr;
  }
  delete m;
  lastError = BASS_OK;
  return TRUE;
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
  std::lock_guard<std::mutex> guard(mixer.lock);
  Music* m = findMusic(handle);
  if (!m) return fail(BASS_ERROR_HANDLE);
  if (restart) restartMusic(*m);
  m->state = State::playing;
  lastError = BASS_OK;
  return TRUE;
}

BOOL BASS_ChannelPause(DWORD handle) {
  std::lock_guard<std::mutex> guard(mixer.lock);
  Music* m = findMusic(handle);
  if (!m) return fail(BASS_ERROR_HANDLE);
  if (m->state != State::playing) return fail(BASS_ERROR_NOPLAY);
  m->state = State::paused;
  lastError = BASS_OK;
  return TRUE;
}

BOOL BASS_ChannelStop(DWORD handle) {
  std::lock_guard<std::mutex> guard(mixer.lock);
  Music* m = findMusic(handle);
  if (!m) return fail(BASS_ERROR_HANDLE);
  m->state = State::stopped;
  lastError = BASS_OK;
  return TRUE;
}

BOOL BASS_ChannelSetAttributes(DWORD handle, int, int volume, int pan) {
  if (volume < -1 || volume > 100 || pan < -101 || pan > 100) return fail(BASS_ERROR_ILLPARAM);
  std::lock_guard<std::mutex> guard(mixer.lock);
  Music* m = findMusic(handle);
  if (!m) return fail(BASS_ERROR_HANDLE);
  if (volume != -1) m->volume = volume;
  if (pan != -101) m->pan = pan;
  lastError = BASS_OK;
  return TRUE;
}

BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan) {
  std::lock_guard<std::mutex> guard(mixer.lock);
  Music* m = findMusic(handle);
  if (!m) return fail(BASS_ERROR_HANDLE);
  if (freq) *freq = static_cast<DWORD>(outputRate);
  if (volume) *volume = static_cast<DWORD>(m->volume);
  if (pan) *pan = m->pan;
  lastError = BASS_OK;
  return TRUE;
}

DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
  const DWORD failed = ~DWORD(0);
  if (length != BASS_DATA_FFT2048 || !buffer) {
    lastError = BASS_ERROR_ILLPARAM;
    return failed;
  }
  float* magnitudes = static_cast<float*>(buffer);
  bool playing = false;
  {
    std::lock_guard<std::mutex> guard(mixer.lock);
    Music* m = findMusic(handle);
    if (m && m->state == State::playing) {
      playing = true;
      std::uint64_t behind = framesNotYetHeard();
      std::int64_t end = static_cast<std::int64_t>(m->ringCount > behind ? m->ringCount - behind : 0);
      for (int i = 0; i < soundFftSize; ++i) {
        std::int64_t f = end - soundFftSize + i;
        heard[i] = f < 0 ? 0.0f : m->ring[f % ringSize];
      }
    }
    lastError = m ? BASS_OK : BASS_ERROR_HANDLE;
    if (!m) playing = false;
  }
  if (!playing) {
    std::memset(magnitudes, 0, sizeof(float) * soundFftSize / 2);
    return lastError == BASS_OK ? 0 : failed;
  }
  soundFftMagnitudes(heard, magnitudes);
  return soundFftSize * bytesPerFrame;
}

QWORD BASS_ChannelGetPosition(DWORD handle) {
  std::lock_guard<std::mutex> guard(mixer.lock);
  Music* m = findMusic(handle);
  if (!m) {
    lastError = BASS_ERROR_HANDLE;
    return allOnes;
  }
  lastError = BASS_OK;
  return m->frames * bytesPerFrame;
}

QWORD BASS_ChannelGetLength(DWORD handle) {
  std::lock_guard<std::mutex> guard(mixer.lock);
  Music* m = findMusic(handle);
  if (!m) {
    lastError = BASS_ERROR_HANDLE;
    return allOnes;
  }
  lastError = m->lengthBytes == allOnes ? BASS_ERROR_NOTAVAIL : BASS_OK;
  return m->lengthBytes;
}

void testingRenderAudio(std::int16_t* out, int frames) { soundRender(out, frames); }

std::int64_t testingChannelStartFrame(std::uint32_t handle) {
  std::lock_guard<std::mutex> guard(mixer.lock);
  Music* m = findMusic(handle);
  return m ? m->startDeviceFrame : -1;
}
