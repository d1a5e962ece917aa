// Composes a whole tune from a seed and a style: harmony, bass, drums, arps,
// a lead built from motifs, sections and an ending, as a tracker song.
#pragma once

#include "song.h"

#include <cstdint>
#include <string>

namespace compose {

enum class Mode { major, minor, dorian, mixolydian, phrygian, lydian, harmonicMinor };
enum class Style { bouncy, melancholic, driving, funky, ambient, epic };

struct TuneHints {
    std::string title;
    Format format = Format::mod;
    int tempo = 125;  // beats per minute, four rows to the beat
    int speed = 0;    // ticks per row; 0 lets the composer choose
    int beats = 4;    // to the bar; 3 only in XM, whose patterns may be shorter
    int key = 0;      // tonic pitch class, 0 is C
    Mode mode = Mode::major;
    Style style = Style::bouncy;
    uint64_t seed = 1;
    int seconds = 120;  // wanted length; the song keeps to whole patterns
};

Song composeSong(const TuneHints& hints);

// Name lookups for the command line and the roster; false when unknown.
bool parseStyle(const std::string& text, Style& style);
bool parseMode(const std::string& text, Mode& mode);
bool parseKey(const std::string& text, int& key);

}  // namespace compose
