// The check's measures and its module reader, on sounds, samples and files made by hand.
#include "measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace compose;

namespace {

constexpr double pi = 3.14159265358979323846;

// Builds a sine at amplitude 0.8 whose period starts at cycle samples and, when drop is nonzero,
// lengthens linearly to cycle * (1 + drop) by the end; drop 1.0 doubles the period, so the pitch
// falls by half.
ModSample tone(double cycle, size_t length, double drop = 0) {
    ModSample s;
    double phase = 0;
    for (size_t i = 0; i < length; ++i) {
        s.data.push_back(float(0.8 * std::sin(phase)));
        // Each step adds 2π over the period at that moment; with cycle 40 and drop 1.0 the period
        // is 60 samples halfway through.
        phase += 2 * pi / (cycle * (1 + drop * double(i) / double(length)));
    }
    return s;
}

TEST(Measures, CycleLengthOfSteadyTonesAndNoneOfOthers) {
    ModSample loopedPulse;
    // Eight samples at 0.7 and twenty-four at -0.3 make one 32-sample cycle; loopLength 32 lets
    // the measure read the whole sample as its loop.
    for (int i = 0; i < 32; ++i) loopedPulse.data.push_back(i < 8 ? 0.7f : -0.3f);
    loopedPulse.loopLength = 32;
    ModSample noise;
    // The fixed seed makes the noise the same on every run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 20000; ++i) noise.data.push_back(u(rng));
    // A cycle of 0 marks a sample for which cycleLength must report nothing.
    struct Case { const char* what; ModSample sample; double cycle; };
    const Case cases[] = {
        {"sine of a fractional cycle", tone(37.3, 20000), 37.3},
        {"low sine", tone(301.7, 30000), 301.7},
        {"single-cycle pulse played through its loop", loopedPulse, 32},
        {"noise", noise, 0},
        {"a drum whose pitch drops by half", tone(40, 20000, 1.0), 0},
        {"too short to measure", tone(37.3, 500), 0},
    };
    for (const Case& c : cases) {
        double got = cycleLength(c.sample);
        if (c.cycle == 0) {
            EXPECT_EQ(got, 0) << c.what;
        } else {
            // Whole multiples of the cycle give the same cents.
            double cycles = got / c.cycle;
            // The allowed error grows with the multiple, so the ratio error stays within 0.2%,
            // about 3.5 cents.
            EXPECT_NEAR(cycles, std::round(cycles), 0.002 * std::round(cycles)) << c.what;
            // A reading under half a cycle would round to 0 and fail here.
            EXPECT_GE(std::round(cycles), 1) << c.what;
        }
    }
}

TEST(Measures, CentsOffPitch) {
    EXPECT_NEAR(centsOffPitch(440), 0, 1e-9);
    EXPECT_NEAR(centsOffPitch(261.6256), 0, 0.01);           // middle C
    // 0.3 of a semitone above A is 30 cents sharp of A; 0.2 below is 20 cents flat, so the sign
    // follows the side of the nearest note.
    EXPECT_NEAR(centsOffPitch(440 * std::exp2(0.3 / 12)), 30, 1e-6);
    EXPECT_NEAR(centsOffPitch(440 * std::exp2(-0.2 / 12)), -20, 1e-6);
}

// A 32-point cycle at period 428 sounds 17.6 cents under C; each step of MOD
// finetune raises it an eighth of a semitone.
TEST(Measures, ModNotesHearPeriodAndFinetune) {
    // Each finetune step adds 12.5 cents: -17.6 + 12.5 = -5.1, + 12.5 again = 7.4, and -17.6 -
    // 12.5 = -30.1.
    const struct { int finetune; double cents; } cases[] = {{0, -17.6}, {1, -5.1}, {2, 7.4}, {-1, -30.1}};
    for (const auto& c : cases) {
        ModFile f;
        f.channels = 1;
        ModSample s;
        for (int i = 0; i < 32; ++i) s.data.push_back(float(std::sin(2 * pi * i / 32)));
        s.loopLength = 32;
        s.finetune = c.finetune;
        f.samples.push_back(s);
        f.instruments.push_back({{0}, {}});
        // With one channel the four cells are four rows.
        f.patterns.push_back(std::vector<ModCell>(4));
        f.patternRows.push_back(4);
        f.patterns[0][0].period = 428;
        f.patterns[0][0].note = 37;
        f.patterns[0][0].instrument = 1;
        // This cell names no instrument, so its pitch can only come from the sample set in row 0.
        f.patterns[0][2].period = 428;  // the sample of the note before
        f.patterns[0][2].note = 37;
        Playing p = judgePlaying(f, {{0, 0}, {0, 1}, {0, 2}, {0, 3}});
        // Rows 1 and 3 are empty, so only the notes in rows 0 and 2 count.
        EXPECT_EQ(p.pitchedNotes, 2) << c.finetune;
        EXPECT_NEAR(p.meanCents, c.cents, 0.2) << c.finetune;
    }
}

TEST(Measures, LoudnessSwingAndSilences) {
    const int rate = 1000;
    std::vector<float> x;
    // Ten 3 s windows: five at full level, five at half (6 dB down).
    for (int w = 0; w < 10; ++w)
        for (int i = 0; i < 3 * rate; ++i) x.push_back(float((w % 2 ? 0.5 : 1.0) * std::sin(0.3 * i)));
    // Halving the amplitude is 20 * log10(2) = 6.02 dB.
    EXPECT_NEAR(loudnessSwingDb(x, rate), 6.02, 0.05);

    // Zeroes 5.0 s to 6.5 s: a 1.5 s gap inside the 1 s to 27 s window.
    std::fill(x.begin() + 5 * rate, x.begin() + 6 * rate + 500, 0.0f);
    // The last 4 s (26 s to 30 s) go silent; only 1 s of it falls before 27 s, so the first query
    // still finds 1.5 s and the full-length query finds 4 s.
    std::fill(x.end() - 4 * rate, x.end(), 0.0f);
    EXPECT_NEAR(longestSilence(x, rate, 1.0, 27.0), 1.5, 0.02);
    EXPECT_NEAR(longestSilence(x, rate, 0.0, 30.0), 4.0, 0.02);
}

TEST(Measures, PitchProfileDistanceIgnoresTheKey) {
    std::vector<double> major = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
    std::vector<double> inD(12), flat(12, 1.0);
    // inD is the same profile moved up two pitch classes, so a key-blind distance must be zero.
    for (size_t i = 0; i < 12; ++i) inD[(i + 2) % 12] = major[i];
    EXPECT_NEAR(pitchProfileDistance(major, inD), 0, 1e-12);
    // A flat profile has no shape to match, so it lies far from the major one.
    EXPECT_GT(pitchProfileDistance(major, flat), 1.0);
}

}  // namespace

