// Real modules nobody on the team wrote (MOD, XM, IT, S3M from Debian
// packages): each loads, has the decoder's length for subsong 0, plays to its
// end offline through the mixer, and survives being cut short.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bass.h"
#include "platform/testing.h"
#include "player/player.h"

namespace {

namespace fs = std::filesystem;

constexpr DWORD tuneFlags = BASS_MUSIC_LOOP | BASS_MUSIC_RAMP | BASS_MUSIC_PRESCAN;

std::vector<std::string> realTunes() {
  std::vector<std::string> out;
  const char* root = std::getenv("MUSICDISK_TUNES_DIR");
  if (!root || !fs::is_directory(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".mod" || ext == ".xm" || ext == ".it" || ext == ".s3m") out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct RealTunes : ::testing::Test {
  std::vector<std::string> files = realTunes();
  std::vector<std::int16_t> buffer = std::vector<std::int16_t>(2 * 44100);

  void SetUp() override {
    if (files.empty()) GTEST_SKIP() << "MUSICDISK_TUNES_DIR holds no tunes; scripts/test fetches them";
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  }
  void TearDown() override {
    if (!files.empty()) BASS_Free();
  }
  void render(int frames) { testingRenderAudio(buffer.data(), frames); }
};

TEST_F(RealTunes, EveryTuneLoadsWithTheDecodersLength) {
  EXPECT_GE(files.size(), 40u);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    HMUSIC h = BASS_MusicLoad(FALSE, path.c_str(), 0, 0, tuneFlags, 0);
    ASSERT_NE(h, 0u);
    std::ostringstream log;
    openmpt::module m(readAll(path), log);
    m.select_subsong(0);
    QWORD expected = static_cast<QWORD>(std::llround(m.get_duration_seconds() * 44100)) * 4;
    EXPECT_EQ(BASS_ChannelGetLength(h), expected);
    BASS_MusicFree(h);
  }
}

// Lengths the decoder's own command-line player reports, to one decimal.
TEST_F(RealTunes, KnownLengths) {
  const struct {
    const char* name;
    double seconds;
  } rows[] = {
      {"tecnoballz.mod", 192.6}, {"area1-game.mod", 84.5}, {"heroes01.xm", 165.4},
      {"pingus-2.it", 92.4},     {"goin_march.it", 145.0},
  };
  for (const auto& r : rows) {
    auto it = std::find_if(files.begin(), files.end(),
                           [&](const std::string& f) { return fs::path(f).filename() == r.name; });
    ASSERT_NE(it, files.end()) << r.name;
    HMUSIC h = BASS_MusicLoad(FALSE, it->c_str(), 0, 0, tuneFlags, 0);
    double seconds = static_cast<double>(BASS_ChannelGetLength(h)) / 176400.0;
    EXPECT_NEAR(seconds, r.seconds, 0.051) << r.name;
    BASS_MusicFree(h);
  }
}

// The decoder's length is an estimate: XM and IT tunes render up to 0.15 s
// more or fewer frames than it says (MOD tunes match exactly). Looping, the
// position passes the length all the same; without looping it stops where the
// music does.
TEST_F(RealTunes, EveryTunePlaysToItsEnd) {
  float fft[spectrumSize];
  int audible = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    float loudest = 0.0f;
    for (DWORD flags : {DWORD(BASS_MUSIC_RAMP | BASS_MUSIC_PRESCAN), tuneFlags}) {
      HMUSIC h = BASS_MusicLoad(FALSE, path.c_str(), 0, 0, flags, 0);
      ASSERT_NE(h, 0u);
      QWORD length = BASS_ChannelGetLength(h);
      BASS_ChannelPlay(h, FALSE);
      // A second past the end, in steps of a twentieth of a second.
      for (QWORD played = 0; played < length + 176400; played += 2205 * 4) {
        render(2205);
        BASS_ChannelGetData(h, fft, BASS_DATA_FFT2048);
        loudest = std::max(loudest, spectrumLevel(fft));
      }
      QWORD position = BASS_ChannelGetPosition(h);
      if (flags & BASS_MUSIC_LOOP) {
        EXPECT_GE(position, length + 176400);
      } else {
        EXPECT_NEAR(static_cast<double>(position), static_cast<double>(length), 0.2 * 176400)
            << "stops at its end";
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".mod") == 0) {
          EXPECT_EQ(position, length) << "a MOD stops exactly at its length";
        }
      }
      BASS_MusicFree(h);
    }
    EXPECT_LT(loudest, 1.0f);
    if (loudest > 0.05f) ++audible;
  }
  // A few are short jingles or very quiet; the rest must register.
  EXPECT_GE(audible, static_cast<int>(files.size()) * 8 / 10);
}

TEST_F(RealTunes, CutShortTheyStillPlay) {
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::vector<std::uint8_t> data = readAll(path);
    for (size_t keep : {data.size() / 2, data.size() / 10, size_t(600)}) {
      HMUSIC h = BASS_MusicLoad(TRUE, data.data(), 0, static_cast<DWORD>(keep), tuneFlags, 0);
      if (h == 0) continue;  // refusing is fine; crashing or hanging is not
      BASS_ChannelPlay(h, FALSE);
      for (int i = 0; i < 5; ++i) render(44100);
      EXPECT_EQ(BASS_ChannelGetPosition(h), 5u * 176400);
      BASS_MusicFree(h);
    }
  }
}

}  // namespace
