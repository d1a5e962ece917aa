// Inside the composer: the shared records, the style traits and the
// Composer that writes every part of a song on one row timeline.
#pragma once

#include "composer.h"
#include "rng.h"
#include "synth.h"

#include <vector>

namespace compose::detail {

inline constexpr int barsPerPattern = 4;

inline constexpr int scales[7][7] = {
    {0, 2, 4, 5, 7, 9, 11},  // major
    {0, 2, 3, 5, 7, 8, 10},  // minor
    {0, 2, 3, 5, 7, 9, 10},  // dorian
    {0, 2, 4, 5, 7, 9, 10},  // mixolydian
    {0, 1, 3, 5, 7, 8, 10},  // phrygian
    {0, 2, 4, 6, 7, 9, 11},  // lydian
    {0, 2, 3, 5, 7, 8, 11},  // harmonic minor
};

enum Section { intro, verse, chorus, breakdown, outro };

enum Ins { kick = 1, snare, closedHat, openHat, crash, tom, bass, arp, lead, pad, counter, insCount = counter };

struct Chord {
    int degree = 0;
    int root = 0;  // semitones above the tonic
    int third = 4, fifth = 7;
    bool raised = false;  // dominant of a minor key with the leading tone
};

struct Note {
    int row;   // within the bar or phrase, then absolute
    int len;
    int step;  // scale step, 0 = tonic of the lead octave
};

struct MotifNote {
    int onset, len, delta;
};
using Motif = std::vector<MotifNote>;

inline int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int floorMod(int a, int b) { return a - floorDiv(a, b) * b; }

struct Traits {
    const char* kick;
    const char* snare;
    const char* hat;
    Wave bassWave, arpWave, leadWave, padWave, counterWave;
    int bassKind;  // 0 octaves, 1 pulse, 2 walk, 3 funk, 4 sustain, 5 halves
    int arpKind;   // 0 effect arpeggio, 1 broken chord, 2 stabs
    int beatWeights[6];  // quarter, eighths, sixteenths, dotted, offbeat, rest
    int staccato;        // percent of lead notes cut short
    int vibrato;         // depth 0..15
    int porta;           // percent of small steps slid
    int echoDelay;
    int introKind;  // 0 all together, 1 chords alone first, 2 drums and bass first
    int formKind;   // which order of sections
};

// A style's defaults; the seed then picks among its variants.
Traits traitsFor(Style s, uint64_t seed);

class Composer {
public:
    explicit Composer(const TuneHints& s) : hints(s), rng(s.seed), traits(traitsFor(s.style, s.seed)) {}
    Song run();

private:
    const TuneHints& hints;
    Rng rng;
    const Traits traits;
    Song song;
    bool mod = true;
    int totalRows = 0;
    int rowsPerBar = 16;  // four rows to the beat, three or four beats to the bar
    int rowsPerPattern = 64;
    int cadenceRow = 8;   // where a phrase's last long note falls
    std::vector<Cell> timeline;  // totalRows x channels
    int tonic = 60;              // MIDI note of the lead's tonic
    int leadCenter = 4;          // scale step the lead moves around
    int liftRow = 1 << 30;       // from here on everything sounds `lift` semitones higher
    int lift = 0;
    int chKick = 0, chSnare = 0, chHat = 0, chBass = 1, chArp = 3, chLead = 2, chEcho = -1,
        chPadA = -1, chPadB = -1, chCounter = -1;

    std::vector<Section> sections;  // one per bar
    std::vector<int> sectionStart;  // first bar of the section each bar belongs to
    std::vector<int> sectionBars;   // its length in bars
    std::vector<int> sectionIndex;  // running number of sections of the same kind
    std::vector<Chord> chords;      // one per bar
    Motif motifA, motifB, motifC;

    Cell& at(int row, int ch) { return timeline[size_t(row) * song.channels + ch]; }
    // Four hard-panned channels play louder than ten spread ones; this evens
    // out the loudness of the two formats.
    int scaled(int volume) const { return mod ? (volume * 13 + 8) / 16 : volume; }
    float presence[insCount + 1];  // per instrument: evens out how loud its wave sounds
    int semis(int step) const {
        const int* sc = scales[int(hints.mode)];
        return sc[floorMod(step, 7)] + 12 * floorDiv(step, 7);
    }
    Chord chordOn(int degree) const;
    int trackerNote(int instrument, int midi) const;
    int liftAt(int row) const { return row >= liftRow ? lift : 0; }
    void note(int row, int ch, int instrument, int midi, int volume = -1);
    void cut(int row, int ch);
    void effect(int row, int ch, int fx, int param);

    void setUpInstruments();
    void planForm(int patterns);
    void writeDrums();
    void writeBass();
    void writeHarmony();
    void writeLead();
    void writeEcho();
    void writeEnding();
    void buildPatterns();
    void planLift();
    void writeRitardando();
    bool globalEffect(int row, int fx, int param);

    Motif makeMotif(int density);
    std::vector<Note> phrase(const Motif& m, int bar0, int bars, bool finalCadence, int center,
                             const Motif* answer = nullptr);
    int snapToChord(int step, const Chord& c) const;
    int chordToneFrom(int step, int dir, const Chord& c) const;  // the next one up or down
    bool isChordTone(int step, const Chord& c) const;
};

}  // namespace compose::detail
