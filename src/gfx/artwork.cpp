// Artwork decoding: TGA images and BMP font atlases from the executable's
// resources, and the per-surface pixel conversions.
#include "gfx/artwork.h"

#include <cstdlib>
#include <cstring>

#include "platform/win32.h"

namespace {

// Fields are little-endian.
unsigned readU16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

std::uint32_t readU32(const std::uint8_t* p) {
  // The top byte is widened before the shift by 24 so it cannot move into the sign bit of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int32_t readS32(const std::uint8_t* p) { return static_cast<std::int32_t>(readU32(p)); }

// Every failure path leaves the outputs cleared, so callers can test *pixels alone.
void clearOutputs(std::uint8_t** pixels, int* width, int* height) {
  *pixels = nullptr;
  *width = 0;
  *height = 0;
}

constexpr int tgaHeaderSize = 18;
constexpr int tgaTrueColour = 2;
// A 14-byte file header plus a 40-byte info header.
constexpr std::size_t bmpHeadersSize = 14 + 40;

}  // namespace

int decodeTga(const std::uint8_t* data, std::size_t size, std::uint8_t** pixels, int* width,
              int* height, int* bitsPerPixel) {
  clearOutputs(pixels, width, height);
  if (bitsPerPixel) *bitsPerPixel = 0;
  if (!data || size < tgaHeaderSize) return -4;
  const std::uint8_t* h = data;
  // The pixel depth sits at byte 16; the width and height are read from bytes 12 and 14.
  int depth = h[16];
  // Only what the artwork uses: no id field, no colour map, no run-length data.
  if (h[0] != 0 || h[1] != 0 || h[3] != 0 || h[4] != 0 || h[2] != tgaTrueColour) return -4;
  if (depth != 24 && depth != 32) return -4;
  int w = static_cast<int>(readU16(h + 12));
  int hgt = static_cast<int>(readU16(h + 14));
  if (w == 0 || hgt == 0) return -4;
  // For example, a 32-bit 640×480 image needs 4 × 640 × 480 = 1,228,800 bytes after the header.
  std::size_t bytes = static_cast<std::size_t>(depth / 8) * w * hgt;
  // The size is at least 18 here, so the subtraction cannot wrap.
  if (bytes > size - tgaHeaderSize) return -4;
  std::uint8_t* out = static_cast<std::uint8_t*>(std::malloc(bytes));
  if (!out) return -4;
  std::memcpy(out, data + tgaHeaderSize, bytes);
  *pixels = out;
  *width = w;
  *height = hgt;
  if (bitsPerPixel) *bitsPerPixel = depth;
  return 0;
}

int decodeFontAtlas(const std::uint8_t* data, std::size_t size, std::uint8_t** pixels, int* width,
                    int* height) {
  clearOutputs(pixels, width, height);
  if (!data || size < bmpHeadersSize) return -4;
  // The pixel-data offset is at 10, the signed width and height at 18 and 22, the depth at 28 and
  // the compression at 30. A negative height (rows stored top-down) is rejected below.
  std::uint32_t offset = readU32(data + 10);
  std::int32_t w = readS32(data + 18);
  std::int32_t hgt = readS32(data + 22);
  unsigned depth = readU16(data + 28);
  std::uint32_t compression = readU32(data + 30);
  if (w <= 0 || hgt <= 0 || (depth != 8 && depth != 24) || compression != 0) return -4;
  // Sized from width, height and depth, whatever the image-size field says:
  // a 0 there is legal and a wrong value must not let the walk leave the data.
  std::uint64_t rowBytes = (static_cast<std::uint64_t>(w) * (depth / 8) + 3) & ~std::uint64_t{3};
  std::uint64_t dataBytes = rowBytes * static_cast<std::uint64_t>(hgt);
  // Testing offset > size first keeps size - offset from wrapping.
  if (offset > size || dataBytes > size - offset) return -4;
  std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(hgt);
  std::uint8_t* out = static_cast<std::uint8_t*>(std::malloc(count * 4));
  if (!out) return -4;
  std::uint8_t* o = out;
  for (std::int32_t y = 0; y < hgt; ++y) {
    const std::uint8_t* row = data + offset + rowBytes * y;
    for (std::int32_t x = 0; x < w; ++x, o += 4) {
      // Only the first byte of each pixel is read; in a 24-bit BMP that is blue.
      std::uint8_t v = row[static_cast<std::size_t>(x) * (depth / 8)];
      if (v == 0) {
        o[0] = o[1] = o[2] = 0;
        o[3] = 255;
      } else {
        o[0] = o[1] = o[2] = 255;
        o[3] = v == 255 ? 255 : 0;
      }
    }
  }
  *pixels = out;
  *width = w;
  *height = hgt;
  return 0;
}

int findArtwork(int id, const std::uint8_t** data, std::size_t* size) {
  *data = nullptr;
  *size = 0;
  // The null module means the executable's own resources are used. The data stays in the loaded
  // image, and the decoders copy out of it.
  HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(id), "BINARYDATA");
  if (!resource) return -1;
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return -1;
  *data = static_cast<const std::uint8_t*>(bytes);
  *size = SizeofResource(nullptr, resource);
  return 0;
}

int loadArtwork(int id, std::uint8_t** pixels, int* width, int* height) {
  clearOutputs(pixels, width, height);
  const std::uint8_t* data;
  std::size_t size;
  if (findArtwork(id, &data, &size) < 0) return -1;
  int depth = 0;
  int result = decodeTga(data, size, pixels, width, height, &depth);
  if (result < 0) return result;
  // A 24-bit image decodes successfully but is rejected here, so its buffer is freed and the
  // outputs are cleared.
  if (depth != 32) {
    std::free(*pixels);
    clearOutputs(pixels, width, height);
    return -4;
  }
  return 0;
}

int loadFontAtlas(int id, std::uint8_t** pixels, int* width, int* height) {
  clearOutputs(pixels, width, height);
  const std::uint8_t* data;
  std::size_t size;
  if (findArtwork(id, &data, &size) < 0) return -1;
  return decodeFontAtlas(data, size, pixels, width, height);
}

void premultiplyPixels(std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    unsigned a = p[3];
    // Integer division truncates. For example, colour 200 with alpha 128 gives 25600 / 255 = 100.
    p[0] = static_cast<std::uint8_t>(p[0] * a / 255);
    p[1] = static_cast<std::uint8_t>(p[1] * a / 255);
    p[2] = static_cast<std::uint8_t>(p[2] * a / 255);
  }
}

void maskTexels(std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, p += 4) p[1] = p[2] = p[3] = p[0];
}

void playlistFontTexels(std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    std::uint8_t v = p[0] == 255 ? 255 : 0;
    p[0] = p[1] = p[2] = p[3] = v;
  }
}

void commentFontTexels(std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    if (p[0] == 255) {
      // Only pixels whose first byte is 255 are tinted; the others and every alpha stay as
      // decoded.
      p[0] = 218;
      p[1] = 216;
      p[2] = 208;
    }
  }
}

void stripTexels(std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, p += 4)
    if (p[2] == 255) p[3] = 0;
}
