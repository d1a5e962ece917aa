// Lists music/ (or the folders and files named on the command line) once into
// tune records, derives artist and title from each file name, and sorts the
// playlist by title. Tune files are never read here.
#include <algorithm>
#include <cstdlib>

#include "library/tune.h"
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

  CGString n = tune.path.mid(tune.path.lastIndexOf('/') + 1, cgToEnd);
  n = n.mid(0, n.lastIndexOf('.'));

  std::int32_t firstHyphen = n.length == 0 ? -1 : n.length;
  for (std::int32_t i = 0; i < n.length; ++i) {
    if (n.data[i] == '-') {
      firstHyphen = i;
      break;
    }
  }
  // Drops the one character before the first hyphen (the underscore of "_-_").
  CGString artist = n.mid(0, firstHyphen - 1);
  std::int32_t lastUnderscore = n.lastIndexOf('_');
  tune.artist = artist.mid(0, lastUnderscore - 2);
  tune.artist.replaceAll(underscore, blank);

  // Drops the one character after the last hyphen.
  tune.title = n.mid(n.lastIndexOf('-') + 2, cgToEnd);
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

void appendTune(const CGString& path) {
  CGTune* tune = tunes.insertAt(tunes.count, 1);
  // A copy of its own, as long as the path: the folder and name were joined in
  // a buffer of twice that, which a large collection would keep for every tune.
  tune->path = CGString::fromText(path.length, path.data);
}

// Appends a tune for every entry of `folder` (a path ending in '/'), in listing
// order; 0, -1 when the listing cannot start, scanListingBrokeOff when it
// breaks off (the entries listed before stay).
std::int32_t listFolder(const CGString& folder) {
  WIN32_FIND_DATAA found;
  CGString pattern(folder);
  pattern.append(CGString::view("*.*"));
  HANDLE find = FindFirstFileA(pattern.data, &found);
  if (find == INVALID_HANDLE_VALUE) return -1;

  for (;;) {
    const char* name = found.cFileName;
    bool dots = (name[0] == '.' && name[1] == 0) || (name[0] == '.' && name[1] == '.' && name[2] == 0);
    if (!dots) appendTune(CGString(folder).append(CGString::view(name)));
    if (!FindNextFileA(find, &found)) {
      if (GetLastError() == ERROR_NO_MORE_FILES) break;
      FindClose(find);
      return scanListingBrokeOff;
    }
  }
  FindClose(find);
  return 0;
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

}  // namespace

std::int32_t scanMusicFolder() {
  firstNamedTune = -1;
  if (listFolder(CGString::view("music/")) != 0) return -1;
  return buildPlaylist();
}

std::int32_t scanTuneSources(const CGArray<const char*>& sources, CGString* brokenFolder) {
  firstNamedTune = -1;
  bool broken = false;
  // Lists one folder; one whose listing breaks off keeps what was listed.
  auto list = [&](const CGString& folder, bool mustStart) {
    std::int32_t result = listFolder(folder);
    if (result == 0 || (result == -1 && !mustStart)) return result;
    if (!broken && brokenFolder) *brokenFolder = CGString::fromText(folder.length, folder.data);
    broken = true;
    return result;
  };
  if (sources.count == 0) {
    // Without music/ or the installed tunes there is simply nothing to play.
    CGString folder = GetFileAttributesA("music") != INVALID_FILE_ATTRIBUTES ? CGString::view("music/")
                                                                               : installedTuneFolder();
    if (folder.length == 0 || list(folder, false) == -1) return -1;
  }
  for (std::int32_t i = 0; i < sources.count; ++i) {
    CGString path = CGString::fromText(-1, sources[i]);
    if (GetFileAttributesA(sources[i]) == FILE_ATTRIBUTE_DIRECTORY) {
      if (path.length == 0 || path.data[path.length - 1] != '/') path.append(CGString::view("/"));
      // It could be read a moment ago, when the command line was checked.
      list(path, true);
    } else {
      if (firstNamedTune < 0) firstNamedTune = tunes.count;
      appendTune(path);
    }
  }
  std::int32_t built = buildPlaylist();
  return broken && built != -4 ? scanListingBrokeOff : built;
}

CGString playlistBoxText(const CGTune& tune) {
  // A buffer of its own: a view of the constant cannot grow.
  CGString text = CGString::fromText(6, "music/");
  text.append(tune.path.mid(tune.path.lastIndexOf('/') + 1, cgToEnd));
  return text;
}

void displayLine(const CGTune& tune, CGString& line) {
  line.assign(tune.artist);
  line.append(CGString::view(" - ")).append(tune.title).toLower();
}
