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
// The volume the pointer at x sets on the bar.
constexpr std::int32_t volumeAt(std::int32_t x) {
  return static_cast<std::int32_t>((static_cast<double>(x) - volumeZeroX) / volumeBarScale);
}
// The bar's top step, at its last pixel: 99 (the sound library's 100 is out
// of the pointer's reach). Every control, the desktop's included, sets 0 to this.
constexpr std::int32_t volumeTop = volumeAt(volumeHit.right);
// How many pixels of the bar a volume fills.
constexpr std::int32_t volumeBarFill(std::int32_t level) { return static_cast<std::int32_t>(level * volumeBarScale); }

// Clicks pick playlist lines only in this band of the skin, at any x.
constexpr CGHitArea playlistBand{0, 0xFFFF, 132, 305};
// A playlist line's click box reaches this many pixels below its top.
constexpr std::int32_t playlistLineBox = 19;
// The current line's top in the view, and the distance between lines.
constexpr double playlistCurrentTop = 101.0;
constexpr double playlistLineStep = 16.0;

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

// Lines first … last of the playlist, both included; empty when first > last.
struct CGLineRange {
  std::int32_t first, last;
};

// The lines one frame of the playlist lays out, in playlist order: the lines
// in view, and the current line wherever it stands (a second run when it lies
// outside the first).
struct CGPlaylistRuns {
  CGLineRange runs[2];
};

// The lines in view while tune k of n plays with the glide's `listOffset`, at
// any tick count: every line whose glyphs can fall inside the view, its top
// below −16 (a glyph's height above the view) and above the view's height,
// and two more either side for margin. Each mode shows fewer: GDI draws the
// band 30 < y < 209, a 3D line keeps some alpha only while y − 20 (above the
// current line) or 215 − y (below it) exceeds the offset, and a click reaches
// only tops from 22 to 214 (playlistBand less the view's top and a line's box).
CGPlaylistRuns playlistLinesToLayOut(std::int32_t k, std::int32_t n, float listOffset);

// Before a frame lays out `runs`: stores the place of every line that the last
// frame laid out (`laidOutLines` of CGUiState) and this one does not, without
// drawing it, and keeps `runs` there for the next frame. The click test
// reads the places lines were last drawn at; a line that leaves the view keeps
// a place outside it, never one in the click band from when it could be clicked.
void placeLinesLeavingView(const CGPlaylistRuns& runs, std::int32_t originX, std::int32_t originY, DWORD ticks);

// Tests: every frame lays out and draws every line, faded-out ones included,
// as frames did before they kept to the view.
void testingLayOutEveryLine(bool every);
bool everyLineLaidOut();

// One frame of the scroller: a hovered scrub speed moves it either way;
// otherwise it runs left at `speed` pixels per millisecond unless playback is halted.
float stepScroller(float scrollerPos, float scrubSpeed, double speed, float t);
