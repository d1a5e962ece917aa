// The layered window's push on SDL2 (UpdateLayeredWindow): a GDI bitmap
// becomes the window's picture and, on a shaped window, its outline. Only the
// part that differs from the picture on screen goes to the display server.
// Above scale 1 the window shows every pixel as a block, picture and outline.
#include "platform/gdi_internal.h"
#include "platform/picture_push.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/window_sdl_internal.h"
#include "platform/window_x11.h"

#include <SDL.h>
#include <SDL_shape.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool failLayeredUpdates = false;

// One push: where the picture is in the source bitmap, the window surface it
// goes to, and what the steps found out on the way.
struct CGLayeredPush {
  HDC sourceDC = nullptr;
  GdiSurface source;
  int sx = 0, sy = 0, width = 0, height = 0;
  const std::uint8_t* first = nullptr;  // the picture's top-left pixel in the bitmap
  int pitch = 0;
  SDL_Surface* surface = nullptr;
  int factor = 1;             // screen pixels to a picture pixel, each way
  bool sinceLast = false;     // the surface holds the last picture: only differences go
  bool alphaBySpans = false;  // the outline's alpha is compared along with the pixels
  bool alphaChanged = false;
  bool unchanged = false;  // the same picture is already on screen
  SDL_Rect dirty{};  // in picture pixels
};

// The part of the source bitmap that becomes the picture; false when it does
// not lie inside the bitmap.
bool findPicture(HWND window, HDC sourceDC, const POINT* sourcePoint, const SIZE* size, CGLayeredPush* push) {
  push->sourceDC = sourceDC;
  push->source = gdiSurfaceOf(sourceDC);
  const GdiSurface& source = push->source;
  push->width = size ? size->cx : window->width;
  push->height = size ? size->cy : window->height;
  push->sx = sourcePoint ? sourcePoint->x : 0;
  push->sy = sourcePoint ? sourcePoint->y : 0;
  if (!source.bits || push->width <= 0 || push->height <= 0 || push->sx < 0 || push->sy < 0 ||
      push->sx + push->width > source.width || push->sy + push->height > source.height)
    return false;
  push->first = source.bits + (static_cast<size_t>(push->sy) * source.width + push->sx) * 4;
  push->pitch = source.width * 4;
  return true;
}

// Sizes and places the window for the picture and finds the surface it goes to.
bool fitWindow(HWND window, const POINT* destination, CGLayeredPush* push) {
  CGLayeredPicture& picture = window->picture;
  const int width = push->width, height = push->height;
  const int factor = push->factor = windowScale.factor;
  if (width != window->width || height != window->height) {
    window->width = width;
    window->height = height;
    if (window->sdl) SDL_SetWindowSize(window->sdl, width * factor, height * factor);
    picture.shapeAlpha.clear();
    picture.pushedSurface = nullptr;
  }
  if (destination && (destination->x != window->x || destination->y != window->y))
    placeWindow(window, destination->x, destination->y);
  createSdlWindow(window);
  if (!window->sdl) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
  if (!surface) return false;
  push->surface = surface;
  // The display server copies every pixel pushed to it, and most of the skin
  // stands still from one picture to the next: push only the rectangle that
  // changed. The surface keeps the whole picture for repaints after exposure.
  push->sinceLast = picture.hasPicture && window->shown && surface == picture.pushedSurface &&
                    surface->format->format == SDL_PIXELFORMAT_ARGB8888 && surface->w == width * factor &&
                    surface->h == height * factor &&
                    (factor == 1 || picture.shown.size() == static_cast<size_t>(width) * height * 4);
  return true;
}

