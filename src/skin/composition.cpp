// GDI composition of the skin and its push to the layered window.
#include "skin/composition.h"

#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "gfx/screen_state.h"
#include "library/texts.h"
#include "library/tune.h"
#include "player/player.h"
#include "skin/layout.h"
#include "skin/ui_state.h"

namespace {

constexpr DWORD noVolume = 0xffffffffu;  // what a failed volume query gives

// The fractional wave positions are cut toward zero to whole pixels.
void drawLine(const CGString& line, double x, double y) {
  drawTextGdi(line.data, line.length, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

void composePlaylist() {
  const std::int32_t n = playlistCount();
  const std::int32_t k = currentTune;
  const DWORD ticks = GetTickCount();
  const CGPlaylistRuns lines = playlistLinesToLayOut(k, n, uiState.listOffset);
  placeLinesLeavingView(lines, viewX, viewY, ticks);
  for (const CGLineRange& run : lines.runs)
    for (std::int32_t i = run.first; i <= run.last; ++i) {
      CGTune& tune = *playlist[i];
      CGString line;
      displayLine(tune, line);
      const CGPlaylistPlace at = playlistPlace(viewX, viewY, i, k, n, uiState.listOffset, ticks);
      // Only the current line may stand outside the band.
      if (i == k || (viewY + 30 < at.y && at.y < viewY + viewHeight - 36)) drawLine(line, at.x, at.y);
      tune.screenX = static_cast<float>(at.x);
      tune.screenY = static_cast<float>(at.y);
    }
}

}  // namespace

void composeSkin() {
  // Copying the whole 640×480 skin first wipes out the previous frame's text and bars.
  BitBlt(compositionDC, 0, 0, 640, 480, skinDC, 0, 0, SRCCOPY);

  if (playlistCount() > 0) {
    CGString title;
    displayLine(*playlist[currentTune], title);
    drawLine(title, 120, 101);
  }

  // Without a tune there is no volume to show, and the bar stays empty.
  DWORD volume = player ? player->channelVolume() : noVolume;
  // noVolume matches channelVolume's preset ~0, which the attribute query leaves unchanged when it
  // fails.
  if (volume != noVolume)
    BitBlt(compositionDC, volumeBar.left, volumeBar.top, volumeBarFill(static_cast<std::int32_t>(volume)),
           volumeBar.height, volumeDC, 0, 25, SRCCOPY);

  // A hovered button takes the row 28 pixels down in the sprite sheet. Close uses the column to
  // the right of the minimise sprite.
  BitBlt(compositionDC, minimiseButton.left, minimiseButton.top, minimiseButton.width, minimiseButton.height,
         windowButtonsDC, 0, uiState.hoverMinimise ? 28 : 0, SRCCOPY);
  BitBlt(compositionDC, closeButton.left, closeButton.top, closeButton.width, closeButton.height, windowButtonsDC,
         minimiseButton.width, uiState.hoverClose ? 28 : 0, SRCCOPY);

  composePlaylist();

  // SRCAND only darkens the composition, so the strip and toggle lay their dark parts over the
  // lines already drawn.
  BitBlt(compositionDC, viewX + transportStrip.left, viewY + transportStrip.top, transportStrip.width,
         transportStrip.height, transportDC, 0, 9, SRCAND);
  BitBlt(compositionDC, viewX + repeatToggle.left, viewY + repeatToggle.top, repeatToggle.width,
         repeatToggle.height, repeatDC, repeatOn ? repeatToggle.width : 0, 9, SRCAND);

  drawTextGdi(scrollerText.data, scrollerLength, static_cast<std::int32_t>(uiState.scrollerPos + scrollerStart),
              viewY + 220);
}

LRESULT skinRedraw() {
  // In 3D mode nothing is composed here; whatever the 3D path left in the composition bitmap is
  // pushed as it is.
  if (gdiMode) composeSkin();
  return pushCompositionToWindow() ? 0 : -1;
}
