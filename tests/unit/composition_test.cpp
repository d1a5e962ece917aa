// The GDI composition read back from the composition bitmap.
#include "skin/composition.h"

#include <cmath>

#include "playlist_placement.h"
#include "skin_fixture.h"

namespace {

// Every test starts with empty scroller text, so no scroller glyph falls on pixels a test checks.
// Tests of the scroller set the text and length themselves.
struct Composition : SkinWindow {
  void SetUp() override {
    SkinWindow::SetUp();
    scrollerText = CGString::view("");
    scrollerLength = 0;
  }
};

// The atlas pixel of character `ch`'s glyph at (dx, dy) inside it, ORed onto the skin.
Pixel glyphPixel(char ch, int dx, int dy) {
  const CGGlyph& g = glyphOf(playlistFont, ch);
  return skinColour | at(static_cast<int>(g.x) + dx, static_cast<int>(g.y) + dy);
}

// The title starts at (120, 101), and each glyph is 10 by 16: 'a' ends at (129, 116) and 'r'
// begins at x 130.
TEST_F(Composition, TitleLineIsTheCurrentTuneInLowerCase) {
  makePlaylist(3);
  currentTune = 1;
  player->setVolume(0);
  composeSkin();
  // "artist 1 - title 1": the capital A would have no glyph and leave "r" first.
  EXPECT_EQ(composed(120, 101), glyphPixel('a', 0, 0));
  EXPECT_EQ(composed(129, 116), glyphPixel('a', 9, 15));
  EXPECT_EQ(composed(130, 101), glyphPixel('r', 0, 0));
  // One pixel left of the title and one row below its glyphs stay plain skin.
  EXPECT_EQ(composed(119, 101), skinColour);
  EXPECT_EQ(composed(120, 117), skinColour);
  EXPECT_EQ(composed(10, 10), skinColour);
}

// Widths run about 2.08 pixels per volume step: 64 gives 133, 99 gives 206, 1 gives 2, and 0 draws
// nothing.
TEST_F(Composition, VolumeBarWidth) {
  makePlaylist(1);
  struct Case {
    std::int32_t volume;
    int width;
  } cases[] = {{64, 133}, {99, 206}, {1, 2}, {0, 0}};
  currentTune = 0;
  // A tune is played first so the channel volume follows setVolume; without a loaded tune it reads
  // all ones, as the next test pins.
  player->playTune(playlist[0]->path);
  for (const Case& c : cases) {
    player->setVolume(c.volume);
    composeSkin();
    if (c.width > 0) {
      // The bar's first pixel (214, 421) matches source (0, 25), and its last column at row 444
      // matches row 48, so the bar is 24 rows tall.
      EXPECT_EQ(composed(214, 421), at(0, 25)) << c.volume;
      EXPECT_EQ(composed(214 + c.width - 1, 444), at(c.width - 1, 48)) << c.volume;
    }
    // The column just after the bar stays skin; at width 0 that column is x 214, so no bar is
    // drawn.
    EXPECT_EQ(composed(214 + c.width, 421), skinColour) << c.volume;
    EXPECT_EQ(composed(214, 445), skinColour);
  }
}

// Guards against drawing a bar from the all-ones volume of a tune that did not load.
TEST_F(Composition, NoFilledBarWithoutAChannel) {
  makePlaylist(1);
  playlist[0]->path = CGString::view("/nonexistent.mod");
  player->playTune(playlist[0]->path);
  // The all-ones value is asserted first, so the empty bar below is known to come from a failed
  // load.
  ASSERT_EQ(player->channelVolume(), 0xffffffffu);
  composeSkin();
  EXPECT_EQ(composed(214, 421), skinColour);
}

TEST_F(Composition, WindowButtonsTransportAndRepeat) {
  struct Case {
    bool hoverMinimise, hoverClose, repeat;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, false}, {true, true, true}};
  for (const Case& c : cases) {
    uiState.hoverMinimise = c.hoverMinimise;
    uiState.hoverClose = c.hoverClose;
    repeatOn = c.repeat;
    composeSkin();
    // Hovering picks the button image's second row, 28 pixels down. Minimise covers x 562 to 579
    // and close covers 580 to 600, on rows 28 to 55.
    int row = c.hoverMinimise ? 28 : 0;
    EXPECT_EQ(composed(562, 28), at(0, row));
    EXPECT_EQ(composed(579, 55), at(17, row + 27));
    row = c.hoverClose ? 28 : 0;
    EXPECT_EQ(composed(580, 28), at(18, row));
    EXPECT_EQ(composed(600, 55), at(38, row + 27));
    EXPECT_EQ(composed(601, 28), skinColour);
    EXPECT_EQ(composed(561, 28), skinColour);
    EXPECT_EQ(composed(562, 27), skinColour);
    // The strips are ANDed: their white background leaves the skin alone.
    EXPECT_EQ(composed(494, 105), skinColour & at(0, 9));
    // The transport strip spans x 494 to 563 (source columns 0 to 69) on rows 105 to 113.
    EXPECT_EQ(composed(563, 113), skinColour & at(69, 17));
    EXPECT_EQ(composed(564, 105), skinColour);
    EXPECT_EQ(composed(494, 114), skinColour);
    // With repeat on, source columns 10 to 19 are drawn; with it off, columns 0 to 9; either way
    // at x 474 to 483.
    int column = c.repeat ? 10 : 0;
    EXPECT_EQ(composed(474, 105), skinColour & at(column, 9));
    EXPECT_EQ(composed(483, 113), skinColour & at(column + 9, 17));
    EXPECT_EQ(composed(484, 105), skinColour);
  }
}

