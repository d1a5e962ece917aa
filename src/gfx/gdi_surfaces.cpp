// GDI surfaces from decoded artwork: memory DCs with one bitmap each, kept
// selected for the whole run.
#include "gfx/gdi_surfaces.h"

#include "gfx/screen_state.h"

HDC compositionDC = nullptr;
HBITMAP compositionBitmap = nullptr;
HDC skinDC = nullptr;
HBITMAP skinBitmap = nullptr;
HDC windowButtonsDC = nullptr;
HBITMAP windowButtonsBitmap = nullptr;
HDC volumeDC = nullptr;
HBITMAP volumeBitmap = nullptr;
HDC playlistFontDC = nullptr;
HBITMAP playlistFontBitmap = nullptr;
HDC transportDC = nullptr;
HBITMAP transportBitmap = nullptr;
HDC repeatDC = nullptr;
HBITMAP repeatBitmap = nullptr;

void releaseSurfacePair(HDC& dc, HBITMAP& bitmap) {
  // The bitmap is deleted before its DC. Both handles are reset, so a second call, or a call on
  // empty handles, does nothing.
  if (bitmap) DeleteObject(bitmap);
  bitmap = nullptr;
  if (dc) DeleteDC(dc);
  dc = nullptr;
}

std::int32_t makeSurfacePair(HDC& dc, HBITMAP& bitmap, const std::uint8_t* pixels, int width, int height) {
  releaseSurfacePair(dc, bitmap);
  // The memory DC is made compatible with the screen, and the screen DC is released at once.
  HDC screen = GetDC(nullptr);
  dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  bitmap = CreateBitmap(width, height, 1, 32, pixels);
  if (!dc || !bitmap) return -1;
  // The bitmap stays selected for the DC's lifetime; the DC's previous bitmap is not kept.
  SelectObject(dc, bitmap);
  return 0;
}

bool pushCompositionToWindow() {
  HDC screen = GetDC(nullptr);
  RECT rect;
  // The window's own size is pushed, read from the composition starting at its top-left corner.
  GetWindowRect(mainWindow, &rect);
  POINT destination{rect.left, rect.top};
  SIZE size{rect.right - rect.left, rect.bottom - rect.top};
  POINT origin{0, 0};
  // AC_SRC_ALPHA with constant alpha 255 uses each pixel's own alpha, and UpdateLayeredWindow
  // expects that alpha to be premultiplied into the colours.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  BOOL shown = UpdateLayeredWindow(mainWindow, screen, &destination, &size, compositionDC, &origin, 0, &blend,
                                   ULW_ALPHA);
  ReleaseDC(nullptr, screen);
  return shown != FALSE;
}

std::int32_t buildSkinSurfaces(const std::uint8_t* premultiplied, int width, int height) {
  if (compositionDC) DeleteDC(compositionDC);
  compositionDC = nullptr;
  if (compositionBitmap) DeleteObject(compositionBitmap);
  compositionBitmap = nullptr;
  HDC screen = GetDC(nullptr);
  compositionDC = CreateCompatibleDC(screen);
  // The composition is always 640×480 whatever the skin size, and it is compatible with the
  // screen.
  compositionBitmap = CreateCompatibleBitmap(screen, 640, 480);
  ReleaseDC(nullptr, screen);
  if (!compositionDC || !compositionBitmap) return -1;
  SelectObject(compositionDC, compositionBitmap);
  // The untouched skin copy is made only in GDI mode.
  if (gdiMode && makeSurfacePair(skinDC, skinBitmap, premultiplied, width, height) != 0) return -1;
  // width × height × 4 bytes of the skin are copied into the composition, row data as stored.
  SetBitmapBits(compositionBitmap, static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4, premultiplied);
  return pushCompositionToWindow() ? 0 : -1;
}

void releaseStripSurfaces() {
  releaseSurfacePair(windowButtonsDC, windowButtonsBitmap);
  releaseSurfacePair(volumeDC, volumeBitmap);
  releaseSurfacePair(playlistFontDC, playlistFontBitmap);
  releaseSurfacePair(transportDC, transportBitmap);
  releaseSurfacePair(repeatDC, repeatBitmap);
}
