// The arranger's parts: drums with fills, bass, harmony, the lead and its
// echoes, the ending, swells and fades, speeds, and the cut into patterns.
#include "arrange_impl.h"

#include <algorithm>
#include <cmath>

namespace compose::detail {

namespace {
int fold(int pc) { return ((pc % 12) + 12) % 12; }
}  // namespace

const Figure* Arranger::figure(const std::vector<Figure>& list, const std::string& name) const {
    for (const Figure& f : list)
        if (f.name == name) return &f;
    return nullptr;
}

const Melody* Arranger::melody(const std::string& name) const {
    for (const Melody& m : sheet.melodies)
        if (m.name == name) return &m;
    return nullptr;
}

void Arranger::writeDrums() {
    const int fillA = rng.below(4), fillB = (fillA + 1 + rng.below(3)) % 4;
    int fills = 0;
    const int dropParam = mod ? 0x0C : 0x12;
    for (int bar = 0; bar < int(bars.size()); ++bar) {
        const Part& p = partAt(bar);
        const BarInfo& info = bars[size_t(bar)];
        int row0 = bar * rpb;
        if (p.crash && info.inPart == 0) {
            int v = int(56 * dynamics(row0));
            put(row0, mod ? ch.drums : ch.layer, insCrash, 72, v, 0, 0, high);
        }
        const Figure* f = figure(sheet.drums, p.drums);
        if (!f) continue;
        bool last = info.inPart == p.bars - 1;
        bool more = bar + 1 < int(bars.size());
        bool fill = p.fill && last && more;
        if (fill) writeFill(bar, fills++ % 2 ? fillB : fillA);
        const std::string& main = f->bars[size_t(info.inPart) % f->bars.size()];
        const std::string* layer = f->layer.empty() ? nullptr : &f->layer[size_t(info.inPart) % f->layer.size()];
        for (int r = 0; r < rpb; ++r) {
            if (fill && r >= rpb / 2) break;
            int row = row0 + r;
            double dyn = dynamics(row);
            auto hit = [&](char c, int channel, int prio) {
                int jitter = rng.range(-2, 2);
                auto v = [&](int x) { return int((x + jitter) * dyn); };
                switch (c) {
                case 'k': put(row, channel, insKick, 72, v(58), 0, 0, prio); break;
                case 'K': put(row, channel, insKick, 72, v(64), 0, 0, prio); break;
                case 'd': put(row, channel, insKick, 72, v(62), 2, dropParam, prio); break;
                case 's': put(row, channel, insSnare, 72, v(54), 0, 0, prio); break;
                case 'S': put(row, channel, insSnare, 72, v(64), 0, 0, prio); break;
                case 'g': put(row, channel, insSnare, 72, v(24), 0, 0, prio); break;
                case 'z': put(row, channel, insSnare, 72, v(50), 9, 2, prio); break;
                case 'r': put(row, channel, insSnare, 72, v(46), 0xE, 0x90 | std::max(1, sheet.speedA / 2), prio); break;
                case 'f': put(row, channel, insSnare, 72, v(52), 0xE, 0xD0 | std::min(2, sheet.speedB - 1), prio); break;
                case 'h': put(row, channel, insHat, 72, v(r % 4 == 0 ? 48 : 40), 0, 0, prio); break;
                case 'H': put(row, channel, insHat, 72, v(60), 0, 0, prio); break;
                case 'o': put(row, channel, insOpen ? insOpen : insHat, 72, v(44), 0, 0, prio); break;
                case 'c': put(row, channel, insCrash, 72, v(54), 0, 0, prio); break;
                case 't': put(row, channel, insTom, 77, v(52), 0, 0, prio); break;
                case 'T': put(row, channel, insTom, 72, v(56), 2, dropParam / 2, prio); break;
                case 'p': put(row, channel, insClap ? insClap : insSnare, 72, v(54), 0, 0, prio); break;
                case 'b': put(row, channel, insBell ? insBell : insHat, 72, v(44), 0, 0, prio); break;
                default: break;
                }
            };
            hit(main[size_t(r)], ch.drums, normal);
            if (layer) {
                char c = (*layer)[size_t(r)];
                if (mod) {
                    char m = main[size_t(r)];
                    if (m == '.' || m == '-') hit(c, ch.drums, low);
                } else {
                    hit(c, ch.layer, normal);
                }
            }
        }
    }
}

// The second half of a part's last bar: a roll, toms, a retriggered snare or a syncopation.
void Arranger::writeFill(int bar, int style) {
    int row0 = bar * rpb + rpb / 2, n = rpb / 2;
    const int dropParam = mod ? 0x06 : 0x09;
    for (int i = 0; i < n; ++i) {
        int row = row0 + i;
        double dyn = dynamics(row);
        int v = int((34 + 30 * i / std::max(1, n - 1)) * dyn);
        switch (style) {
        case 0:
            put(row, ch.drums, i == 0 ? insKick : insSnare, 72, v, 0, 0, high);
            break;
        case 1:
            if (i % 2 == 0) put(row, ch.drums, insTom, 79 - 2 * i, v, 2, dropParam, high);
            break;
        case 2:
            if (i % 2 == 0) put(row, ch.drums, insSnare, 72, v, 0xE, 0x90 | std::max(1, sheet.speedA / 3), high);
            break;
        default:
            if (i % 3 != 1) put(row, ch.drums, i % 3 ? insSnare : insKick, 72, v, 0, 0, high);
            break;
        }
    }
    if (!mod)
        for (int i = 0; i < n; ++i) owner[size_t(row0 + i) * song.channels + ch.layer] = high;
}

void Arranger::writeBass() {
    const Sound* s = sheet.sound("bass");
    int glide = int(s ? s->get("glide", 0) : 0);
    double gate = s ? s->get("gate", 1.0) : 1.0;
    char prev = '.';
    for (int bar = 0; bar < int(bars.size()); ++bar) {
        const Part& p = partAt(bar);
        const Figure* f = figure(sheet.basses, p.bass);
        if (!f) {
            if (bar > 0 && figure(sheet.basses, partAt(bar - 1).bass)) release(bar * rpb, ch.bass);
            prev = '.';
            continue;
        }
        const std::string& line = f->bars[size_t(bars[size_t(bar)].inPart) % f->bars.size()];
        for (int r = 0; r < rpb; ++r) {
            int row = bar * rpb + r;
            char c = line[size_t(r)];
            if (c == 'x') release(row, ch.bass);
            if (c >= '0' && c <= '9') {
                const SheetChord& chord = chordAt(row);
                int midi = rootNear(chord.root, bassTonic) + figureSemis(c, chord) + liftAt(bar);
                int v = int((accent(row) - 4) * dynamics(row) * 1.05);
                bool slide = glide > 0 && prev == '-';
                put(row, ch.bass, insBass, midi, v, slide ? 3 : 0, slide ? glide : 0);
                int len = 1;
                while (r + len < rpb && line[size_t(r + len)] == '-') ++len;
                if (gate < 1.0 && len > 1) release(row + std::max(1, int(len * gate)), ch.bass);
            }
            prev = c;
        }
    }
}

void Arranger::writeHarmony() {
    const SheetChord* lastPad = nullptr;
    int lastStart = -1;
    for (int bar = 0; bar < int(bars.size()); ++bar) {
        const Part& p = partAt(bar);
        int lift = liftAt(bar);
        const Figure* arp = figure(sheet.arps, p.arp);
        const Figure* stab = figure(sheet.stabs, p.stab);
        bool arpEffect = false;
        for (int r = 0; r < rpb; ++r) {
            int row = bar * rpb + r;
            const SheetChord& chord = chordAt(row);
            double dyn = dynamics(row);
            if (arp) {
                char c = arp->bars[size_t(bars[size_t(bar)].inPart) % arp->bars.size()][size_t(r)];
                int root = rootNear(chord.root, harmTonic) + lift;
                if (c == 'e') {
                    int x = std::min(15, chord.tones.size() > 1 ? chord.tones[1] : 4);
                    int y = std::min(15, chord.tones.size() > 2 ? chord.tones[2] : 7);
                    put(row, ch.arp, insArp, root, int(accent(row) * 0.8 * dyn), 0, (x << 4) | y);
                    arpEffect = true;
                } else if (c == '-' && arpEffect) {
                    int x = std::min(15, chord.tones.size() > 1 ? chord.tones[1] : 4);
                    int y = std::min(15, chord.tones.size() > 2 ? chord.tones[2] : 7);
                    effect(row, ch.arp, 0, (x << 4) | y);
                } else if (c >= '0' && c <= '9') {
                    put(row, ch.arp, insArp, root + figureSemis(c, chord), int(accent(row) * 0.75 * dyn));
                    arpEffect = false;
                } else if (c == 'x') {
                    release(row, ch.arp);
                    arpEffect = false;
                } else if (c == '.') {
                    arpEffect = false;
                }
            }
            std::string key;
            for (int t : chord.tones) key += char('a' + t);
            if (stab) {
                char c = stab->bars[size_t(bars[size_t(bar)].inPart) % stab->bars.size()][size_t(r)];
                int ins = chordIns[key].stab;
                int root = rootNear(chord.root, harmTonic - 7) + lift;
                if (c == 'x' || c == 'X') put(row, ch.stab, ins, root, int((c == 'X' ? 62 : 50) * dyn));
            }
            bool changed = p.pad && (lastPad != &chord || (bars[size_t(bar)].inPart == 0 && r == 0) || lastStart < 0);
            if (p.pad && changed) {
                lastPad = &chord;
                lastStart = row;
                int v = int(48 * dyn);
                if (mod) {
                    put(row, ch.padLow, chordIns[key].pad, rootNear(chord.root, harmTonic - 7) + lift, v, 0, 0, low);
                } else {
                    int base = rootNear(chord.root, harmTonic - 12) + lift;
                    int a = base + (chord.tones.size() > 1 ? chord.tones[1] : 4);
                    int b = base + (chord.tones.size() > 3 ? chord.tones[3] : chord.tones.size() > 2 ? chord.tones[2] : 7);
                    if (b - a < 3) b += 12;
                    put(row, ch.padLow, insPad, a, v);
                    put(row, ch.padHigh, insPad, b, int(v * 0.85));
                }
            }
            if (!p.pad && lastPad) {
                release(row, ch.padLow);
                if (!mod) release(row, ch.padHigh);
                lastPad = nullptr;
            }
        }
    }
}

void Arranger::writeMelody(const Melody& m, int bar0, int barCount, int c, int ins, int volume, int shift,
                           bool vary, int delayRows) {
    const Sound* s = ins == insLead ? sheet.sound("lead") : sheet.sound("counter");
    int glide = int(s ? s->get("glide", 0x18) : 0x18);
    int vib = int(s ? s->get("vib", 0) : 0);
    double gate = s ? s->get("gate", 1.0) : 1.0;
    int start = bar0 * rpb, end = (bar0 + barCount) * rpb;
    int lift = liftAt(bar0);
    const int varyShift[4] = {-2, 0, -3, 1};
    int prevMidi = -1;
    for (int pass = 0; start + pass * m.rows < end; ++pass) {
        for (const SheetNote& n : m.notes) {
            int row = start + pass * m.rows + n.row + delayRows;
            if (row >= end || row >= totalRows) break;
            int len = std::min(n.len, end - row);
            if (n.rest) {
                release(row, c);
                continue;
            }
            int degree = n.degree + 7 * n.octave + shift;
            int acc = n.accidental;
            if (vary) {
                // The verse's line: the hook's rhythm, moved and settled on the chord.
                degree += varyShift[(n.row / rpb + pass) % 4];
                const SheetChord& chord = chordAt(row);
                if ((row % 4) == 0 || len >= 4) {
                    for (int d : {0, -1, 1, -2, 2}) {
                        int pc = fold(semis(degree + d) - chord.root);
                        if (std::find(chord.tones.begin(), chord.tones.end(), pc) != chord.tones.end() ||
                            std::find(chord.tones.begin(), chord.tones.end(), pc + 12) != chord.tones.end()) {
                            degree += d;
                            break;
                        }
                    }
                }
                acc = 0;
            }
            int midi = leadTonic + semis(degree) + acc + lift;
            int v = int((n.accent ? 64 : accent(row)) * volume / 56.0 * dynamics(row));
            int fx = 0, param = 0;
            if (n.slide && prevMidi >= 0) fx = 3, param = glide;
            else if (n.stutter) fx = 0xE, param = 0x90 | std::max(1, sheet.speedA / 2);
            else if (n.late) fx = 0xE, param = 0xD0 | std::min(3, std::min(sheet.speedA, sheet.speedB) - 1);
            put(row, c, ins, midi, v, fx, param, c == ch.lead ? normal : high);
            prevMidi = midi;
            int depth = n.vibrato ? std::max(vib, 4) : (len >= 6 ? vib : 0);
            for (int k = 2; depth > 0 && k < len; ++k) {
                int d = k < 4 ? std::max(1, depth / 2) : depth;
                effect(row + k, c, 4, ((sheet.tempo > 120 ? 6 : 4) << 4) | std::min(15, d));
            }
            if (gate < 1.0 && len > 1) release(row + std::max(1, int(std::lround(len * gate))), c);
        }
    }
}

void Arranger::writeLead() {
    const Melody* hook = melody("hook");
    if (!hook && !sheet.melodies.empty()) hook = &sheet.melodies.front();
    int bar0 = 0;
    for (const FormEntry& e : sheet.form) {
        const Part& p = sheet.parts[size_t(e.part)];
        const Melody* m = p.lead == "vary" ? hook : melody(p.lead);
        if (m) {
            bool vary = p.lead == "vary";
            writeMelody(*m, bar0, p.bars, ch.lead, insLead, 56, 0, vary, 0);
            if (p.echo) writeMelody(*m, bar0, p.bars, ch.counter, insCounter, 24, 0, vary, 3);
            if (p.counter == "third") writeMelody(*m, bar0, p.bars, ch.counter, insCounter, 36, -2, vary, 0);
            if (p.counter == "low") writeMelody(*m, bar0, p.bars, ch.counter, insCounter, 38, -7, vary, 0);
        } else if (bar0 > 0) {
            release(bar0 * rpb, ch.lead);
        }
        if (const Melody* cm = melody(p.counter)) writeMelody(*cm, bar0, p.bars, ch.counter, insCounter, 40, 0, false, 0);
        bar0 += p.bars;
    }
}

// The last bar: the final chord struck once and left to ring out, slowing down.
void Arranger::writeEnding() {
    int row0 = totalRows - rpb;
    for (int r = row0; r < totalRows; ++r)
        for (int c = 0; c < song.channels; ++c) {
            at(r, c) = Cell();
            owner[size_t(r) * song.channels + c] = -1;
        }
    const SheetChord& chord = chordAt(row0);
    int lift = liftAt(totalRows / rpb - 1);
    double dyn = std::max(0.6, dynamics(row0));
    put(row0, ch.drums, insKick, 72, int(64 * dyn));
    if (!mod) put(row0, ch.layer, insCrash, 72, int(56 * dyn));
    put(row0, ch.bass, insBass, rootNear(chord.root, bassTonic) + lift, int(60 * dyn));
    int leadNote = leadTonic + fold(chord.root) + lift;
    put(row0, ch.lead, insLead, leadNote, int(52 * dyn));
    std::string key;
    for (int t : chord.tones) key += char('a' + t);
    std::vector<int> ringing = {ch.bass, ch.lead};
    if (mod) {
        int ins = chordIns.count(key) ? (chordIns[key].pad ? chordIns[key].pad : chordIns[key].stab) : 0;
        if (ins) put(row0, 3, ins, rootNear(chord.root, harmTonic - 7) + lift, int(44 * dyn));
        else if (insArp) put(row0, 3, insArp, rootNear(chord.root, harmTonic) + lift + chord.tones[1], int(40 * dyn));
        ringing.push_back(3);
    } else {
        int base = rootNear(chord.root, harmTonic - 12) + lift;
        int pad = insPad ? insPad : insLead;
        put(row0, ch.padLow, pad, base + chord.tones[1], int(40 * dyn));
        put(row0, ch.padHigh, pad, base + chord.tones[2], int(36 * dyn));
        put(row0, ch.counter, insCounter ? insCounter : insLead, leadNote - 12 + chord.tones[2], int(30 * dyn));
        ringing.insert(ringing.end(), {ch.padLow, ch.padHigh, ch.counter});
    }
    for (int r = row0 + 2; r < totalRows; ++r)
        for (int c : ringing) effect(r, c, 0xA, rpb == 12 ? 0x03 : 0x02);
}

// Held notes inside a swell or a fade follow it beat by beat.
void Arranger::writeDynamics() {
    std::vector<int> noteRow(size_t(song.channels), -1), noteVol(size_t(song.channels), 0);
    for (int row = 0; row < totalRows - rpb; ++row) {
        const Part& p = partAt(row / rpb);
        for (int c = 0; c < song.channels; ++c) {
            Cell& cell = at(row, c);
            if (cell.note == noteOff || (mod && cell.effect == 0xC && cell.param == 0)) noteRow[size_t(c)] = -1;
            else if (cell.note) {
                noteRow[size_t(c)] = row;
                noteVol[size_t(c)] = cell.volume >= 0 ? cell.volume
                                                       : song.instruments[size_t(cell.instrument - 1)].sample.volume;
            } else if ((p.swell || p.fade) && row % 4 == 0 && noteRow[size_t(c)] >= 0 && cell.volume < 0 &&
                       !cell.effect && !cell.param && row - noteRow[size_t(c)] >= 4) {
                double from = std::max(0.05, dynamics(noteRow[size_t(c)]));
                int v = int(std::lround(noteVol[size_t(c)] * dynamics(row) / from));
                cell.volume = int8_t(std::clamp(v, 0, 64));
                if (mod) cell.effect = 0xC, cell.param = uint8_t(cell.volume), cell.volume = -1;
            }
        }
    }
}

void Arranger::placeGlobal(int row, int fx, int param) {
    static const int modOrder[4] = {3, 0, 1, 2};
    static const int xmOrder[8] = {7, 6, 5, 4, 1, 0, 2, 3};
    const int* order = mod ? modOrder : xmOrder;
    auto freeCell = [&](const Cell& c) {
        return !c.effect && !c.param && c.note != noteOff && !(mod && c.volume >= 0);
    };
    for (int i = 0; i < song.channels; ++i) {
        Cell& c = at(row, order[i]);
        if (freeCell(c)) {
            c.effect = uint8_t(fx);
            c.param = uint8_t(param);
            return;
        }
    }
    // Every column busy: vibrato, arpeggio or a volume gives way first.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < song.channels; ++i) {
            Cell& c = at(row, order[i]);
            bool soft = c.effect == 4 || c.effect == 0 || c.effect == 0xC || c.effect == 0xA;
            if (pass == 1 || soft) {
                if (c.note == noteOff) c.note = 0;
                if (mod) c.volume = -1;
                c.effect = uint8_t(fx);
                c.param = uint8_t(param);
                return;
            }
        }
}

