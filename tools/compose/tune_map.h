// What the arranger knows of a tune that its file does not say: the role of
// each channel and instrument, the beat, the written harmony and the sections.
// The check's listening measures read it; the module itself never carries it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace compose {

struct TuneMap {
    int rowsPerBeat = 4, beatsPerBar = 4;
    int rows = 0;  // rows of the whole tune, played straight through
    int leadChannel = -1, bassChannel = -1;
    std::vector<int> drumChannels;
    // Per instrument (1-based number - 1): its sound's role ("lead", "kick", ...),
    // and what to add to a tracker note (1..96) for the MIDI pitch it sounds at.
    std::vector<std::string> roles;
    std::vector<int> noteToMidi;
    std::vector<uint16_t> chords;  // per row: the written chord's pitch classes, bit k for class k
    struct Section {
        int bar = 0, bars = 0;
        std::string material;  // what the section plays: its melody and its chords
        bool hook = false;     // it carries the hook
    };
    std::vector<Section> sections;
};

}  // namespace compose
