// The 3D frame drawn by the real device into the view window (SDL's offscreen
// driver over EGL when no display is named), read back pixel by pixel against
// the built-in skin and mask, and its recovery from a lost device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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
#include "scene_fixture.h"
#include "skin/main_window.h"
#include "skin/ui_state.h"
#include "visual/frame.h"
#include "visual/text_draw.h"
#include "visual/text_layers.h"

namespace {

// The view's size in pixels. frame() sizes its read-back buffer from these, and every
// whole-picture loop below walks this rectangle.
constexpr int kWidth = 520, kHeight = 245;

// Pixels are stored four bytes each, row by row, with width pixels per row. No height is kept, so
// callers must keep x and y inside the image.
struct Image {
  std::vector<std::uint8_t> bytes;  // blue, green, red, alpha
  int width = 0;
  // Bytes are reversed into CGPixel's alpha, red, green, blue order. For example, pixel (2, 1) of
  // a 520-wide image starts at byte (1 * 520 + 2) * 4 = 2088.
  CGPixel at(int x, int y) const {
    const std::uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
    return {p[3], p[2], p[1], p[0]};
  }
};

// Loads a built-in picture by id, expecting status 0. It copies width * height * 4 bytes and
// releases the loaded buffer with std::free, so the Image owns its own copy.
Image artwork(int id) {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  EXPECT_EQ(loadArtwork(id, &pixels, &width, &height), 0);
  Image image;
  image.bytes.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  image.width = width;
  std::free(pixels);
  return image;
}

// Multiplies a channel by itself on the 0–255 scale, rounding to nearest: square(255) = 255, and
// square(128) = (16384 + 127) / 255 = 64.
int square(int c) { return (c * c + 127) / 255; }

// The fixture sets up several things for the tests. It keeps presented frames so they can be read
// back, and it points the player at a local record the tests flip. It points the frame's level at
// the member level so loudness is set directly. It also loads the skin and mask and starts with a
// three-tune playlist.
struct Frame3D : SceneFixture {
  CGPlayer record;
  float level = 0.0f;
  Image skin, mask, picture;

  void SetUp() override {
    SceneFixture::SetUp();
    // Stops when the base set-up failed fatally, so nothing below runs against an unbuilt scene.
    if (HasFatalFailure()) return;
    // Without this, testingLastPresented in frame() has no frame to return.
    testingKeepPresentedFrames(device, true);
    buildTexts();
    record.stopped = false;
    // The frame reads stopped and paused from record, which the tests change per row.
    player = &record;
    // frame3D takes its level from this float. TearDown clears the pointer before level itself
    // goes away.
    testingSetFrameLevel(&level);
    skin = artwork(artworkSkin);
    mask = artwork(artworkMask);
    makePlaylist(3, noCommentScan);
  }

  void TearDown() override {
    // The level pointer and the layered-update failure switch are reset first, so neither outlives
    // this test or carries into the next one.
    testingSetFrameLevel(nullptr);
    testingFailLayeredUpdates(false);
    SceneFixture::TearDown();
  }

