// The listener's measures on hand-made lines: clashes, passing notes, anticipations,
// off-beat counting, form shapes, endings, fills, roles, notes read back and loudness.
#include "measures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace compose;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int rpb = 4;  // rows a beat
constexpr uint16_t cMajor = 1 << 0 | 1 << 4 | 1 << 7, fMajor = 1 << 5 | 1 << 9 | 1 << 0;
enum { C = 60, D = 62, E = 64, F = 65, Fs = 66, G = 67, A = 69 };

Harmony harmony(int rows, uint16_t chord, int bass = 0) {
    return {std::vector<uint16_t>(size_t(rows), chord), std::vector<int>(size_t(rows), bass)};
}

std::vector<Note> line(std::initializer_list<std::array<int, 3>> notes) {
    std::vector<Note> out;
    for (const auto& [row, len, midi] : notes) {
        Note n;
        n.row = row, n.len = len, n.midi = midi;
        out.push_back(n);
    }
    return out;
}

TEST(Listen, ClashesOnTheBeat) {
    struct Case {
        const char* what;
        std::vector<Note> lead;
        int beats, clashes, harsh;
    };
    const Case cases[] = {
        {"chord tones held across beats", line({{0, 8, E}, {8, 8, G}}), 4, 0, 0},
        {"a tritone above the bass, held", line({{0, 4, E}, {4, 12, Fs}}), 4, 3, 3},
        {"a short passing note on the beat", line({{0, 4, E}, {4, 2, F}, {6, 10, G}}), 4, 0, 1},
        {"a tension resolving by step within the beat", line({{0, 4, E}, {4, 1, D}, {5, 11, C}}), 4, 0, 0},
        {"held into a beat and resolving only after it", line({{0, 2, E}, {2, 6, F}, {8, 8, E}}), 4, 1, 1},
        {"a long neighbour note is no passing note", line({{0, 4, E}, {4, 4, F}, {8, 8, E}}), 4, 1, 1},
        {"silence is not judged", line({{0, 2, E}, {8, 2, D}}), 2, 1, 0},
    };
    for (const Case& c : cases) {
        LeadFigures f = leadFigures(c.lead, harmony(16, cMajor), rpb);
        EXPECT_EQ(f.beats, c.beats) << c.what;
        EXPECT_EQ(f.clashes, c.clashes) << c.what;
        EXPECT_EQ(f.harsh, c.harsh) << c.what;
    }
}

TEST(Listen, PhraseEndsCountWithTheChordTheyLandOn) {
    // C major for a bar, then F major; A is a tone of F only.
    Harmony h = harmony(32, cMajor);
    for (int r = 16; r < 32; ++r) h.chord[size_t(r)] = fMajor, h.bass[size_t(r)] = 5;
    struct Case {
        const char* what;
        std::vector<Note> lead;
        int ends, onChord;
    };
    const Case cases[] = {
        {"anticipated before the bar and held into it", line({{0, 4, C}, {4, 4, E}, {14, 10, A}}), 2, 2},
        {"struck off the beat and let go before the bar", line({{0, 4, C}, {4, 4, E}, {14, 1, A}}), 2, 1},
        {"a phrase ends at a rest of a beat", line({{0, 4, E}, {8, 2, D}, {10, 2, C}, {16, 8, F}}), 3, 3},
    };
    for (const Case& c : cases) {
        LeadFigures f = leadFigures(c.lead, h, rpb);
        EXPECT_EQ(f.phraseEnds, c.ends) << c.what;
        EXPECT_EQ(f.endsOnChord, c.onChord) << c.what;
    }
}

TEST(Listen, OffBeatOnsetsRangeAndIntervals) {
    // On the beat, off it and held over the next beat, off it and short, on the beat again.
    LeadFigures f = leadFigures(line({{0, 2, C}, {2, 4, D}, {7, 1, A}, {8, 4, G}}), harmony(16, cMajor), rpb);
    EXPECT_EQ(f.onsets, 4);
    EXPECT_EQ(f.offBeat, 2);
    EXPECT_EQ(f.heldOver, 1);
    EXPECT_EQ(f.range, A - C);
    EXPECT_NEAR(f.span, 8.4, 1e-9);  // 5th to 95th percentile of 60 62 67 69
    EXPECT_EQ(f.intervals, 3);
    EXPECT_EQ(f.steps, 2);  // C-D and A-G
    EXPECT_EQ(f.leaps, 1);  // D-A
}

