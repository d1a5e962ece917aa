// The 3D frame's pictures, pixel for pixel, over a fixed run of frames (every
// effect's intro, normal frames and outro, tune changes, the flash, the halt
// tint, the playlist gliding, the scroller steered both ways, hovered buttons,
// a lost device and a lost context), against hashes recorded on Mesa 22.3's
// llvmpipe. Any change to how the device draws must leave them all as they are.
#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fx/fx_list.h"
#include "fx/fx_math.h"
#include "scene_fixture.h"
#include "visual/frame.h"

namespace {

constexpr int kWidth = 520, kHeight = 245;
constexpr int kTunes = 12;
constexpr float kStep = 33.0f;  // milliseconds per frame: about thirty frames a second
const char* const kReference = MUSICDISK_TEST_DATA "/frame_pictures.txt";

// 64-bit FNV-style hash over the picture's words; alpha included.
std::uint64_t hashPicture(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, &bytes[i], 8);
    h = (h ^ word) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  return h;
}

struct PhaseHash {
  std::string name;
  int frames = 0;
  std::uint64_t hash = 0;
};

std::string renderer() {
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::string(name ? name : "?") + " / " + (version ? version : "?");
}

struct FramePictures : SceneFixture {
  CGPlayer record;
  float level = 0.0f;
  std::uint32_t ticks = 5000;
  int frameNumber = 0;
  std::vector<std::uint8_t> picture = std::vector<std::uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4);
  std::vector<PhaseHash> phases;
  std::vector<std::uint64_t> frameHashes;

  void SetUp() override {
    SceneFixture::SetUp();
    if (HasFatalFailure()) return;
    testingKeepPresentedFrames(device, true);
    buildTexts();
    freePlaylist();
    tunes.clear();
    tunes.insertAt(0, kTunes);
    playlist = static_cast<CGTune**>(std::malloc(sizeof(CGTune*) * kTunes));
    const char* const artists[] = {"Aldrek", "Mira Vell", "the Quiet Lamp", "Orbit 7"};
    for (int i = 0; i < kTunes; ++i) {
      const std::string title = "tune number " + std::to_string(i) + " of the night";
      tunes[i].artist = CGString::fromText(static_cast<std::int32_t>(std::strlen(artists[i % 4])), artists[i % 4]);
      tunes[i].title = CGString::fromText(static_cast<std::int32_t>(title.size()), title.c_str());
      tunes[i].path = CGString::view("nowhere.mod");
      tunes[i].scanIndex = i;  // each has its comment: the wave text crosses the glass
      playlist[i] = &tunes[i];
    }
    currentTune = 0;
    uiState.commentWidth = static_cast<float>(textWidth(commentOf(*playlist[0]).data, commentFont));
    record.stopped = false;
    player = &record;
    testingSetFrameLevel(&level);
    testingSetTickCount(ticks);
    // The effects draw from the one random generator: start it where a fresh disk does.
    randomState = 1;
    ASSERT_EQ(createEffects(cubeVB, cubeIB), 0);
  }

  void TearDown() override {
    testingSetFrameLevel(nullptr);
    testingRestoreTickCount();
    testingRestoreCounter();
    SceneFixture::TearDown();
  }

  void frame() {
    // Loud and quiet frames in turn: the flash is drawn above a level of 0.2.
    static const float levels[] = {0.05f, 0.15f, 0.25f, 0.45f, 0.8f, 0.3f, 0.1f, 0.21f, 0.6f};
    level = levels[frameNumber % 9];
    ++frameNumber;
    ticks += static_cast<std::uint32_t>(kStep);
    testingSetTickCount(ticks);
    // The effects' clock too; at the real counter's rate, whenever it was first read.
    testingSetCounter(1000000000, static_cast<std::int64_t>(ticks) * 1000000);
    frame3D(kStep);
    ASSERT_TRUE(testingLastPresented(device, picture.data()));
    const std::uint64_t h = hashPicture(picture);
    frameHashes.push_back(h);
    PhaseHash& p = phases.back();
    ++p.frames;
    p.hash = (p.hash ^ h) * 0x100000001b3ull;
  }

  void phase(const std::string& name) { phases.push_back({name, 0, 0xcbf29ce484222325ull}); }

  // One effect from its intro through some normal frames, in which `steer`
  // changes what the frame shows, to the outro a tune change starts.
  template <class Steer>
  void effectRun(Steer steer) {
    const std::string name = "effect " + std::to_string(uiState.effectIndex);
    phase(name + " intro");
    for (int i = 0; i < 2000 && uiState.introPending && !HasFatalFailure(); ++i) frame();
    phase(name + " normal");
    for (int i = 0; i < 24 && !HasFatalFailure(); ++i) {
      steer(i);
      frame();
    }
    uiState.scrubSpeed = 0.0f;
    record.paused = false;
    for (bool& hover : uiState.hoverTransport) hover = false;
    uiState.hoverRepeat = false;
    SendMessageA(mainWindow, WM_KEYUP, 'B', 0);  // the next tune, and the outro
    phase(name + " outro");
    for (int i = 0; i < 2000 && uiState.switchEffect && !HasFatalFailure(); ++i) frame();
  }

  static std::vector<PhaseHash> readReference() {
    std::vector<PhaseHash> table;
    std::ifstream in(kReference);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const std::size_t tab1 = line.find('\t'), tab2 = line.rfind('\t');
      if (tab1 == std::string::npos || tab2 == tab1) continue;
      PhaseHash p;
      p.name = line.substr(0, tab1);
      p.frames = std::atoi(line.substr(tab1 + 1, tab2 - tab1 - 1).c_str());
      p.hash = std::strtoull(line.substr(tab2 + 1).c_str(), nullptr, 16);
      table.push_back(p);
    }
    return table;
  }

  // MUSICDISK_WRITE_PICTURES=FILE writes the table (and FILE.frames, one hash a frame) instead of comparing.
  void writeTable(const char* path) const {
    std::ofstream out(path);
    out << "# The 3D frame's pictures on " << renderer() << ": phase, frames, hash of its frames\n";
    for (const PhaseHash& p : phases) {
      char hex[17];
      std::snprintf(hex, sizeof hex, "%016" PRIx64, p.hash);
      out << p.name << '\t' << p.frames << '\t' << hex << '\n';
    }
    std::ofstream frames(std::string(path) + ".frames");
    for (std::size_t i = 0; i < frameHashes.size(); ++i) {
      char hex[17];
      std::snprintf(hex, sizeof hex, "%016" PRIx64, frameHashes[i]);
      frames << i << ' ' << hex << '\n';
    }
  }
};