// The cases fit x = 600 + pos rounded down: -500.5 gives 99.5, drawn at 99, and -0.5 gives 599,
// past the 560 limit.
TEST_F(Composition, ScrollerPosition) {
  scrollerText = CGString::view("abc");
  scrollerLength = 3;
  struct Case {
    float pos;
    int x;
  } cases[] = {{-500.0f, 100}, {-500.5f, 99}, {-0.5f, 599}};
  for (const Case& c : cases) {
    uiState.scrollerPos = c.pos;
    composeSkin();
    if (c.x <= 560) {
      EXPECT_EQ(composed(c.x, 311), glyphPixel('a', 0, 0)) << c.pos;
      EXPECT_EQ(composed(c.x - 1, 311), skinColour) << c.pos;
    } else {
      EXPECT_EQ(composed(c.x, 311), skinColour) << "right of 560 nothing is drawn";
    }
  }
}

TEST_F(Composition, PlaylistWavesAroundTheCurrentLine) {
  makePlaylist(20);
  currentTune = 10;
  uiState.listOffset = 3.0f;
  composeSkin();
  // Laid out: the lines whose glyphs can fall inside the view, and two more
  // either side (1 … 19 here); the others keep places outside the click band.
  for (int i = 0; i < 20; ++i) {
    if (i < 1) {
      EXPECT_TRUE(playlist[i]->screenY + 19 < 132 || playlist[i]->screenY > 305) << i;
      continue;
    }
    EXPECT_FLOAT_EQ(playlist[i]->screenY, static_cast<float>(91 + 101 + 16.0 * (i - 10) + 3.0)) << i;
    double bend = 314 + 10 * std::sin(static_cast<float>(3.0 * 3.1415927f * ((i - 10) / 20.0)));
    EXPECT_NEAR(playlist[i]->screenX, bend, i == 10 ? 13.0 : 5.0) << i;
  }
  // Drawn: the current line and the lines strictly between y = 121 and 300.
  const CGTune& current = *playlist[10];
  EXPECT_EQ(composed(static_cast<int>(current.screenX), static_cast<int>(current.screenY)), glyphPixel('a', 0, 0));
  const CGTune& above = *playlist[6];  // y = 131
  EXPECT_EQ(composed(static_cast<int>(above.screenX), static_cast<int>(above.screenY)), glyphPixel('a', 0, 0));
  const CGTune& outside = *playlist[5];  // y = 115
  EXPECT_EQ(composed(static_cast<int>(outside.screenX), static_cast<int>(outside.screenY)), skinColour);
  EXPECT_EQ(std::string(playlist[3]->artist.data), "Artist 3") << "drawing lowers its own line, not the record";
}

