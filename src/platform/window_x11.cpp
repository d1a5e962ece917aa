// X11 calls SDL does not offer. libX11 is already in the process through SDL;
// we borrow its functions at run time rather than link it a second time.
#include "platform/window_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct X11Calls {
  bool loaded = false;
  bool tried = false;
  Display* (*openDisplay)(const char*) = nullptr;
  int (*closeDisplay)(Display*) = nullptr;
  Status (*matchVisualInfo)(Display*, int, int, int, XVisualInfo*) = nullptr;
  Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
  Window (*getSelectionOwner)(Display*, Atom) = nullptr;
  int (*raiseWindow)(Display*, Window) = nullptr;
  int (*flush)(Display*) = nullptr;
  char* (*resourceManagerString)(Display*) = nullptr;
  Bool (*queryPointer)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned*) = nullptr;
};
X11Calls x11;

template <typename F>
void loadSymbol(void* lib, const char* name, F& target) {
  target = reinterpret_cast<F>(dlsym(lib, name));
}

bool onX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  if (!x11.tried) {
    x11.tried = true;
    if (void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) {
      loadSymbol(lib, "XOpenDisplay", x11.openDisplay);
      loadSymbol(lib, "XCloseDisplay", x11.closeDisplay);
      loadSymbol(lib, "XMatchVisualInfo", x11.matchVisualInfo);
      loadSymbol(lib, "XInternAtom", x11.internAtom);
      loadSymbol(lib, "XGetSelectionOwner", x11.getSelectionOwner);
      loadSymbol(lib, "XRaiseWindow", x11.raiseWindow);
      loadSymbol(lib, "XFlush", x11.flush);
      loadSymbol(lib, "XQueryPointer", x11.queryPointer);
      loadSymbol(lib, "XResourceManagerString", x11.resourceManagerString);
      x11.loaded = x11.openDisplay && x11.closeDisplay && x11.matchVisualInfo && x11.internAtom &&
                   x11.getSelectionOwner && x11.raiseWindow && x11.flush && x11.queryPointer &&
                   x11.resourceManagerString;
    }
  }
  return x11.loaded;
}

bool handles(SDL_Window* window, Display** display, Window* xwindow) {
  if (!window || !onX11()) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return true;
}

bool selectionOwned(SDL_Window* window, const char* prefix) {
  Display* display;
  Window xwindow;
  if (!handles(window, &display, &xwindow)) return false;
  char name[32];
  std::snprintf(name, sizeof name, "%s%d", prefix, DefaultScreen(display));
  return x11.getSelectionOwner(display, x11.internAtom(display, name, False)) != None;
}

}  // namespace

unsigned long x11ArgbVisualId() {
  if (!onX11()) return 0;
  Display* display = x11.openDisplay(nullptr);
  if (!display) return 0;
  XVisualInfo info;
  unsigned long id = 0;
  if (x11.matchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &info)) id = info.visualid;
  x11.closeDisplay(display);
  return id;
}

int x11XftDpi() {
  if (!onX11()) return 0;
  Display* display = x11.openDisplay(nullptr);
  if (!display) return 0;
  int dpi = 0;
  // One resource a line, "name:<blanks>value"; the last setting wins, as in xrdb.
  const char* line = x11.resourceManagerString(display);
  while (line && *line) {
    const char* end = std::strchr(line, '\n');
    if (std::strncmp(line, "Xft.dpi:", 8) == 0) {
      double value = std::strtod(line + 8, nullptr);
      dpi = value > 0 && value < 100000 ? static_cast<int>(value) : 0;
    }
    line = end ? end + 1 : nullptr;
  }
  x11.closeDisplay(display);
  return dpi;
}

bool x11CompositorRunning(SDL_Window* window) { return selectionOwned(window, "_NET_WM_CM_S"); }

bool x11NoWindowManager(SDL_Window* window) {
  Display* display;
  Window xwindow;
  return handles(window, &display, &xwindow) && !selectionOwned(window, "WM_S");
}

void x11Raise(SDL_Window* window) {
  Display* display;
  Window xwindow;
  if (!handles(window, &display, &xwindow)) return;
  x11.raiseWindow(display, xwindow);
  x11.flush(display);
}

bool x11PointerState(SDL_Window* window, int* x, int* y, bool* leftHeld) {
  Display* display;
  Window xwindow;
  if (!handles(window, &display, &xwindow)) return false;
  Window root, child;
  int wx, wy;
  unsigned mask = 0;
  if (!x11.queryPointer(display, DefaultRootWindow(display), &root, &child, x, y, &wx, &wy, &mask)) return false;
  *leftHeld = (mask & Button1Mask) != 0;
  return true;
}
