// The composition engine: a song is planned as sections of four-bar patterns
// over a chord progression, then every part is written on one long row
// timeline per channel and finally cut into (deduplicated) patterns.
#include "composer.h"

#include "rng.h"
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace compose {
namespace {

constexpr int barsPerPattern = 4;

const int scales[7][7] = {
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

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int floorMod(int a, int b) { return a - floorDiv(a, b) * b; }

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
};

// A style's defaults; the seed then picks among its variants below.
Traits traitsFor(Style s, uint64_t seed) {
    static const Traits table[] = {
        // bouncy
        {"x.....x.x.......", "....x.......x...", "x.x.x.x.x.x.x.x.", Wave::pulse25, Wave::pulse12,
         Wave::pulse50, Wave::softSquare, Wave::pulse25, 0, 0, {2, 5, 3, 2, 1, 1}, 45, 3, 10, 3},
        // melancholic
        {"x.........x.....", "........x.......", "x...x...x...x...", Wave::triangle, Wave::pulse25,
         Wave::softSquare, Wave::supersaw, Wave::triangle, 5, 1, {6, 4, 1, 3, 1, 2}, 5, 4, 30, 4},
        // driving
        {"x...x...x...x...", "....x.......x...", "..x...x...x...x.", Wave::saw, Wave::pulse25,
         Wave::pwm, Wave::supersaw, Wave::pulse12, 1, 0, {2, 6, 3, 2, 1, 1}, 25, 3, 10, 3},
        // funky
        {"x..x......x..x..", "....x..x.x..x..x", "xxxxxxxxxxxxxxxx", Wave::pulse25, Wave::pulse12,
         Wave::saw, Wave::organ, Wave::pulse25, 3, 2, {2, 4, 4, 3, 3, 2}, 50, 3, 35, 3},
        // ambient
        {"x...............", "................", "....x.......x...", Wave::sine, Wave::triangle,
         Wave::pwm, Wave::supersaw, Wave::softSquare, 4, 1, {6, 2, 0, 3, 1, 3}, 0, 3, 20, 6},
        // epic
        {"x.x...x.x.x...x.", "....x.......x...", "x.x.x.x.x.x.x.x.", Wave::saw, Wave::pulse25,
         Wave::supersaw, Wave::supersaw, Wave::pulse50, 1, 0, {3, 6, 2, 3, 1, 1}, 15, 4, 15, 3},
    };
    Traits t = table[int(s)];

    struct Drums { const char *kick, *snare, *hat; };
    struct Variants {
        Drums drums[3];
        Wave lead[3], arp[2], bass[2];
        int bassKind[2];
        int echo[2];
    };
    static const Variants variants[] = {
        // bouncy
        {{{"x.....x.x.......", "....x.......x...", "x.x.x.x.x.x.x.x."},
          {"x.......x.x.....", "....x.......x..x", "xxxxxxxxxxxxxxxx"},
          {"x...x...x...x...", "....x.......x...", "..x...x...x...x."}},
         {Wave::pulse50, Wave::pulse25, Wave::pulse12}, {Wave::pulse12, Wave::pulse25},
         {Wave::pulse25, Wave::triangle}, {0, 1}, {3, 6}},
        // melancholic
        {{{"x.........x.....", "........x.......", "x...x...x...x..."},
          {"x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x."},
          {"x.........x.....", "........x.......", "x.x.x.x.x.x.x.x."}},
         {Wave::softSquare, Wave::triangle, Wave::pulse50}, {Wave::pulse25, Wave::pulse12},
         {Wave::triangle, Wave::softSquare}, {5, 4}, {6, 4}},
        // driving
        {{{"x...x...x...x...", "....x.......x...", "..x...x...x...x."},
          {"x...x...x...x..x", "....x.......x...", "x.xxx.xxx.xxx.xx"},
          {"x...x...x...x...", "....x.......x...", "xxxxxxxxxxxxxxxx"}},
         {Wave::pwm, Wave::pulse25, Wave::saw}, {Wave::pulse25, Wave::pulse12},
         {Wave::saw, Wave::pulse25}, {1, 0}, {3, 6}},
        // funky
        {{{"x..x......x..x..", "....x..x.x..x..x", "xxxxxxxxxxxxxxxx"},
          {"x.....x...x.....", "....x.......x.x.", "x.xxx.xxx.xxx.xx"},
          {"x..x...x..x.....", "....x..x....x...", "x.x.x.x.x.x.x.x."}},
         {Wave::saw, Wave::pulse25, Wave::organ}, {Wave::pulse12, Wave::pulse25},
         {Wave::pulse25, Wave::pulse50}, {3, 3}, {3, 2}},
        // ambient
        {{{"x...............", "................", "....x.......x..."},
          {"x.........x.....", "................", "..x...x...x...x."},
          {"x.......x.......", "................", "....x.......x..."}},
         {Wave::pwm, Wave::triangle, Wave::pulse50}, {Wave::triangle, Wave::pulse25},
         {Wave::triangle, Wave::softSquare}, {4, 4}, {6, 8}},
    };
    if (int(s) >= int(sizeof variants / sizeof variants[0])) return t;
    const Variants& v = variants[int(s)];
    Rng pick(seed ^ 0xA5A5F00Dull);
    const Drums& d = v.drums[pick.below(3)];
    t.kick = d.kick;
    t.snare = d.snare;
    t.hat = d.hat;
    t.leadWave = v.lead[pick.below(3)];
    t.arpWave = v.arp[pick.below(2)];
    t.bassWave = v.bass[pick.below(2)];
    t.bassKind = v.bassKind[pick.below(2)];
    t.echoDelay = v.echo[pick.below(2)];
    return t;
}

class Composer {
public:
    explicit Composer(const TuneSpec& s) : spec(s), rng(s.seed), traits(traitsFor(s.style, s.seed)) {}
    Song run();

private:
    const TuneSpec& spec;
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
        const int* sc = scales[int(spec.mode)];
        return sc[floorMod(step, 7)] + 12 * floorDiv(step, 7);
    }
    Chord chordOn(int degree) const;
    int trackerNote(int instrument, int midi) const;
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

    Motif makeMotif(int density);
    std::vector<Note> phrase(const Motif& m, int bar0, int bars, bool finalCadence, int center,
                             const Motif* answer = nullptr);
    int snapToChord(int step, const Chord& c) const;
    int chordToneFrom(int step, int dir, const Chord& c) const;  // the next one up or down
    bool isChordTone(int step, const Chord& c) const;
};

Chord Composer::chordOn(int degree) const {
    Chord c;
    c.degree = floorMod(degree, 7);
    c.root = semis(c.degree);
    c.third = semis(c.degree + 2) - c.root;
    c.fifth = semis(c.degree + 4) - c.root;
    bool minorish = spec.mode == Mode::minor || spec.mode == Mode::harmonicMinor ||
                    spec.mode == Mode::phrygian || spec.mode == Mode::dorian;
    if (minorish && c.degree == 4 && spec.style != Style::ambient && spec.style != Style::funky) {
        c.third = 4;  // a real dominant pulls back to the tonic
        c.raised = true;
    }
    return c;
}

int Composer::trackerNote(int instrument, int midi) const {
    int n = midi - 11;
    if (mod) {
        n += song.instruments[instrument - 1].sample.relativeNote;
        while (n < 37) n += 12;
        while (n > 72) n -= 12;
    } else {
        while (n < 1) n += 12;
        while (n > 96) n -= 12;
    }
    return n;
}

void Composer::note(int row, int ch, int instrument, int midi, int volume) {
    if (row < 0 || row >= totalRows || ch < 0) return;
    Cell& c = at(row, ch);
    c.note = uint8_t(trackerNote(instrument, midi));
    c.instrument = uint8_t(instrument);
    c.volume = int8_t(volume < 0 ? volume : scaled(std::min(64, int(std::lround(volume * presence[instrument])))));
}

void Composer::cut(int row, int ch) {
    if (row < 0 || row >= totalRows || ch < 0) return;
    Cell& c = at(row, ch);
    if (c.note) return;
    if (mod) {
        c.effect = 0xC;
        c.param = 0;
    } else {
        c.note = noteOff;
    }
}

void Composer::effect(int row, int ch, int fx, int param) {
    if (row < 0 || row >= totalRows || ch < 0) return;
    Cell& c = at(row, ch);
    c.effect = uint8_t(fx);
    c.param = uint8_t(param);
}

void Composer::setUpInstruments() {
    const Traits& t = traits;
    auto add = [&](const char* name, Sample s, int volume, int pan) {
        Instrument ins;
        ins.name = name;
        s.name = name;
        // Melodic waves are levelled by their loudness without the offset a
        // narrow pulse carries: a triangle needs more volume than a square.
        float gain = 1.0f;
        if (song.instruments.size() + 1 == arp || song.instruments.size() + 1 == lead ||
            song.instruments.size() + 1 == counter) {
            double mean = 0, square = 0;
            for (int16_t x : s.data) mean += x;
            mean /= s.data.size();
            for (int16_t x : s.data) square += (x - mean) * (x - mean);
            double rms = std::sqrt(square / s.data.size()) / 32767.0;
            gain = float(std::clamp(std::pow(0.75 / rms, 0.8), 0.8, 1.45));
        }
        presence[song.instruments.size() + 1] = gain;
        s.volume = scaled(std::min(64, int(std::lround(volume * gain))));
        s.panning = pan;
        ins.sample = std::move(s);
        song.instruments.push_back(std::move(ins));
    };
    uint64_t seed = spec.seed * 31 + 7;
    int cyc = mod ? 32 : 64;
    add("kick", makeDrum(Drum::kick, seed + 1), 64, 128);
    add("snare", makeDrum(Drum::snare, seed + 2), 58, 140);
    add("closed hat", makeDrum(Drum::closedHat, seed + 3), 30, 170);
    add("open hat", makeDrum(Drum::openHat, seed + 4), 26, 176);
    add("crash", makeDrum(Drum::crash, seed + 5), 28, 90);
    add("tom", makeDrum(Drum::tom, seed + 6), 50, 110);
    add("bass", makeWave(t.bassWave, cyc * 2, seed + 7), 54, 128);
    add("arp", makeWave(t.arpWave, cyc, seed + 8), 30, 84);
    // The lead sits an octave above the chords; in a MOD that takes a shorter cycle.
    add("lead", makeWave(t.leadWave, mod ? 16 : 64, seed + 9), 40, 112);
    add("pad", makeWave(t.padWave, cyc, seed + 10), 22, 60);
    add("counter", makeWave(t.counterWave, cyc, seed + 11), 24, 196);
    if (spec.style == Style::ambient || spec.style == Style::melancholic) {
        song.instruments[bass - 1].sample.volume = scaled(60);
        song.instruments[lead - 1].sample.volume = scaled(std::min(64, int(std::lround(44 * presence[lead]))));
    }
    if (mod) return;
    // Envelopes shape the notes in XM; a MOD gets its shape from note cuts.
    auto env = [&](int ins, std::vector<EnvelopePoint> pts, int sustain, int fadeout) {
        Instrument& i = song.instruments[ins - 1];
        i.envelope = std::move(pts);
        i.sustainPoint = sustain;
        i.fadeout = fadeout;
    };
    env(bass, {{0, 64}, {4, 56}, {24, 44}}, 2, 3000);
    env(arp, {{0, 64}, {3, 50}, {12, 36}, {40, 20}}, 3, 2400);
    bool soft = spec.style == Style::ambient || spec.style == Style::melancholic;
    env(lead, soft ? std::vector<EnvelopePoint>{{0, 20}, {6, 64}, {16, 54}, {60, 44}}
                   : std::vector<EnvelopePoint>{{0, 64}, {5, 54}, {20, 46}},
        soft ? 3 : 2, soft ? 900 : 1600);
    env(pad, {{0, 0}, {30, 56}, {60, 64}, {200, 50}}, 3, 500);
    env(counter, {{0, 40}, {8, 64}, {30, 50}}, 2, 1200);
}

void Composer::planForm(int patterns) {
    std::vector<std::pair<Section, int>> form;  // kind, patterns
    form.push_back({intro, 1});
    int left = patterns - 2;
    const std::pair<Section, int> body[] = {{verse, 2}, {chorus, 2}, {verse, 2}, {chorus, 2},
                                            {breakdown, 1}, {chorus, 2}, {verse, 1}, {chorus, 2},
                                            {breakdown, 1}, {verse, 2}, {chorus, 2}, {chorus, 2}};
    size_t i = 0;
    while (left > 0) {
        auto part = body[i % (sizeof body / sizeof body[0])];
        int n = std::min(part.second, left);
        form.push_back({part.first, n});
        left -= n;
        ++i;
    }
    form.push_back({outro, 1});

    int counts[5] = {0, 0, 0, 0, 0};
    for (auto& f : form) {
        int bars = f.second * barsPerPattern;
        int start = int(sections.size());
        for (int b = 0; b < bars; ++b) {
            sections.push_back(f.first);
            sectionStart.push_back(start);
            sectionBars.push_back(bars);
            sectionIndex.push_back(counts[f.first]);
        }
        ++counts[f.first];
    }

    // Progressions as scale degrees, one chord per bar.
    bool major = spec.mode == Mode::major || spec.mode == Mode::lydian || spec.mode == Mode::mixolydian;
    static const int majorVerse[][4] = {{0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 5, 4}, {0, 2, 3, 4}, {0, 3, 0, 4}};
    static const int majorChorus[][4] = {{3, 4, 2, 5}, {5, 3, 0, 4}, {3, 0, 4, 5}, {0, 4, 5, 3}, {3, 4, 0, 4}};
    static const int minorVerse[][4] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 4}, {0, 5, 3, 4}, {0, 3, 6, 2}};
    static const int minorChorus[][4] = {{5, 6, 0, 0}, {5, 3, 0, 4}, {3, 6, 2, 5}, {5, 6, 2, 4}, {3, 4, 5, 4}};
    const int* vp = major ? majorVerse[rng.below(5)] : minorVerse[rng.below(5)];
    const int* cp = major ? majorChorus[rng.below(5)] : minorChorus[rng.below(5)];
    if (spec.style == Style::funky) {
        static const int vamp[4] = {0, 0, 3, 3};
        vp = vamp;
    }
    for (size_t b = 0; b < sections.size(); ++b) {
        int inSection = int(b) - sectionStart[b];
        int degree = 0;
        switch (sections[b]) {
        case intro:
        case verse: degree = vp[inSection % 4]; break;
        case chorus: degree = cp[inSection % 4]; break;
        case breakdown: degree = (inSection % 2) ? (major ? 3 : 5) : (major ? 5 : 0); break;
        case outro: degree = inSection == 0 ? (major ? 3 : 5) : inSection == 1 ? 4 : 0; break;
        }
        // The bar before the ending is always the dominant.
        if (b + 1 < sections.size() && sections[b + 1] == outro) degree = 4;
        chords.push_back(chordOn(degree));
    }
}