void Arranger::writeGlobal() {
    placeGlobal(0, 0xF, sheet.speedA);
    placeGlobal(0, 0xF, sheet.tempo);
    if (sheet.speedA != sheet.speedB)
        for (int row = 1; row < totalRows; ++row) placeGlobal(row, 0xF, row % 2 ? sheet.speedB : sheet.speedA);
    // The last bar slows down as the chord rings.
    int row0 = totalRows - rpb;
    placeGlobal(row0 + rpb / 4, 0xF, std::max(32, sheet.tempo * 5 / 6));
    placeGlobal(row0 + rpb / 2, 0xF, std::max(32, sheet.tempo * 2 / 3));
}

void Arranger::buildPatterns() {
    int rows = 4 * rpb;
    for (int start = 0; start < totalRows; start += rows) {
        Pattern pat(rows, song.channels);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < song.channels; ++c) pat.at(r, c) = start + r < totalRows ? at(start + r, c) : Cell();
        size_t found = song.patterns.size();
        for (size_t i = 0; i < song.patterns.size(); ++i)
            if (song.patterns[i] == pat) found = i;
        if (found == song.patterns.size()) song.patterns.push_back(pat);
        song.orders.push_back(uint8_t(found));
    }
}

Song Arranger::run() {
    song.speed = sheet.speedA;
    song.bpm = sheet.tempo;
    setUpSounds();
    planBars();
    writeDrums();
    writeBass();
    writeHarmony();
    writeLead();
    writeEnding();
    writeDynamics();
    writeGlobal();
    buildPatterns();
    return song;
}

}  // namespace compose::detail
