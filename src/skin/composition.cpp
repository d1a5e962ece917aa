// GDI composition of the skin and its push to the layered window.
#include "skin/composition.h"

#include <cmath>

#include "app/shell_state.h"
#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "library/texts.h"
#include "library/tune.h"
#include "player/player.h"
#include "skin/ui_state.h"

namespace {

// Single-precision constants as the arithmetic sees them.
constexpr double volumeBarScale = 2.0899999141693115;  // pixels per volume step
constexpr float singlePi = 3.1415927f;
constexpr DWORD noVolume = 0xffffffffu;  // what a failed volume query gives

// The sines of the playlist take single-precision arguments.
double sinOfSingle(double argument) { return std::sin(static_cast<double>(static_cast<float>(argument))); }

void drawLine(const CGString& line, double x, double y) {
  drawTextGdi(line.data, line.length, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

void composePlaylist() {
  const std::int32_t n = playlistCount();
  const std::int32_t k = currentTune;
  const CGString separator = CGString::view(" - ");
  for (std::int32_t i = 0; i < n; ++i) {
    CGTune& tune = *playlist[i];
    CGString line(tune.artist.toLower());
    line.append(separator).append(tune.title.toLower());
    double x = viewX + 250 + 10 * sinOfSingle(3.0 * singlePi * (static_cast<double>(i - k) / n)) +
               5 * sinOfSingle(GetTickCount() / 1000.0 + i);
    double y = viewY + 101 + 16.0 * (i - k) + uiState.listOffset;
    if (i == k) x += 8 * sinOfSingle(GetTickCount() / 500.0);
    // Only the current line may stand outside the band.
    if (i == k || (viewY + 30 < y && y < viewY + viewHeight - 36)) drawLine(line, x, y);
    tune.screenX = static_cast<float>(x);
    tune.screenY = static_cast<float>(y);
  }
}

}  // namespace

void composeSkin() {
  BitBlt(compositionDC, 0, 0, 640, 480, skinDC, 0, 0, SRCCOPY);

  if (playlistCount() > 0) {
    const CGTune& tune = *playlist[currentTune];
    CGString title(tune.artist);
    title.append(CGString::view(" - ")).append(tune.title).toLower();
    drawLine(title, 120, 101);
  }

  // Without a tune there is no volume to show, and the bar stays empty.
  DWORD volume = player ? player->channelVolume() : noVolume;
  if (volume != noVolume)
    BitBlt(compositionDC, 214, 421, static_cast<int>(volume * volumeBarScale), 24, volumeDC, 0, 25, SRCCOPY);

  BitBlt(compositionDC, 562, 28, 18, 28, windowButtonsDC, 0, uiState.hoverMinimise ? 28 : 0, SRCCOPY);
  BitBlt(compositionDC, 580, 28, 21, 28, windowButtonsDC, 18, uiState.hoverClose ? 28 : 0, SRCCOPY);

  composePlaylist();

  BitBlt(compositionDC, viewX + 430, viewY + 14, 70, 9, transportDC, 0, 9, SRCAND);
  BitBlt(compositionDC, viewX + 410, viewY + 14, 10, 9, repeatDC, repeatOn ? 10 : 0, 9, SRCAND);

  drawTextGdi(scrollerText.data, scrollerLength, static_cast<std::int32_t>(uiState.scrollerPos + 600.0f),
              viewY + 220);
}

LRESULT skinRedraw() {
  if (gdiMode) composeSkin();
  return pushCompositionToWindow() ? 0 : -1;
}
