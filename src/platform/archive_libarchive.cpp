// Tunes inside archives on libarchive: listing members by their headers and
// unpacking one into memory. Archives are untrusted: every size is counted,
// never believed, and nothing is written to disk.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/tune_files.h"

namespace {

enum class CGArchiveFamily { archive, packed };

// Only the formats and filters a collection holds; never the filters that
// would start an outside program.
archive* newReader(CGArchiveFamily family) {
  archive* a = archive_read_new();
  if (!a) return nullptr;
  archive_read_support_filter_gzip(a);
  archive_read_support_filter_bzip2(a);
  archive_read_support_filter_xz(a);
  archive_read_support_filter_lzma(a);
  if (family == CGArchiveFamily::packed) {
    archive_read_support_format_raw(a);
  } else {
    // The seekable reader takes the central directory's word for what is in
    // the zip, and passes over members by seeking instead of unpacking them.
    archive_read_support_format_zip_seekable(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_lha(a);
    archive_read_support_format_tar(a);
  }
  return a;
}

struct CGOpenArchive {
  archive* reader = nullptr;
  int fd = -1;
  CGArchiveFamily family = CGArchiveFamily::archive;
  ~CGOpenArchive() {
    if (reader) archive_read_free(reader);
    if (fd >= 0) close(fd);
  }
};

bool openFile(const char* path, CGOpenArchive& open) {
  if (!path) return false;
  const char* slash = std::strrchr(path, '/');
  open.family = tuneFileKind(slash ? slash + 1 : path) == CGTuneFileKind::packedTune ? CGArchiveFamily::packed
                                                                                     : CGArchiveFamily::archive;
  // Non-blocking, so that a FIFO named like an archive is refused at once.
  open.fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (open.fd < 0) return false;
  struct stat st;
  if (fstat(open.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  open.reader = newReader(open.family);
  return open.reader && archive_read_open_fd(open.reader, open.fd, 65536) == ARCHIVE_OK;
}

bool unsafePath(const char* path) {
  if (!path || !*path || path[0] == '/') return true;
  for (const char* p = path; *p;) {
    const char* end = std::strchr(p, '/');
    size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (n == 2 && p[0] == '.' && p[1] == '.') return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

const char* baseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// A member that may be played: a plain file, not encrypted, inside the
// archive's own folder, not said to be over the cap.
bool playable(archive_entry* entry) {
  if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_is_encrypted(entry)) return false;
  if (archive_entry_size_is_set(entry) && static_cast<std::uint64_t>(archive_entry_size(entry)) > archiveMemberCap)
    return false;
  return !unsafePath(archive_entry_pathname(entry));
}

// Whether passing over this member costs nothing (a zip seeks past it); the
// others count what they are said to hold against the budget, an untold size as all of it.
bool withinBudget(archive* a, archive_entry* entry, std::uint64_t& passed) {
  if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP) return true;
  if (!archive_entry_size_is_set(entry)) return false;
  passed += static_cast<std::uint64_t>(archive_entry_size(entry));
  return passed <= archiveSkipBudget;
}

// A member the listing names: playable, and a tune by its own name.
bool listable(archive_entry* entry) {
  return playable(entry) && tuneFileKind(baseName(archive_entry_pathname(entry))) == CGTuneFileKind::tune;
}

std::int32_t listOpen(archive* a, CGArchiveMemberFound found, void* context) {
  std::int32_t count = 0;
  std::uint64_t passed = 0;
  archive_entry* entry = nullptr;
  for (std::int32_t index = 0;; ++index) {
    int r = archive_read_next_header(a, &entry);
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) break;
    if (listable(entry)) {
      found(context, archive_entry_pathname(entry), index);
      ++count;
    }
    if (!withinBudget(a, entry, passed)) break;
  }
  return count;
}

std::int32_t readOpen(CGOpenArchive& open, std::int32_t index, std::uint8_t** data, std::uint32_t* size) {
  archive* a = open.reader;
  archive_entry* entry = nullptr;
  std::uint64_t passed = 0;
  for (std::int32_t i = 0;; ++i) {
    int r = archive_read_next_header(a, &entry);
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return -1;
    if (i == index) break;
    if (!withinBudget(a, entry, passed)) return -1;
  }
  if (open.family == CGArchiveFamily::packed ? archive_entry_is_encrypted(entry) : !listable(entry)) return -1;

  // One byte past the cap tells a member that is too large from one that fits.
  const std::uint64_t limit = archiveMemberCap + 1;
  std::uint64_t capacity = 65536;
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0)
    capacity = static_cast<std::uint64_t>(archive_entry_size(entry)) + 1;
  if (capacity > limit) capacity = limit;
  auto* block = static_cast<std::uint8_t*>(std::malloc(capacity));
  std::uint64_t got = 0;
  for (;;) {
    if (!block) return -1;
    if (got == capacity) {
      if (capacity == limit) break;
      std::uint64_t next = capacity * 2 < limit ? capacity * 2 : limit;
      auto* grown = static_cast<std::uint8_t*>(std::realloc(block, next));
      if (!grown) {
        got = 0;
        break;
      }
      block = grown;
      capacity = next;
    }
    la_ssize_t n = archive_read_data(a, block + got, capacity - got);
    if (n < 0) {
      got = 0;
      break;
    }
    if (n == 0) break;
    got += static_cast<std::uint64_t>(n);
  }
  if (got == 0 || got > archiveMemberCap) {
    std::free(block);
    return -1;
  }
  *data = block;
  *size = static_cast<std::uint32_t>(got);
  return 0;
}

}  // namespace

std::int32_t listArchive(const char* path, CGArchiveMemberFound found, void* context) {
  CGOpenArchive open;
  if (!openFile(path, open) || open.family == CGArchiveFamily::packed) return -1;
  return listOpen(open.reader, found, context);
}

std::int32_t listArchiveMemory(const void* data, std::uint64_t size, CGArchiveMemberFound found, void* context) {
  CGOpenArchive open;
  open.reader = newReader(CGArchiveFamily::archive);
  if (!open.reader || archive_read_open_memory(open.reader, data, static_cast<size_t>(size)) != ARCHIVE_OK) return -1;
  return listOpen(open.reader, found, context);
}

std::int32_t readArchiveMember(const char* path, std::int32_t index, std::uint8_t** data, std::uint32_t* size) {
  *data = nullptr;
  *size = 0;
  CGOpenArchive open;
  if (index < 0 || !openFile(path, open)) return -1;
  return readOpen(open, index, data, size);
}

void freeArchiveMember(std::uint8_t* data) { std::free(data); }
