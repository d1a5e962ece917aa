// What a layered window hands to the display server: the part of a new
// picture that differs from the one already on screen.
#pragma once

#include <cstdint>

#include "platform/gdi_internal.h"

struct ChangedPixels {
  bool any = false;  // false: the screen already shows the picture
  int left = 0, top = 0, width = 0, height = 0;  // bounding box of what differed
  bool alphaChanged = false;                     // some differing pixel changed its alpha
};

// Brings `screen` (ARGB, as the last picture left it) up to `picture`, both
// width x height pixels, copying only the pixels that differ. `written`, when
// not null, holds per picture row the columns written since `screen` was last
// brought up to date, shifted by -writtenX; nothing outside them is compared.
// `shapeAlpha`, when not null, holds one alpha byte per pixel of the last
// picture and is brought up to date with it.
ChangedPixels copyChangedPixels(const std::uint8_t* picture, int pitch, std::uint8_t* screen, int screenPitch,
                                int width, int height, const GdiSpan* written, int writtenX,
                                std::uint8_t* shapeAlpha);

// Records the alpha of pixels [left, right] of one row of ARGB pixels into
// that row's alpha bytes; true when any of them differed.
bool noteAlpha(std::uint8_t* alpha, const std::uint8_t* row, int left, int right);

// Copies the rectangle of `picture` (4 bytes a pixel, window units) whose
// top-left pixel is (left, top) into `screen` enlarged `factor` times: every
// pixel becomes a factor × factor block at (left × factor, top × factor).
void enlargePixels(const std::uint8_t* picture, int pitch, std::uint8_t* screen, int screenPitch, int left, int top,
                   int width, int height, int factor);