void Composer::writeDrums() {
    const Traits& t = traits;
    int bars = int(sections.size());
    bool soft = spec.style == Style::ambient;
    for (int b = 0; b < bars; ++b) {
        Section s = sections[b];
        int inSection = b - sectionStart[b];
        bool last = inSection == sectionBars[b] - 1;
        int row0 = b * rowsPerBar;
        std::string k = t.kick, sn = t.snare, h = t.hat;
        const std::string rest(rowsPerBar, '.');
        const std::string downbeat = "x" + rest.substr(1);
        if (rowsPerBar == 12) {
            // One, two, three: the kick on the one, soft snares on the others.
            k = downbeat;
            sn = "....x...x...";
            h = "x.x.x.x.x.x.";
        }
        if (s == intro) {
            if (inSection < 2) sn = rest;
            if (inSection == 0 && spec.style != Style::driving) k = downbeat;
        }
        if (s == breakdown) {
            k = inSection % 2 ? rest : downbeat;
            sn = rest;
            h = rest;
            for (int r = soft ? 8 : 0; r < rowsPerBar; r += soft ? 16 : 4) h[r] = 'x';
        }
        if (rowsPerBar == 16 && s == chorus && spec.style == Style::driving) {
            h = "x.x.x.x.x.x.x.x.";
        } else if (rowsPerBar == 16 && s == chorus && spec.style == Style::ambient) {
            k = "x.......x.......";
            sn = "........x.......";
        }
        if (s == outro && inSection >= 2) continue;  // the ending writes its own final hit
        bool fill = last && s != outro && s != breakdown && b + 1 < bars;
        for (int r = 0; r < rowsPerBar; ++r) {
            int row = row0 + r;
            bool accent = r % 4 == 0;
            bool isFill = fill && r >= rowsPerBar - (s == chorus ? 8 : 4);
            if (isFill) {
                int ins = (!mod && (r % 4 == 2)) ? tom : snare;
                int vol = 28 + (r - rowsPerBar + 8) * 3;
                if (mod || r % 2 == 0 || s == chorus) note(row, chSnare, ins, 60, std::min(vol, 64));
                continue;
            }
            if (k[r] == 'x') note(row, chKick, kick, 60, soft ? 44 : (mod ? 64 : 58));
            if (sn[r] == 'x') {
                bool ghost = spec.style == Style::funky && r % 4 != 0;
                if (!mod || !at(row, chSnare).note) note(row, chSnare, snare, 60, ghost ? 22 : (soft ? 34 : 56));
            }
            if (h[r] == 'x' && (!mod || !at(row, chHat).note)) {
                bool open = spec.style == Style::driving && r % 4 == 2 && s == chorus;
                int vol = accent ? 40 : 28;
                if (soft) vol -= 6;
                note(row, chHat, open ? openHat : closedHat, 60, vol);
            }
        }
        if (s == chorus && inSection == 0 && !mod) note(row0, chHat, crash, 60, 48);
    }
}

