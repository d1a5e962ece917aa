// The 3D device's life: loss and reset, resource lifetimes, capabilities,
// presenting into a window, and failing cleanly without OpenGL.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "d3d9_fixture.h"
#include "platform/device_gl.h"

namespace {

class D3d9Device : public D3d9Fixture {};

TEST_F(D3d9Device, CreationNeedsTheRightVersion) {
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  IDirect3DDevice9* none = reinterpret_cast<IDirect3DDevice9*>(1);
  D3DPRESENT_PARAMETERS p = params(8, 8);
  EXPECT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, nullptr, 0, &p, &none), D3DERR_INVALIDCALL);
  EXPECT_EQ(none, nullptr);
}

// The original's sequence: lost (draws do nothing, Present fails), then not
// reset; Reset refuses while a default-pool resource lives, and once it
// succeeds every state is back at its default while managed buffers keep
// their contents.
TEST_F(D3d9Device, LossAndResetFollowTheOriginalRules) {
  plainStates();
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678u);
  IDirect3DTexture9* lost = texture(2, 2, [](int, int) { return 0xFFFFFFFFu; });
  IDirect3DVertexBuffer9* kept = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(16, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_MANAGED, &kept, nullptr), D3D_OK);
  void* data = nullptr;
  kept->Lock(0, 0, &data, 0);
  std::memcpy(data, "managed survives", 16);
  kept->Unlock();
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

  testingLoseDevice(device);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  device->BeginScene();
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1, 0), D3D_OK);
  fullQuad(0xFFFF0000u);
  device->EndScene();
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS p = params(width, height);
  EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST) << "cannot reset while still lost";
  read();
  EXPECT_EQ(colourAt(4, 4), 0xFF000000u) << "nothing drawn while lost";

  testingRegainDevice(device);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(static_cast<DWORD>(device->TestCooperativeLevel()), 0x88760869u);
  EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL) << "a default-pool texture still lives";
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  lost->Release();
  EXPECT_EQ(device->Reset(&p), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

  DWORD value = 0;
  device->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
  EXPECT_EQ(value, 0xFFFFFFFFu);
  device->GetRenderState(D3DRS_LIGHTING, &value);
  EXPECT_EQ(value, static_cast<DWORD>(TRUE));
  device->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, D3DZB_TRUE);
  ASSERT_EQ(kept->Lock(0, 0, &data, 0), D3D_OK);
  EXPECT_EQ(std::memcmp(data, "managed survives", 16), 0);
  kept->Unlock();
  kept->Release();

  clear(0xFF000000u);
  plainStates();
  fullQuad(0xFF00FF00u);
  read();
  EXPECT_EQ(colourAt(4, 4), 0xFF00FF00u) << "draws again after the reset";
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// A lost GL context (a GPU reset) is reported as a device loss; the reset
// builds a new context, and managed textures come back with their texels.
TEST_F(D3d9Device, LostContextComesBackAtReset) {
  IDirect3DTexture9* managed = texture(1, 1, [](int, int) { return 0xFF00FF00u; }, D3DPOOL_MANAGED);
  testingLoseContext(device);
  EXPECT_TRUE(FAILED(device->TestCooperativeLevel()));
  testingRegainDevice(device);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS p = params(width, height);
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  clear(0xFF000000u);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, managed);
  fullQuad(0xFFFFFFFFu);
  read();
  EXPECT_EQ(colourAt(5, 5), 0xFF00FF00u);
  device->SetTexture(0, nullptr);
  managed->Release();
}

// A default-pool texture keeps no copy of its own: a lock without DISCARD
// reads back what it holds, and a change made there is what draws.
TEST_F(D3d9Device, DefaultPoolTextureLocksShowWhatItHolds) {
  IDirect3DTexture9* t = texture(2, 2, [](int x, int y) { return 0xFF000000u | (x * 0x40u + y * 0x10u); });
  D3DLOCKED_RECT locked;
  ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const auto* row1 = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) + locked.Pitch);
  EXPECT_EQ(row1[1], 0xFF000050u);
  reinterpret_cast<std::uint32_t*>(locked.pBits)[0] = 0xFF00FF00u;
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  clear(0xFF000000u);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, t);
  quad(0, 0, 2, 2, 0xFFFFFFFFu);
  read();
  EXPECT_EQ(colourAt(0, 0), 0xFF00FF00u);
  EXPECT_EQ(colourAt(1, 1), 0xFF000050u);
  device->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(D3d9Device, ResetOfAnUnlostDeviceMayChangeTheSize) {
  D3DPRESENT_PARAMETERS p = params(24, 10);
  ASSERT_EQ(device->Reset(&p), D3D_OK);
  width = 24;
  height = 10;
  clear(0xFF000000u);
  plainStates();
  quad(20, 8, 24, 10, 0xFFFFFFFFu);
  read();
  EXPECT_EQ(colourAt(23, 9), 0xFFFFFFFFu);
  EXPECT_EQ(colourAt(19, 9), 0xFF000000u);
}

