// Window icons: the program's icon groups (whole .ico files among the built-in
// resources) as SDL surfaces, the largest 32-bit image of the group.
#include <cstring>

#include "platform/window_internal.h"

namespace {

std::uint32_t read32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

SDL_Surface* windowIconSurface(HICON icon) {
  // LoadIconA keeps the resource id in the handle.
  HRSRC resource = FindResourceA(nullptr, reinterpret_cast<const char*>(icon), RT_GROUP_ICON);
  if (!resource) return nullptr;
  const auto* ico = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)));
  DWORD size = SizeofResource(nullptr, resource);
  if (!ico || size < 6 || ico[2] != 1) return nullptr;
  int count = ico[4] | (ico[5] << 8);
  if (6u + 16u * count > size) return nullptr;
  const std::uint8_t* best = nullptr;
  int bestSize = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* entry = ico + 6 + 16 * i;
    std::uint32_t bytes = read32(entry + 8), offset = read32(entry + 12);
    if (offset > size || bytes > size - offset || bytes < 40) continue;
    const std::uint8_t* bmp = ico + offset;
    std::int32_t w = static_cast<std::int32_t>(read32(bmp + 4));
    std::int32_t h2 = static_cast<std::int32_t>(read32(bmp + 8));
    // Only uncompressed 32-bit images, square, whose pixels fit in the entry.
    if (read32(bmp) != 40 || (bmp[14] | (bmp[15] << 8)) != 32 || read32(bmp + 16) != 0) continue;
    if (w <= 0 || w > 256 || h2 != 2 * w) continue;
    if (40u + 4u * w * w > bytes) continue;
    if (w > bestSize) {
      best = bmp;
      bestSize = w;
    }
  }
  if (!best) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, bestSize, bestSize, 32, SDL_PIXELFORMAT_BGRA32);
  if (!surface) return nullptr;
  // Icon rows are stored bottom-up.
  for (int y = 0; y < bestSize; ++y)
    std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                best + 40 + static_cast<size_t>(bestSize - 1 - y) * bestSize * 4,
                static_cast<size_t>(bestSize) * 4);
  return surface;
}
