// A collection as it lies on disk made into tune records: folders walked,
// files kept by their names, archives listed, playlists read.
//
// The walk: each folder's files in listing order, then its sub-folders in
// listing order, to maxWalkDepth folders below the one named. Symbolic links
// are followed (one stat each) but no folder is walked twice, so a link loop
// ends. Hidden entries (a leading dot) are passed over. A sub-folder that
// cannot be read costs one line on standard error and the walk goes on.
// In a walked folder only tunes and archives are kept (platform/tune_files.h).
#pragma once

#include <cstdint>

#include "core/cg_string.h"

constexpr std::int32_t maxWalkDepth = 32;
// Larger playlists are not read: a FIFO or a runaway file cannot hold the start up.
constexpr std::uint32_t playlistFileCap = 16u * 1024u * 1024u;

// How a source was given: named (on the command line or in a playlist) a
// file is taken whatever its name, the player deciding when it plays;
// dropped, a file is kept only when it is a tune, an archive or a playlist.
enum class CGSourceRule : std::uint8_t { named, dropped };

// Appends the tunes of one folder, file, archive or playlist to `tunes`.
// -1 when `path` is a folder that cannot be listed, scanListingBrokeOff when
// its listing broke off (what was listed stays); 0 otherwise.
std::int32_t addTuneSource(const CGString& path, CGSourceRule rule);
// Whether `name` ends in .m3u or .m3u8, in any case.
bool isPlaylistName(const CGString& name);
// Forgets which folders were walked: every scan starts and ends with it.
void forgetWalkedFolders();
