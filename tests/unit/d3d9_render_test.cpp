// Rendering of the 3D device read back pixel by pixel; every expected value is
// worked out by hand from the combiner, blend, test and lighting rules.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "d3d9_fixture.h"

namespace {

// Rounded product of two channel values on the 0–255 scale: mul(0x80, 0x80) = round(16384 / 255) =
// 64.
int mul(int a, int b) { return static_cast<int>(std::lround(a * b / 255.0)); }
// Rounds to the nearest integer and takes anything at or above 255 as 255: sat(2.0 × 0x80 × 0x40 /
// 255) = sat(64.25) = 64.
int sat(double v) { return v >= 255.0 ? 255 : static_cast<int>(std::lround(v)); }

class D3d9Render : public D3d9Fixture {};

// ---- texture stages ----

struct StageCase {
  const char* name;
  // Stage 0 states, applied only when defaults is false.
  DWORD colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
  bool defaults;  // leave stage 0 as the device starts
  bool bindTexture;
  // factor goes to D3DRS_TEXTUREFACTOR, diffuse to every vertex of the quad.
  D3DCOLOR factor, diffuse;
  CGPixel want;
};

constexpr D3DCOLOR kTexel = 0x804080C0u;  // alpha 128, red 64, green 128, blue 192

TEST_F(D3d9Render, TextureStageCombinerTable) {
  // In "defaults" red is mul(0x40, 0xFF) = 64, green mul(0x80, 0x80) = 64 and blue 0 from the
  // diffuse; without a texture the expected result is the diffuse colour with alpha 0xFF, so an
  // unbound texture argument counts as opaque white. In "modulate4x" red is 4 × 0x30 = 192, while
  // green 4 × 0x50 = 320 and blue 4 × 0x80 both clip to 255.
  const StageCase cases[] = {
      // The default stage: texture colour times diffuse, but the texture's alpha alone.
      {"defaults", 0, 0, 0, 0, 0, 0, true, true, 0xFFFFFFFFu, 0x40FF8000u,
       {0x80, mul(0x40, 0xFF), mul(0x80, 0x80), 0}},
      {"defaults without texture", 0, 0, 0, 0, 0, 0, true, false, 0xFFFFFFFFu, 0x40FF8000u, {0xFF, 0xFF, 0x80, 0}},
      {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, false,
       true, 0xFFFFFFFFu, 0xFF102030u, {0x80, 0x40, 0x80, 0xC0}},
      {"select diffuse over a texture", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, false,
       true, 0xFFFFFFFFu, 0x33102030u, {0x33, 0x10, 0x20, 0x30}},
      {"select arg2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       false, true, 0xFFFFFFFFu, 0x33102030u, {0x33, 0x10, 0x20, 0x30}},
      // The flash: factor only, no texture bound.
      {"factor without texture", D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0, false, false,
       0x64370000u, 0xFFFFFFFFu, {0x64, 0x37, 0, 0}},
      // Text lines: colour texture × factor, alpha doubled and saturated.
      {"text, factor alpha 255", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE2X, D3DTA_TEXTURE,
       D3DTA_TFACTOR, false, true, 0xFFC6CED0u, 0xFFFFFFFFu,
       {sat(2.0 * 0x80 * 0xFF / 255), mul(0x40, 0xC6), mul(0x80, 0xCE), mul(0xC0, 0xD0)}},
      {"text, factor alpha 64", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE2X, D3DTA_TEXTURE,
       D3DTA_TFACTOR, false, true, 0x40FFFFFFu, 0xFFFFFFFFu, {sat(2.0 * 0x80 * 0x40 / 255), 0x40, 0x80, 0xC0}},
      {"modulate2x diffuse and factor", D3DTOP_MODULATE2X, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_SELECTARG1,
       D3DTA_DIFFUSE, 0, false, false, 0x00000032u, 0x80C0C0C0u,
       {0x80, 0, 0, sat(2.0 * 0xC0 * 0x32 / 255)}},
      // 0.75 × 0.75 × 2 passes 1 and saturates.
      {"modulate2x saturates", D3DTOP_MODULATE2X, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0,
       false, false, 0xFFC0C0C0u, 0xFFC0C0C0u, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"modulate4x", D3DTOP_MODULATE4X, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, false, false,
       0xB4FFFFFFu, 0xFF305080u, {0xFF, sat(4.0 * 0x30), sat(4.0 * 0x50), 0xFF}},
  };
  for (const StageCase& c : cases) {
    // A fresh device each time, so that "defaults" really are the creation state.
    open(8, 8);
    // A 4 × 4 texture all of kTexel, so the sampled value does not depend on filtering.
    IDirect3DTexture9* tex = c.bindTexture ? texture(4, 4, [](int, int) { return kTexel; }) : nullptr;
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, c.factor);
    // Skipping these leaves the stage states the device was created with, which the "defaults"
    // rows check.
    if (!c.defaults) {
      device->SetTextureStageState(0, D3DTSS_COLOROP, c.colourOp);
      device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colourArg1);
      device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colourArg2);
      device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
      device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
      device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
    }
    device->SetTexture(0, tex);
    fullQuad(c.diffuse);
    read();
    // Tolerance 1 allows for rounding in the combiner; (3, 3) lies inside the 8 × 8 quad.
    expectNear(at(3, 3), c.want, 1, c.name);
    // Unbound before release, so the texture is no longer bound when the next open() closes the
    // device.
    device->SetTexture(0, nullptr);
    if (tex) tex->Release();
  }
}

