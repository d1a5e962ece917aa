// The figures the check judges tunes by: from the sound (silences, loudness
// swing, groove, timbre, pitch profile) and from the module data (tuning,
// kinds of effects, sample waveforms), and what a listener follows: the lead
// against its harmony, forms, endings, fills and the mix. Rendering is left to the caller.
#pragma once

#include "modfile.h"
#include "tune_map.h"

#include <cstdint>

#include <string>
#include <utility>
#include <vector>

namespace compose {

// --- from the sound (mono, -1..1) ---

// The longest run of 10 ms blocks below -60 dB between `from` and `to` seconds.
double longestSilence(const std::vector<float>& mono, int rate, double from, double to);

// 10th to 90th percentile of the loudness of 3 s windows, in dB.
double loudnessSwingDb(const std::vector<float>& mono, int rate);

// Peak over RMS, in dB.
double crestDb(const std::vector<float>& mono);

struct SoundFeatures {
    std::vector<double> groove;   // onset autocorrelation, 0.1 to 3 s
    std::vector<double> timbre;   // band levels relative to their mean, and their spread over time, dB
    std::vector<double> pitch;    // twelve pitch classes, unit length
    double swingDb = 0, crestDb = 0;
};

SoundFeatures soundFeatures(const std::vector<float>& mono, int rate);

// Distances per part: groove, timbre, pitch profile at its best
// transposition, loudness figures.
constexpr int distanceParts = 4;
struct PartDistances {
    double part[distanceParts] = {};
};
PartDistances partDistances(const SoundFeatures& a, const SoundFeatures& b);

// The root mean square of the parts, each divided by its scale.
double distance(const PartDistances& d, const double* scales);

// Distance between two pitch profiles at the transposition that brings them closest.
double pitchProfileDistance(const std::vector<double>& a, const std::vector<double>& b);

// --- from the module data ---

// Samples per cycle of a sample played from its start through its loop;
// 0 when it has no steady pitch.
double cycleLength(const ModSample& s);

// Signed distance in cents to the nearest note of equal temperament on A = 440 Hz.
double centsOffPitch(double hz);

struct Playing {
    double meanCents = 0;       // over the notes of pitched samples
    double meanAbsCents = 0;
    int pitchedNotes = 0, notes = 0;
    std::vector<std::string> effectKinds;
    std::vector<int> samples;   // played sample indices
    struct SampleTuning {
        int sample = 0, notes = 0;
        double cycle = 0, meanCents = 0;
    };
    std::vector<SampleTuning> tuning;  // per pitched sample
};

// Judges the rows a render went through (pattern, row) in their order.
Playing judgePlaying(const ModFile& f, const std::vector<std::pair<int, int>>& rows);

// Correlation of two samples over the part they share from their start, after
// removing their means; 1 when both are the same bytes.
double sampleCorrelation(const std::vector<float>& a, const std::vector<float>& b);

// Mean of a sample's loop, or of the whole sample when it has none, over its peak.
double sampleOffCentre(const ModSample& s);

// --- what a listener follows ---

// One row of the tune as played: the pattern and row, and when it starts.
struct PlayedRow {
    int pattern = 0, row = 0;
    double seconds = 0;
};

// Rows on one line through the tune: the played rows in order, a jump to a new
// pattern starting on the next beat so that a row's place in the beat stays
// its place in its pattern. For a tune played straight through, its played index.
std::vector<int> rowLine(const std::vector<PlayedRow>& rows, int rowsPerBeat);

// A note on the row line; len: rows until it stops sounding.
struct Note {
    int row = 0, len = 1;
    int midi = -1;       // -1: no steady pitch
    int instrument = 0;  // 1-based
    int sample = -1;     // index into the module's samples
    int channel = 0;
    uint16_t arpeggio = 0;  // bit k: an arpeggio effect adds k semitones over the note
};

// Every note of every channel, in order of rows. Pitches come from `map` when
// it knows the instrument (whose rows are then the line's), else from the sample's own cycle. A note stops at the next note,
// a note-off, a cut, volume 0 or, for a sample without a loop, its end.
std::vector<Note> notesOf(const ModFile& f, const std::vector<PlayedRow>& rows, const std::vector<int>& line,
                          const TuneMap* map);

// The harmony under each row of the line: pitch classes (bit k) of the chord
// and of the bass (-1: none).
struct Harmony {
    std::vector<uint16_t> chord;
    std::vector<int> bass;
};

// Who plays what. From the map, or guessed for a module nobody described: the
// drums are the samples with no steady pitch played at one or two notes, the
// bass the busy pitched channel lowest on median, the lead the busiest of the
// melodic channels (five pitches or more, not mostly arpeggios) whose median
// is within a fifth of the highest, the drums the channels that play nothing pitched.
struct Roles {
    int lead = -1, bass = -1;
    std::vector<int> drums;  // channels carrying only drums
    bool guessed = false;
};
Roles rolesOf(const std::vector<Note>& notes, int channels, const TuneMap* map);

// What sounds under each row apart from the lead: the map's chords, or the
// pitch classes the other pitched channels sound over its beat (arpeggio effects included).
Harmony harmonyOf(const std::vector<Note>& notes, const Roles& roles, int rows, int rowsPerBeat, const TuneMap* map);

struct LeadFigures {
    int beats = 0;       // beats on which the lead sounds
    int clashes = 0;     // not a chord tone, a short passing or neighbour note, or a tension resolving in the beat
    int harsh = 0;       // a semitone above a chord tone or a tritone above the bass
    int phraseEnds = 0, endsOnChord = 0;
    int onsets = 0, offBeat = 0, heldOver = 0;  // heldOver: started off the beat and held through the next
    int range = 0;       // semitones, highest to lowest
    double span = 0;     // semitones, 5th to 95th percentile of the notes' pitches
    int intervals = 0, steps = 0, leaps = 0;  // steps 1-2 semitones, leaps 5 or more
    std::vector<int> clashRows;
};

// The lead's notes (one channel, in order) against the harmony of every row.
LeadFigures leadFigures(const std::vector<Note>& lead, const Harmony& h, int rowsPerBeat);

// Sections lettered by what they play, with their bar counts: "A8 B8 A8 C4".
std::string formShape(const std::vector<TuneMap::Section>& sections);

// Drum classes of a sample's role, or guessed from its sound: k kick, s snare,
// h hat, t tom, c cymbal.
char drumClassOfRole(const std::string& role);
char drumClassOfSound(const ModSample& s);

// A figure of drum hits (row within the figure, class) as a line of rows,
// several classes on one row in brackets: "k...s.[ks]s".
std::string drumFigure(std::vector<std::pair<int, char>> hits, int rows);

// How a tune ends, told from its sound.
struct EndingFacts {
    double lastBarStretch = 1;  // the last bar's rows over the tune's usual row
    double fadeDb = 0;          // how far the level falls over the last bars before the last hit
    double afterLastHit = 0;    // seconds from the last note struck to silence
    bool tag = false;           // the last section repeats the hook, shorter
};
// "fade", "tag", "ritardando", "ring", "cut chord" or "cold stop".
std::string endingKind(const EndingFacts& e);

// --- loudness as a listener hears it ---

// The signal through the K-weighting of loudness meters (a high shelf, then a high pass).
std::vector<float> kWeighted(const std::vector<float>& x, int rate);

// Gated loudness of K-weighted channels (400 ms blocks, -70 LUFS and relative -10 LU
// gates), in LUFS; -200 when silent.
double gatedLoudness(const std::vector<float>& kLeft, const std::vector<float>& kRight, int rate);

// The power between `lo` and `hi` Hz against all between 50 Hz and 10 kHz, in dB.
double bandShareDb(const std::vector<float>& mono, int rate, double lo, double hi);

// Mean power of K-weighted channels between two times, in dB.
double powerDb(const std::vector<float>& kLeft, const std::vector<float>& kRight, int rate, double from, double to);

}  // namespace compose
