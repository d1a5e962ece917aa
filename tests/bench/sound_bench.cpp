// Sound stand-in benchmarks: CPU per second of audio against the decoder
// alone, one spectrum query, and the music level of real tunes. Tunes come
// from MUSICDISK_BENCH_TUNE, MUSICDISK_TUNES_DIR (the real-tune cache), the
// bundled music/ folder, or a generated MOD, in that order.
#include <benchmark/benchmark.h>

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bass.h"
#include "platform/testing.h"
#include "player/player.h"
#include "test_mod.h"

namespace {

namespace fs = std::filesystem;

constexpr DWORD tuneFlags = BASS_MUSIC_LOOP | BASS_MUSIC_RAMP | BASS_MUSIC_PRESCAN;
constexpr int callbackFrames = 1024;
constexpr int callbacksPerSecond = 43;  // 44032 frames, about one second

std::vector<std::string> tunesIn(const fs::path& root) {
  std::vector<std::string> out;
  if (!fs::is_directory(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".mod" || ext == ".xm" || ext == ".it" || ext == ".s3m") out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> benchTunes() {
  if (const char* one = std::getenv("MUSICDISK_BENCH_TUNE")) return {one};
  if (const char* dir = std::getenv("MUSICDISK_TUNES_DIR")) {
    std::vector<std::string> t = tunesIn(dir);
    if (!t.empty()) return t;
  }
  return tunesIn(fs::path(MUSICDISK_SOURCE_DIR) / "music");
}

std::vector<std::uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The tune the speed benchmarks play: the first of the set, or a generated one.
const std::vector<std::uint8_t>& benchTune() {
  static std::vector<std::uint8_t> data = [] {
    std::vector<std::string> t = benchTunes();
    return t.empty() ? makeTestMod({8, 6, 0}) : readAll(t.front());
  }();
  return data;
}

struct Decoder {
  std::ostringstream log;
  openmpt::module module;
  std::vector<float> buffer = std::vector<float>(2 * callbackFrames);
  explicit Decoder(const std::vector<std::uint8_t>& data) : module(data, log) {
    module.select_subsong(0);
    module.set_repeat_count(0);
    module.ctl_set_text("play.at_end", "continue");
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);
  }
  void second() {
    for (int i = 0; i < callbacksPerSecond; ++i)
      if (module.read_interleaved_stereo(44100, callbackFrames, buffer.data()) == 0)
        module.read_interleaved_stereo(44100, callbackFrames, buffer.data());
    benchmark::DoNotOptimize(buffer.data());
  }
};

struct StandIn {
  HMUSIC channel = 0;
  std::vector<std::int16_t> out = std::vector<std::int16_t>(2 * callbackFrames);
  explicit StandIn(const std::vector<std::uint8_t>& data) {
    BASS_Init(0, 44100, 0, nullptr, nullptr);
    channel = BASS_MusicLoad(TRUE, data.data(), 0, static_cast<DWORD>(data.size()), tuneFlags, 0);
    BASS_ChannelSetAttributes(channel, -1, 64, -101);
    BASS_ChannelPlay(channel, FALSE);
  }
  ~StandIn() { BASS_Free(); }
  void second() {
    for (int i = 0; i < callbacksPerSecond; ++i) testingRenderAudio(out.data(), callbackFrames);
    benchmark::DoNotOptimize(out.data());
  }
};

void BM_DecoderAloneSecond(benchmark::State& state) {
  Decoder d(benchTune());
  for (auto _ : state) d.second();
}
BENCHMARK(BM_DecoderAloneSecond)->Unit(benchmark::kMicrosecond);

// The callback path: decoding, spectrum tap, volume, mixing, locking.
void BM_StandInSecond(benchmark::State& state) {
  StandIn s(benchTune());
  for (auto _ : state) s.second();
}
BENCHMARK(BM_StandInSecond)->Unit(benchmark::kMicrosecond);

double threadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Both in turn on the same tune, in this thread's CPU time so that other
// processes on the machine do not count; overhead_pct must stay under 20.
void BM_StandInOverhead(benchmark::State& state) {
  Decoder d(benchTune());
  StandIn s(benchTune());
  double decoder = 0, standIn = 0;
  for (auto _ : state) {
    double t0 = threadSeconds();
    d.second();
    double t1 = threadSeconds();
    s.second();
    double t2 = threadSeconds();
    decoder += t1 - t0;
    standIn += t2 - t1;
  }
  state.counters["overhead_pct"] = (standIn - decoder) / decoder * 100.0;
}
BENCHMARK(BM_StandInOverhead)->Unit(benchmark::kMicrosecond);

// One spectrum query as the 3D frame makes it; must stay under 50 us.
void BM_ChannelGetData(benchmark::State& state) {
  StandIn s(benchTune());
  s.second();
  float fft[spectrumSize];
  for (auto _ : state) {
    BASS_ChannelGetData(s.channel, fft, BASS_DATA_FFT2048);
    benchmark::DoNotOptimize(fft);
  }
}
BENCHMARK(BM_ChannelGetData)->Unit(benchmark::kMicrosecond);

// The music level of one frame as the 3D frame computes it: the spectrum
// query through the player and the mean of its 1024 magnitudes.
void BM_Level(benchmark::State& state) {
  StandIn s(benchTune());
  s.second();
  CGPlayer record;
  record.channel = s.channel;
  float fft[spectrumSize];
  for (auto _ : state) {
    record.spectrum(fft);
    benchmark::DoNotOptimize(spectrumLevel(fft));
  }
}
BENCHMARK(BM_Level)->Unit(benchmark::kMicrosecond);

// The music level at 60 frames a second through every tune of the set, once:
// per tune the median, 90th percentile and maximum, and the share of frames
// above the flash threshold 0.25.
void BM_LevelDistribution(benchmark::State& state) {
  std::vector<std::string> tunes = benchTunes();
  std::vector<float> medians;
  for (auto _ : state) {
    BASS_Init(0, 44100, 0, nullptr, nullptr);
    std::vector<std::int16_t> out(2 * 735);
    float fft[spectrumSize];
    std::printf("%-40s %8s %8s %8s %8s\n", "tune", "median", "p90", "max", ">0.25");
    for (const std::string& path : tunes) {
      HMUSIC h = BASS_MusicLoad(FALSE, path.c_str(), 0, 0, tuneFlags, 0);
      if (!h) continue;
      BASS_ChannelPlay(h, FALSE);
      QWORD length = BASS_ChannelGetLength(h);
      std::vector<float> levels;
      while (BASS_ChannelGetPosition(h) < length) {
        testingRenderAudio(out.data(), 735);
        BASS_ChannelGetData(h, fft, BASS_DATA_FFT2048);
        levels.push_back(spectrumLevel(fft));
      }
      BASS_MusicFree(h);
      if (levels.empty()) continue;
      std::sort(levels.begin(), levels.end());
      float loud = static_cast<float>(levels.end() - std::upper_bound(levels.begin(), levels.end(), 0.25f)) /
                   static_cast<float>(levels.size());
      float median = levels[levels.size() / 2];
      medians.push_back(median);
      std::printf("%-40s %8.3f %8.3f %8.3f %7.0f%%\n", fs::path(path).filename().c_str(), median,
                  levels[levels.size() * 9 / 10], levels.back(), loud * 100);
    }
    BASS_Free();
  }
  if (!medians.empty()) {
    std::sort(medians.begin(), medians.end());
    state.counters["median_tune_median"] = medians[medians.size() / 2];
  }
}
BENCHMARK(BM_LevelDistribution)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