// ---- samplers ----

// A black and a white texel stretched over the view: nearest sampling (also
// for "none", which the scene asks for on devices without point filtering)
// keeps the edge hard, linear sampling blends across it.
TEST_F(D3d9Render, SamplerFiltersAndAddressing) {
  // The device is not reopened between cases, so every sampler state that varies is set each time.
  // With u1 = 2, x = 7 has u = 0.875 and takes the white texel, while x = 9 has u = 1.125, which
  // WRAP brings back to 0.125 (black) and CLAMP holds at the white edge.
  const struct {
    DWORD filter, address;
    float u1;
    int green[3];  // at x = 1, 7 and 9, where u = x / 16 × u1
  } cases[] = {{D3DTEXF_POINT, D3DTADDRESS_WRAP, 1, {0, 0, 255}},
               {D3DTEXF_NONE, D3DTADDRESS_WRAP, 1, {0, 0, 255}},
               // Texel centres at u = 0.25 and 0.75: x = 7 lies 0.375 of the way, x = 9 0.625.
               {D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 1, {0, 96, 159}},
               {D3DTEXF_POINT, D3DTADDRESS_WRAP, 2, {0, 255, 0}},
               {D3DTEXF_POINT, D3DTADDRESS_CLAMP, 2, {0, 255, 255}}};
  // Two opaque texels, black at x 0 and white at x 1.
  IDirect3DTexture9* t = texture(2, 1, [](int x, int) { return x ? 0xFFFFFFFFu : 0xFF000000u; });
  for (const auto& c : cases) {
    clear(0xFF000000u);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTexture(0, t);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
    // u runs from 0 to u1 across the 16 pixels, so u1 = 2 makes the sampler wrap or clamp past the
    // texture's right edge.
    quad(0, 0, 16, 16, 0xFFFFFFFFu, 0.5f, 0, 0, c.u1, 1);
    read();
    const int xs[3] = {1, 7, 9};
    // Only green is checked; black and white texels give equal red, green and blue.
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(at(xs[i], 8).g, c.green[i], 2)
          << "filter " << c.filter << " address " << c.address << " u up to " << c.u1 << " at x " << xs[i];
  }
  device->SetTexture(0, nullptr);
  t->Release();
}

// ---- blending ----

struct BlendCase {
  const char* name;
  bool enable;
  DWORD src, dst;
  D3DCOLOR source, destination;
  CGPixel want;
};

TEST_F(D3d9Render, BlendTable) {
  // d is the colour the clear puts in the buffer, s the colour drawn over it.
  const D3DCOLOR d = 0xFF804020u, s = 0x80FF0060u;
  // Source-over for one channel: red is over(0xFF, 0x80, 0x80) = 128 + 63.75 → 192, alpha
  // over(0x80, 0x80, 0xFF) = 64.25 + 127 → 191.
  const auto over = [](int sc, int sa, int dc) { return sat(sc * sa / 255.0 + dc * (255 - sa) / 255.0); };
  // For "source colour, destination colour" each channel is s × s + d × d: alpha 39 + 255
  // saturates to 255, and red mul(0x37, 0x37) = 12 plus mul(0x80, 0x80) = 64 gives 76. "one, one"
  // adds straight: blue 0x60 + 0x20 = 0x80, red 0xFF + 0x80 clips to 0xFF.
  const BlendCase cases[] = {
      {"off", false, D3DBLEND_ONE, D3DBLEND_ZERO, s, d, pixelOf(s)},
      {"source over", true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, s, d,
       {over(0x80, 0x80, 0xFF), over(0xFF, 0x80, 0x80), over(0x00, 0x80, 0x40), over(0x60, 0x80, 0x20)}},
      // The stencil pass keeps the colour buffer as it is.
      {"zero, one", true, D3DBLEND_ZERO, D3DBLEND_ONE, s, d, pixelOf(d)},
      // The flash and tint: source² + destination².
      {"source colour, destination colour", true, D3DBLEND_SRCCOLOR, D3DBLEND_DESTCOLOR, 0x64370000u, d,
       {sat(mul(0x64, 0x64) + mul(0xFF, 0xFF)), sat(mul(0x37, 0x37) + mul(0x80, 0x80)), mul(0x40, 0x40),
        mul(0x20, 0x20)}},
      {"one, one saturates", true, D3DBLEND_ONE, D3DBLEND_ONE, s, d, {0xFF, 0xFF, 0x40, 0x80}},
  };
  for (const BlendCase& c : cases) {
    // The clear writes the destination colour directly; plainStates follows because the same
    // device carries states over from the case before.
    clear(c.destination);
    plainStates();
    // With blending off, the src and dst factors set below have no effect and the source shows as
    // it is.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.enable);
    device->SetRenderState(D3DRS_SRCBLEND, c.src);
    device->SetRenderState(D3DRS_DESTBLEND, c.dst);
    fullQuad(c.source);
    read();
    expectNear(at(5, 5), c.want, 1, c.name);
  }
}

