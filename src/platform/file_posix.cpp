// Files on POSIX for reading: open without blocking, read, and tell who a file
// or folder is (device and inode), so that a walk can tell a folder it has seen.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32.h"

namespace {

// Wraps POSIX descriptors in a read-only subset of Win32 file calls. CreateFileA opens an existing
// path and returns a heap-allocated CGFileHandle as the HANDLE. ReadFile and
// GetFileInformationByHandle work through that handle's descriptor. CloseHandle closes the
// descriptor and deletes the wrapper.
struct CGFileHandle {
  int fd;
};

// Null and INVALID_HANDLE_VALUE fail with ERROR_INVALID_HANDLE; any other value is taken to be a
// CGFileHandle.
CGFileHandle* handleOf(HANDLE file) {
  if (!file || file == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return static_cast<CGFileHandle*>(file);
}

}  // namespace

HANDLE CreateFileA(const char* path, DWORD access, DWORD, void*, DWORD disposition, DWORD flags, HANDLE) {
  // Only read access to an existing path is accepted.
  if (!path || access != GENERIC_READ || disposition != OPEN_EXISTING) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  // O_NONBLOCK keeps open from waiting on a FIFO, and O_NOCTTY keeps a terminal from becoming the
  // controlling one.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Every open error other than EACCES is reported as not found.
    SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // As under Win32, a folder opens only with FILE_FLAG_BACKUP_SEMANTICS.
  if (fstat(fd, &st) != 0 || (S_ISDIR(st.st_mode) && !(flags & FILE_FLAG_BACKUP_SEMANTICS))) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return new CGFileHandle{fd};
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void*) {
  CGFileHandle* handle = handleOf(file);
  // Zeroed first, so a failed call reports no bytes read.
  if (read) *read = 0;
  if (!handle || !buffer) return FALSE;
  for (;;) {
    ssize_t n = ::read(handle->fd, buffer, toRead);
    // A return of 0 means end of file and still succeeds.
    if (n >= 0) {
      if (read) *read = static_cast<DWORD>(n);
      return TRUE;
    }
    // A read interrupted by a signal is retried; any other error ends the loop.
    if (errno != EINTR) break;
  }
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
  CGFileHandle* handle = handleOf(file);
  struct stat st;
  if (!handle || !information || fstat(handle->fd, &st) != 0) return FALSE;
  auto device = static_cast<std::uint64_t>(st.st_dev);
  auto inode = static_cast<std::uint64_t>(st.st_ino);
  auto size = static_cast<std::uint64_t>(st.st_size);
  information->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  // Device numbers are 64 bits here; folded, two volumes collide only by chance.
  information->dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
  information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  information->nFileSizeLow = static_cast<DWORD>(size);
  // The inode and the folded device together identify the file; for example, inode 0x100000002
  // gives high 1 and low 2.
  information->nFileIndexHigh = static_cast<DWORD>(inode >> 32);
  information->nFileIndexLow = static_cast<DWORD>(inode);
  return TRUE;
}

BOOL CloseHandle(HANDLE object) {
  CGFileHandle* handle = handleOf(object);
  if (!handle) return FALSE;
  close(handle->fd);
  delete handle;
  return TRUE;
}
