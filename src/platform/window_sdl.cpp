// Windows, the message queue and the layered window on SDL2. Everything the
// system reports (keys, pointer, moves, focus, close) becomes a queued message;
// drawing is left to GDI (gdi.cpp), whose bitmaps UpdateLayeredWindow shows.
#include "platform/device_gl.h"
#include "platform/gdi_internal.h"
#include "platform/picture_push.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/window_internal.h"
#include "platform/window_x11.h"

#include <SDL.h>
#include <SDL_shape.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

struct HWND__ {
  WNDPROC proc = nullptr;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;  // outer rectangle on the desktop
  bool visible = false;                    // ShowWindow asked for it
  bool desktop = false;
  HICON icon = nullptr;
  SDL_Window* sdl = nullptr;
  bool shaped = false;
  bool shown = false;                    // mapped on the desktop
  bool hasPicture = false;               // a layered window got its first picture
  std::vector<std::uint8_t> shapeAlpha;  // the alpha the current shape was cut from
  int shapeCutoff = 0;
  int updatesSinceCompositorCheck = 0;
  SDL_Surface* pushedSurface = nullptr;  // the window surface that holds the picture on screen
  std::uint64_t pushedBitmap = 0;        // the bitmap it came from (GdiSurface::id)
  std::uint64_t pushedChanges = 0;       // and its changesTaken after the push
};