// ---- alpha test ----

TEST_F(D3d9Render, AlphaTestRejects127AndPasses128) {
  // The reference is 127 throughout: GREATER rejects 126 and 127 and keeps 128 and 255, EQUAL
  // keeps only 127, LESSEQUAL rejects 128.
  const struct {
    int alpha;
    DWORD func;
    bool drawn;
  } cases[] = {{126, D3DCMP_GREATER, false}, {127, D3DCMP_GREATER, false}, {128, D3DCMP_GREATER, true},
               {255, D3DCMP_GREATER, true},  {127, D3DCMP_EQUAL, true},    {128, D3DCMP_LESSEQUAL, false}};
  for (const auto& c : cases) {
    clear(0xFF000000u);
    plainStates();
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 127);
    device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
    fullQuad(D3DCOLOR_ARGB(c.alpha, 0, 255, 0));
    read();
    // The quad is pure green on a black clear, so green 255 means drawn and 0 rejected.
    EXPECT_EQ(at(2, 2).g, c.drawn ? 255 : 0) << "alpha " << c.alpha << " func " << c.func;
  }
}

// ---- stencil ----

// The glass mask: a texture whose alpha decides, through the alpha test, where
// the stencil becomes 1; then EQUAL and NOTEQUAL 0 draw outside and inside.
TEST_F(D3d9Render, StencilMaskFromTextureAlpha) {
  // Left half opaque white, right half alpha 0x7F; the checks below expect the stencil to become 1
  // only on the left.
  IDirect3DTexture9* mask = texture(16, 16, [](int x, int) { return x < 8 ? 0xFFFFFFFFu : 0x7F7F7F7Fu; });
  clear(0xFF102030u);
  // The checks below expect this pass to write stencil only, leaving the colour at the clear
  // colour.
  setMaskPassStates(device);
  device->SetTexture(0, mask);
  fullQuad(0xFFFFFFFFu);
  std::vector<unsigned char> stencil(16 * 16);
  // The stencil comes back one byte a pixel, row-major over 16 × 16; row 5 is checked.
  ASSERT_TRUE(testingReadStencil(device, stencil.data()));
  read();
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(stencil[5 * 16 + x], x < 8 ? 1 : 0) << "stencil at x " << x;
    EXPECT_EQ(colourAt(x, 5), 0xFF102030u) << "colour untouched at x " << x;
  }

  device->SetTexture(0, nullptr);
  // Alpha test and blending off and STENCILPASS KEEP, so the next two draws read the mask without
  // changing it; stencil enable and reference are not set here and stay as setMaskPassStates left
  // them.
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  // NOTEQUAL draws red where the stencil differs from the reference, which by the checks below is
  // the left half the mask set to 1.
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
  fullQuad(0xFFFF0000u);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  // Top half only: EQUAL draws blue on the right top, the left fails and stays red, and the bottom
  // right keeps the clear colour.
  quad(0, 0, 16, 8, 0xFF0000FFu);
  read();
  // Alpha is masked off, so only the colour channels are compared.
  EXPECT_EQ(colourAt(3, 3) & 0xFFFFFF, 0xFF0000u) << "inside: the glass draw";
  EXPECT_EQ(colourAt(12, 3) & 0xFFFFFF, 0x0000FFu) << "outside, top half: the frame draw";
  EXPECT_EQ(colourAt(12, 12) & 0xFFFFFF, 0x102030u) << "outside, bottom half: untouched";
  mask->Release();
}

