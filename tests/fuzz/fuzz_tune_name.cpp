// Artist and title from any file name (any bytes but '/' and NUL, as a
// folder listing gives them): both are short enough to be pieces of the name
// and keep no underscore.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "library/tune.h"

namespace {

bool isPieceOf(const CGString& part, std::int32_t nameLength) {
  return part.length >= 0 && part.length <= nameLength && part.data[part.length] == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 255) return 0;  // a file name is at most 255 bytes
  char name[256];
  std::size_t n = 0;
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] != '/' && data[i] != 0) name[n++] = static_cast<char>(data[i]);
  name[n] = 0;

  CGTune tune;
  tune.path = CGString::fromText(-1, "music/");
  tune.path.append(CGString::view(name));
  parseTuneName(tune);
  std::int32_t nameLength = static_cast<std::int32_t>(n);
  if (!isPieceOf(tune.artist, nameLength) || !isPieceOf(tune.title, nameLength)) std::abort();
  if (std::memchr(tune.title.data, '_', static_cast<std::size_t>(tune.title.length))) std::abort();
  if (std::memchr(tune.artist.data, '_', static_cast<std::size_t>(tune.artist.length))) std::abort();
  return 0;
}
