// The playlist's wave, the lines a frame lays out, and the scroller's step,
// shared by the GDI and the 3D frame.
#include "skin/layout.h"

#include <cmath>

#include "core/single_precision.h"
#include "gfx/glyph_tables.h"
#include "gfx/screen_state.h"
#include "library/tune.h"
#include "player/player.h"
#include "skin/ui_state.h"

namespace {

// A line whose top lies outside (topInView, viewHeight) has no glyph in the view.
constexpr double topInView = -playlistGlyphHeight;
constexpr std::int32_t marginLines = 2;

bool everyLine = false;

bool inRuns(const CGPlaylistRuns& runs, std::int32_t i) {
  for (const CGLineRange& run : runs.runs)
    if (i >= run.first && i <= run.last) return true;
  return false;
}

// Lines k + d for d from (top − current line's top − offset) / line step on, as a clamped index.
std::int32_t lineAt(std::int32_t k, std::int32_t n, double top, float listOffset, bool up) {
  double d = (top - playlistCurrentTop - static_cast<double>(listOffset)) / playlistLineStep;
  d = up ? std::ceil(d) - marginLines : std::floor(d) + marginLines;
  // A glide far off the list (or no number at all) leaves nothing of it in view.
  if (!(d > -static_cast<double>(n) - 1)) return -1;
  if (!(d < static_cast<double>(n) + 1)) return n;
  double i = static_cast<double>(k) + d;
  if (i < -1) return -1;
  if (i > n) return n;
  return static_cast<std::int32_t>(i);
}

}  // namespace

void testingLayOutEveryLine(bool every) { everyLine = every; }
bool everyLineLaidOut() { return everyLine; }

CGPlaylistRuns playlistLinesToLayOut(std::int32_t k, std::int32_t n, float listOffset) {
  CGPlaylistRuns lines{{{0, -1}, {0, -1}}};
  if (n <= 0) return lines;
  if (everyLine) {
    lines.runs[0] = CGLineRange{0, n - 1};
    return lines;
  }
  CGLineRange view{lineAt(k, n, topInView, listOffset, true), lineAt(k, n, viewHeight, listOffset, false)};
  if (view.first < 0) view.first = 0;
  if (view.last > n - 1) view.last = n - 1;
  if (view.first > view.last) {
    lines.runs[0] = CGLineRange{k, k};
  } else if (k < view.first - 1) {
    lines.runs[0] = CGLineRange{k, k};
    lines.runs[1] = view;
  } else if (k > view.last + 1) {
    lines.runs[0] = view;
    lines.runs[1] = CGLineRange{k, k};
  } else {
    lines.runs[0] = CGLineRange{k < view.first ? k : view.first, k > view.last ? k : view.last};
  }
  return lines;
}

void placeLinesLeavingView(const CGPlaylistRuns& runs, std::int32_t originX, std::int32_t originY, DWORD ticks) {
  const std::int32_t n = playlistCount();
  for (const CGLineRange& run : uiState.laidOutLines.runs)
    for (std::int32_t i = run.first; i <= run.last && i < n; ++i) {
      if (inRuns(runs, i)) continue;
      const CGPlaylistPlace at = playlistPlace(originX, originY, i, currentTune, n, uiState.listOffset, ticks);
      playlist[i]->screenX = static_cast<float>(at.x);
      playlist[i]->screenY = static_cast<float>(at.y);
    }
  uiState.laidOutLines = runs;
}

CGPlaylistPlace playlistPlace(std::int32_t originX, std::int32_t originY, std::int32_t i, std::int32_t k,
                              std::int32_t n, float listOffset, DWORD ticks) {
  double x = originX + 250 + 10 * sinOfSingle(3.0 * singlePi * (static_cast<double>(i - k) / n)) +
             5 * sinOfSingle(ticks / 1000.0 + i);
  const double y = originY + playlistCurrentTop + playlistLineStep * (i - k) + listOffset;
  if (i == k) x += 8 * sinOfSingle(ticks / 500.0);
  return CGPlaylistPlace{x, y};
}

float stepScroller(float scrollerPos, float scrubSpeed, double speed, float t) {
  if (scrubSpeed != 0.0f) return scrollerPos + scrubSpeed * t;
  if (playbackHalted()) return scrollerPos;
  return static_cast<float>(scrollerPos - speed * t);
}
