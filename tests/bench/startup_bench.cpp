// Start-up work: the folder scan of 1,000 entries (listing, name parsing, the
// sort by title), and the real program from its start to its first frame in
// each mode with the thirty bundled tunes, read from the frame counter it
// prints when MUSICDISK_FRAME_COUNTER is set. The program needs a display
// (run under xvfb-run) and prints nothing else.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/tune.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch(const char* name) {
  fs::path dir = fs::temp_directory_path() / (std::string("musicdisk-bench-") + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "music");
  return dir;
}

void BM_FolderScan1000(benchmark::State& state) {
  fs::path dir = scratch("scan");
  // Titles in an order far from sorted, so that the sort has work to do.
  for (int i = 0; i < 1000; ++i) {
    int key = (i * 7919) % 1000;
    std::ofstream(dir / "music" / ("some_artist_-_title_number_" + std::to_string(key) + ".mod")).put('\0');
  }
  fs::path before = fs::current_path();
  fs::current_path(dir);
  for (auto _ : state) {
    if (scanMusicFolder() != 0) state.SkipWithError("scan failed");
    state.PauseTiming();
    freePlaylist();
    tunes.clear();
    state.ResumeTiming();
  }
  fs::current_path(before);
  fs::remove_all(dir);
}
BENCHMARK(BM_FolderScan1000)->Unit(benchmark::kMillisecond);

// Runs the program once; returns its own figure for the first frame in ms
// (from its start-up's first step), or a negative value.
double firstFrameMs(const fs::path& dir, bool gdi, double* wallMs) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("MUSICDISK_FRAME_COUNTER", "1", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    if (gdi)
      execl(MUSICDISK_PROGRAM, MUSICDISK_PROGRAM, "--forcegdi", static_cast<char*>(nullptr));
    else
      execl(MUSICDISK_PROGRAM, MUSICDISK_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  double ms = -1;
  FILE* err = fdopen(pipeFds[0], "r");
  char line[256];
  while (err && std::fgets(line, sizeof line, err)) {
    if (std::sscanf(line, "musicdisk: first frame %lf ms", &ms) == 1) {
      *wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      break;
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  if (err) std::fclose(err);
  return ms;
}

// 0 = 2D mode (--forcegdi), 1 = 3D mode. Manual time: the program's own figure;
// wall_ms also counts process creation and loading.
void BM_StartUp(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  fs::path dir = scratch("start");
  fs::remove(dir / "music");
  fs::create_directory_symlink(fs::path(MUSICDISK_SOURCE_DIR) / "music", dir / "music");
  double wall = 0, wallSum = 0;
  for (auto _ : state) {
    double ms = firstFrameMs(dir, state.range(0) == 0, &wall);
    if (ms < 0) {
      state.SkipWithError("no first frame");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
    wallSum += wall;
  }
  state.counters["wall_ms"] = benchmark::Counter(wallSum, benchmark::Counter::kAvgIterations);
  fs::remove_all(dir);
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
