// A tune's lead sheet as written by hand in tools/compose/tunes: key, groove,
// sounds, chords, drum and bass figures, the hook and the form.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace compose {

enum class Mode { major, minor, dorian, mixolydian, phrygian, lydian, harmonic };

// One written melody note: a scale degree (0-based) in the tune's mode, or a rest.
struct SheetNote {
    int row = 0;  // from the melody's start
    int len = 1;
    bool rest = false;
    int degree = 0;      // 0..6
    int octave = 0;      // relative to the lead's octave
    int accidental = 0;  // -1 flat, +1 sharp
    bool accent = false, slide = false, vibrato = false, stutter = false, late = false;
    int early = 0;  // rows it is anticipated by, taken from the note before
};

struct Melody {
    std::string name;
    int line = 0;  // in the sheet, for warnings
    int rows = 0;
    std::vector<SheetNote> notes;
};

// A chord as semitones: its root above the tonic and its tones above the root.
struct SheetChord {
    int root = 0;
    std::vector<int> tones;
};

// One or two chords per bar (two split the bar in halves).
struct Progression {
    std::string name;
    std::vector<std::vector<SheetChord>> bars;
};

// One character per row, bar after bar; drums may carry a second layer.
struct Figure {
    std::string name;
    std::vector<std::string> bars;
    std::vector<std::string> layer;  // drums only: hats and the like, empty if none
};

struct Sound {
    std::string role;  // lead bass arp pad counter stab kick snare hat open crash tom clap bell
    std::string kind;  // pulse saw triangle sine organ fm pluck noise chord (pitched) or drum
    std::map<std::string, double> params;
    double get(const std::string& key, double fallback) const {
        auto it = params.find(key);
        return it == params.end() ? fallback : it->second;
    }
};

struct Part {
    std::string name;
    int bars = 4;
    std::string chords, drums, bass, arp, lead, counter, stab;  // "" for none
    bool pad = false;
    int level = 64;      // 0..64, scales every part's volume
    bool swell = false;  // rises from quiet across the part
    bool fade = false;   // falls away across the part
    bool end = false;    // closes the tune on the tonic
    std::string ending;  // how: stop fade rit cut tag
    bool fill = true;    // a drum fill in its last bar
    bool crash = false;  // a cymbal on its first beat
    bool echo = false;   // the lead repeated a beat later (XM: its own channel)
};

struct FormEntry {
    int part = 0;  // index into parts
    int lift = 0;  // semitones this pass is raised by
};

struct Sheet {
    int tempo = 125;
    int speedA = 6, speedB = 6;  // alternating speeds swing the rows; equal: straight
    int beats = 4;
    int key = 0;  // tonic pitch class
    Mode mode = Mode::major;
    uint64_t seed = 1;
    int octave = 5;  // the lead's octave, 5 holds middle C
    // Factors on the volumes of each role: the lead, the bass, everything
    // that plays the chords (pad, arp, stab, counter-line) and the drums.
    struct Mix {
        double lead = 1, bass = 1, chords = 1, drums = 1;
    } mix;
    std::vector<Sound> sounds;
    std::vector<Progression> progressions;
    std::vector<Figure> drums, basses, arps, stabs;
    std::vector<Melody> melodies;
    std::vector<Part> parts;
    std::vector<FormEntry> form;
    int restart = 0;  // form entry a looping player comes back to

    int rowsPerBar() const { return beats * 4; }
    int totalBars() const;
    double seconds() const;
    const Sound* sound(const std::string& role) const;
};

// Reads a sheet; on failure returns a negative number and sets `error` to a
// message that names the line.
int parseSheet(const std::string& text, Sheet& sheet, std::string& error);

// The sound parameters every kind takes, as the Markdown table in tunes/README.md.
std::string soundParamTable();

// Semitones above the tonic of a mode's scale degree (any integer).
int modeSemitones(Mode mode, int degree);

}  // namespace compose
