// One whole 3D frame of the view window on the real device: mask, skin, the
// effect, thirty playlist lines with their shadows, the title, the scroller,
// the buttons and the frame overlay, then Present into the view window. The
// loop sleeps 10 ms a pass, so a frame must stay well under that on llvmpipe.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell_state.h"
#include "app/windows.h"
#include "fx/fx.h"
#include "gfx/scene.h"
#include "library/texts.h"
#include "library/tune.h"
#include "platform/testing.h"
#include "player/player.h"
#include "skin/ui_state.h"
#include "visual/frame.h"

namespace {

float loudness = 0.3f;

// Once per process: the benchmark library calls each benchmark several times.
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  viewX = 64;
  viewY = 91;
  viewWidth = 520;
  viewHeight = 245;
  registerWindowClasses(GetModuleHandleA(nullptr));
  if (createWindows(GetModuleHandleA(nullptr), SW_SHOWNORMAL) != 0 || createDevice() != 0 || setUpScene() != 0) {
    std::fprintf(stderr, "no 3D view\n");
    std::exit(1);
  }
  tunes.insertAt(0, 30);
  playlist = static_cast<CGTune**>(std::malloc(sizeof(CGTune*) * 30));
  for (int i = 0; i < 30; ++i) {
    std::string artist = "artist" + std::to_string(i), title = "a rather long tune title " + std::to_string(i);
    tunes[i].artist = CGString::fromText(static_cast<std::int32_t>(artist.size()), artist.c_str());
    tunes[i].title = CGString::fromText(static_cast<std::int32_t>(title.size()), title.c_str());
    tunes[i].scanIndex = i;
    playlist[i] = &tunes[i];
  }
  currentTune = 13;
  buildTexts();
  player = new CGPlayer;
  player->stopped = false;
  testingSetFrameLevel(&loudness);
}

void frames(benchmark::State& state, int effect) {
  setUp();
  uiState.effectIndex = effect;
  uiState.introPending = false;
  uiState.switchEffect = false;
  for (auto _ : state) {
    frame3D(10.0f);
    // Keep the scroller in the middle of its text.
    if (uiState.scrollerCursor.first > 5000) {
      uiState.scrollerPos = 0;
      uiState.scrollerCursor = CGLineCursor{0, 0, 0};
    }
  }
}

void BM_FrameWithEffect(benchmark::State& state) { frames(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_FrameWithEffect)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