TEST(Listen, FormShapesLetterSectionsByWhatTheyPlay) {
    std::vector<TuneMap::Section> s = {
        {0, 4, "-/a", false}, {4, 8, "verse/a", false}, {12, 8, "hook/b", true},
        {20, 8, "verse/a", false}, {28, 6, "hook/b", true}, {34, 4, "-/a", false},
    };
    EXPECT_EQ(formShape(s), "A4 B8 C8 B8 C6 A4");
    EXPECT_EQ(formShape({}), "");
}

TEST(Listen, RowLineKeepsTheBeatAcrossJumps) {
    std::vector<PlayedRow> rows;
    for (int r = 0; r < 10; ++r) rows.push_back({0, r, 0});  // broken off after row 9
    for (int r = 0; r < 3; ++r) rows.push_back({1, r, 0});
    rows.push_back({1, 2, 0});  // held by a pattern delay: the next beat-aligned place
    std::vector<int> l = rowLine(rows, rpb);
    EXPECT_EQ(l[9], 9);
    EXPECT_EQ(l[10], 12);
    EXPECT_EQ(l[12], 14);
    EXPECT_EQ(l[13], 18);
}

TEST(Listen, EndingKinds) {
    struct Case {
        EndingFacts facts;
        const char* kind;
    };
    const Case cases[] = {
        {{1.0, 9.0, 0.3, false}, "fade"},
        {{1.0, 0.0, 0.3, true}, "tag"},
        {{1.4, 0.0, 3.0, false}, "ritardando"},
        {{1.0, 0.0, 2.5, false}, "ring"},
        {{1.0, 0.0, 0.2, false}, "cold stop"},
        {{1.0, 1.0, 1.0, false}, "cut chord"},
    };
    for (const Case& c : cases) EXPECT_EQ(endingKind(c.facts), c.kind) << c.kind;
}

TEST(Listen, DrumFiguresByClassAndRow) {
    EXPECT_EQ(drumFigure({{0, 'k'}, {2, 's'}, {2, 'h'}, {2, 'h'}, {3, 't'}, {9, 'k'}}, 4), "k.[hs]t");
    EXPECT_EQ(drumFigure({}, 3), "...");
    EXPECT_EQ(drumClassOfRole("clap"), 's');
    EXPECT_EQ(drumClassOfRole("lead"), 0);
}

TEST(Listen, RolesGuessedFromPitchesAndArpeggios) {
    std::vector<Note> notes;
    for (int i = 0; i < 32; ++i) {
        Note bass, chord, lead, drum, hit;
        bass.channel = 0, bass.midi = 36 + i % 3, bass.row = 4 * i;
        chord.channel = 1, chord.midi = 84 + i % 2, chord.row = 4 * i, chord.arpeggio = 1 << 4 | 1 << 7;
        lead.channel = 2, lead.midi = 67 + i % 7, lead.row = 4 * i;
        drum.channel = 3, drum.row = 4 * i;
        hit.channel = 4, hit.midi = i % 4 ? -1 : 48, hit.row = 4 * i;  // drums and a pitched stab
        notes.insert(notes.end(), {bass, chord, lead, drum, hit});
    }
    Roles r = rolesOf(notes, 5, nullptr);
    EXPECT_TRUE(r.guessed);
    EXPECT_EQ(r.bass, 0);
    EXPECT_EQ(r.lead, 2);  // the higher channel is mostly arpeggios
    EXPECT_EQ(r.drums, std::vector<int>{3});

    // What the others sound is the harmony, arpeggio tones included.
    Harmony h = harmonyOf(notes, r, 8, rpb, nullptr);
    EXPECT_EQ(h.chord[0], 1 << 0 | 1 << 4 | 1 << 7);  // C with E and G from its arpeggio
    EXPECT_EQ(h.bass[0], 0);

    // A chord broken over the beat counts as sounding through all of it.
    std::vector<Note> broken = line({{0, 1, C}, {1, 1, E}, {2, 1, G}, {4, 4, A}});
    for (Note& n : broken) n.channel = 1;
    h = harmonyOf(broken, r, 8, rpb, nullptr);
    EXPECT_EQ(h.chord[0], cMajor);
    EXPECT_EQ(h.chord[3], cMajor);
    EXPECT_EQ(h.chord[4], 1 << 9);
}

