// Pixel helpers, the cairo bridge and the TGA, BMP and ICO writers.
#include "image.h"

#include <cmath>
#include <cstdio>

// Coordinates outside the image are ignored; channels are stored in B, G, R, A order.
void Image::set(int x, int y, int r, int g, int b, int a) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t* p = at(x, y);
  p[0] = static_cast<std::uint8_t>(b);
  p[1] = static_cast<std::uint8_t>(g);
  p[2] = static_cast<std::uint8_t>(r);
  p[3] = static_cast<std::uint8_t>(a);
}

// The source rectangle must lie inside the image; pixels are copied with their alpha and no
// blending.
Image Image::crop(int x, int y, int w, int h) const {
  Image out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const std::uint8_t* s = at(x + i, y + j);
      std::uint8_t* d = out.at(i, j);
      for (int k = 0; k < 4; ++k) d[k] = s[k];
    }
  return out;
}

// Overwrites the target pixels, alpha included, with no blending; the pasted area must fit inside
// this image.
void Image::paste(const Image& src, int x, int y) {
  for (int j = 0; j < src.height; ++j)
    for (int i = 0; i < src.width; ++i) {
      const std::uint8_t* s = src.at(i, j);
      std::uint8_t* d = at(x + i, y + j);
      for (int k = 0; k < 4; ++k) d[k] = s[k];
    }
}

cairo_surface_t* newSurface(int w, int h) {
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

// Cairo ARGB32 holds premultiplied colour, so each channel is scaled by alpha with rounding: 200
// at alpha 128 gives (25600 + 127) / 255 = 100. The flush comes before the direct writes and
// mark_dirty after them.
cairo_surface_t* surfaceFrom(const Image& image) {
  cairo_surface_t* s = newSurface(image.width, image.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.at(x, y);
      unsigned a = p[3];
      unsigned r = (p[2] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[0] * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// Undoes premultiplication with rounding by a / 2 and a clamp at 255; 100 at alpha 128 returns
// (25500 + 64) / 128 = 199. Alpha 0 becomes transparent black.
Image imageFrom(cairo_surface_t* s) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  Image out(w, h);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = row[x];
      unsigned a = v >> 24;
      unsigned r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
      if (a == 0) {
        out.set(x, y, 0, 0, 0, 0);
      } else {
        auto un = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
        out.set(x, y, static_cast<int>(un(r)), static_cast<int>(un(g)), static_cast<int>(un(b)),
                static_cast<int>(a));
      }
    }
  }
  return out;
}

// Hashes the coordinates and seed in wrapping 32-bit unsigned arithmetic, then maps the low 16
// bits onto [−1, 1]: 0 gives −1 and 65535 gives 1.
double hashNoise(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffff) / 32767.5 - 1.0;
}

// Returns false when the file can't be opened, the write is short or closing fails; the file is
// closed even after a short write.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

namespace {

// Little-endian, low byte first.
void put16(std::vector<std::uint8_t>& v, unsigned x) {
  v.push_back(x & 255);
  v.push_back((x >> 8) & 255);
}

void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  put16(v, x & 0xffff);
  put16(v, x >> 16);
}

void bmpHeaders(std::vector<std::uint8_t>& v, int w, int h, int depth, int paletteEntries) {
  // Rows are padded to 4 bytes: 5 pixels at 24 bits is 15 bytes, stored as 16.
  std::uint32_t rowBytes = ((w * depth / 8) + 3) & ~3u;
  std::uint32_t imageBytes = rowBytes * h;
  // 14-byte file header plus 40-byte info header plus 4 bytes per palette entry.
  std::uint32_t offset = 14 + 40 + paletteEntries * 4;
  v.push_back('B');
  v.push_back('M');
  put32(v, offset + imageBytes);
  put32(v, 0);
  put32(v, offset);
  put32(v, 40);
  put32(v, w);
  put32(v, h);
  put16(v, 1);
  put16(v, depth);
  put32(v, 0);
  put32(v, imageBytes);
  // 2835 pixels per metre is about 72 dpi in both directions.
  put32(v, 2835);
  put32(v, 2835);
  put32(v, paletteEntries);
  put32(v, 0);
}

}  // namespace

