// The desktop media service on the session bus: the MPRIS 2 interfaces at
// /org/mpris/MediaPlayer2, served with sd-bus in bounded passes that never wait.
// What the commands do and what the state is belongs to the program.
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/desktop_media_internal.h"

namespace {

// Both vtables below are registered at this one path, so root and player interfaces share one
// object.
const char objectPath[] = "/org/mpris/MediaPlayer2";
const char rootInterface[] = "org.mpris.MediaPlayer2";
const char playerInterface[] = "org.mpris.MediaPlayer2.Player";
// The bus name is this prefix plus the desktop entry: "player" gives
// org.mpris.MediaPlayer2.player.
const char namePrefix[] = "org.mpris.MediaPlayer2.";
// Sent back when desktopReceive finds all desktopCommandLimit places taken, so the caller learns
// the command was dropped.
const char errorBusy[] = "org.freedesktop.DBus.Error.LimitsExceeded";
const char errorNotSupported[] = "org.freedesktop.DBus.Error.NotSupported";
const char errorInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
// Messages handled in one pass: plenty for anyone at a panel, few enough that
// a flood of requests cannot hold up a frame; the rest wait in the socket.
constexpr int messagesPerPoll = 8;

// Null while closed; sessionClose tests it and resets it, so closing twice does nothing.
sd_bus* bus = nullptr;
sd_bus_slot* rootSlot = nullptr;
sd_bus_slot* playerSlot = nullptr;
sd_bus_slot* nameSlot = nullptr;
// Set after the plain name was refused, so requestName asks once more with a per-process suffix
// and onNameReply gives up on a second refusal.
bool askedForInstanceName = false;
// Taken once in sessionOpen; empty when getcwd failed, and then a relative file becomes "/" plus
// the file.
std::string workingFolder;

std::string fileUrl(const std::string& file) {
  std::string path = file.empty() || file[0] == '/' ? file : workingFolder + "/" + file;
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

// ---- methods ----

struct CGMethodVerb {
  const char* member;
  CGDesktopVerb verb;
};
// One handler serves all eight methods, so it finds the verb by the called member's name in this
// table.
const CGMethodVerb methodVerbs[] = {
    {"Play", CGDesktopVerb::play}, {"Pause", CGDesktopVerb::pause}, {"PlayPause", CGDesktopVerb::playPause},
    {"Stop", CGDesktopVerb::stop}, {"Next", CGDesktopVerb::next},   {"Previous", CGDesktopVerb::previous},
    {"Quit", CGDesktopVerb::quit}, {"Raise", CGDesktopVerb::raise},
};

// 0, or an error for the caller when too many commands wait.
int queueCommand(CGDesktopVerb verb, double value, sd_bus_error* error) {
  // A setVolume may merge into the newest waiting volume and still count as queued.
  if (desktopReceive(CGDesktopCommand{verb, value})) return 0;
  // sd_bus_error_set returns a negative code, which makes sd-bus answer the call with this error.
  return sd_bus_error_set(error, errorBusy, "Too many commands at once; try again");
}

// Called for each method in the Raise/Quit/Play… group; it queues the verb and acts on nothing
// itself, since the program takes the command in its own loop.
int onVerb(sd_bus_message* call, void*, sd_bus_error* error) {
  const char* member = sd_bus_message_get_member(call);
  for (const CGMethodVerb& m : methodVerbs)
    if (member && std::strcmp(member, m.member) == 0) {
      int r = queueCommand(m.verb, 0.0, error);
      // The empty reply is sent only after the command is queued; a full queue yields the busy
      // error instead.
      return r < 0 ? r : sd_bus_reply_method_return(call, "");
    }
  return sd_bus_error_set(error, errorNotSupported, "No such command");
}

// Tunes cannot be sought: both answer as the interface asks, by doing nothing.
int onSeek(sd_bus_message* call, void*, sd_bus_error*) { return sd_bus_reply_method_return(call, ""); }

// Refused with an error, matching SupportedUriSchemes and SupportedMimeTypes being empty.
int onOpenUri(sd_bus_message*, void*, sd_bus_error* error) {
  return sd_bus_error_set(error, errorNotSupported, "The disk plays its own folder of tunes only");
}

// ---- properties ----

const CGDesktopState& state() { return desktopShared.state; }

// The "b" type is appended from an int, so 1 and 0 stand for true and false.
int getTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 1);
}
int getFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 0);
}
int getOne(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "d", 1.0);
}
// An "as" with count 0 is an empty string array.
int getNoStrings(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "as", 0);
}
int getIdentity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", validUtf8(desktopShared.name).c_str());
}
int getDesktopEntry(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", validUtf8(desktopShared.desktopEntry).c_str());
}
int getCanPlay(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", state().hasTune ? 1 : 0);
}

int getStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  // Indexed by CGPlayStatus, whose order stopped, paused, playing gives 0, 1, 2.
  static const char* const names[3] = {"Stopped", "Paused", "Playing"};
  return sd_bus_message_append(reply, "s", names[static_cast<int>(state().status)]);
}

// The list always wraps, so without a repeated tune the loop is the playlist's.
int getLoop(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", state().repeatTune ? "Track" : "Playlist");
}

// A write is not applied here: it queues setRepeat, and LoopStatus changes only after the program
// publishes the new state.
int setLoop(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void*, sd_bus_error* error) {
  const char* loop = nullptr;
  int r = sd_bus_message_read(value, "s", &loop);
  if (r < 0) return r;
  if (std::strcmp(loop, "Track") == 0) return queueCommand(CGDesktopVerb::setRepeat, 1.0, error);
  // The disk cannot stop at the list's end; "None" turns repeat off like "Playlist".
  if (std::strcmp(loop, "Playlist") == 0 || std::strcmp(loop, "None") == 0)
    return queueCommand(CGDesktopVerb::setRepeat, 0.0, error);
  return sd_bus_error_set(error, errorInvalidArgs, "LoopStatus is None, Track or Playlist");
}

int getVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "d", state().volume);
}

// Like setLoop, the new volume is queued; the property still reads the old value until a publish.
int setVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void*, sd_bus_error* error) {
  double volume = 0.0;
  int r = sd_bus_message_read(value, "d", &volume);
  if (r < 0) return r;
  if (std::isnan(volume)) return sd_bus_error_set(error, errorInvalidArgs, "Volume is a number from 0.0 to 1.0");
  // Out-of-range requests are clamped, not refused: 1.7 becomes 1.0 and -0.2 becomes 0.0.
  volume = std::fmin(1.0, std::fmax(0.0, volume));
  return queueCommand(CGDesktopVerb::setVolume, volume, error);
}

// The rate is always 1.0; a request for another is accepted and has no effect.
int setRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void*, sd_bus_error*) {
  double rate = 1.0;
  // The value is read only so an unreadable one can be refused with -EINVAL; a readable one is
  // accepted and left unused.
  return sd_bus_message_read(value, "d", &rate) < 0 ? -EINVAL : 0;
}

// Read on each request through the identity's callback; no callback, or a negative position,
// reports 0.
int getPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  std::int64_t position = desktopShared.positionMicroseconds ? desktopShared.positionMicroseconds() : 0;
  return sd_bus_message_append(reply, "x", static_cast<int64_t>(position < 0 ? 0 : position));
}

// Built anew from the published state on each read. Without a tune the dictionary is empty, which
// is the first return.
int getMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  const CGDesktopState& s = state();
  int r = sd_bus_message_open_container(reply, 'a', "{sv}");
  if (r < 0 || !s.hasTune) return r < 0 ? r : sd_bus_message_close_container(reply);
  // Track ids are object paths of the program's own: /org/mpris is kept for the interface's own names.
  std::string track = "/" + desktopShared.program + "/tune/" + std::to_string(s.tuneId < 0 ? 0 : s.tuneId);
  std::string title = validUtf8(s.title), artist = validUtf8(s.artist), url = fileUrl(s.file);
  // The artist goes out as an array of one string, as xesam:artist is a list. Program "disk" with
  // tune 7 gives the track id "/disk/tune/7"; a negative id gives ".../0".
  r = sd_bus_message_append(reply, "{sv}{sv}{sv}{sv}", "mpris:trackid", "o", track.c_str(), "xesam:title", "s",
                            title.c_str(), "xesam:artist", "as", 1, artist.c_str(), "xesam:url", "s", url.c_str());
  // mpris:length is left out while the length is -1, not known.
  if (r >= 0 && s.lengthMicroseconds >= 0)
    r = sd_bus_message_append(reply, "{sv}", "mpris:length", "x", static_cast<int64_t>(s.lengthMicroseconds));
  return r < 0 ? r : sd_bus_message_close_container(reply);
}