  // Draws one frame advanced by t, then copies the last presented frame into picture. The
  // read-back is asserted, so a failed read stops this helper only; the calling test keeps
  // running.
  void frame(float t = 16.0f) {
    frame3D(t);
    picture.bytes.assign(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    picture.width = kWidth;
    ASSERT_TRUE(testingLastPresented(device, picture.bytes.data()));
  }

  // The view shows only part of the skin, so view coordinates are shifted by viewX and viewY into
  // the full skin picture.
  CGPixel skinAt(int x, int y) const { return skin.at(x + viewX, y + viewY); }
  // The mask marks glass where its blue byte is above 127, read at the same shifted place as the
  // skin.
  bool glass(int x, int y) const { return mask.at(x + viewX, y + viewY).b > 127; }
  // A part of the view where no text, button or effect draws.
  static bool quiet(int x, int y) { return x < 220 && y >= 40 && y < 200; }

  // Counts pixels in the half-open box [left, right) × [top, bottom) whose red, green and blue
  // equal the colour's low 24 bits. Alpha is ignored on both sides, so 0xFFC6CED0 and 0x00C6CED0
  // count alike.
  int count(D3DCOLOR colour, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        CGPixel p = picture.at(x, y);
        if (D3DCOLOR_ARGB(0, p.r, p.g, p.b) == (colour & 0xFFFFFFu)) ++n;
      }
    return n;
  }
};

// Compares only the quiet part of the view, in three rows. Outside the glass, every pixel must
// equal the skin exactly, alpha included. Inside the glass, the quiet row expects the skin as it
// is. The flash row expects each channel squared. The halted row expects squared channels with a
// red lift.
TEST_F(Frame3D, GlassGetsTheSkinAndItsShadingWhileTheFrameKeepsTheSkin) {
  // With no effects, nothing draws over the glass but the skin and its shading.
  destroyEffects();
  struct Row {
    const char* what;
    float level;
    bool halted;
  };
  // Level 0.2 gives no flash while 0.21 does, so the flash starts above 0.2 and no later than
  // 0.21. The halted row's 0.5 shows that a halt gives the tint instead of a flash.
  const Row rows[] = {{"quiet", 0.2f, false}, {"flash", 0.21f, false}, {"halt tint", 0.5f, true}};
  for (const Row& row : rows) {
    level = row.level;
    record.paused = row.halted;
    frame();
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (!quiet(x, y)) continue;
        CGPixel s = skinAt(x, y), got = picture.at(x, y);
        if (!glass(x, y)) {
          ++outside;
          ASSERT_EQ(D3DCOLOR_ARGB(got.a, got.r, got.g, got.b), D3DCOLOR_ARGB(s.a, s.r, s.g, s.b))
              << row.what << " outside the glass at " << x << "," << y;
          continue;
        }
        ++inside;
        CGPixel want = s;
        if (std::string(row.what) == "flash") want = {255, square(s.r), square(s.g), square(s.b)};
        // Checked after the flash line so that the halted row's expectation stands alone. Red is
        // capped at 255 so a bright skin red cannot exceed a byte.
        if (row.halted) want = {255, std::min(255, square(0x37) + square(s.r)), square(s.g), square(s.b)};
        want.a = got.a;  // alpha is not shown
        // A tolerance of 2 absorbs rounding differences between the device's blending and the
        // integer square.
        expectNear(got, want, 2, row.what);
        // Stops at the first bad pixel rather than reporting thousands.
        if (HasFailure()) return;
      }
    // Both counts guard against a pass on an empty comparison, for example if the mask or the view
    // offset picked almost no pixels.
    EXPECT_GT(inside, 10000) << row.what;
    EXPECT_GT(outside, 100) << row.what << ": the cable crosses the quiet part";
  }
}