TEST_F(D3d9Device, ReferenceCountsAndLifetimes) {
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  // Resources hold the device, as the original's do.
  EXPECT_EQ(device->AddRef(), 3u);
  EXPECT_EQ(device->Release(), 2u);
  EXPECT_EQ(vb->AddRef(), 2u);
  EXPECT_EQ(vb->Release(), 1u);
  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(vb->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device);
  owner->Release();
  EXPECT_EQ(vb->Release(), 0u);

  // A texture released while bound stays usable until unbound (ASan watches this).
  IDirect3DTexture9* t = texture(1, 1, [](int, int) { return 0xFF0000FFu; });
  device->SetTexture(0, t);
  EXPECT_EQ(t->Release(), 0u);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  fullQuad(0xFFFFFFFFu);
  read();
  EXPECT_EQ(colourAt(3, 3), 0xFF0000FFu);
  device->SetTexture(0, nullptr);

  // A default-pool texture released but still bound does not block a reset.
  IDirect3DTexture9* bound = texture(1, 1, [](int, int) { return 0xFFFFFFFFu; });
  device->SetTexture(0, bound);
  bound->Release();
  testingLoseDevice(device);
  testingRegainDevice(device);
  D3DPRESENT_PARAMETERS p = params(width, height);
  EXPECT_EQ(device->Reset(&p), D3D_OK);
}

TEST_F(D3d9Device, RefusesWhatItCannotDo) {
  IDirect3DTexture9* t = nullptr;
  EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_D24S8, D3DPOOL_DEFAULT, &t, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(t, nullptr);
  IDirect3DVertexBuffer9* vb = nullptr;
  EXPECT_EQ(device->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->CreateVertexBuffer(48, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  void* data = nullptr;
  EXPECT_EQ(vb->Lock(40, 16, &data, 0), D3DERR_INVALIDCALL) << "lock past the end";
  device->SetFVF(D3DFVF_XYZ);
  device->SetStreamSource(0, vb, 0, 12);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1), D3DERR_INVALIDCALL) << "draw past the end";
  device->SetFVF(0);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "no vertex format";
  device->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
}

TEST_F(D3d9Device, CapabilitiesReportPointFiltering) {
  D3DCAPS9 caps;
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFPOINT);
  EXPECT_GE(caps.MaxTextureWidth, 640u);
  testingSetTextureFilterCaps(0);
  device->GetDeviceCaps(&caps);
  EXPECT_EQ(caps.TextureFilterCaps, 0u);
  testingRestoreTextureFilterCaps();
  device->GetDeviceCaps(&caps);
  EXPECT_TRUE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFPOINT);
}

TEST_F(D3d9Device, KeepsTheLastPresentedPicture) {
  testingKeepPresentedFrames(device, true);
  plainStates();
  fullQuad(0xFF336699u);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  std::vector<unsigned char> shown(16 * 16 * 4);
  ASSERT_TRUE(testingLastPresented(device, shown.data()));
  EXPECT_EQ(shown[0], 0x99);
  EXPECT_EQ(shown[1], 0x66);
  EXPECT_EQ(shown[2], 0x33);
  EXPECT_EQ(shown[3], 0xFF);
}

// ---- presenting into a window of the program ----

SDL_Window* lookupWindow = nullptr;
SDL_Window* lookup(HWND) { return lookupWindow; }

class D3d9Window : public ::testing::Test {
 protected:
  void SetUp() override {
    D3d9Fixture::useOffscreenVideo();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    d3dSetWindowLookup(lookup);
  }
  void TearDown() override {
    d3dSetWindowLookup(nullptr);
    if (lookupWindow) SDL_DestroyWindow(lookupWindow);
    lookupWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void drawAndPresent(IDirect3DDevice9* device) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080u, 1, 0);
    device->BeginScene();
    device->EndScene();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }

  // A device for a new hidden view window of w x h, for a picture of 20 x 10,
  // with its first picture presented; null if either cannot be made.
  IDirect3DDevice9* deviceOnWindow(int w, int h, Uint32 flags, IDirect3D9*& d3d) {
    lookupWindow = SDL_CreateWindow("view", 0, 0, w, h, SDL_WINDOW_HIDDEN | flags);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = D3d9Fixture::params(20, 10);
    p.hDeviceWindow = reinterpret_cast<HWND>(lookupWindow);
    IDirect3DDevice9* device = nullptr;
    if (!lookupWindow ||
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, p.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device) != D3D_OK)
      return nullptr;
    testingKeepGlLibrariesLoaded();
    drawAndPresent(device);
    return device;
  }
};

