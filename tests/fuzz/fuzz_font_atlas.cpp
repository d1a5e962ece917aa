// The BMP font-atlas decoder on any bytes: it either refuses or hands out
// width × height classified pixels, which the font conversions then walk.
#include <cstdint>
#include <cstdlib>

#include "gfx/artwork.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t* pixels = reinterpret_cast<std::uint8_t*>(1);
  int width = -1, height = -1;
  int result = decodeFontAtlas(data, size, &pixels, &width, &height);
  if (result < 0) {
    if (pixels || width || height) std::abort();
    return 0;
  }
  if (result != 0 || !pixels || width <= 0 || height <= 0) std::abort();
  std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = pixels + i * 4;
    // Only three kinds of pixel come out: opaque black, opaque white, clear white.
    bool black = p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
    bool white = p[0] == 255 && p[1] == 255 && p[2] == 255 && (p[3] == 255 || p[3] == 0);
    if (!black && !white) std::abort();
  }
  playlistFontTexels(pixels, count);
  commentFontTexels(pixels, count);
  std::free(pixels);
  return 0;
}
