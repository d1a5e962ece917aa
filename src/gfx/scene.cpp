// The Direct3D device and the scene set-up in its fixed order: projection,
// lights, samplers, then the artwork's surfaces and textures, the fonts, the
// geometry buffers and the six effects. The frame that draws with them is
// the visualiser's.
#include "gfx/scene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/single_precision.h"
#include "fx/fx_list.h"
#include "gfx/artwork.h"
#include "gfx/device_state.h"
#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "gfx/scene_buffers.h"
#include "gfx/screen_state.h"

// Made by createDevice and held until releaseDevice; the device is created through it, and it
// stays set even when both device attempts fail.
IDirect3D9* direct3D = nullptr;
// Filled by createDevice: a windowed back buffer of the view's size in 32-bit ARGB, with a 24-bit
// depth, 8-bit stencil buffer.
D3DPRESENT_PARAMETERS presentParams;
// Set by setUpScene from sceneProjection and handed to the device as its projection transform.
D3DMATRIX projection;
// Every object below starts null; each step releases its old object before making a new one, so a
// second set-up after releaseDeviceResources starts from null pointers.
IDirect3DVertexBuffer9* viewQuadVB = nullptr;
IDirect3DVertexBuffer9* buttonsVB = nullptr;
IDirect3DVertexBuffer9* cubeVB = nullptr;
IDirect3DIndexBuffer9* cubeIB = nullptr;
IDirect3DTexture9* skinTexture = nullptr;
IDirect3DTexture9* maskTexture = nullptr;
IDirect3DTexture9* playlistFontTexture = nullptr;
IDirect3DTexture9* commentFontTexture = nullptr;
IDirect3DTexture9* transportTexture = nullptr;
IDirect3DTexture9* repeatTexture = nullptr;

namespace {

// The size of the skin and the mask, which the view quad lays over the view.
constexpr int skinImageWidth = 640;
constexpr int skinImageHeight = 480;
// Room for 36 screen vertices of six floats (24 bytes each), 864 bytes; buttonsStep only reserves
// it, the frames write it.
constexpr UINT buttonsVBBytes = 36 * sizeof(CGScreenVertex);

// Releases a held COM object and nulls the pointer, so a second call, or a call on an object never
// made, does nothing.
template <typename T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// A dynamic default-pool texture holding the pixels (blue, green, red, alpha
// rows, top first); null when it cannot be made or filled.
IDirect3DTexture9* makeTexture(const std::uint8_t* pixels, int width, int height) {
  IDirect3DTexture9* texture = nullptr;
  // D3DUSAGE_DYNAMIC is what allows the D3DLOCK_DISCARD lock below; a default-pool texture does
  // not survive a device reset, so it must be released before one.
  if (FAILED(device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, D3DUSAGE_DYNAMIC,
                                   D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr)) ||
      !texture)
    return nullptr;
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD)) || !locked.pBits) {
    texture->Release();
    return nullptr;
  }
  // Rows are copied one by one because the locked pitch can be wider than width times 4; a
  // 340-pixel atlas gives 1360 bytes a row at whatever pitch the driver chose.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                pixels + y * row, row);
  texture->UnlockRect(0);
  return texture;
}

// The old texture goes first, so on failure the pointer is null rather than stale; 0 on success,
// -1 otherwise.
std::int32_t replaceTexture(IDirect3DTexture9*& texture, const std::uint8_t* pixels, int width, int height) {
  release(texture);
  texture = makeTexture(pixels, width, height);
  return texture ? 0 : -1;
}

// A directional light, a point light at z 15 reaching 10 units (so only points from z 5 to 25),
// and a white point light at the origin; lighting is switched off in setUpScene right after, so
// they act only while a draw turns it on.
void setLights() {
  D3DLIGHT9 lights[3];
  // Zeroing leaves every unset field at 0, which is what puts the third light at the origin.
  std::memset(lights, 0, sizeof lights);
  lights[0].Type = D3DLIGHT_DIRECTIONAL;
  lights[0].Diffuse = {0.678431f, 0.752941f, 0.737255f, 0.0f};
  lights[0].Direction = {1.0f, 0.0f, 1.0f};
  lights[0].Range = 1000.0f;
  lights[1].Type = D3DLIGHT_POINT;
  lights[1].Diffuse = {0.415686f, 0.466667f, 0.290196f, 0.0f};
  lights[1].Position = {0.0f, 0.0f, 15.0f};
  lights[1].Range = 10.0f;
  // D3D divides by the constant attenuation, so 0.3 makes this light about 3.3 times its colour
  // within its range, while 1.0 below leaves the white light as it is.
  lights[1].Attenuation0 = 0.3f;
  lights[2].Type = D3DLIGHT_POINT;
  lights[2].Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  lights[2].Range = 1000.0f;
  lights[2].Attenuation0 = 1.0f;
  for (DWORD i = 0; i < 3; ++i) {
    device->SetLight(i, &lights[i]);
    device->LightEnable(i, TRUE);
  }
}

