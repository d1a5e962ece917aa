// The targets the tunes are aimed at, judged over the whole set and printed as
// tables: per tune, across the set, and against a real soundtrack.
#pragma once

#include "measures.h"
#include "modfile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace compose {

// What a listener follows, per tune.
struct Listening {
    bool measured = false;
    bool guessedRoles = false;
    std::string note;  // how roles and beats were found, or why nothing was measured
    int rowsPerBeat = 4, leadChannel = -1, bassChannel = -1;
    LeadFigures lead;
    std::vector<std::string> clashes;  // the first few, with their time, bar, note and chord
    double leadVsRestDb = 0;   // K-weighted, gated: the lead alone against the rest alone
    double drumsVsMixDb = 0;   // K-weighted, gated: the drum channels alone against the whole mix
    bool drumsKnown = false;
    double lowMidDb = 0;       // 250 to 500 Hz against 50 Hz to 10 kHz
    double hookLiftDb = 0;     // a section with the hook against the one before it (median)
    bool hookLiftKnown = false;
    double deepestDropDb = 0;  // a section below the one before it, at most
    double belowVerseDb = 0;   // a section without the hook below the verses' median level, at most
    bool belowVerseKnown = false;
    double dc[2] = {};         // mean of each channel over the tune, full scale 1
    double worstOffCentre = 0;
    std::string worstSample;
    double ringSeconds = 0;    // sound past the last row that writes a note, an off or a cut
    std::string form;          // "" when the sections are not known
    std::string ending;
    EndingFacts endingFacts;
    std::vector<std::string> closingFigures;  // distinct drum fills that close sections
};

struct TuneFigures {
    std::string name;
    bool rendered = false, readable = false;
    double innerSilence = 0;  // seconds, after the first and before the last three
    SoundFeatures sound;
    ModFile module;
    Playing playing;
    Listening listening;
};

// Prints every figure and a line per target; returns how many targets were
// missed. With no real modules the distance is reported as skipped, with `realNote`.
// The distance's margin is a listener's target: missed, it counts in `marginMissed`.
int reportTargets(const std::vector<TuneFigures>& tunes, const std::vector<TuneFigures>& real,
                  const std::string& realNote, FILE* out, int* marginMissed = nullptr);

// Prints what a listener follows, per tune and across the set, beside real
// modules measured the same way, and a line per target; returns how many were missed.
int reportListening(const std::vector<TuneFigures>& tunes, const std::vector<TuneFigures>& real, FILE* out);

// The pitch of every pitched sample each tune plays, for finding the one out of tune.
void reportSampleTuning(const std::vector<TuneFigures>& tunes, FILE* out);

}  // namespace compose
