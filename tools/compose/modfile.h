// Reads the pattern cells, samples and instrument maps of a MOD or XM file, so
// that the check can judge what a tune plays; playing it is left to libopenmpt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace compose {

struct ModCell {
    int note = 0;       // 1..96 as in XM (C-0 is 1), 97 note-off, 0 none
    int period = 0;     // MOD only: the period as stored
    int instrument = 0; // 1-based, 0 none
    int volume = 0;     // XM volume column byte, 0 none
    int effect = 0;
    int param = 0;
};

struct ModSample {
    std::string name;
    std::vector<float> data;  // -1..1
    int finetune = 0;         // MOD: -8..7; XM: -128..127
    int relativeNote = 0;     // XM only
    size_t loopStart = 0, loopLength = 0;  // in sample points; length 0: plays once
};

struct ModInstrument {
    std::vector<int> samples;  // indices into ModFile::samples
    uint8_t keymap[96] = {};   // note - 1 -> position in `samples`
};

struct ModFile {
    bool xm = false;
    bool linear = true;  // XM frequency table
    int channels = 0;
    std::vector<int> orders;
    std::vector<int> patternRows;
    std::vector<std::vector<ModCell>> patterns;  // rows x channels each
    std::vector<ModSample> samples;
    std::vector<ModInstrument> instruments;  // MOD: one per sample

    const ModCell& cell(int pattern, int row, int channel) const {
        return patterns[size_t(pattern)][size_t(row * channels + channel)];
    }
    // The sample an instrument plays for a note, or -1.
    int sampleFor(int instrument, int note) const;
};

// 0 on success; -1 for a format it does not know, -2 for a file cut short or
// inconsistent.
int readModFile(const std::vector<uint8_t>& bytes, ModFile& out);

}  // namespace compose
