// Straight-alpha BGRA images, the cairo bridge and the file writers.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
  double r, g, b, a;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;  // straight alpha, top row first

  Image() = default;
  Image(int w, int h) : width(w), height(h), bgra(static_cast<size_t>(w) * h * 4, 0) {}
  std::uint8_t* at(int x, int y) { return &bgra[(static_cast<size_t>(y) * width + x) * 4]; }
  const std::uint8_t* at(int x, int y) const {
    return &bgra[(static_cast<size_t>(y) * width + x) * 4];
  }
  void set(int x, int y, int r, int g, int b, int a = 255);
  Image crop(int x, int y, int w, int h) const;
  void paste(const Image& src, int x, int y);
};

// A cairo surface to draw on, and back.
cairo_surface_t* newSurface(int w, int h);
cairo_surface_t* surfaceFrom(const Image& image);
Image imageFrom(cairo_surface_t* surface);

// Deterministic noise in [-1, 1] for a pixel and a seed.
double hashNoise(int x, int y, int seed);

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
// 32-bit TGA, descriptor 0x08, first stored row = top row.
std::vector<std::uint8_t> encodeTga(const Image& image);
// BMP with positive height whose first stored row is the top row.
std::vector<std::uint8_t> encodeBmp24(int w, int h, const std::vector<std::uint8_t>& grey);
std::vector<std::uint8_t> encodeBmp8(int w, int h, const std::vector<std::uint8_t>& indices);
// ICO of 32-bit images.
std::vector<std::uint8_t> encodeIco(const std::vector<Image>& images);
