// The GDI-mode frame: one tick and one full composition of the skin pushed to
// the layered window, with the greetings scroller in view and thirty tunes in
// the playlist, or a large collection of 1,000 to 100,000 (a frame should cost
// what thirty cost; the second argument 1 lays out every line, as frames did
// before they kept to the view). It runs up to 100 times a second, so it must stay well
// under a millisecond of our own work (the window here is SDL's dummy one).
// Also the GDI text blit over the whole greetings text at its start, middle
// and end, and the allocations of one composition (counting allocator).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "alloc_count.h"
#include "app/windows.h"
#include "gfx/fonts.h"
#include "gfx/scene.h"
#include "gfx/screen_state.h"
#include "library/texts.h"
#include "library/tune.h"
#include "platform/testing.h"
#include "player/player.h"
#include "skin/composition.h"
#include "skin/gdi_tick.h"
#include "skin/layout.h"
#include "skin/ui_state.h"

namespace {

// Once per process: the benchmark library calls each benchmark several times.
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  testingUseHeadlessVideo();
  viewX = 64;
  viewY = 91;
  viewWidth = 520;
  viewHeight = 245;
  gdiMode = true;
  registerWindowClasses(GetModuleHandleA(nullptr));
  if (createWindows(GetModuleHandleA(nullptr), SW_SHOWNORMAL) != 0 || setUpScene() != 0) {
    std::fprintf(stderr, "no skin window\n");
    std::exit(1);
  }
  buildTexts();
  player = new CGPlayer;
  uiState.scrollerPos = -20000.0f;  // deep inside the text: every earlier glyph is walked
}

// A playlist of `count` tunes, the current one in its middle (13 of thirty).
void usePlaylist(std::int64_t count) {
  setUp();
  if (tunes.count == count) return;
  freePlaylist();
  tunes.clear();
  const auto n = static_cast<std::int32_t>(count);
  tunes.insertAt(0, n);
  playlist = static_cast<CGTune**>(std::malloc(sizeof(CGTune*) * static_cast<size_t>(n)));
  for (std::int32_t i = 0; i < n; ++i) {
    std::string artist = "artist" + std::to_string(i), title = "a rather long tune title " + std::to_string(i);
    tunes[i].artist = CGString::fromText(static_cast<std::int32_t>(artist.size()), artist.c_str());
    tunes[i].title = CGString::fromText(static_cast<std::int32_t>(title.size()), title.c_str());
    tunes[i].scanIndex = i % 30;
    playlist[i] = &tunes[i];
  }
  currentTune = n == 30 ? 13 : n / 2;
}

void BM_GdiFrame(benchmark::State& state) {
  usePlaylist(state.range(0));
  testingLayOutEveryLine(state.range(1) != 0);
  for (auto _ : state) {
    gdiTick(10.0f);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (uiState.scrollerPos > -1000.0f) uiState.scrollerPos = -20000.0f;
  }
  testingLayOutEveryLine(false);
}
BENCHMARK(BM_GdiFrame)
    ->Args({30, 0})->Args({1000, 0})->Args({20000, 0})->Args({100000, 0})
    ->Args({30, 1})->Args({1000, 1})->Args({20000, 1})->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

// The loop's pacing: what Sleep(10) takes here bounds the frame rate.
void BM_Sleep10(benchmark::State& state) {
  for (auto _ : state) Sleep(10);
  state.counters["ceiling_fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sleep10)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

// The composition builds one text line per playlist entry and the title line
// by design (31 with thirty tunes); allocs_ours counts what our code asked for.
void BM_Composition(benchmark::State& state) {
  usePlaylist(state.range(0));
  testingLayOutEveryLine(state.range(1) != 0);
  composeSkin();
  CGAllocCount total;
  for (auto _ : state) {
    allocCountBegin();
    composeSkin();
    CGAllocCount one = allocCountEnd();
    total.ours += one.ours;
    total.all += one.all;
  }
  state.counters["allocs_ours"] = benchmark::Counter(static_cast<double>(total.ours), benchmark::Counter::kAvgIterations);
  state.counters["allocs_all"] = benchmark::Counter(static_cast<double>(total.all), benchmark::Counter::kAvgIterations);
  testingLayOutEveryLine(false);
}
BENCHMARK(BM_Composition)
    ->Args({30, 0})->Args({1000, 0})->Args({20000, 0})->Args({100000, 0})
    ->Args({30, 1})->Args({1000, 1})->Args({20000, 1})->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

// The greetings text drawn from its first character every time, as the
// composition does: 0 = its first glyphs entering on the right, 1 = its
// middle in view, 2 = its last glyphs leaving on the left.
void BM_DrawTextGdiScroller(benchmark::State& state) {
  usePlaylist(30);
  const std::int32_t width = textWidth(scrollerText.data, playlistFont);
  const std::int32_t x[3] = {500, 300 - width / 2, 100 - width};
  std::int32_t origin = x[state.range(0)];
  for (auto _ : state) drawTextGdi(scrollerText.data, scrollerLength, origin, 311);
  state.counters["characters"] = scrollerLength;
}
BENCHMARK(BM_DrawTextGdiScroller)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
