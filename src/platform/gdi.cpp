// GDI in memory: 32-bit bitmaps, memory DCs and the three raster operations
// the program blits with. Knows nothing of windows; UpdateLayeredWindow reads
// a DC's pixels, and what changed in them, through gdiSurfaceOf and
// gdiTakeChanges (gdi_internal.h).
#include "platform/gdi_internal.h"
#include "platform/win32.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

enum : std::int32_t { kindBitmap = 0x424d4150, kindDC = 0x44430000, kindFreed = -1 };

// A bitmap knows which parts of it were written, so that copying a picture
// over itself frame after frame, and handing it to the display, touch only
// what changed. Its pixels are private: every write goes through this file.
struct Bitmap : HBITMAP__ {
  int width = 0;
  int height = 0;
  std::uint8_t* bits = nullptr;  // width * height * 4 bytes, rows top first
  HDC selectedInto = nullptr;
  std::uint64_t id = 0;          // never reused, unlike addresses
  std::uint64_t version = 0;     // counts writes
  // The pixels equal those of bitmap mirrorId at mirrorVersion outside the
  // diverged spans (0: no such bitmap).
  std::uint64_t mirrorId = 0;
  std::uint64_t mirrorVersion = 0;
  GdiSpan* diverged = nullptr;   // one span per row
  GdiSpan* touched = nullptr;    // one span per row: written since the changes were last taken
  bool touchedAll = true;
  std::uint64_t changesTaken = 0;
};

std::uint64_t lastBitmapId = 0;

void widen(GdiSpan& span, int left, int right) {
  span.left = std::min(span.left, left);
  span.right = std::max(span.right, right);
}

// Rows [y, y + height) were written over columns [x, x + width).
void markWritten(Bitmap& bitmap, int x, int y, int width, int height) {
  ++bitmap.version;
  for (int row = y; row < y + height; ++row) {
    widen(bitmap.diverged[row], x, x + width - 1);
    widen(bitmap.touched[row], x, x + width - 1);
  }
}

void markAllWritten(Bitmap& bitmap) {
  ++bitmap.version;
  bitmap.mirrorId = 0;
  bitmap.touchedAll = true;
}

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
  bitmap->diverged = new (std::nothrow) GdiSpan[height > 0 ? height : 1];
  bitmap->touched = new (std::nothrow) GdiSpan[height > 0 ? height : 1];
  if (!bitmap->bits || !bitmap->diverged || !bitmap->touched) {
    delete[] bitmap->bits;
    delete[] bitmap->diverged;
    delete[] bitmap->touched;
    delete bitmap;
    return nullptr;
  }
  bitmap->id = ++lastBitmapId;
  return bitmap;
}

void freeBitmap(Bitmap* bitmap) {
  delete[] bitmap->bits;
  delete[] bitmap->diverged;
  delete[] bitmap->touched;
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
  const Bitmap& bitmap = *context->bitmap;
  return GdiSurface{bitmap.bits,   bitmap.width,          bitmap.height,
                    bitmap.id,     bitmap.changesTaken,   bitmap.touchedAll ? nullptr : bitmap.touched};
}

std::uint64_t gdiTakeChanges(HDC dc) {
  DeviceContext* context = asDC(dc);
  if (!context || !context->bitmap) return 0;
  Bitmap& bitmap = *context->bitmap;
  std::fill(bitmap.touched, bitmap.touched + bitmap.height, GdiSpan{});
  bitmap.touchedAll = false;
  return ++bitmap.changesTaken;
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
  if (bitmap && bits) {
    std::memcpy(bitmap->bits, bits, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    markAllWritten(*bitmap);
  }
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
  markAllWritten(*bitmap);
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

namespace {

// One row of a raster operation, a pixel (four bytes) at a time: a word per
// step is four times fewer steps than bytes for the many narrow glyph blits.
// Source and destination may be the same bitmap, so rows go through memcpy.
template <typename Op>
void combineRow(std::uint8_t* d, const std::uint8_t* s, int pixels, Op op) {
  for (int i = 0; i < pixels; ++i, d += 4, s += 4) {
    std::uint32_t a, b;
    std::memcpy(&a, d, 4);
    std::memcpy(&b, s, 4);
    a = op(a, b);
    std::memcpy(d, &a, 4);
  }
}

}  // namespace

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rasterOperation) {
  DeviceContext* dst = asDC(destination);
  DeviceContext* src = asDC(source);
  if (!dst || !src || !dst->bitmap || !src->bitmap) return FALSE;
  if (rasterOperation != SRCCOPY && rasterOperation != SRCAND && rasterOperation != SRCPAINT)
    return FALSE;
  Bitmap& to = *dst->bitmap;
  const Bitmap& from = *src->bitmap;
  // Clip the rectangle to both bitmaps: whatever lies outside either is left out.
  if (x < 0) { width += x; sourceX -= x; x = 0; }
  if (y < 0) { height += y; sourceY -= y; y = 0; }
  if (sourceX < 0) { width += sourceX; x -= sourceX; sourceX = 0; }
  if (sourceY < 0) { height += sourceY; y -= sourceY; sourceY = 0; }
  width = std::min({width, to.width - x, from.width - sourceX});
  height = std::min({height, to.height - y, from.height - sourceY});
  if (width <= 0 || height <= 0) return TRUE;

  // A whole picture copied again over a copy of itself: only what was
  // written since needs copying back.
  const bool whole = rasterOperation == SRCCOPY && x == 0 && y == 0 && sourceX == 0 && sourceY == 0 &&
                     width == to.width && height == to.height && width == from.width && height == from.height;
  if (whole && &to == &from) return TRUE;
  if (whole && to.mirrorId == from.id && to.mirrorVersion == from.version) {
    for (int row = 0; row < height; ++row) {
      GdiSpan& span = to.diverged[row];
      if (span.left > span.right) continue;
      const size_t offset = (static_cast<size_t>(row) * to.width + span.left) * 4;
      std::memcpy(to.bits + offset, from.bits + offset, static_cast<size_t>(span.right - span.left + 1) * 4);
      widen(to.touched[row], span.left, span.right);
      span = GdiSpan{};
    }
    ++to.version;
    return TRUE;
  }

  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int row = 0; row < height; ++row) {
    std::uint8_t* d = to.bits + (static_cast<size_t>(y + row) * to.width + x) * 4;
    const std::uint8_t* s = from.bits + (static_cast<size_t>(sourceY + row) * from.width + sourceX) * 4;
    if (rasterOperation == SRCCOPY) {
      std::memmove(d, s, rowBytes);
    } else if (rasterOperation == SRCAND) {
      combineRow(d, s, width, [](std::uint32_t a, std::uint32_t b) { return a & b; });
    } else {
      combineRow(d, s, width, [](std::uint32_t a, std::uint32_t b) { return a | b; });
    }
  }
  if (whole) {
    markAllWritten(to);
    to.mirrorId = from.id;
    to.mirrorVersion = from.version;
    std::fill(to.diverged, to.diverged + to.height, GdiSpan{});
  } else {
    markWritten(to, x, y, width, height);
  }
  return TRUE;
}
