// Judges written melodies against the chords and bass under them, beat by
// beat, as a player reading the sheet would hear them.
#include "harmony.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

namespace compose {

namespace {

// Maps any semitone count, negative ones too, onto 0..11: fold(-1) is 11 and fold(14) is 2.
int fold(int pc) { return ((pc % 12) + 12) % 12; }

// A linear search that returns the first entry with the name, or nullptr when there is none.
// Callers treat nullptr as the part lacking that material.
template <class T>
const T* named(const std::vector<T>& list, const std::string& name) {
    for (const T& t : list)
        if (t.name == name) return &t;
    return nullptr;
}

const char* noteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Counts semitones above the tonic: the degree plus seven per octave goes through the mode's
// scale, then the accidental shifts the result.
int pitchOf(const SheetNote& n, Mode mode) { return modeSemitones(mode, n.degree + 7 * n.octave) + n.accidental; }

// A progression bar holds one or two chords. Rows in the first half of the bar take the first
// chord, and the rest take the second, or the only one. The bar index wraps, so a part longer than
// its progression repeats it. With rpb 16, row 8 has half 1.
const SheetChord& chordAt(const Progression& prog, int barInPart, int rowInBar, int rpb) {
    const auto& bar = prog.bars[size_t(barInPart) % prog.bars.size()];
    int half = rowInBar * 2 >= rpb ? 1 : 0;
    return bar[size_t(std::min<int>(half, int(bar.size()) - 1))];
}

// The bass note sounding at a row of its figure, as semitones above the tonic; -1 if none.
int bassAt(const Figure& f, const Progression& prog, int barInPart, int row, int rpb, Mode mode) {
    const std::string& line = f.bars[size_t(barInPart) % f.bars.size()];
    // Walks back from the row to the last written character. A digit sounds a note, built on the
    // chord at the digit's own row, '-' holds the note before it, and any other character means
    // silence. Reaching the bar's start without a digit also means silence.
    for (int r = row; r >= 0; --r) {
        char c = line[size_t(r)];
        if (c >= '0' && c <= '9') return fold(chordAt(prog, barInPart, r, rpb).root + figureSemitones(c, chordAt(prog, barInPart, r, rpb), mode));
        if (c != '-') return -1;
    }
    return -1;
}

}  // namespace

int figureSemitones(char c, const SheetChord& chord, Mode mode) {
    // '3', '5' and '7' read the chord's own tones when it has them, so minor or altered chords
    // shape the figure. The fallbacks are major-triad values.
    auto tone = [&](size_t i, int fallback) { return i < chord.tones.size() ? chord.tones[i] : fallback; };
    // Scale steps above the chord root where the root is in the mode.
    auto step = [&](int n, int fallback) {
        // Finds the mode degree whose pitch class is the chord root and measures n scale steps up
        // from it. A root outside the mode gets the fixed fallback interval.
        for (int d = 0; d < 7; ++d)
            if (fold(modeSemitones(mode, d)) == fold(chord.root))
                return fold(modeSemitones(mode, d + n) - modeSemitones(mode, d));
        return fallback;
    };
    switch (c) {
    // '0' and '8' are the root an octave down and up, and '9' is the ninth. Unknown characters
    // give the root.
    case '0': return -12;
    case '1': return 0;
    case '2': return step(1, 2);
    case '3': return tone(1, 4);
    case '4': return step(3, 5);
    case '5': return tone(2, 7);
    case '6': return step(5, 9);
    // '7' uses a fourth chord tone only when it lies within the octave; otherwise it uses the
    // scale's seventh above the root.
    case '7': return chord.tones.size() > 3 && chord.tones[3] < 12 ? chord.tones[3] : step(6, 10);
    case '8': return 12;
    case '9': return 12 + step(1, 2);
    default: return 0;
    }
}

bool chordTone(int pc, const SheetChord& chord) {
    // Compares pitch classes relative to the root, so a tone written past the octave, such as 14
    // for a ninth, still matches.
    int rel = fold(pc - chord.root);
    for (int t : chord.tones)
        if (fold(t) == rel) return true;
    return false;
}

HarmonyReport checkHarmony(const Sheet& sheet) {
    HarmonyReport out;
    const int rpb = sheet.rowsPerBar();
    // Holds the warnings already given, keyed by melody line, note index, chord root and chord
    // size. A note repeated over the same chord in later passes or parts still counts as a clash
    // but warns only once.
    std::set<std::tuple<int, size_t, int, int>> told;
    for (const FormEntry& e : sheet.form) {
        const Part& p = sheet.parts[size_t(e.part)];
        const Progression* prog = named(sheet.progressions, p.chords);
        const Figure* bass = named(sheet.basses, p.bass);
        // Role 0 is the lead and role 1 the counter melody. Only the lead adds to the beat and
        // clash counts.
        for (int role = 0; role < 2; ++role) {
            const bool isLead = role == 0;
            const Melody* m = named(sheet.melodies, isLead ? p.lead : p.counter);
            if (!m || m->notes.empty() || !prog) continue;
            const int rows = p.bars * rpb;
            // The notes as they fall across the part, pass after pass.
            struct Placed { const SheetNote* n; size_t index; int row, len; };
            std::vector<Placed> placed;
            // A melody shorter than the part repeats: pass k shifts every note by k times the
            // melody's rows, and the lengths are clipped at the part's end. A 32-row melody in a
            // 64-row part is placed twice.
            for (int pass = 0; pass * m->rows < rows; ++pass)
                for (size_t i = 0; i < m->notes.size(); ++i) {
                    const SheetNote& n = m->notes[i];
                    int row = pass * m->rows + n.row;
                    if (row >= rows) break;
                    placed.push_back({&n, i, row, std::min(n.len, rows - row)});
                }
            for (size_t k = 0; k < placed.size(); ++k) {
                const Placed& a = placed[k];
                if (a.n->rest) continue;
                int pitch = pitchOf(*a.n, sheet.mode);
                const Placed* next = k + 1 < placed.size() && !placed[k + 1].n->rest ? &placed[k + 1] : nullptr;
                // Rounds the start up to a multiple of four, the first beat the note sounds on. A
                // note at row 5 is first judged at row 8, and one at row 4 at row 4. A note lying
                // wholly between beats is never judged.
                int firstBeat = (a.row + 3) / 4 * 4;
                for (int beat = firstBeat; beat < a.row + a.len; beat += 4) {
                    int bar = beat / rpb, inBar = beat % rpb;
                    const SheetChord& chord = chordAt(*prog, bar, inBar, rpb);
                    if (isLead) ++out.beats;
                    bool fine = chordTone(pitch, chord);
                    if (fine && bass) {
                        // A chord tone may still grind a tritone over a passing bass note.
                        int b = bassAt(*bass, *prog, bar, inBar, rpb, sheet.mode);
                        fine = b < 0 || fold(pitch - b) != 6 || chordTone(b, chord);
                    }
                    // A non-chord tone passes when it moves by one or two semitones to the next
                    // sounding note. It must also either last at most two rows or land on that
                    // note, a tone of the chord there, within three rows of the beat.
                    if (!fine && next) {
                        int step = std::abs(pitchOf(*next->n, sheet.mode) - pitch);
                        bool stepwise = step >= 1 && step <= 2;
                        const SheetChord& then = chordAt(*prog, next->row / rpb, next->row % rpb, rpb);
                        bool passing = a.len <= 2 && stepwise;
                        bool resolves = stepwise && next->row <= beat + 3 && chordTone(pitchOf(*next->n, sheet.mode), then);
                        fine = passing || resolves;
                    }
                    if (fine) continue;
                    if (isLead) ++out.clashes;
                    if (!told.insert({m->line, a.index, chord.root, int(chord.tones.size())}).second) continue;
                    // Pitch classes here are relative to the tonic, so adding sheet.key names them
                    // in the real key.
                    int rel = fold(chord.root + sheet.key);
                    out.warnings.push_back("line " + std::to_string(m->line) + ": melody " + m->name + ", note " +
                                           std::to_string(a.index + 1) + " (" + noteNames[fold(pitch + sheet.key)] +
                                           ") clashes with the chord on " + noteNames[rel] + " in bar " +
                                           std::to_string(bar + 1) + " of part " + p.name);
                }
            }
        }
    }
    return out;
}

}  // namespace compose
