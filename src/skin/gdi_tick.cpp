// The GDI-mode frame tick.
#include "skin/gdi_tick.h"

#include "app/shell_state.h"
#include "gfx/fonts.h"
#include "library/texts.h"
#include "player/player.h"
#include "skin/ui_state.h"

std::int32_t scrollerTextWidth = -1;

namespace {

// Single-precision constants widened to double: the animation's numbers depend on them.
constexpr double glideRate = 0.0020000000949949026;
constexpr double scrollerSpeed = 0.05000000074505806;  // pixels per millisecond
// The scroller's text starts at x = 600, right of the visible strip.
constexpr float scrollerStart = 600.0f;

}  // namespace

float glideListOffset(float listOffset, float t) {
  long double l = listOffset;
  long double step = static_cast<long double>(glideRate) * t;
  if (l > 0) {
    l = l - (step + step * l);
    if (l < 0) l = 0;
  } else if (l < 0) {
    l = l + (step - step * l);
    if (l > 0) l = 0;
  }
  return static_cast<float>(l);
}

void gdiTick(float t) {
  if (uiState.minimised) return;
  uiState.listOffset = glideListOffset(uiState.listOffset, t);
  if (scrollerTextWidth < 0) scrollerTextWidth = playlistFont ? textWidth(scrollerText.data, playlistFont) : 0;
  if (uiState.scrubSpeed != 0.0f)
    uiState.scrollerPos += uiState.scrubSpeed * t;
  else if (!player || !player->isHalted())
    uiState.scrollerPos = static_cast<float>(uiState.scrollerPos - scrollerSpeed * t);
  if (uiState.scrollerPos < -(scrollerStart + static_cast<float>(scrollerTextWidth)) || uiState.scrollerPos > 0.0f)
    uiState.scrollerPos = 0.0f;
  PostMessageA(mainWindow, WM_SKINREDRAW, 0, 0);
}
