// The archive listing over any bytes: it ends, names only members that are
// safe to name (no absolute path, no ".."), and never more of them than it
// reports.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/tune_files.h"

namespace {

// A ".." between slashes, not "..." or "a..b", which are plain names.
bool climbs(const char* path) {
  for (const char* p = path; *p;) {
    const char* end = std::strchr(p, '/');
    std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if (n == 2 && p[0] == '.' && p[1] == '.') return true;
    if (!end) return false;
    p = end + 1;
  }
  return false;
}

void check(void* context, const char* path, std::int32_t index) {
  auto* seen = static_cast<std::int32_t*>(context);
  if (!path || path[0] == '/' || index < 0 || climbs(path)) std::abort();
  ++*seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int32_t seen = 0;
  std::int32_t listed = listArchiveMemory(data, size, check, &seen);
  if (listed >= 0 ? listed != seen : seen != 0) std::abort();
  return 0;
}