namespace {

struct WindowClass {
  std::string name;
  WNDPROC proc;
  HICON icon;
};

int videoState = 0;  // 0 not tried, 1 running, -1 no display
bool headless = false;
std::vector<WindowClass> classes;
std::vector<HWND> windows;  // live windows in creation order
HWND__ desktopWindow;
std::deque<MSG> postedQueue;
std::deque<MSG> inputQueue;
bool quitPosted = false;
int quitCode = 0;
int (*messageBoxHook)(HWND, const char*, const char*, UINT) = nullptr;
bool failLayeredUpdates = false;

bool videoReady() {
  if (videoState != 0) return videoState > 0;
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  // A software window surface must stay a plain X window: with acceleration
  // SDL swaps it for a GL window, which loses its shape and its place.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The first click on an inactive window acts at once, as the program expects.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  videoState = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
  if (videoState > 0) d3dSetWindowLookup(sdlWindowOf);
  return videoState > 0;
}

bool isLive(HWND window) {
  if (!window) return false;
  for (HWND w : windows)
    if (w == window) return true;
  return false;
}

HWND windowOfSdl(Uint32 id) {
  for (HWND w : windows)
    if (w->sdl && SDL_GetWindowID(w->sdl) == id) return w;
  return nullptr;
}

bool layered(HWND window) { return (window->exStyle & WS_EX_LAYERED) != 0; }
bool toolWindow(HWND window) { return (window->exStyle & WS_EX_TOOLWINDOW) != 0; }

// Tool windows go with the skin: hidden while it is minimised, back when it returns.
void followIconicState(HWND window, bool iconic) {
  if (toolWindow(window)) return;
  for (HWND w : windows) {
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
  if (layered(window)) {
    char visual[32] = "";
    if (unsigned long id = x11ArgbVisualId()) std::snprintf(visual, sizeof visual, "0x%lx", id);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visual);
    window->sdl = SDL_CreateShapedWindow(window->title.c_str(), static_cast<unsigned>(window->x),
                                         static_cast<unsigned>(window->y), static_cast<unsigned>(window->width),
                                         static_cast<unsigned>(window->height), flags);
    window->shaped = window->sdl != nullptr;
    if (!window->sdl)
      window->sdl = SDL_CreateWindow(window->title.c_str(), window->x, window->y, window->width,
                                     window->height, flags | SDL_WINDOW_BORDERLESS);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, "");
  } else {
    if (window->style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
    if (toolWindow(window)) {
      flags |= SDL_WINDOW_SKIP_TASKBAR;
      // The 3D view: one that can take a GL context lets the device swap into
      // it with the display's refresh; without GL it stays a plain window.
      window->sdl = SDL_CreateWindow(window->title.c_str(), window->x, window->y, window->width,
                                     window->height, flags | SDL_WINDOW_OPENGL);
    }
    if (!window->sdl)
      window->sdl = SDL_CreateWindow(window->title.c_str(), window->x, window->y, window->width,
                                     window->height, flags);
  }
  if (!window->sdl) return;
  SDL_SetWindowPosition(window->sdl, window->x, window->y);
  if (window->icon) {
    if (SDL_Surface* icon = windowIconSurface(window->icon)) {
      SDL_SetWindowIcon(window->sdl, icon);
      SDL_FreeSurface(icon);
    }
  }
}

void destroySdlWindow(HWND window) {
  if (window->sdl) SDL_DestroyWindow(window->sdl);
  window->sdl = nullptr;
  window->shown = false;
  window->shaped = false;
  window->hasPicture = false;
  window->pushedSurface = nullptr;
  window->shapeAlpha.clear();
}

void placeWindow(HWND window, int x, int y) {
  window->x = x;
  window->y = y;
  if (window->sdl) SDL_SetWindowPosition(window->sdl, x, y);
}

// Where the pointer is on the desktop and whether the left button is held.
bool pointerState(int* x, int* y, bool* leftHeld) {
  if (!windows.empty() && x11PointerState(windows.front()->sdl, x, y, leftHeld)) return true;
  Uint32 buttons = SDL_GetGlobalMouseState(x, y);
  *leftHeld = (buttons & SDL_BUTTON_LMASK) != 0;
  return true;
}

// The system's caption drag: the window follows the pointer until the left
// button is let go, reporting each new place with WM_MOVE.
void dragWindow(HWND window) {
  int startX, startY;
  bool held = false;
  if (!pointerState(&startX, &startY, &held) || !held) return;
  const int originX = window->x, originY = window->y;
  while (isLive(window)) {
    SDL_PumpEvents();
    int px, py;
    if (!pointerState(&px, &py, &held) || !held) break;
    int nx = originX + px - startX, ny = originY + py - startY;
    if (nx != window->x || ny != window->y) {
      placeWindow(window, nx, ny);
      SendMessageA(window, WM_MOVE, 0, MAKELPARAM(nx, ny));
    }
    SDL_Delay(5);
  }
  // The pointer's travel during the drag belongs to the drag, not to the program.
  SDL_FlushEvent(SDL_MOUSEMOTION);
}

void queueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return;
  // Like the system, keep only the latest of a run of pointer moves.
  if (message == WM_MOUSEMOVE && !inputQueue.empty()) {
    MSG& last = inputQueue.back();
    if (last.message == WM_MOUSEMOVE && last.hwnd == window && last.wParam == wParam) {
      last.lParam = lParam;
      return;
    }
  }
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = GetTickCount();
  inputQueue.push_back(msg);
}

WPARAM virtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>(key);
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<WPARAM>(VK_F1 + (key - SDLK_F1));
  switch (key) {
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    default: return 0;
  }
}

WPARAM mouseKeys(Uint32 buttons) {
  return ((buttons & SDL_BUTTON_LMASK) ? MK_LBUTTON : 0) | ((buttons & SDL_BUTTON_RMASK) ? MK_RBUTTON : 0);
}