// Properties with EMITS_CHANGE are the ones sessionAnnounce names in PropertiesChanged; CONST ones
// are read once by clients and never announced.
constexpr std::uint64_t changes = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;
constexpr std::uint64_t constant = SD_BUS_VTABLE_PROPERTY_CONST;

// Root interface: only Raise and Quit act; the rest report fixed facts or the identity.
const sd_bus_vtable rootTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", onVerb, 0),
    SD_BUS_METHOD("Quit", "", "", onVerb, 0),
    SD_BUS_PROPERTY("CanQuit", "b", getTrue, 0, constant),
    SD_BUS_PROPERTY("CanRaise", "b", getTrue, 0, constant),
    SD_BUS_PROPERTY("HasTrackList", "b", getFalse, 0, constant),
    SD_BUS_PROPERTY("Identity", "s", getIdentity, 0, constant),
    SD_BUS_PROPERTY("DesktopEntry", "s", getDesktopEntry, 0, constant),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", getNoStrings, 0, constant),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", getNoStrings, 0, constant),
    SD_BUS_VTABLE_END,
};

// Rate and Position carry no change flag: Rate stays 1.0, and Position is meant to be polled
// rather than announced.
const sd_bus_vtable playerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", onVerb, 0),
    SD_BUS_METHOD("Previous", "", "", onVerb, 0),
    SD_BUS_METHOD("Pause", "", "", onVerb, 0),
    SD_BUS_METHOD("PlayPause", "", "", onVerb, 0),
    SD_BUS_METHOD("Stop", "", "", onVerb, 0),
    SD_BUS_METHOD("Play", "", "", onVerb, 0),
    SD_BUS_METHOD("Seek", "x", "", onSeek, 0),
    SD_BUS_METHOD("SetPosition", "ox", "", onSeek, 0),
    SD_BUS_METHOD("OpenUri", "s", "", onOpenUri, 0),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", getStatus, 0, changes),
    SD_BUS_WRITABLE_PROPERTY("LoopStatus", "s", getLoop, setLoop, 0, changes),
    SD_BUS_WRITABLE_PROPERTY("Rate", "d", getOne, setRate, 0, 0),
    SD_BUS_PROPERTY("Metadata", "a{sv}", getMetadata, 0, changes),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", getVolume, setVolume, 0, changes),
    SD_BUS_PROPERTY("Position", "x", getPosition, 0, 0),
    SD_BUS_PROPERTY("MinimumRate", "d", getOne, 0, constant),
    SD_BUS_PROPERTY("MaximumRate", "d", getOne, 0, constant),
    SD_BUS_PROPERTY("CanGoNext", "b", getTrue, 0, constant),
    SD_BUS_PROPERTY("CanGoPrevious", "b", getTrue, 0, constant),
    SD_BUS_PROPERTY("CanPlay", "b", getCanPlay, 0, changes),
    SD_BUS_PROPERTY("CanPause", "b", getTrue, 0, constant),
    SD_BUS_PROPERTY("CanSeek", "b", getFalse, 0, constant),
    SD_BUS_PROPERTY("CanControl", "b", getTrue, 0, constant),
    SD_BUS_VTABLE_END,
};

// ---- the name ----

void requestName();

// The reply to the asynchronous name request, seen during a later poll; result 1 or 4 means the
// name is held, anything else or an error reply counts as refused.
int onNameReply(sd_bus_message* reply, void*, sd_bus_error*) {
  std::uint32_t result = 0;
  bool owned = !sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "u", &result) >= 0 &&
               (result == 1 || result == 4);  // primary owner, or already the owner
  // The slot is released before requestName may store a new one in the same variable.
  nameSlot = sd_bus_slot_unref(nameSlot);
  if (owned) return 0;
  if (!askedForInstanceName) {
    // Another copy of the disk has the plain name.
    askedForInstanceName = true;
    // Second try with the instance suffix; it runs at most once, as the flag is set first.
    requestName();
  } else {
    std::fprintf(stderr, "%s: no name of its own on the session bus; the desktop's media controls cannot reach it\n",
                 desktopShared.program.c_str());
  }
  return 0;
}

