// The 3D device on OpenGL 2.1 (compatibility profile) through an SDL2 context:
// creation, the back buffer, presenting, device loss and reset. State, drawing
// and resources live in the other device_gl_*.cpp files.
//
// The back buffer is a framebuffer object of the presentation size with 24-bit
// depth and 8-bit stencil, so the picture does not depend on what the window's
// own pixel format offers. Present copies it to the window: by a blit and a
// swap when the window can take a GL context, else through the window's
// software surface (a window made without GL, as a machine without GL needs,
// and any window of the picture's size under Mesa's software renderer).
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/device_gl.h"
#include "platform/device_gl_internal.h"
#include "platform/idle_work.h"
#include "platform/testing.h"

static CGSdlWindowLookup windowLookup = nullptr;
static DWORD filterCapsOverride = 0;
static bool filterCapsOverridden = false;

void d3dSetWindowLookup(CGSdlWindowLookup lookup) { windowLookup = lookup; }

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new CGGlDirect3D();
}

void fillCaps(D3DCAPS9* caps, GLint maxTextureSize) {
  std::memset(caps, 0, sizeof *caps);
  caps->DeviceType = D3DDEVTYPE_HAL;
  caps->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                            D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  if (filterCapsOverridden) caps->TextureFilterCaps = filterCapsOverride;
  caps->MaxTextureWidth = static_cast<DWORD>(maxTextureSize);
  caps->MaxTextureHeight = static_cast<DWORD>(maxTextureSize);
  caps->MaxTextureBlendStages = kStages;
  caps->MaxSimultaneousTextures = kStages;
  caps->MaxActiveLights = kLights;
  caps->MaxPrimitiveCount = 0xFFFFFu;
  caps->MaxVertexIndex = 0xFFFFFFu;
  caps->MaxStreams = 1;
}

ULONG CGGlDirect3D::Release() {
  ULONG left = --refs;
  if (left == 0) delete this;
  return left;
}

HRESULT CGGlDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE, D3DCAPS9* caps) {
  if (adapter != D3DADAPTER_DEFAULT || !caps) return D3DERR_INVALIDCALL;
  fillCaps(caps, 2048);
  return D3D_OK;
}

HRESULT CGGlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE, HWND focusWindow, DWORD,
                                   D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
  if (!device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (adapter != D3DADAPTER_DEFAULT || !params) return D3DERR_INVALIDCALL;
  CGGlDevice* made = new CGGlDevice();
  made->direct3D = this;
  AddRef();
  HRESULT result = made->create(focusWindow, params);
  if (FAILED(result)) {
    made->Release();
    return result;
  }
  *device = made;
  return D3D_OK;
}

bool CGGlFunctions::load() {
  auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
  activeTexture = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(get("glActiveTexture"));
  clientActiveTexture = reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(get("glClientActiveTexture"));
  blendEquation = reinterpret_cast<PFNGLBLENDEQUATIONPROC>(get("glBlendEquation"));
  genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
  deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
  bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
  framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
  checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
  genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
  deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
  bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
  renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
  blitFramebuffer = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(get("glBlitFramebuffer"));
  // Occlusion queries serve measuring only; nothing needs them.
  genQueries = reinterpret_cast<PFNGLGENQUERIESPROC>(get("glGenQueries"));
  deleteQueries = reinterpret_cast<PFNGLDELETEQUERIESPROC>(get("glDeleteQueries"));
  beginQuery = reinterpret_cast<PFNGLBEGINQUERYPROC>(get("glBeginQuery"));
  endQuery = reinterpret_cast<PFNGLENDQUERYPROC>(get("glEndQuery"));
  getQueryObjectuiv = reinterpret_cast<PFNGLGETQUERYOBJECTUIVPROC>(get("glGetQueryObjectuiv"));
  if (SDL_GL_ExtensionSupported("GL_ARB_robustness"))
    getGraphicsResetStatus = reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSARBPROC>(get("glGetGraphicsResetStatusARB"));
  return activeTexture && clientActiveTexture && blendEquation && genFramebuffers && deleteFramebuffers &&
         bindFramebuffer && framebufferRenderbuffer && checkFramebufferStatus && genRenderbuffers &&
         deleteRenderbuffers && bindRenderbuffer && renderbufferStorage && blitFramebuffer;
}

