// The visualiser frame.
#include "visual/frame.h"

#include <cstring>

#include "fx/fx.h"
#include "gfx/device_state.h"
#include "gfx/scene.h"
#include "player/player.h"
#include "skin/layout.h"
#include "skin/ui_state.h"
#include "visual/text_layers.h"

namespace {

// A level above the single-precision 0.2, widened, darkens the glass.
constexpr double flashLevel = 0.20000000298023224;
constexpr D3DCOLOR flashFactor = 0x64000000u;
constexpr D3DCOLOR haltFactor = 0x64370000u;
constexpr float buttonStep = 0.2f;  // one transport cell's width in texture units

const float* levelOverride = nullptr;
float spectrumBuffer[spectrumSize];
// A reset or rebuild that failed: retried every frame, which draws nothing until then.
bool rebuildPending = false;

float musicLevel() {
  if (levelOverride) return *levelOverride;
  if (!player) return 0.0f;
  player->spectrum(spectrumBuffer);
  return spectrumLevel(spectrumBuffer);
}

// Releases, resets and builds the scene again; false while that fails.
bool recoverDevice(HRESULT cooperation) {
  releaseDeviceResources();
  if (cooperation == D3DERR_DEVICENOTRESET && FAILED(device->Reset(&presentParams))) return false;
  if (setUpScene() != 0) return false;
  uiState.introPending = true;
  return true;
}

void viewQuad() {
  device->SetFVF(screenFvf);
  device->SetStreamSource(0, viewQuadVB, 0, sizeof(CGScreenVertex));
  device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
}

// Pass A: the stencil becomes 1 wherever the mask's alpha passes 127; the colours stay.
void maskPass() {
  setMaskPassStates(device);
  device->SetTexture(0, maskTexture);
  viewQuad();
}

// Pass B: the skin's screen area inside the glass; and the frame outside it.
// Every later draw up to the frame pass tests the stencil (NOTEQUAL 0) and so
// stays inside the glass: outside it, the skin drawn here is what the frame
// pass would draw, so this one draw without the stencil test does both, and
// is the cheaper for a software rasteriser.
void backgroundPass() {
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTexture(0, skinTexture);
  device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  viewQuad();
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
}

void buttonQuad(CGScreenVertex* v, float left, float right, float u0, float u1, float v0, float v1) {
  const float top = static_cast<float>(transportStrip.top);
  const float bottom = static_cast<float>(transportStrip.top + transportStrip.height);
  v[0] = {left, top, 0.5f, 1.0f, u0, v0};
  v[1] = {right, top, 0.5f, 1.0f, u1, v0};
  v[2] = {right, bottom, 0.5f, 1.0f, u1, v1};
  v[3] = {left, top, 0.5f, 1.0f, u0, v0};
  v[4] = {right, bottom, 0.5f, 1.0f, u1, v1};
  v[5] = {left, bottom, 0.5f, 1.0f, u0, v1};
}

// The lower half of a strip shows under the pointer.
void buttons() {
  void* locked = nullptr;
  if (SUCCEEDED(buttonsVB->Lock(0, 0, &locked, 0)) && locked) {
    CGScreenVertex* v = static_cast<CGScreenVertex*>(locked);
    for (int j = 0; j < 5; ++j) {
      const float left = static_cast<float>(transportStrip.left + transportCell * j);
      const float v0 = uiState.hoverTransport[j] ? 0.5f : 0.0f;
      buttonQuad(v + 6 * j, left, left + static_cast<float>(transportCell), buttonStep * static_cast<float>(j),
                 buttonStep * static_cast<float>(j + 1), v0, v0 + 0.5f);
    }
    const float u0 = repeatOn ? 0.5f : 0.0f, v0 = uiState.hoverRepeat ? 0.5f : 0.0f;
    buttonQuad(v + 30, static_cast<float>(repeatToggle.left),
               static_cast<float>(repeatToggle.left + repeatToggle.width), u0, u0 + 0.5f, v0, v0 + 0.5f);
    buttonsVB->Unlock();
  }
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetFVF(screenFvf);
  device->SetStreamSource(0, buttonsVB, 0, sizeof(CGScreenVertex));
  device->SetTexture(0, transportTexture);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 10);
  device->SetTexture(0, repeatTexture);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 30, 2);
}

// With source colour and destination colour as factors, a flat colour c over
// the glass gives c² + d² per channel.
void shade(D3DCOLOR factor) {
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  device->SetTexture(0, nullptr);
  viewQuad();
}

// Pass G: the skin, opaque, everywhere outside the glass: drawn already by
// pass B. Its states are set all the same; the next frame's mask pass relies
// on them.
void framePass() {
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTexture(0, skinTexture);
  device->SetFVF(screenFvf);
  device->SetStreamSource(0, viewQuadVB, 0, sizeof(CGScreenVertex));
}

}  // namespace

void setMaskPassStates(IDirect3DDevice9* target) {
  target->SetRenderState(D3DRS_ZENABLE, FALSE);
  target->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  target->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  target->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  target->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  target->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  target->SetRenderState(D3DRS_ALPHAREF, 127);
  target->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  target->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  target->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  target->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  target->SetRenderState(D3DRS_LIGHTING, FALSE);
}

void testingSetFrameLevel(const float* level) { levelOverride = level; }

void frame3D(float t) {
  if (uiState.minimised || !device) return;
  const HRESULT cooperation = device->TestCooperativeLevel();
  if (cooperation == D3DERR_DEVICENOTRESET || rebuildPending) {
    rebuildPending = !recoverDevice(cooperation);
    if (rebuildPending) return;
  }
  float level = musicLevel();

  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x00FFFF00u, 1.0f, 0);
  device->BeginScene();
  maskPass();
  backgroundPass();
  runEffectPass(uiState.effectIndex, uiState.introPending, uiState.switchEffect, level, t);

  const bool isHaltedNow = playbackHalted();
  if (isHaltedNow) level = 0.0f;
  drawTextLayers(level, t);
  buttons();

  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR);
  if (static_cast<double>(level) > flashLevel) shade(flashFactor);
  if (isHaltedNow) shade(haltFactor);
  framePass();
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
}