TEST_F(Frame3D, ButtonsShowTheStripHalvesForHoverAndRepeat) {
  destroyEffects();
  const Image transport = [] {
    Image image = artwork(artworkTransport);
    // stripTexels takes a count of pixels, hence four bytes per pixel.
    stripTexels(image.bytes.data(), image.bytes.size() / 4);
    return image;
  }();
  const Image repeat = [] {
    Image image = artwork(artworkRepeat);
    stripTexels(image.bytes.data(), image.bytes.size() / 4);
    return image;
  }();
  struct Row {
    int hover;  // transport button under the pointer, or -1
    bool repeatOn, hoverRepeat;
  };
  // The rows cover three states. The first has no hover. The second hovers the second transport
  // button with repeat on and hovered. The third hovers the last transport button with repeat off
  // but hovered.
  for (const Row& row : {Row{-1, false, false}, Row{1, true, true}, Row{4, false, true}}) {
    // At most one transport button is marked hovered; -1 marks none.
    for (int j = 0; j < 5; ++j) uiState.hoverTransport[j] = j == row.hover;
    uiState.hoverRepeat = row.hoverRepeat;
    repeatOn = row.repeatOn;
    frame();
    // Checks a 9-row button cell at view row 14 against the strip texel laid over the skin by the
    // texel's alpha. stripTop selects the strip's upper rows 0–8 or its hover rows from 9.
    auto check = [&](const Image& strip, int viewLeft, int stripLeft, int cells, int stripTop) {
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < cells; ++x) {
          CGPixel t = strip.at(stripLeft + x, stripTop + y), s = skinAt(viewLeft + x, 14 + y);
          // Blends by alpha with rounding. For example, a = 200 and b = 100 at alpha 128 give
          // (25600 + 12700 + 127) / 255 = 150. Alpha 255 gives the texel and alpha 0 gives the
          // skin.
          auto mix = [&](int a, int b) { return (a * t.a + b * (255 - t.a) + 127) / 255; };
          CGPixel want{0, mix(t.r, s.r), mix(t.g, s.g), mix(t.b, s.b)};
          CGPixel got = picture.at(viewLeft + x, 14 + y);
          want.a = got.a;
          expectNear(got, want, 2, "button texel");
          if (HasFailure()) return;
        }
    };
    // Transport cell j sits at view x 430 + 14j and takes strip columns 14j to 14j + 13.
    for (int j = 0; j < 5; ++j) check(transport, 430 + 14 * j, 14 * j, 14, j == row.hover ? 9 : 0);
    // The repeat cell's picture comes from strip column 10 when repeat is on and column 0 when it
    // is off.
    check(repeat, 410, row.repeatOn ? 10 : 0, 10, row.hoverRepeat ? 9 : 0);
    if (HasFailure()) return;
  }
}

TEST_F(Frame3D, TitleAndPlaylistOnlyWithTunes) {
  destroyEffects();
  // Three tunes come first, then none. The list is remade each pass, so the empty pass shows what
  // the frame draws without tunes.
  for (int tunesInList : {3, 0}) {
    makePlaylist(tunesInList, noCommentScan);
    frame();
    // The title line's glyph bodies take its colour; the current playlist line is white.
    int title = count(0xC6CED0u, 17, 10, 400, 26);
    int current = count(0xFFFFFFu, 200, 101, kWidth, 117);
    if (tunesInList) {
      EXPECT_GT(title, 40);
      EXPECT_GT(current, 40);
      // The current line sits at y 101 and the next at 117, so lines are 16 pixels apart. This
      // matches the current-line box counted above.
      EXPECT_FLOAT_EQ(tunes[0].screenY, 101.0f);
      EXPECT_FLOAT_EQ(tunes[1].screenY, 117.0f);
    } else {
      // With an empty list, neither the title colour nor the white of a current line appears
      // anywhere in its box.
      EXPECT_EQ(title, 0);
      EXPECT_EQ(current, 0);
    }
  }
}

TEST_F(Frame3D, NeighbourAlphasFollowTheirDistanceAndTheGlide) {
  struct Row {
    float listOffset;
    int above, below;  // alphas of the lines next to the current one
  };
  // Each row lists the alphas expected above and below the current line at that list offset.
  // Offset 0 gives 65 and 98. Offset 50 drops the line below to 0, and offset -50 drops the line
  // above to 0.
  for (const Row& row : {Row{0, 65, 98}, Row{50, 65, 0}, Row{-50, 0, 98}}) {
    // The neighbours lie 16 pixels from the current line at 101, moved by the offset. With offset
    // 50, above = 135 and below = 167.
    const double above = 101 - 16 + row.listOffset, below = 101 + 16 + row.listOffset;
    EXPECT_EQ(playlistAlpha(true, above, row.listOffset), row.above) << row.listOffset;
    EXPECT_EQ(playlistAlpha(false, below, row.listOffset), row.below) << row.listOffset;
  }
  // A line marked above at y 1000 with no offset gets the full 255.
  EXPECT_EQ(playlistAlpha(true, 1000, 0), 255);
}