void d3dPreferRasterisingInThePause() { setenv("LP_NUM_THREADS", "0", 0); }

HRESULT CGGlDevice::create(HWND focusWindow, D3DPRESENT_PARAMETERS* params) {
  d3dPreferRasterisingInThePause();
  // A window's surface that the picture is put into stays a plain X image,
  // not one SDL would draw through a GL context of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return D3DERR_NOTAVAILABLE;
    videoStarted = true;
  }
  HWND windowHandle = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
  target = (windowLookup && windowHandle) ? windowLookup(windowHandle) : nullptr;
  width = static_cast<int>(params->BackBufferWidth);
  height = static_cast<int>(params->BackBufferHeight);
  if ((width == 0 || height == 0) && target) SDL_GetWindowSize(target, &width, &height);
  if (width <= 0 || height <= 0) return D3DERR_INVALIDCALL;
  interval = params->PresentationInterval;
  autoDepthStencil = params->EnableAutoDepthStencil != FALSE;

  if (target && (SDL_GetWindowFlags(target) & SDL_WINDOW_OPENGL)) {
    glWindow = target;
  } else {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    glWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR);
    if (!glWindow) return D3DERR_NOTAVAILABLE;
    ownWindow = true;
  }
  if (!createGl()) return D3DERR_NOTAVAILABLE;
  resetState();
  return D3D_OK;
}

// Makes the context, the back buffer and the white texture that stands in for
// a missing one; used at creation and again after the context itself was lost.
bool CGGlDevice::createGl() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
  context = SDL_GL_CreateContext(glWindow);
  robust = context != nullptr;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
  if (!context) context = SDL_GL_CreateContext(glWindow);
  if (!context) return false;
  if (SDL_GL_MakeCurrent(glWindow, context) != 0) return false;

  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 21) return false;
  if (!gl.load()) return false;
  if (!robust) gl.getGraphicsResetStatus = nullptr;
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  softwareRenderer = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
  packInvert = extensions && std::strstr(extensions, "GL_MESA_pack_invert");

  GLint maxUnits = 1;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &maxUnits);
  units = maxUnits < 1 ? 1 : (maxUnits > kStages ? kStages : maxUnits);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  if (target == glWindow) SDL_GL_SetSwapInterval(interval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);

  if (!createBackBuffer()) return false;

  const std::uint32_t white = 0xFFFFFFFFu;
  glGenTextures(1, &whiteTexture);
  glBindTexture(GL_TEXTURE_2D, whiteTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);

  // Fixed state the device never changes: colours come from the vertices, lit on the CPU.
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_DITHER);
  glDisable(GL_NORMALIZE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  cache.forget();
  return true;
}

// The back buffer: colour, depth and stencil of the presentation size, cleared.
bool CGGlDevice::createBackBuffer() {
  if (!colourBuffer) gl.genRenderbuffers(1, &colourBuffer);
  gl.bindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
  gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  if (!depthStencilBuffer) gl.genRenderbuffers(1, &depthStencilBuffer);
  gl.bindRenderbuffer(GL_RENDERBUFFER, depthStencilBuffer);
  gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  if (!framebuffer) gl.genFramebuffers(1, &framebuffer);
  gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
  gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencilBuffer);
  gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencilBuffer);
  if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  glViewport(0, 0, width, height);
  // A fresh back buffer starts black, at the far depth, with a zero stencil.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  stencilClearPending = false;
  heldStencil = clearedStencilKey(0);
  cache.forget();
  return true;
}

void CGGlDevice::destroyGl() {
  if (!context) return;
  if (!contextGone && makeCurrent()) {
    if (framebuffer) gl.deleteFramebuffers(1, &framebuffer);
    if (colourBuffer) gl.deleteRenderbuffers(1, &colourBuffer);
    if (depthStencilBuffer) gl.deleteRenderbuffers(1, &depthStencilBuffer);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    if (sampleQuery) gl.deleteQueries(1, &sampleQuery);
  }
  framebuffer = colourBuffer = depthStencilBuffer = whiteTexture = sampleQuery = 0;
  SDL_GL_MakeCurrent(glWindow, nullptr);
  SDL_GL_DeleteContext(context);
  context = nullptr;
}

bool CGGlDevice::makeCurrent() {
  if (!context) return false;
  if (SDL_GL_GetCurrentContext() == context) return true;
  return SDL_GL_MakeCurrent(glWindow, context) == 0;
}

