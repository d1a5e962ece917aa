// What a written melody does against its chords: chord tones, passing and
// neighbour notes, tensions that resolve, and clashes the composer warns of.
#pragma once

#include "sheet.h"

#include <string>
#include <vector>

namespace compose {

// A bass or arp figure's character as semitones above the chord's root.
int figureSemitones(char c, const SheetChord& chord, Mode mode);

// True when a pitch class (semitones above the tonic) is one of the chord's tones.
bool chordTone(int pc, const SheetChord& chord);

struct HarmonyReport {
    int beats = 0;    // beats on which a written lead note sounds
    int clashes = 0;  // of them, beats with an unresolved clash
    std::vector<std::string> warnings;  // "line N: ..." once per note and chord
};

// Walks the form and judges every written lead and counter melody beat by beat.
HarmonyReport checkHarmony(const Sheet& sheet);

}  // namespace compose
