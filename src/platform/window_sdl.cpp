// Windows on SDL2: classes, creation and destruction, showing, placing and
// icons. The message queue lives in window_sdl_messages.cpp and the layered
// window's push in window_sdl_layered.cpp; drawing is left to GDI (gdi.cpp).
#include "platform/desktop_scale.h"
#include "platform/device_gl.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/window_internal.h"
#include "platform/window_sdl_internal.h"
#include "platform/window_x11.h"

#include <SDL.h>
#include <SDL_shape.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

std::vector<HWND> liveWindows;
CGWindowScale windowScale;

namespace {

struct CGWindowClass {
  std::string name;
  WNDPROC proc;
  HICON icon;
};

int videoState = 0;  // 0 not tried, 1 running, -1 no display
// Why there is none: ERROR_NOT_SUPPORTED for a Wayland session without X,
// ERROR_DEVICE_NOT_CONNECTED for no display at all.
DWORD videoError = ERROR_SUCCESS;
bool headless = false;
std::vector<CGWindowClass> classes;
HWND__ desktopWindow;
int (*messageBoxHook)(HWND, const char*, const char*, UINT) = nullptr;
int requestedScale = 1;  // 0: the desktop's own
int fitWidth = 0, fitHeight = 0;  // the largest window, which the desktop's scale must leave on screen

void destroySdlWindow(HWND window) {
  if (window->sdl) SDL_DestroyWindow(window->sdl);
  window->sdl = nullptr;
  window->shown = false;
  window->picture = CGLayeredPicture{};
}

}  // namespace

bool videoReady() {
  if (videoState != 0) {
    if (videoState < 0) SetLastError(videoError);
    return videoState > 0;
  }
  // Only X gives the skin its shape and lets the view window sit over it:
  // SDL's other drivers would come up without a display (offscreen) or
  // without either (wayland), and probing wayland with no session prints
  // libwayland's own complaint. A driver named in SDL_VIDEODRIVER is taken.
  bool xOnly = !headless && !std::getenv("SDL_VIDEODRIVER");
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (xOnly) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // A software window surface must stay a plain X window: with acceleration
  // SDL swaps it for a GL window, which loses its shape and its place.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The first click on an inactive window acts at once, as the program expects.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Before any GL window: the view is one.
  d3dPreferRasterisingInThePause();
  videoState = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
  const char* driver = videoState > 0 ? SDL_GetCurrentVideoDriver() : nullptr;
  bool onWayland = driver && std::strcmp(driver, "wayland") == 0;
  if (onWayland) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoState = -1;
  }
  if (videoState < 0) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool waylandOnly = onWayland || (xOnly && wayland && *wayland);
    videoError = waylandOnly ? ERROR_NOT_SUPPORTED : ERROR_DEVICE_NOT_CONNECTED;
    SetLastError(videoError);
    return false;
  }
  d3dSetWindowLookup(sdlWindowOf);
  SDL_Rect bounds;
  if (requestedScale == 0 && SDL_GetDisplayBounds(0, &bounds) == 0)
    windowScale.factor = automaticScale(std::getenv("GDK_SCALE"), x11XftDpi(), bounds.w, bounds.h, fitWidth, fitHeight);
  return true;
}

void setDesktopScale(int scale, int largestWidth, int largestHeight) {
  if (scale < 0 || scale > desktopScaleMax) return;
  requestedScale = scale;
  fitWidth = largestWidth;
  fitHeight = largestHeight;
  windowScale.factor = scale > 0 ? scale : 1;
}

int desktopScale() { return windowScale.factor; }

SDL_Rect screenRect(HWND window) {
  SDL_Rect rect;
  screenFromWindowUnits(windowScale, window->x, window->y, &rect.x, &rect.y);
  rect.w = window->width * windowScale.factor;
  rect.h = window->height * windowScale.factor;
  return rect;
}

bool videoRunning() { return videoState > 0; }

bool isLive(HWND window) {
  if (!window) return false;
  for (HWND w : liveWindows)
    if (w == window) return true;
  return false;
}

HWND windowOfSdl(Uint32 id) {
  for (HWND w : liveWindows)
    if (w->sdl && SDL_GetWindowID(w->sdl) == id) return w;
  return nullptr;
}

void followIconicState(HWND window, bool iconic) {
  if (toolWindow(window)) return;
  for (HWND w : liveWindows) {
    if (!toolWindow(w) || !w->sdl || !w->visible || w->shown != iconic) continue;
    if (iconic)
      SDL_HideWindow(w->sdl);
    else
      SDL_ShowWindow(w->sdl);
    w->shown = !iconic;
  }
}