void Composer::writeBass() {
    int bars = int(sections.size());
    for (int b = 0; b < bars; ++b) {
        Section s = sections[b];
        int inSection = b - sectionStart[b];
        if (s == outro && inSection >= 2) continue;
        const Chord& c = chords[b];
        int root = 36 + floorMod(spec.key + c.root - 36 + 48, 12);  // C2..B2
        if (root < 38) root += 12;                                   // keep the lowest notes audible
        int oct = root + 12, fifth = root + c.fifth, third = root + c.third;
        int next = b + 1 < bars ? 36 + floorMod(spec.key + chords[b + 1].root, 12) : root;
        if (next < 38) next += 12;
        int row0 = b * rowsPerBar;
        int kind = traits.bassKind;
        if (s == chorus && kind == 5) kind = 2;
        if (s == breakdown) kind = 4;
        if (s == intro && inSection == 0 && kind != 4) kind = 5;
        struct N { int r, len, m; };
        std::vector<N> ns;
        switch (kind) {
        case 0:  // octave bounce
            for (int r = 0; r < rowsPerBar; r += 2) ns.push_back({r, 2, (r / 2) % 2 ? oct : root});
            break;
        case 1:  // driving eighths with a turn at the end of the bar
            for (int r = 0; r < rowsPerBar; r += 2) ns.push_back({r, 2, r == rowsPerBar - 4 ? fifth : r == rowsPerBar - 2 ? oct : root});
            break;
        case 2: {  // walking quarters into the next chord
            int approach = next + (rng.chance(50) ? -1 : 2);
            int second = rng.chance(50) ? third : fifth;
            if (rowsPerBar == 12) second = fifth;
            for (int m : {root, second, fifth, approach})
                if (int(ns.size()) * 4 < rowsPerBar) ns.push_back({int(ns.size()) * 4, 4, m});
            if (rowsPerBar == 12) ns.back().m = approach;
            break;
        }
        case 3: {  // syncopated funk line
            static const char* grooves[] = {"x..x..x.x.x..x.x", "x.xx..x...x.xx..", "x..x.xx...x..xx."};
            const char* g = grooves[(b / 2 + sectionIndex[b]) % 3];
            const int tones[] = {root, oct, root, root + 10, fifth, oct, root, third};
            int k = 0;
            for (int r = 0; r < rowsPerBar; ++r)
                if (g[r] == 'x') ns.push_back({r, 1, tones[k++ % 8]});
            break;
        }
        case 4:  // held roots
            ns.push_back({0, rowsPerBar - 4, root});
            ns.push_back({rowsPerBar - 4, 4, fifth});
            break;
        default:  // halves
            if (rowsPerBar == 12) {
                ns.push_back({0, 4, root});
                ns.push_back({8, 4, inSection % 2 ? fifth : oct});
            } else {
                ns.push_back({0, 8, root});
                ns.push_back({8, 8, inSection % 2 ? fifth : root});
            }
            break;
        }
        for (size_t i = 0; i < ns.size(); ++i) {
            int vol = (ns[i].r % 4 == 0) ? -1 : 48;
            note(row0 + ns[i].r, chBass, bass, ns[i].m, mod ? -1 : vol);
            int end = row0 + ns[i].r + ns[i].len;
            bool gap = i + 1 < ns.size() ? ns[i + 1].r > ns[i].r + ns[i].len : ns[i].r + ns[i].len < rowsPerBar;
            if (kind == 0 || kind == 3) {
                // Short notes: cut on the next tick rather than a whole row later.
                if (mod)
                    effect(row0 + ns[i].r, chBass, 0xE, 0xC0 | std::min(spec.style == Style::funky ? 3 : 4, song.speed - 1));
                else
                    cut(end, chBass);
            } else if (gap) {
                cut(end, chBass);
            }
        }
    }
}