void translateWindowEvent(const SDL_WindowEvent& e) {
  HWND window = windowOfSdl(e.windowID);
  if (!window) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_MOVED:
      // Our own moves were reported when they were made.
      if (e.data1 != window->x || e.data2 != window->y) {
        window->x = e.data1;
        window->y = e.data2;
        queueInput(window, WM_MOVE, 0, MAKELPARAM(e.data1, e.data2));
      }
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      followIconicState(window, true);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
      followIconicState(window, false);
      queueInput(window, WM_ACTIVATE, WA_ACTIVE, 0);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // A layered window's picture is the system's to repaint.
      if (layered(window) && window->shown) SDL_UpdateWindowSurface(window->sdl);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      queueInput(window, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

void translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      WPARAM key = virtualKey(e.key.keysym.sym);
      if (!key) break;
      bool up = e.type == SDL_KEYUP;
      LPARAM flags = 1 | ((up || e.key.repeat) ? (1L << 30) : 0) | (up ? (1L << 31) : 0);
      queueInput(windowOfSdl(e.key.windowID), up ? WM_KEYUP : WM_KEYDOWN, key, flags);
      break;
    }
    case SDL_MOUSEMOTION:
      queueInput(windowOfSdl(e.motion.windowID), WM_MOUSEMOVE, mouseKeys(e.motion.state),
                 MAKELPARAM(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      UINT message = 0;
      if (e.button.button == SDL_BUTTON_LEFT) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      if (e.button.button == SDL_BUTTON_RIGHT) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      // The key state the message carries is the one after the press or release.
      WPARAM keys = mouseKeys(SDL_GetMouseState(nullptr, nullptr));
      WPARAM changed = e.button.button == SDL_BUTTON_LEFT ? MK_LBUTTON : MK_RBUTTON;
      keys = down ? (keys | changed) : (keys & ~changed);
      if (message) queueInput(windowOfSdl(e.button.windowID), message, keys, MAKELPARAM(e.button.x, e.button.y));
      break;
    }
    case SDL_WINDOWEVENT:
      translateWindowEvent(e.window);
      break;
    case SDL_QUIT:
      // An interrupt or the desktop asking the program to end: close it as its window would be.
      if (!windows.empty()) queueInput(windows.front(), WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

void pumpSystemEvents() {
  if (videoState <= 0) return;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) translate(e);
}

bool matches(const MSG& msg, HWND window, UINT low, UINT high) {
  if (window && msg.hwnd != window) return false;
  if (low == 0 && high == 0) return true;
  return msg.message >= low && msg.message <= high;
}

bool takeFrom(std::deque<MSG>& queue, MSG* msg, HWND window, UINT low, UINT high, UINT flags) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!matches(*it, window, low, high)) continue;
    *msg = *it;
    if (flags & PM_REMOVE) queue.erase(it);
    return true;
  }
  return false;
}

void dropMessagesFor(HWND window) {
  for (std::deque<MSG>* queue : {&postedQueue, &inputQueue})
    for (auto it = queue->begin(); it != queue->end();)
      it = it->hwnd == window ? queue->erase(it) : it + 1;
}

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) return 0;
  for (const WindowClass& c : classes)
    if (c.name == windowClass->lpszClassName) return 0;
  classes.push_back(WindowClass{windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->hIcon});
  return static_cast<ATOM>(0xC000 + classes.size());
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND, HMENU, HINSTANCE, void*) {
  const WindowClass* found = nullptr;
  for (const WindowClass& c : classes)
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
  window->icon = found->icon;
  windows.push_back(window);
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
  for (auto it = windows.begin(); it != windows.end(); ++it)
    if (*it == window) {
      windows.erase(it);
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
  if (!(flags & SWP_NOMOVE) && (x != window->x || y != window->y)) {
    placeWindow(window, x, y);
    SendMessageA(window, WM_MOVE, 0, MAKELPARAM(x, y));
  }
  if (!(flags & SWP_NOSIZE) && (cx != window->width || cy != window->height)) {
    window->width = cx;
    window->height = cy;
    if (window->sdl) SDL_SetWindowSize(window->sdl, cx, cy);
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
        if (window->sdl && window->hasPicture && !window->shown) {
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
    *rect = RECT{0, 0, bounds.w, bounds.h};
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

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCAPTION && isLive(window)) dragWindow(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return 0;
  }
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!isLive(window) || !window->proc) return 0;
  return window->proc(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !isLive(window)) return FALSE;
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = GetTickCount();
  postedQueue.push_back(msg);
  return TRUE;
}

// Posted messages first, then what the user did, then the quit request.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  pumpSystemEvents();
  if (takeFrom(postedQueue, msg, window, filterMin, filterMax, removeFlags)) return TRUE;
  if (takeFrom(inputQueue, msg, window, filterMin, filterMax, removeFlags)) return TRUE;
  if (quitPosted && !window && ((filterMin == 0 && filterMax == 0) || (filterMin <= WM_QUIT && WM_QUIT <= filterMax))) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(quitCode);
    if (removeFlags & PM_REMOVE) quitPosted = false;
    return TRUE;
  }
  return FALSE;
}