void createSdlWindow(HWND window) {
  if (window->sdl || !videoReady()) return;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  const SDL_Rect at = screenRect(window);
  if (layered(window)) {
    char visual[32] = "";
    if (unsigned long id = x11ArgbVisualId()) std::snprintf(visual, sizeof visual, "0x%lx", id);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visual);
    window->sdl = SDL_CreateShapedWindow(window->title.c_str(), static_cast<unsigned>(at.x),
                                         static_cast<unsigned>(at.y), static_cast<unsigned>(at.w),
                                         static_cast<unsigned>(at.h), flags);
    window->picture.shaped = window->sdl != nullptr;
    if (!window->sdl)
      window->sdl = SDL_CreateWindow(window->title.c_str(), at.x, at.y, at.w, at.h, flags | SDL_WINDOW_BORDERLESS);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, "");
  } else {
    if (window->style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
    if (toolWindow(window)) {
      flags |= SDL_WINDOW_SKIP_TASKBAR;
      // The 3D view: one that can take a GL context lets the device swap into
      // it with the display's refresh; without GL it stays a plain window.
      window->sdl = SDL_CreateWindow(window->title.c_str(), at.x, at.y, at.w, at.h, flags | SDL_WINDOW_OPENGL);
    }
    if (!window->sdl)
      window->sdl = SDL_CreateWindow(window->title.c_str(), at.x, at.y, at.w, at.h, flags);
  }
  if (!window->sdl) return;
  window->screenX = at.x;
  window->screenY = at.y;
  SDL_SetWindowPosition(window->sdl, at.x, at.y);
  if (window->icon) {
    if (SDL_Surface* icon = windowIconSurface(window->icon)) {
      SDL_SetWindowIcon(window->sdl, icon);
      SDL_FreeSurface(icon);
    }
  }
}

void placeWindow(HWND window, int x, int y) {
  window->x = x;
  window->y = y;
  const SDL_Rect at = screenRect(window);
  window->screenX = at.x;
  window->screenY = at.y;
  if (window->sdl) SDL_SetWindowPosition(window->sdl, at.x, at.y);
}

void placeWindowOnScreen(HWND window, int screenX, int screenY) {
  windowUnitsFromScreen(windowScale, screenX, screenY, &window->x, &window->y);
  window->screenX = screenX;
  window->screenY = screenY;
  if (window->sdl) SDL_SetWindowPosition(window->sdl, screenX, screenY);
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) return 0;
  for (const CGWindowClass& c : classes)
    if (c.name == windowClass->lpszClassName) return 0;
  classes.push_back(CGWindowClass{windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->hIcon});
  return static_cast<ATOM>(0xC000 + classes.size());
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND, HMENU, HINSTANCE, void*) {
  const CGWindowClass* found = nullptr;
  for (const CGWindowClass& c : classes)
    if (className && c.name == className) found = &c;
  if (!found || !videoReady()) return nullptr;
  HWND window = new HWND__;
  window->proc = found->proc;
  window->title = title ? title : "";
  window->style = style;
  window->exStyle = exStyle;
  window->x = x;
  window->y = y;
  window->width = width;
  window->height = height;
  screenFromWindowUnits(windowScale, x, y, &window->screenX, &window->screenY);
  window->icon = found->icon;
  liveWindows.push_back(window);
  if (SendMessageA(window, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return window;
}

BOOL DestroyWindow(HWND window) {
  if (!isLive(window)) return FALSE;
  SendMessageA(window, WM_DESTROY, 0, 0);
  if (!isLive(window)) return TRUE;  // the procedure destroyed it itself
  for (auto it = liveWindows.begin(); it != liveWindows.end(); ++it)
    if (*it == window) {
      liveWindows.erase(it);
      break;
    }
  dropMessagesFor(window);
  destroySdlWindow(window);
  delete window;
  return TRUE;
}

BOOL IsWindow(HWND window) { return isLive(window) ? TRUE : FALSE; }

LONG SetWindowLongA(HWND window, int index, LONG value) {
  if (!isLive(window)) return 0;
  DWORD* field = index == GWL_STYLE ? &window->style : index == GWL_EXSTYLE ? &window->exStyle : nullptr;
  if (!field) return 0;
  LONG old = static_cast<LONG>(*field);
  bool wasLayered = layered(window);
  *field = static_cast<DWORD>(value);
  // A window that changes its kind on the desktop is made anew when next shown.
  if (window->sdl && wasLayered != layered(window)) destroySdlWindow(window);
  return old;
}

LONG GetWindowLongA(HWND window, int index) {
  if (!isLive(window)) return 0;
  if (index == GWL_STYLE) return static_cast<LONG>(window->style);
  if (index == GWL_EXSTYLE) return static_cast<LONG>(window->exStyle);
  return 0;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
  if (!isLive(window)) return FALSE;
  if (!(flags & SWP_NOMOVE)) {
    int sx, sy;
    screenFromWindowUnits(windowScale, x, y, &sx, &sy);
    if (x != window->x || y != window->y) {
      placeWindow(window, x, y);
      SendMessageA(window, WM_MOVE, 0, MAKELPARAM(x, y));
    } else if (sx != window->screenX || sy != window->screenY) {
      // The same place in window units, but the desktop's remainder moved on.
      placeWindow(window, x, y);
    }
  }
  if (!(flags & SWP_NOSIZE) && (cx != window->width || cy != window->height)) {
    window->width = cx;
    window->height = cy;
    if (window->sdl) SDL_SetWindowSize(window->sdl, cx * windowScale.factor, cy * windowScale.factor);
  }
  if (!(flags & SWP_NOZORDER) && window->sdl) x11Raise(window->sdl);
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOW);
  return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
  if (!isLive(window)) return FALSE;
  BOOL wasVisible = window->visible ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      window->visible = false;
      if (window->sdl) SDL_HideWindow(window->sdl);
      window->shown = false;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      if (window->sdl) {
        SDL_MinimizeWindow(window->sdl);
        if (x11NoWindowManager(window->sdl)) queueInput(window, WM_ACTIVATE, WA_ACTIVE, 0);
      }
      break;
    default:
      window->visible = true;
      // A layered window appears with its first picture (UpdateLayeredWindow).
      if (layered(window)) {
        if (window->sdl && window->picture.hasPicture && !window->shown) {
          SDL_ShowWindow(window->sdl);
          window->shown = true;
        }
        if (window->sdl && command == SW_RESTORE) SDL_RestoreWindow(window->sdl);
        break;
      }
      createSdlWindow(window);
      if (window->sdl) {
        SDL_ShowWindow(window->sdl);
        if (command == SW_RESTORE) SDL_RestoreWindow(window->sdl);
        window->shown = true;
      }
      break;
  }
  return wasVisible;
}