void Composer::writeHarmony() {
    int bars = int(sections.size());
    for (int b = 0; b < bars; ++b) {
        Section s = sections[b];
        int inSection = b - sectionStart[b];
        if (s == outro && inSection >= 2) continue;
        const Chord& c = chords[b];
        int row0 = b * rowsPerBar;
        int root = 57 + floorMod(spec.key + c.root - 57 + 48, 12);  // A3..G#4
        int kind = traits.arpKind;
        bool echoHere = mod && s == breakdown;  // the arp channel carries the echo then
        if (!echoHere) {
            if (kind == 0) {
                // Chip chords: one note and the arpeggio effect on every row.
                int param = (std::min(c.third, 15) << 4) | std::min(c.fifth, 15);
                int step = (s == chorus) ? 4 : 8;
                if (spec.style == Style::bouncy) step = s == chorus ? 2 : 4;
                for (int r = 0; r < rowsPerBar; ++r) {
                    if (r % step == 0) note(row0 + r, chArp, arp, root);
                    effect(row0 + r, chArp, 0x0, param);
                    if (step <= 4 && r % step == step - 1 && spec.style == Style::bouncy) {
                        effect(row0 + r, chArp, 0xC, 0);  // gate the chord for bounce
                    }
                }
            } else if (kind == 1) {
                // Broken chords, up and down.
                const int shape[] = {0, 1, 2, 3, 2, 1, 2, 3};
                const int tones[] = {0, c.third, c.fifth, 12};
                int step = spec.style == Style::ambient ? 2 : (s == chorus ? 1 : 2);
                for (int r = 0; r < rowsPerBar; r += step) {
                    int k = shape[(r / step) % 8];
                    bool quiet = spec.style == Style::melancholic;
                    int vol = mod ? -1 : (r % 4 == 0 ? (quiet ? 32 : 44) : (quiet ? 24 : 34));
                    note(row0 + r, chArp, arp, root + tones[k], vol);
                }
            } else {
                // Off-beat stabs.
                int param = (std::min(c.third, 15) << 4) | std::min(c.fifth, 15);
                for (int r = 2; r < rowsPerBar; r += 4) {
                    if (s == intro && inSection < 1 && r != 2) continue;
                    note(row0 + r, chArp, arp, root);
                    effect(row0 + r, chArp, 0x0, param);
                    effect(row0 + r + 1, chArp, 0x0, param);
                    cut(row0 + r + 2, chArp);
                }
            }
        }
        if (mod) continue;
        // Pads: the third and fifth held through the bar, restruck on a new chord.
        bool padOn = s == breakdown || s == chorus || s == outro || spec.style == Style::ambient ||
                     spec.style == Style::melancholic || (s == verse && sectionIndex[b] > 0);
        if (!padOn) {
            if (b > 0 && at(row0 - rowsPerBar, chPadA).note) {
                cut(row0, chPadA);
                cut(row0, chPadB);
            }
            continue;
        }
        bool same = b > 0 && chords[b - 1].root == c.root && at((b - 1) * rowsPerBar, chPadA).note &&
                    at((b - 1) * rowsPerBar, chPadA).note != noteOff;
        if (!same || inSection == 0) {
            int base = 60 + floorMod(spec.key + c.root - 60 + 48, 12);
            // Pads carry an ambient tune, elsewhere they only fill.
            int padVolume = spec.style == Style::ambient ? 42 : 34;
            note(row0, chPadA, pad, base + c.third, padVolume);
            note(row0, chPadB, pad, base + c.fifth - 12 * (base + c.fifth > 74), padVolume - 4);
        }
    }
}

