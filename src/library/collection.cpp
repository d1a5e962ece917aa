// Walks folders, lists archives and reads playlists into tune records; the
// records' names and the playlist's order are music_folder.cpp's.
#include "library/collection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "core/cg_array.h"
#include "core/cg_print.h"
#include "library/tune.h"
#include "platform/tune_files.h"
#include "platform/win32.h"

namespace {

// (volume, file index) of every folder walked in this scan.
std::set<std::pair<DWORD, std::uint64_t>> walkedFolders;

void reportSkipped(const char* what, const CGString& path) {
  std::fprintf(stderr, "musicdisk: %s ", what);
  printQuotedName(stderr, path.data);
  std::fputs(", skipped\n", stderr);
}

CGString fileNameOf(const CGString& path) { return path.mid(path.lastIndexOf('/') + 1, cgToEnd); }

CGTune* newTune(const CGString& path) {
  CGTune* tune = tunes.insertAt(tunes.count, 1);
  // A copy of its own, as long as the path: the folder and name were joined
  // in a larger buffer, which a large collection would keep for every tune.
  tune->path = CGString::fromText(path.length, path.data);
  return tune;
}

void addMember(void* context, const char* memberPath, std::int32_t index) {
  CGTune* tune = newTune(*static_cast<const CGString*>(context));
  tune->member = CGString::fromText(-1, memberPath);
  tune->memberIndex = index;
}

void addArchive(const CGString& path) { listArchive(path.data, addMember, const_cast<CGString*>(&path)); }

void addPackedTune(const CGString& path) {
  CGString name = fileNameOf(path);
  CGTune* tune = newTune(path);
  tune->member = CGString::fromText(packedTuneNameLength(name.data, name.length), name.data);
  tune->memberIndex = 0;
}

// True when the folder was walked before in this scan (reached again through a link).
bool walkedBefore(const CGString& folder) {
  HANDLE handle = CreateFileA(folder.data, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;  // the listing will say what is wrong
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(handle, &info) == TRUE;
  CloseHandle(handle);
  if (!known) return false;
  std::uint64_t index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return !walkedFolders.insert({info.dwVolumeSerialNumber, index}).second;
}

void addFile(const CGString& path, CGSourceRule rule, std::int32_t depth);

// Appends the tunes of `folder` (a path ending in '/') and of the folders in
// it; -1 when the folder itself cannot be listed, scanListingBrokeOff when
// its listing broke off.
std::int32_t walkFolder(const CGString& folder, std::int32_t depth) {
  if (walkedBefore(folder)) return 0;
  WIN32_FIND_DATAA found;
  CGString pattern(folder);
  pattern.append(CGString::view("*.*"));
  HANDLE find = FindFirstFileA(pattern.data, &found);
  if (find == INVALID_HANDLE_VALUE) return -1;

  CGArray<CGString> subFolders;
  bool broken = false;
  for (;;) {
    const char* name = found.cFileName;
    // Hidden entries, "." and ".." among them.
    if (name[0] != '.') {
      CGString path(folder);
      path.append(CGString::view(name));
      DWORD attributes = found.dwFileAttributes;
      if (attributes == FILE_ATTRIBUTE_REPARSE_POINT) attributes = GetFileAttributesA(path.data);
      // Only folders and files: a FIFO or device is never opened, a dangling link never listed.
      if (attributes == FILE_ATTRIBUTE_DIRECTORY)
        subFolders.insertAt(subFolders.count, 1)->assign(path.append(CGString::view("/")));
      else if (attributes == FILE_ATTRIBUTE_NORMAL)
        addFile(path, CGSourceRule::dropped, depth + 1);
    }
    if (!FindNextFileA(find, &found)) {
      broken = GetLastError() != ERROR_NO_MORE_FILES;
      break;
    }
  }
  FindClose(find);
  // A folder that breaks off keeps the tunes listed before the fault; the
  // caller of the walk says so for the folder it named.
  if (broken && depth > 0) reportSkipped("cannot read all of the folder", folder);

  for (std::int32_t i = 0; i < subFolders.count; ++i) {
    if (depth + 1 > maxWalkDepth) {
      reportSkipped("folders nested too deep in", folder);
      break;
    }
    if (walkFolder(subFolders[i], depth + 1) == -1) reportSkipped("cannot read the folder", subFolders[i]);
  }
  return broken ? scanListingBrokeOff : 0;
}

void addPlaylist(const CGString& path, std::int32_t depth);

void addFile(const CGString& path, CGSourceRule rule, std::int32_t depth) {
  CGString name = fileNameOf(path);
  switch (tuneFileKind(name.data, name.length)) {
    case CGTuneFileKind::archive: {
      std::int32_t before = tunes.count;
      addArchive(path);
      // Named, an archive the user expects to hear from says why it is not.
      if (rule == CGSourceRule::named && tunes.count == before) reportSkipped("no tunes to play in", path);
      return;
    }
    case CGTuneFileKind::packedTune:
      addPackedTune(path);
      return;
    case CGTuneFileKind::tune:
      newTune(path);
      return;
    case CGTuneFileKind::other:
      break;
  }
  // Playlists are read when named or dropped, never found by a walk.
  if (isPlaylistName(name)) {
    if (depth == 0) addPlaylist(path, depth);
    return;
  }
  if (rule == CGSourceRule::named) newTune(path);
}

std::int32_t addPath(const CGString& path, CGSourceRule rule, std::int32_t depth) {
  if (GetFileAttributesA(path.data) == FILE_ATTRIBUTE_DIRECTORY) {
    CGString folder(path);
    if (folder.length == 0 || folder.data[folder.length - 1] != '/') folder.append(CGString::view("/"));
    return walkFolder(folder, depth);
  }
  addFile(path, rule, depth);
  return 0;
}

// The whole of a playlist file, NUL-ended, in `text`; false when it cannot be read.
bool readPlaylist(const CGString& path, CGArray<char>& text) {
  HANDLE file = CreateFileA(path.data, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (;;) {
    if (static_cast<std::uint32_t>(text.count) > playlistFileCap) {
      ok = false;
      break;
    }
    const DWORD step = 65536;
    char* room = text.insertAt(text.count, static_cast<std::int32_t>(step));
    DWORD got = 0;
    if (!ReadFile(file, room, step, &got, nullptr)) ok = false;
    text.count -= static_cast<std::int32_t>(step - got);
    if (!ok || got == 0) break;
  }
  CloseHandle(file);
  *text.insertAt(text.count, 1) = 0;
  return ok;
}

// Appends what an .m3u or .m3u8 playlist lists: one path a line, relative to
// the playlist's folder; '#' lines, blank lines and CR line ends are passed over.
void addPlaylist(const CGString& path, std::int32_t depth) {
  CGArray<char> text;
  if (!readPlaylist(path, text)) {
    reportSkipped("cannot read the playlist", path);
    return;
  }
  CGString folder = path.mid(0, path.lastIndexOf('/') + 1);
  char* line = text.items;
  // A byte-order mark may open a UTF-8 playlist.
  if (std::strncmp(line, "\xef\xbb\xbf", 3) == 0) line += 3;
  while (line && *line) {
    char* end = std::strchr(line, '\n');
    if (end) *end = 0;
    std::size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == ' ' || line[length - 1] == '\t'))
      line[--length] = 0;
    if (length > 0 && line[0] != '#') {
      CGString entry = line[0] == '/' ? CGString() : CGString(folder);
      entry.append(CGString::view(line));
      if (std::strstr(line, "://"))
        reportSkipped("cannot play addresses in playlists:", CGString::view(line));
      else if (isPlaylistName(fileNameOf(entry)))
        reportSkipped("playlists inside playlists are not read:", entry);
      else if (GetFileAttributesA(entry.data) == INVALID_FILE_ATTRIBUTES)
        reportSkipped("missing from the playlist:", entry);
      else if (addPath(entry, CGSourceRule::named, depth + 1) != 0)
        reportSkipped("cannot read the folder", entry);
    }
    line = end ? end + 1 : nullptr;
  }
}

bool endsWithFolded(const CGString& name, const char* suffix) {
  std::int32_t n = static_cast<std::int32_t>(std::strlen(suffix));
  if (name.length < n) return false;
  for (std::int32_t i = 0; i < n; ++i) {
    char c = name.data[name.length - n + i];
    if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

bool isPlaylistName(const CGString& name) { return endsWithFolded(name, ".m3u") || endsWithFolded(name, ".m3u8"); }

std::int32_t addTuneSource(const CGString& path, CGSourceRule rule) { return addPath(path, rule, 0); }

void forgetWalkedFolders() { walkedFolders.clear(); }
