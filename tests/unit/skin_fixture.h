// A skin window on SDL's dummy video driver with hand-made surfaces whose
// pixels tell where they came from, a playlist of tiny tunes, and a player
// without an output device.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/windows.h"
#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "gfx/screen_state.h"
#include "library/texts.h"
#include "library/tune.h"
#include "platform/testing.h"
#include "player/player.h"
#include "skin/gdi_tick.h"
#include "skin/ui_state.h"
#include "playlist_fixture.h"
#include "test_mod.h"

// Atlas and strip pixels encode their own position: blue = x mod 256,
// green = y, red = x / 256 + 1 (never 0), alpha 255.
inline std::vector<std::uint8_t> positionPixels(int width, int height) {
  std::vector<std::uint8_t> p(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* q = &p[(static_cast<size_t>(y) * width + x) * 4];
      q[0] = static_cast<std::uint8_t>(x % 256);
      q[1] = static_cast<std::uint8_t>(y);
      q[2] = static_cast<std::uint8_t>(x / 256 + 1);
      q[3] = 255;
    }
  return p;
}

struct Pixel {
  std::uint8_t b, g, r, a;
  bool operator==(const Pixel& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
  bool operator!=(const Pixel& o) const { return !(*this == o); }
};
inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "(" << int(p.b) << "," << int(p.g) << "," << int(p.r) << "," << int(p.a) << ")";
}
// The pixel an encoded surface holds at (x, y).
inline Pixel at(int x, int y) {
  return Pixel{static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x / 256 + 1),
               255};
}
inline Pixel operator&(Pixel a, Pixel b) {
  return Pixel{std::uint8_t(a.b & b.b), std::uint8_t(a.g & b.g), std::uint8_t(a.r & b.r), std::uint8_t(a.a & b.a)};
}
inline Pixel operator|(Pixel a, Pixel b) {
  return Pixel{std::uint8_t(a.b | b.b), std::uint8_t(a.g | b.g), std::uint8_t(a.r | b.r), std::uint8_t(a.a | b.a)};
}

// The skin of the tests: one colour everywhere.
constexpr Pixel skinColour{0xf0, 0x0f, 0xaa, 0xff};

struct SkinWindow : ::testing::Test {
  TestFolder folder;
  std::vector<std::string> files;

  void SetUp() override {
    testingUseHeadlessVideo();
    viewX = 64;
    viewY = 91;
    viewWidth = 520;
    viewHeight = 245;
    gdiMode = true;
    uiState = CGUiState{};
    repeatOn = false;
    scrollerTextWidth = -1;
    registerWindowClasses(GetModuleHandleA(nullptr));
    ASSERT_EQ(createWindows(GetModuleHandleA(nullptr), SW_SHOWNORMAL), 0);

    std::vector<std::uint8_t> skin(640 * 480 * 4);
    for (size_t i = 0; i < skin.size(); i += 4) {
      skin[i] = skinColour.b;
      skin[i + 1] = skinColour.g;
      skin[i + 2] = skinColour.r;
      skin[i + 3] = skinColour.a;
    }
    ASSERT_EQ(buildSkinSurfaces(skin.data(), 640, 480), 0);
    playlistFont = newFont();
    setPlaylistGlyphs(playlistFont);
    commentFont = newFont();
    setCommentGlyphs(commentFont);
    make(playlistFontDC, playlistFontBitmap, 340, 32);
    make(windowButtonsDC, windowButtonsBitmap, 40, 56);
    make(volumeDC, volumeBitmap, 209, 50);
    make(transportDC, transportBitmap, 70, 18);
    make(repeatDC, repeatBitmap, 20, 18);

    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    player = new CGPlayer;
    files = {folder.file("a.mod"), folder.file("b.mod")};
    ASSERT_TRUE(writeTestFile(files[0], makeTestMod({1, 1, -1})));
    ASSERT_TRUE(writeTestFile(files[1], makeTestMod({2, 1, -1})));
    buildTexts();
  }

  void TearDown() override {
    freePlaylist();
    tunes.clear();
    freeSound();
    delete playlistFont;
    playlistFont = nullptr;
    delete commentFont;
    commentFont = nullptr;
    releaseStripSurfaces();
    releaseSurfacePair(skinDC, skinBitmap);
    releaseSurfacePair(compositionDC, compositionBitmap);
    testingResetWindows();
    mainWindow = nullptr;
    viewWindow = nullptr;
    gdiMode = false;
    repeatOn = false;
    uiState = CGUiState{};
    // The process-wide texts and tune state as they were at start, for whatever test comes next.
    scrollerText.clear();
    scrollerLength = 0;
    comments.clear();
    scrollerTextWidth = -1;
    currentTune = firstTunePosition;
  }

  static void make(HDC& dc, HBITMAP& bitmap, int width, int height) {
    std::vector<std::uint8_t> p = positionPixels(width, height);
    ASSERT_EQ(makeSurfacePair(dc, bitmap, p.data(), width, height), 0);
  }

  // n tunes "Artist i" - "Title i" in scan and playlist order, playing the tiny tunes in turn.
  void makePlaylist(int n) { ::makePlaylist(n, 0, files); }

  static Pixel composed(int x, int y) {
    std::vector<std::uint8_t> bits(640 * 480 * 4);
    GetBitmapBits(compositionBitmap, static_cast<LONG>(bits.size()), bits.data());
    const std::uint8_t* p = &bits[(static_cast<size_t>(y) * 640 + x) * 4];
    return Pixel{p[0], p[1], p[2], p[3]};
  }
};