void CGGlDevice::unbindAll() {
  for (CGGlTexture*& bound : texture) {
    if (bound) bound->unbind();
    bound = nullptr;
  }
  if (stream) stream->unbind();
  stream = nullptr;
  if (indices) indices->unbind();
  indices = nullptr;
}

ULONG CGGlDevice::Release() {
  ULONG left = --refs;
  if (left == 0) delete this;
  return left;
}

CGGlDevice::~CGGlDevice() {
  // A picture still waiting is dropped: the window may already be on its way out.
  swapPending = false;
  dropIdleWork(this);
  makeCurrent();
  unbindAll();
  destroyGl();
  if (ownWindow && glWindow) SDL_DestroyWindow(glWindow);
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (direct3D) direct3D->Release();
}

HRESULT CGGlDevice::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  fillCaps(caps, maxTextureSize);
  return D3D_OK;
}

HRESULT CGGlDevice::TestCooperativeLevel() {
  finishPresent();
  if (status == kDeviceOk && gl.getGraphicsResetStatus && makeCurrent() &&
      gl.getGraphicsResetStatus() != GL_NO_ERROR) {
    status = kDeviceLost;
    contextGone = true;
  }
  if (status == kDeviceLost && contextGone && gl.getGraphicsResetStatus &&
      gl.getGraphicsResetStatus() == GL_NO_ERROR)
    status = kDeviceNotReset;
  if (status == kDeviceLost) return D3DERR_DEVICELOST;
  if (status == kDeviceNotReset) return D3DERR_DEVICENOTRESET;
  return D3D_OK;
}

HRESULT CGGlDevice::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  finishPresent();
  if (status == kDeviceLost) return D3DERR_DEVICELOST;
  flush();
  if (makeCurrent()) settleStencil();
  // As in the original, every resource of the default pool must be gone first.
  if (defaultPoolResources > 0) {
    status = kDeviceNotReset;
    return D3DERR_INVALIDCALL;
  }
  unbindAll();
  int newWidth = static_cast<int>(params->BackBufferWidth);
  int newHeight = static_cast<int>(params->BackBufferHeight);
  if ((newWidth == 0 || newHeight == 0) && target) SDL_GetWindowSize(target, &newWidth, &newHeight);
  if (newWidth <= 0 || newHeight <= 0) return D3DERR_INVALIDCALL;
  interval = params->PresentationInterval;
  autoDepthStencil = params->EnableAutoDepthStencil != FALSE;
  bool resized = newWidth != width || newHeight != height;
  width = newWidth;
  height = newHeight;
  if (resized && ownWindow) SDL_SetWindowSize(glWindow, width, height);
  if (contextGone) {
    // The context itself is gone: make it anew; managed textures upload again.
    destroyGl();
    contextGone = false;
    if (!createGl()) {
      status = kDeviceNotReset;
      return D3DERR_NOTAVAILABLE;
    }
    for (CGGlTexture* t : liveTextures) {
      t->name = 0;
      t->stored = false;
      t->upload();
    }
  } else if (resized && (!makeCurrent() || !createBackBuffer())) {
    status = kDeviceNotReset;
    return D3DERR_NOTAVAILABLE;
  }
  status = kDeviceOk;
  inScene = false;
  resetState();
  return D3D_OK;
}

HRESULT CGGlDevice::BeginScene() {
  finishPresent();
  if (inScene) return D3DERR_INVALIDCALL;
  inScene = true;
  return D3D_OK;
}

HRESULT CGGlDevice::EndScene() {
  if (!inScene) return D3DERR_INVALIDCALL;
  inScene = false;
  flush();
  return D3D_OK;
}

