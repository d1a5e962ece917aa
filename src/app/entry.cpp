// Start-up in its fixed order, the main loop and shutdown.
#include "app/entry.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/desktop_controls.h"
#include "app/frame_counter.h"
#include "app/windows.h"
#include "core/cg_print.h"
#include "fx/fx.h"
#include "gfx/clock.h"
#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "gfx/scene.h"
#include "gfx/screen_state.h"
#include "library/texts.h"
#include "library/tune.h"
#include "platform/desktop_scale.h"
#include "player/player.h"
#include "skin/commands.h"
#include "skin/gdi_tick.h"
#include "skin/ui_state.h"
#include "visual/frame.h"

namespace {

void fallBackToGdi(const char* text) {
  MessageBoxA(mainWindow, text, "error", MB_OK);
  gdiMode = true;
  if (viewWindow) DestroyWindow(viewWindow);
  viewWindow = nullptr;
}

}  // namespace

void endOfTuneTest() {
  QWORD position = player->playPosition();
  QWORD length = player->tuneLength();
  if (!repeatOn && position >= length) command::next();
}

int runMainLoop(CGClock& clock) {
  MSG msg{};
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    Sleep(10);
    float t = static_cast<float>(clock.elapsedMs());
    if (gdiMode)
      gdiTick(t);
    else
      frame3D(t);
    frameCounterTick();
    endOfTuneTest();
    desktopControlsTurn();
  }
  return static_cast<int>(msg.wParam);
}

std::int32_t startMusicDisk(const CGCommandLine& commandLine, CGClock*& clock) {
  clock = nullptr;
  viewX = 64;
  viewY = 91;
  viewWidth = 520;
  viewHeight = 245;
  if (commandLine.forceGdi) gdiMode = true;
  setDesktopScale(commandLine.scale, skinWidth, skinHeight);

  HINSTANCE moduleInstance = GetModuleHandleA(nullptr);
  registerWindowClasses(moduleInstance);
  if (createWindows(moduleInstance, SW_SHOWNORMAL) != 0) {
    // Without a window there is no disk; say so rather than end as if all went well.
    if (GetLastError() == ERROR_NOT_SUPPORTED)
      std::fprintf(stderr, "musicdisk: needs an X display (XWayland), which this Wayland session does not have\n");
    else
      std::fprintf(stderr, "musicdisk: cannot open a window (is there a display?)\n");
    return -1;
  }

  clock = new CGClock;

  if (!gdiMode && createDevice() != 0) fallBackToGdi("unable to init d3d -- falling back to gdi only");
  if (setUpScene() != 0) {
    // The device draws into the view window, so it goes before the window does.
    releaseDeviceResources();
    releaseDevice();
    fallBackToGdi("unable to init scene -- falling back to gdi only");
    // The 2D mode needs its fonts and surfaces, which the failed set-up never made.
    if (setUpScene() != 0) {
      std::fprintf(stderr, "musicdisk: cannot show the skin\n");
      stopMusicDisk(clock);
      clock = nullptr;
      return -1;
    }
  }

  // The windows are open by now: a folder that could not be read to its end
  // is said in one line, and the disk plays what was listed.
  CGString brokenFolder;
  std::int32_t scanned = scanTuneSources(commandLine.sources, &brokenFolder);
  if (scanned == scanListingBrokeOff) {
    std::fputs("musicdisk: cannot list all of ", stderr);
    printQuotedName(stderr, brokenFolder.data);
    std::fprintf(stderr, "; tunes in the playlist: %d\n", playlistCount());
  } else if (scanned == -4) {
    std::fprintf(stderr, "musicdisk: not enough memory for a playlist of %d tunes\n", tunes.count);
  }
  buildTexts();
  currentTune = startTunePosition();

  player = new CGPlayer;
  startSound(mainWindow);
  // An empty or missing folder leaves nothing to play.
  if (playlistCount() > 0) {
    const CGTune& first = *playlist[currentTune];
    player->playTune(first.path, first.memberIndex);
    uiState.commentWidth = static_cast<float>(textWidth(commentOf(first).data, commentFont));
  }

  // The first pass of the loop raises the volume from 0 to 64 through the slider.
  PostMessageA(mainWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(350, 425));
  uiState.introPending = true;
  desktopControlsStart();
  // The first reading gives 0: taken here, the first frame steps by the time since start-up.
  clock->elapsedMs();
  return 0;
}

void stopMusicDisk(CGClock* clock) {
  // The desktop reads the player's state until here.
  desktopControlsStop();
  freePlaylist();
  delete clock;
  if (player) freeSound();
  destroyEffects();
  delete commentFont;
  commentFont = nullptr;
  delete playlistFont;
  playlistFont = nullptr;
  releaseDeviceResources();
  releaseDevice();
  releaseStripSurfaces();
}

int runMusicDisk(int argc, const char* const* argv) {
  frameCounterStart();
  // Help, the version and a bad option or source end here, before any window.
  CGCommandLine commandLine;
  int early = takeCommandLine(argc, argv, commandLine);
  if (early >= 0) return early;
  CGClock* clock = nullptr;
  if (startMusicDisk(commandLine, clock) != 0) return 1;
  int exitCode = runMainLoop(*clock);
  stopMusicDisk(clock);
  return exitCode;
}
