// The desktop's media controls: commands from the desktop's media keys and
// now-playing panels come in, the player's state goes out.
//
// Manual:
// - desktopMediaOpen(identity) joins the user's session. Without one it
//   returns -1 after one line on stderr, and every other call does nothing;
//   the program runs as before. It never waits for the desktop: joining
//   finishes during later polls.
// - desktopMediaPoll() is one pass over what the desktop sent, never waiting
//   and bounded in work, so a flood of requests is spread over many passes.
//   Call it once per turn of the main loop. If the session goes away, one
//   line on stderr and the service closes itself.
// - desktopMediaTakeCommand() hands out the commands received, oldest first.
//   At most `desktopCommandLimit` wait; the desktop is told "busy" for more.
//   A volume asked for while another still waits replaces it.
// - desktopMediaPublish(state) tells the desktop what plays now. Only parts
//   that changed since the last call are announced; the strings are copied.
//   The play position is not published: it is read through the identity's
//   `positionMicroseconds` whenever someone asks.
// - desktopMediaClose() leaves the session; open may be called again.
#pragma once

#include <cstdint>

enum class CGDesktopVerb : std::uint8_t {
  play,       // start, or resume a pause; nothing while playing
  pause,      // only while playing
  playPause,  // pause or resume while playing or paused, start while stopped
  stop,
  next,
  previous,
  quit,
  raise,      // bring the player's window to the front, also from minimised
  setRepeat,  // value 1: repeat the tune; 0: go on through the list
  setVolume,  // value 0.0 .. 1.0
};

struct CGDesktopCommand {
  CGDesktopVerb verb = CGDesktopVerb::play;
  double value = 0.0;
};

enum class CGPlayStatus : std::uint8_t { stopped, paused, playing };

// What plays now. `hasTune` false: nothing to play, no tune shown.
struct CGNowPlaying {
  CGPlayStatus status = CGPlayStatus::stopped;
  bool repeatTune = false;
  double volume = 0.0;  // 0.0 .. 1.0
  bool hasTune = false;
  std::int32_t tuneId = 0;      // stays with the tune for the whole run
  const char* title = "";
  const char* artist = "";
  const char* file = "";        // as handed to the sound library, relative to the working folder
  std::int64_t lengthMicroseconds = -1;  // -1: not known
};

// Which parts of the state the last publish announced.
enum : std::uint32_t {
  desktopChangedTune = 1,
  desktopChangedStatus = 2,
  desktopChangedRepeat = 4,
  desktopChangedVolume = 8,
};

struct CGDesktopIdentity {
  // The program's own name: its lines on stderr begin with it, and its tune
  // ids are object paths under /<program>/tune/ (letters, digits and _ only).
  const char* program = "";
  const char* name = "";          // the player's title as people see it
  const char* desktopEntry = "";  // its desktop file's name, without ".desktop"
  std::int64_t (*positionMicroseconds)() = nullptr;
};

constexpr std::int32_t desktopCommandLimit = 16;

// 0, or -1 without a session (one line on stderr), -2 when the service cannot be offered.
std::int32_t desktopMediaOpen(const CGDesktopIdentity& identity);
void desktopMediaPoll();
bool desktopMediaTakeCommand(CGDesktopCommand* command);
void desktopMediaPublish(const CGNowPlaying& state);
void desktopMediaClose();
