// Decodes the built-in artwork (TGA images and BMP font atlases) into pixel
// buffers and converts them for their surfaces; creating the GDI bitmaps and
// Direct3D textures from those buffers is the scene set-up's business.
#pragma once

#include <cstddef>
#include <cstdint>

// Resource ids of the artwork.
constexpr int artworkSkin = 110;
constexpr int artworkTransport = 111;
constexpr int artworkPlaylistFont = 112;
constexpr int artworkCommentFont = 113;
constexpr int artworkMask = 114;
constexpr int artworkWindowButtons = 115;
constexpr int artworkRepeat = 116;
constexpr int artworkVolume = 117;
constexpr int iconLarge = 107;
constexpr int iconSmall = 108;

// Every decoder returns 0 or a negative failure and hands out one heap block
// (free it with std::free) of width × height pixels, 4 bytes each (blue,
// green, red, alpha), the first stored row first. On failure *pixels is null.

// Uncompressed true-colour TGA of 24 or 32 bits; −4 for any other header or
// for data shorter than the header promises. The bytes are copied unchanged,
// so a 24-bit image gives 3 bytes per pixel (*bitsPerPixel tells which).
int decodeTga(const std::uint8_t* data, std::size_t size, std::uint8_t** pixels, int* width,
              int* height, int* bitsPerPixel = nullptr);

// 8- or 24-bit uncompressed BMP; each pixel is classified by its first byte:
// 0 opaque black, 255 opaque white, anything else transparent white. −4 for
// another depth, non-positive sizes, or pixel rows running past the end.
int decodeFontAtlas(const std::uint8_t* data, std::size_t size, std::uint8_t** pixels, int* width,
                    int* height);

// The bytes of a "BINARYDATA" resource of the executable; −1 when it is missing.
int findArtwork(int id, const std::uint8_t** data, std::size_t* size);

// A 32-bit TGA resource: −1 when missing, −4 when rejected (every build step
// reads 4 bytes per pixel, so 24-bit images are rejected here too).
int loadArtwork(int id, std::uint8_t** pixels, int* width, int* height);

// A font atlas resource through decodeFontAtlas.
int loadFontAtlas(int id, std::uint8_t** pixels, int* width, int* height);

// Conversions of decoded buffers of `count` pixels, in place.
// Skin for the layered window: colours × alpha / 255, truncated.
void premultiplyPixels(std::uint8_t* pixels, std::size_t count);
// Mask texture: the grey level (first byte) in all four channels.
void maskTexels(std::uint8_t* pixels, std::size_t count);
// Playlist font texture: white where the first byte is 255, else all 0.
void playlistFontTexels(std::uint8_t* pixels, std::size_t count);
// Comment font texture: glyph bodies tinted (red 208, green 216, blue 218).
void commentFontTexels(std::uint8_t* pixels, std::size_t count);
// Transport and repeat textures: alpha 0 wherever red is 255.
void stripTexels(std::uint8_t* pixels, std::size_t count);
