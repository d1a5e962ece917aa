// Start-up in 3D mode on a video driver that can draw (SDL's offscreen driver
// over EGL when no display is named): each failure of the 3D set-up shows its
// one message box and leaves a GDI mode that composes the skin.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/entry.h"
#include "d3d9_fixture.h"
#include "gfx/device_state.h"
#include "gfx/gdi_surfaces.h"
#include "gfx/scene.h"
#include "gfx/screen_state.h"
#include "library/texts.h"
#include "library/tune.h"
#include "platform/testing.h"
#include "skin/ui_state.h"

namespace {

const char* const noArgs[] = {"musicdisk"};

std::vector<std::string> boxes;
bool deviceAtBox = false;

int recordBox(HWND, const char* text, const char* caption, unsigned) {
  boxes.push_back(std::string(caption) + ": " + text);
  deviceAtBox = device != nullptr;
  testingFailLayeredUpdates(false);
  PostQuitMessage(7);  // ends the loop once the queue is drained
  return IDOK;
}

struct Entry3D : ::testing::Test {
  std::string workingFolder;

  void SetUp() override {
    D3d9Fixture::useOffscreenVideo();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // No test disk joins the developer's desktop and takes its media keys.
    testingUseNullDesktop(true);
    testingSetMessageBoxHook(recordBox);
    boxes.clear();
    gdiMode = false;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    workingFolder = here;
    // The bundled tunes, so that the GDI composition has a title line to draw.
    ASSERT_EQ(chdir(MUSICDISK_SOURCE_DIR), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(workingFolder.c_str()), 0);
    unsetenv("SDL_OPENGL_LIBRARY");
    unsetenv("SDL_VIDEO_EGL_DRIVER");
    unsetenv("SDL_AUDIODRIVER");
    testingUseNullDesktop(false);
    testingFailLayeredUpdates(false);
    testingSetMessageBoxHook(nullptr);
    testingResetWindows();
    gdiMode = false;
    releaseSurfacePair(skinDC, skinBitmap);
    releaseSurfacePair(compositionDC, compositionBitmap);
    scrollerText.clear();
    scrollerLength = 0;
    comments.clear();
    tunes.clear();
    currentTune = firstTunePosition;
    uiState = CGUiState{};
  }

  // A device of its own for a moment, so that the GL libraries stay loaded
  // and the leak check can still name them when the program's device is gone.
  static void keepGlLibrariesLoaded() {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p = D3d9Fixture::params(8, 8);
    IDirect3DDevice9* own = nullptr;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                &own),
              D3D_OK);
    testingKeepGlLibrariesLoaded();
    own->Release();
    d3d->Release();
  }

  // The title line is white where the GDI composition drew it; in 3D mode
  // the composition never holds it.
  static int whiteInTitleLine() {
    std::vector<std::uint8_t> bits(640 * 480 * 4);
    GetBitmapBits(compositionBitmap, static_cast<LONG>(bits.size()), bits.data());
    int n = 0;
    for (int y = 101; y < 117; ++y)
      for (int x = 120; x < 560; ++x) {
        const std::uint8_t* p = &bits[(static_cast<size_t>(y) * 640 + x) * 4];
        if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++n;
      }
    return n;
  }
};

TEST_F(Entry3D, WithoutOpenGlTheD3dBoxComesOnceAndTheSkinIsComposed) {
  // Neither GLX nor EGL can load: the view window is made, the device is not.
  setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so", 1);
  setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so", 1);
  EXPECT_EQ(runMusicDisk(1, noArgs), 7);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "error: unable to init d3d -- falling back to gdi only");
  EXPECT_TRUE(gdiMode);
  EXPECT_EQ(viewWindow, nullptr);
  EXPECT_EQ(device, nullptr);
  EXPECT_GT(whiteInTitleLine(), 20);
}

TEST_F(Entry3D, AFailedSceneShowsItsBoxOnceAndTheGdiSetUpRunsAgain) {
  keepGlLibrariesLoaded();
  testingFailLayeredUpdates(true);
  EXPECT_EQ(runMusicDisk(1, noArgs), 7);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "error: unable to init scene -- falling back to gdi only");
  EXPECT_TRUE(gdiMode);
  EXPECT_EQ(viewWindow, nullptr);
  EXPECT_EQ(skinTexture, nullptr) << "the 3D resources are released";
  // Guards against a device left drawing into the destroyed view window.
  EXPECT_FALSE(deviceAtBox) << "the device goes before the view window";
  EXPECT_GT(whiteInTitleLine(), 20);
}

}  // namespace
