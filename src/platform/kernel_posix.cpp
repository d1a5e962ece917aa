// Kernel services on POSIX: counters, sleeping, and folder listings in a
// stable order. Knows nothing of the program above it.
#include "platform/idle_work.h"
#include "platform/testing.h"
#include "platform/win32.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;
thread_local void (*idleWork)(void*) = nullptr;
thread_local void* idleWorkContext = nullptr;

std::int64_t monotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Both counters count from process start so that times held in single
// precision by the animations stay accurate for days. One tick below the start
// keeps the first reading non-zero, which the frame clock treats as "never".
const std::int64_t processStartNs = monotonicNs() - 1;

bool tickCountOverridden = false;
DWORD overrideTickCount = 0;
bool counterOverridden = false;
std::int64_t overrideFrequency = 0;
std::int64_t overrideTicks = 0;
int failListingAfter = -1;
std::string deniedFolderName;

struct FindState {
  std::vector<std::string> names;
  std::vector<DWORD> attributes;
  size_t next = 0;
  // The listing fails with `failError` once this many names were handed out; -1: never.
  long failAfter = -1;
  DWORD failError = ERROR_ACCESS_DENIED;
};

// Case-folded (a-z as A-Z) unsigned byte order, raw bytes breaking ties: the
// order the program's tune comments were laid out for, whatever the file
// system's own order is.
bool listingLess(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned ca = static_cast<unsigned char>(a[i]);
    unsigned cb = static_cast<unsigned char>(b[i]);
    unsigned fa = (ca >= 'a' && ca <= 'z') ? ca - 32 : ca;
    unsigned fb = (cb >= 'a' && cb <= 'z') ? cb - 32 : cb;
    if (fa != fb) return fa < fb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // std::string compares bytes as unsigned char
}

// Windows treats "*.*" like "*"; other patterns use ? and * on the whole name.
bool wildcardMatch(const char* p, const char* s) {
  if (std::strcmp(p, "*.*") == 0) return true;
  for (; *p; ++p, ++s) {
    if (*p == '*') {
      while (p[1] == '*') ++p;
      if (!p[1]) return true;
      for (; *s; ++s)
        if (wildcardMatch(p + 1, s)) return true;
      return false;
    }
    if (!*s) return false;
    if (*p != '?' && *p != *s) return false;
  }
  return *s == 0;
}

// The native error as the kernel services report it, and back to a text.
struct CGErrorPair {
  DWORD error;
  int native;
};
constexpr CGErrorPair errorPairs[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},      {ERROR_PATH_NOT_FOUND, ENOTDIR},
    {ERROR_ACCESS_DENIED, EACCES},       {ERROR_ACCESS_DENIED, EPERM},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG}, {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_DIRECTORY, ENOTDIR},          {ERROR_READ_FAULT, EIO},
};

DWORD errorFromNative(int native) {
  for (const CGErrorPair& pair : errorPairs)
    if (pair.native == native) return pair.error;
  return ERROR_READ_FAULT;
}

struct FileHandle {
  int descriptor;
};

void fill(const FindState& state, WIN32_FIND_DATAA* found) {
  std::memset(found, 0, sizeof(*found));
  const std::string& name = state.names[state.next];
  found->dwFileAttributes = state.attributes[state.next];
  std::memcpy(found->cFileName, name.c_str(), std::min(name.size(), size_t{MAX_PATH - 1}));
}

}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = counterOverridden ? overrideFrequency : 1000000000;
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  count->QuadPart = counterOverridden ? overrideTicks : monotonicNs() - processStartNs;
  return TRUE;
}

DWORD GetTickCount() {
  if (tickCountOverridden) return overrideTickCount;
  // Wraps after 49.7 days, as callers expect of a 32-bit millisecond count.
  return static_cast<DWORD>(static_cast<std::uint64_t>((monotonicNs() - processStartNs) / 1000000));
}

void testingSetTickCount(DWORD milliseconds) {
  tickCountOverridden = true;
  overrideTickCount = milliseconds;
}

void testingRestoreTickCount() { tickCountOverridden = false; }

void setIdleWork(void (*work)(void*), void* context) {
  idleWork = work;
  idleWorkContext = context;
}

void dropIdleWork(void* context) {
  if (idleWorkContext != context) return;
  idleWork = nullptr;
  idleWorkContext = nullptr;
}

