// Start-up in its fixed order, the main loop and shutdown.
#include "app/entry.h"

#include "app/clock.h"
#include "app/shell_state.h"
#include "core/cg_array.h"
#include "library/texts.h"
#include "library/tune.h"
#include "player/player.h"

std::int32_t viewX = 0;
std::int32_t viewY = 0;
std::int32_t viewWidth = 0;
std::int32_t viewHeight = 0;
bool gdiMode = false;
HWND mainWindow = nullptr;
HWND viewWindow = nullptr;

void scanCommandLine(const CGString& commandLine) {
  if (commandLine.length == 0) return;
  CGString line(commandLine);
  CGArray<CGString> tokens;
  tokens.split(line);
  const CGString forceGdi = CGString::view("--forcegdi");
  for (std::int32_t i = 0; i < tokens.count; ++i)
    if (tokens[i].compare(forceGdi) == 0) gdiMode = true;
}

int runMusicDisk(const CGString& commandLine) {
  viewX = 64;
  viewY = 91;
  viewWidth = 520;
  viewHeight = 245;
  scanCommandLine(commandLine);

  auto* clock = new CGClock;

  scanMusicFolder();
  buildTexts();
  currentTune = startTunePosition();

  player = new CGPlayer;
  startSound(mainWindow);
  // An empty or missing folder leaves nothing to play.
  if (playlistCount() > 0) player->playTune(playlist[currentTune]->path);

  clock->elapsedMs();

  freePlaylist();
  delete clock;
  if (player) freeSound();
  return 0;
}
