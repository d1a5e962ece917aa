// Tells tunes, archives and packed tunes apart by name, from the list of
// extensions the decoder itself gives; the archives are read in archive_libarchive.cpp.
#include "platform/tune_files.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The longest extension compared, in bytes. Longer ones are refused before any lookup, and every
// buffer below holds this many bytes plus a NUL.
constexpr std::int32_t longestExtension = 15;

const std::vector<std::string>& decoderExtensions() {
  // Built once, on first use: the decoder's semicolon-separated list is split, lower-cased,
  // stripped of empty entries and sorted, so that isDecoderExtension can binary-search it.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    const char* all = openmpt_get_supported_extensions();
    // With no list from the decoder, the table stays empty and no extension counts as a tune.
    if (!all) return out;
    for (const char* p = all; *p;) {
      const char* end = std::strchr(p, ';');
      if (!end) end = p + std::strlen(p);
      std::string one(p, static_cast<size_t>(end - p));
      for (char& c : one) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
      if (!one.empty()) out.push_back(one);
      // Steps past the semicolon, or stays on the closing NUL to end the loop; "mod;xm" yields
      // "mod", then "xm".
      p = *end ? end + 1 : end;
    }
    // The string came from libopenmpt, so it goes back to libopenmpt to be freed.
    openmpt_free_string(all);
    std::sort(out.begin(), out.end());
    return out;
  }();
  return list;
}

// Lower-cases `length` bytes into `out` (longestExtension + 1 bytes); false when too long.
bool lowered(const char* text, std::int32_t length, char* out) {
  // An empty extension ("mod.") or an over-long one never matches.
  if (length <= 0 || length > longestExtension) return false;
  for (std::int32_t i = 0; i < length; ++i) {
    char c = text[i];
    out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  out[length] = 0;
  return true;
}

bool inList(const char* lower, const char* const* list, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (std::strcmp(lower, list[i]) == 0) return true;
  return false;
}

bool isDecoderExtension(const char* text, std::int32_t length) {
  char lower[longestExtension + 1];
  if (!lowered(text, length, lower)) return false;
  const std::vector<std::string>& list = decoderExtensions();
  // The list holds std::string, so the lowered bytes are copied into one for the comparison.
  return std::binary_search(list.begin(), list.end(), std::string(lower));
}

// Index of the last dot, or -1.
std::int32_t lastDot(const char* name, std::int32_t length) {
  for (std::int32_t i = length - 1; i >= 0; --i)
    if (name[i] == '.') return i;
  return -1;
}

const char* const archiveExtensions[] = {"zip", "mdz", "s3z", "xmz", "itz", "7z", "lha",
                                         "lzh", "tar", "tgz", "tbz", "tbz2", "txz"};
const char* const compressionExtensions[] = {"gz", "bz2", "xz"};

// The extension after the last dot, lower-cased into `out`; false when there is none or it is too long.
bool extensionOf(const char* name, std::int32_t length, char* out, std::int32_t* dot) {
  *dot = lastDot(name, length);
  // A dot at index 0 is not an extension, so ".gz" counts as a name with no suffix.
  return *dot > 0 && lowered(name + *dot + 1, length - *dot - 1, out);
}

}  // namespace

std::int32_t tuneExtensionLength(const char* name, std::int32_t length) {
  if (length < 0) length = static_cast<std::int32_t>(std::strlen(name));
  std::int32_t dot = lastDot(name, length);
  // "song.MOD" with length 8 gives a dot at 4 and returns 4 (".MOD") when "mod" is in the
  // decoder's list.
  if (dot <= 0 || !isDecoderExtension(name + dot + 1, length - dot - 1)) return 0;
  return length - dot;
}

std::int32_t tunePrefixLength(const char* name, std::int32_t length) {
  if (length < 0) length = static_cast<std::int32_t>(std::strlen(name));
  // Uses the first dot, not the last: "mod.axelf" gives a dot at 3 and a result of 4.
  const void* found = std::memchr(name, '.', static_cast<size_t>(length));
  if (!found) return 0;
  std::int32_t dot = static_cast<std::int32_t>(static_cast<const char*>(found) - name);
  // Something must follow the dot: "mod." names no tune.
  if (dot + 1 >= length || !isDecoderExtension(name, dot)) return 0;
  return dot + 1;
}

std::int32_t packedTuneNameLength(const char* name, std::int32_t length) {
  if (length < 0) length = static_cast<std::int32_t>(std::strlen(name));
  char ext[longestExtension + 1];
  std::int32_t dot;
  // The 3 is the count of compressionExtensions. "a.mod.gz" returns 5, the length of "a.mod".
  if (!extensionOf(name, length, ext, &dot) || !inList(ext, compressionExtensions, 3)) return length;
  return dot;
}

CGTuneFileKind tuneFileKind(const char* name, std::int32_t length) {
  if (!name) return CGTuneFileKind::other;
  if (length < 0) length = static_cast<std::int32_t>(std::strlen(name));
  char ext[longestExtension + 1];
  std::int32_t dot;
  if (extensionOf(name, length, ext, &dot)) {
    // Archives are tested first, so ".tgz" and ".zip" never fall through to the tune checks.
    if (inList(ext, archiveExtensions, sizeof archiveExtensions / sizeof archiveExtensions[0]))
      return CGTuneFileKind::archive;
    if (inList(ext, compressionExtensions, 3)) {
      char inner[longestExtension + 1];
      std::int32_t innerDot;
      // The extension before the compression suffix: "x.tar.gz" has the inner "tar", so it is an
      // archive.
      if (extensionOf(name, dot, inner, &innerDot) && std::strcmp(inner, "tar") == 0)
        return CGTuneFileKind::archive;
      // Each call strips one suffix, so the recursion ends. "x.xm.xz" is a packed tune if "x.xm"
      // is a tune, while "x.gz.gz" is other.
      return tuneFileKind(name, dot) == CGTuneFileKind::tune ? CGTuneFileKind::packedTune : CGTuneFileKind::other;
    }
  }
  // Reached when there is no usable extension, or when it names neither an archive nor a
  // compression format.
  if (tuneExtensionLength(name, length) > 0 || tunePrefixLength(name, length) > 0) return CGTuneFileKind::tune;
  return CGTuneFileKind::other;
}