// The pause counts from the call: work left for it is done first and takes
// its time out of the pause, never adds to it.
void Sleep(DWORD milliseconds) {
  std::int64_t wake = monotonicNs() + static_cast<std::int64_t>(milliseconds) * 1000000;
  if (idleWork) {
    void (*work)(void*) = idleWork;
    void* context = idleWorkContext;
    idleWork = nullptr;
    idleWorkContext = nullptr;
    work(context);
  }
  timespec ts;
  ts.tv_sec = static_cast<time_t>(wake / 1000000000);
  ts.tv_nsec = static_cast<long>(wake % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found) {
  if (!pattern || !found) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const char* slash = std::strrchr(pattern, '/');
  std::string folder = slash ? std::string(pattern, static_cast<size_t>(slash - pattern)) : ".";
  if (folder.empty()) folder = "/";
  const char* filePattern = slash ? slash + 1 : pattern;

  const size_t lastSlash = folder.find_last_of('/');
  if (!deniedFolderName.empty() && folder.compare(lastSlash == std::string::npos ? 0 : lastSlash + 1,
                                                  std::string::npos, deniedFolderName) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY
                 : errno == EACCES ? ERROR_ACCESS_DENIED
                                   : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto* state = new FindState;
  // The entry's type comes with its name on most file systems; only where it
  // does not is the entry looked up, so a folder of 100,000 costs no 100,000 lookups.
  std::vector<std::pair<std::string, DWORD>> entries;
  // readdir's end and its errors both return null; only errno tells them apart.
  int readError = 0;
  for (;;) {
    errno = 0;
    dirent* entry = readdir(dir);
    if (!entry) {
      readError = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (!wildcardMatch(filePattern, entry->d_name)) continue;
    DWORD attributes = entry->d_type == DT_DIR   ? FILE_ATTRIBUTE_DIRECTORY
                       : entry->d_type == DT_LNK ? FILE_ATTRIBUTE_REPARSE_POINT
                       : entry->d_type == DT_REG ? FILE_ATTRIBUTE_NORMAL
                                                 : FILE_ATTRIBUTE_DEVICE;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st;
      std::string full = folder + "/" + entry->d_name;
      attributes = FILE_ATTRIBUTE_NORMAL;
      if (lstat(full.c_str(), &st) == 0)
        attributes = S_ISDIR(st.st_mode)   ? FILE_ATTRIBUTE_DIRECTORY
                     : S_ISLNK(st.st_mode) ? FILE_ATTRIBUTE_REPARSE_POINT
                     : S_ISREG(st.st_mode) ? FILE_ATTRIBUTE_NORMAL
                                           : FILE_ATTRIBUTE_DEVICE;
    }
    entries.emplace_back(entry->d_name, attributes);
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const std::pair<std::string, DWORD>& a, const std::pair<std::string, DWORD>& b) {
              return listingLess(a.first, b.first);
            });
  if (wildcardMatch(filePattern, ".")) {
    state->names = {".", ".."};
    state->attributes = {FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY};
  }
  state->names.reserve(state->names.size() + entries.size());
  state->attributes.reserve(state->attributes.size() + entries.size());
  for (auto& entry : entries) {
    state->names.push_back(std::move(entry.first));
    state->attributes.push_back(entry.second);
  }
  state->failAfter = failListingAfter;
  // A listing that broke off hands out what was read, then reports the error.
  if (readError != 0 && (state->failAfter < 0 || state->failAfter > static_cast<long>(state->names.size()))) {
    state->failAfter = static_cast<long>(state->names.size());
    state->failError = errorFromNative(readError);
  }
  if (state->names.empty()) {
    delete state;
    SetLastError(readError != 0 ? errorFromNative(readError) : ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  fill(*state, found);
  SetLastError(ERROR_SUCCESS);
  return state;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* found) {
  if (!find || find == INVALID_HANDLE_VALUE || !found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto* state = static_cast<FindState*>(find);
  if (state->failAfter >= 0 && state->next + 1 >= static_cast<size_t>(state->failAfter)) {
    SetLastError(state->failError);
    return FALSE;
  }
  if (state->next + 1 >= state->names.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  ++state->next;
  fill(*state, found);
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  if (!find || find == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete static_cast<FindState*>(find);
  return TRUE;
}

DWORD GetFileAttributesA(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) {
    SetLastError(path ? errorFromNative(errno) : ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return S_ISREG(st.st_mode) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_DEVICE;
}

HANDLE CreateFileA(const char* name, DWORD access, DWORD, void*, DWORD creation, DWORD flags, HANDLE) {
  if (!name || access != GENERIC_READ || creation != OPEN_EXISTING) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  // Non-blocking, so that a FIFO or a device cannot hold the caller.
  int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    SetLastError(errorFromNative(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  DWORD refused = ERROR_SUCCESS;
  if (fstat(descriptor, &st) != 0)
    refused = errorFromNative(errno);
  else if (S_ISDIR(st.st_mode) && !(flags & FILE_FLAG_BACKUP_SEMANTICS))
    refused = ERROR_ACCESS_DENIED;
  else if (S_ISDIR(st.st_mode) && ::access(name, X_OK) != 0)
    // A folder whose entries cannot be reached lists names that cannot be opened.
    refused = errorFromNative(errno);
  if (refused != ERROR_SUCCESS) {
    close(descriptor);
    SetLastError(refused);
    return INVALID_HANDLE_VALUE;
  }
  return new FileHandle{descriptor};
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void*) {
  if (read) *read = 0;
  if (!file || file == INVALID_HANDLE_VALUE || !buffer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  for (;;) {
    ssize_t n = ::read(static_cast<FileHandle*>(file)->descriptor, buffer, toRead);
    if (n >= 0) {
      if (read) *read = static_cast<DWORD>(n);
      return TRUE;
    }
    if (errno != EINTR) break;
  }
  SetLastError(errorFromNative(errno));
  return FALSE;
}

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
  struct stat st;
  if (!file || file == INVALID_HANDLE_VALUE || !information) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (fstat(static_cast<FileHandle*>(file)->descriptor, &st) != 0) {
    SetLastError(errorFromNative(errno));
    return FALSE;
  }
  auto device = static_cast<std::uint64_t>(st.st_dev);
  auto inode = static_cast<std::uint64_t>(st.st_ino);
  auto size = static_cast<std::uint64_t>(st.st_size);
  information->dwFileAttributes = S_ISDIR(st.st_mode)   ? FILE_ATTRIBUTE_DIRECTORY
                                  : S_ISREG(st.st_mode) ? FILE_ATTRIBUTE_NORMAL
                                                        : FILE_ATTRIBUTE_DEVICE;
  // Device numbers are 64 bits here; folded, two volumes collide only by chance.
  information->dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
  information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  information->nFileSizeLow = static_cast<DWORD>(size);
  information->nFileIndexHigh = static_cast<DWORD>(inode >> 32);
  information->nFileIndexLow = static_cast<DWORD>(inode);
  return TRUE;
}

BOOL CloseHandle(HANDLE object) {
  if (!object || object == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto* file = static_cast<FileHandle*>(object);
  close(file->descriptor);
  delete file;
  return TRUE;
}

DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD, char* buffer, DWORD size, void*) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer || size == 0) return 0;
  for (const CGErrorPair& pair : errorPairs) {
    if (pair.error != messageId) continue;
    int written = std::snprintf(buffer, size, "%s", std::strerror(pair.native));
    return written < 0 ? 0 : std::min(static_cast<DWORD>(written), size - 1);
  }
  buffer[0] = 0;
  return 0;
}

DWORD GetModuleFileNameA(HINSTANCE module, char* fileName, DWORD size) {
  if (module || !fileName || size == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  ssize_t n = readlink("/proc/self/exe", fileName, size);
  if (n < 0 || static_cast<DWORD>(n) >= size) {
    SetLastError(n < 0 ? ERROR_FILE_NOT_FOUND : ERROR_INSUFFICIENT_BUFFER);
    fileName[0] = 0;
    return 0;
  }
  fileName[n] = 0;
  return static_cast<DWORD>(n);
}

void testingSetCounter(std::int64_t frequency, std::int64_t ticks) {
  counterOverridden = true;
  overrideFrequency = frequency;
  overrideTicks = ticks;
}

void testingRestoreCounter() { counterOverridden = false; }

void testingFailListingAfter(int entries) { failListingAfter = entries; }

void testingDenyListingOf(const char* folderName) { deniedFolderName = folderName ? folderName : ""; }
