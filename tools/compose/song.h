// The tracker song the composer builds and the writers store: patterns of
// cells, an order list and instruments with one synthesised sample each.
#pragma once

#include "centring.h"
#include "tune_map.h"

#include <cstdint>
#include <string>
#include <vector>

namespace compose {

enum class Format { mod, xm };

// Notes use the 1..96 numbering (49 is C-4); 97 releases the note.
constexpr int noteOff = 97;

struct Cell {
    uint8_t note = 0;        // 0: no note
    uint8_t instrument = 0;  // 1-based, 0: none
    int8_t volume = -1;      // 0..64, -1: none
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct Pattern {
    int rows = 64;
    int channels = 4;
    std::vector<Cell> cells;  // row-major

    Pattern() = default;
    Pattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(size_t(rowCount) * channelCount) {}
    Cell& at(int row, int channel) { return cells[size_t(row) * channels + channel]; }
    const Cell& at(int row, int channel) const { return cells[size_t(row) * channels + channel]; }
    bool operator==(const Pattern& o) const;
};

struct Sample {
    std::string name;
    std::vector<int16_t> data;
    int loopStart = 0;
    int loopLength = 0;  // 0: one-shot
    int volume = 64;
    int relativeNote = 0;  // semitones; stored in XM, folded into the notes for MOD
    int finetune = 0;      // 1/128 semitone; MOD keeps it in eighths
    int panning = 128;     // XM only
    double rate = 0;       // where the synthesiser left middle C, for the composer
};

struct EnvelopePoint {
    uint16_t tick;
    uint16_t value;  // 0..64
};

struct Instrument {
    std::string name;
    Sample sample;
    std::vector<EnvelopePoint> envelope;  // empty: no volume envelope
    int sustainPoint = -1;
    int fadeout = 0;
};

struct Song {
    Format format = Format::mod;
    std::string title;
    int channels = 4;
    int speed = 6;  // ticks per row
    int bpm = 125;
    std::vector<uint8_t> orders;
    int restart = 0;  // the order a looping player comes back to
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
    TuneMap map;  // filled by the arranger, not stored in the file
};

// Row length in seconds at a given speed and tempo.
inline double rowSeconds(int speed, int bpm) { return speed * 2.5 / bpm; }

// The mean of a sample's loop, or of the whole sample when it has none, over its peak.
double offCentre(const Sample& s);

// The writers refuse a sample further off centre than offCentreMax.
std::vector<uint8_t> writeMod(const Song& song);
std::vector<uint8_t> writeXm(const Song& song);
inline std::vector<uint8_t> writeSong(const Song& song) {
    return song.format == Format::mod ? writeMod(song) : writeXm(song);
}

}  // namespace compose