TEST_F(FramePictures, EveryFrameOfARunIsAsRecorded) {
  const std::string gl = renderer();
  if (gl.find("llvmpipe") == std::string::npos || gl.find("Mesa 22.3") == std::string::npos)
    GTEST_SKIP() << "the pictures were recorded on Mesa 22.3's llvmpipe; this renderer is " << gl;

  uiState.effectIndex = 0;
  uiState.introPending = true;
  // Cube tunnel: the buttons under the pointer in turn.
  effectRun([](int i) {
    for (int j = 0; j < 5; ++j) uiState.hoverTransport[j] = j == i % 6;
    uiState.hoverRepeat = i % 6 == 5;
  });
  // Spinning cube: the repeat button on, the playlist gliding back from below.
  effectRun([](int i) {
    repeatOn = i >= 12;
    if (i == 6) uiState.listOffset = 50.0f;
  });
  // Star field: the scroller wound back, then forward faster.
  effectRun([](int i) { uiState.scrubSpeed = i < 12 ? 0.4f : -0.5f; });
  // Sphere: halted half the time, so the tint replaces the flash.
  effectRun([this](int i) { record.paused = i % 12 >= 6; });
  // Spider: the playlist pushed up, then down.
  effectRun([](int i) {
    if (i == 4) uiState.listOffset = -60.0f;
    if (i == 14) uiState.listOffset = 100.0f;
  });
  // Spinning cubes: as it is.
  effectRun([](int) {});

  // The frame after a lost device and after a lost context is built again.
  testingLoseDevice(device);
  testingRegainDevice(device);
  phase("after a lost device");
  for (int i = 0; i < 12 && !HasFatalFailure(); ++i) frame();
  testingLoseContext(device);
  frameNumber += 1;
  frame3D(kStep);  // draws nothing while lost
  testingRegainDevice(device);
  phase("after a lost context");
  for (int i = 0; i < 12 && !HasFatalFailure(); ++i) frame();
  ASSERT_FALSE(HasFatalFailure());

  if (const char* out = std::getenv("MUSICDISK_WRITE_PICTURES")) {
    writeTable(out);
    GTEST_SKIP() << "wrote " << phases.size() << " phases to " << out;
  }
  const std::vector<PhaseHash> want = readReference();
  ASSERT_EQ(want.size(), phases.size()) << "phases in " << kReference;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(phases[i].name, want[i].name);
    EXPECT_EQ(phases[i].frames, want[i].frames) << phases[i].name;
    EXPECT_EQ(phases[i].hash, want[i].hash) << phases[i].name << ": a picture differs";
  }
}

}  // namespace
