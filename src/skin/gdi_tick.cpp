// The GDI-mode frame tick.
#include "skin/gdi_tick.h"

#include "gfx/fonts.h"
#include "gfx/screen_state.h"
#include "library/texts.h"
#include "skin/layout.h"
#include "skin/ui_state.h"

std::int32_t scrollerTextWidth = -1;

namespace {

// The single-precision 0.05 widened, in pixels per millisecond: slower than in 3D.
constexpr double scrollerSpeed = 0.05000000074505806;

}  // namespace

void gdiTick(float t) {
  // A minimised skin stops the glide and the scroller, and it asks for no redraw.
  if (uiState.minimised) return;
  uiState.listOffset = glideListOffset(uiState.listOffset, t);
  // The width is measured only once. Without a playlist font it is 0.
  if (scrollerTextWidth < 0) scrollerTextWidth = playlistFont ? textWidth(scrollerText.data, playlistFont) : 0;
  uiState.scrollerPos = stepScroller(uiState.scrollerPos, uiState.scrubSpeed, scrollerSpeed, t);
  // The text restarts at 0 once it has gone fully past its start on the left, or after a scrub to
  // the right of 0.
  if (uiState.scrollerPos < -(scrollerStart + static_cast<float>(scrollerTextWidth)) || uiState.scrollerPos > 0.0f)
    uiState.scrollerPos = 0.0f;
  PostMessageA(mainWindow, WM_SKINREDRAW, 0, 0);
}