TEST_F(Composition, PlaylistLinesStandWhereTheTickCountSwaysThem) {
  makePlaylist(placementTunes);
  for (const Placement& p : placements) {
    currentTune = placementCurrent;
    uiState.listOffset = 0.0f;
    testingSetTickCount(p.ticks);
    composeSkin();
    // In skin coordinates: the view's offset (64, 91) added.
    const CGTune& tune = *playlist[p.tune];
    EXPECT_NEAR(tune.screenX, p.x + 64, 1e-3) << p.ticks << " " << p.tune;
    EXPECT_EQ(tune.screenY, p.y + 91) << p.ticks << " " << p.tune;
    const int x = static_cast<int>(p.x) + 64, y = static_cast<int>(p.y) + 91;
    if (p.tune == placementCurrent || p.tune == placementCurrent + 1) {
      EXPECT_EQ(composed(x, y), glyphPixel('a', 0, 0)) << p.ticks << " " << p.tune;
      EXPECT_EQ(composed(x - 1, y), skinColour) << p.ticks << " " << p.tune;
    }
  }
  // The real tick count is restored so later tests do not see the last placement's ticks.
  testingRestoreTickCount();
}

TEST_F(Composition, TheCurrentLineIsDrawnOutsideTheBand) {
  makePlaylist(3);
  currentTune = 1;
  uiState.listOffset = 200.0f;  // current line at y = 392
  composeSkin();
  const CGTune& current = *playlist[1];
  ASSERT_EQ(static_cast<int>(current.screenY), 392);
  EXPECT_EQ(composed(static_cast<int>(current.screenX), 392), glyphPixel('a', 0, 0));
  const CGTune& next = *playlist[2];
  EXPECT_EQ(composed(static_cast<int>(next.screenX), static_cast<int>(next.screenY)), skinColour);
}

// Three passes show that the lone line keeps y 192 and stays within 13 of x 314 on each redraw.
TEST_F(Composition, OneTuneOnlySways) {
  makePlaylist(1);
  for (int pass = 0; pass < 3; ++pass) {
    composeSkin();
    EXPECT_NEAR(playlist[0]->screenX, 314.0, 13.0);
    EXPECT_EQ(playlist[0]->screenY, 192.0f);
  }
}

// With no tunes, neither the title nor the volume bar is drawn, while the scroller at pos -500
// still lands at x 100.
TEST_F(Composition, EmptyPlaylistDrawsNoTextAndNoBar) {
  makePlaylist(0);
  scrollerText = CGString::view("abc");
  scrollerLength = 3;
  uiState.scrollerPos = -500.0f;
  composeSkin();
  EXPECT_EQ(composed(120, 101), skinColour);
  EXPECT_EQ(composed(214, 421), skinColour);
  EXPECT_EQ(composed(100, 311), glyphPixel('a', 0, 0)) << "the scroller still runs";
}

TEST_F(Composition, RedrawPushesInEitherModeAndComposesOnlyInGdiMode) {
  makePlaylist(2);
  EXPECT_EQ(skinRedraw(), 0);
  EXPECT_NE(composed(120, 101), skinColour);
  gdiMode = false;
  // The plain skin is copied over the whole 640 by 480 composition, so a title left from the first
  // redraw cannot pass the check below.
  BitBlt(compositionDC, 0, 0, 640, 480, skinDC, 0, 0, SRCCOPY);
  EXPECT_EQ(skinRedraw(), 0);
  EXPECT_EQ(composed(120, 101), skinColour) << "in 3D mode the title is the view's";
  // A failed layered-window update makes skinRedraw return -1; the failure is switched off
  // afterwards so later tests push normally.
  testingFailLayeredUpdates(true);
  EXPECT_EQ(skinRedraw(), -1);
  testingFailLayeredUpdates(false);
}

}  // namespace
