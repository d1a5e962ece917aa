// The figures the check judges tunes by: from the sound (silences, loudness
// swing, groove, timbre, pitch profile) and from the module data (tuning,
// kinds of effects, sample waveforms). Rendering is left to the caller.
#pragma once

#include "modfile.h"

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

}  // namespace compose