BOOL TranslateMessage(const MSG* msg) { return msg && (msg->message == WM_KEYDOWN) ? TRUE : FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !isLive(msg->hwnd) || !msg->hwnd->proc) return 0;
  return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  quitPosted = true;
  quitCode = exitCode;
}

BOOL UpdateLayeredWindow(HWND window, HDC, POINT* destination, SIZE* size, HDC sourceDC, POINT* sourcePoint,
                         COLORREF, BLENDFUNCTION*, DWORD flags) {
  if (failLayeredUpdates || !isLive(window) || !layered(window) || !(flags & ULW_ALPHA)) return FALSE;
  GdiSurface source = gdiSurfaceOf(sourceDC);
  int width = size ? size->cx : window->width, height = size ? size->cy : window->height;
  int sx = sourcePoint ? sourcePoint->x : 0, sy = sourcePoint ? sourcePoint->y : 0;
  if (!source.bits || width <= 0 || height <= 0 || sx < 0 || sy < 0 || sx + width > source.width ||
      sy + height > source.height)
    return FALSE;
  if (width != window->width || height != window->height) {
    window->width = width;
    window->height = height;
    if (window->sdl) SDL_SetWindowSize(window->sdl, width, height);
    window->shapeAlpha.clear();
    window->pushedSurface = nullptr;
  }
  if (destination && (destination->x != window->x || destination->y != window->y))
    placeWindow(window, destination->x, destination->y);
  createSdlWindow(window);
  if (!window->sdl) return FALSE;

  const std::uint8_t* first = source.bits + (static_cast<size_t>(sy) * source.width + sx) * 4;
  const int pitch = source.width * 4;

  SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
  if (!surface) return FALSE;
  const size_t pixels = static_cast<size_t>(width) * height;
  // The display server copies every pixel pushed to it, and most of the skin
  // stands still from one picture to the next: push only the rectangle that
  // changed. The surface keeps the whole picture for repaints after exposure.
  bool sinceLast = window->hasPicture && window->shown && surface == window->pushedSurface &&
                   surface->format->format == SDL_PIXELFORMAT_ARGB8888 && surface->w == width && surface->h == height;

  // Reshape only when the picture's outline may have changed: it costs
  // milliseconds. Where the picture is compared with the one on screen
  // anyway, only the spans that changed need their alpha looked at.
  bool alphaChanged = false;
  const bool alphaBySpans = window->shaped && sinceLast && window->shapeAlpha.size() == pixels;
  if (window->shaped && !alphaBySpans) {
    alphaChanged = window->shapeAlpha.size() != pixels;
    if (alphaChanged) window->shapeAlpha.assign(pixels, 0);
    for (int row = 0; row < height; ++row)
      alphaChanged |= noteAlpha(&window->shapeAlpha[static_cast<size_t>(row) * width],
                                first + static_cast<size_t>(row) * pitch, 0, width - 1);
  }

  // When the bitmap can tell what was written since its last push, only
  // that is compared.
  const bool bySpans = sinceLast && source.changed && source.id == window->pushedBitmap &&
                       source.changesTaken == window->pushedChanges;
  SDL_Rect dirty = {0, 0, width, height};
  bool unchanged = false;
  if (sinceLast) {
    ChangedPixels changed =
        copyChangedPixels(first, pitch, static_cast<std::uint8_t*>(surface->pixels), surface->pitch, width, height,
                          bySpans ? source.changed + sy : nullptr, sx,
                          alphaBySpans ? window->shapeAlpha.data() : nullptr);
    alphaChanged |= changed.alphaChanged;
    if (!changed.any)
      unchanged = true;  // the same picture is already on screen
    else
      dirty = {changed.left, changed.top, changed.width, changed.height};
  } else if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, first, pitch, surface->format->format,
                               surface->pixels, surface->pitch) != 0) {
    return FALSE;
  }

  if (window->shaped) {
    if (++window->updatesSinceCompositorCheck >= 100 || alphaChanged) {
      window->updatesSinceCompositorCheck = 0;
      // Under a compositor the soft edges blend, so only fully clear pixels are cut away.
      int cutoff = x11CompositorRunning(window->sdl) ? 1 : 128;
      if (cutoff != window->shapeCutoff) alphaChanged = true;
      window->shapeCutoff = cutoff;
    }
    if (alphaChanged) {
      SDL_Surface* shape = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(first), width, height,
                                                              32, pitch, SDL_PIXELFORMAT_ARGB8888);
      // A failed push leaves the surface ahead of the screen: the next one goes whole.
      window->pushedSurface = nullptr;
      if (!shape) return FALSE;
      SDL_WindowShapeMode mode;
      mode.mode = ShapeModeBinarizeAlpha;
      mode.parameters.binarizationCutoff = static_cast<Uint8>(window->shapeCutoff);
      int result = SDL_SetWindowShape(window->sdl, shape, &mode);
      SDL_FreeSurface(shape);
      if (result != 0) return FALSE;
      // The shaper parks a new window off-screen until it has a shape.
      SDL_SetWindowPosition(window->sdl, window->x, window->y);
      // Should the shaper have replaced the window's surface, fill the new one whole.
      if (SDL_GetWindowSurface(window->sdl) != surface) {
        surface = SDL_GetWindowSurface(window->sdl);
        if (!surface || SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, first, pitch,
                                          surface->format->format, surface->pixels, surface->pitch) != 0)
          return FALSE;
        dirty = {0, 0, width, height};
        unchanged = false;
      }
    }
  }
  if (unchanged && window->pushedSurface) {
    window->pushedBitmap = source.id;
    window->pushedChanges = gdiTakeChanges(sourceDC);
    return TRUE;
  }
  if (window->visible && !window->shown) {
    SDL_ShowWindow(window->sdl);
    SDL_SetWindowPosition(window->sdl, window->x, window->y);
    window->shown = true;
  }
  if (SDL_UpdateWindowSurfaceRects(window->sdl, &dirty, 1) != 0) {
    window->pushedSurface = nullptr;
    return FALSE;
  }
  window->pushedSurface = surface;
  window->pushedBitmap = source.id;
  window->pushedChanges = gdiTakeChanges(sourceDC);
  window->hasPicture = true;
  return TRUE;
}

SDL_Window* sdlWindowOf(HWND window) { return isLive(window) ? window->sdl : nullptr; }

HWND windowOfSdlWindow(SDL_Window* sdl) {
  for (HWND w : windows)
    if (w->sdl == sdl && sdl) return w;
  return nullptr;
}

void testingUseHeadlessVideo() { headless = true; }

void testingSetMessageBoxHook(int (*hook)(HWND, const char*, const char*, UINT)) { messageBoxHook = hook; }

void testingFailLayeredUpdates(bool fail) { failLayeredUpdates = fail; }

void testingResetWindows() {
  while (!windows.empty()) {
    HWND window = windows.back();
    window->proc = nullptr;  // no procedure hears a reset
    DestroyWindow(window);
  }
  classes.clear();
  postedQueue.clear();
  inputQueue.clear();
  quitPosted = false;
  quitCode = 0;
  // Later users of the process (the 3D device's tests) start video their own way.
  if (videoState > 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoState = 0;
  headless = false;
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}
