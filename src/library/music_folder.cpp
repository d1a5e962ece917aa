// Lists music/ once into tune records, derives artist and title from each
// file name, and sorts the playlist by title. Tune files are never read here.
#include <algorithm>
#include <cstdlib>

#include "library/tune.h"
#include "platform/win32.h"

CGArray<CGTune> tunes;
CGTune** playlist = nullptr;
std::int32_t currentTune = firstTunePosition;

std::int32_t playlistCount() { return playlist ? tunes.count : 0; }

std::int32_t startTunePosition() {
  std::int32_t count = playlistCount();
  if (count == 0) return 0;
  return count - 1 < firstTunePosition ? count - 1 : firstTunePosition;
}

void freePlaylist() {
  std::free(playlist);
  playlist = nullptr;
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

std::int32_t scanMusicFolder() {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA("music/*.*", &found);
  if (find == INVALID_HANDLE_VALUE) return -1;

  const CGString folder = CGString::view("music/");
  for (;;) {
    const char* name = found.cFileName;
    bool dots = (name[0] == '.' && name[1] == 0) || (name[0] == '.' && name[1] == '.' && name[2] == 0);
    if (!dots) {
      CGTune* tune = tunes.insertAt(tunes.count, 1);
      tune->path.assign(CGString(folder).append(CGString::view(name)));
    }
    if (!FindNextFileA(find, &found)) {
      if (GetLastError() == ERROR_NO_MORE_FILES) break;
      FindClose(find);
      return -1;
    }
  }
  FindClose(find);
  tunes.shrinkToFit();
  if (tunes.count == 0) return -2;

  for (std::int32_t i = 0; i < tunes.count; ++i) {
    parseTuneName(tunes[i]);
    tunes[i].scanIndex = i;
  }
  playlist = static_cast<CGTune**>(std::malloc(sizeof(CGTune*) * static_cast<std::uint32_t>(tunes.count)));
  for (std::int32_t i = 0; i < tunes.count; ++i) playlist[i] = &tunes[i];
  sortPlaylist();
  return 0;
}
