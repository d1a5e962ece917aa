// The GDI surfaces made from the artwork: the composition bitmap that the
// layered skin window shows, the untouched skin, and the control strips.
#pragma once

#include <cstdint>

#include "platform/win32.h"

extern HDC compositionDC;
extern HBITMAP compositionBitmap;
extern HDC skinDC;  // GDI mode only
extern HBITMAP skinBitmap;
extern HDC windowButtonsDC;
extern HBITMAP windowButtonsBitmap;
extern HDC volumeDC;
extern HBITMAP volumeBitmap;
extern HDC playlistFontDC;  // GDI mode only
extern HBITMAP playlistFontBitmap;
extern HDC transportDC;  // GDI mode only
extern HBITMAP transportBitmap;
extern HDC repeatDC;  // GDI mode only
extern HBITMAP repeatBitmap;

// Puts the composition bitmap on screen through the layered main window;
// false when the window could not show it.
bool pushCompositionToWindow();

// Replaces a DC and its bitmap by new ones holding the pixels unchanged
// (4 bytes each); -1 when either cannot be made.
std::int32_t makeSurfacePair(HDC& dc, HBITMAP& bitmap, const std::uint8_t* pixels, int width, int height);
void releaseSurfacePair(HDC& dc, HBITMAP& bitmap);

// The skin step's GDI part, from the premultiplied skin: a new composition DC
// and bitmap holding it, in GDI mode also skinDC, then the first push to the
// window. -1 when a surface cannot be made or the window cannot show it.
std::int32_t buildSkinSurfaces(const std::uint8_t* premultiplied, int width, int height);

// Deletes the bitmap and DC of the window buttons, volume bar, playlist font,
// transport strip and repeat toggle, each bitmap before its DC (shutdown).
void releaseStripSurfaces();
