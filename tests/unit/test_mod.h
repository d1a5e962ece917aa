// A minimal four-channel MOD writer for sound tests: one looped square-wave
// sample, N patterns of notes, a speed, and an optional jump at the end.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct TestMod {
  int patterns = 1;
  int speed = 1;    // ticks per row; a tick is 882 frames at 44.1 kHz, tempo 125
  int jumpTo = -1;  // order to jump to from the last row of the last pattern
};

constexpr int testModTickFrames = 882;

// Frames of one pass through the song (without a jump, or jumping back).
inline std::uint64_t testModFrames(const TestMod& t) {
  return static_cast<std::uint64_t>(t.patterns) * 64 * t.speed * testModTickFrames;
}

inline std::vector<std::uint8_t> makeTestMod(const TestMod& t) {
  const int sampleBytes = 64;
  std::vector<std::uint8_t> d(1084 + static_cast<size_t>(t.patterns) * 1024 + sampleBytes, 0);
  std::memcpy(d.data(), "test tune", 9);
  for (int s = 0; s < 31; ++s) {
    std::uint8_t* h = &d[20 + 30 * s];
    if (s == 0) {
      std::memcpy(h, "square", 6);
      h[23] = sampleBytes / 2;  // length in words
      h[25] = 64;               // volume
      h[29] = sampleBytes / 2;  // loop length in words, looping from 0
    } else {
      h[29] = 1;  // an empty sample's customary loop length
    }
  }
  d[950] = static_cast<std::uint8_t>(t.patterns);
  d[951] = 127;
  for (int i = 0; i < t.patterns; ++i) d[952 + i] = static_cast<std::uint8_t>(i);
  std::memcpy(&d[1080], "M.K.", 4);

  static const int periods[] = {428, 381, 339, 320, 285, 254, 226, 214};
  for (int p = 0; p < t.patterns; ++p) {
    for (int row = 0; row < 64; ++row) {
      std::uint8_t* r = &d[1084 + static_cast<size_t>(p) * 1024 + static_cast<size_t>(row) * 16];
      if (row % 4 == 0) {
        int period = periods[(p * 16 + row / 4) % 8];
        r[0] = static_cast<std::uint8_t>(period >> 8);  // sample 1: high nibble 0
        r[1] = static_cast<std::uint8_t>(period & 255);
        r[2] = 0x10;  // sample 1, no effect
        // A second voice a fifth lower on the right.
        int low = period * 3 / 2;
        r[4] = static_cast<std::uint8_t>(low >> 8);
        r[5] = static_cast<std::uint8_t>(low & 255);
        r[6] = 0x10;
      }
      if (row == 0) {
        r[14] = 0x0F;  // Fxx: speed
        r[15] = static_cast<std::uint8_t>(t.speed);
      }
      if (row == 63 && p == t.patterns - 1 && t.jumpTo >= 0) {
        r[10] = 0x0B;  // Bxx: position jump
        r[11] = static_cast<std::uint8_t>(t.jumpTo);
      }
    }
  }
  std::uint8_t* sample = &d[1084 + static_cast<size_t>(t.patterns) * 1024];
  for (int i = 0; i < sampleBytes; ++i) sample[i] = static_cast<std::uint8_t>(i < sampleBytes / 2 ? 80 : -80);
  return d;
}

inline bool writeTestFile(const std::string& path, const std::vector<std::uint8_t>& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

// A fresh folder under /tmp, removed with everything in it.
struct TestFolder {
  std::string path;
  TestFolder() {
    char pattern[] = "/tmp/musicdisk-sound-XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
  }
  ~TestFolder() {
    if (!path.empty()) {
      std::string cmd = "rm -rf '" + path + "'";
      if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
    }
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
};
