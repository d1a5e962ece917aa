// The scene set-up in its fixed order. Only the GDI work is here yet; the
// device steps join when the 3D view does, and until then createDevice fails,
// so the program falls back to GDI mode.
#include "gfx/scene.h"

#include <cstdlib>

#include "app/shell_state.h"
#include "gfx/artwork.h"
#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"

namespace {

std::int32_t skinStep() {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  if (loadArtwork(artworkSkin, &pixels, &width, &height) != 0) return -1;
  premultiplyPixels(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::int32_t result = buildSkinSurfaces(pixels, width, height);
  std::free(pixels);
  return result;
}

// A new font record from its atlas; in GDI mode the playlist font also gets its surfaces.
std::int32_t fontStep(CGFont*& font, int artwork, bool gdiSurfaces, void (*setGlyphs)(CGFont*)) {
  delete font;
  font = newFont();
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  if (loadFontAtlas(artwork, &pixels, &width, &height) != 0) return -1;
  font->atlasWidth = width;
  font->atlasHeight = height;
  std::int32_t result =
      gdiSurfaces ? makeSurfacePair(playlistFontDC, playlistFontBitmap, pixels, width, height) : 0;
  std::free(pixels);
  setGlyphs(font);
  return result;
}

std::int32_t stripStep(int artwork, HDC& dc, HBITMAP& bitmap) {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  if (loadArtwork(artwork, &pixels, &width, &height) != 0) return -1;
  std::int32_t result = makeSurfacePair(dc, bitmap, pixels, width, height);
  std::free(pixels);
  return result;
}

}  // namespace

std::int32_t createDevice() { return -1; }

std::int32_t setUpScene() {
  if (skinStep() != 0) return -1;
  if (fontStep(playlistFont, artworkPlaylistFont, gdiMode, setPlaylistGlyphs) != 0) return -1;
  if (fontStep(commentFont, artworkCommentFont, false, setCommentGlyphs) != 0) return -1;
  if (stripStep(artworkWindowButtons, windowButtonsDC, windowButtonsBitmap) != 0) return -1;
  if (stripStep(artworkVolume, volumeDC, volumeBitmap) != 0) return -1;
  if (gdiMode) {
    if (stripStep(artworkTransport, transportDC, transportBitmap) != 0) return -1;
    if (stripStep(artworkRepeat, repeatDC, repeatBitmap) != 0) return -1;
  }
  return 0;
}

void releaseDeviceResources() {}
