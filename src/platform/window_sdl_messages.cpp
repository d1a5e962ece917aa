// The message queue on SDL2: the posted and the input queue, send, post, peek
// and dispatch, the translation of SDL's events into messages, and the
// system's caption drag, which never holds the caller: the window manager
// moves the window where there is one, the event pump otherwise. Windows
// themselves live in window_sdl.cpp.
#include "platform/win32.h"
#include "platform/window_sdl_internal.h"
#include "platform/window_x11.h"

#include <SDL.h>

#include <deque>

namespace {

std::deque<MSG> postedQueue;
std::deque<MSG> inputQueue;
// Keys down as of the key messages taken from the queues (GetKeyState).
bool keysDown[256];
// Keys that went down with Alt held (or are Alt): their release is a system key too.
bool pressedWithAlt[256];
bool quitPosted = false;
int quitCode = 0;

// Where the pointer is on the desktop and whether the left button is held.
bool pointerState(int* x, int* y, bool* leftHeld) {
  if (!liveWindows.empty() && x11PointerState(liveWindows.front()->sdl, x, y, leftHeld)) return true;
  Uint32 buttons = SDL_GetGlobalMouseState(x, y);
  *leftHeld = (buttons & SDL_BUTTON_LMASK) != 0;
  return true;
}

// A caption drag that the event pump follows, where no window manager takes it.
struct CGCaptionDrag {
  HWND window = nullptr;  // null: no drag
  int startX = 0, startY = 0;    // the pointer on the desktop at the press
  int originX = 0, originY = 0;  // the window's place then, in screen pixels
};
CGCaptionDrag captionDrag;

// The system's caption drag: the window follows the pointer until the left
// button is let go, and each new place is reported with WM_MOVE. Handed to
// the window manager where there is one; otherwise the pump follows it.
void beginCaptionDrag(HWND window) {
  int x, y;
  bool held = false;
  if (!pointerState(&x, &y, &held) || !held) return;
  if (x11MoveByWindowManager(window->sdl, SDL_GetMouseFocus())) return;
  captionDrag = CGCaptionDrag{window, x, y, window->screenX, window->screenY};
}

// One step of a drag the pump follows; false when none goes on. It moves by
// screen pixels, so at any scale it keeps to the pointer and its place keeps
// the remainder that windows placed beside it share.
bool followCaptionDrag() {
  HWND window = captionDrag.window;
  if (!window) return false;
  int px, py;
  bool held = false;
  if (!isLive(window) || !pointerState(&px, &py, &held) || !held) {
    captionDrag.window = nullptr;
    return true;
  }
  int nx = captionDrag.originX + px - captionDrag.startX, ny = captionDrag.originY + py - captionDrag.startY;
  if (nx != window->screenX || ny != window->screenY) {
    placeWindowOnScreen(window, nx, ny);
    queueInput(window, WM_MOVE, 0, MAKELPARAM(window->x, window->y));
  }
  return true;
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
    // The keyboard's media keys (X11 reports them while the window has focus).
    case SDLK_AUDIOPLAY: return VK_MEDIA_PLAY_PAUSE;
    case SDLK_AUDIOSTOP: return VK_MEDIA_STOP;
    case SDLK_AUDIONEXT: return VK_MEDIA_NEXT_TRACK;
    case SDLK_AUDIOPREV: return VK_MEDIA_PREV_TRACK;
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
      if (e.data1 != window->screenX || e.data2 != window->screenY) {
        window->screenX = e.data1;
        window->screenY = e.data2;
        windowUnitsFromScreen(windowScale, e.data1, e.data2, &window->x, &window->y);
        queueInput(window, WM_MOVE, 0, MAKELPARAM(window->x, window->y));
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
      if (!up && !e.key.repeat) pressedWithAlt[key] = key == VK_MENU || (e.key.keysym.mod & KMOD_ALT) != 0;
      bool system = pressedWithAlt[key];
      if (up) pressedWithAlt[key] = false;
      UINT message = system ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
      queueInput(windowOfSdl(e.key.windowID), message, key, flags);
      break;
    }
    case SDL_MOUSEMOTION:
      queueInput(windowOfSdl(e.motion.windowID), WM_MOUSEMOVE, mouseKeys(e.motion.state),
                 MAKELPARAM(windowUnits(e.motion.x), windowUnits(e.motion.y)));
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
      if (message) queueInput(windowOfSdl(e.button.windowID), message, keys,
                               MAKELPARAM(windowUnits(e.button.x), windowUnits(e.button.y)));
      break;
    }
    case SDL_WINDOWEVENT:
      translateWindowEvent(e.window);
      break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE:
      translateDrop(e.drop);
      break;
    case SDL_QUIT:
      // An interrupt or the desktop asking the program to end: close it as its window would be.
      if (!liveWindows.empty()) queueInput(liveWindows.front(), WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

void pumpSystemEvents() {
  if (!videoRunning()) return;
  SDL_PumpEvents();
  // The pointer's travel during a drag belongs to the drag, not to the program.
  const bool dragging = followCaptionDrag();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
    if (!dragging || e.type != SDL_MOUSEMOTION) translate(e);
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
    const UINT m = msg->message;
    if ((flags & PM_REMOVE) && (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) &&
        msg->wParam < 256)
      keysDown[msg->wParam] = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    if (flags & PM_REMOVE) queue.erase(it);
    return true;
  }
  return false;
}

// A message as the queues hold it, stamped with the time it was queued.
MSG stamped(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = GetTickCount();
  return msg;
}

}  // namespace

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
  inputQueue.push_back(stamped(window, message, wParam, lParam));
}

namespace {

// A drop no one will handle is freed with the message.
std::deque<MSG>::iterator forget(std::deque<MSG>& queue, std::deque<MSG>::iterator it) {
  if (it->message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(it->wParam));
  return queue.erase(it);
}

}  // namespace

void dropMessagesFor(HWND window) {
  for (std::deque<MSG>* queue : {&postedQueue, &inputQueue})
    for (auto it = queue->begin(); it != queue->end();)
      it = it->hwnd == window ? forget(*queue, it) : it + 1;
}

void resetMessageQueues() {
  for (std::deque<MSG>* queue : {&postedQueue, &inputQueue})
    for (auto it = queue->begin(); it != queue->end();) it = forget(*queue, it);
  for (bool& down : keysDown) down = false;
  for (bool& alt : pressedWithAlt) alt = false;
  quitPosted = false;
  quitCode = 0;
  captionDrag = CGCaptionDrag{};
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCAPTION && isLive(window)) beginCaptionDrag(window);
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
  postedQueue.push_back(stamped(window, message, wParam, lParam));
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

SHORT GetKeyState(int virtualKey) {
  return virtualKey >= 0 && virtualKey < 256 && keysDown[virtualKey] ? static_cast<SHORT>(-128) : 0;
}

BOOL TranslateMessage(const MSG* msg) {
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !isLive(msg->hwnd) || !msg->hwnd->proc) return 0;
  return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  quitPosted = true;
  quitCode = exitCode;
}
