// The few X11 services the window stand-in needs beyond SDL. Each answers
// "no" (0, false) on other video drivers.
#pragma once

#include <SDL.h>

// The id of a 32-bit TrueColor visual, so that soft edges can blend under a
// compositor; 0 when the display has none.
unsigned long x11ArgbVisualId();
// Xft.dpi of the display's X resources (RESOURCE_MANAGER), rounded down; 0
// when it is not set.
int x11XftDpi();
// A compositor owns the screen (_NET_WM_CM_Sn).
bool x11CompositorRunning(SDL_Window* window);
// No window manager runs (nobody owns WM_Sn): nothing would iconify a window.
bool x11NoWindowManager(SDL_Window* window);
// Raises the window without activating it.
void x11Raise(SDL_Window* window);
// The pointer on the desktop and the left button, asked of the server itself.
bool x11PointerState(SDL_Window* window, int* x, int* y, bool* leftHeld);
// Hands the move of `window` to the window manager while the left button is
// held, as a title bar would (_NET_WM_MOVERESIZE, the request SDL's hit test
// sends): the manager follows the pointer until the button is let go and the
// window is told of its new places. `pressed` is the window that got the
// press; it is told of a release at once, since the manager takes the real
// one. False, and nothing done, without a manager that offers it or a held button.
bool x11MoveByWindowManager(SDL_Window* window, SDL_Window* pressed);
