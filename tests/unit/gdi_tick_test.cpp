// The GDI-mode tick: the playlist glide and the greetings scroller.
#include "skin/gdi_tick.h"
#include "skin/ui_state.h"

#include "skin_fixture.h"

namespace {

// The step grows with the distance: 100 loses 2.02 while 12 loses 0.26, 0.01 lands exactly on 0
// instead of passing it, and 0 ms leaves the offset alone.
TEST(Glide, MovesTowardsZeroWithoutOvershooting) {
  struct Case {
    float from, t, to;
  } cases[] = {
      {100.0f, 10.0f, 97.98f}, {-100.0f, 10.0f, -97.98f}, {0.01f, 10.0f, 0.0f}, {-0.01f, 10.0f, 0.0f},
      {0.0f, 10.0f, 0.0f},     {12.0f, 10.0f, 11.74f},    {12.0f, 0.0f, 12.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(glideListOffset(c.from, c.t), c.to) << c.from << " after " << c.t;
}

TEST(Glide, SettlesInTheSameTimeAtAnyFrameRate) {
  struct Case {
    float from;
    double seconds;
  } cases[] = {{100.0f, 2.3}, {-100.0f, 2.3}, {12.0f, 1.3}};
  for (const Case& c : cases)
    for (float t : {5.0f, 10.0f, 20.0f}) {
      float l = c.from;
      double ms = 0;
      // The loop depends on the glide reaching exactly 0.
      while (l != 0.0f) {
        l = glideListOffset(l, t);
        ms += t;
      }
      EXPECT_NEAR(ms / 1000.0, c.seconds, 0.1) << c.from << " at " << t << " ms a frame";
    }
}

struct Tick : SkinWindow {
  void SetUp() override {
    SkinWindow::SetUp();
    scrollerText = CGString::view("abc");  // 30 pixels wide
    scrollerLength = 3;
    makePlaylist(2);
    player->playTune(playlist[0]->path);
  }
  // Drains the thread's message queue and counts only skin-redraw messages addressed to the main
  // window.
  static int redrawsQueued() {
    int n = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      if (msg.message == WM_SKINREDRAW && msg.hwnd == mainWindow) ++n;
    return n;
  }
};

TEST_F(Tick, ScrollerMovesWrapsAndStandsStillWhileHalted) {
  struct Case {
    float pos, scrub, t;
    bool halted;
    float after;
  } cases[] = {
      {0.0f, 0.0f, 10.0f, false, static_cast<float>(0.0 - 0.05000000074505806 * 10)},
      {-100.0f, 0.0f, 20.0f, false, static_cast<float>(-100.0 - 0.05000000074505806 * 20)},
      {-100.0f, 0.0f, 20.0f, true, -100.0f},
      {-100.0f, 0.25f, 20.0f, true, -95.0f},  // scrubbing works while halted
      {-100.0f, -0.25f, 20.0f, false, -105.0f},
      {-2.0f, 0.3f, 10.0f, false, 0.0f},      // cannot go right of its start
      {-629.0f, 0.0f, 10.0f, false, -629.5f},
      {-629.9f, 0.0f, 10.0f, false, 0.0f},     // past -(600 + 30): starts again
  };
  // Cases: automatic movement is 0.05 pixels per millisecond leftwards; scrub adds scrub × t
  // either way, even when halted; -2 + 0.3 × 10 = 1 is clamped to 0; -629.9 - 0.5 = -630.4 passes
  // -630 and restarts at 0.
  for (const Case& c : cases) {
    uiState.scrollerPos = c.pos;
    uiState.scrubSpeed = c.scrub;
    if (c.halted) player->stopPlayback(); else player->startPlayback();
    gdiTick(c.t);
    EXPECT_FLOAT_EQ(uiState.scrollerPos, c.after) << c.pos << " scrub " << c.scrub;
    // Each tick queues exactly one redraw of the main window.
    EXPECT_EQ(redrawsQueued(), 1);
  }
  // The width is taken on the first tick and not remeasured when the text later changes.
  EXPECT_EQ(scrollerTextWidth, 30) << "measured once";
  scrollerText = CGString::view("abcabc");
  gdiTick(1.0f);
  EXPECT_EQ(scrollerTextWidth, 30);
}

TEST_F(Tick, GlidesThePlaylist) {
  uiState.listOffset = 100.0f;
  gdiTick(10.0f);
  EXPECT_FLOAT_EQ(uiState.listOffset, 97.98f);
}

TEST_F(Tick, NothingMovesWhileMinimised) {
  uiState.minimised = true;
  uiState.listOffset = 100.0f;
  uiState.scrollerPos = -10.0f;
  gdiTick(10.0f);
  EXPECT_EQ(uiState.listOffset, 100.0f);
  EXPECT_EQ(uiState.scrollerPos, -10.0f);
  EXPECT_EQ(redrawsQueued(), 0);
  // Minimised, the width is still -1, so it was never measured.
  EXPECT_EQ(scrollerTextWidth, -1);
}

}  // namespace
