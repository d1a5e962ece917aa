// Input and controls of the skin window.
#include "skin/main_window.h"

#include "app/shell_state.h"
#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "library/texts.h"
#include "library/tune.h"
#include "player/player.h"
#include "skin/composition.h"
#include "skin/layout.h"
#include "skin/ui_state.h"

namespace {

// Keys of the transport buttons, left to right: previous, stop, pause, play, next.
constexpr WPARAM transportKeys[5] = {'Y', 'V', 'C', 'X', 'B'};

bool overRepeat(unsigned x, unsigned y) { return repeatHit.contains(x, y); }
bool overTransport(unsigned x, unsigned y) { return transportHit.contains(x, y); }
bool overMinimise(unsigned x, unsigned y) { return minimiseHit.contains(x, y); }
bool overClose(unsigned x, unsigned y) { return closeHit.contains(x, y); }
bool overVolume(unsigned x, unsigned y) { return volumeHit.contains(x, y); }
// The volume bar's top step, at its last pixel; the desktop's full volume is this.
constexpr std::int32_t maxVolumeLevel = 99;
constexpr unsigned volumeSliderY = 433;  // the bar's middle row

void moveNext() {
  std::int32_t n = playlistCount();
  if (n == 0) return;
  std::int32_t p = currentTune + 1 >= n ? 0 : currentTune + 1;
  changeTune(p, p == 0 ? -100.0f : uiState.listOffset + 12.0f);
}

void movePrevious() {
  std::int32_t n = playlistCount();
  if (n == 0) return;
  std::int32_t p = currentTune - 1 < 0 ? n - 1 : currentTune - 1;
  changeTune(p, p == n - 1 ? 100.0f : uiState.listOffset - 12.0f);
}

void movePageDown() {
  std::int32_t n = playlistCount();
  if (n == 0) return;
  std::int32_t p = (currentTune + 5) % n;
  changeTune(p, p <= 4 ? -100.0f : uiState.listOffset + 50.0f);
}

void movePageUp() {
  std::int32_t n = playlistCount();
  if (n == 0) return;
  std::int32_t k = currentTune;
  std::int32_t p = ((k - 5) % n + n) % n;
  changeTune(p, k < 5 ? 100.0f : uiState.listOffset - 50.0f);
}

// Far moves set the offset as a click does, 12 pixels a tune, but throw the
// list no further than a wrap does: a jump across thousands of tunes glides as briefly.
void moveFar(std::int32_t p) {
  float offset = 12.0f * static_cast<float>(p - currentTune);
  changeTune(p, offset > 100.0f ? 100.0f : offset < -100.0f ? -100.0f : offset);
}

void moveHundred(bool down) {
  std::int32_t n = playlistCount();
  if (n == 0) return;
  moveFar(down ? (currentTune + 100) % n : ((currentTune - 100) % n + n) % n);
}

void moveToEnd(bool last) {
  std::int32_t n = playlistCount();
  if (n > 0) moveFar(last ? n - 1 : 0);
}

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
      moveFar(p);
      return;
    }
  }
}

// Keys pressed while Control was down: a key acts on release, and Control let
// go a moment before the key still counts.
bool pressedWithControl[256];

void onKeyDown(WPARAM key) {
  if (key < 256) pressedWithControl[key] = GetKeyState(VK_CONTROL) < 0;
}

void onKey(WPARAM key) {
  // With Control held, letters and digits find titles instead of their own
  // actions, and the page keys move a hundred tunes.
  bool control = GetKeyState(VK_CONTROL) < 0;
  if (key < 256) {
    control = control || pressedWithControl[key];
    pressedWithControl[key] = false;
  }
  if (control && isInitialKey(key)) {
    jumpToInitial(key);
    return;
  }
  switch (key) {
    case VK_ESCAPE: PostQuitMessage(0); break;
    case VK_PRIOR: control ? moveHundred(false) : movePageUp(); break;
    case VK_NEXT: control ? moveHundred(true) : movePageDown(); break;
    case VK_HOME: moveToEnd(false); break;
    case VK_END: moveToEnd(true); break;
    case VK_UP: case 'Y': movePrevious(); break;
    case VK_DOWN: case 'B': moveNext(); break;
    case 'C': player->togglePause(); break;
    case 'R': repeatOn = !repeatOn; break;
    case 'V': player->stopPlayback(); break;
    case 'X': player->startPlayback(); break;
    // The keyboard's media keys are the transport's keys.
    case VK_MEDIA_PLAY_PAUSE: onKey(playPauseKey()); break;
    case VK_MEDIA_STOP: onKey('V'); break;
    case VK_MEDIA_NEXT_TRACK: onKey('B'); break;
    case VK_MEDIA_PREV_TRACK: onKey('Y'); break;
    default: break;
  }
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

  if ((wParam & MK_LBUTTON) && overVolume(x, y)) {
    if (!gdiMode) {
      BitBlt(compositionDC, volumeBar.left, volumeBar.top, volumeBar.width, volumeBar.height, volumeDC, 0, 0,
             SRCCOPY);
      BitBlt(compositionDC, volumeBar.left, volumeBar.top, static_cast<int>(x) - volumeZeroX, volumeBar.height,
             volumeDC, 0, 25, SRCCOPY);
    }
    player->setVolume(static_cast<std::int32_t>((static_cast<double>(x) - volumeZeroX) / volumeBarScale));
    marked = true;
  }
  if (marked) SendMessageA(mainWindow, WM_SKINREDRAW, wParam, lParam);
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
    if (y < top || y > top + 19 || x < left) continue;
    int width = playlistFont ? textWidth(playlistBoxText(tune).data, playlistFont) : 0;
    if (x <= left + width) {
      changeTune(i, 12.0f * static_cast<float>(i - currentTune));
      hit = true;
    }
  }
  return hit;
}

void onClick(LPARAM lParam) {
  const unsigned x = LOWORD(lParam), y = HIWORD(lParam);
  if (overRepeat(x, y)) {
    SendMessageA(mainWindow, WM_KEYUP, 'R', lParam);
  } else if (overTransport(x, y)) {
    unsigned b = (x - static_cast<unsigned>(transportHit.left)) / transportCell;
    if (b < 5) SendMessageA(mainWindow, WM_KEYUP, transportKeys[b], lParam);
  } else if (y >= 132 && y <= 305 && clickPlaylist(static_cast<int>(x), static_cast<int>(y))) {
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

WPARAM playPauseKey() { return player && player->channel != 0 && !player->stopped ? 'C' : 'X'; }

LPARAM volumeSliderPoint(std::int32_t level) {
  level = level < 0 ? 0 : level > maxVolumeLevel ? maxVolumeLevel : level;
  // The first pixel whose step is `level`; the slider starts one pixel right of volume 0.
  int x = volumeZeroX + 1;
  while (static_cast<std::int32_t>((static_cast<double>(x) - volumeZeroX) / volumeBarScale) < level) ++x;
  return MAKELPARAM(x, volumeSliderY);
}

void changeTune(std::int32_t p, float listOffset) {
  currentTune = p;
  const CGTune& tune = *playlist[p];
  player->playTune(tune.path);
  uiState.commentPos = 0.0f;
  uiState.commentWidth = commentFont ? static_cast<float>(textWidth(commentOf(tune).data, commentFont)) : 0.0f;
  uiState.listOffset = listOffset;
  if (!uiState.introPending && !uiState.switchEffect) uiState.switchEffect = true;
}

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
    case WM_KEYDOWN:
      onKeyDown(wParam);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
      onMouseMove(wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      onClick(lParam);
      return 0;
    case WM_SKINREDRAW:
      return skinRedraw();
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
