// The targets the tunes are aimed at, judged over the whole set and printed as
// tables: per tune, across the set, and against a real soundtrack.
#pragma once

#include "measures.h"
#include "modfile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace compose {

struct TuneFigures {
    std::string name;
    bool rendered = false, readable = false;
    double innerSilence = 0;  // seconds, after the first and before the last three
    SoundFeatures sound;
    ModFile module;
    Playing playing;
};

// Prints every figure and a line per target; returns how many targets were
// missed. With no real modules the distance is reported as skipped, with `realNote`.
int reportTargets(const std::vector<TuneFigures>& tunes, const std::vector<TuneFigures>& real,
                  const std::string& realNote, FILE* out);

// The pitch of every pitched sample each tune plays, for finding the one out of tune.
void reportSampleTuning(const std::vector<TuneFigures>& tunes, FILE* out);

}  // namespace compose