// A view window made without GL (as a machine without GL needs) is shown by
// copying the picture into its surface.
TEST_F(D3d9Window, PresentsIntoAWindowWithoutGl) {
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = deviceOnWindow(20, 10, 0, d3d);
  ASSERT_NE(device, nullptr);
  SDL_Surface* surface = SDL_GetWindowSurface(lookupWindow);
  ASSERT_NE(surface, nullptr);
  Uint32 shown = 0;
  SDL_LockSurface(surface);
  Uint8 r, g, b;
  std::memcpy(&shown, static_cast<Uint8*>(surface->pixels) + 5 * surface->pitch + 7 * 4, 4);
  SDL_GetRGB(shown, surface->format, &r, &g, &b);
  SDL_UnlockSurface(surface);
  EXPECT_EQ(r, 0x20);
  EXPECT_EQ(g, 0x40);
  EXPECT_EQ(b, 0x80);
  device->Release();
  d3d->Release();
}

// Under llvmpipe a window of the picture's size is given the picture through
// its surface; one that shows it enlarged gets a GL copy. Either way the
// window shows each presented picture in the loop's pause or once the next
// frame starts, and not the one being drawn after it.
TEST_F(D3d9Window, PresentsIntoAGlWindow) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = deviceOnWindow(20 * scale, 10 * scale, SDL_WINDOW_OPENGL, d3d);
    ASSERT_NE(device, nullptr);
    std::vector<unsigned char> pixels(20 * 10 * 4);
    ASSERT_TRUE(testingReadBackBuffer(device, pixels.data())) << "the back buffer is still readable after a swap";

    auto windowBlue = [&] {
      EXPECT_TRUE(testingReadWindow(device, pixels.data()));
      return pixels[(5 * 20 + 7) * 4];
    };
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(windowBlue(), 0x80);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_EQ(testingShownThroughSurface(device), scale == 1 && renderer && std::strstr(renderer, "llvmpipe"));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204011u, 1, 0);
    EXPECT_EQ(windowBlue(), 0x80);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204022u, 1, 0);
    EXPECT_EQ(windowBlue(), 0x11) << "a picture presented is shown before the next one is drawn";
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(windowBlue(), 0x22);

    // The main loop's pause shows it as well, without waiting for a next frame.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204033u, 1, 0);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Sleep(1);
    EXPECT_EQ(windowBlue(), 0x33);
    // A device gone with a picture still to show leaves nothing for the pause.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204044u, 1, 0);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->Release();
    d3d->Release();
    Sleep(1);
    SDL_DestroyWindow(lookupWindow);
    lookupWindow = nullptr;
  }
}

// llvmpipe rasterises on the loop's thread in its pause, unless the user chose
// its threads.
TEST(D3d9Rasteriser, NoThreadsUnlessTheUserChose) {
  const char* had = std::getenv("LP_NUM_THREADS");
  std::string kept = had ? had : "";
  for (const char* chosen : {static_cast<const char*>(nullptr), "3"}) {
    if (chosen)
      setenv("LP_NUM_THREADS", chosen, 1);
    else
      unsetenv("LP_NUM_THREADS");
    d3dPreferRasterisingInThePause();
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), chosen ? chosen : "0");
  }
  if (had)
    setenv("LP_NUM_THREADS", kept.c_str(), 1);
  else
    unsetenv("LP_NUM_THREADS");
}

// Without a usable OpenGL library the device cannot be made, and says so,
// while the 3D object itself still comes into being.
TEST(D3d9NoGl, CreateDeviceFailsCleanly) {
  D3d9Fixture::useOffscreenVideo();
  setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so", 1);
  setenv("SDL_VIDEO_GL_DRIVER", "/nonexistent/libGL.so", 1);
  setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so", 1);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS p = D3d9Fixture::params(8, 8);
  IDirect3DDevice9* device = nullptr;
  HRESULT result = d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
  EXPECT_TRUE(FAILED(result));
  EXPECT_EQ(device, nullptr);
  d3d->Release();
  unsetenv("SDL_OPENGL_LIBRARY");
  unsetenv("SDL_VIDEO_GL_DRIVER");
  unsetenv("SDL_VIDEO_EGL_DRIVER");
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "video is left as it was found";
}

}  // namespace