int Composer::chordToneFrom(int step, int dir, const Chord& c) const {
    for (int d = 1; d <= 4; ++d)
        if (isChordTone(step + d * dir, c)) return step + d * dir;
    return step;
}

int Composer::snapToChord(int step, const Chord& c) const {
    for (int d = 0; d < 4; ++d) {
        if (isChordTone(step - d, c)) return step - d;
        if (isChordTone(step + d, c)) return step + d;
    }
    return step;
}

bool Composer::isChordTone(int step, const Chord& c) const {
    int m = floorMod(step - c.degree, 7);
    return m == 0 || m == 2 || m == 4;
}

Motif Composer::makeMotif(int density) {
    // Beat cells: onsets within one beat of four rows.
    static const std::vector<int> cells[6] = {{0}, {0, 2}, {0, 1, 2, 3}, {0, 3}, {2}, {}};
    Motif m;
    std::vector<int> onsets;
    // Too few notes make no motif, too many no tune; draw again until it fits.
    for (int attempt = 0; attempt < 20 && (onsets.size() < 3 || onsets.size() > 9); ++attempt) {
        onsets.clear();
        for (int beat = 0; beat < rowsPerBar / 4; ++beat) {
            int w[6];
            std::copy(traits.beatWeights, traits.beatWeights + 6, w);
            if (density > 0) w[2] += density, w[1] += density;
            if (beat == 0) w[4] = w[5] = 0;  // a motif starts on the beat
            int total = 0;
            for (int x : w) total += x;
            int pick = rng.below(total), k = 0;
            while (pick >= w[k]) pick -= w[k++];
            for (int o : cells[k]) onsets.push_back(beat * 4 + o);
        }
    }
    int prevDelta = 0;
    for (size_t i = 0; i < onsets.size(); ++i) {
        int next = i + 1 < onsets.size() ? onsets[i + 1] : rowsPerBar;
        int len = next - onsets[i];
        int delta = 0;
        if (i > 0) {
            // Mostly steps; a leap is followed by a step back.
            if (std::abs(prevDelta) >= 3) {
                delta = prevDelta > 0 ? -1 : 1;
            } else {
                static const int moves[] = {-1, 1, -1, 1, -2, 2, 0, 3, -3, 1, -1, 4};
                delta = moves[rng.below(12)];
            }
        }
        prevDelta = delta;
        m.push_back({onsets[i], len, delta});
    }
    return m;
}

