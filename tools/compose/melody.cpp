// The lead: motifs, phrases built from them over the chords, the breakdown's
// slow line, and the echo that follows the lead on a spare channel.
#include "composer_impl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace compose::detail {

// Searches up to four scale steps away in direction dir (1 up, -1 down) for a chord tone and
// returns the first one found, or the step itself if none is found. For example, with the chord on
// degree 0 and step 4, going up: 5 and 6 are not chord tones but 7 is, so it returns 7.
int Composer::chordToneFrom(int step, int dir, const Chord& c) const {
    for (int d = 1; d <= 4; ++d)
        if (isChordTone(step + d * dir, c)) return step + d * dir;
    return step;
}

// Tries the step itself first, then the step below before the step above at each distance, so a
// tie resolves downward. For example, with the chord on degree 0 and step 3, the loop reaches
// distance 1, finds 2 first, and returns 2 rather than 4.
int Composer::snapToChord(int step, const Chord& c) const {
    for (int d = 0; d < 4; ++d) {
        if (isChordTone(step - d, c)) return step - d;
        if (isChordTone(step + d, c)) return step + d;
    }
    return step;
}

bool Composer::isChordTone(int step, const Chord& c) const {
    // Steps are scale degrees, so the root, third and fifth of the triad on c.degree sit 0, 2 and
    // 4 steps above it. floorMod keeps negative steps right: step -1 over degree 0 gives 6, which
    // is not a chord tone.
    int m = floorMod(step - c.degree, 7);
    return m == 0 || m == 2 || m == 4;
}

// Builds one bar of rhythm and contour. Each beat draws a cell of onsets, and the offsets are row
// numbers within that beat. Each note then gets a move in scale steps relative to the note before
// it.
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
            // Density raises the weights of the two-note cell and the four-note cell, so the bar
            // gets busier.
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
        // Each note lasts until the next onset, and the last note lasts until the end of the bar.
        // For example, onsets {0,2,8} in a 16-row bar give lengths 2, 6 and 8.
        int next = i + 1 < onsets.size() ? onsets[i + 1] : rowsPerBar;
        int len = next - onsets[i];
        int delta = 0;
        // The first note keeps delta 0, so the motif begins on whatever step the phrase is
        // currently at.
        if (i > 0) {
            // Mostly steps; a leap is followed by a step back.
            if (std::abs(prevDelta) >= 3) {
                delta = prevDelta > 0 ? -1 : 1;
            } else {
                // Six of the twelve entries are single steps. Leaps of 3 can go either way, but
                // the only leap of 4 goes up.
                static const int moves[] = {-1, 1, -1, 1, -2, 2, 0, 3, -3, 1, -1, 4};
                delta = moves[rng.below(12)];
            }
        }
        prevDelta = delta;
        m.push_back({onsets[i], len, delta});
    }
    return m;
}

