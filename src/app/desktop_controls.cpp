// Desktop media commands acted on through the disk's own commands, and the
// player's state for the desktop's now-playing panel.
#include "app/desktop_controls.h"

#include <cmath>

#include "app/windows.h"
#include "gfx/screen_state.h"
#include "library/tune.h"
#include "platform/desktop_media.h"
#include "player/player.h"
#include "skin/commands.h"
#include "skin/layout.h"

namespace {

constexpr QWORD noLength = ~QWORD(0);

CGPlayStatus playStatus() {
  switch (command::status()) {
    case CGPlayerStatus::playing: return CGPlayStatus::playing;
    case CGPlayerStatus::paused: return CGPlayStatus::paused;
    default: return CGPlayStatus::stopped;
  }
}

// The desktop's 0.0 to 1.0 on the bar's steps: 1.0 is the top one, anything
// else the nearest.
std::int32_t volumeLevel(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 1.0) return volumeTop;
  return static_cast<std::int32_t>(std::lround(value * volumeTop));
}

void act(const CGDesktopCommand& asked) {
  switch (asked.verb) {
    // Play starts or resumes, but never restarts a tune that plays.
    case CGDesktopVerb::play: if (command::status() != CGPlayerStatus::playing) command::play(); break;
    case CGDesktopVerb::pause: command::pause(); break;
    case CGDesktopVerb::playPause: command::playPause(); break;
    case CGDesktopVerb::stop: command::stop(); break;
    // Like the keys, next and previous play the new tune even from a pause or a stop.
    case CGDesktopVerb::next: command::next(); break;
    case CGDesktopVerb::previous: command::previous(); break;
    case CGDesktopVerb::quit: command::quit(); break;
    case CGDesktopVerb::raise:
      ShowWindow(mainWindow, SW_RESTORE);
      SetWindowPos(mainWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
      if (viewWindow) SetWindowPos(viewWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
      break;
    case CGDesktopVerb::setRepeat:
      if ((asked.value != 0.0) != repeatOn) command::toggleRepeat();
      break;
    case CGDesktopVerb::setVolume: command::setVolume(volumeLevel(asked.value)); break;
  }
}

std::int64_t microseconds(QWORD bytes) {
  constexpr QWORD bytesPerSecond = static_cast<QWORD>(outputRate) * 4;
  return static_cast<std::int64_t>(bytes / bytesPerSecond * 1000000 + bytes % bytesPerSecond * 1000000 / bytesPerSecond);
}

CGNowPlaying nowPlaying() {
  CGNowPlaying now;
  now.status = playStatus();
  now.repeatTune = repeatOn;
  now.volume = player ? player->volume / static_cast<double>(volumeTop) : 0.0;
  now.hasTune = playlistCount() > 0 && currentTune >= 0 && currentTune < playlistCount();
  if (!now.hasTune) return now;
  const CGTune& tune = *playlist[currentTune];
  now.tuneId = tune.scanIndex;
  now.title = tune.title.data;
  now.artist = tune.artist.data;
  now.file = tune.path.data;
  QWORD length = player ? player->tuneLength() : noLength;
  now.lengthMicroseconds = length == noLength ? -1 : microseconds(length);
  return now;
}

}  // namespace

std::int64_t playPositionMicroseconds() {
  if (playStatus() == CGPlayStatus::stopped) return 0;
  QWORD position = player->playPosition();
  QWORD length = player->tuneLength();
  if (position == noLength) return 0;
  // A looping tune's position counts on past its end.
  if (length != noLength && length > 0) position %= length;
  return microseconds(position);
}

void desktopControlsStart() {
  CGDesktopIdentity identity;
  identity.program = "musicdisk";
  identity.name = diskTitle;
  identity.desktopEntry = "musicdisk";
  identity.positionMicroseconds = playPositionMicroseconds;
  if (desktopMediaOpen(identity) == 0) desktopMediaPublish(nowPlaying());
}

void desktopControlsTurn() {
  desktopMediaPoll();
  CGDesktopCommand asked;
  while (desktopMediaTakeCommand(&asked)) act(asked);
  desktopMediaPublish(nowPlaying());
}

void desktopControlsStop() { desktopMediaClose(); }
