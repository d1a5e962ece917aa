// Finds what a new picture changed against the one on screen, and enlarges
// pictures for a scaled window.
#include "platform/picture_push.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

std::uint32_t pixelAt(const std::uint8_t* row, int col) {
  std::uint32_t p;
  std::memcpy(&p, row + static_cast<std::size_t>(col) * 4, 4);
  return p;
}

}  // namespace

bool noteAlpha(std::uint8_t* alpha, const std::uint8_t* row, int left, int right) {
  bool changed = false;
  for (int col = left; col <= right; ++col) {
    const std::uint8_t a = row[static_cast<std::size_t>(col) * 4 + 3];
    changed |= alpha[col] != a;
    alpha[col] = a;
  }
  return changed;
}

ChangedPixels copyChangedPixels(const std::uint8_t* picture, int pitch, std::uint8_t* screen, int screenPitch,
                                int width, int height, const GdiSpan* written, int writtenX,
                                std::uint8_t* shapeAlpha) {
  ChangedPixels result;
  int top = -1, bottom = -1, left = width, right = -1;
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* from = picture + static_cast<std::size_t>(row) * pitch;
    std::uint8_t* to = screen + static_cast<std::size_t>(row) * screenPitch;
    // With `written`, a row is compared only over its recorded span shifted by -writtenX and
    // clipped to the picture. For example, a span 10..20 with writtenX 8 gives columns 2..12, and
    // an empty span skips the row.
    int l = 0, r = width - 1;
    if (written) {
      l = std::max(written[row].left - writtenX, 0);
      r = std::min(written[row].right - writtenX, width - 1);
      if (l > r) continue;
    }
    // The memcmp runs first so that the two scans below always stop: [l, r] holds at least one
    // differing pixel, so l and r each halt on one, with l <= r, and only the differing stretch of
    // the row is copied.
    if (std::memcmp(from + static_cast<std::size_t>(l) * 4, to + static_cast<std::size_t>(l) * 4,
                    static_cast<std::size_t>(r - l + 1) * 4) == 0)
      continue;
    while (pixelAt(from, l) == pixelAt(to, l)) ++l;
    while (pixelAt(from, r) == pixelAt(to, r)) --r;
    if (shapeAlpha) result.alphaChanged |= noteAlpha(shapeAlpha + static_cast<std::size_t>(row) * width, from, l, r);
    std::memcpy(to + static_cast<std::size_t>(l) * 4, from + static_cast<std::size_t>(l) * 4,
                static_cast<std::size_t>(r - l + 1) * 4);
    if (top < 0) top = row;
    bottom = row;
    left = std::min(left, l);
    right = std::max(right, r);
  }
  // The box is filled in only when some row differed; otherwise `any` stays false, and
  // alphaChanged is kept either way.
  if (top >= 0) result = ChangedPixels{true, left, top, right - left + 1, bottom - top + 1, result.alphaChanged};
  return result;
}

void enlargePixels(const std::uint8_t* picture, int pitch, std::uint8_t* screen, int screenPitch, int left, int top,
                   int width, int height, int factor) {
  const std::size_t screenRow = static_cast<std::size_t>(width) * factor * 4;
  for (int row = top; row < top + height; ++row) {
    const std::uint8_t* from = picture + static_cast<std::size_t>(row) * pitch + static_cast<std::size_t>(left) * 4;
    // Picture row `row` starts enlarged row `row * factor`. For example, with factor 2, left 3 and
    // top 1, the first row lands at screen row 2, byte 24.
    std::uint8_t* to = screen + static_cast<std::size_t>(row) * factor * screenPitch +
                       static_cast<std::size_t>(left) * factor * 4;
    std::uint8_t* out = to;
    for (int col = 0; col < width; ++col, from += 4)
      for (int i = 0; i < factor; ++i, out += 4) std::memcpy(out, from, 4);
    // The row widened above is copied into the factor - 1 screen rows below it, which makes each
    // block square.
    for (int i = 1; i < factor; ++i) std::memcpy(to + static_cast<std::size_t>(i) * screenPitch, to, screenRow);
  }
}
