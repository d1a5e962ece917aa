// The check's measures on sounds and samples whose figures are known by hand.
#include "measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace compose;

namespace {

constexpr double pi = 3.14159265358979323846;

ModSample tone(double cycle, size_t length, double drop = 0) {
    ModSample s;
    double phase = 0;
    for (size_t i = 0; i < length; ++i) {
        s.data.push_back(float(0.8 * std::sin(phase)));
        phase += 2 * pi / (cycle * (1 + drop * double(i) / double(length)));
    }
    return s;
}

TEST(Measures, CycleLengthOfSteadyTonesAndNoneOfOthers) {
    ModSample loopedPulse;
    for (int i = 0; i < 32; ++i) loopedPulse.data.push_back(i < 8 ? 0.7f : -0.3f);
    loopedPulse.loopLength = 32;
    ModSample noise;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 20000; ++i) noise.data.push_back(u(rng));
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
            EXPECT_NEAR(cycles, std::round(cycles), 0.002 * std::round(cycles)) << c.what;
            EXPECT_GE(std::round(cycles), 1) << c.what;
        }
    }
}

TEST(Measures, CentsOffPitch) {
    EXPECT_NEAR(centsOffPitch(440), 0, 1e-9);
    EXPECT_NEAR(centsOffPitch(261.6256), 0, 0.01);           // middle C
    EXPECT_NEAR(centsOffPitch(440 * std::exp2(0.3 / 12)), 30, 1e-6);
    EXPECT_NEAR(centsOffPitch(440 * std::exp2(-0.2 / 12)), -20, 1e-6);
}

// A 32-point cycle at period 428 sounds 17.6 cents under C; each step of MOD
// finetune raises it an eighth of a semitone.
TEST(Measures, ModNotesHearPeriodAndFinetune) {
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
        f.patterns.push_back(std::vector<ModCell>(4));
        f.patternRows.push_back(4);
        f.patterns[0][0].period = 428;
        f.patterns[0][0].note = 37;
        f.patterns[0][0].instrument = 1;
        f.patterns[0][2].period = 428;  // the sample of the note before
        f.patterns[0][2].note = 37;
        Playing p = judgePlaying(f, {{0, 0}, {0, 1}, {0, 2}, {0, 3}});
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
    EXPECT_NEAR(loudnessSwingDb(x, rate), 6.02, 0.05);

    std::fill(x.begin() + 5 * rate, x.begin() + 6 * rate + 500, 0.0f);
    std::fill(x.end() - 4 * rate, x.end(), 0.0f);
    EXPECT_NEAR(longestSilence(x, rate, 1.0, 27.0), 1.5, 0.02);
    EXPECT_NEAR(longestSilence(x, rate, 0.0, 30.0), 4.0, 0.02);
}

TEST(Measures, PitchProfileDistanceIgnoresTheKey) {
    std::vector<double> major = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
    std::vector<double> inD(12), flat(12, 1.0);
    for (size_t i = 0; i < 12; ++i) inD[(i + 2) % 12] = major[i];
    EXPECT_NEAR(pitchProfileDistance(major, inD), 0, 1e-12);
    EXPECT_GT(pitchProfileDistance(major, flat), 1.0);
}

}  // namespace