// Asks without waiting; onNameReply gets the answer in a later sessionPoll.
void requestName() {
  std::string name = namePrefix + desktopShared.desktopEntry;
  // getpid makes the name unique per process, for example
  // org.mpris.MediaPlayer2.player.instance1234.
  if (askedForInstanceName) name += ".instance" + std::to_string(static_cast<long>(getpid()));
  if (sd_bus_request_name_async(bus, &nameSlot, name.c_str(), 0, onNameReply, nullptr) < 0)
    std::fprintf(stderr, "%s: cannot ask the session bus for a name; the desktop's media controls cannot reach it\n",
                 desktopShared.program.c_str());
}

}  // namespace

// Sets up the bus, both interfaces and the name request; returns -1 without a bus and -2 when the
// interfaces cannot be added.
std::int32_t sessionOpen() {
  askedForInstanceName = false;
  char folder[4096];
  // Read once here, so fileUrl stays stable even if the program changes folder later.
  workingFolder = getcwd(folder, sizeof folder) ? folder : "";
  // Fails at once when there is no session bus; connecting goes on in the polls.
  int r = sd_bus_open_user(&bus);
  if (r < 0) {
    bus = nullptr;
    std::fprintf(stderr, "%s: no session bus (%s); the desktop's media controls are off\n",
                 desktopShared.program.c_str(), std::strerror(-r));
    return -1;
  }
  // The objects are added before the name is asked for, so they exist by the time a client can
  // find the name.
  if (sd_bus_add_object_vtable(bus, &rootSlot, objectPath, rootInterface, rootTable, nullptr) < 0 ||
      sd_bus_add_object_vtable(bus, &playerSlot, objectPath, playerInterface, playerTable, nullptr) < 0) {
    std::fprintf(stderr, "%s: cannot offer the media controls on the session bus\n", desktopShared.program.c_str());
    // Releases whatever slot and the bus that were made before the failure.
    sessionClose();
    return -2;
  }
  // Success here means only that the request was sent; the name may still be refused later.
  requestName();
  return 0;
}

// Handles at most messagesPerPoll messages; the rest wait for the next turn of the main loop.
bool sessionPoll() {
  for (int i = 0; i < messagesPerPoll; ++i) {
    // Zero means nothing more to do, so the pass ends early; a negative code means the connection
    // failed.
    int r = sd_bus_process(bus, nullptr);
    if (r < 0) return false;
    if (r == 0) break;
  }
  // A bus closed by the other side is also reported as lost.
  return sd_bus_is_open(bus) > 0;
}

// Maps change bits to property names; Metadata and CanPlay go together because both come from the
// tune.
bool sessionAnnounce(std::uint32_t changed) {
  // Five names at most (tune gives two, then status, repeat and volume) plus the terminating null
  // needs six places.
  const char* names[6];
  int n = 0;
  if (changed & desktopChangedTune) {
    names[n++] = "Metadata";
    names[n++] = "CanPlay";
  }
  if (changed & desktopChangedStatus) names[n++] = "PlaybackStatus";
  if (changed & desktopChangedRepeat) names[n++] = "LoopStatus";
  if (changed & desktopChangedVolume) names[n++] = "Volume";
  names[n] = nullptr;
  // Nothing to announce counts as success, so the caller's pending bits are cleared.
  return n == 0 ||
         sd_bus_emit_properties_changed_strv(bus, objectPath, playerInterface, const_cast<char**>(names)) >= 0;
}

// Runs on a failed open and on close; the early return makes repeated calls harmless.
void sessionClose() {
  if (!bus) return;
  // A few passes send what is still queued (the reply to Quit), without waiting for the bus.
  for (int i = 0; i < 4 && sd_bus_process(bus, nullptr) > 0; ++i) {
  }
  // Each unref returns null, so every slot pointer is reset for the next open.
  nameSlot = sd_bus_slot_unref(nameSlot);
  rootSlot = sd_bus_slot_unref(rootSlot);
  playerSlot = sd_bus_slot_unref(playerSlot);
  // The bus is closed and released in one step, and bus is set back to null.
  bus = sd_bus_close_unref(bus);
}