std::vector<Note> Composer::phrase(const Motif& motif, int bar0, int bars, bool finalCadence, int center,
                                   const Motif* answer) {
    std::vector<Note> out;
    int step = snapToChord(center, chords[bar0]);
    int seqShift = rng.pick({1, -1, 2, 0, -2});
    Motif varied = motif;
    // The third bar answers the motif: its contour turned upside down, or a
    // motif of its own when a section comes back.
    for (auto& n : varied) n.delta = -n.delta;
    if (answer) varied = *answer;
    for (int bar = 0; bar < bars; ++bar) {
        int b = bar0 + bar;
        const Chord& c = chords[b];
        bool cadence = bar % 4 == 3;
        const Motif& m = (bar % 4 == 2) ? varied : motif;
        int s = step;
        if (bar % 4 == 1) s += seqShift;
        if (bar % 4 == 0 && bar > 0) s = snapToChord(center, c);
        for (size_t i = 0; i < m.size(); ++i) {
            const MotifNote& mn = m[i];
            if (cadence && mn.onset >= cadenceRow) break;
            s += mn.delta;
            if (s > center + 6) s -= 2 * std::abs(mn.delta) + 1;
            if (s < center - 5) s += 2 * std::abs(mn.delta) + 1;
            int len = mn.len;
            if (cadence && i + 1 < m.size() && m[i + 1].onset >= cadenceRow) len = cadenceRow - mn.onset;
            if (mn.onset % 4 == 0 || len >= 4) s = snapToChord(s, c);
            out.push_back({b * rowsPerBar + mn.onset, len, s});
        }
        if (cadence) {
            bool full = finalCadence && bar == bars - 1;
            int target = full ? 7 * floorDiv(s + 3, 7) : snapToChord(s, c);
            if (full && !isChordTone(target, c)) target = snapToChord(s, c);
            out.push_back({b * rowsPerBar + cadenceRow, rowsPerBar - cadenceRow, target});
            s = target;
        }
        if (bar % 4 == 0) step = s;
    }
    return out;
}

