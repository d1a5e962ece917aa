// The TGA decoder on any bytes: it either refuses or hands out a block of
// exactly width × height pixels, which the conversions then walk.
#include <cstdint>
#include <cstdlib>

#include "gfx/artwork.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t* pixels = reinterpret_cast<std::uint8_t*>(1);
  int width = -1, height = -1, depth = -1;
  int result = decodeTga(data, size, &pixels, &width, &height, &depth);
  if (result < 0) {
    if (pixels || width || height || depth) std::abort();  // failure must clear the outputs
    return 0;
  }
  if (result != 0 || !pixels || width <= 0 || height <= 0 || (depth != 24 && depth != 32)) std::abort();
  std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (count * static_cast<std::size_t>(depth / 8) > size - 18) std::abort();
  if (depth == 32) {
    premultiplyPixels(pixels, count);
    maskTexels(pixels, count);
    stripTexels(pixels, count);
  }
  std::free(pixels);
  return 0;
}
