// The whole 3D frame as the program draws it, through the real device on
// Mesa (llvmpipe; SDL's offscreen driver over EGL when no display is named):
// for each of the six effects its intro, normal frames and outro with every
// text layer, the buttons and the flash, timed frame by frame to a finished
// picture, with the median and 99th percentile of each phase and the
// allocations per frame, the processor time split between the program's
// thread and llvmpipe's, and what each layer of the frame asks of the
// rasteriser. Also the 3D scroller line at its start, middle and end.
#include <benchmark/benchmark.h>

#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "app/windows.h"
#include "fx/fx.h"
#include "gfx/device_state.h"
#include "gfx/fonts.h"
#include "gfx/scene.h"
#include "gfx/screen_state.h"
#include "library/texts.h"
#include "library/tune.h"
#include "platform/testing.h"
#include "player/player.h"
#include "skin/layout.h"
#include "skin/ui_state.h"
#include "visual/frame.h"
#include "visual/text_draw.h"

namespace {

CGPlayer record;
float level = 0.3f;

// A playlist of `count` tunes, the current one in its middle (13 of thirty).
void usePlaylist(std::int64_t count) {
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
  uiState.commentWidth = static_cast<float>(textWidth(commentOf(*playlist[currentTune]).data, commentFont));
}

// Once per process: the benchmark library calls each benchmark several times.
bool setUp() {
  static int done = 0;
  if (done) return done > 0;
  done = -1;
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  viewX = 64;
  viewY = 91;
  viewWidth = 520;
  viewHeight = 245;
  gdiMode = false;
  registerWindowClasses(GetModuleHandleA(nullptr));
  if (createWindows(GetModuleHandleA(nullptr), SW_SHOWNORMAL) != 0 || createDevice() != 0 || setUpScene() != 0)
    return false;
  buildTexts();
  usePlaylist(30);
  record.stopped = false;
  player = &record;
  // Above the flash threshold: the flash quad is drawn too.
  testingSetFrameLevel(&level);
  done = 1;
  return true;
}

using Clock = std::chrono::steady_clock;

// Processor time of the whole process, the rasteriser's threads included:
// steadier than wall time on a machine that others share.
double cpuMs(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}
double processCpuMs() { return cpuMs(CLOCK_PROCESS_CPUTIME_ID); }

struct Phase {
  std::vector<double> ms;
  double cpuMs = 0;
  double mainCpuMs = 0;  // the program's own thread; the rest is llvmpipe's workers
  CGAllocCount allocs;
};

// One frame to a finished picture: the rasteriser may still work after Present.
void timedFrame(Phase& phase) {
  Clock::time_point t0 = Clock::now();
  double cpu0 = processCpuMs(), main0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
  allocCountBegin();
  frame3D(10.4f);
  CGAllocCount a = allocCountEnd();
  glFinish();
  phase.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  phase.cpuMs += processCpuMs() - cpu0;
  phase.mainCpuMs += cpuMs(CLOCK_THREAD_CPUTIME_ID) - main0;
  phase.allocs.ours += a.ours;
  phase.allocs.all += a.all;
}

void report(benchmark::State& state, const char* name, Phase& phase) {
  if (phase.ms.empty()) return;
  std::sort(phase.ms.begin(), phase.ms.end());
  std::string n(name);
  auto at = [&](double q) { return phase.ms[std::min(phase.ms.size() - 1, static_cast<size_t>(q * phase.ms.size()))]; };
  state.counters[n + "_p50_ms"] = at(0.5);
  state.counters[n + "_p99_ms"] = at(0.99);
  state.counters[n + "_cpu_ms"] = phase.cpuMs / static_cast<double>(phase.ms.size());
  state.counters[n + "_main_ms"] = phase.mainCpuMs / static_cast<double>(phase.ms.size());
  state.counters[n + "_frames"] = static_cast<double>(phase.ms.size());
  state.counters[n + "_allocs_ours"] = static_cast<double>(phase.allocs.ours) / static_cast<double>(phase.ms.size());
  state.counters[n + "_allocs_all"] = static_cast<double>(phase.allocs.all) / static_cast<double>(phase.ms.size());
}

// Effect `state.range(0)`: its intro to the end, 1,000 normal frames, its outro
// to the end (at most 2,000 frames each way).
void BM_EffectFrames(benchmark::State& state) {
  if (!setUp()) {
    state.SkipWithError("no 3D device");
    return;
  }
  Phase intro, normal, outro;
  for (auto _ : state) {
    uiState.effectIndex = static_cast<std::int32_t>(state.range(0));
    uiState.switchEffect = false;
    uiState.introPending = true;
    frame3D(10.4f);  // warms the effect's first use
    for (int i = 0; i < 2000 && uiState.introPending; ++i) timedFrame(intro);
    uiState.introPending = false;
    for (int i = 0; i < 1000; ++i) timedFrame(normal);
    uiState.switchEffect = true;
    for (int i = 0; i < 2000 && uiState.switchEffect; ++i) timedFrame(outro);
  }
  report(state, "intro", intro);
  report(state, "normal", normal);
  report(state, "outro", outro);
}
BENCHMARK(BM_EffectFrames)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

// What each layer of a normal frame asks of GL, per frame: GL draws, vertices,
// state the program changed, texture uploads, pixels written and of those
// blended (occlusion queries, which wait for the rasteriser: counts only, the
// times are the other benchmarks'). Effect `state.range(0)`, or none for 6.
enum Layer { layerMask, layerInside, layerEffect, layerComment, layerTexts, layerButtons, layerFlash, layerFrame, layerCount };
const char* const layerNames[layerCount] = {"glass mask", "skin inside the glass (or all of it)", "effect", "comment (wave)",
                                            "playlist, title, scroller", "buttons", "flash, halt tint",
                                            "skin outside the glass"};
struct LayerSums {
  double draws = 0, vertices = 0, stateChanges = 0, uploads = 0, pixels = 0, blended = 0;
};
LayerSums layerSums[layerCount];

// The frame's layers come in a fixed order: the draws after the skin inside
// the glass and before the first text are the effect's, whatever they bind.
Layer lastLayer = layerFrame;
Layer layerOf(const CGDrawRecord& r) {
  const IDirect3DBaseTexture9* t = r.texture;
  Layer l = lastLayer;
  if (t == maskTexture) l = layerMask;
  else if (t == skinTexture && r.stencilFunc == D3DCMP_EQUAL) l = layerFrame;
  else if (t == skinTexture && lastLayer != layerInside && lastLayer != layerEffect) l = layerInside;
  else if (t == commentFontTexture) l = layerComment;
  else if (t == playlistFontTexture) l = layerTexts;
  else if (t == transportTexture || t == repeatTexture) l = layerButtons;
  else if (lastLayer == layerButtons || lastLayer == layerFlash) l = layerFlash;
  else if (lastLayer == layerInside) l = layerEffect;
  return lastLayer = l;
}

void countLayer(const CGDrawRecord& r) {
  LayerSums& l = layerSums[layerOf(r)];
  l.draws += 1;
  l.vertices += r.vertices;
  l.stateChanges += r.stateChanges;
  l.uploads += r.uploads;
  l.pixels += static_cast<double>(r.samples);
  if (r.blended) l.blended += static_cast<double>(r.samples);
}

void BM_LayerTable(benchmark::State& state) {
  if (!setUp()) {
    state.SkipWithError("no 3D device");
    return;
  }
  const bool none = state.range(0) >= 6;
  const std::int32_t kept = effects.count;
  if (none) effects.count = 0;  // the frame draws no effect while the list is empty
  uiState.effectIndex = none ? 0 : static_cast<std::int32_t>(state.range(0));
  uiState.switchEffect = false;
  uiState.introPending = !none;
  for (int i = 0; i < 2000 && uiState.introPending; ++i) frame3D(10.4f);
  for (int i = 0; i < 20; ++i) frame3D(10.4f);
  for (LayerSums& l : layerSums) l = LayerSums{};
  int frames = 0;
  testingObserveDraws(device, countLayer);
  for (auto _ : state) {
    frame3D(10.4f);
    ++frames;
  }
  testingObserveDraws(device, nullptr);
  if (none) effects.count = kept;
  std::printf("layers of a frame, %s (per frame):\n", none ? "no effect" : ("effect " + std::to_string(state.range(0))).c_str());
  std::printf("  %-28s %7s %9s %7s %7s %9s %9s\n", "layer", "draws", "vertices", "states", "uploads", "pixels", "blended");
  LayerSums all;
  for (int k = 0; k < layerCount; ++k) {
    const LayerSums& l = layerSums[k];
    if (l.draws == 0) continue;
    std::printf("  %-28s %7.1f %9.0f %7.1f %7.2f %9.0f %9.0f\n", layerNames[k], l.draws / frames, l.vertices / frames,
                l.stateChanges / frames, l.uploads / frames, l.pixels / frames, l.blended / frames);
    all.draws += l.draws; all.vertices += l.vertices; all.stateChanges += l.stateChanges;
    all.uploads += l.uploads; all.pixels += l.pixels; all.blended += l.blended;
  }
  std::printf("  %-28s %7.1f %9.0f %7.1f %7.2f %9.0f %9.0f\n", "all", all.draws / frames, all.vertices / frames,
              all.stateChanges / frames, all.uploads / frames, all.pixels / frames, all.blended / frames);
}
BENCHMARK(BM_LayerTable)->DenseRange(0, 6)->Iterations(100)->Unit(benchmark::kMillisecond);

// Everything of the frame but the effect (glass mask, skin, texts, buttons,
// flash, frame overlay): the share that every effect's frame carries, with
// thirty tunes in the playlist or a large collection (the second argument 1
// lays out every line, as frames did before they kept to the view). Runs
// last, since it leaves the effect list empty.
void BM_FrameWithoutEffect(benchmark::State& state) {
  if (!setUp()) {
    state.SkipWithError("no 3D device");
    return;
  }
  usePlaylist(state.range(0));
  testingLayOutEveryLine(state.range(1) != 0);
  destroyEffects();
  uiState.switchEffect = uiState.introPending = false;
  Phase frames;
  for (auto _ : state) timedFrame(frames);
  report(state, "frame", frames);
  testingLayOutEveryLine(false);
}

// The greetings line as the 3D text layer draws it, with the cursor carried
// from frame to frame: 0 = its start entering, 1 = its middle, 2 = its end.
void BM_DrawTextLineScroller(benchmark::State& state) {
  if (!setUp()) {
    state.SkipWithError("no 3D device");
    return;
  }
  const std::int32_t width = textWidth(scrollerText.data, playlistFont);
  const float x[3] = {500.0f, 260.0f - static_cast<float>(width / 2), 100.0f - static_cast<float>(width)};
  CGLineCursor cursor = drawTextLine(scrollerText.data, 0, scrollerLength, x[state.range(0)], 220.0f, 0xFFFFFFFFu, 65000);
  float origin = x[state.range(0)] + cursor.advance;
  device->BeginScene();
  device->SetTexture(0, playlistFontTexture);
  for (auto _ : state) {
    CGLineCursor c = drawTextLine(scrollerText.data, cursor.first, scrollerLength, origin, 220.0f, 0xFFFFFFFFu, 65000);
    benchmark::DoNotOptimize(c);
    glFinish();
  }
  device->EndScene();
  state.counters["first"] = cursor.first;
}
BENCHMARK(BM_DrawTextLineScroller)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithoutEffect)
    ->Args({30, 0})->Args({1000, 0})->Args({20000, 0})->Args({100000, 0})
    ->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithoutEffect)->Args({1000, 1})->Args({20000, 1})->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
