// The skin's layout rules that both modes follow: where its controls are, how
// the playlist waves and how the greetings scroller steps. The GDI composition,
// the input handlers and the 3D frame all read them from here.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// A rectangle drawn on the skin: left, top, width, height.
struct CGSkinRect {
  std::int32_t left, top, width, height;
};

// An area the pointer acts on, both edges included. These have edges of
// their own, a pixel off the drawn rectangles in places.
struct CGHitArea {
  std::int32_t left, right, top, bottom;
  bool contains(unsigned x, unsigned y) const {
    return x >= static_cast<unsigned>(left) && x <= static_cast<unsigned>(right) &&
           y >= static_cast<unsigned>(top) && y <= static_cast<unsigned>(bottom);
  }
};

// In skin coordinates.
constexpr CGSkinRect volumeBar{214, 421, 209, 24};
constexpr CGSkinRect minimiseButton{562, 28, 18, 28};
constexpr CGSkinRect closeButton{580, 28, 21, 28};
// In view coordinates: the composition places them at viewX/viewY, the 3D frame in its view.
constexpr CGSkinRect transportStrip{430, 14, 70, 9};
constexpr std::int32_t transportCell = 14;  // five cells: previous, stop, pause, play, next
constexpr CGSkinRect repeatToggle{410, 14, 10, 9};

constexpr CGHitArea repeatHit{474, 484, 105, 114};
constexpr CGHitArea transportHit{494, 564, 105, 114};
constexpr CGHitArea minimiseHit{562, 580, 27, 55};
constexpr CGHitArea closeHit{581, 598, 27, 55};
constexpr CGHitArea volumeHit{216, 422, 422, 444};
// Hover picks a transport cell from one pixel right of where a click does:
// the two differ at every boundary.
constexpr std::int32_t transportHoverLeft = 495;
// The pointer's x that sets volume 0; each volume step is volumeBarScale to the right.
constexpr std::int32_t volumeZeroX = 215;

// The volume bar's pixels per volume step: the single-precision 2.09 widened.
constexpr double volumeBarScale = 2.0899999141693115;

// The greetings scroller's text starts at x = 600, right of the visible strip.
constexpr float scrollerStart = 600.0f;

struct CGPlaylistPlace {
  double x, y;
};

// Where line i of the playlist stands while tune k of n plays, at tick count
// `ticks` and with the glide's `listOffset`; (originX, originY) is the view's
// corner in the picture drawn (the skin in GDI mode, the view itself in 3D).
// Lines wave across the list and sway with time; the current one sways more.
CGPlaylistPlace playlistPlace(std::int32_t originX, std::int32_t originY, std::int32_t i, std::int32_t k,
                              std::int32_t n, float listOffset, DWORD ticks);

// One frame of the scroller: a hovered scrub speed moves it either way;
// otherwise it runs left at `speed` pixels per millisecond unless playback is halted.
float stepScroller(float scrollerPos, float scrubSpeed, double speed, float t);
