// Reads module files for the sound stand-in, refusing anything that could
// hang or flood the program: FIFOs, devices, folders and huge files.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "platform/bass.h"
#include "platform/sound_mixer.h"

namespace {

struct FileCloser {
  int fd;
  ~FileCloser() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

int readSoundFile(const char* path, std::uint64_t offset, std::uint32_t length,
                  std::vector<std::uint8_t>& data) {
  data.clear();
  if (!path) return BASS_ERROR_FILEOPEN;
  // Non-blocking so that opening a FIFO returns at once; it is refused below.
  FileCloser file{open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) return BASS_ERROR_FILEOPEN;
  struct stat st;
  if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return BASS_ERROR_FILEOPEN;

  // One byte past the cap tells a file that is too large from one that fits.
  std::uint64_t want = soundFileCap + 1;
  if (length != 0 && length < want) want = length;
  std::uint64_t claimed = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  std::uint64_t guess = claimed > offset ? claimed - offset : 0;
  // Known too large already: refused without reading, so that a folder of
  // junk tried tune after tune never reads 64 MiB a turn.
  if (length == 0 && guess > soundFileCap) return BASS_ERROR_FILEFORM;
  try {
    data.resize(static_cast<size_t>(guess < want ? guess + 1 : want));
  } catch (const std::bad_alloc&) {
    return BASS_ERROR_MEM;
  }

  std::uint64_t got = 0;
  while (got < want) {
    if (got == data.size()) {
      // The file grew since fstat, or its size was not told: read on in steps.
      std::uint64_t next = data.size() * 2 + 65536;
      try {
        data.resize(static_cast<size_t>(next < want ? next : want));
      } catch (const std::bad_alloc&) {
        data.clear();
        return BASS_ERROR_MEM;
      }
    }
    ssize_t n = pread(file.fd, data.data() + got, data.size() - got,
                      static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      data.clear();
      return BASS_ERROR_FILEOPEN;
    }
    if (n == 0) break;
    got += static_cast<std::uint64_t>(n);
  }
  data.resize(static_cast<size_t>(got));
  if (got == 0 || got > soundFileCap) {
    data.clear();
    data.shrink_to_fit();
    return BASS_ERROR_FILEFORM;
  }
  return BASS_OK;
}