BOOL UpdateWindow(HWND window) { return isLive(window) ? TRUE : FALSE; }

BOOL InvalidateRect(HWND window, const RECT*, BOOL) { return window == nullptr || isLive(window) ? TRUE : FALSE; }

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  if (window == &desktopWindow) return GetClientRect(window, rect);
  if (!isLive(window)) return FALSE;
  *rect = RECT{window->x, window->y, window->x + window->width, window->y + window->height};
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  if (window == &desktopWindow) {
    SDL_Rect bounds;
    if (!videoReady() || SDL_GetDisplayBounds(0, &bounds) != 0) return FALSE;
    *rect = RECT{0, 0, windowUnits(bounds.w), windowUnits(bounds.h)};
    return TRUE;
  }
  if (!isLive(window)) return FALSE;
  *rect = RECT{0, 0, window->width, window->height};
  return TRUE;
}

HWND GetDesktopWindow() {
  desktopWindow.desktop = true;
  return &desktopWindow;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD) {
  if (!rect) return FALSE;
  // Room for the frame and caption a decorated window would have.
  if (style & WS_THICKFRAME) {
    rect->left -= 8;
    rect->right += 8;
    rect->top -= 8;
    rect->bottom += 8;
  }
  if ((style & WS_CAPTION) == WS_CAPTION) rect->top -= 23;
  if (menu) rect->top -= 20;
  return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR) {
  static char module;
  return reinterpret_cast<HMODULE>(&module);
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  // Icons are known by their resource id; the pixels are found when a window shows it.
  return reinterpret_cast<HICON>(const_cast<char*>(name));
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) { return reinterpret_cast<HCURSOR>(const_cast<char*>(name)); }

HBRUSH GetSysColorBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1)); }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (messageBoxHook) return messageBoxHook(owner, text, caption, type);
  SDL_Window* parent = isLive(owner) ? owner->sdl : nullptr;
  if (videoReady() &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : "", text ? text : "", parent) == 0)
    return IDOK;
  // Without a desktop the message must still reach someone.
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  return 0;
}

SDL_Window* sdlWindowOf(HWND window) { return isLive(window) ? window->sdl : nullptr; }

HWND windowOfSdlWindow(SDL_Window* sdl) {
  for (HWND w : liveWindows)
    if (w->sdl == sdl && sdl) return w;
  return nullptr;
}

void testingUseHeadlessVideo() { headless = true; }

void testingSetMessageBoxHook(int (*hook)(HWND, const char*, const char*, UINT)) { messageBoxHook = hook; }

void testingResetWindows() {
  while (!liveWindows.empty()) {
    HWND window = liveWindows.back();
    window->proc = nullptr;  // no procedure hears a reset
    DestroyWindow(window);
  }
  classes.clear();
  resetMessageQueues();
  // Later users of the process (the 3D device's tests) start video their own way.
  if (videoState > 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoState = 0;
  headless = false;
  requestedScale = 1;
  windowScale = CGWindowScale{};
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}
