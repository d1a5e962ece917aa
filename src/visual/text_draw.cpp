// The Direct3D text drawers of the two bitmap fonts.
#include "visual/text_draw.h"

#include <cstring>

#include "core/single_precision.h"
#include "fx/fx_math.h"
#include "gfx/device_state.h"
#include "gfx/fonts.h"
#include "gfx/scene.h"

namespace {

// A glyph starting right of this is past the view and ends the line.
constexpr float lineRightLimit = 600.0f;

// Position and one texture set (D3DFVF_XYZ | D3DFVF_TEX1).
struct CGTexturedVertex {
  float x, y, z;
  float u, v;
};

void lineStates(std::uint32_t colour) {
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, colour);
  // Doubled alpha: a fade shows only once the factor's alpha drops below 128.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetFVF(screenFvf);
}

void waveStates() {
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
}

// Text y counts down the world's height and pen distance becomes depth: every
// glyph lies in the plane x = −14.5.
void waveWorld() {
  const CGAngles angles{-singlePi, singlePi / 2.0f, 0.0f};
  const float position[3] = {-15.0f, 115.0f, 20.0f};
  CGTransform transform;
  setTransform(transform, angles, position, 1.0f);
  D3DMATRIX world;
  toWorldMatrix(transform, world);
  device->SetTransform(D3DTS_WORLD, &world);
}

}  // namespace

CGLineCursor drawTextLine(const char* text, std::int32_t start, std::int32_t end, float x, float y,
                          std::uint32_t colour, std::int32_t fadeLimit) {
  CGLineCursor cursor{start, 0, 0.0f};
  const CGFont* font = playlistFont;
  if (!font || !device) return cursor;
  lineStates(colour);
  float adv = 0.0f;
  std::int32_t alpha = static_cast<std::int32_t>(colour >> 24);
  // Once the fade has taken the alpha to 0 the glyphs change no pixel, nor
  // does a blank glyph (a space) ever; their depth, 0.5 as every line's, lets
  // all later text pass as before, and no later draw of the frame tests
  // depth. They are measured, not drawn.
  bool fadedOut = false;

  // Characters that came back into view on the left when the origin moved right.
  if (start > 0) {
    std::int32_t i = start;
    while (i > 0 && glyphOf(font, text[i - 1]).width <= adv + x) {
      i = i - 1;
      adv = adv - glyphOf(font, text[i]).width;
      cursor.first = i;
      cursor.advance = adv;
    }
  }

  const float atlasW = static_cast<float>(font->atlasWidth);
  const float atlasH = static_cast<float>(font->atlasHeight);
  const float glyphH = static_cast<float>(font->glyphHeight);
  for (std::int32_t i = cursor.first; i < end; ++i) {
    const CGGlyph& g = glyphOf(font, text[i]);
    const float left = x + adv;
    if (left + g.width <= 0.0f) {
      cursor.first = i + 1;
      adv = adv + g.width;
      cursor.advance = adv;
      continue;
    }
    if (left > lineRightLimit) {
      cursor.last = i - 1 < 0 ? 0 : i - 1;
      break;
    }
    // Both texture edges half a texel up and left of the glyph's rectangle.
    const float u0 = (g.x - 0.5f) / atlasW, u1 = (g.x + g.width - 0.5f) / atlasW;
    const float v0 = (g.y - 0.5f) / atlasH, v1 = (g.y + glyphH - 0.5f) / atlasH;
    const CGScreenVertex quad[4] = {{left, y, 0.5f, 0.5f, u0, v0},
                                    {left + g.width, y, 0.5f, 0.5f, u1, v0},
                                    {left + g.width, y + glyphH, 0.5f, 0.5f, u1, v1},
                                    {left, y + glyphH, 0.5f, 0.5f, u0, v1}};
    if (!fadedOut && !g.blank) device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(CGScreenVertex));
    adv = adv + g.width;
    if (adv > static_cast<float>(fadeLimit) && !fadedOut) {
      alpha = alpha + fadeLimit - static_cast<std::int32_t>(adv);
      if (alpha < 0) alpha = 0;
      device->SetRenderState(D3DRS_TEXTUREFACTOR,
                             (static_cast<std::uint32_t>(alpha) << 24) + (colour & 0x00FFFFFFu));
      fadedOut = alpha == 0;
    }
  }
  return cursor;
}

std::int32_t drawWaveText(const char* text, float x, float y, float phase, float divisor, float amplitude) {
  const CGFont* font = commentFont;
  if (!font || !device) return 0;
  waveStates();
  waveWorld();
  const float atlasW = static_cast<float>(font->atlasWidth);
  // The wave's v runs over the atlas height less half a texel.
  const float atlasH = static_cast<float>(font->atlasHeight) - 0.5f;
  const float glyphH = static_cast<float>(font->glyphHeight);
  const std::int32_t length = static_cast<std::int32_t>(std::strlen(text));
  float pen = 0.0f;
  for (std::int32_t i = 0; i < length; ++i) {
    const CGGlyph& g = glyphOf(font, text[i]);
    const float t = static_cast<float>(i) / divisor + phase;
    const float wave = amplitude * sinSingle(t);
    const float left = x + pen, top = y + wave;
    const float u0 = g.x / atlasW, u1 = (g.x + g.width) / atlasW;
    const float v0 = g.y / atlasH, v1 = (g.y + glyphH) / atlasH;
    const CGTexturedVertex quad[4] = {{left, top, 0.5f, u0, v0},
                                      {left + g.width, top, 0.5f, u1, v0},
                                      {left + g.width, top + glyphH, 0.5f, u1, v1},
                                      {left, top + glyphH, 0.5f, u0, v1}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(CGTexturedVertex));
    pen = pen + g.width;
  }
  return 0;
}
