// What a file in a user's collection is, told by its name, and tunes inside
// archives: listed without unpacking, one member unpacked into memory to play.
// Implemented on libopenmpt's list of extensions and on libarchive.
//
// Manual:
// - tuneFileKind(name) looks at a file name only, never at the file. A tune
//   is a name whose extension (after the last dot) is one the decoder plays,
//   or whose part before the first dot is one (the Amiga's "mod.axelf");
//   upper and lower case alike. Archives: .zip and the zipped-module names
//   .mdz .s3z .xmz .itz, .7z, .lha .lzh, .tar .tgz .tar.gz .tar.bz2 .tar.xz.
//   A packed tune is one tune compressed alone: .gz .bz2 .xz whose name
//   without that suffix is a tune.
// - listArchive calls `found` for each member that is a tune by name, in the
//   archive's order, with its path inside the archive and its index (the
//   count of entries before it). Left out: folders, links, encrypted members,
//   absolute paths and paths with "..", members said to be over the cap,
//   archives inside archives. A corrupt archive ends the listing where the
//   fault is; members found before it stay. Only regular files are opened
//   (a FIFO is refused at once); nothing is written anywhere.
// - readArchiveMember unpacks one member (index as listed; 0 for a packed
//   tune) into a block of its own, counting bytes as they come: past
//   archiveMemberCap bytes, or on any fault, it fails and keeps nothing.
// - Walking past members costs unpacking them in some formats (tar in gzip,
//   solid 7z): both calls stop once the members passed over are said to hold
//   more than archiveSkipBudget bytes, so a bomb cannot hold the program up.
#pragma once

#include <cstdint>

enum class CGTuneFileKind : std::uint8_t { other, tune, archive, packedTune };

constexpr std::uint64_t archiveMemberCap = 64u * 1024u * 1024u;
constexpr std::uint64_t archiveSkipBudget = 256u * 1024u * 1024u;

// `length` bytes of `name` (a file name without folders), or up to its NUL when negative.
CGTuneFileKind tuneFileKind(const char* name, std::int32_t length = -1);
// The length of a packed tune's name without its compression suffix; `length` otherwise.
std::int32_t packedTuneNameLength(const char* name, std::int32_t length);
// The length of the dot and extension ending a tune's name (".mod"), 0 when
// its extension is not one the decoder plays.
std::int32_t tuneExtensionLength(const char* name, std::int32_t length);
// The length of the Amiga prefix and its dot ("mod."), 0 when there is none.
std::int32_t tunePrefixLength(const char* name, std::int32_t length);

typedef void (*CGArchiveMemberFound)(void* context, const char* memberPath, std::int32_t index);
// The number of members passed to `found`, or -1 when the file cannot be
// opened as an archive (missing, not a regular file, no known format).
std::int32_t listArchive(const char* path, CGArchiveMemberFound found, void* context);
// The same over `size` bytes in memory (for tests and the fuzzer).
std::int32_t listArchiveMemory(const void* data, std::uint64_t size, CGArchiveMemberFound found, void* context);
// 0 with *data (freed by freeArchiveMember) and *size set, or -1.
std::int32_t readArchiveMember(const char* path, std::int32_t index, std::uint8_t** data, std::uint32_t* size);
void freeArchiveMember(std::uint8_t* data);