// The device keeps a stencil-only draw's outcome from one clear to the next;
// guards against a kept stencil outliving a change to the mask or the clear.
TEST_F(D3d9Render, AStencilMaskDrawnAgainIsKeptAndAChangedOneReplacesIt) {
  // Both masks have alpha 0xFF on the left and 0 on the right; wide switches at x 8, narrow at x
  // 4.
  IDirect3DTexture9* wide = texture(16, 16, [](int x, int) { return x < 8 ? 0xFFFFFFFFu : 0x00000000u; });
  IDirect3DTexture9* narrow = texture(16, 16, [](int x, int) { return x < 4 ? 0xFFFFFFFFu : 0x00000000u; });
  struct Row {
    const char* what;
    IDirect3DTexture9* mask;  // null: no mask draw after the clear
    float bottom;             // of the mask's quad
    DWORD cleared;
    unsigned char at2, at6, at12, below;  // stencil at x 2, 6, 12 in row 3, and at x 2 in row 12
  };
  // The expected values show the mask pass raising the cleared stencil by one: 0 becomes 1, and
  // with a clear of 5 it becomes 6. "a smaller quad" stops at y 8, so row 12 keeps the clear
  // value; narrow leaves x 6 at the clear; "no mask" leaves every pixel at it.
  const Row rows[] = {
      {"first mask", wide, 16, 0, 1, 1, 0, 1},       {"the same again", wide, 16, 0, 1, 1, 0, 1},
      {"another texture", narrow, 16, 0, 1, 0, 0, 1}, {"the first again", wide, 16, 0, 1, 1, 0, 1},
      {"a smaller quad", wide, 8, 0, 1, 1, 0, 0},     {"another clear value", wide, 8, 5, 6, 6, 5, 5},
      {"no mask", nullptr, 0, 0, 0, 0, 0, 0},         {"the mask after none", wide, 8, 0, 1, 1, 0, 0},
  };
  for (const Row& row : rows) {
    // Colour and stencil are cleared together each row, so every row starts from its own clear
    // value whatever the row before drew.
    clear(0xFF102030u, row.cleared);
    setMaskPassStates(device);
    if (row.mask) {
      device->SetTexture(0, row.mask);
      quad(0, 0, 16, row.bottom, 0xFFFFFFFFu);
    }
    std::vector<unsigned char> stencil(16 * 16);
    ASSERT_TRUE(testingReadStencil(device, stencil.data()));
    EXPECT_EQ(stencil[3 * 16 + 2], row.at2) << row.what;
    EXPECT_EQ(stencil[3 * 16 + 6], row.at6) << row.what;
    EXPECT_EQ(stencil[3 * 16 + 12], row.at12) << row.what;
    EXPECT_EQ(stencil[12 * 16 + 2], row.below) << row.what;
    read();
    EXPECT_EQ(colourAt(2, 3), 0xFF102030u) << row.what << ": the mask writes no colour";
  }
  device->SetTexture(0, nullptr);
  wide->Release();
  narrow->Release();
}

TEST_F(D3d9Render, StencilIncrementWrapsAndSaturates) {
  // INCR wraps 255 to 0 where INCRSAT stops at 255, and DECR wraps 0 to 255; REPLACE writes the
  // reference, which is never set here, and 0 is expected; KEEP leaves the cleared 9.
  const struct {
    DWORD op;
    DWORD start;
    unsigned char want;
  } cases[] = {{D3DSTENCILOP_INCR, 255, 0}, {D3DSTENCILOP_INCRSAT, 255, 255}, {D3DSTENCILOP_INCR, 7, 8},
               {D3DSTENCILOP_DECR, 0, 255}, {D3DSTENCILOP_REPLACE, 9, 0},     {D3DSTENCILOP_KEEP, 9, 9}};
  for (const auto& c : cases) {
    // The clear sets the starting stencil value on every pixel.
    clear(0xFF000000u, c.start);
    plainStates();
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, c.op);
    fullQuad(0xFFFFFFFFu);
    std::vector<unsigned char> stencil(16 * 16);
    ASSERT_TRUE(testingReadStencil(device, stencil.data()));
    // Index 40 is row 2, x 8, inside the full quad.
    EXPECT_EQ(stencil[40], c.want) << "op " << c.op << " from " << c.start;
  }
}

// ---- depth ----

