// The playlist lines a frame lays out (those in view and the current one) give
// the same picture and the same clicks as laying out every line, in both modes,
// over many offsets, times, tune changes and playlist sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "d3d9_fixture.h"
#include "fx/fx.h"
#include "gfx/device_state.h"
#include "gfx/scene.h"
#include "scene_fixture.h"
#include "skin/composition.h"
#include "skin/layout.h"
#include "skin/main_window.h"
#include "skin_fixture.h"
#include "visual/frame.h"

namespace {

// A stored place of a playlist line.
struct Place {
  std::int32_t line;
  float x, y;
  bool operator==(const Place& o) const { return line == o.line && x == o.x && y == o.y; }
};
std::ostream& operator<<(std::ostream& os, const Place& p) { return os << p.line << "@(" << p.x << "," << p.y << ")"; }

// What a click does: the tune it plays and the offset it throws, or nothing (a drag).
struct ClickOutcome {
  std::int32_t tune;
  float listOffset;
  bool operator==(const ClickOutcome& o) const { return tune == o.tune && listOffset == o.listOffset; }
};
std::ostream& operator<<(std::ostream& os, const ClickOutcome& c) { return os << c.tune << "/" << c.listOffset; }

// What one frame leaves behind for the eye and for the click test.
struct Outcome {
  std::vector<std::uint8_t> picture;
  // Every line whose box (its stored top, truncated, and 19 pixels down)
  // meets the click band: no other line can be hit, and lines with equal
  // places are hit at the same points.
  std::vector<Place> reachable;
  std::vector<ClickOutcome> clicks;
};

// The state a frame and a click read and write.
struct Snapshot {
  CGUiState ui;
  std::int32_t current;
  std::vector<Place> places;
};

Snapshot take() {
  Snapshot s{uiState, currentTune, {}};
  for (std::int32_t i = 0; i < playlistCount(); ++i) s.places.push_back({i, playlist[i]->screenX, playlist[i]->screenY});
  return s;
}

void restore(const Snapshot& s) {
  uiState = s.ui;
  currentTune = s.current;
  for (const Place& p : s.places) {
    playlist[p.line]->screenX = p.x;
    playlist[p.line]->screenY = p.y;
  }
}

// Lines whose boxes meet the band 132 … 305 of the skin; places are stored
// relative to (originX, originY) of the skin.
std::vector<Place> reachable(int originX, int originY) {
  (void)originX;
  const int bandTop = 132 - originY, bandBottom = 305 - originY;
  std::vector<Place> out;
  for (std::int32_t i = 0; i < playlistCount(); ++i) {
    const int top = static_cast<int>(playlist[i]->screenY);
    if (top <= bandBottom && top + 19 >= bandTop) out.push_back({i, playlist[i]->screenX, playlist[i]->screenY});
  }
  return out;
}

// Offsets that put line tops on either side of the edges of the view and the
// band, glides in both directions, throws far past the list, and none.
constexpr float offsets[] = {0.0f,  0.25f,  -0.25f, 3.0f,    12.0f,  -12.0f, 16.0f,  -16.0f, 50.0f,  -50.0f,
                             100.0f, -100.0f, 113.0f, 113.5f, 114.0f, -79.0f, -80.0f, -80.5f, -81.0f, 170.0f,
                             -170.0f, 400.0f, -1000.0f, 3000.0f, 1e9f};

// Walks through `steps` frames of a playlist of n tunes: before each, the
// offset, the time or the tune changes (keys and clicks through the window
// procedure, as the user makes them); each frame is drawn twice from the same
// state, once laying out every line and once only those in view, and the two
// outcomes compared. The walk goes on from the frame that kept to the view.
void walk(std::int32_t n, int steps, std::uint32_t seed, int originX, int originY,
          const std::function<std::vector<std::uint8_t>()>& render) {
  std::mt19937 random(seed);
  currentTune = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(n));
  uiState.listOffset = 0.0f;
  const WPARAM keys[] = {'B', 'Y', VK_NEXT, VK_PRIOR, VK_HOME, VK_END};
  auto clickAt = [&](int x, int y) {
    mainWindowProc(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  };
  auto randomBandPoint = [&](int* x, int* y) {
    *x = static_cast<int>(random() % 640);
    *y = 132 + static_cast<int>(random() % 174);
  };

  for (int step = 0; step < steps; ++step) {
    testingSetTickCount(static_cast<DWORD>(random()));
    for (int changes = 1 + static_cast<int>(random() % 2); changes > 0; --changes) {
      switch (random() % 5) {
        case 0: uiState.listOffset = offsets[random() % std::size(offsets)]; break;
        case 1: uiState.listOffset = static_cast<float>(static_cast<int>(random() % 8001) - 4000) / 10.0f; break;
        case 2: mainWindowProc(mainWindow, WM_KEYUP, keys[random() % std::size(keys)], 0); break;
        case 3: {
          int x, y;
          randomBandPoint(&x, &y);
          clickAt(x, y);
          break;
        }
        default: break;  // only the time
      }
    }
    // Where to click: anywhere in the band, and inside lines a click can reach now.
    const Snapshot before = take();
    std::vector<std::pair<int, int>> points;
    for (int j = 0; j < 3; ++j) {
      int x, y;
      randomBandPoint(&x, &y);
      points.push_back({x, y});
    }

    Outcome every, inView;
    for (bool all : {true, false}) {
      Outcome& outcome = all ? every : inView;
      restore(before);
      testingLayOutEveryLine(all);
      outcome.picture = render();
      testingLayOutEveryLine(false);
      outcome.reachable = reachable(originX, originY);
      const Snapshot drawn = take();
      if (all) {
        // Inside a few of the lines a click can reach (each hit plays a tune, which takes a while).
        std::vector<Place> targets = outcome.reachable;
        std::shuffle(targets.begin(), targets.end(), random);
        if (targets.size() > 4) targets.resize(4);
        for (const Place& p : targets) {
          int y = static_cast<int>(p.y) + originY + 10;
          if (y < 132) y = 132;
          if (y > 305) y = 305;
          points.push_back({static_cast<int>(p.x) + originX + 3, y});
        }
      }
      for (const auto& point : points) {
        restore(drawn);
        clickAt(point.first, point.second);
        outcome.clicks.push_back({currentTune, uiState.listOffset});
      }
      restore(drawn);
    }
    const std::string where = std::to_string(n) + " tunes, step " + std::to_string(step) + ", tune " +
                              std::to_string(before.current) + ", offset " + std::to_string(before.ui.listOffset);
    ASSERT_EQ(every.reachable, inView.reachable) << where;
    ASSERT_EQ(every.clicks, inView.clicks) << where;
    ASSERT_TRUE(every.picture == inView.picture) << where;
  }
  testingRestoreTickCount();
}

using GdiLines = SkinWindow;

TEST_F(GdiLines, ThePictureAndEveryClickAreThoseOfLayingOutEveryLine) {
  std::uint32_t seed = 1;
  for (std::int32_t n : {1, 2, 3, 7, 30, 200, 3000}) {
    makePlaylist(n);
    // Tunes that fail to load at once: the walk plays thousands of them.
    for (std::int32_t i = 0; i < n; ++i) tunes[i].path = CGString::view("nowhere.mod");
    walk(n, 80, seed++, 0, 0, [] {
      composeSkin();
      std::vector<std::uint8_t> bits(640 * 480 * 4);
      GetBitmapBits(compositionBitmap, static_cast<LONG>(bits.size()), bits.data());
      return bits;
    });
    if (HasFatalFailure()) return;
  }
}

// A line that leaves the view keeps a place outside the band, whatever place it
// had while it could be clicked: a press where it was falls through to the drag.
TEST_F(GdiLines, ALineLeavingTheViewCannotBeClickedWhereItWas) {
  makePlaylist(1000);
  currentTune = 500;
  uiState.listOffset = 0.0f;
  composeSkin();
  const CGTune& below = *playlist[503];  // three lines down, in the band
  const int x = static_cast<int>(below.screenX) + 3, y = static_cast<int>(below.screenY) + 5;
  ASSERT_TRUE(y >= 132 && y <= 305);
  mainWindowProc(mainWindow, WM_KEYUP, VK_HOME, 0);
  ASSERT_EQ(currentTune, 0);
  composeSkin();
  EXPECT_TRUE(playlist[503]->screenY > 305) << "its place now, far below the band";
  mainWindowProc(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  EXPECT_NE(currentTune, 503);
}

TEST(PlaylistLines, TheViewIsTheLinesWhoseGlyphsCanFallInsideItWithTwoMoreEitherSide) {
  struct Case {
    std::int32_t k, n;
    float listOffset;
    CGLineRange first, second;
  } cases[] = {
      // Tops from -16 to 245: seven lines up and nine down, and two more each side.
      {500, 1000, 0.0f, {491, 511}, {0, -1}},
      {500, 1000, 0.5f, {491, 510}, {0, -1}},
      {500, 1000, -1.0f, {491, 511}, {0, -1}},
      {3, 1000, 0.0f, {0, 14}, {0, -1}},
      {995, 1000, 0.0f, {986, 999}, {0, -1}},
      {0, 1, 0.0f, {0, 0}, {0, -1}},
      {0, 0, 0.0f, {0, -1}, {0, -1}},
      // Thrown: the view moves along the list, the current line is laid out on its own.
      {500, 1000, 1000.0f, {429, 448}, {500, 500}},
      {500, 1000, -1000.0f, {500, 500}, {554, 573}},
      {500, 1000, 240.0f, {476, 496}, {500, 500}},
      {500, 1000, 180.0f, {480, 500}, {0, -1}},  // next to the view: one run
      {0, 1000, 1e9f, {0, 0}, {0, -1}},
      {999, 1000, -1e9f, {999, 999}, {0, -1}},
  };
  viewHeight = 245;  // the rows below are worked out for the program's view, whichever test ran before
  for (const Case& c : cases) {
    const CGPlaylistRuns lines = playlistLinesToLayOut(c.k, c.n, c.listOffset);
    EXPECT_EQ(lines.runs[0].first, c.first.first) << c.k << " of " << c.n << ", offset " << c.listOffset;
    EXPECT_EQ(lines.runs[0].last, c.first.last) << c.k << " of " << c.n << ", offset " << c.listOffset;
    EXPECT_EQ(lines.runs[1].first, c.second.first) << c.k << " of " << c.n << ", offset " << c.listOffset;
    EXPECT_EQ(lines.runs[1].last, c.second.last) << c.k << " of " << c.n << ", offset " << c.listOffset;
  }
}

// The 3D frame through the real device, without an effect, with lines of
// different names and no comment, at a fixed music level.
struct Lines3D : SceneFixture {
  CGPlayer record;
  float level = 0.3f;

  void SetUp() override {
    SceneFixture::SetUp();
    if (HasFatalFailure()) return;
    testingKeepPresentedFrames(device, true);
    destroyEffects();
    buildTexts();
    record.stopped = false;
    player = &record;
    testingSetFrameLevel(&level);
  }

  void TearDown() override {
    testingSetFrameLevel(nullptr);
    SceneFixture::TearDown();
  }
};

TEST_F(Lines3D, ThePictureAndEveryClickAreThoseOfLayingOutEveryLine) {
  std::uint32_t seed = 100;
  for (std::int32_t n : {1, 3, 30, 300}) {
    makePlaylist(n, noCommentScan);
    walk(n, 60, seed++, viewX, viewY, [] {
      frame3D(0.0f);
      std::vector<std::uint8_t> bytes(static_cast<size_t>(520) * 245 * 4);
      EXPECT_TRUE(testingLastPresented(device, bytes.data()));
      return bytes;
    });
    if (HasFatalFailure()) return;
  }
}

}  // namespace
