// The 3D text layers; they also move the comment, the playlist glide and the
// scroller on by one frame.
#include "visual/text_layers.h"

#include <cmath>
#include <cstdint>

#include "gfx/device_state.h"
#include "gfx/scene.h"
#include "library/texts.h"
#include "library/tune.h"
#include "platform/win32.h"
#include "skin/layout.h"
#include "skin/ui_state.h"
#include "visual/text_draw.h"

namespace {

// Single-precision constants widened to double: the animation depends on them.
constexpr double commentSpeed = 0.05000000074505806;   // pixels per millisecond
constexpr double scrollerSpeed = 0.07000000029802322;  // faster than in GDI mode
constexpr std::int32_t noFade = 65000;
constexpr float scrollerOrigin = 605.0f;
constexpr std::uint32_t lineColour = 0x00C6CED0u;
constexpr std::uint32_t scrollerColour = 0x00E4ECEEu;

void commentLine(float level, float t) {
  uiState.commentPos = static_cast<float>(uiState.commentPos - commentSpeed * t);
  if (uiState.commentPos < -(uiState.commentWidth + 400.0f) || uiState.commentPos > 0.0f) uiState.commentPos = 0.0f;
  if (playlistCount() == 0) return;
  const CGString& comment = commentOf(*playlist[currentTune]);
  drawWaveText(comment.data, uiState.commentPos + 200.0f, 110.0f, uiState.commentPos / 10.0f, 2.0f,
               10.0f * level);
}

void playlistLines(CGString& line) {
  const std::int32_t n = playlistCount();
  const std::int32_t k = currentTune;
  const DWORD ticks = GetTickCount();
  const CGPlaylistRuns lines = playlistLinesToLayOut(k, n, uiState.listOffset);
  placeLinesLeavingView(lines, 0, 0, ticks);
  // A line faded to nothing leaves every pixel as it was: its depth, 0.5 as
  // every text's, lets all later text pass.
  const bool drawFaded = everyLineLaidOut();
  for (const CGLineRange& run : lines.runs)
    for (std::int32_t i = run.first; i <= run.last; ++i) {
      CGTune& tune = *playlist[i];
      displayLine(tune, line);
      const CGPlaylistPlace at = playlistPlace(0, 0, i, k, n, uiState.listOffset, ticks);
      const double x = at.x, y = at.y;
      if (i == k) {
        drawTextLine(line.data, 0, line.length, static_cast<float>(x), static_cast<float>(y), 0xFFFFFFFFu,
                     400 - static_cast<std::int32_t>(x));
      } else {
        const std::uint32_t shade = static_cast<std::uint32_t>(playlistAlpha(i < k, y, uiState.listOffset)) << 24;
        const std::int32_t fade = 430 - static_cast<std::int32_t>(x);
        if (shade != 0 || drawFaded) {
          drawTextLine(line.data, 0, line.length, static_cast<float>(x + 1), static_cast<float>(y + 1), shade, fade);
          drawTextLine(line.data, 0, line.length, static_cast<float>(x), static_cast<float>(y), shade + lineColour,
                       fade);
        }
      }
      tune.screenX = static_cast<float>(x);
      tune.screenY = static_cast<float>(y);
    }
}

void titleLine(CGString& line) {
  displayLine(*playlist[currentTune], line);
  drawTextLine(line.data, 0, line.length, 18.0f, 11.0f, 0xFF000000u, noFade);
  drawTextLine(line.data, 0, line.length, 17.0f, 10.0f, 0xFF000000u + lineColour, noFade);
}

void scroller(float level, float t) {
  uiState.scrollerPos = stepScroller(uiState.scrollerPos, uiState.scrubSpeed, scrollerSpeed, t);
  if (uiState.scrollerPos > 0.0f || uiState.scrollerCursor.first >= scrollerLength) {
    uiState.scrollerPos = 0.0f;
    uiState.scrollerCursor = CGLineCursor{0, 0, 0.0f};
  }
  const std::uint32_t shade = static_cast<std::uint32_t>(scrollerAlpha(level)) << 24;
  const std::int32_t first = uiState.scrollerCursor.first;
  drawTextLine(scrollerText.data, first, scrollerLength, uiState.scrollerPos + scrollerOrigin + 1.0f, 216.0f, shade,
               noFade);
  CGLineCursor r = drawTextLine(scrollerText.data, first, scrollerLength, uiState.scrollerPos + scrollerOrigin,
                                215.0f, shade + scrollerColour, noFade);
  uiState.scrollerCursor = r;
  uiState.scrollerPos += r.advance;
}

}  // namespace

int playlistAlpha(bool aboveCurrent, double y, float listOffset) {
  double alpha = (aboveCurrent ? y - 20 : 215 - y) - std::fabs(static_cast<double>(listOffset));
  if (alpha < 0) alpha = 0;
  if (alpha > 255) alpha = 255;
  return static_cast<int>(alpha);
}

int scrollerAlpha(float level) {
  // Clamped: past a level of about 0.8 the byte would wrap and hide the text on loud frames.
  double brightness = 255.0 * level + 50.0;
  if (brightness > 255) brightness = 255;
  if (brightness < 0) brightness = 0;
  return static_cast<int>(brightness);
}

void drawTextLayers(float level, float t) {
  // Kept between frames: its buffer grows once and is then reused.
  static CGString line;
  device->SetTexture(0, commentFontTexture);
  commentLine(level, t);
  uiState.listOffset = glideListOffset(uiState.listOffset, t);
  device->SetTexture(0, playlistFontTexture);
  if (playlistCount() > 0) {
    playlistLines(line);
    titleLine(line);
  }
  scroller(level, t);
}
