// The composition engine: a song is planned as sections of four-bar patterns
// over a chord progression, then every part is written on one long row
// timeline per channel and finally cut into (deduplicated) patterns.
#include "composer_impl.h"

#include <algorithm>
#include <cmath>

namespace compose {
namespace detail {

Chord Composer::chordOn(int degree) const {
    Chord c;
    c.degree = floorMod(degree, 7);
    c.root = semis(c.degree);
    c.third = semis(c.degree + 2) - c.root;
    c.fifth = semis(c.degree + 4) - c.root;
    bool minorish = hints.mode == Mode::minor || hints.mode == Mode::harmonicMinor ||
                    hints.mode == Mode::phrygian || hints.mode == Mode::dorian;
    if (minorish && c.degree == 4 && hints.style != Style::ambient && hints.style != Style::funky) {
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
    c.note = uint8_t(trackerNote(instrument, instrument >= bass ? midi + liftAt(row) : midi));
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
    uint64_t seed = hints.seed * 31 + 7;
    int cyc = mod ? 32 : 64;
    add("kick", makeDrum(Drum::kick, seed + 1), 64, 128);
    add("snare", makeDrum(Drum::snare, seed + 2), 58, 140);
    add("closed hat", makeDrum(Drum::closedHat, seed + 3), 30, 170);
    add("open hat", makeDrum(Drum::openHat, seed + 4), 26, 176);
    add("crash", makeDrum(Drum::crash, seed + 5), 28, 90);
    add("tom", makeDrum(Drum::tom, seed + 6), 50, 110);
    add("bass", makeWave(t.bassWave, cyc * 2), 54, 128);
    add("arp", makeWave(t.arpWave, cyc), 30, 84);
    // A MOD's three octaves must hold the whole lead: a short cycle when its
    // lowest notes sit above C4, a longer one otherwise.
    int leadCycle = !mod ? 64 : tonic + semis(leadCenter - 6) >= 60 ? 16 : 32;
    add("lead", makeWave(t.leadWave, leadCycle), 40, 112);
    add("pad", makeWave(t.padWave, cyc), 22, 60);
    add("counter", makeWave(t.counterWave, cyc), 24, 196);
    if (hints.style == Style::ambient || hints.style == Style::melancholic) {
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
    bool soft = hints.style == Style::ambient || hints.style == Style::melancholic;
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
    // Three shapes of song: verses and choruses taking turns, an early
    // breakdown, or a verse told in two halves.
    using Part = std::pair<Section, int>;
    static const std::vector<Part> shapes[3] = {
        {{verse, 2}, {chorus, 2}, {verse, 2}, {chorus, 2}, {breakdown, 1}, {chorus, 2}, {verse, 1},
         {chorus, 2}, {breakdown, 1}, {verse, 2}, {chorus, 2}, {chorus, 2}},
        {{verse, 2}, {chorus, 2}, {breakdown, 1}, {verse, 2}, {chorus, 2}, {breakdown, 2}, {verse, 1},
         {chorus, 2}, {chorus, 2}},
        {{verse, 1}, {verse, 1}, {chorus, 2}, {verse, 2}, {chorus, 2}, {breakdown, 2}, {chorus, 2},
         {verse, 2}, {chorus, 2}, {chorus, 2}},
    };
    const std::vector<Part>& body = shapes[traits.formKind];
    size_t i = 0;
    while (left > 0) {
        auto part = body[i % body.size()];
        // Whatever the length, the last word before the ending is a chorus,
        // and a chorus never just repeats the one before it.
        if (left <= 2 && part.first != chorus) {
            if (form.back().first != chorus) {
                part = {chorus, left};
            } else if (left == 1) {
                form.back().second += 1;
                break;
            } else {
                bool hadBreakdown = false;
                for (auto& f : form) hadBreakdown = hadBreakdown || f.first == breakdown;
                form.push_back({hadBreakdown ? verse : breakdown, 1});
                part = {chorus, 1};
                left -= 1;
            }
        }
        if (left - part.second == 1 && part.first == chorus) part.second = left;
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
    bool major = hints.mode == Mode::major || hints.mode == Mode::lydian || hints.mode == Mode::mixolydian;
    static const int majorVerse[][4] = {{0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 5, 4}, {0, 2, 3, 4}, {0, 3, 0, 4}};
    static const int majorChorus[][4] = {{3, 4, 2, 5}, {5, 3, 0, 4}, {3, 0, 4, 5}, {0, 4, 5, 3}, {3, 4, 0, 4}};
    static const int minorVerse[][4] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 4}, {0, 5, 3, 4}, {0, 3, 6, 2}};
    static const int minorChorus[][4] = {{5, 6, 0, 0}, {5, 3, 0, 4}, {3, 6, 2, 5}, {5, 6, 2, 4}, {3, 4, 5, 4}};
    const int* vp = major ? majorVerse[rng.below(5)] : minorVerse[rng.below(5)];
    const int* cp = major ? majorChorus[rng.below(5)] : minorChorus[rng.below(5)];
    if (hints.style == Style::funky) {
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

void Composer::writeEnding() {
    // The last two bars: a tonic chord struck together and faded out, so
    // the tune ends once and for all.
    int bars = int(sections.size());
    int row = (bars - 2) * rowsPerBar;
    int root = 36 + floorMod(hints.key - 36 + 48, 12);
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
    int arpMidi = 57 + floorMod(hints.key - 57 + 48, 12);
    note(row, chArp, arp, arpMidi + c.third, mod ? -1 : 44);
    if (!mod) {
        note(row, chPadA, pad, 60 + floorMod(hints.key, 12) + c.third - 12 * (floorMod(hints.key, 12) > 7), 44);
        note(row, chPadB, pad, 60 + floorMod(hints.key, 12) + c.fifth - 12 * (floorMod(hints.key, 12) > 4), 40);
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

void Composer::planLift() {
    // Lively tunes lift their last chorus a whole step, if it comes back at all.
    if (hints.style != Style::bouncy && hints.style != Style::driving) return;
    int choruses = 0, last = -1;
    for (int b = 0; b < int(sections.size()); ++b)
        if (sections[b] == chorus && sectionStart[b] == b) ++choruses, last = b;
    if (choruses < 2) return;
    liftRow = last * rowsPerBar;
    lift = 2;
}

bool Composer::globalEffect(int row, int fx, int param) {
    for (int ch = song.channels - 1; ch >= 0; --ch) {
        Cell& c = at(row, ch);
        if (c.effect || c.param) continue;
        if (mod && c.volume >= 0 && c.note) continue;  // a MOD keeps that volume in the effect column
        effect(row, ch, fx, param);
        return true;
    }
    return false;
}

void Composer::writeRitardando() {
    // The bar before the last chord slows down beat by beat, and the chord
    // itself rings out slower still.
    int bar = int(sections.size()) - 3;
    int beats = rowsPerBar / 4;
    for (int k = 0; k <= beats; ++k) {
        int bpm = song.bpm * (96 - 12 * k / beats) / 100;
        globalEffect(bar * rowsPerBar + 4 * k, 0xF, std::max(bpm, 32));
    }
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
    mod = hints.format == Format::mod;
    song.format = hints.format;
    song.title = hints.title.substr(0, 20);
    song.channels = mod ? 4 : 10;
    if (mod) {
        chBass = 0, chKick = chSnare = chHat = 1, chLead = 2, chArp = 3;
    } else {
        chKick = 0, chSnare = 1, chHat = 2, chBass = 3, chArp = 4, chLead = 5, chEcho = 6, chPadA = 7,
        chPadB = 8, chCounter = 9;
    }
    // Pick ticks per row so that the tick rate stays near 50 Hz, which keeps
    // arpeggios and vibrato lively at every tempo.
    int bestSpeed = 6, bestBpm = hints.tempo, bestScore = 1 << 30;
    for (int sp = 3; sp <= 12; ++sp) {
        int bpm = int(std::lround(hints.tempo * sp / 6.0));
        if (bpm < 32 || bpm > 255) continue;
        int score = std::abs(bpm - 135) + (sp == 6 ? 0 : 4);
        if (score < bestScore) bestScore = score, bestSpeed = sp, bestBpm = bpm;
    }
    if (hints.speed > 0) {
        bestSpeed = hints.speed;
        bestBpm = std::clamp(int(std::lround(hints.tempo * hints.speed / 6.0)), 32, 255);
    }
    song.speed = bestSpeed;
    song.bpm = bestBpm;
    if (!mod && hints.beats == 3) {
        rowsPerBar = 12;
        cadenceRow = 4;
    }
    rowsPerPattern = rowsPerBar * barsPerPattern;
    double patternSeconds = rowsPerPattern * rowSeconds(song.speed, song.bpm);
    int patterns = int(std::lround(hints.seconds / patternSeconds));
    // The closing ritardando adds about half a bar.
    while (patterns * patternSeconds + patternSeconds / 6 > 178) --patterns;
    while (patterns * patternSeconds < 62) ++patterns;
    patterns = std::max(patterns, 4);
    totalRows = patterns * rowsPerPattern;
    timeline.assign(size_t(totalRows) * song.channels, Cell());
    tonic = 62 + floorMod(hints.key - 2, 12);  // D4 .. C#5
    leadCenter = hints.style == Style::ambient ? 5 : 4;
    // A chorus climbs up to eight steps above the centre: keep that below D6.
    while (tonic + semis(leadCenter + 8) > 86) tonic -= 12;

    setUpInstruments();
    planForm(patterns);
    planLift();
    motifA = makeMotif(0);
    motifB = makeMotif(hints.style == Style::ambient ? 0 : 2);
    motifC = makeMotif(1);
    writeDrums();
    writeBass();
    writeHarmony();
    writeLead();
    writeEcho();
    writeEnding();
    writeRitardando();
    // Speed and tempo are stated on the first row as well as in the header.
    globalEffect(0, 0xF, song.speed);
    globalEffect(0, 0xF, song.bpm);
    buildPatterns();
    return song;
}

}  // namespace detail

Song composeSong(const TuneHints& hints) { return detail::Composer(hints).run(); }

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