// Guards against the brightness byte wrapping and hiding the scroller on loud frames.
TEST_F(Frame3D, ScrollerBrightnessIsClampedNotWrapped) {
  struct Row {
    float level;
    int alpha;
  };
  // The alpha rises with the level: 50 at silence, 177 at 0.5, 254 at 0.8. From 0.9 upward it
  // stays at 255, even at a level of 3.0.
  for (const Row& row : {Row{0, 50}, Row{0.5f, 177}, Row{0.8f, 254}, Row{0.9f, 255}, Row{3.0f, 255}})
    EXPECT_EQ(scrollerAlpha(row.level), row.alpha) << row.level;
}

TEST_F(Frame3D, ScrollerAndCommentStartAgain) {
  destroyEffects();
  // The scroller is far past its left end, and its cursor starts past the last character, so
  // nothing is left to draw.
  uiState.scrollerPos = -5000;
  uiState.scrollerCursor = CGLineCursor{scrollerLength, 0, 0};
  uiState.commentWidth = 100;
  uiState.commentPos = -499.5f;
  // One frame is enough to put both the scroller and the comment back at 0 and the cursor back at
  // the first character.
  frame(16);
  EXPECT_EQ(uiState.scrollerPos, 0.0f) << "the first character enters at x = 605 again";
  EXPECT_EQ(uiState.scrollerCursor.first, 0);
  EXPECT_EQ(uiState.commentPos, 0.0f);

  // Wound back past its start, the scroller stays at its start.
  uiState.scrubSpeed = 0.3984f;
  frame(16);
  EXPECT_EQ(uiState.scrollerPos, 0.0f);

  // While halted and not scrubbed it stands still; the comment still moves.
  uiState.scrubSpeed = 0;
  record.paused = true;
  // The scroller is set mid-way so that standing still can be told apart from a reset to 0.
  uiState.scrollerPos = -100;
  uiState.scrollerCursor = CGLineCursor{0, 0, 0};
  frame(16);
  EXPECT_EQ(uiState.scrollerPos, -100.0f);
  // The comment keeps moving left even though the player is halted.
  EXPECT_NEAR(uiState.commentPos, -1.6f, 1e-4);
}

// Sets up plain text drawing for the tests below. It clears colour, depth and stencil to opaque
// black and begins a scene. It turns off stencil and alpha tests so each glyph lands unmasked, and
// it binds the playlist font. Each test must end the scene itself.
struct TextLine : Frame3D {
  void begin() {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetTexture(0, playlistFontTexture);
  }
};

// The rows fit a 10-pixel advance per glyph and a right edge at 600. With start 0 at x -25, "a"
// and "b" fall entirely left of 0. The cursor then begins at index 2, and 20 pixels were skipped.
// A glyph starting beyond 600 ends the line, which sets last to 1.
TEST_F(TextLine, CursorSkipsBringsBackAndStops) {
  struct Row {
    std::int32_t start;
    float x;
    std::int32_t first, last;
    float advance;
  };
  const Row rows[] = {
      {0, -25, 2, 0, 20},   // "a" and "b" end at or left of 0
      {2, 0, 2, 0, 0},      // "b" would end at 0: not brought back
      {2, 10, 1, 0, -10},   // "b" fits again; "a" does not
      {0, 580, 0, 0, 0},    // "c" starts at exactly 600 and is drawn
      {0, 580.5f, 0, 1, 0}, // "c" at 600.5 stops the line
  };
  begin();
  for (const Row& row : rows) {
    // The cursor's returned state is compared field by field against the row's expected first,
    // last and advance.
    CGLineCursor c = drawTextLine("abc", row.start, 3, row.x, 0, 0xFFFFFFFFu, 65000);
    EXPECT_EQ(c.first, row.first) << row.x;
    EXPECT_EQ(c.last, row.last) << row.x;
    EXPECT_EQ(c.advance, row.advance) << row.x;
  }
  device->EndScene();
}