HRESULT CGGlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
  finishPresent();
  flush();
  if (status != kDeviceOk) return D3D_OK;
  if (!makeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  if (count > 0 && !rects) return D3DERR_INVALIDCALL;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
  if (flags & D3DCLEAR_ZBUFFER) mask |= GL_DEPTH_BUFFER_BIT;
  if (flags & D3DCLEAR_STENCIL) mask |= GL_STENCIL_BUFFER_BIT;
  if ((mask & GL_STENCIL_BUFFER_BIT) && count == 0 && autoDepthStencil) {
    // Done when a draw first meets the stencil, or left out (see stencilAlreadyHeld).
    mask &= ~static_cast<GLbitfield>(GL_STENCIL_BUFFER_BIT);
    stencilClearPending = true;
    pendingStencil = stencil & 0xFF;
  } else if (mask & GL_STENCIL_BUFFER_BIT) {
    settleStencil();
    heldStencil = 0;
  }
  if (!mask) return D3D_OK;
  // Clearing ignores the write masks of the render states.
  forceClearMasks();
  glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
               ((colour >> 24) & 0xFF) / 255.0f);
  glClearDepth(z < 0.0f ? 0.0 : (z > 1.0f ? 1.0 : z));
  glClearStencil(static_cast<GLint>(stencil & 0xFF));
  if (count == 0) {
    glClear(mask);
    return D3D_OK;
  }
  glEnable(GL_SCISSOR_TEST);
  for (DWORD i = 0; i < count; ++i) {
    const D3DRECT& r = rects[i];
    if (r.x2 <= r.x1 || r.y2 <= r.y1) continue;
    glScissor(r.x1, height - r.y2, r.x2 - r.x1, r.y2 - r.y1);
    glClear(mask);
  }
  glDisable(GL_SCISSOR_TEST);
  return D3D_OK;
}

// Reads the back buffer top row first.
bool CGGlDevice::readPixels(GLenum format, GLenum type, int bytesPerPixel, unsigned char* out) {
  if (!makeCurrent()) return false;
  flush();
  settleStencil();
  std::size_t row = static_cast<std::size_t>(width) * bytesPerPixel;
  readScratch.resize(row * height);
  gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, format, type, readScratch.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  for (int y = 0; y < height; ++y)
    std::memcpy(out + row * y, readScratch.data() + row * (height - 1 - y), row);
  return true;
}

// Puts the picture into a window's surface and shows it: read straight into
// the surface, top row first, when it has the picture's size and a layout GL
// writes; else, unless `straightOnly`, read, then converted or stretched.
bool CGGlDevice::showInSurface(SDL_Window* window, bool straightOnly) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // Making the surface may have made another context current.
  if (!makeCurrent() || !surface) return false;
  const Uint32 layout = surface->format->format;
  const bool sameSize = surface->w == width && surface->h == height;
  if (packInvert && sameSize && surface->pitch == width * 4 &&
      (layout == SDL_PIXELFORMAT_RGB888 || layout == SDL_PIXELFORMAT_ARGB8888)) {
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, surface->pixels);
    glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
  } else if (straightOnly) {
    return false;
  } else {
    std::vector<std::uint8_t>& picture = presented;
    picture.resize(static_cast<std::size_t>(width) * height * 4);
    readPixels(GL_BGRA, GL_UNSIGNED_BYTE, 4, picture.data());
    if (sameSize) {
      SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, picture.data(), width * 4, layout, surface->pixels,
                        surface->pitch);
    } else {
      // A window of another size shows the picture stretched, nearest pixel.
      SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), width, height, 32, width * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
      if (source) {
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(source, nullptr, surface, nullptr);
        SDL_FreeSurface(source);
      }
    }
  }
  SDL_UpdateWindowSurface(window);
  return true;
}