TEST_F(D3d9Render, DepthTestAndWrites) {
  // The second quad always writes depth and only the first one's writes vary, so in "no depth
  // writes" the depth stays at the cleared 1.0 and the farther second quad at 0.6 still passes.
  const struct {
    const char* name;
    DWORD zEnable, firstWrites;
    float first, second;
    bool secondShows;
  } cases[] = {
      {"nearer first hides farther", D3DZB_TRUE, TRUE, 0.3f, 0.6f, false},
      {"farther first is covered", D3DZB_TRUE, TRUE, 0.6f, 0.3f, true},
      // The default comparison is less-or-equal.
      {"equal depth draws", D3DZB_TRUE, TRUE, 0.5f, 0.5f, true},
      {"no depth writes", D3DZB_TRUE, FALSE, 0.3f, 0.6f, true},
      {"depth off", D3DZB_FALSE, TRUE, 0.3f, 0.6f, true},
  };
  for (const auto& c : cases) {
    clear(0xFF000000u);
    plainStates();
    // Must come after plainStates, which turns depth off.
    device->SetRenderState(D3DRS_ZENABLE, c.zEnable);
    device->SetRenderState(D3DRS_ZWRITEENABLE, c.firstWrites);
    fullQuad(0xFFFF0000u, c.first);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    fullQuad(0xFF00FF00u, c.second);
    read();
    EXPECT_EQ(colourAt(4, 4), c.secondShows ? 0xFF00FF00u : 0xFFFF0000u) << c.name;
  }
}

// ---- pre-transformed pixel alignment ----

TEST_F(D3d9Render, PretransformedEdgesFollowPixelCentresOnIntegers) {
  // Pixel x has its centre at x itself, and a pixel is covered when its centre lies in [x0, x1)
  // and [y0, y1). From 2.25 to 3.75 only centre 3 qualifies; from 1.5 to 4.5 centres 2, 3 and 4;
  // from −3 to 1 only pixel 0 is left on the buffer.
  const struct {
    float x0, y0, x1, y1;
    int left, top, right, bottom;  // covered pixels, inclusive
  } cases[] = {{2, 3, 5, 7, 2, 3, 4, 6}, {0, 0, 16, 16, 0, 0, 15, 15}, {1.5f, 1.5f, 4.5f, 2.5f, 2, 2, 4, 2},
               {2.25f, 0, 3.75f, 1, 3, 0, 3, 0}, {-3, -3, 1, 1, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    clear(0xFF000000u);
    plainStates();
    quad(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFFu);
    read();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        // The ASSERT stops at the first wrong pixel, so a bad case reports once.
        ASSERT_EQ(at(x, y).g, inside ? 255 : 0)
            << "quad " << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1 << " pixel " << x << "," << y;
      }
  }
}

// The skin quad: a 640 × 480 texture laid at (−64, −91) with its right edge at
// 575 and bottom at 389 puts texel (x + 64, y + 91) on every pixel (x, y).
TEST_F(D3d9Render, SkinQuadLaysTexelsOneToOne) {
  open(520, 245);
  // Each texel's colour carries its own coordinates: the low byte of x in red, of y in green, and
  // their high bits in the two nibbles of blue, so no two texels of 640 × 480 share a colour and
  // any misplaced sample shows.
  auto code = [](int x, int y) {
    return D3DCOLOR_ARGB(0xFF, x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8));
  };
  IDirect3DTexture9* skin = texture(640, 480, code);
  struct {
    float x, y, z, rhw, u, v;
  } fan[4] = {{-64, -91, 0.5f, 1, 0, 0}, {575, -91, 0.5f, 1, 1, 0}, {575, 389, 0.5f, 1, 1, 1}, {-64, 389, 0.5f, 1, 0, 1}};
  IDirect3DVertexBuffer9* vb = nullptr;
  // 96 bytes hold the four vertices of six floats, 24 bytes each, the stride given to
  // SetStreamSource below.
  ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, D3DFVF_XYZRHW | D3DFVF_TEX1, D3DPOOL_MANAGED, &vb,
                                       nullptr),
            D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  std::memcpy(data, fan, sizeof fan);
  vb->Unlock();
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTexture(0, skin);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  device->SetStreamSource(0, vb, 0, 24);
  // Draws from the bound stream rather than from user memory, starting at vertex 0.
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  read();
  int wrong = 0;
  // Every wrong pixel is counted, but only the first five are reported.
  for (int y = 0; y < 245; ++y)
    for (int x = 0; x < 520; ++x)
      if (colourAt(x, y) != code(x + 64, y + 91) && wrong++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " shows " << std::hex << colourAt(x, y);
  EXPECT_EQ(wrong, 0);
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0, 0);
  skin->Release();
  vb->Release();
}

// ---- culling and fill ----

