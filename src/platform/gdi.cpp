// GDI in memory: 32-bit bitmaps, memory DCs and the three raster operations
// the program blits with. Knows nothing of windows; UpdateLayeredWindow reads
// a DC's pixels through gdiSurfaceOf (gdi_internal.h).
#include "platform/gdi_internal.h"
#include "platform/win32.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

enum : std::int32_t { kindBitmap = 0x424d4150, kindDC = 0x44430000, kindFreed = -1 };

struct Bitmap : HBITMAP__ {
  int width = 0;
  int height = 0;
  std::uint8_t* bits = nullptr;  // width * height * 4 bytes, rows top first
  HDC selectedInto = nullptr;
};

struct DeviceContext : HDC__ {
  Bitmap* bitmap = nullptr;
  bool screen = false;
};

Bitmap* newBitmap(int width, int height) {
  if (width < 0 || height < 0) return nullptr;
  auto* bitmap = new (std::nothrow) Bitmap;
  if (!bitmap) return nullptr;
  bitmap->gdiKind = kindBitmap;
  bitmap->width = width;
  bitmap->height = height;
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  bitmap->bits = new (std::nothrow) std::uint8_t[bytes > 0 ? bytes : 1]();
  if (!bitmap->bits) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

void freeBitmap(Bitmap* bitmap) {
  delete[] bitmap->bits;
  bitmap->gdiKind = kindFreed;
  delete bitmap;
}

Bitmap* asBitmap(HGDIOBJ object) {
  return object && object->gdiKind == kindBitmap ? static_cast<Bitmap*>(static_cast<HBITMAP__*>(object)) : nullptr;
}

DeviceContext* asDC(HDC dc) {
  return dc && dc->gdiKind == kindDC ? static_cast<DeviceContext*>(dc) : nullptr;
}

// A fresh memory DC holds no bitmap: blits into it fail until one is selected.
DeviceContext* newDC(bool screen) {
  auto* dc = new (std::nothrow) DeviceContext;
  if (!dc) return nullptr;
  dc->gdiKind = kindDC;
  dc->screen = screen;
  return dc;
}

}  // namespace

GdiSurface gdiSurfaceOf(HDC dc) {
  DeviceContext* context = asDC(dc);
  if (!context || !context->bitmap) return GdiSurface{};
  return GdiSurface{context->bitmap->bits, context->bitmap->width, context->bitmap->height};
}

HDC GetDC(HWND) { return newDC(true); }

int ReleaseDC(HWND, HDC dc) {
  DeviceContext* context = asDC(dc);
  if (!context || !context->screen) return 0;
  context->gdiKind = kindFreed;
  delete context;
  return 1;
}

HDC CreateCompatibleDC(HDC) { return newDC(false); }

BOOL DeleteDC(HDC dc) {
  DeviceContext* context = asDC(dc);
  if (!context || context->screen) return FALSE;
  // The selected bitmap stays alive; it is the program's to delete.
  if (context->bitmap) context->bitmap->selectedInto = nullptr;
  context->gdiKind = kindFreed;
  delete context;
  return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (!asDC(dc)) return nullptr;
  return newBitmap(width, height);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || bitsPerPixel != 32) return nullptr;
  Bitmap* bitmap = newBitmap(width, height);
  if (bitmap && bits)
    std::memcpy(bitmap->bits, bits, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  return bitmap;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* context = asDC(dc);
  Bitmap* bitmap = asBitmap(object);
  if (!context || context->screen || !bitmap) return nullptr;
  if (bitmap->selectedInto && bitmap->selectedInto != dc) return nullptr;
  Bitmap* previous = context->bitmap;
  if (previous) previous->selectedInto = nullptr;
  context->bitmap = bitmap;
  bitmap->selectedInto = dc;
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  Bitmap* bitmap = asBitmap(object);
  if (!bitmap) return FALSE;
  // Deleting a selected bitmap leaves its DC with nothing to draw into.
  if (DeviceContext* owner = asDC(bitmap->selectedInto)) owner->bitmap = nullptr;
  freeBitmap(bitmap);
  return TRUE;
}

LONG SetBitmapBits(HBITMAP handle, DWORD bytes, const void* bits) {
  Bitmap* bitmap = asBitmap(handle);
  if (!bitmap || !bits) return 0;
  size_t size = static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height) * 4;
  size_t n = std::min(size, static_cast<size_t>(bytes));
  std::memcpy(bitmap->bits, bits, n);
  return static_cast<LONG>(n);
}

LONG GetBitmapBits(HBITMAP handle, LONG bytes, void* bits) {
  Bitmap* bitmap = asBitmap(handle);
  if (!bitmap || !bits || bytes < 0) return 0;
  size_t size = static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height) * 4;
  size_t n = std::min(size, static_cast<size_t>(bytes));
  std::memcpy(bits, bitmap->bits, n);
  return static_cast<LONG>(n);
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rasterOperation) {
  DeviceContext* dst = asDC(destination);
  DeviceContext* src = asDC(source);
  if (!dst || !src || !dst->bitmap || !src->bitmap) return FALSE;
  if (rasterOperation != SRCCOPY && rasterOperation != SRCAND && rasterOperation != SRCPAINT)
    return FALSE;
  const Bitmap& to = *dst->bitmap;
  const Bitmap& from = *src->bitmap;
  // Clip the rectangle to both bitmaps: whatever lies outside either is left out.
  if (x < 0) { width += x; sourceX -= x; x = 0; }
  if (y < 0) { height += y; sourceY -= y; y = 0; }
  if (sourceX < 0) { width += sourceX; x -= sourceX; sourceX = 0; }
  if (sourceY < 0) { height += sourceY; y -= sourceY; sourceY = 0; }
  width = std::min({width, to.width - x, from.width - sourceX});
  height = std::min({height, to.height - y, from.height - sourceY});
  if (width <= 0 || height <= 0) return TRUE;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int row = 0; row < height; ++row) {
    std::uint8_t* d = to.bits + (static_cast<size_t>(y + row) * to.width + x) * 4;
    const std::uint8_t* s = from.bits + (static_cast<size_t>(sourceY + row) * from.width + sourceX) * 4;
    if (rasterOperation == SRCCOPY) {
      std::memmove(d, s, rowBytes);
    } else if (rasterOperation == SRCAND) {
      for (size_t i = 0; i < rowBytes; ++i) d[i] &= s[i];
    } else {
      for (size_t i = 0; i < rowBytes; ++i) d[i] |= s[i];
    }
  }
  return TRUE;
}