TEST(Listen, NotesStopAtOffsCutsAndTheNextNote) {
    ModFile f;
    f.channels = 1;
    ModSample s;
    for (int i = 0; i < 64; ++i) s.data.push_back(float(std::sin(2 * pi * i / 32)));
    s.loopLength = 64;
    f.samples.push_back(s);
    f.instruments.push_back({{0}, {}});
    f.patterns.push_back(std::vector<ModCell>(16));
    f.patternRows.push_back(16);
    auto note = [&](int row, int n) {
        f.patterns[0][size_t(row)].note = n;
        f.patterns[0][size_t(row)].period = int(std::lround(856 / std::exp2((n - 37) / 12.0)));
        f.patterns[0][size_t(row)].instrument = 1;
    };
    note(0, 37);
    note(3, 39);
    f.patterns[0][6].effect = 0xC;  // volume 0
    note(8, 41);
    f.patterns[0][9].effect = 0, f.patterns[0][9].param = 0x47;  // an arpeggio over the note
    f.patterns[0][11].effect = 0xE, f.patterns[0][11].param = 0xC2;  // cut within the row
    std::vector<PlayedRow> rows;
    for (int r = 0; r < 16; ++r) rows.push_back({0, r, r * 0.1});
    TuneMap map;
    map.roles = {"lead"};
    map.noteToMidi = {11};
    std::vector<Note> n = notesOf(f, rows, rowLine(rows, rpb), &map);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].len, 3);
    EXPECT_EQ(n[1].len, 3);
    EXPECT_EQ(n[2].len, 4);
    EXPECT_EQ(n[0].midi, 48);
    EXPECT_EQ(n[2].midi, 52);
    EXPECT_EQ(n[2].arpeggio, 1 << 4 | 1 << 7);
}

TEST(Listen, SamplesOffCentre) {
    ModSample pulse;  // a quarter up, three quarters down
    for (int i = 0; i < 100; ++i) pulse.data.push_back(i < 25 ? 1.0f : -1.0f);
    EXPECT_NEAR(sampleOffCentre(pulse), -0.5, 1e-6);
    ModSample looped = pulse;  // only the loop counts: one whole cycle of a sine
    for (int i = 0; i < 40; ++i) looped.data.push_back(float(0.5 * std::sin(2 * pi * i / 40)));
    looped.loopStart = 100, looped.loopLength = 40;
    EXPECT_NEAR(sampleOffCentre(looped), 0, 1e-6);
}

TEST(Listen, KWeightedLoudness) {
    const int rate = 44100;
    // A full-scale 997 Hz sine in both channels reads 0 LUFS on a meter.
    std::vector<float> sine(static_cast<size_t>(4 * rate));
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = float(std::sin(2 * pi * 997 * double(i) / rate));
    std::vector<float> k = kWeighted(sine, rate);
    EXPECT_NEAR(gatedLoudness(k, k, rate), 0.0, 0.1);
    // Ten seconds 30 dB down join it: the relative gate leaves them out.
    std::vector<float> both = sine;
    for (int i = 0; i < 10 * rate; ++i) both.push_back(float(0.0316 * std::sin(2 * pi * 997 * double(i) / rate)));
    k = kWeighted(both, rate);
    EXPECT_NEAR(gatedLoudness(k, k, rate), 0.0, 0.2);
    EXPECT_NEAR(powerDb(k, k, rate, 6, 14), -30.0, 0.2);
    std::vector<float> silence(static_cast<size_t>(rate));
    EXPECT_EQ(gatedLoudness(silence, silence, rate), -200);
}

TEST(Listen, LowMidShare) {
    const int rate = 44100;
    // A 350 Hz tone is all low mids; beside a 2 kHz tone nine times its power, a tenth.
    std::vector<float> low(static_cast<size_t>(2 * rate)), both(low.size());
    for (size_t i = 0; i < low.size(); ++i) {
        double t = double(i) / rate;
        low[i] = float(0.1 * std::sin(2 * pi * 350 * t));
        both[i] = float(low[i] + 0.3 * std::sin(2 * pi * 2000 * t));
    }
    EXPECT_NEAR(bandShareDb(low, rate, 250, 500), 0, 0.1);
    EXPECT_NEAR(bandShareDb(both, rate, 250, 500), -10, 0.2);
    EXPECT_EQ(bandShareDb(std::vector<float>(size_t(rate)), rate, 250, 500), -200);
}

}  // namespace
