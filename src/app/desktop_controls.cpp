// Desktop media commands mapped onto the disk's own keys, and the player's
// state for the desktop's now-playing panel.
#include "app/desktop_controls.h"

#include "app/shell_state.h"
#include "app/windows.h"
#include "library/tune.h"
#include "platform/desktop_media.h"
#include "player/player.h"
#include "skin/main_window.h"

namespace {

// The volume bar's top step is the desktop's full volume.
constexpr double topVolume = 99.0;
constexpr QWORD noLength = ~QWORD(0);

CGPlayStatus playStatus() {
  if (!player || player->channel == 0 || player->stopped) return CGPlayStatus::stopped;
  return player->paused ? CGPlayStatus::paused : CGPlayStatus::playing;
}

void postKey(WPARAM key) { PostMessageA(mainWindow, WM_KEYUP, key, 0); }

void act(const CGDesktopCommand& command) {
  const CGPlayStatus status = playStatus();
  switch (command.verb) {
    // X restarts a playing tune, so play only starts or resumes.
    case CGDesktopVerb::play: if (status != CGPlayStatus::playing) postKey('X'); break;
    case CGDesktopVerb::pause: if (status == CGPlayStatus::playing) postKey('C'); break;
    case CGDesktopVerb::playPause: postKey(playPauseKey()); break;
    case CGDesktopVerb::stop: postKey('V'); break;
    // Like the keys, next and previous play the new tune even from a pause or a stop.
    case CGDesktopVerb::next: postKey('B'); break;
    case CGDesktopVerb::previous: postKey('Y'); break;
    case CGDesktopVerb::quit: postKey(VK_ESCAPE); break;
    case CGDesktopVerb::raise:
      ShowWindow(mainWindow, SW_RESTORE);
      SetWindowPos(mainWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
      if (viewWindow) SetWindowPos(viewWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
      break;
    case CGDesktopVerb::setRepeat:
      if ((command.value != 0.0) != repeatOn) postKey('R');
      break;
    case CGDesktopVerb::setVolume: {
      auto level = static_cast<std::int32_t>(command.value * topVolume + 0.5);
      if (player && level != player->volume) PostMessageA(mainWindow, WM_MOUSEMOVE, MK_LBUTTON, volumeSliderPoint(level));
      break;
    }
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
  now.volume = player ? player->volume / topVolume : 0.0;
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
  identity.name = diskTitle;
  identity.desktopEntry = "musicdisk";
  identity.positionMicroseconds = playPositionMicroseconds;
  if (desktopMediaOpen(identity) == 0) desktopMediaPublish(nowPlaying());
}

void desktopControlsTurn() {
  desktopMediaPoll();
  CGDesktopCommand command;
  if (desktopMediaTakeCommand(&command)) act(command);
  desktopMediaPublish(nowPlaying());
}

void desktopControlsStop() { desktopMediaClose(); }
