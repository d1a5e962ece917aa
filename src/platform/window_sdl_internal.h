// What the window stand-in's three parts share: the window record and the few
// operations they lend each other (windows, the message queue, the layered push).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/window_scale.h"

// A layered window's picture as the display server holds it, so that the next
// push can send only what differs. Only the layered push reads or writes it.
struct CGLayeredPicture {
  bool shaped = false;                   // the SDL window can take a shape
  bool hasPicture = false;               // the window got its first picture
  std::vector<std::uint8_t> shapeAlpha;  // the alpha the current shape was cut from
  int shapeCutoff = 0;
  int updatesSinceCompositorCheck = 0;
  SDL_Surface* pushedSurface = nullptr;  // the window surface that holds the picture on screen
  std::uint64_t pushedBitmap = 0;        // the bitmap it came from (GdiSurface::id)
  std::uint64_t pushedChanges = 0;       // and its changesTaken after the push
  // Above scale 1: the last picture pushed, in window units, which the next
  // one is compared with (at scale 1 the window surface itself serves).
  std::vector<std::uint8_t> shown;
};

struct HWND__ {
  WNDPROC proc = nullptr;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;  // outer rectangle on the desktop, in window units
  int screenX = 0, screenY = 0;            // where it was last placed or seen, in screen pixels
  bool visible = false;                    // ShowWindow asked for it
  bool desktop = false;
  HICON icon = nullptr;
  SDL_Window* sdl = nullptr;
  bool shown = false;  // mapped on the desktop
  bool acceptsFiles = false;  // DragAcceptFiles
  CGLayeredPicture picture;
};

// The scale windows are shown at, and the remainder desktop positions keep.
extern CGWindowScale windowScale;
// A window's outer rectangle in screen pixels.
SDL_Rect screenRect(HWND window);
// A length or a position inside a window, from screen pixels to window units.
inline int windowUnits(int screen) { return scaleDown(screen, windowScale.factor); }

// Live windows in creation order.
extern std::vector<HWND> liveWindows;

bool videoReady();
bool videoRunning();
bool isLive(HWND window);
HWND windowOfSdl(Uint32 id);
inline bool layered(HWND window) { return (window->exStyle & WS_EX_LAYERED) != 0; }
inline bool toolWindow(HWND window) { return (window->exStyle & WS_EX_TOOLWINDOW) != 0; }

// Makes the SDL window behind a handle if there is none yet.
void createSdlWindow(HWND window);
void placeWindow(HWND window, int x, int y);
// Places a window at a position in screen pixels, which then counts as the
// desktop's (its remainder included).
void placeWindowOnScreen(HWND window, int screenX, int screenY);
// Tool windows go with the skin: hidden while it is minimised, back when it returns.
void followIconicState(HWND window, bool iconic);

// The message queue's side.
void queueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void dropMessagesFor(HWND window);
void resetMessageQueues();
// Gathers SDL's drop events into one WM_DROPFILES for the window dropped on.
void translateDrop(const SDL_DropEvent& e);
