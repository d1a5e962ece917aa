// The desktop media service's own part: the command queue, the published
// state and what changed in it, and the null backend tests run on. Talking
// to the session is left to desktop_media_sdbus.cpp.
#include "platform/desktop_media.h"

#include <cmath>
#include <cstdio>

#include "platform/desktop_media_internal.h"
#include "platform/testing.h"

CGDesktopShared desktopShared;

namespace {

enum class CGBackend : std::uint8_t { closed, session, null };

CGBackend backend = CGBackend::closed;
bool useNull = false;
bool published = false;
CGDesktopCommand queue[desktopCommandLimit];
std::int32_t queueStart = 0;
std::int32_t queueCount = 0;
std::uint32_t lastAnnounced = 0;
std::uint32_t unannounced = 0;  // changes the session could not take yet

const char* orEmpty(const char* text) { return text ? text : ""; }

// Copies `text` into `kept` when it differs; true when it did.
bool keep(std::string& kept, const char* text) {
  if (kept == orEmpty(text)) return false;
  kept = orEmpty(text);
  return true;
}

// Tells the session what changed, with whatever it could not take before.
void announce(std::uint32_t changes) {
  if (backend != CGBackend::session) return;
  unannounced |= changes;
  if (unannounced != 0 && sessionAnnounce(unannounced)) unannounced = 0;
}

}  // namespace

std::string validUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool good = length > 0 && c != 0 && i + length <= text.size();
    for (std::size_t k = 1; good && k < length; ++k) good = (byte(i + k) & 0xC0) == 0x80;
    if (good && length > 1) {
      std::uint32_t code = c & (0xFF >> (length + 1));
      for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (byte(i + k) & 0x3F);
      // Overlong forms, surrogates and values past the last code point are not UTF-8 either.
      static const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
      good = code >= least[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    }
    if (good) {
      out.append(text, i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
      ++i;
    }
  }
  return out;
}

bool desktopReceive(const CGDesktopCommand& command) {
  // Volumes set in a burst (a dragged slider on the panel) count once.
  if (command.verb == CGDesktopVerb::setVolume && queueCount > 0) {
    CGDesktopCommand& newest = queue[(queueStart + queueCount - 1) % desktopCommandLimit];
    if (newest.verb == CGDesktopVerb::setVolume) {
      newest.value = command.value;
      return true;
    }
  }
  if (queueCount == desktopCommandLimit) return false;
  queue[(queueStart + queueCount) % desktopCommandLimit] = command;
  ++queueCount;
  return true;
}

std::int32_t desktopMediaOpen(const CGDesktopIdentity& identity) {
  if (backend != CGBackend::closed) desktopMediaClose();
  desktopShared = CGDesktopShared{};
  desktopShared.program = orEmpty(identity.program);
  desktopShared.name = orEmpty(identity.name);
  desktopShared.desktopEntry = orEmpty(identity.desktopEntry);
  desktopShared.positionMicroseconds = identity.positionMicroseconds;
  queueStart = queueCount = 0;
  published = false;
  lastAnnounced = unannounced = 0;
  if (useNull) {
    backend = CGBackend::null;
    return 0;
  }
  std::int32_t result = sessionOpen();
  if (result == 0) backend = CGBackend::session;
  return result;
}

void desktopMediaPoll() {
  if (backend == CGBackend::session && !sessionPoll()) {
    std::fprintf(stderr, "%s: the session bus went away; the desktop's media controls stop here\n",
                 desktopShared.program.c_str());
    desktopMediaClose();
    return;
  }
  announce(0);
}

bool desktopMediaTakeCommand(CGDesktopCommand* command) {
  if (queueCount == 0 || !command) return false;
  *command = queue[queueStart];
  queueStart = (queueStart + 1) % desktopCommandLimit;
  --queueCount;
  return true;
}

void desktopMediaPublish(const CGNowPlaying& now) {
  if (backend == CGBackend::closed) return;
  CGDesktopState& kept = desktopShared.state;
  std::uint32_t changes = 0;
  if (now.status != kept.status) changes |= desktopChangedStatus;
  if (now.repeatTune != kept.repeatTune) changes |= desktopChangedRepeat;
  // A volume outside 0..1 (or not a number) would be a lie to the desktop.
  double volume = std::isnan(now.volume) ? 0.0 : std::fmin(1.0, std::fmax(0.0, now.volume));
  if (volume != kept.volume) changes |= desktopChangedVolume;
  bool tune = now.hasTune != kept.hasTune || now.tuneId != kept.tuneId ||
              now.lengthMicroseconds != kept.lengthMicroseconds;
  // Each string is compared even when an earlier one differed, so that all are kept.
  tune |= keep(kept.title, now.title);
  tune |= keep(kept.artist, now.artist);
  tune |= keep(kept.file, now.file);
  if (tune) changes |= desktopChangedTune;
  kept.status = now.status;
  kept.repeatTune = now.repeatTune;
  kept.volume = volume;
  kept.hasTune = now.hasTune;
  kept.tuneId = now.tuneId;
  kept.lengthMicroseconds = now.lengthMicroseconds;
  // The first publish only sets what a client reads; nobody has seen an older state.
  if (!published) {
    published = true;
    return;
  }
  if (changes == 0) return;
  lastAnnounced |= changes;
  announce(changes);
}

void desktopMediaClose() {
  if (backend == CGBackend::session) sessionClose();
  backend = CGBackend::closed;
  queueStart = queueCount = 0;
}

void testingUseNullDesktop(bool on) { useNull = on; }

bool testingDesktopReceive(const CGDesktopCommand& command) {
  return backend == CGBackend::null && desktopReceive(command);
}

bool testingDesktopPublished(CGNowPlaying* state) {
  if (backend == CGBackend::closed || !published || !state) return false;
  const CGDesktopState& kept = desktopShared.state;
  state->status = kept.status;
  state->repeatTune = kept.repeatTune;
  state->volume = kept.volume;
  state->hasTune = kept.hasTune;
  state->tuneId = kept.tuneId;
  state->title = kept.title.c_str();
  state->artist = kept.artist.c_str();
  state->file = kept.file.c_str();
  state->lengthMicroseconds = kept.lengthMicroseconds;
  return true;
}

std::uint32_t testingDesktopTakeAnnounced() {
  std::uint32_t changes = lastAnnounced;
  lastAnnounced = 0;
  return changes;
}
