// The disk's commands over the player, the playlist position and the skin's state.
#include "skin/commands.h"

#include "gfx/fonts.h"
#include "gfx/gdi_surfaces.h"
#include "gfx/screen_state.h"
#include "library/texts.h"
#include "library/tune.h"
#include "skin/layout.h"
#include "skin/ui_state.h"

namespace {

// Every move ends here: the tune plays from its start, its comment starts
// over, and the effect changes unless one is still in its intro.
void changeTune(std::int32_t p, float listOffset) {
  currentTune = p;
  const CGTune& tune = *playlist[p];
  player->playTune(tune.path, tune.memberIndex);
  uiState.commentPos = 0.0f;
  uiState.commentWidth = commentFont ? static_cast<float>(textWidth(commentOf(tune).data, commentFont)) : 0.0f;
  uiState.listOffset = listOffset;
  if (!uiState.introPending && !uiState.switchEffect) uiState.switchEffect = true;
}

std::int32_t wrapped(std::int32_t i, std::int32_t n) { return (i % n + n) % n; }

// In 3D mode the bar is patched into the composition here; in GDI mode the
// composition draws it from the volume.
void showVolume(std::int32_t fill) {
  if (!gdiMode) {
    BitBlt(compositionDC, volumeBar.left, volumeBar.top, volumeBar.width, volumeBar.height, volumeDC, 0, 0, SRCCOPY);
    BitBlt(compositionDC, volumeBar.left, volumeBar.top, fill, volumeBar.height, volumeDC, 0, 25, SRCCOPY);
  }
  SendMessageA(mainWindow, WM_SKINREDRAW, 0, 0);
}

}  // namespace

namespace command {

void previous() {
  const std::int32_t n = playlistCount();
  if (n == 0) return;
  const std::int32_t p = currentTune - 1 < 0 ? n - 1 : currentTune - 1;
  changeTune(p, p == n - 1 ? 100.0f : uiState.listOffset - 12.0f);
}

void next() {
  const std::int32_t n = playlistCount();
  if (n == 0) return;
  const std::int32_t p = currentTune + 1 >= n ? 0 : currentTune + 1;
  changeTune(p, p == 0 ? -100.0f : uiState.listOffset + 12.0f);
}

void moveBy(std::int32_t n) {
  const std::int32_t count = playlistCount();
  if (count == 0) return;
  const std::int64_t to = static_cast<std::int64_t>(currentTune) + n;
  const bool passedEnd = to < 0 || to >= count;
  const float throwBack = n > 0 ? -100.0f : 100.0f;
  changeTune(positionAfter(n), passedEnd ? throwBack : uiState.listOffset + 10.0f * static_cast<float>(n));
}

void moveTo(std::int32_t p) {
  if (p < 0 || p >= playlistCount()) return;
  changeTune(p, 12.0f * static_cast<float>(p - currentTune));
}

void startNewPlaylist() {
  if (playlistCount() > 0) changeTune(startTunePosition(), 0.0f);
}

void moveFar(std::int32_t p) {
  if (p < 0 || p >= playlistCount() || p == currentTune) return;
  // As a click, but a jump across thousands of tunes glides as briefly as a wrap.
  const float offset = 12.0f * static_cast<float>(p - currentTune);
  changeTune(p, offset > 100.0f ? 100.0f : offset < -100.0f ? -100.0f : offset);
}

std::int32_t positionAfter(std::int32_t n) {
  const std::int32_t count = playlistCount();
  return count == 0 ? 0 : wrapped(currentTune + n % count, count);
}

void play() {
  if (player) player->startPlayback();
}

void pause() {
  if (player && player->status() == CGPlayerStatus::playing) player->togglePause();
}

void resume() {
  if (player && player->status() == CGPlayerStatus::paused) player->togglePause();
}

void playPause() {
  switch (status()) {
    case CGPlayerStatus::playing: pause(); break;
    case CGPlayerStatus::paused: resume(); break;
    case CGPlayerStatus::stopped: play(); break;
  }
}

void stop() {
  if (player) player->stopPlayback();
}

void toggleRepeat() { repeatOn = !repeatOn; }

void setVolume(std::int32_t level) {
  if (!player) return;
  level = level < 0 ? 0 : level > volumeTop ? volumeTop : level;
  if (level == player->volume) return;
  player->setVolume(level);
  showVolume(volumeBarFill(level));
}

void setVolumeFromBar(std::int32_t x) {
  if (!player) return;
  player->setVolume(volumeAt(x));
  showVolume(x - volumeZeroX);
}

void quit() { PostQuitMessage(0); }

CGPlayerStatus status() {
  return player && player->channel != 0 ? player->status() : CGPlayerStatus::stopped;
}

}  // namespace command