namespace {

// Appends little- or big-endian integers; text zero-pads to width or cuts a longer string.
struct Bytes {
    std::vector<uint8_t> v;
    void u8(int x) { v.push_back(uint8_t(x)); }
    void le16(int x) { u8(x); u8(x >> 8); }
    void le32(uint32_t x) { le16(int(x & 0xFFFF)); le16(int(x >> 16)); }
    void be16(int x) { u8(x >> 8); u8(x); }
    void text(const char* s, size_t width) {
        for (size_t i = 0; i < width; ++i) u8(i < std::strlen(s) ? s[i] : 0);
    }
};

// One pattern of 64 rows, a note with sample 1 and effect E93 in row 0; sample 1
// holds eight bytes with finetune -2 and a loop over its last four.
std::vector<uint8_t> tinyMod() {
    // Lays out a 20-byte title, 31 sample headers of 30 bytes, order count, restart byte, 128
    // orders, the tag, 64 × 4 four-byte cells and the sample bytes.
    Bytes b;
    b.text("tiny", 20);
    for (int i = 0; i < 31; ++i) {
        b.text(i ? "" : "lead", 22);
        // Lengths and loops count 16-bit words: 4 words make 8 bytes, and loop start 2 and loop
        // length 2 cover bytes 4 to 7; the nibble 0xE is finetune -2 and empty slots get loop
        // length 1.
        b.be16(i ? 0 : 4);
        b.u8(i ? 0 : 0xE);
        b.u8(64);
        b.be16(i ? 0 : 2);
        b.be16(i ? 1 : 2);
    }
    b.u8(1);
    b.u8(127);
    for (int i = 0; i < 128; ++i) b.u8(0);
    b.text("M.K.", 4);
    for (int i = 0; i < 64 * 4; ++i) {
        bool note = i == 0;
        b.u8(note ? 0x01 : 0);  // period 0x1AC = 428
        b.u8(note ? 0xAC : 0);
        b.u8(note ? 0x1E : 0);  // sample 1, effect E
        b.u8(note ? 0x93 : 0);
    }
    // Byte -64 read as a signed byte over 128 gives the -0.5 checked below.
    for (int x : {0, 0, 64, -64, 32, -32, 16, -16}) b.u8(x);
    return b.v;
}

// Two channels, one pattern of two rows: a packed note on channel 0 and an
// unpacked one on channel 1; instrument 1 maps every note to its second
// sample, 16-bit and delta-coded.
std::vector<uint8_t> tinyXm() {
    Bytes b;
    b.text("Extended Module: ", 17);
    b.text("tiny", 20);
    b.u8(0x1A);
    b.text("hand", 20);
    b.le16(0x104);
    b.le32(20 + 256);
    // Song length 1, restart 0, 2 channels, 1 pattern, 1 instrument, flags 1, tempo 6, bpm 125.
    b.le16(1); b.le16(0); b.le16(2); b.le16(1); b.le16(1); b.le16(1); b.le16(6); b.le16(125);
    for (int i = 0; i < 256; ++i) b.u8(0);
    Bytes pat;
    // Flags mark note, instrument, effect and param but no volume: note 49, instrument 1, effect
    // 0xE with param 0xD2.
    pat.u8(0x80 | 1 | 2 | 8 | 16); pat.u8(49); pat.u8(1); pat.u8(0xE); pat.u8(0xD2);
    // An unpacked cell gives all five fields in order: note 61, instrument 1, volume byte 0x20,
    // effect 27, param 0x33.
    pat.u8(61); pat.u8(1); pat.u8(0x20); pat.u8(27); pat.u8(0x33);
    // Row 1 holds two empty packed cells.
    pat.u8(0x80); pat.u8(0x80);
    b.le32(9); b.u8(0); b.le16(2); b.le16(int(pat.v.size()));
    b.v.insert(b.v.end(), pat.v.begin(), pat.v.end());
    // An instrument header of 263 bytes with two samples of 40-byte headers; the 96-byte map sends
    // every note to sample 1, the second.
    b.le32(263);
    b.text("inst", 22);
    b.u8(0);
    b.le16(2);
    b.le32(40);
    for (int i = 0; i < 96; ++i) b.u8(1);
    while (b.v.size() < 60 + 276 + 9 + pat.v.size() + 263) b.u8(0);
    for (int s = 0; s < 2; ++s) {
        // Byte lengths 2 and 6: the second sample holds three 16-bit values; 0x10 in the flags
        // byte marks 16-bit data and 12 is its relative note.
        b.le32(s ? 6 : 2); b.le32(0); b.le32(0);
        b.u8(64); b.u8(s ? uint8_t(-16) : 0); b.u8(s ? 16 : 0); b.u8(128); b.u8(s ? 12 : 0); b.u8(0);
        b.text(s ? "pad" : "unused", 22);
    }
    b.u8(0); b.u8(0);
    // Deltas add up to 1000, 2000, -1000.
    for (int d : {1000, 1000, -3000}) b.le16(d);  // 1000, 2000, -1000
    return b.v;
}

}  // namespace