void setSamplers() {
  D3DCAPS9 caps;
  std::memset(&caps, 0, sizeof caps);
  device->GetDeviceCaps(&caps);
  // Point sampling takes the nearest texel; when the card does not report point magnification, no
  // filter is set at all.
  const DWORD filter = (caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFPOINT) ? D3DTEXF_POINT : D3DTEXF_NONE;
  // The same filter goes to all eight samplers and to magnification, minification and mip alike.
  for (DWORD sampler = 0; sampler < 8; ++sampler) {
    device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, filter);
    device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, filter);
    device->SetSamplerState(sampler, D3DSAMP_MINFILTER, filter);
    device->SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, 1);
  }
}

// In GDI mode no texture is made and result stays 0, so only the premultiplied GDI surfaces are
// built; the pixels are freed on every path after a successful load.
std::int32_t skinStep() {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  if (loadArtwork(artworkSkin, &pixels, &width, &height) != 0) return -1;
  std::int32_t result = 0;
  // The texture keeps straight alpha; the layered window wants it premultiplied.
  if (!gdiMode) result = replaceTexture(skinTexture, pixels, width, height);
  if (result == 0) {
    premultiplyPixels(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    result = buildSkinSurfaces(pixels, width, height);
  }
  std::free(pixels);
  return result;
}

std::int32_t maskStep() {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  if (loadArtwork(artworkMask, &pixels, &width, &height) != 0) return -1;
  // The mask's pixels are converted in place before the upload; the mask has no GDI form, so
  // setUpScene calls this in 3D mode only.
  maskTexels(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::int32_t result = replaceTexture(maskTexture, pixels, width, height);
  std::free(pixels);
  return result;
}

// The quad is shifted by the view's offset so the skin's view region lands at the view window's
// origin; with viewX 100 and viewY 50 it spans x from -100 to 539 and y from -50 to 430, texture
// coordinates running 0 to 1.
std::int32_t viewQuadStep() {
  release(viewQuadVB);
  const float left = static_cast<float>(-viewX), top = static_cast<float>(-viewY);
  // The right edge stops one pixel short of the skin's width; the bottom does not.
  const float right = static_cast<float>(skinImageWidth - viewX - 1);
  const float bottom = static_cast<float>(skinImageHeight - viewY);
  const CGScreenVertex quad[4] = {{left, top, 0.5f, 1.0f, 0.0f, 0.0f},
                                  {right, top, 0.5f, 1.0f, 1.0f, 0.0f},
                                  {right, bottom, 0.5f, 1.0f, 1.0f, 1.0f},
                                  {left, bottom, 0.5f, 1.0f, 0.0f, 1.0f}};
  // The buffer is exactly the quad's 96 bytes: four pre-transformed corners at depth 0.5.
  viewQuadVB = createFilledVertexBuffer(device, sizeof quad, screenFvf, quad, sizeof quad);
  return viewQuadVB ? 0 : -1;
}

// A new font record from its atlas, with its surfaces: in 3D mode a texture,
// in GDI mode (playlist font only) a bitmap.
std::int32_t fontStep(CGFont*& font, int artwork, void (*setGlyphs)(CGFont*)) {
  // The old record is deleted and a fresh one made before the atlas loads, so a failed load still
  // leaves a new, empty record in place.
  const bool playlist = artwork == artworkPlaylistFont;
  delete font;
  font = newFont();
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  if (loadFontAtlas(artwork, &pixels, &width, &height) != 0) return -1;
  font->atlasWidth = width;
  font->atlasHeight = height;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::int32_t result = 0;
  // setGlyphs fills the glyph table before markBlankGlyphs reads it; markBlankGlyphs sees the
  // pixels after the texel conversion, because that conversion works in place.
  setGlyphs(font);
  if (!gdiMode) {
    if (playlist) {
      playlistFontTexels(pixels, count);
      result = replaceTexture(playlistFontTexture, pixels, width, height);
    } else {
      commentFontTexels(pixels, count);
      result = replaceTexture(commentFontTexture, pixels, width, height);
    }
    markBlankGlyphs(font, pixels, width, height);
  } else if (playlist) {
    result = makeSurfacePair(playlistFontDC, playlistFontBitmap, pixels, width, height);
  }
  std::free(pixels);
  return result;
}

// An empty managed buffer; its contents are written by the frames, not here.
std::int32_t buttonsStep() {
  release(buttonsVB);
  return SUCCEEDED(device->CreateVertexBuffer(buttonsVBBytes, D3DUSAGE_WRITEONLY, screenFvf, D3DPOOL_MANAGED,
                                              &buttonsVB, nullptr)) &&
                 buttonsVB
             ? 0
             : -1;
}

// A GDI device context and bitmap pair, made in both modes, from an artwork image freed once the
// pair is built.
std::int32_t surfaceStep(int artwork, HDC& dc, HBITMAP& bitmap) {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  if (loadArtwork(artwork, &pixels, &width, &height) != 0) return -1;
  std::int32_t result = makeSurfacePair(dc, bitmap, pixels, width, height);
  std::free(pixels);
  return result;
}

// Transport strip and repeat toggle: a texture in 3D mode, a bitmap in GDI mode.
std::int32_t stripStep(int artwork, IDirect3DTexture9*& texture, HDC& dc, HBITMAP& bitmap) {
  if (gdiMode) return surfaceStep(artwork, dc, bitmap);
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  if (loadArtwork(artwork, &pixels, &width, &height) != 0) return -1;
  stripTexels(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::int32_t result = replaceTexture(texture, pixels, width, height);
  std::free(pixels);
  return result;
}

// Both buffers are attempted before the check, so one may stay made when the other fails; either
// way the set-up returns -1 and releaseDeviceResources clears them.
std::int32_t cubeStep() {
  release(cubeVB);
  cubeVB = createFilledVertexBuffer(device, sizeof cubeVertices, colourFvf, cubeVertices, sizeof cubeVertices);
  release(cubeIB);
  cubeIB = createFilledIndexBuffer(device, sizeof cubeIndices, cubeIndices, sizeof cubeIndices);
  return cubeVB && cubeIB ? 0 : -1;
}

}  // namespace

// With tan(pi/12) about 0.268, scale is about 1.866; a 400 by 300 view has aspect 1.333, giving
// _11 about 0.714 and _22 about 1.866.
D3DMATRIX sceneProjection() {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof m);
  const float aspect = static_cast<float>(viewWidth) / static_cast<float>(viewHeight);
  const float halfAngle = static_cast<float>(std::tan(static_cast<double>(singlePi / 12.0f)));
  const float scale = static_cast<float>(0.5 / halfAngle);
  m._11 = aspect / scale;
  m._22 = scale;
  // Near 1 and far 1000 give far/(far-near) = 1000/999, and near times that, negated, for _43; _34
  // = 1 copies z into w for the divide.
  m._33 = 1000.0f / 999.0f;
  m._34 = 1.0f;
  m._43 = -m._33;
  return m;
}

std::int32_t createDevice() {
  // The entry point must have set viewWindow and the view's size first; the back buffer takes that
  // size.
  if (!viewWindow) return -1;
  direct3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!direct3D) return -1;
  std::memset(&presentParams, 0, sizeof presentParams);
  presentParams.BackBufferWidth = static_cast<UINT>(viewWidth);
  presentParams.BackBufferHeight = static_cast<UINT>(viewHeight);
  presentParams.BackBufferFormat = D3DFMT_A8R8G8B8;
  presentParams.BackBufferCount = 1;
  presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
  presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParams.hDeviceWindow = viewWindow;
  presentParams.Windowed = TRUE;
  presentParams.EnableAutoDepthStencil = TRUE;
  presentParams.AutoDepthStencilFormat = D3DFMT_D24S8;
  presentParams.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  // Hardware vertex processing is tried first, then software, both on the HAL device.
  if (SUCCEEDED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, viewWindow,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &presentParams, &device)))
    return 0;
  if (SUCCEEDED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, viewWindow,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, &presentParams, &device)))
    return 0;
  device = nullptr;
  return -1;
}