// Lays out a phrase in groups of four bars. The first bar states the motif, the second repeats it
// shifted by seqShift, the third plays the varied motif, and the fourth plays the motif cut short
// before a cadence note. Notes are scale steps relative to the tonic, and their rows are absolute.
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
        // Bars 1 to 3 of a group all start from where the group's first bar ended, not from where
        // the bar just before them ended.
        int s = step;
        if (bar % 4 == 1) s += seqShift;
        // From the second group onward, the line restarts on the chord tone nearest the centre, so
        // it does not drift.
        if (bar % 4 == 0 && bar > 0) s = snapToChord(center, c);
        for (size_t i = 0; i < m.size(); ++i) {
            const MotifNote& mn = m[i];
            if (cadence && mn.onset >= cadenceRow) break;
            s += mn.delta;
            // A move that would go past the range is turned back and taken one step further. With
            // centre 0, s at 5 and delta +2, the move gives 7, which is above 6, so s becomes 7 -
            // 5 = 2.
            if (s > center + 6) s -= 2 * std::abs(mn.delta) + 1;
            if (s < center - 5) s += 2 * std::abs(mn.delta) + 1;
            int len = mn.len;
            // In the cadence bar, the note before the cut is shortened so that it ends exactly at
            // cadenceRow.
            if (cadence && i + 1 < m.size() && m[i + 1].onset >= cadenceRow) len = cadenceRow - mn.onset;
            // Notes on the beat and long notes land on chord tones. Short notes off the beat may
            // pass between them.
            if (mn.onset % 4 == 0 || len >= 4) s = snapToChord(s, c);
            out.push_back({b * rowsPerBar + mn.onset, len, s});
        }
        if (cadence) {
            bool full = finalCadence && bar == bars - 1;
            // A full cadence lands on the tonic (a multiple of 7) within three steps of s. For
            // example, s = 5 gives 7 * floorDiv(8, 7) = 7, and s = 3 gives 0. If that tonic is not
            // in the chord, the nearest chord tone is used instead.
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
    // sectionBars and sectionIndex are read at the first bar of each run of bars, and b then jumps
    // past the whole run.
    for (int b = 0; b < bars;) {
        Section s = sections[b];
        int n = sectionBars[b];
        int idx = sectionIndex[b];
        std::vector<Note> ph;
        if (s == verse) {
            ph = phrase(motifA, b, n, true, center, idx > 0 ? &motifC : nullptr);
        } else if (s == chorus) {
            // A chorus sits two steps above the centre, and three from the third chorus on.
            ph = phrase(motifB, b, n, true, center + 2 + (idx >= 2 ? 1 : 0));
        } else if (s == breakdown) {
            // Two long chord tones a bar, the line rising for two bars and
            // falling for two, so the breakdown sings slowly over its chords.
            int step = snapToChord(center, chords[b]);
            int dir = 1;
            for (int bar = 0; bar < n; ++bar) {
                const Chord& c = chords[b + bar];
                int up = chordToneFrom(step, 1, c), down = chordToneFrom(step, -1, c);
                // Takes the closer of the chord tones above and below. On a tie it follows the
                // current direction: from step 2 over a chord on degree 0, both 4 and 0 are two
                // steps away, so rising gives 4.
                int first = (up - step < step - down || (up - step == step - down && dir > 0)) ? up : down;
                if (first > center + 5) first = down;
                if (first < center - 4) first = up;
                int second = chordToneFrom(first, dir, c);
                if (second > center + 5 || second < center - 4) second = chordToneFrom(first, -dir, c);
                int row0 = (b + bar) * rowsPerBar;
                ph.push_back({row0, cadenceRow, first});
                ph.push_back({row0 + cadenceRow, rowsPerBar - cadenceRow, second});
                step = second;
                // The direction flips after every second bar, so the line rises for two bars and
                // falls for two.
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
        // Each note is cut short where the next note begins. If two notes share a row, the first
        // one sorted gets length 0 and is dropped.
        int len = std::min(n.len, next - n.row);
        if (len <= 0) continue;
        const Chord& c = chords[n.row / rowsPerBar];
        int midi = tonic + semis(n.step);
        // Over a chord with raised set, the seventh degree (step mod 7 equal to 6) is sharpened by
        // a semitone.
        if (c.raised && floorMod(n.step, 7) == 6) ++midi;
        // A slide needs the previous note to end exactly on this row and to be within three
        // semitones, and it happens only on a traits.porta percent chance.
        bool slide = prevEnd == n.row && prevMidi > 0 && std::abs(midi - prevMidi) <= 3 &&
                     rng.below(100) < traits.porta;
        if (slide) {
            // The instrument restores the volume a decaying note slid away.
            Cell& cell = at(n.row, chLead);
            cell.note = uint8_t(trackerNote(lead, midi + liftAt(n.row)));
            cell.instrument = lead;
            // Effect 3 (tone portamento) makes the player glide to the written note instead of
            // restarting it. The speed is 0x18, 0x20, 0x28 or 0x30.
            effect(n.row, chLead, 0x3, 0x18 + 8 * rng.below(4));
        } else {
            note(n.row, chLead, lead, midi);
        }
        bool staccato = len <= 2 ? rng.below(100) < traits.staccato : false;
        // A staccato note sounds for one row and is then cut.
        int sounding = staccato ? 1 : len;
        if (len >= 6 && traits.vibrato) {
            int speed = 4 + rng.below(3);
            // The vibrato starts on the note's fourth row. Its speed (4 to 6) goes in the high
            // nibble and the depth from traits.vibrato in the low nibble.
            for (int r = n.row + 3; r < n.row + len; ++r) effect(r, chLead, 0x4, (speed << 4) | traits.vibrato);
            // Long notes fade a little in their second half, still vibrating,
            // by about a quarter of their volume whatever the speed.
            if (len >= 8) {
                int from = n.row + len / 2, rows = n.row + len - from;
                // Effect 6 with 01 slides the volume down by 1 on each tick after the first, which
                // is speed - 1 per row. The number of rows is chosen so the total fall is near 12.
                // At speed 4 there are 4 rows of 3, and at speed 6 there are 2 rows of 5. The rows
                // are spread evenly over the second half of the note.
                int slides = std::clamp(12 / (song.speed - 1), 1, rows);
                for (int k = 0; k < slides; ++k) effect(from + k * rows / slides, chLead, 0x6, 0x01);
            }
        }
        // A cut is written only when the note would otherwise ring into a gap before the next
        // note.
        if (sounding < next - n.row) cut(n.row + sounding, chLead);
        prevEnd = n.row + sounding;
        prevMidi = midi;

        // In the chorus a second voice doubles the long notes a third below.
        if (chCounter >= 0 && sections[n.row / rowsPerBar] == chorus && len >= 4) {
            // Two scale steps below the lead note. It drops another octave unless the style is
            // ambient.
            int cm = tonic + semis(n.step - 2) - 12 * (hints.style != Style::ambient);
            if (c.raised && floorMod(n.step - 2, 7) == 6) ++cm;
            note(n.row, chCounter, counter, cm, 22);
            // The counter note is cut where its length ends if a gap follows, or after the song's
            // last note, because otherwise nothing would stop it.
            if (len < next - n.row || i + 1 == all.size()) cut(n.row + len, chCounter);
        }
    }
}

// Copies the lead's cells echoDelay rows later onto chEcho. When mod is set, it copies only into
// breakdown bars and writes to chArp. Intro bars are skipped, and so are outro bars from the third
// onward.
void Composer::writeEcho() {
    int delay = traits.echoDelay;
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
        // Empty lead cells are skipped, so anything already on the target channel stays.
        if (src.note == 0 && src.effect == 0 && src.param == 0) continue;
        if (mod) {
            // The note gets effect C, which sets its volume, at a level scaled from 22 times the
            // lead's presence. A volume command on the lead becomes C00 on the target, which
            // silences the echo there.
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
            // The whole cell is copied, effects included. Notes are given the lead instrument and
            // a volume column of 20 times its presence.
            dst = src;
            if (src.note && src.note != noteOff) {
                dst.instrument = lead;
                dst.volume = int8_t(std::lround(20 * presence[lead]));
            }
        }
    }
}

}  // namespace compose::detail
