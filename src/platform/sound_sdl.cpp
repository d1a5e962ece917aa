// The sound stand-in's output on SDL2 audio: one callback device at the
// output rate, falling back to SDL's dummy driver when no device opens so the
// program runs the same without sound hardware.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "platform/sound_mixer.h"

namespace {

constexpr int bufferFrames = 1024;
SDL_AudioDeviceID device = 0;

void SDLCALL pull(void*, Uint8* stream, int bytes) {
  soundRender(reinterpret_cast<std::int16_t*>(stream), bytes / 4);
}

// ALSA prints a screenful to stderr when it finds no card, before SDL moves
// on; we say it in one line instead. SDL loads the same libasound, so quieting
// it here quiets SDL's probe, and only for the probe.
typedef void (*AlsaErrorHandler)(const char*, int, const char*, int, const char*, ...);
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void setAlsaErrors(bool quiet) {
  static void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!alsa) alsa = dlopen("libasound.so.2", RTLD_LAZY);
  if (!alsa) return;
  auto set = reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(quiet ? quietAlsa : nullptr);
}

SDL_AudioDeviceID openDevice(int rate, SDL_AudioSpec& have) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = bufferFrames;
  want.callback = pull;
  // No changes allowed: SDL converts if the hardware wants something else.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return id;
}

}  // namespace

int sdlOutputOpen(int rate, SoundOutputInfo& info) {
  SDL_AudioSpec have;
  SDL_zero(have);
  setAlsaErrors(true);
  device = openDevice(rate, have);
  setAlsaErrors(false);
  if (device == 0) {
    std::fprintf(stderr, "sound: no output device (%s); playing on the silent dummy driver\n", SDL_GetError());
    // Overrides SDL_AUDIODRIVER too; the hint is read only while starting up.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    device = openDevice(rate, have);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (device == 0) return -1;
  }
  info.bufferFrames = have.samples ? have.samples : bufferFrames;
  // A real device plays about two buffers behind the callback; the dummy and
  // disk drivers consume a buffer as soon as it is handed out.
  const char* driver = SDL_GetCurrentAudioDriver();
  bool virtualDriver = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
  info.latencyFrames = info.bufferFrames * (virtualDriver ? 1 : 2);
  SDL_PauseAudioDevice(device, 0);
  return 0;
}

void sdlOutputClose() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
