// Makes tune records of music/ (or of the folders, files and playlists named
// on the command line, or dropped) once, derives artist and title from each
// file name, and sorts the playlist by title. Tune files are never read here.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/cg_print.h"
#include "library/collection.h"
#include "library/tune.h"
#include "platform/tune_files.h"
#include "platform/win32.h"

CGArray<CGTune> tunes;
CGTune** playlist = nullptr;
std::int32_t currentTune = firstTunePosition;

namespace {
// Scan index of the first file named as a source, which plays first; -1 for none.
std::int32_t firstNamedTune = -1;
}  // namespace

std::int32_t playlistCount() { return playlist ? tunes.count : 0; }

std::int32_t startTunePosition() {
  std::int32_t count = playlistCount();
  if (count == 0) return 0;
  for (std::int32_t i = 0; i < count && firstNamedTune >= 0; ++i)
    if (playlist[i]->scanIndex == firstNamedTune) return i;
  return count - 1 < firstTunePosition ? count - 1 : firstTunePosition;
}

void freePlaylist() {
  std::free(playlist);
  playlist = nullptr;
  firstNamedTune = -1;
}

void parseTuneName(CGTune& tune) {
  const CGString underscore = CGString::view("_");
  const CGString blank = CGString::view(" ");

  const CGString& file = tune.member.length > 0 ? tune.member : tune.path;
  CGString name = file.mid(file.lastIndexOf('/') + 1, cgToEnd);
  std::int32_t extension = tuneExtensionLength(name.data, name.length);
  std::int32_t prefix = extension > 0 ? 0 : tunePrefixLength(name.data, name.length);
  // A file named for itself may have any extension: the last one goes.
  if (extension == 0 && prefix == 0 && name.lastIndexOf('.') >= 0) extension = name.length - name.lastIndexOf('.');
  CGString stem = name.mid(prefix, name.length - prefix - extension);

  std::int32_t split = -1;
  for (std::int32_t i = 0; i + 2 < stem.length; ++i) {
    if (stem.data[i] == '_' && stem.data[i + 1] == '-' && stem.data[i + 2] == '_') {
      split = i;
      break;
    }
  }
  tune.artist = split < 0 ? CGString() : stem.mid(0, split);
  tune.title = split < 0 ? stem : stem.mid(split + 3, cgToEnd);
  tune.artist.replaceAll(underscore, blank);
  tune.title.replaceAll(underscore, blank);
}

void sortPlaylist() {
  std::int32_t count = tunes.count;
  if (count < 2 || !playlist) return;
  // Stable, so equal titles keep their listing order; n log n, so a folder of
  // a hundred thousand tunes sorts in well under a second.
  std::stable_sort(playlist, playlist + count,
                   [](const CGTune* a, const CGTune* b) { return a->title.compare(b->title) < 0; });
}

namespace {

void reportUnreadable(const char* path) {
  std::fputs("musicdisk: cannot read the folder ", stderr);
  printQuotedName(stderr, path);
  std::fputs(", skipped\n", stderr);
}

// Names every tune listed so far and sorts them into the playlist; -2 when
// there are none, -4 when there is no memory for the playlist (none is built).
std::int32_t buildPlaylist() {
  tunes.shrinkToFit();
  if (tunes.count == 0) return -2;

  for (std::int32_t i = 0; i < tunes.count; ++i) {
    parseTuneName(tunes[i]);
    tunes[i].scanIndex = i;
  }
  playlist = static_cast<CGTune**>(std::malloc(sizeof(CGTune*) * static_cast<std::uint32_t>(tunes.count)));
  if (!playlist) return -4;
  for (std::int32_t i = 0; i < tunes.count; ++i) playlist[i] = &tunes[i];
  sortPlaylist();
  return 0;
}

// The tunes installed beside the program: <prefix>/share/musicdisk/music/ for
// <prefix>/bin/musicdisk, wherever the prefix is; empty when the program's
// own path cannot be told.
CGString installedTuneFolder() {
  char program[4096];
  if (GetModuleFileNameA(nullptr, program, sizeof program) == 0) return CGString();
  CGString path = CGString::fromText(-1, program);
  CGString bin = path.mid(0, path.lastIndexOf('/'));
  CGString folder = bin.mid(0, bin.lastIndexOf('/'));
  folder.append(CGString::view("/share/musicdisk/music/"));
  return folder;
}

// Walks the folder of tunes the disk plays without being told: 0, -1 when it
// is no folder or cannot be listed, scanListingBrokeOff when its listing
// broke off (what was listed stays).
std::int32_t walkTuneFolder(const CGString& folder) {
  if (folder.length == 0 || GetFileAttributesA(folder.data) != FILE_ATTRIBUTE_DIRECTORY) return -1;
  forgetWalkedFolders();
  std::int32_t result = addTuneSource(folder, CGSourceRule::dropped);
  forgetWalkedFolders();
  return result;
}

// Adds each source in turn. A folder among them that cannot be listed, or
// whose listing breaks off, is named in `brokenFolder` (the first of them)
// and the others are still read; true when there was one.
bool addSources(const CGArray<const char*>& sources, CGSourceRule rule, CGString* brokenFolder) {
  forgetWalkedFolders();
  bool broken = false;
  for (std::int32_t i = 0; i < sources.count; ++i) {
    CGString path = CGString::view(sources[i]);
    std::int32_t before = tunes.count;
    bool folder = GetFileAttributesA(sources[i]) == FILE_ATTRIBUTE_DIRECTORY;
    if (addTuneSource(path, rule) != 0) {
      if (!broken && brokenFolder) {
        *brokenFolder = CGString::fromText(path.length, path.data);
        if (path.length == 0 || path.data[path.length - 1] != '/') brokenFolder->append(CGString::view("/"));
      }
      broken = true;
    }
    if (!folder && firstNamedTune < 0 && tunes.count > before) firstNamedTune = before;
  }
  forgetWalkedFolders();
  return broken;
}

}  // namespace

