// The playlist's wave and the scroller's step, shared by the GDI and the 3D frame.
#include "skin/layout.h"

#include "core/single_precision.h"
#include "player/player.h"

CGPlaylistPlace playlistPlace(std::int32_t originX, std::int32_t originY, std::int32_t i, std::int32_t k,
                              std::int32_t n, float listOffset, DWORD ticks) {
  double x = originX + 250 + 10 * sinOfSingle(3.0 * singlePi * (static_cast<double>(i - k) / n)) +
             5 * sinOfSingle(ticks / 1000.0 + i);
  const double y = originY + 101 + 16.0 * (i - k) + listOffset;
  if (i == k) x += 8 * sinOfSingle(ticks / 500.0);
  return CGPlaylistPlace{x, y};
}

float stepScroller(float scrollerPos, float scrubSpeed, double speed, float t) {
  if (scrubSpeed != 0.0f) return scrollerPos + scrubSpeed * t;
  if (playbackHalted()) return scrollerPos;
  return static_cast<float>(scrollerPos - speed * t);
}