void Composer::writeLead() {
    int bars = int(sections.size());
    int center = leadCenter;
    std::vector<Note> all;
    for (int b = 0; b < bars;) {
        Section s = sections[b];
        int n = sectionBars[b];
        int idx = sectionIndex[b];
        std::vector<Note> ph;
        if (s == verse) {
            ph = phrase(motifA, b, n, true, center, idx > 0 ? &motifC : nullptr);
        } else if (s == chorus) {
            ph = phrase(motifB, b, n, true, center + 2 + (idx >= 2 ? 1 : 0));
        } else if (s == breakdown) {
            // Two long chord tones a bar, the line rising for two bars and
            // falling for two, so the breakdown sings slowly over its chords.
            int step = snapToChord(center, chords[b]);
            int dir = 1;
            for (int bar = 0; bar < n; ++bar) {
                const Chord& c = chords[b + bar];
                int up = chordToneFrom(step, 1, c), down = chordToneFrom(step, -1, c);
                int first = (up - step < step - down || (up - step == step - down && dir > 0)) ? up : down;
                if (first > center + 5) first = down;
                if (first < center - 4) first = up;
                int second = chordToneFrom(first, dir, c);
                if (second > center + 5 || second < center - 4) second = chordToneFrom(first, -dir, c);
                int row0 = (b + bar) * rowsPerBar;
                ph.push_back({row0, cadenceRow, first});
                ph.push_back({row0 + cadenceRow, rowsPerBar - cadenceRow, second});
                step = second;
                if (bar % 2 == 1) dir = -dir;
            }
        } else if (s == outro) {
            ph = phrase(motifA, b, 2, false, center);
        } else if (s == intro && n >= 4 && bars > 24) {
            ph.clear();
        }
        all.insert(all.end(), ph.begin(), ph.end());
        b += n;
    }
    std::sort(all.begin(), all.end(), [](const Note& a, const Note& b) { return a.row < b.row; });

    int prevMidi = -1, prevEnd = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        Note& n = all[i];
        int next = i + 1 < all.size() ? all[i + 1].row : totalRows;
        int len = std::min(n.len, next - n.row);
        if (len <= 0) continue;
        const Chord& c = chords[n.row / rowsPerBar];
        int midi = tonic + semis(n.step);
        if (c.raised && floorMod(n.step, 7) == 6) ++midi;
        bool slide = prevEnd == n.row && prevMidi > 0 && std::abs(midi - prevMidi) <= 3 &&
                     rng.below(100) < traits.porta;
        if (slide) {
            Cell& cell = at(n.row, chLead);
            cell.note = uint8_t(trackerNote(lead, midi));
            effect(n.row, chLead, 0x3, 0x18 + 8 * rng.below(4));
        } else {
            note(n.row, chLead, lead, midi);
        }
        bool staccato = len <= 2 ? rng.below(100) < traits.staccato : false;
        int sounding = staccato ? 1 : len;
        if (len >= 6 && traits.vibrato) {
            int speed = 4 + rng.below(3);
            for (int r = n.row + 3; r < n.row + len; ++r) effect(r, chLead, 0x4, (speed << 4) | traits.vibrato);
        }
        if (sounding < next - n.row) cut(n.row + sounding, chLead);
        prevEnd = n.row + sounding;
        prevMidi = midi;

        // In the chorus a second voice doubles the long notes a third below.
        if (chCounter >= 0 && sections[n.row / rowsPerBar] == chorus && len >= 4) {
            int cm = tonic + semis(n.step - 2) - 12 * (spec.style != Style::ambient);
            if (c.raised && floorMod(n.step - 2, 7) == 6) ++cm;
            note(n.row, chCounter, counter, cm, 28);
            if (len < next - n.row || i + 1 == all.size()) cut(n.row + len, chCounter);
        }
    }
}

void Composer::writeEcho() {
    int delay = traits.echoDelay;
    int bars = int(sections.size());
    for (int row = 0; row + delay < totalRows; ++row) {
        int bar = (row + delay) / rowsPerBar;
        Section s = sections[bar];
        if (s == intro || (s == outro && bar - sectionStart[bar] >= 2)) continue;
        int target = chEcho;
        if (mod) {
            if (s != breakdown) continue;
            target = chArp;
        }
        const Cell& src = at(row, chLead);
        Cell& dst = at(row + delay, target);
        if (src.note == 0 && src.effect == 0 && src.param == 0) continue;
        if (mod) {
            if (src.note && src.note != noteOff) {
                dst.note = src.note;
                dst.instrument = lead;
                dst.effect = 0xC;
                dst.param = uint8_t(scaled(int(std::lround(22 * presence[lead]))));
            } else if (src.effect == 0xC) {
                dst.effect = 0xC;
                dst.param = 0;
            }
        } else {
            dst = src;
            if (src.note && src.note != noteOff) {
                dst.instrument = lead;
                dst.volume = int8_t(std::lround(20 * presence[lead]));
            }
        }
    }
    (void)bars;
}

void Composer::writeEnding() {
    // The last two bars: a tonic chord struck together and faded out, so
    // the tune ends once and for all.
    int bars = int(sections.size());
    int row = (bars - 2) * rowsPerBar;
    int root = 36 + floorMod(spec.key - 36 + 48, 12);
    if (root < 38) root += 12;
    const Chord c = chordOn(0);
    note(row, chKick, kick, 60, 64);
    if (!mod) note(row, chHat, crash, 60, 56);
    note(row, chBass, bass, root, mod ? -1 : 56);
    note(row, chLead, lead, tonic, mod ? -1 : 56);
    for (int r = row; r < totalRows; ++r) {
        Cell& a = at(r, chArp);
        a = Cell();
    }
    int arpMidi = 57 + floorMod(spec.key - 57 + 48, 12);
    note(row, chArp, arp, arpMidi + c.third, mod ? -1 : 44);
    if (!mod) {
        note(row, chPadA, pad, 60 + floorMod(spec.key, 12) + c.third - 12 * (floorMod(spec.key, 12) > 7), 44);
        note(row, chPadB, pad, 60 + floorMod(spec.key, 12) + c.fifth - 12 * (floorMod(spec.key, 12) > 4), 40);
        for (int r = row + 1; r < totalRows; ++r) {
            at(r, chEcho) = Cell();
            at(r, chCounter) = Cell();
            at(r, chPadA) = Cell();
            at(r, chPadB) = Cell();
        }
        note(row, chCounter, counter, tonic + c.fifth - 12, 36);
    }
    for (int r = row + 1; r < totalRows; ++r) {
        at(r, chLead) = Cell();
        at(r, chBass) = Cell();
    }
    // Fade over the rest of the song but its last rows, in whole volume steps.
    int fadeRows = totalRows - row - 3;
    int steps = (64 + song.speed - 2) / (song.speed - 1);
    std::vector<int> chans = {chBass, chArp, chLead};
    if (!mod) chans.insert(chans.end(), {chPadA, chPadB, chCounter});
    for (int k = 0; k < steps; ++k) {
        int r = row + 1 + k * (fadeRows - 1) / std::max(1, steps - 1);
        for (int ch : chans) effect(r, ch, 0xA, 0x01);
    }
    for (int ch : chans) cut(totalRows - 1, ch);
}