// Reshaping costs milliseconds, so the outline's alpha is remembered and the
// window reshaped only when it changed. Where the picture is compared with the
// one on screen anyway, only the spans that changed need their alpha looked at.
void compareWholeAlpha(CGLayeredPicture& picture, CGLayeredPush* push) {
  const size_t pixels = static_cast<size_t>(push->width) * push->height;
  push->alphaBySpans = picture.shaped && push->sinceLast && picture.shapeAlpha.size() == pixels;
  if (!picture.shaped || push->alphaBySpans) return;
  push->alphaChanged = picture.shapeAlpha.size() != pixels;
  if (push->alphaChanged) picture.shapeAlpha.assign(pixels, 0);
  for (int row = 0; row < push->height; ++row)
    push->alphaChanged |= noteAlpha(&picture.shapeAlpha[static_cast<size_t>(row) * push->width],
                                    push->first + static_cast<size_t>(row) * push->pitch, 0, push->width - 1);
}

// Brings a rectangle of the surface up to the last picture, enlarged.
bool enlarge(const CGLayeredPicture& picture, CGLayeredPush* push, const SDL_Rect& rect) {
  SDL_Surface* surface = push->surface;
  const int factor = push->factor, pitch = push->width * 4;
  const Uint32 format = surface->format->format;
  // These two share the layout of the picture's pixels; another is converted whole.
  if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
    enlargePixels(picture.shown.data(), pitch, static_cast<std::uint8_t*>(surface->pixels), surface->pitch, rect.x,
                  rect.y, rect.w, rect.h, factor);
    return true;
  }
  std::vector<std::uint8_t> whole(static_cast<size_t>(surface->w) * surface->h * 4);
  enlargePixels(picture.shown.data(), pitch, whole.data(), surface->w * 4, 0, 0, push->width, push->height, factor);
  return SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_ARGB8888, whole.data(), surface->w * 4, format,
                           surface->pixels, surface->pitch) == 0;
}

bool copyWhole(CGLayeredPicture& picture, CGLayeredPush* push) {
  SDL_Surface* surface = push->surface;
  push->dirty = {0, 0, push->width, push->height};
  if (push->factor == 1)
    return SDL_ConvertPixels(push->width, push->height, SDL_PIXELFORMAT_ARGB8888, push->first, push->pitch,
                             surface->format->format, surface->pixels, surface->pitch) == 0;
  const size_t row = static_cast<size_t>(push->width) * 4;
  picture.shown.resize(row * push->height);
  for (int y = 0; y < push->height; ++y)
    std::memcpy(&picture.shown[row * y], push->first + static_cast<size_t>(y) * push->pitch, row);
  return enlarge(picture, push, push->dirty);
}

// Brings the window surface up to the picture: what differs since the last
// push, or the whole of it.
bool copyPicture(CGLayeredPicture& picture, CGLayeredPush* push) {
  if (!push->sinceLast) return copyWhole(picture, push);
  const GdiSurface& source = push->source;
  // When the bitmap can tell what was written since its last push, only that is compared.
  const bool bySpans =
      source.changed && source.id == picture.pushedBitmap && source.changesTaken == picture.pushedChanges;
  // At scale 1 the surface holds the last picture; above it, the copy kept of it.
  const bool direct = push->factor == 1;
  std::uint8_t* screen = direct ? static_cast<std::uint8_t*>(push->surface->pixels) : picture.shown.data();
  ChangedPixels changed = copyChangedPixels(
      push->first, push->pitch, screen, direct ? push->surface->pitch : push->width * 4, push->width, push->height, bySpans ? source.changed + push->sy : nullptr, push->sx,
      push->alphaBySpans ? picture.shapeAlpha.data() : nullptr);
  push->alphaChanged |= changed.alphaChanged;
  push->dirty = {0, 0, push->width, push->height};
  if (!changed.any)
    push->unchanged = true;
  else
    push->dirty = {changed.left, changed.top, changed.width, changed.height};
  if (changed.any && !direct && !enlarge(picture, push, push->dirty)) {
    // The kept copy is ahead of the surface now: the next push goes whole.
    picture.pushedSurface = nullptr;
    return false;
  }
  return true;
}