TEST_F(D3d9Render, CullingByScreenWinding) {
  // clockwise means the winding on screen; by the cases, CCW culling removes counter-clockwise
  // triangles and CW culling removes clockwise ones.
  const struct {
    DWORD mode;
    bool clockwise;
    bool drawn;
  } cases[] = {{D3DCULL_CCW, true, true},  {D3DCULL_CCW, false, false}, {D3DCULL_CW, true, false},
               {D3DCULL_CW, false, true},  {D3DCULL_NONE, true, true},  {D3DCULL_NONE, false, true}};
  D3DMATRIX projection = {};
  projection._11 = projection._22 = 1;
  projection._33 = 1000.0f / 999.0f;
  projection._34 = 1;
  projection._43 = -1000.0f / 999.0f;
  for (const auto& c : cases) {
    // Each case runs both pre-transformed and through the projection, and the two must agree on
    // winding, though y points down on screen and up in view space.
    for (bool pretransformed : {true, false}) {
      clear(0xFF000000u);
      plainStates();
      device->SetRenderState(D3DRS_CULLMODE, c.mode);
      if (pretransformed) {
        // Clockwise on screen: top-left, top-right, bottom-left (y down).
        CGTestVertex v[3] = {{0, 0, 0.5f, 1, 0xFF00FF00u, 0, 0},
                             {16, 0, 0.5f, 1, 0xFF00FF00u, 0, 0},
                             {0, 16, 0.5f, 1, 0xFF00FF00u, 0, 0}};
        // Swapping the second and third corners reverses the winding but covers the same area, so
        // (3, 3) stays inside.
        if (!c.clockwise) std::swap(v[1], v[2]);
        device->SetFVF(kTestFvf);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
      } else {
        // A left-handed view (x right, y up, z away): top-left, top-right,
        // bottom-left is clockwise on screen.
        struct {
          float x, y, z;
          D3DCOLOR c;
        } v[3] = {{-40, 40, 10, 0xFF00FF00u}, {40, 40, 10, 0xFF00FF00u}, {-40, -40, 10, 0xFF00FF00u}};
        if (!c.clockwise) std::swap(v[1], v[2]);
        // Set in this branch only, since pre-transformed vertices skip the transforms.
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
      }
      read();
      // (3, 3) lies inside both triangles, near the top-left corner of the screen.
      EXPECT_EQ(at(3, 3).g, c.drawn ? 255 : 0)
          << "cull " << c.mode << (c.clockwise ? " clockwise" : " counter-clockwise")
          << (pretransformed ? " pre-transformed" : " projected");
    }
  }
}

// The quad spans 2 to 13, so row 2 and column 2 are edge pixels and (6, 9) lies well inside.
TEST_F(D3d9Render, WireframeDrawsEdgesOnly) {
  plainStates();
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  quad(2, 2, 13, 13, 0xFFFFFFFFu);
  read();
  EXPECT_EQ(at(7, 2).g, 255) << "top edge";
  EXPECT_EQ(at(2, 7).g, 255) << "left edge";
  EXPECT_EQ(at(6, 9).g, 0) << "inside";
}

// Lines include their last pixel unless LASTPIXEL is off; GL's own lines leave
// it out. Added up with ONE + ONE, a pixel drawn twice would show 0x80.
TEST_F(D3d9Render, LinesIncludeTheirLastPixelUnlessToldNot) {
  struct Covered {
    int x, y, green;  // 0x40 drawn once, 0 not drawn
  };
  struct LineCase {
    const char* name;
    D3DPRIMITIVETYPE type;
    UINT lines;
    std::vector<std::pair<float, float>> points;
    BOOL lastPixel;
    std::vector<Covered> want;
  };
  // For the line from x 2 to 10, pixels 2 to 10 are drawn with LASTPIXEL on and 2 to 9 with it
  // off. Two list lines sharing (6, 8) each draw it, so it shows 0x80, while a strip draws its
  // joint (12, 11) once and adds only its final end (12, 14).
  const LineCase cases[] = {
      {"list, default", D3DPT_LINELIST, 1, {{2, 2}, {10, 2}}, TRUE,
       {{1, 2, 0}, {2, 2, 0x40}, {9, 2, 0x40}, {10, 2, 0x40}, {11, 2, 0}}},
      {"list, last pixel off", D3DPT_LINELIST, 1, {{2, 2}, {10, 2}}, FALSE,
       {{2, 2, 0x40}, {9, 2, 0x40}, {10, 2, 0}}},
      {"list, upwards", D3DPT_LINELIST, 1, {{5, 12}, {5, 4}}, TRUE,
       {{5, 13, 0}, {5, 12, 0x40}, {5, 5, 0x40}, {5, 4, 0x40}, {5, 3, 0}}},
      {"list of two meeting end to end", D3DPT_LINELIST, 2, {{2, 8}, {6, 8}, {6, 8}, {12, 8}}, TRUE,
       {{2, 8, 0x40}, {5, 8, 0x40}, {6, 8, 0x80}, {12, 8, 0x40}, {13, 8, 0}}},
      {"strip: joints once, the final end added", D3DPT_LINESTRIP, 2, {{3, 11}, {12, 11}, {12, 14}}, TRUE,
       {{3, 11, 0x40}, {11, 11, 0x40}, {12, 11, 0x40}, {12, 13, 0x40}, {12, 14, 0x40}, {12, 15, 0}}},
      {"strip, last pixel off", D3DPT_LINESTRIP, 2, {{3, 11}, {12, 11}, {12, 14}}, FALSE,
       {{12, 11, 0x40}, {12, 13, 0x40}, {12, 14, 0}}},
  };
  for (const LineCase& c : cases) {
    clear(0xFF000000u);
    plainStates();
    // ONE + ONE adds each fragment's green onto the black clear, so the value counts how often a
    // pixel was drawn.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_LASTPIXEL, c.lastPixel);
    std::vector<CGTestVertex> v;
    // Colour 0x00004000 has green 0x40 and alpha 0, so alpha adds nothing and green counts draws.
    for (const auto& p : c.points) v.push_back({p.first, p.second, 0.5f, 1.0f, 0x00004000u, 0, 0});
    device->SetFVF(kTestFvf);
    // c.lines is the primitive count: a list of n lines needs 2n points, a strip n + 1.
    ASSERT_EQ(device->DrawPrimitiveUP(c.type, c.lines, v.data(), sizeof(CGTestVertex)), D3D_OK) << c.name;
    read();
    for (const Covered& w : c.want) EXPECT_EQ(at(w.x, w.y).g, w.green) << c.name << " at " << w.x << "," << w.y;
  }
}