void Composer::buildPatterns() {
    int count = totalRows / rowsPerPattern;
    for (int p = 0; p < count; ++p) {
        Pattern pat(rowsPerPattern, song.channels);
        for (int r = 0; r < rowsPerPattern; ++r)
            for (int ch = 0; ch < song.channels; ++ch) pat.at(r, ch) = at(p * rowsPerPattern + r, ch);
        size_t found = song.patterns.size();
        for (size_t i = 0; i < song.patterns.size(); ++i)
            if (song.patterns[i] == pat) found = i;
        if (found == song.patterns.size()) song.patterns.push_back(std::move(pat));
        song.orders.push_back(uint8_t(found));
    }
}

Song Composer::run() {
    mod = spec.format == Format::mod;
    song.format = spec.format;
    song.title = spec.title.substr(0, 20);
    song.channels = mod ? 4 : 10;
    if (mod) {
        chBass = 0, chKick = chSnare = chHat = 1, chLead = 2, chArp = 3;
    } else {
        chKick = 0, chSnare = 1, chHat = 2, chBass = 3, chArp = 4, chLead = 5, chEcho = 6, chPadA = 7,
        chPadB = 8, chCounter = 9;
    }
    // Pick ticks per row so that the tick rate stays near 50 Hz, which keeps
    // arpeggios and vibrato lively at every tempo.
    int bestSpeed = 6, bestBpm = spec.tempo, bestScore = 1 << 30;
    for (int sp = 3; sp <= 12; ++sp) {
        int bpm = int(std::lround(spec.tempo * sp / 6.0));
        if (bpm < 32 || bpm > 255) continue;
        int score = std::abs(bpm - 135) + (sp == 6 ? 0 : 4);
        if (score < bestScore) bestScore = score, bestSpeed = sp, bestBpm = bpm;
    }
    if (spec.speed > 0) {
        bestSpeed = spec.speed;
        bestBpm = std::clamp(int(std::lround(spec.tempo * spec.speed / 6.0)), 32, 255);
    }
    song.speed = bestSpeed;
    song.bpm = bestBpm;
    if (!mod && spec.beats == 3) {
        rowsPerBar = 12;
        cadenceRow = 4;
    }
    rowsPerPattern = rowsPerBar * barsPerPattern;
    double patternSeconds = rowsPerPattern * rowSeconds(song.speed, song.bpm);
    int patterns = int(std::lround(spec.seconds / patternSeconds));
    while (patterns * patternSeconds > 178) --patterns;
    while (patterns * patternSeconds < 62) ++patterns;
    patterns = std::max(patterns, 4);
    totalRows = patterns * rowsPerPattern;
    timeline.assign(size_t(totalRows) * song.channels, Cell());
    tonic = 62 + floorMod(spec.key - 2, 12);  // D4 .. C#5
    leadCenter = spec.style == Style::ambient ? 5 : 4;
    // A chorus climbs up to eight steps above the centre: keep that below D6
    // where the format lets the lead go lower.
    if (!mod)
        while (tonic + semis(leadCenter + 8) > 86) tonic -= 12;

    setUpInstruments();
    planForm(patterns);
    motifA = makeMotif(0);
    motifB = makeMotif(spec.style == Style::ambient ? 0 : 2);
    motifC = makeMotif(1);
    writeDrums();
    writeBass();
    writeHarmony();
    writeLead();
    writeEcho();
    writeEnding();
    // Speed and tempo are stated on the first row as well as in the header.
    int placed = 0;
    for (int ch = song.channels - 1; ch >= 0 && placed < 2; --ch) {
        Cell& c = at(0, ch);
        if (c.effect || c.param) continue;
        if (mod && c.volume >= 0 && c.note) continue;
        effect(0, ch, 0xF, placed == 0 ? song.speed : song.bpm);
        ++placed;
    }
    buildPatterns();
    return song;
}

}  // namespace

Song composeSong(const TuneSpec& spec) { return Composer(spec).run(); }

bool parseStyle(const std::string& text, Style& style) {
    static const char* names[] = {"bouncy", "melancholic", "driving", "funky", "ambient", "epic"};
    for (int i = 0; i < 6; ++i)
        if (text == names[i]) return style = Style(i), true;
    return false;
}

bool parseMode(const std::string& text, Mode& mode) {
    static const char* names[] = {"major", "minor", "dorian", "mixolydian", "phrygian", "lydian", "harmonic minor"};
    for (int i = 0; i < 7; ++i)
        if (text == names[i]) return mode = Mode(i), true;
    return false;
}

bool parseKey(const std::string& text, int& key) {
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    static const char* flats[] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    for (int i = 0; i < 12; ++i)
        if (text == names[i] || text == flats[i]) return key = i, true;
    return false;
}

}  // namespace compose