TEST_F(TextLine, FadeTakesEachOvershootOffTheDoubledAlpha) {
  begin();
  // Ten glyphs of the same letter are drawn from x 20 at y 50 in white, with 25 as the fade
  // argument.
  drawTextLine("aaaaaaaaaa", 0, 10, 20, 50, 0xFFFFFFFFu, 25);
  device->EndScene();
  // Reads the back buffer directly, since this scene is never presented.
  std::vector<unsigned char> bytes(static_cast<size_t>(kWidth) * kHeight * 4);
  // The rows are read as blue, green, red, alpha. Byte +2 is red, and on the black background it
  // shows each glyph's drawn brightness.
  ASSERT_TRUE(testingReadBackBuffer(device, bytes.data()));
  // Alphas 255 … 255, then 250, 235, 210, 175, 130, 75, 10; the texture's
  // alpha is doubled and saturated, so only the last two glyphs show a fade.
  const int want[10] = {255, 255, 255, 255, 255, 255, 255, 255, 150, 20};
  for (int g = 0; g < 10; ++g) {
    int brightest = 0;
    // Each glyph's cell spans 10 columns and 16 rows from y 50, and only its brightest red is
    // compared.
    for (int y = 50; y < 66; ++y)
      for (int x = 20 + 10 * g; x < 30 + 10 * g; ++x)
        brightest = std::max<int>(brightest, bytes[(static_cast<size_t>(y) * kWidth + x) * 4 + 2]);
    EXPECT_NEAR(brightest, want[g], 2) << "glyph " << g;
  }
}

TEST_F(Frame3D, ALostDeviceIsResetAndEverythingBuiltAgain) {
  // A marked stand-in for the first effect: the rebuild must replace it.
  struct Marked : CGFx {};
  // The effect list holds owning pointers, so the old effect is deleted before its slot is
  // overwritten.
  delete effects[0];
  effects[0] = new Marked;
  uiState.introPending = false;
  // The index and intro flag are set so the test can tell which of them the rebuild keeps and
  // which it resets.
  uiState.effectIndex = 3;
  // A hover and a volume patch in the composition, which the rebuild must wipe.
  std::vector<std::uint8_t> clean(640 * 480 * 4), patched(clean.size()), after(clean.size());
  GetBitmapBits(compositionBitmap, static_cast<LONG>(clean.size()), clean.data());
  // The first move hovers at (570, 40). The second drags with the left button held at (350, 430).
  // Both change the composition bitmap.
  SendMessageA(mainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(570, 40));
  SendMessageA(mainWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(350, 430));
  GetBitmapBits(compositionBitmap, static_cast<LONG>(patched.size()), patched.data());
  EXPECT_NE(clean, patched) << "the minimise button and the volume bar light up";

  testingLoseDevice(device);
  // While the device is lost, the frame must not draw.
  frame3D(16);  // draws nothing, harmlessly
  testingRegainDevice(device);
  // The regained device still needs a Reset before it can draw again.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

  // A default-pool texture still alive makes the reset fail: retried next frame.
  IDirect3DTexture9* straggler = nullptr;
  // A live default-pool texture makes the device's Reset fail, so the next frame's rebuild fails
  // too.
  ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &straggler, nullptr),
            D3D_OK);
  frame3D(16);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // The skin texture stays released until a rebuild succeeds.
  EXPECT_EQ(skinTexture, nullptr) << "frames draw nothing until the rebuild succeeds";
  // Released so the next frame's reset can succeed.
  straggler->Release();

  frame();
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  // The rebuilt list again holds six effects.
  ASSERT_EQ(effects.count, 6);
  EXPECT_EQ(dynamic_cast<Marked*>(effects[0]), nullptr) << "fresh effects";
  EXPECT_NE(playlistFont, nullptr) << "fresh fonts; the leak check sees the old ones deleted";
  // The rebuild keeps the chosen effect but sets its intro pending again.
  EXPECT_EQ(uiState.effectIndex, 3);
  EXPECT_TRUE(uiState.introPending);
  GetBitmapBits(compositionBitmap, static_cast<LONG>(after.size()), after.data());
  // The rebuild redraws the composition from the skin, dropping the hover and volume patches.
  EXPECT_EQ(after, clean) << "the composition holds the clean skin again";
  // Only red, green and blue are compared; the frame's alpha is left out.
  CGPixel corner = picture.at(0, 0), s = skinAt(0, 0);
  EXPECT_EQ(D3DCOLOR_XRGB(corner.r, corner.g, corner.b), D3DCOLOR_XRGB(s.r, s.g, s.b)) << "the frame draws again";
}