// Uncompressed true-colour header (type 2), 32 bits per pixel, with descriptor 0x08 for 8 alpha
// bits; the BGRA buffer goes out as it is.
std::vector<std::uint8_t> encodeTga(const Image& image) {
  std::vector<std::uint8_t> v = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put16(v, image.width);
  put16(v, image.height);
  v.push_back(32);
  v.push_back(0x08);
  v.insert(v.end(), image.bgra.begin(), image.bgra.end());
  return v;
}

std::vector<std::uint8_t> encodeBmp24(int w, int h, const std::vector<std::uint8_t>& grey) {
  std::vector<std::uint8_t> v;
  bmpHeaders(v, w, h, 24, 0);
  for (int y = 0; y < h; ++y) {
    int n = 0;
    for (int x = 0; x < w; ++x, n += 3)
      for (int k = 0; k < 3; ++k) v.push_back(grey[static_cast<size_t>(y) * w + x]);
    for (; n % 4; ++n) v.push_back(0);
  }
  return v;
}

std::vector<std::uint8_t> encodeBmp8(int w, int h, const std::vector<std::uint8_t>& indices) {
  std::vector<std::uint8_t> v;
  bmpHeaders(v, w, h, 8, 256);
  // A grey ramp with the usual bright colours at the top: 249 red, 250 green,
  // 251 yellow, 252 blue, 253 magenta, 254 cyan, 255 white.
  for (int i = 0; i < 256; ++i) {
    // Indices 0–248 form a grey ramp, with 248 reaching 255; 249 and above take the fixed colours
    // below.
    int r = i * 255 / 248, g = r, b = r;
    static const int top[7][3] = {{255, 0, 0},   {0, 255, 0},   {255, 255, 0},  {0, 0, 255},
                                  {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    if (i >= 249) r = top[i - 249][0], g = top[i - 249][1], b = top[i - 249][2];
    v.push_back(b);
    v.push_back(g);
    v.push_back(r);
    v.push_back(0);
  }
  for (int y = 0; y < h; ++y) {
    int n = 0;
    for (int x = 0; x < w; ++x, ++n) v.push_back(indices[static_cast<size_t>(y) * w + x]);
    for (; n % 4; ++n) v.push_back(0);
  }
  return v;
}

// An icon directory (reserved 0, type 1, count), then one 40-byte bitmap header per image with
// doubled height for colour plus mask.
std::vector<std::uint8_t> encodeIco(const std::vector<Image>& images) {
  std::vector<std::uint8_t> v;
  put16(v, 0);
  put16(v, 1);
  put16(v, images.size());
  std::vector<std::vector<std::uint8_t>> blobs;
  for (const Image& im : images) {
    std::vector<std::uint8_t> b;
    put32(b, 40);
    put32(b, im.width);
    put32(b, im.height * 2);
    put16(b, 1);
    put16(b, 32);
    put32(b, 0);
    // The AND mask is one bit per pixel, padded to 32 bits per row: a 48-pixel row needs 8 bytes.
    int maskRow = ((im.width + 31) / 32) * 4;
    put32(b, im.width * im.height * 4 + maskRow * im.height);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    // Icon rows are stored bottom-up, then an all-clear AND mask.
    for (int y = im.height - 1; y >= 0; --y)
      for (int x = 0; x < im.width; ++x)
        for (int k = 0; k < 4; ++k) b.push_back(im.at(x, y)[k]);
    b.insert(b.end(), static_cast<size_t>(maskRow) * im.height, 0);
    blobs.push_back(b);
  }
  // Image data starts after the 6-byte header and 16 bytes per directory entry; each entry's
  // offset is the previous one plus its blob's size.
  std::uint32_t offset = 6 + 16 * images.size();
  for (size_t i = 0; i < images.size(); ++i) {
    // A size of 256 or more is stored as 0 in the one-byte field.
    v.push_back(images[i].width >= 256 ? 0 : images[i].width);
    v.push_back(images[i].height >= 256 ? 0 : images[i].height);
    v.push_back(0);
    v.push_back(0);
    put16(v, 1);
    put16(v, 32);
    put32(v, blobs[i].size());
    put32(v, offset);
    offset += blobs[i].size();
  }
  for (auto& b : blobs) v.insert(v.end(), b.begin(), b.end());
  return v;
}