void CGGlDevice::finishPresent() {
  if (!swapPending) return;
  swapPending = false;
  if (status != kDeviceOk || !makeCurrent()) return;
  int drawableWidth = 0, drawableHeight = 0;
  SDL_GL_GetDrawableSize(glWindow, &drawableWidth, &drawableHeight);
  // A software renderer copies to the window with a draw of its own, about a
  // tenth of a frame's processor time; reading the picture straight into the
  // window's pixels costs a third of that. A GPU keeps the copy, where reading
  // back would stall it, and so does a window that shows the picture enlarged.
  shownThroughSurface = softwareRenderer && drawableWidth == width && drawableHeight == height &&
                        showInSurface(glWindow, true);
  if (shownThroughSurface) return;
  gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  // On a scaled desktop the window is a whole multiple of the picture. Nearest
  // pixel, not linear: every pixel becomes a block that lines up with the
  // skin's blocks around the glass, the pixel font stays as sharp as the
  // skin's, and the copy costs llvmpipe the least.
  gl.blitFramebuffer(0, 0, width, height, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  SDL_GL_SwapWindow(glWindow);
  gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

HRESULT CGGlDevice::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
  flush();
  if (status != kDeviceOk) return D3DERR_DEVICELOST;
  if (!makeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  if (keepPresented) {
    presented.resize(static_cast<std::size_t>(width) * height * 4);
    readPixels(GL_BGRA, GL_UNSIGNED_BYTE, 4, presented.data());
  }
  if (!target) return D3D_OK;
  if (target == glWindow) {
    // Like a GPU's queue: the picture's draws wait, and are rasterised and
    // copied to the window in the loop's pause, where the work costs the
    // loop nothing, or when the next frame starts if no pause comes first.
    swapPending = true;
    setIdleWork([](void* device) { static_cast<CGGlDevice*>(device)->finishPresent(); }, this);
    return D3D_OK;
  }
  showInSurface(target, false);
  return D3D_OK;
}

// ---- test hooks ----

static CGGlDevice* glDevice(IDirect3DDevice9* device) { return dynamic_cast<CGGlDevice*>(device); }

void testingLoseDevice(IDirect3DDevice9* device) {
  if (CGGlDevice* d = glDevice(device)) {
    d->flush();
    d->status = kDeviceLost;
  }
}

void testingLoseContext(IDirect3DDevice9* device) {
  if (CGGlDevice* d = glDevice(device)) {
    d->flush();
    d->status = kDeviceLost;
    d->contextGone = true;
  }
}

void testingRegainDevice(IDirect3DDevice9* device) {
  CGGlDevice* d = glDevice(device);
  if (d && d->status == kDeviceLost) d->status = kDeviceNotReset;
}

bool testingReadBackBuffer(IDirect3DDevice9* device, unsigned char* pixels) {
  CGGlDevice* d = glDevice(device);
  return d && d->readPixels(GL_BGRA, GL_UNSIGNED_BYTE, 4, pixels);
}

bool testingReadStencil(IDirect3DDevice9* device, unsigned char* values) {
  CGGlDevice* d = glDevice(device);
  return d && d->readPixels(GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, 1, values);
}

void testingKeepPresentedFrames(IDirect3DDevice9* device, bool keep) {
  if (CGGlDevice* d = glDevice(device)) d->keepPresented = keep;
}

bool testingReadWindow(IDirect3DDevice9* device, unsigned char* pixels) {
  CGGlDevice* d = glDevice(device);
  if (!d || !d->target || d->target != d->glWindow || !d->makeCurrent()) return false;
  d->flush();
  const std::size_t row = static_cast<std::size_t>(d->width) * 4;
  if (d->shownThroughSurface) {
    SDL_Surface* surface = SDL_GetWindowSurface(d->glWindow);
    if (!surface) return false;
    for (int y = 0; y < d->height; ++y)
      std::memcpy(pixels + row * y, static_cast<const std::uint8_t*>(surface->pixels) + surface->pitch * y, row);
    return true;
  }
  d->readScratch.resize(row * d->height);
  d->gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, d->width, d->height, GL_BGRA, GL_UNSIGNED_BYTE, d->readScratch.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  d->gl.bindFramebuffer(GL_FRAMEBUFFER, d->framebuffer);
  for (int y = 0; y < d->height; ++y)
    std::memcpy(pixels + row * y, d->readScratch.data() + row * (d->height - 1 - y), row);
  return glGetError() == GL_NO_ERROR;
}

bool testingShownThroughSurface(IDirect3DDevice9* device) {
  CGGlDevice* d = glDevice(device);
  return d && d->shownThroughSurface;
}

bool testingLastPresented(IDirect3DDevice9* device, unsigned char* pixels) {
  CGGlDevice* d = glDevice(device);
  if (!d || d->presented.size() != static_cast<std::size_t>(d->width) * d->height * 4) return false;
  std::memcpy(pixels, d->presented.data(), d->presented.size());
  return true;
}

void testingObserveDraws(IDirect3DDevice9* device, void (*observer)(const CGDrawRecord& record)) {
  CGGlDevice* d = glDevice(device);
  if (!d) return;
  d->flush();
  d->drawObserver = d->gl.genQueries ? observer : nullptr;
  d->stateChanges = d->uploads = 0;
}

void testingSetTextureFilterCaps(std::uint32_t caps) {
  filterCapsOverride = caps;
  filterCapsOverridden = true;
}

void testingRestoreTextureFilterCaps() { filterCapsOverridden = false; }

void testingKeepGlLibrariesLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
        return 0;
      },
      nullptr);
}
