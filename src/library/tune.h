// Tune records from the music folder, the playlist sorted by title, and the
// scan that fills them.
#pragma once

#include <cstdint>

#include "core/cg_array.h"
#include "core/cg_string.h"

// Names are kept as the file names them (the desktop shows them so); drawing
// derives its own lower-cased line (displayLine).
struct CGTune {
  CGString artist;
  CGString title;
  // The folder + the name as listed, or the file as named: the tune, or the archive holding it.
  CGString path;
  // In an archive: the member's path inside it (a packed tune's: the file's
  // name without its compression suffix) and its index there; empty and
  // noMember for a tune that is a file of its own.
  CGString member;
  std::int32_t memberIndex = -1;
  std::int32_t scanIndex = 0;
  float screenX = 0.0f;  // where the playlist line was last drawn
  float screenY = 0.0f;
};

// Scan order; never reallocated after the scan, so record pointers stay valid.
extern CGArray<CGTune> tunes;
// Display order: one pointer per tune; null when the scan failed or found nothing.
extern CGTune** playlist;
// Index into playlist of the tune playing or played last.
extern std::int32_t currentTune;

constexpr std::int32_t firstTunePosition = 13;
// A folder's listing broke off: the playlist holds what was listed before.
constexpr std::int32_t scanListingBrokeOff = -3;

constexpr std::int32_t noMember = -1;

// Walks music/ in the working folder. 0 on success, -1 when the folder cannot
// be listed or its listing breaks off (no playlist is built, though the tunes
// listed stay), -2 when it holds no tunes, -4 when there is no memory for the
// playlist.
std::int32_t scanMusicFolder();
// The playlist from folders, files and .m3u/.m3u8 playlists (as named on the
// command line) taken together; the first file named plays first. With none:
// music/ when the working folder has one, otherwise the tunes installed
// beside the program. Results as for scanMusicFolder, and
// scanListingBrokeOff when a folder's listing broke off (or a folder named
// could not be listed at all): the others are still read, the playlist
// holds every tune listed, and `brokenFolder`, when given, names the first
// such folder. How folders are walked and what is kept: collection.h.
std::int32_t scanTuneSources(const CGArray<const char*>& sources, CGString* brokenFolder = nullptr);
// A new playlist from what was dropped on the disk: folders walked, files
// kept only when they are tunes, archives or playlists. 0 when it holds a
// tune (the old one is gone, the first dropped tune plays first), -2 when
// nothing in the drop is playable (the old playlist stays as it was).
std::int32_t replaceTunesWithDrop(const CGArray<const char*>& items);
// The text a playlist line's click box is as wide as: "music/" and the file
// name, wherever the tune came from, so that a long folder never widens the
// box over the window's drag area.
CGString playlistBoxText(const CGTune& tune);
// The text a playlist line and the title line show: "artist - title" in
// small letters, as the bitmap fonts draw them, or the title alone for a
// tune without an artist. The record keeps its names
// as read; `line` is made over.
void displayLine(const CGTune& tune, CGString& line);
// Artist and title from the tune's file name (an archive member's own name):
// split at the first "_-_", underscores read as blanks; a name without it is
// all title. The tune extension or Amiga prefix is dropped.
void parseTuneName(CGTune& tune);
void sortPlaylist();

// Tunes in the playlist: 0 whenever the scan built none.
std::int32_t playlistCount();
// The start position: the first file named, otherwise min(13, count - 1) to
// stay inside a short playlist; 0 when empty.
std::int32_t startTunePosition();
// Frees the playlist block at shutdown.
void freePlaylist();
