// Input and controls of the skin window.
#include "skin/main_window.h"

#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "gfx/screen_state.h"
#include "library/tune.h"
#include "player/player.h"
#include "skin/commands.h"
#include "skin/composition.h"
#include "skin/drop.h"
#include "skin/layout.h"
#include "skin/ui_state.h"

namespace {

bool overRepeat(unsigned x, unsigned y) { return repeatHit.contains(x, y); }
bool overTransport(unsigned x, unsigned y) { return transportHit.contains(x, y); }
bool overMinimise(unsigned x, unsigned y) { return minimiseHit.contains(x, y); }
bool overClose(unsigned x, unsigned y) { return closeHit.contains(x, y); }
bool overVolume(unsigned x, unsigned y) { return volumeHit.contains(x, y); }

constexpr std::int32_t pageTunes = 5;   // Page Up and Page Down
constexpr std::int32_t farTunes = 100;  // the same with Alt

// Key C and the pause button: pause, or go on from a pause.
void pauseOrResume() {
  if (command::status() == CGPlayerStatus::paused)
    command::resume();
  else
    command::pause();
}

// The transport buttons, left to right, do what their keys Y, V, C, X and B do.
void (*const transportActions[5])() = {command::previous, command::stop, pauseOrResume, command::play, command::next};

bool isInitialKey(WPARAM key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }

// To the next title after the current one, round the end, that starts with the
// key's letter in either case or its digit; nothing when no other title does.
void jumpToInitial(WPARAM key) {
  std::int32_t n = playlistCount();
  for (std::int32_t d = 1; d < n; ++d) {
    std::int32_t p = (currentTune + d) % n;
    const CGString& title = playlist[p]->title;
    if (title.length == 0) continue;
    auto c = static_cast<unsigned char>(title.data[0]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    if (c == key) {
      command::moveFar(p);
      return;
    }
  }
}

// A released key, by its code alone: whatever modifier is held, a key does
// what it always does, and a key the program sends itself is never a letter typed.
void onKey(WPARAM key) {
  switch (key) {
    case VK_ESCAPE: command::quit(); break;
    case VK_PRIOR: command::moveBy(-pageTunes); break;
    case VK_NEXT: command::moveBy(pageTunes); break;
    case VK_HOME: command::moveFar(0); break;
    case VK_END: command::moveFar(playlistCount() - 1); break;
    case VK_UP: case 'Y': command::previous(); break;
    case VK_DOWN: case 'B': command::next(); break;
    case 'C': pauseOrResume(); break;
    case 'R': command::toggleRepeat(); break;
    case 'V': command::stop(); break;
    case 'X': command::play(); break;
    // The keyboard's media keys.
    case VK_MEDIA_PLAY_PAUSE: command::playPause(); break;
    case VK_MEDIA_STOP: command::stop(); break;
    case VK_MEDIA_NEXT_TRACK: command::next(); break;
    case VK_MEDIA_PREV_TRACK: command::previous(); break;
    default: break;
  }
}

// A key pressed with Alt held: the long list's moves, apart from the keys above.
// True when the key is one of them.
bool onAltKey(WPARAM key) {
  if (isInitialKey(key)) {
    jumpToInitial(key);
    return true;
  }
  if (key != VK_PRIOR && key != VK_NEXT) return false;
  if (playlistCount() > 0) command::moveFar(command::positionAfter(key == VK_NEXT ? farTunes : -farTunes));
  return true;
}

// A window button that the pointer enters or leaves changes its look; in 3D
// mode it is patched into the composition at once. True when it changed.
bool hoverButton(bool over, bool& hover, const CGSkinRect& button, int sourceX) {
  if (over == hover) return false;
  if (!gdiMode)
    BitBlt(compositionDC, button.left, button.top, button.width, button.height, windowButtonsDC, sourceX,
           over ? 28 : 0, SRCCOPY);
  hover = over;
  return true;
}

void onMouseMove(WPARAM wParam, LPARAM lParam) {
  const unsigned x = LOWORD(lParam), y = HIWORD(lParam);
  for (bool& flag : uiState.hoverTransport) flag = false;
  uiState.hoverRepeat = false;
  if (overTransport(x, y)) uiState.hoverTransport[(static_cast<int>(x) - transportHoverLeft) / transportCell] = true;
  if (overRepeat(x, y)) uiState.hoverRepeat = true;
  bool marked = hoverButton(overMinimise(x, y), uiState.hoverMinimise, minimiseButton, 0);
  marked |= hoverButton(overClose(x, y), uiState.hoverClose, closeButton, minimiseButton.width);

  uiState.scrubSpeed = 0.0f;
  if (static_cast<int>(x) > viewX && static_cast<int>(x) < viewX + viewWidth && y >= 301 && y <= 319)
    uiState.scrubSpeed = static_cast<float>((static_cast<double>(x) - 320.0) / -640.0);

  // The volume redraws the skin itself, the buttons' changes with it.
  if ((wParam & MK_LBUTTON) && overVolume(x, y))
    command::setVolumeFromBar(static_cast<std::int32_t>(x));
  else if (marked)
    SendMessageA(mainWindow, WM_SKINREDRAW, wParam, lParam);
}

// Entry hit test in the coordinates the playlist was drawn in; true when any entry was hit.
bool clickPlaylist(int x, int y) {
  if (!gdiMode) {
    x -= viewX;
    y -= viewY;
  }
  bool hit = false;
  for (std::int32_t i = 0; i < playlistCount(); ++i) {
    const CGTune& tune = *playlist[i];
    int left = static_cast<int>(tune.screenX), top = static_cast<int>(tune.screenY);
    // The cheap tests first: in a large collection nearly every line is far off.
    if (y < top || y > top + playlistLineBox || x < left) continue;
    int width = playlistFont ? textWidth(playlistBoxText(tune).data, playlistFont) : 0;
    if (x <= left + width) {
      command::moveTo(i);
      hit = true;
    }
  }
  return hit;
}

void onClick(LPARAM lParam) {
  const unsigned x = LOWORD(lParam), y = HIWORD(lParam);
  if (overRepeat(x, y)) {
    command::toggleRepeat();
  } else if (overTransport(x, y)) {
    unsigned b = (x - static_cast<unsigned>(transportHit.left)) / transportCell;
    if (b < 5) transportActions[b]();
  } else if (playlistBand.contains(x, y) && clickPlaylist(static_cast<int>(x), static_cast<int>(y))) {
    // An entry was picked; a press in the band between lines falls through to the drag.
  } else if (overMinimise(x, y)) {
    SendMessageA(mainWindow, WM_MOUSEMOVE, 0, 0);
    ShowWindow(mainWindow, SW_MINIMIZE);
    uiState.minimised = true;
  } else if (overClose(x, y)) {
    DestroyWindow(mainWindow);
  } else if (overVolume(x, y)) {
    PostMessageA(mainWindow, WM_MOUSEMOVE, MK_LBUTTON, lParam);
  } else {
    SendMessageA(mainWindow, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    if (viewWindow) SetWindowPos(viewWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  }
}

}  // namespace

LRESULT mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_MOVE:
      if (viewWindow && window != viewWindow)
        SetWindowPos(viewWindow, HWND_TOP, GET_X_LPARAM(lParam) + viewX, GET_Y_LPARAM(lParam) + viewY, viewWidth,
                     viewHeight, SWP_NOACTIVATE);
      return 0;
    case WM_ACTIVATE:
      if (viewWindow) SetWindowPos(viewWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
      uiState.minimised = false;
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_KEYUP:
      onKey(wParam);
      return 0;
    case WM_SYSKEYUP:
      if (onAltKey(wParam)) return 0;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
      onMouseMove(wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      onClick(lParam);
      return 0;
    case WM_SKINREDRAW:
      return skinRedraw();
    case WM_DROPFILES:
      takeDrop(reinterpret_cast<HDROP>(wParam));
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