TEST_F(Frame3D, ATuneChangeSwitchesToTheNextEffectWithItsIntro) {
  // Nothing is read back here, so presented frames need not be kept over up to 399 frames.
  testingKeepPresentedFrames(device, false);
  struct Row {
    std::int32_t from, to;
  };
  // The rows step from 0 to 1 and from 5 back to 0, so the index wraps around the six effects.
  for (const Row& row : {Row{0, 1}, Row{5, 0}}) {
    uiState.effectIndex = row.from;
    uiState.introPending = false;
    uiState.switchEffect = false;
    // A key-up of B stands for a tune change. Sent directly, it must set switchEffect before any
    // frame.
    SendMessageA(mainWindow, WM_KEYUP, 'B', 0);
    ASSERT_TRUE(uiState.switchEffect);
    int frames = 0;
    while (uiState.switchEffect && ++frames < 400) frame3D(50);
    EXPECT_FALSE(uiState.switchEffect) << "the outro of " << row.from << " ends";
    EXPECT_EQ(uiState.effectIndex, row.to);
    EXPECT_TRUE(uiState.introPending);
    // A tune change during the intro asks for no switch.
    SendMessageA(mainWindow, WM_KEYUP, 'B', 0);
    EXPECT_FALSE(uiState.switchEffect);
  }
}

}  // namespace

