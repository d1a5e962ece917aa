// The 3D text layers drawn by the real device and read back: the waving comment,
// the playlist's placement at a chosen tick count, and the scroller with its shadow.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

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
#include "playlist_fixture.h"
#include "playlist_placement.h"
#include "scene_fixture.h"
#include "skin/ui_state.h"
#include "visual/text_layers.h"

namespace {

constexpr int kWidth = 520, kHeight = 245;
// The back buffer's colour before the layers draw: no text colour of the tests.
constexpr D3DCOLOR kBackground = 0xFF402010u;

struct TextLayers : SceneFixture {
  CGPlayer record;
  std::vector<std::uint8_t> picture;

  void SetUp() override {
    SceneFixture::SetUp();
    if (HasFatalFailure()) return;
    buildTexts();
    record.stopped = false;
    player = &record;
  }

  void TearDown() override {
    testingRestoreTickCount();
    SceneFixture::TearDown();
  }

  // The layers alone, over a plain background, without moving anything on (a step of 0 ms).
  void drawLayers(float level) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    drawTextLayers(level, 0.0f);
    device->EndScene();
    picture.assign(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    ASSERT_TRUE(testingReadBackBuffer(device, picture.data()));
  }

  // Red, green and blue of a pixel; its alpha is never shown.
  D3DCOLOR at(int x, int y) const {
    const std::uint8_t* p = &picture[(static_cast<size_t>(y) * kWidth + x) * 4];
    return D3DCOLOR_ARGB(0, p[2], p[1], p[0]);
  }
};

// A texture of the comment atlas's size whose texels show their own position:
// blue the column mod 256, green the row, red the column / 256 + 1; opaque.
IDirect3DTexture9* positionTexture(int width, int height) {
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, D3DUSAGE_DYNAMIC,
                                   D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr)))
    return nullptr;
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD))) {
    texture->Release();
    return nullptr;
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4;
      p[0] = static_cast<std::uint8_t>(x % 256);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x / 256 + 1);
      p[3] = 255;
    }
  texture->UnlockRect(0);
  return texture;
}

D3DCOLOR texel(int column, int row) { return D3DCOLOR_ARGB(0, column / 256 + 1, row, column % 256); }

// The comment "08" at position -180 and level 0.2 (the glass does not flash): its
// glyphs read a texture whose texels show their own place in the atlas.
// Worked out apart from the program: glyph i spans text x from 20 + pen and text y
// from 110 + 2 sin(i / 2 - 18) down 15; text point (x, y) lies at (-14.5, 115 - y,
// 20 + x) in the scene, which the projection (x 1.1374170, y 1.8660254, divided by
// depth) maps onto the view; a pixel's centre is its integer coordinate, as on the
// device. The pixel shows texel (glyph x + dx, (glyph y + dy) · 33 / 32.5), the
// atlas's 33 rows spread over 32.5: the digits' last rows reach into row 32.
TEST_F(TextLayers, TheCommentWavesAlongTheDepthOfTheScene) {
  makePlaylist(1);
  comments[0].assign(CGString::view("08"));
  uiState.commentWidth = 34.0f;
  uiState.commentPos = -180.0f;
  commentFontTexture->Release();
  commentFontTexture = positionTexture(commentFont->atlasWidth, commentFont->atlasHeight);
  ASSERT_NE(commentFontTexture, nullptr);
  drawLayers(0.2f);
  struct Row {
    int x, y;
    int column, row;  // the texel shown, or -1 where the background shows
  };
  const Row rows[] = {
      // "0" (atlas 0, 18) nears from x = 153 to 186; its wave lifts it by 1.50.
      {181, 149, 14, 28}, {159, 151, 2, 27},
      {161, 106, 3, 18}, {161, 103, -1, -1},   // its top edge
      {161, 179, 3, 32}, {161, 184, -1, -1},   // its bottom edge
      // "8" (atlas 143, 18) from x = 186 to 202, lifted by 1.95.
      {190, 155, 146, 30},
      {189, 112, 145, 18}, {189, 109, -1, -1},
      {189, 165, 145, 32}, {189, 170, -1, -1},
  };
  for (const Row& r : rows) {
    const D3DCOLOR want = r.column < 0 ? (kBackground & 0xFFFFFFu) : texel(r.column, r.row);
    EXPECT_EQ(at(r.x, r.y), want) << r.x << "," << r.y;
  }
}

// Level 1: the text is opaque where the glyph is. "a" at 300 shows in the
// scroller's colour with its black shadow one pixel right and below. Each glyph's
// texture edges lie half a texel up and left, so texel (c, r) of the glyph lands on
// pixel (x + 1 + c, 215 + 1 + r) and its shadow's on (x + 2 + c, 216 + 1 + r).
TEST_F(TextLayers, TheScrollerRunsAt215WithItsShadowBelowRight) {
  makePlaylist(0);
  scrollerText.assign(CGString::view("a"));
  scrollerLength = 1;
  uiState.scrollerPos = -305.0f;  // the text starts at 605 + the position
  drawLayers(1.0f);

  std::uint8_t* atlas = nullptr;
  int atlasWidth = 0, atlasHeight = 0;
  ASSERT_EQ(loadFontAtlas(artworkPlaylistFont, &atlas, &atlasWidth, &atlasHeight), 0);
  playlistFontTexels(atlas, static_cast<size_t>(atlasWidth) * atlasHeight);
  const CGGlyph& g = glyphOf(playlistFont, 'a');
  const int glyphWidth = static_cast<int>(g.width), glyphHeight = playlistFont->glyphHeight;
  auto opaque = [&](int c, int r) {
    if (c < 0 || r < 0 || c >= glyphWidth || r >= glyphHeight) return false;
    return atlas[(static_cast<size_t>(g.y + r) * atlasWidth + static_cast<size_t>(g.x + c)) * 4 + 3] == 255;
  };
  int text = 0, shadow = 0;
  for (int y = 205; y < 240; ++y)
    for (int x = 290; x < 320; ++x) {
      D3DCOLOR want = kBackground & 0xFFFFFFu;
      if (opaque(x - 301, y - 216)) {
        want = 0xE4ECEEu;
        ++text;
      } else if (opaque(x - 302, y - 217)) {
        want = 0x000000u;
        ++shadow;
      }
      EXPECT_EQ(at(x, y), want) << x << "," << y;
      if (HasFailure()) break;
    }
  std::free(atlas);
  EXPECT_GT(text, 30);
  EXPECT_GT(shadow, 8);
}

// The current line sways twice, the others once; the 3D click test reads screenX
// in view coordinates, so a click on the skin lands on the line drawn there.
TEST_F(TextLayers, ThePlaylistLinesStandWhereTheTickCountSwaysThem) {
  makePlaylist(placementTunes);
  for (const Placement& p : placements) {
    currentTune = placementCurrent;
    uiState.listOffset = 0.0f;
    testingSetTickCount(p.ticks);
    drawLayers(0.0f);
    const CGTune& tune = *playlist[p.tune];
    EXPECT_NEAR(tune.screenX, p.x, 1e-3) << p.ticks << " " << p.tune;
    EXPECT_EQ(tune.screenY, p.y) << p.ticks << " " << p.tune;
    // The line after the current one lies inside the band that takes clicks.
    if (p.tune == placementCurrent + 1) {
      SendMessageA(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON,
                   MAKELPARAM(viewX + static_cast<int>(p.x) + 2, viewY + static_cast<int>(p.y) + 4));
      EXPECT_EQ(currentTune, p.tune) << p.ticks;
    }
  }
}

}  // namespace