std::int32_t scanMusicFolder() {
  firstNamedTune = -1;
  return walkTuneFolder(CGString::view("music/")) != 0 ? -1 : buildPlaylist();
}

std::int32_t scanTuneSources(const CGArray<const char*>& sources, CGString* brokenFolder) {
  firstNamedTune = -1;
  bool broken = false;
  if (sources.count == 0) {
    // Without music/ or the installed tunes there is simply nothing to play.
    CGString folder = GetFileAttributesA("music") != INVALID_FILE_ATTRIBUTES ? CGString::view("music/")
                                                                               : installedTuneFolder();
    std::int32_t result = walkTuneFolder(folder);
    if (result == -1) return -1;
    if (result != 0) {
      broken = true;
      if (brokenFolder) *brokenFolder = CGString::fromText(folder.length, folder.data);
    }
  }
  if (addSources(sources, CGSourceRule::named, brokenFolder)) broken = true;
  std::int32_t built = buildPlaylist();
  return broken && built != -4 ? scanListingBrokeOff : built;
}

std::int32_t replaceTunesWithDrop(const CGArray<const char*>& items) {
  // The old playlist stays whole until the drop is known to hold a tune.
  CGArray<CGTune> kept;
  std::swap(kept.items, tunes.items);
  std::swap(kept.count, tunes.count);
  std::swap(kept.capacity, tunes.capacity);
  CGTune** keptPlaylist = playlist;
  std::int32_t keptFirst = firstNamedTune;
  playlist = nullptr;
  firstNamedTune = -1;

  // A folder that cannot be read is passed over like a stray file.
  CGArray<const char*> one;
  for (std::int32_t i = 0; i < items.count; ++i) {
    *one.insertAt(0, 1) = items[i];
    if (addSources(one, CGSourceRule::dropped, nullptr)) reportUnreadable(items[i]);
    one.clear();
  }
  if (buildPlaylist() == 0) {
    // Dropped folders alone play from the top of the new playlist.
    if (firstNamedTune < 0) firstNamedTune = playlist[0]->scanIndex;
    std::free(keptPlaylist);
    return 0;
  }
  tunes.clear();
  std::swap(kept.items, tunes.items);
  std::swap(kept.count, tunes.count);
  std::swap(kept.capacity, tunes.capacity);
  playlist = keptPlaylist;
  firstNamedTune = keptFirst;
  return -2;
}

CGString playlistBoxText(const CGTune& tune) {
  // A buffer of its own: a view of the constant cannot grow.
  CGString text = CGString::fromText(6, "music/");
  const CGString& file = tune.member.length > 0 ? tune.member : tune.path;
  text.append(file.mid(file.lastIndexOf('/') + 1, cgToEnd));
  return text;
}

void displayLine(const CGTune& tune, CGString& line) {
  if (tune.artist.length == 0) {
    line.assign(tune.title).toLower();
    return;
  }
  line.assign(tune.artist);
  line.append(CGString::view(" - ")).append(tune.title).toLower();
}
