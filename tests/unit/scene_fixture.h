// The program's 3D side on the real device over offscreen video, set up as the
// disk starts it and torn down with every piece of program state a test may touch.
#pragma once

#include <gtest/gtest.h>

#include "app/windows.h"
#include "d3d9_fixture.h"
#include "fx/fx.h"
#include "gfx/artwork.h"
#include "gfx/device_state.h"
#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "gfx/scene.h"
#include "gfx/screen_state.h"
#include "library/texts.h"
#include "library/tune.h"
#include "platform/testing.h"
#include "player/player.h"
#include "skin/ui_state.h"

struct SceneFixture : ::testing::Test {
  void SetUp() override {
    D3d9Fixture::useOffscreenVideo();
    viewX = 64;
    viewY = 91;
    viewWidth = 520;
    viewHeight = 245;
    gdiMode = false;
    uiState = CGUiState{};
    repeatOn = false;
    registerWindowClasses(GetModuleHandleA(nullptr));
    ASSERT_EQ(createWindows(GetModuleHandleA(nullptr), SW_SHOWNORMAL), 0);
    ASSERT_NE(viewWindow, nullptr);
    ASSERT_EQ(createDevice(), 0);
    testingKeepGlLibrariesLoaded();
    ASSERT_EQ(setUpScene(), 0);
  }

  void TearDown() override {
    destroyEffects();
    delete playlistFont;
    playlistFont = nullptr;
    delete commentFont;
    commentFont = nullptr;
    releaseDeviceResources();
    releaseDevice();
    releaseStripSurfaces();
    releaseSurfacePair(compositionDC, compositionBitmap);
    testingResetWindows();
    mainWindow = viewWindow = nullptr;
    player = nullptr;
    freePlaylist();
    tunes.clear();
    scrollerText.clear();
    scrollerLength = 0;
    comments.clear();
    currentTune = firstTunePosition;
    uiState = CGUiState{};
    repeatOn = false;
  }
};
