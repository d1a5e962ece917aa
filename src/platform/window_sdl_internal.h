// What the window stand-in's three parts share: the window record and the few
// operations they lend each other (windows, the message queue, the layered push).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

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
};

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
  bool shown = false;  // mapped on the desktop
  CGLayeredPicture picture;
};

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
// Tool windows go with the skin: hidden while it is minimised, back when it returns.
void followIconicState(HWND window, bool iconic);

// The message queue's side.
void queueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void dropMessagesFor(HWND window);
void resetMessageQueues();