TEST(ModFileReader, ReadsCellsSamplesAndMapsOfBothFormats) {
    ModFile mod;
    // Zero means the file was read.
    ASSERT_EQ(readModFile(tinyMod(), mod), 0);
    EXPECT_FALSE(mod.xm);
    EXPECT_EQ(mod.channels, 4);
    const ModCell& c = mod.cell(0, 0, 0);
    EXPECT_EQ(c.period, 428);
    EXPECT_EQ(c.instrument, 1);
    EXPECT_EQ(c.effect, 0xE);
    EXPECT_EQ(c.param, 0x93);
    const ModSample& s = mod.samples[0];
    EXPECT_EQ(s.finetune, -2);
    EXPECT_EQ(s.loopStart, 4u);
    EXPECT_EQ(s.loopLength, 4u);
    ASSERT_EQ(s.data.size(), 8u);
    // The fourth byte, -64, over 128.
    EXPECT_FLOAT_EQ(s.data[3], -0.5f);
    EXPECT_EQ(judgePlaying(mod, {{0, 0}}).effectKinds, std::vector<std::string>{"retrigger"});

    ModFile xm;
    ASSERT_EQ(readModFile(tinyXm(), xm), 0);
    EXPECT_TRUE(xm.xm);
    EXPECT_EQ(xm.channels, 2);
    EXPECT_EQ(xm.cell(0, 0, 0).note, 49);
    EXPECT_EQ(xm.cell(0, 0, 0).param, 0xD2);
    EXPECT_EQ(xm.cell(0, 0, 1).note, 61);
    EXPECT_EQ(xm.cell(0, 0, 1).effect, 27);
    EXPECT_EQ(xm.cell(0, 1, 0).note, 0);
    // The instrument's map sends note 49 to the second sample, "pad".
    int pad = xm.sampleFor(1, 49);
    ASSERT_GE(pad, 0);
    const ModSample& p = xm.samples[size_t(pad)];
    EXPECT_EQ(p.name, "pad");
    EXPECT_EQ(p.finetune, -16);
    EXPECT_EQ(p.relativeNote, 12);
    ASSERT_EQ(p.data.size(), 3u);
    // The 16-bit values come back scaled by 1/32768.
    EXPECT_NEAR(p.data[1] * 32768, 2000, 0.5);
    EXPECT_NEAR(p.data[2] * 32768, -1000, 0.5);
    Playing played = judgePlaying(xm, {{0, 0}, {0, 1}});
    EXPECT_EQ(played.notes, 2);
    EXPECT_EQ(played.effectKinds, (std::vector<std::string>{"note delay", "retrigger"}));
}

// A file cut anywhere is an error or a shorter tune, never a read past its end.
TEST(ModFileReader, EveryCutOfAFileIsSafe) {
    // Tries every prefix of each file, from empty to one byte short.
    for (const auto& whole : {tinyMod(), tinyXm()})
        for (size_t n = 0; n < whole.size(); ++n) {
            ModFile f;
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
            int r = readModFile(cut, f);
            EXPECT_LE(r, 0);
            // Judging whatever a cut file yields must not run off it either.
            if (r == 0) judgePlaying(f, {{0, 0}, {0, 1}});
        }
}