std::int32_t setUpScene() {
  // GDI mode needs no device; 3D mode without one fails at once.
  const bool threeD = !gdiMode && device;
  if (!gdiMode && !device) return -1;
  if (threeD) {
    projection = sceneProjection();
    device->SetTransform(D3DTS_PROJECTION, &projection);
    setLights();
    device->SetRenderState(D3DRS_AMBIENT, 0x00B4B4B4u);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    setSamplers();
  }
  // Steps run in a fixed order and the first failure ends the set-up, leaving what was made until
  // releaseDeviceResources.
  if (skinStep() != 0) return -1;
  if (threeD && (maskStep() != 0 || viewQuadStep() != 0)) return -1;
  if (fontStep(playlistFont, artworkPlaylistFont, setPlaylistGlyphs) != 0) return -1;
  if (fontStep(commentFont, artworkCommentFont, setCommentGlyphs) != 0) return -1;
  if (threeD && buttonsStep() != 0) return -1;
  if (surfaceStep(artworkWindowButtons, windowButtonsDC, windowButtonsBitmap) != 0) return -1;
  if (surfaceStep(artworkVolume, volumeDC, volumeBitmap) != 0) return -1;
  if (stripStep(artworkTransport, transportTexture, transportDC, transportBitmap) != 0) return -1;
  if (stripStep(artworkRepeat, repeatTexture, repeatDC, repeatBitmap) != 0) return -1;
  // GDI mode stops here: the cube and the effects exist in 3D only.
  if (gdiMode) return 0;
  if (cubeStep() != 0) return -1;
  return createEffects(cubeVB, cubeIB) == 0 ? 0 : -1;
}

// Only the Direct3D buffers and textures this file holds are released; the font records and GDI
// surfaces stay.
void releaseDeviceResources() {
  release(viewQuadVB);
  release(skinTexture);
  release(maskTexture);
  release(commentFontTexture);
  release(playlistFontTexture);
  release(transportTexture);
  release(repeatTexture);
  release(buttonsVB);
  release(cubeVB);
  release(cubeIB);
}

// Both pointers are nulled, so a repeated call does nothing.
void releaseDevice() {
  release(direct3D);
  release(device);
}