namespace {

// Records what the frame hands the effect.
struct Recording : CGFx {
  // A counter owned by the test, raised by each outro frame.
  int* outroFrames;
  // The level handed to the last frame or outro frame.
  float* lastLevel;
  Recording(int* frames, float* level) : outroFrames(frames), lastLevel(level) {}
  // Normal frames only note the level.
  void drawFrame(float level, float) override { *lastLevel = level; }
  bool drawOutro(float level, float) override {
    *lastLevel = level;
    // Pre-increment gives 1, 2, 3, so the outro reports true for two frames and false on the
    // third.
    return ++*outroFrames < 3;
  }
};

TEST_F(Frame3D, TheEffectHearsTheMusicWhileTheTextsSeeTheHalt) {
  float heard = -1;
  int outro = 0;
  destroyEffects();
  *effects.insertAt(0, 1) = new Recording(&outro, &heard);
  record.paused = true;
  level = 0.5f;
  frame();
  // The effect gets the real level while the player is halted.
  EXPECT_EQ(heard, 0.5f);
  // No flash although the level is loud: the halt tint alone darkens the glass.
  CGPixel s = skinAt(100, 100), got = picture.at(100, 100);
  // The checked pixel must be glass, or the tint comparison below would test skin.
  ASSERT_TRUE(glass(100, 100));
  // This is the halted row's formula from the glass test, with no squaring for a flash on top.
  EXPECT_NEAR(got.r, std::min(255, square(0x37) + square(s.r)), 2);
  EXPECT_NEAR(got.g, square(s.g), 2);
}

TEST_F(Frame3D, ALossDuringAnOutroLetsTheFreshEffectFinishIt) {
  uiState.introPending = false;
  uiState.effectIndex = 2;
  uiState.switchEffect = true;
  // The switch begins the outro of effect 2 on this frame.
  frame3D(50);  // the outro is under way
  testingLoseDevice(device);
  testingRegainDevice(device);
  // The first frame after the loss rebuilds and keeps both the pending switch and the index.
  frame3D(50);
  // switchEffect is tested before the pending intro, so the rebuilt effect 2 finishes the outro.
  EXPECT_TRUE(uiState.switchEffect) << "tested before the pending intro";
  EXPECT_EQ(uiState.effectIndex, 2);
  int frames = 0;
  while (uiState.switchEffect && ++frames < 400) frame3D(50);
  // Only after the outro does the index move on, to 3, with its intro pending.
  EXPECT_EQ(uiState.effectIndex, 3);
  EXPECT_TRUE(uiState.introPending);
}

TEST_F(Frame3D, ALossDuringAnIntroStartsTheIntroAgainOnTheFreshEffect) {
  uiState.introPending = true;
  uiState.effectIndex = 1;
  uiState.switchEffect = false;
  // The intro of effect 1 is running when the device is lost.
  frame3D(50);  // the intro is under way
  testingLoseDevice(device);
  testingRegainDevice(device);
  frame3D(50);
  // The rebuild made the usual six effects.
  ASSERT_EQ(effects.count, 6);
  EXPECT_EQ(uiState.effectIndex, 1);
  // The intro stays pending, so it starts over on the rebuilt effect.
  EXPECT_TRUE(uiState.introPending);
  int frames = 0;
  while (uiState.introPending && ++frames < 400) frame3D(50);
  EXPECT_FALSE(uiState.introPending) << "the intro ends";
  EXPECT_EQ(uiState.effectIndex, 1) << "and the same effect goes on with its normal frames";
}

TEST_F(Frame3D, AFailedRebuildIsTriedAgainEachFrame) {
  testingLoseDevice(device);
  testingRegainDevice(device);
  // Forcing every layered update to fail makes the skin part of each rebuild fail.
  testingFailLayeredUpdates(true);  // the skin step of the rebuild fails
  frame3D(16);
  // A second frame shows that the failure is met again on each frame, not only once.
  frame3D(16);
  // The failed rebuild leaves the old list of six in place.
  EXPECT_EQ(effects.count, 6) << "the old list stays, undrawn";
  testingFailLayeredUpdates(false);
  // Cleared so that only a rebuild during the next frame can set it again.
  uiState.introPending = false;
  // With updates working again, this frame's rebuild succeeds and the frame draws.
  frame();
  EXPECT_TRUE(uiState.introPending);
  CGPixel corner = picture.at(0, 0), s = skinAt(0, 0);
  // The corner matches the skin's red, green and blue, so drawing has resumed.
  EXPECT_EQ(D3DCOLOR_XRGB(corner.r, corner.g, corner.b), D3DCOLOR_XRGB(s.r, s.g, s.b));
}

}  // namespace

namespace {

TEST_F(Frame3D, ALostContextIsMadeAgainAndTheFrameDrawsAsBefore) {
  destroyEffects();
  // The reference picture is taken before the context is lost.
  frame();
  const std::vector<std::uint8_t> before = picture.bytes;
  testingLoseContext(device);
  // The frame during the loss must draw nothing and must not fail.
  frame3D(0);
  testingRegainDevice(device);
  // A time step of 0 keeps time-driven parts as still as the clock allows.
  frame(0);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  // The playlist sways with the clock; everything left of it is as before.
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < 200; ++x)
      for (int k = 0; k < 3; ++k)
        differing += before[(static_cast<size_t>(y) * kWidth + x) * 4 + k] !=
                     picture.bytes[(static_cast<size_t>(y) * kWidth + x) * 4 + k];
  EXPECT_EQ(differing, 0);
}

}  // namespace