// Cuts the window's outline from the picture's alpha when it changed, or when
// a compositor came or went.
bool reshape(HWND window, CGLayeredPush* push) {
  CGLayeredPicture& picture = window->picture;
  if (!picture.shaped) return true;
  if (++picture.updatesSinceCompositorCheck >= 100 || push->alphaChanged) {
    picture.updatesSinceCompositorCheck = 0;
    // Under a compositor the soft edges blend, so only fully clear pixels are cut away.
    int cutoff = x11CompositorRunning(window->sdl) ? 1 : 128;
    if (cutoff != picture.shapeCutoff) push->alphaChanged = true;
    picture.shapeCutoff = cutoff;
  }
  if (!push->alphaChanged) return true;
  // The outline must be exactly the window's size: above scale 1 it is cut
  // from the enlarged picture, so it is the picture's outline enlarged.
  SDL_Surface* shape = nullptr;
  if (push->factor == 1) {
    shape = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(push->first), push->width, push->height, 32,
                                               push->pitch, SDL_PIXELFORMAT_ARGB8888);
  } else {
    shape = SDL_CreateRGBSurfaceWithFormat(0, push->width * push->factor, push->height * push->factor, 32,
                                           SDL_PIXELFORMAT_ARGB8888);
    if (shape)
      enlargePixels(picture.shown.data(), push->width * 4, static_cast<std::uint8_t*>(shape->pixels), shape->pitch,
                    0, 0, push->width, push->height, push->factor);
  }
  // A failed push leaves the surface ahead of the screen: the next one goes whole.
  picture.pushedSurface = nullptr;
  if (!shape) return false;
  SDL_WindowShapeMode mode;
  mode.mode = ShapeModeBinarizeAlpha;
  mode.parameters.binarizationCutoff = static_cast<Uint8>(picture.shapeCutoff);
  int result = SDL_SetWindowShape(window->sdl, shape, &mode);
  SDL_FreeSurface(shape);
  if (result != 0) return false;
  // The shaper parks a new window off-screen until it has a shape.
  SDL_SetWindowPosition(window->sdl, window->screenX, window->screenY);
  // Should the shaper have replaced the window's surface, fill the new one whole.
  if (SDL_GetWindowSurface(window->sdl) != push->surface) {
    push->surface = SDL_GetWindowSurface(window->sdl);
    if (!push->surface || !copyWhole(picture, push)) return false;
    push->unchanged = false;
  }
  return true;
}

// Shows the window with its first picture and hands the changed rectangle to
// the display server; the bitmap starts recording its changes afresh.
bool present(HWND window, CGLayeredPush* push) {
  CGLayeredPicture& picture = window->picture;
  if (push->unchanged && picture.pushedSurface) {
    picture.pushedBitmap = push->source.id;
    picture.pushedChanges = gdiTakeChanges(push->sourceDC);
    return true;
  }
  if (window->visible && !window->shown) {
    SDL_ShowWindow(window->sdl);
    SDL_SetWindowPosition(window->sdl, window->screenX, window->screenY);
    window->shown = true;
  }
  const int factor = push->factor;
  const SDL_Rect dirty{push->dirty.x * factor, push->dirty.y * factor, push->dirty.w * factor,
                       push->dirty.h * factor};
  if (SDL_UpdateWindowSurfaceRects(window->sdl, &dirty, 1) != 0) {
    picture.pushedSurface = nullptr;
    return false;
  }
  picture.pushedSurface = push->surface;
  picture.pushedBitmap = push->source.id;
  picture.pushedChanges = gdiTakeChanges(push->sourceDC);
  picture.hasPicture = true;
  return true;
}

}  // namespace

BOOL UpdateLayeredWindow(HWND window, HDC, POINT* destination, SIZE* size, HDC sourceDC, POINT* sourcePoint,
                         COLORREF, BLENDFUNCTION*, DWORD flags) {
  if (failLayeredUpdates || !isLive(window) || !layered(window) || !(flags & ULW_ALPHA)) return FALSE;
  CGLayeredPush push;
  if (!findPicture(window, sourceDC, sourcePoint, size, &push) || !fitWindow(window, destination, &push))
    return FALSE;
  compareWholeAlpha(window->picture, &push);
  if (!copyPicture(window->picture, &push) || !reshape(window, &push)) return FALSE;
  return present(window, &push) ? TRUE : FALSE;
}

void testingFailLayeredUpdates(bool fail) { failLayeredUpdates = fail; }