// ---- projection ----

// The left-handed projection of near 1 and far 1000: depth 0 at z = 1 and 1 at
// z = 1000, so geometry just in front of the near plane or beyond the far
// plane is clipped away.
TEST_F(D3d9Render, ProjectedDepthRunsFromNearToFar) {
  D3DMATRIX projection = {};
  projection._11 = 1.1374170f;
  projection._22 = 1.8660254f;
  projection._33 = 1.001001f;
  projection._34 = 1;
  projection._43 = -1.001001f;
  const struct {
    float z;
    bool drawn;
  } cases[] = {{0.99f, false}, {1.01f, true}, {500, true}, {999, true}, {1001, false}};
  for (const auto& c : cases) {
    clear(0xFF000000u);
    plainStates();
    device->SetTransform(D3DTS_PROJECTION, &projection);
    float s = c.z;  // a triangle that covers the view at any depth
    struct {
      float x, y, z;
      D3DCOLOR c;
    } v[3] = {{-4 * s, -4 * s, c.z, 0xFF00FF00u}, {0, 4 * s, c.z, 0xFF00FF00u}, {4 * s, -4 * s, c.z, 0xFF00FF00u}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
    read();
    EXPECT_EQ(at(8, 8).g, c.drawn ? 255 : 0) << "z " << c.z;
  }
}

TEST_F(D3d9Render, ClearOfRectanglesLeavesTheRest) {
  // D3DRECT gives x1, y1, x2, y2 with the far edges left out: the first covers x and y 0 to 3, the
  // second x 10 to 15 and y 12 to 15, and the rest keeps the black from open().
  const D3DRECT rects[2] = {{0, 0, 4, 4}, {10, 12, 16, 16}};
  ASSERT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1, 0), D3D_OK);
  read();
  EXPECT_EQ(colourAt(3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(colourAt(4, 4), 0xFF000000u);
  EXPECT_EQ(colourAt(10, 12), 0xFFFFFFFFu);
  EXPECT_EQ(colourAt(9, 12), 0xFF000000u);
  EXPECT_EQ(colourAt(10, 11), 0xFF000000u);
}

// ---- gathered draws ----

// Where no stage reads the diffuse colour the factor rides in the vertex
// colours, so draws that differ in the factor share a GL draw; guards against
// a factor leaking to the draws around it, or the vertex colour showing.
TEST_F(D3d9Render, FactorsCarriedInTheVerticesStayWithTheirDraws) {
  plainStates();
  // A mid-grey texel of 0x80, which MODULATE2X turns into a multiplier of 256 / 255 on the factor.
  IDirect3DTexture9* t = texture(1, 1, [](int, int) { return 0xFF808080u; });
  device->SetTexture(0, t);
  auto factorStages = [&] {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  };
  // All the draws sit in one scene, and nothing is read back until after EndScene.
  device->BeginScene();
  factorStages();
  for (int i = 0; i < 8; ++i) {
    device->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(16 * i, 32 * i, 255 - 32 * i, 7 * i));
    // Each 2-pixel-wide quad in the top strip gets its own factor; for i = 3 that is ARGB(48, 96,
    // 159, 21).
    quad(static_cast<float>(2 * i), 0, static_cast<float>(2 * i + 2), 4, 0xFF0000FFu);
  }
  // The diffuse colour again: its vertex colour shows, not the last factor.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  // Blending is off, so the vertex colour's alpha 0x80 reaches the buffer as it is and colourAt
  // can compare all four channels.
  quad(0, 4, 16, 8, 0x800000FFu);
  factorStages();
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40102030u);
  quad(0, 8, 16, 12, 0xFFFFFFFFu);
  device->EndScene();
  read();
  // 0x80 · 2 · c / 255 per channel, and the factor's alpha.
  auto twice = [](int c) { return std::min(255, (2 * 0x80 * c + 127) / 255); };
  for (int i = 0; i < 8; ++i) {
    const CGPixel want{16 * i, twice(32 * i), twice(255 - 32 * i), twice(7 * i)};
    // (2 × i, 1) is the left column of quad i.
    expectNear(at(2 * i, 1), want, 1, "a factor of its own");
  }
  EXPECT_EQ(colourAt(5, 5), 0x800000FFu) << "the vertex colour";
  expectNear(at(5, 9), CGPixel{0x40, twice(0x10), twice(0x20), twice(0x30)}, 1, "the factor after");
  device->SetTexture(0, nullptr);
  t->Release();
}

