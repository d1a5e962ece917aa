// Start-up work: the folder scan (walk, name parsing, the sort by title) of
// 30 to 100,000 entries, flat or in 1,000 folders, and the real program from
// its start to its first frame in each mode with the thirty bundled tunes,
// with 1,000 zips beside them, and with large collections of links to them, read from the frame counter it prints when
// MUSICDISK_FRAME_COUNTER is set. The program needs a display (run under
// xvfb-run) and prints nothing else.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/tune.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch(const char* name) {
  fs::path dir = fs::temp_directory_path() / (std::string("musicdisk-bench-") + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "music");
  return dir;
}

enum class CGBenchTree : std::int64_t { flat, nested, hardLinks };

// `count` links to the bundled tunes in dir/music, named so that every title
// differs and the thirty take turns in the sorted playlist; the listing order
// (artist first) is far from the sorted one, so the sort has work to do.
// Nested: spread over 1,000 folders. Hard links: files the listing reports
// as files, which cost the walk no look-up.
void makeLinks(const fs::path& dir, std::int64_t count, CGBenchTree tree = CGBenchTree::flat) {
  std::vector<fs::path> bundled;
  for (const auto& entry : fs::directory_iterator(fs::path(MUSICDISK_SOURCE_DIR) / "music"))
    if (entry.path().filename().string().find("_-_") != std::string::npos) bundled.push_back(entry.path());
  std::sort(bundled.begin(), bundled.end());
  for (std::int64_t i = 0; i < count; ++i) {
    const fs::path& tune = bundled[static_cast<size_t>(i) % bundled.size()];
    std::string name = tune.filename().string();
    size_t cut = name.find("_-_") + 3;
    char number[32];
    std::snprintf(number, sizeof number, "%06lld_", static_cast<long long>(i) / static_cast<long long>(bundled.size()));
    fs::path folder = dir / "music";
    if (tree == CGBenchTree::nested) {
      char sub[16];
      std::snprintf(sub, sizeof sub, "f%03lld", static_cast<long long>(i % 1000));
      folder /= sub;
      fs::create_directories(folder);
    }
    fs::path link = folder / (name.substr(0, cut) + number + name.substr(cut));
    if (tree == CGBenchTree::hardLinks)
      fs::create_hard_link(tune, link);
    else
      fs::create_symlink(tune, link);
  }
}

// `count` zips of one bundled tune each in dir/music/zips.
void makeZips(const fs::path& dir, std::int64_t count) {
  std::vector<fs::path> bundled;
  for (const auto& entry : fs::directory_iterator(fs::path(MUSICDISK_SOURCE_DIR) / "music")) bundled.push_back(entry.path());
  std::sort(bundled.begin(), bundled.end());
  fs::create_directories(dir / "music" / "zips");
  for (std::int64_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Zip_-_%06lld.zip", static_cast<long long>(i));
    std::string command = "zip -q -j '" + (dir / "music" / "zips" / name).string() + "' '" +
                          bundled[static_cast<size_t>(i) % bundled.size()].string() + "'";
    if (std::system(command.c_str()) != 0) return;
  }
}

// First argument: the tunes; second: how they lie (CGBenchTree).
void BM_FolderScan(benchmark::State& state) {
  fs::path dir = scratch("scan");
  makeLinks(dir, state.range(0), static_cast<CGBenchTree>(state.range(1)));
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
BENCHMARK(BM_FolderScan)
    ->Args({30, 0})->Args({1000, 0})->Args({20000, 0})->Args({100000, 0})
    // The walk against the flat listing, and what the one look-up per link costs.
    ->Args({100000, 1})->Args({100000, 2})
    ->Unit(benchmark::kMillisecond);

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

// First argument 0 = 2D mode (--forcegdi), 1 = 3D mode; second, the tunes:
// 30 = the bundled ones, more = links to them; third, how the links lie
// (CGBenchTree); fourth, zips of one tune each beside them. Manual time: the
// program's own figure; wall_ms also counts process creation and loading.
void BM_StartUp(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  fs::path dir = scratch("start");
  if (state.range(1) == 30 && state.range(3) == 0) {
    fs::remove(dir / "music");
    fs::create_directory_symlink(fs::path(MUSICDISK_SOURCE_DIR) / "music", dir / "music");
  } else {
    makeLinks(dir, state.range(1), static_cast<CGBenchTree>(state.range(2)));
    makeZips(dir, state.range(3));
  }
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
BENCHMARK(BM_StartUp)->Args({0, 30, 0, 0})->Args({1, 30, 0, 0})->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
// Targets: 1,000 zips of one tune add at most 1 s to the thirty tunes' start.
BENCHMARK(BM_StartUp)
    ->Args({0, 30, 0, 1000})->Args({1, 30, 0, 1000})
    ->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
// Targets: with 20,000 tunes under 300 ms in 2D and 500 ms in 3D; with 100,000 under 1.5 s, and
// in 1,000 folders within 1.5 times the same in one.
BENCHMARK(BM_StartUp)
    ->Args({0, 20000, 0, 0})->Args({1, 20000, 0, 0})->Args({0, 100000, 0, 0})->Args({1, 100000, 0, 0})
    ->Args({0, 100000, 1, 0})->Args({1, 100000, 1, 0})
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
