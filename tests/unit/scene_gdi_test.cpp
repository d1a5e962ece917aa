// The scene set-up in GDI mode: fonts and GDI surfaces from the built-in artwork.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/windows.h"
#include "gfx/artwork.h"
#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "gfx/scene.h"
#include "gfx/screen_state.h"
#include "platform/testing.h"

namespace {

// Sets the view rectangle and GDI mode, then creates the windows on headless video but leaves
// setUpScene to each test. TearDown frees fonts and surfaces and switches forced layered-update
// failure back off, so it cannot spill into the next test.
struct SceneGdi : ::testing::Test {
  void SetUp() override {
    testingUseHeadlessVideo();
    viewX = 64;
    viewY = 91;
    viewWidth = 520;
    viewHeight = 245;
    gdiMode = true;
    registerWindowClasses(GetModuleHandleA(nullptr));
    ASSERT_EQ(createWindows(GetModuleHandleA(nullptr), SW_SHOWNORMAL), 0);
  }
  void TearDown() override {
    delete playlistFont;
    playlistFont = nullptr;
    delete commentFont;
    commentFont = nullptr;
    releaseStripSurfaces();
    releaseSurfacePair(skinDC, skinBitmap);
    releaseSurfacePair(compositionDC, compositionBitmap);
    testingFailLayeredUpdates(false);
    testingResetWindows();
    gdiMode = false;
  }
};

// The atlas sizes pin the font layouts built from the artwork.
TEST_F(SceneGdi, BuildsFontsAndEverySurface) {
  ASSERT_EQ(setUpScene(), 0);
  ASSERT_NE(playlistFont, nullptr);
  EXPECT_EQ(playlistFont->atlasWidth, 340);
  EXPECT_EQ(playlistFont->atlasHeight, 32);
  EXPECT_EQ(playlistFont->glyphHeight, 16);
  ASSERT_NE(commentFont, nullptr);
  EXPECT_EQ(commentFont->atlasWidth, 536);
  EXPECT_EQ(commentFont->atlasHeight, 33);
  EXPECT_EQ(commentFont->glyphHeight, 15);
  for (HDC dc : {compositionDC, skinDC, windowButtonsDC, volumeDC, playlistFontDC, transportDC, repeatDC})
    EXPECT_NE(dc, nullptr);

  // The composition holds the premultiplied skin.
  std::uint8_t* skin = nullptr;
  int width = 0, height = 0;
  ASSERT_EQ(loadArtwork(artworkSkin, &skin, &width, &height), 0);
  // Copies the whole 640 by 480 composition and checks every 997th pixel. Each colour byte must be
  // skin × alpha / 255 in integer division, so 200 at alpha 128 gives 25600 / 255 = 100. Alpha
  // itself is kept.
  std::vector<std::uint8_t> composed(640 * 480 * 4);
  GetBitmapBits(compositionBitmap, static_cast<LONG>(composed.size()), composed.data());
  for (size_t i = 0; i < composed.size(); i += 4 * 997) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(composed[i + k], skin[i + k] * skin[i + 3] / 255) << i;
    EXPECT_EQ(composed[i + 3], skin[i + 3]);
  }
  std::free(skin);

  // Running it again replaces everything without leaking the old records.
  ASSERT_EQ(setUpScene(), 0);
}

// Forcing the layered-window update to fail makes setUpScene return -1 at the skin step, before
// the fonts and transport surface exist.
TEST_F(SceneGdi, FailsWhenTheFirstPictureCannotBeShown) {
  testingFailLayeredUpdates(true);
  EXPECT_EQ(setUpScene(), -1);
  EXPECT_EQ(playlistFont, nullptr) << "nothing after the skin step is built";
  EXPECT_EQ(transportDC, nullptr);
}

}  // namespace
