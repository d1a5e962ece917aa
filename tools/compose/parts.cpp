// The accompaniment: drums with fills, bass lines, chords as arpeggios,
// broken chords or stabs, and pads.
#include "composer_impl.h"

#include <algorithm>
#include <string>

namespace compose::detail {

void Composer::writeDrums() {
    const Traits& t = traits;
    int bars = int(sections.size());
    bool soft = hints.style == Style::ambient;
    for (int b = 0; b < bars; ++b) {
        Section s = sections[b];
        int inSection = b - sectionStart[b];
        bool last = inSection == sectionBars[b] - 1;
        int row0 = b * rowsPerBar;
        std::string k = t.kick, sn = t.snare, h = t.hat;
        const std::string rest(rowsPerBar, '.');
        const std::string downbeat = "x" + rest.substr(1);
        if (rowsPerBar == 12) {
            // One, two, three: the kick on the one, soft snares on the others.
            k = downbeat;
            sn = "....x...x...";
            h = "x.x.x.x.x.x.";
        }
        if (s == intro && traits.introKind == 1 && inSection < 2) continue;
        if (s == intro) {
            if (inSection < 2) sn = rest;
            if (inSection == 0 && hints.style != Style::driving) k = downbeat;
        }
        if (s == breakdown) {
            k = inSection % 2 ? rest : downbeat;
            sn = rest;
            h = rest;
            for (int r = soft ? 8 : 0; r < rowsPerBar; r += soft ? 16 : 4) h[r] = 'x';
        }
        if (rowsPerBar == 16 && s == chorus && hints.style == Style::driving) {
            h = "x.x.x.x.x.x.x.x.";
        } else if (rowsPerBar == 16 && s == chorus && hints.style == Style::ambient) {
            k = "x.......x.......";
            sn = "........x.......";
        }
        // The first verse keeps its hats to eighths, so later sections can build.
        if (s == verse && sectionIndex[b] == 0)
            for (int r = 1; r < rowsPerBar; r += 2) h[r] = '.';
        // A chorus opens the hat on the last eighth of every other bar.
        int openRow = -1;
        if (s == chorus && inSection % 2 == 1 && !soft) h[openRow = rowsPerBar - 2] = 'x';
        if (s == outro && inSection >= 2) continue;  // the ending writes its own final hit
        bool fill = last && s != outro && s != breakdown && b + 1 < bars;
        for (int r = 0; r < rowsPerBar; ++r) {
            int row = row0 + r;
            bool accent = r % 4 == 0;
            bool isFill = fill && r >= rowsPerBar - (s == chorus ? 8 : 4);
            if (isFill) {
                int ins = (!mod && (r % 4 == 2)) ? tom : snare;
                int vol = 28 + (r - rowsPerBar + 8) * 3;
                if (mod || r % 2 == 0 || s == chorus) note(row, chSnare, ins, 60, std::min(vol, 64));
                continue;
            }
            if (k[r] == 'x') note(row, chKick, kick, 60, soft ? 44 : (mod ? 64 : 58));
            if (sn[r] == 'x') {
                bool ghost = hints.style == Style::funky && r % 4 != 0;
                if (!mod || !at(row, chSnare).note) note(row, chSnare, snare, 60, ghost ? 22 : (soft ? 34 : 56));
            }
            if (h[r] == 'x' && (!mod || !at(row, chHat).note)) {
                bool open = (hints.style == Style::driving && r % 4 == 2 && s == chorus) || r == openRow;
                int vol = accent ? 40 : 28;
                if (soft) vol -= 6;
                note(row, chHat, open ? openHat : closedHat, 60, vol);
            }
        }
        if (s == chorus && inSection == 0 && !mod) note(row0, chHat, crash, 60, 48);
    }
}

void Composer::writeBass() {
    int bars = int(sections.size());
    for (int b = 0; b < bars; ++b) {
        Section s = sections[b];
        int inSection = b - sectionStart[b];
        if (s == outro && inSection >= 2) continue;
        if (s == intro && traits.introKind == 1 && inSection < 2) continue;
        const Chord& c = chords[b];
        int root = 36 + floorMod(hints.key + c.root - 36 + 48, 12);  // C2..B2
        if (root < 38) root += 12;                                   // keep the lowest notes audible
        int oct = root + 12, fifth = root + c.fifth, third = root + c.third;
        int next = b + 1 < bars ? 36 + floorMod(hints.key + chords[b + 1].root, 12) : root;
        if (next < 38) next += 12;
        int row0 = b * rowsPerBar;
        int kind = traits.bassKind;
        if (s == chorus && kind == 5) kind = 2;
        if (s == breakdown) kind = 4;
        if (s == intro && inSection == 0 && kind != 4) kind = 5;
        struct N { int r, len, m; };
        std::vector<N> ns;
        switch (kind) {
        case 0:  // octave bounce
            for (int r = 0; r < rowsPerBar; r += 2) ns.push_back({r, 2, (r / 2) % 2 ? oct : root});
            break;
        case 1:  // driving eighths with a turn at the end of the bar
            for (int r = 0; r < rowsPerBar; r += 2) ns.push_back({r, 2, r == rowsPerBar - 4 ? fifth : r == rowsPerBar - 2 ? oct : root});
            break;
        case 2: {  // walking quarters into the next chord
            int approach = next + (rng.chance(50) ? -1 : 2);
            int second = rng.chance(50) ? third : fifth;
            if (rowsPerBar == 12) second = fifth;
            for (int m : {root, second, fifth, approach})
                if (int(ns.size()) * 4 < rowsPerBar) ns.push_back({int(ns.size()) * 4, 4, m});
            if (rowsPerBar == 12) ns.back().m = approach;
            break;
        }
        case 3: {  // syncopated funk line
            static const char* grooves[] = {"x..x..x.x.x..x.x", "x.xx..x...x.xx..", "x..x.xx...x..xx."};
            const char* g = grooves[(b / 2 + sectionIndex[b]) % 3];
            const int tones[] = {root, oct, root, root + 10, fifth, oct, root, third};
            int k = 0;
            for (int r = 0; r < rowsPerBar; ++r)
                if (g[r] == 'x') ns.push_back({r, 1, tones[k++ % 8]});
            break;
        }
        case 4:  // held roots
            ns.push_back({0, rowsPerBar - 4, root});
            ns.push_back({rowsPerBar - 4, 4, fifth});
            break;
        default:  // halves
            if (rowsPerBar == 12) {
                ns.push_back({0, 4, root});
                ns.push_back({8, 4, inSection % 2 ? fifth : oct});
            } else {
                ns.push_back({0, 8, root});
                ns.push_back({8, 8, inSection % 2 ? fifth : root});
            }
            break;
        }
        for (size_t i = 0; i < ns.size(); ++i) {
            int vol = (ns[i].r % 4 == 0) ? -1 : 48;
            note(row0 + ns[i].r, chBass, bass, ns[i].m, mod ? -1 : vol);
            int end = row0 + ns[i].r + ns[i].len;
            bool gap = i + 1 < ns.size() ? ns[i + 1].r > ns[i].r + ns[i].len : ns[i].r + ns[i].len < rowsPerBar;
            if (kind == 0 || kind == 3) {
                // Short notes: cut on the next tick rather than a whole row later.
                if (mod)
                    effect(row0 + ns[i].r, chBass, 0xE, 0xC0 | std::min(hints.style == Style::funky ? 3 : 4, song.speed - 1));
                else
                    cut(end, chBass);
            } else if (gap) {
                cut(end, chBass);
            }
        }
    }
}

void Composer::writeHarmony() {
    int bars = int(sections.size());
    for (int b = 0; b < bars; ++b) {
        Section s = sections[b];
        int inSection = b - sectionStart[b];
        if (s == outro && inSection >= 2) continue;
        const Chord& c = chords[b];
        int row0 = b * rowsPerBar;
        int root = 57 + floorMod(hints.key + c.root - 57 + 48, 12);  // A3..G#4
        int kind = traits.arpKind;
        bool echoHere = mod && s == breakdown;  // the arp channel carries the echo then
        bool waiting = s == intro && traits.introKind == 2 && inSection < 2;
        if (!echoHere && !waiting) {
            if (kind == 0) {
                // Chip chords: one note and the arpeggio effect on every row.
                int param = (std::min(c.third, 15) << 4) | std::min(c.fifth, 15);
                int step = (s == chorus) ? 4 : 8;
                if (hints.style == Style::bouncy) step = s == chorus ? 2 : 4;
                for (int r = 0; r < rowsPerBar; ++r) {
                    if (r % step == 0) note(row0 + r, chArp, arp, root);
                    effect(row0 + r, chArp, 0x0, param);
                    if (step <= 4 && r % step == step - 1 && hints.style == Style::bouncy) {
                        effect(row0 + r, chArp, 0xC, 0);  // gate the chord for bounce
                    }
                }
            } else if (kind == 1) {
                // Broken chords, up and down.
                const int shape[] = {0, 1, 2, 3, 2, 1, 2, 3};
                const int tones[] = {0, c.third, c.fifth, 12};
                int step = hints.style == Style::ambient ? 2 : (s == chorus ? 1 : 2);
                for (int r = 0; r < rowsPerBar; r += step) {
                    int k = shape[(r / step) % 8];
                    bool quiet = hints.style == Style::melancholic;
                    int vol = mod ? -1 : (r % 4 == 0 ? (quiet ? 32 : 44) : (quiet ? 24 : 34));
                    note(row0 + r, chArp, arp, root + tones[k], vol);
                }
            } else {
                // Off-beat stabs.
                int param = (std::min(c.third, 15) << 4) | std::min(c.fifth, 15);
                for (int r = 2; r < rowsPerBar; r += 4) {
                    if (s == intro && inSection < 1 && r != 2) continue;
                    note(row0 + r, chArp, arp, root);
                    effect(row0 + r, chArp, 0x0, param);
                    effect(row0 + r + 1, chArp, 0x0, param);
                    cut(row0 + r + 2, chArp);
                }
            }
        }
        if (mod) continue;
        // Pads: the third and fifth held through the bar, restruck on a new chord.
        bool padOn = s == breakdown || s == chorus || s == outro || hints.style == Style::ambient ||
                     hints.style == Style::melancholic || (s == verse && sectionIndex[b] > 0);
        if (!padOn) {
            if (b > 0 && at(row0 - rowsPerBar, chPadA).note) {
                cut(row0, chPadA);
                cut(row0, chPadB);
            }
            continue;
        }
        bool same = b > 0 && chords[b - 1].root == c.root && at((b - 1) * rowsPerBar, chPadA).note &&
                    at((b - 1) * rowsPerBar, chPadA).note != noteOff;
        if (!same || inSection == 0) {
            int base = 60 + floorMod(hints.key + c.root - 60 + 48, 12);
            // Pads carry an ambient tune, elsewhere they only fill.
            int padVolume = hints.style == Style::ambient ? 42 : 34;
            note(row0, chPadA, pad, base + c.third, padVolume);
            note(row0, chPadB, pad, base + c.fifth - 12 * (base + c.fifth > 74), padVolume - 4);
        }
    }
}

}  // namespace compose::detail
