// X11 calls SDL does not offer. libX11 is already in the process through SDL;
// we borrow its functions at run time rather than link it a second time.
#include "platform/window_x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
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
  int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                           unsigned long*, unsigned char**) = nullptr;
  int (*freeData)(void*) = nullptr;
  int (*ungrabPointer)(Display*, Time) = nullptr;
  Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
};
X11Calls x11;

template <typename F>
void loadSymbol(void* lib, const char* name, F& target) {
  // dlsym yields null for a name the library lacks, which leaves the pointer null; onX11 then
  // refuses the whole set rather than any single call.
  target = reinterpret_cast<F>(dlsym(lib, name));
}

bool onX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  // `tried` is set before the load is attempted, so a missing library or symbol is looked for only
  // once per process. Later calls return the first result, while still checking the video driver
  // every time.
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
      loadSymbol(lib, "XGetWindowProperty", x11.getWindowProperty);
      loadSymbol(lib, "XFree", x11.freeData);
      loadSymbol(lib, "XUngrabPointer", x11.ungrabPointer);
      loadSymbol(lib, "XSendEvent", x11.sendEvent);
      // All thirteen pointers must resolve. The public calls use them without null checks, relying
      // on onX11 having returned true.
      x11.loaded = x11.openDisplay && x11.closeDisplay && x11.matchVisualInfo && x11.internAtom &&
                   x11.getSelectionOwner && x11.raiseWindow && x11.flush && x11.queryPointer &&
                   x11.resourceManagerString && x11.getWindowProperty && x11.freeData && x11.ungrabPointer &&
                   x11.sendEvent;
    }
  }
  return x11.loaded;
}

bool handles(SDL_Window* window, Display** display, Window* xwindow) {
  if (!window || !onX11()) return false;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the caller's SDL version filled in before the call. The outputs are
  // written only on success.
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
  // The selection name is the prefix followed by the default screen number, for example "WM_S" on
  // screen 0 gives "WM_S0". With False the atom is created if the server lacks it, so the lookup
  // never gets None as the atom.
  std::snprintf(name, sizeof name, "%s%d", prefix, DefaultScreen(display));
  return x11.getSelectionOwner(display, x11.internAtom(display, name, False)) != None;
}

// The window manager lists `name` in _NET_SUPPORTED on the root window.
bool managerSupports(Display* display, const char* name) {
  Atom wanted = x11.internAtom(display, name, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // It reads at most 4096 32-bit items from offset 0 and ignores the rest. The atom is matched
  // only among these items.
  if (x11.getWindowProperty(display, DefaultRootWindow(display), x11.internAtom(display, "_NET_SUPPORTED", False), 0,
                            4096, False, XA_ATOM, &type, &format, &count, &after, &data) != Success)
    return false;
  bool found = false;
  if (data && type == XA_ATOM && format == 32) {
    // Xlib hands format-32 property data back as an array of long, whatever the platform's long
    // width.
    const long* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = static_cast<Atom>(atoms[i]) == wanted;
  }
  // The buffer comes from Xlib and is released with its own XFree, on the found and not-found
  // paths alike.
  if (data) x11.freeData(data);
  return found;
}

}  // namespace

unsigned long x11ArgbVisualId() {
  if (!onX11()) return 0;
  // A null name opens the display that $DISPLAY names. This is a separate connection from SDL's,
  // so it works without an SDL window, and it is closed on every path past this point.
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
      // strtod skips the blanks after the colon. For "Xft.dpi:\t96.7", value is 96.7 and dpi
      // becomes 96.
      double value = std::strtod(line + 8, nullptr);
      // An unparsable value reads as 0. Like anything outside (0, 100000), it sets dpi back to 0,
      // even after an earlier valid line.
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
  // handles is tested first so that a non-X11 window gives false. selectionOwned alone would also
  // give false there, and the negation would turn it into true.
  return handles(window, &display, &xwindow) && !selectionOwned(window, "WM_S");
}

void x11Raise(SDL_Window* window) {
  Display* display;
  Window xwindow;
  if (!handles(window, &display, &xwindow)) return;
  x11.raiseWindow(display, xwindow);
  // XRaiseWindow is only buffered, and the flush sends it to the server now.
  x11.flush(display);
}

bool x11PointerState(SDL_Window* window, int* x, int* y, bool* leftHeld) {
  Display* display;
  Window xwindow;
  if (!handles(window, &display, &xwindow)) return false;
  Window root, child;
  int wx, wy;
  unsigned mask = 0;
  // x and y are root coordinates because the query is made on the root window. If the pointer is
  // on another screen, XQueryPointer returns False and leftHeld is left as it was.
  if (!x11.queryPointer(display, DefaultRootWindow(display), &root, &child, x, y, &wx, &wy, &mask)) return false;
  *leftHeld = (mask & Button1Mask) != 0;
  return true;
}

bool x11MoveByWindowManager(SDL_Window* window, SDL_Window* pressed) {
  Display* display;
  Window xwindow;
  if (!handles(window, &display, &xwindow) || !selectionOwned(window, "WM_S") ||
      !managerSupports(display, "_NET_WM_MOVERESIZE"))
    return false;
  Window root = DefaultRootWindow(display), child;
  int rootX, rootY, x, y;
  unsigned mask = 0;
  // The button must still be down at this query. A press already released by now gives false,
  // before anything has been ungrabbed or sent.
  if (!x11.queryPointer(display, root, &root, &child, &rootX, &rootY, &x, &y, &mask) || !(mask & Button1Mask))
    return false;
  // The press gave us the pointer; the manager can only take it once it is free.
  x11.ungrabPointer(display, CurrentTime);
  // The event is zero-initialised so that every field not set below goes out as 0.
  XEvent move{};
  move.xclient.type = ClientMessage;
  move.xclient.window = xwindow;
  move.xclient.message_type = x11.internAtom(display, "_NET_WM_MOVERESIZE", False);
  move.xclient.format = 32;
  move.xclient.data.l[0] = rootX;
  move.xclient.data.l[1] = rootY;
  move.xclient.data.l[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
  move.xclient.data.l[3] = Button1;
  move.xclient.data.l[4] = 1;  // asked by an application
  // Sent to the root window with the substructure masks, so that the window manager, which selects
  // those on the root, receives the request.
  x11.sendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &move);
  // SDL saw the press but will never see its release, which goes to the
  // manager; a button SDL thinks held would swallow the next press.
  Display* pressedDisplay;
  Window pressedWindow;
  // A null `pressed` means the press went to `window` itself.
  if (handles(pressed ? pressed : window, &pressedDisplay, &pressedWindow)) {
    XEvent release{};
    release.xbutton.type = ButtonRelease;
    release.xbutton.display = pressedDisplay;
    release.xbutton.window = pressedWindow;
    release.xbutton.root = root;
    release.xbutton.time = CurrentTime;
    release.xbutton.x_root = rootX;
    release.xbutton.y_root = rootY;
    // The state is the mask from the query, which still holds Button1Mask, as a real release
    // reports the buttons held just before it.
    release.xbutton.state = mask;
    release.xbutton.button = Button1;
    release.xbutton.same_screen = True;
    // Delivered only to clients that selected ButtonReleaseMask on that window.
    x11.sendEvent(pressedDisplay, pressedWindow, False, ButtonReleaseMask, &release);
  }
  // One flush pushes out both the ungrab and the move request still buffered on the connection.
  x11.flush(display);
  return true;
}
