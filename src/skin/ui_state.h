// The interaction and animation state that input, the skin composition and
// both frame functions share, and the message that redraws the skin.
#pragma once

#include <cstdint>

#include "gfx/line_cursor.h"
#include "skin/layout.h"
#include "platform/win32.h"

// To the main window: compose the skin (GDI mode) and push it to the layered window.
constexpr UINT WM_SKINREDRAW = WM_USER + 1;

struct CGUiState {
  float listOffset;    // playlist's vertical offset; decays towards 0
  float scrubSpeed;    // scroller speed chosen by hovering, pixels per ms; 0 = automatic
  float scrollerPos;   // 0 at the start, decreasing as the text moves left
  CGLineCursor scrollerCursor;
  float commentPos;
  float commentWidth;  // current comment's width in the comment font
  bool hoverMinimise;
  bool hoverClose;
  bool hoverTransport[5];  // previous, stop, pause, play, next
  bool hoverRepeat;
  bool switchEffect;   // a tune change asked for the next effect
  bool introPending;   // the current effect still plays its intro
  bool minimised;      // minimised by its own button; frames are skipped
  std::int32_t effectIndex;
  CGPlaylistRuns laidOutLines;  // the playlist lines whose places the last frame stored
};

// Zero at start: every number 0, every flag false.
extern CGUiState uiState;

// One frame of the playlist glide, in both modes: moves `listOffset` towards
// 0 by 0.002 × t × (1 + |listOffset|) without overshooting.
float glideListOffset(float listOffset, float t);