// Glyph-like draws are gathered into one GL draw; a state change or a texture
// upload between them must still apply only to the draws after it.
TEST_F(D3d9Render, GatheredDrawsKeepTheirOwnState) {
  plainStates();
  // Texture times factor for colour, while alpha stays on the diffuse from plainStates, 0xFF.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  IDirect3DTexture9* t = texture(1, 1, [](int, int) { return 0xFFFFFFFFu; });
  device->SetTexture(0, t);
  device->BeginScene();
  for (int i = 0; i < 16; ++i) {
    // Columns 0 to 7 get a green factor and 8 to 15 red; the last one set, red, is still in force
    // for the draw after the upload.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, i < 8 ? 0xFF00FF00u : 0xFFFF0000u);
    quad(static_cast<float>(i), 0, static_cast<float>(i + 1), 4, 0xFFFFFFFFu);
  }
  D3DLOCKED_RECT locked;
  // The single texel is rewritten mid-scene, after sixteen draws have used it, and those draws
  // must keep the white texel.
  ASSERT_EQ(t->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
  *static_cast<DWORD*>(locked.pBits) = 0xFF808080u;
  t->UnlockRect(0);
  // The 0x80 texel times the red factor gives 0xFF800000.
  quad(0, 4, 16, 8, 0xFFFFFFFFu);
  device->EndScene();
  read();
  EXPECT_EQ(colourAt(3, 1), 0xFF00FF00u);
  EXPECT_EQ(colourAt(12, 1), 0xFFFF0000u);
  EXPECT_EQ(colourAt(12, 5), 0xFF800000u) << "drawn after the texture changed";
  device->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(D3d9Render, IndexedDrawsFromManagedBuffers) {
  plainStates();
  struct {
    float x, y, z, rhw;
    D3DCOLOR c;
  } corners[4] = {{0, 0, 0.5f, 1, 0xFF0000FFu}, {16, 0, 0.5f, 1, 0xFF0000FFu}, {16, 8, 0.5f, 1, 0xFF0000FFu},
                  {0, 8, 0.5f, 1, 0xFF0000FFu}};
  // Two triangles over the four corners, 0-1-2 and 2-3-0, covering rows 0 to 7.
  const WORD order[6] = {0, 1, 2, 2, 3, 0};
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(sizeof corners, D3DUSAGE_WRITEONLY, D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
                                       D3DPOOL_MANAGED, &vb, nullptr),
            D3D_OK);
  ASSERT_EQ(device->CreateIndexBuffer(sizeof order, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
            D3D_OK);
  void* data = nullptr;
  vb->Lock(0, 0, &data, 0);
  std::memcpy(data, corners, sizeof corners);
  vb->Unlock();
  ib->Lock(0, 0, &data, 0);
  std::memcpy(data, order, sizeof order);
  ib->Unlock();
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  // Stride 20: four floats and the DWORD colour.
  device->SetStreamSource(0, vb, 0, 20);
  device->SetIndices(ib);
  // Base vertex 0, min index 0, 4 vertices, start index 0, 2 triangles: indices 0 to 5. Start
  // index 3 would need indices 3 to 8 of only 6, and base vertex 2 would reach vertex 2 + 3 = 5 of
  // only 4.
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  // Reading past the index buffer is refused rather than drawn.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);
  // An index beyond the vertex buffer is refused too.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  read();
  // The top half shows the blue quad and the bottom half keeps the black clear.
  EXPECT_EQ(colourAt(8, 3), 0xFF0000FFu);
  EXPECT_EQ(colourAt(8, 12), 0xFF000000u);
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetIndices(nullptr);
  vb->Release();
  ib->Release();
}

}  // namespace
