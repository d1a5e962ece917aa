// The arranger's parts: drums with fills, bass, harmony, the lead and its
// echoes, the ending, swells and fades, speeds, and the cut into patterns.
#include "arrange_impl.h"

#include <algorithm>
#include <cmath>

namespace compose::detail {

namespace {
// Wraps any integer into a pitch class from 0 to 11, negatives included: fold(-1) is (-1 + 12) %
// 12 = 11, and fold(14) is 2.
int fold(int pc) { return ((pc % 12) + 12) % 12; }
}  // namespace

// Linear search that returns the first figure with a matching name, or nullptr when none matches;
// the pointer points into the list itself.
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

namespace {
// True only for the groove letters a fill must keep: k K d s S g z r f p. Hats, toms, crashes,
// bells and the rest marks are false.
bool kickOrSnare(char c) { return std::string("kKdsSgzrfp").find(c) != std::string::npos; }
}  // namespace

// How many rows a fill variant of this tune takes at the end of its bar.
int Arranger::fillSpan(int variant) const {
    // The seed depends only on the tune's seed and the variant, so each variant gets the same span
    // everywhere in a tune. When rpb is 12 the span is 4 or 8 rows, otherwise 4, 8 or 12.
    Rng f(sheet.seed * 2654435761ull + uint64_t(variant) * 97 + 5);
    return 4 * (rpb == 12 ? f.range(1, 2) : f.range(1, 3));
}

void Arranger::writeDrums() {
    int fills = 0;
    // Parameter for effect 2 on 'd' kicks and, halved, on 'T' toms; MOD and XM get different
    // values.
    const int dropParam = mod ? 0x0C : 0x12;
    for (int bar = 0; bar < int(bars.size()); ++bar) {
        const Part& p = partAt(bar);
        const BarInfo& info = bars[size_t(bar)];
        int row0 = bar * rpb;
        // A crash marks only the first bar of a part whose crash flag is set. MOD puts it on the
        // drum channel, XM on its own layer channel.
        if (p.crash && info.inPart == 0) {
            int v = int(56 * dynamics(row0));
            put(row0, mod ? ch.drums : ch.layer, insCrash, 72, v, 0, 0, high);
        }
        const Figure* f = figure(sheet.drums, p.drums);
        if (!f) continue;
        bool last = info.inPart == p.bars - 1;
        bool more = bar + 1 < int(bars.size());
        // A fill needs the part's fill flag, the part's last bar and a bar after it, so the tune's
        // final bar never gets one.
        bool fill = p.fill && last && more;
        // The figure's bars repeat across the part by inPart modulo their count: a two-bar figure
        // in a part's fourth bar (inPart 3) plays its bar 1.
        const std::string& main = f->bars[size_t(info.inPart) % f->bars.size()];
        const std::string* layer = f->layer.empty() ? nullptr : &f->layer[size_t(info.inPart) % f->layer.size()];
        // Variants alternate 0, 1, 0 by the number of fills so far in the whole tune. A span of 0
        // leaves inFill false on every row.
        int variant = fills % 2, span = fill ? fillSpan(variant) : 0;
        if (fill) ++fills;
        for (int r = 0; r < rpb; ++r) {
            int row = row0 + r;
            // For example, with rpb 16 and a span of 8, rows 8 to 15 of the bar are in the fill.
            bool inFill = r >= rpb - span;
            double dyn = dynamics(row);
            auto hit = [&](char c, int channel, int prio) {
                // The jitter is drawn before the switch, so every call takes one draw from the
                // shared rng, even for '.' or unknown letters. Adding or removing calls shifts
                // every later random choice in the tune.
                int jitter = rng.range(-2, 2);
                // Base level plus jitter, scaled by the row's dynamics: 58 with a jitter of -2 at
                // dynamics 0.5 gives 28.
                auto v = [&](int x) { return int((x + jitter) * dyn); };
                switch (c) {
                case 'k': put(row, channel, insKick, 72, v(58), 0, 0, prio); break;
                case 'K': put(row, channel, insKick, 72, v(64), 0, 0, prio); break;
                case 'd': put(row, channel, insKick, 72, v(62), 2, dropParam, prio); break;
                case 's': put(row, channel, insSnare, 72, v(54), 0, 0, prio); break;
                case 'S': put(row, channel, insSnare, 72, v(64), 0, 0, prio); break;
                case 'g': put(row, channel, insSnare, 72, v(24), 0, 0, prio); break;
                case 'z': put(row, channel, insSnare, 72, v(50), 9, 2, prio); break;
                // Effect 0xE with 0x90 and a low nibble of half speedA, at least 1. For example,
                // speedA 6 gives 0x93.
                case 'r': put(row, channel, insSnare, 72, v(46), 0xE, 0x90 | std::max(1, sheet.speedA / 2), prio); break;
                // The low nibble is speedB - 1, capped at 2. For example, speedB 3 gives 0xD2.
                case 'f': put(row, channel, insSnare, 72, v(52), 0xE, 0xD0 | std::min(2, sheet.speedB - 1), prio); break;
                case 'h': put(row, channel, insHat, 72, v(r % 4 == 0 ? 48 : 40), 0, 0, prio); break;
                case 'H': put(row, channel, insHat, 72, v(60), 0, 0, prio); break;
                // Open hat, clap and bell fall back to the hat or snare when the tune has no such
                // instrument, which the code treats as 0.
                case 'o': put(row, channel, insOpen ? insOpen : insHat, 72, v(44), 0, 0, prio); break;
                case 'c': put(row, channel, insCrash, 72, v(54), 0, 0, prio); break;
                case 't': put(row, channel, insTom, 77, v(52), 0, 0, prio); break;
                case 'T': put(row, channel, insTom, 72, v(56), 2, dropParam / 2, prio); break;
                case 'p': put(row, channel, insClap ? insClap : insSnare, 72, v(54), 0, 0, prio); break;
                case 'b': put(row, channel, insBell ? insBell : insHat, 72, v(44), 0, 0, prio); break;
                default: break;
                }
            };
            // Inside a fill the groove keeps its kicks and snares and drops the rest.
            char m = main[size_t(r)];
            // In the fill window only the main groove's kicks and snares sound, and the layer is
            // silent.
            if (!inFill || kickOrSnare(m)) hit(m, ch.drums, normal);
            if (layer && !inFill) {
                char c = (*layer)[size_t(r)];
                // In a MOD the layer shares the drum channel. It only fills rows where the main
                // groove is empty ('.' or '-'), at low priority. In an XM it has its own channel.
                if (mod) {
                    if (m == '.' || m == '-') hit(c, ch.drums, low);
                } else {
                    hit(c, ch.layer, normal);
                }
            }
        }
        // The fill is written after the bar's groove, and its hits carry high priority.
        if (fill) writeFill(bar, main, variant);
    }
}

// The end of a part's last bar: the tune's own groove with hits added between
// its kicks and snares, toms if the tune has them, rising to the next part.
void Arranger::writeFill(int bar, const std::string& groove, int variant) {
    // Seeded exactly as fillSpan, so the first draw reproduces the same span for this variant.
    Rng f(sheet.seed * 2654435761ull + uint64_t(variant) * 97 + 5);
    int span = fillSpan(variant);
    // fillSpan's range call uses one draw. Skipping that draw here keeps the rest of this sequence
    // after the span.
    f.next();  // the span's own draw
    // Toms need a tom instrument, and then either the tune already uses toms or a 35% draw
    // succeeds.
    bool toms = insTom && (usesToms || f.chance(35));
    int first = rpb - span, row0 = bar * rpb;
    std::vector<int> free;
    for (int r = first; r < rpb; ++r)
        if (!kickOrSnare(groove[size_t(r)]) && (r % 2 == 0 || f.chance(30))) free.push_back(r);
    // Between 2 and 1 + span/2 added hits, capped by the number of candidates. For a span of 8
    // that is 2 to 5, and with no candidates it is 0.
    int adds = std::min<int>(int(free.size()), f.range(2, 1 + span / 2));
    // A Fisher-Yates shuffle driven by the fill's own generator, so the chosen rows repeat for a
    // given seed and variant.
    for (int i = int(free.size()) - 1; i > 0; --i) std::swap(free[size_t(i)], free[size_t(f.below(i + 1))]);
    free.resize(size_t(adds));
    // The chosen rows are sorted back into time order so the velocity ramp and falling toms run
    // forward.
    std::sort(free.begin(), free.end());
    // Toms start between 79 and 82 and fall 2 to 4 semitones per hit.
    int tomNote = 79 + f.range(0, 3);
    const int dropParam = mod ? 0x06 : 0x09;
    bool kicks = f.chance(40), roll = f.chance(30);
    for (size_t i = 0; i < free.size(); ++i) {
        int r = free[i], row = row0 + r;
        double dyn = dynamics(row);
        // Velocity ramps from 36 at the window's start to 62 at its end. With span 8 and first 8,
        // row 11 gives 36 + 78/7 = 47 and row 15 gives 62, before dynamics.
        int v = int((36 + 26 * (r - first) / std::max(1, span - 1)) * dyn);
        bool lastHit = i + 1 == free.size();
        if (toms) {
            put(row, ch.drums, insTom, tomNote, v, 2, dropParam, high);
            tomNote -= f.range(2, 4);
        } else if (kicks && r % 4 == 2 && !lastHit) {
            put(row, ch.drums, insKick, 72, v, 0, 0, high);
        } else if (roll && lastHit) {
            // A snare roll replaces only the last hit; its retrigger nibble is a third of speedA,
            // at least 1.
            put(row, ch.drums, insSnare, 72, v, 0xE, 0x90 | std::max(1, sheet.speedA / 3), high);
        } else {
            // Odd rows sound 14 softer, but never below 20 times the row's dynamics.
            put(row, ch.drums, insSnare, 72, std::max(int(20 * dyn), v - (r % 2 ? 14 : 0)), 0, 0, high);
        }
    }
}

void Arranger::writeBass() {
    const Sound* s = sheet.sound("bass");
    // Without a bass sound, glide is 0, so no slides, and gate is 1.0, so notes are held until
    // replaced.
    int glide = int(s ? s->get("glide", 0) : 0);
    double gate = s ? s->get("gate", 1.0) : 1.0;
    // The previous row's letter carries across bars so a tie at a bar's end can lead into a slide.
    // It resets to '.' in bars without bass.
    char prev = '.';
    for (int bar = 0; bar < int(bars.size()); ++bar) {
        const Part& p = partAt(bar);
        const Figure* f = figure(sheet.basses, p.bass);
        if (!f) {
            // When the bass stops after a part that had one, the note still ringing is released on
            // this bar's first row.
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
                // The root is placed near bassTonic, then the figure digit's interval and the
                // bar's lift are added.
                int midi = rootNear(chord.root, bassTonic) + figureSemis(c, chord) + liftAt(bar);
                int v = int((accent(row) - 4) * dynamics(row) * 1.05);
                // A slide, effect 3 with the glide parameter, happens only when the row before was
                // a tie '-' and the sound sets a glide.
                bool slide = glide > 0 && prev == '-';
                put(row, ch.bass, insBass, midi, v, slide ? 3 : 0, slide ? glide : 0);
                int len = 1;
                while (r + len < rpb && line[size_t(r + len)] == '-') ++len;
                // A gate below 1 cuts held notes early: a length of 4 with a gate of 0.5 releases
                // two rows after the note, and never sooner than one row.
                if (gate < 1.0 && len > 1) release(row + std::max(1, int(len * gate)), ch.bass);
            }
            prev = c;
        }
    }
}

void Arranger::writeHarmony() {
    // The pad tracks the chord by address, so a different chord object counts as a change even
    // with equal tones.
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
                    // The arpeggio parameter packs the chord's second and third tones into two
                    // nibbles, defaulting to 4 and 7 and capped at 15. Tones {0, 3, 7} give 0x37.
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
                    // A plain note ends the arpeggio, so later ties only hold it.
                    arpEffect = false;
                } else if (c == 'x') {
                    release(row, ch.arp);
                    arpEffect = false;
                } else if (c == '.') {
                    arpEffect = false;
                }
            }
            std::string key;
            // The chord key spells each tone interval as a letter from 'a': tones {0, 4, 7} give
            // "aeh". It indexes the per-chord instruments.
            for (int t : chord.tones) key += char('a' + t);
            if (stab) {
                char c = stab->bars[size_t(bars[size_t(bar)].inPart) % stab->bars.size()][size_t(r)];
                int ins = chordIns[key].stab;
                int root = rootNear(chord.root, harmTonic - 7) + lift;
                // 'X' strikes at 62 and 'x' at 50, before dynamics; other letters place nothing.
                if (c == 'x' || c == 'X') put(row, ch.stab, ins, root, int((c == 'X' ? 62 : 50) * dyn));
            }
            // The pad restarts when the chord object changes, on the first row of each part, or
            // when no pad has started yet.
            bool changed = p.pad && (lastPad != &chord || (bars[size_t(bar)].inPart == 0 && r == 0) || lastStart < 0);
            if (p.pad && changed) {
                lastPad = &chord;
                lastStart = row;
                int v = int(48 * dyn);
                if (mod) {
                    put(row, ch.padLow, chordIns[key].pad, rootNear(chord.root, harmTonic - 7) + lift, v, 0, 0, low);
                } else {
                    // An XM pad is two notes from a base placed near harmTonic - 12.
                    int base = rootNear(chord.root, harmTonic - 12) + lift;
                    // The lower note is the base plus the chord's second tone, defaulting to 4
                    // semitones.
                    int a = base + (chord.tones.size() > 1 ? chord.tones[1] : 4);
                    // The upper note is the base plus the chord's fourth tone, or else its third,
                    // defaulting to 7 semitones.
                    int b = base + (chord.tones.size() > 3 ? chord.tones[3] : chord.tones.size() > 2 ? chord.tones[2] : 7);
                    // An upper note closer than 3 semitones to the lower one moves up an octave.
                    // With base 48 and tones {0, 4, 7} the notes are 52 and 55.
                    if (b - a < 3) b += 12;
                    put(row, ch.padLow, insPad, a, v);
                    put(row, ch.padHigh, insPad, b, int(v * 0.85));
                }
            }
            // Leaving a pad part releases the pad channels on the first row without a pad.
            if (!p.pad && lastPad) {
                release(row, ch.padLow);
                if (!mod) release(row, ch.padHigh);
                lastPad = nullptr;
            }
        }
    }
}

// Loudness of each note from the phrase it sits in: the peak of each two-bar
// phrase and the downbeats lean in, short off-beat notes fall back, and a
// seeded touch keeps repeats from sounding stamped.
std::vector<int> Arranger::phraseLevels(const Melody& m, int shift) const {
    // The seed takes in the melody's line and the shift, so a copy with a different shift gets its
    // own small variations.
    Rng r(sheet.seed * 131 + uint64_t(m.line) * 7 + uint64_t(shift + 16));
    std::vector<int> out(m.notes.size(), 0);
    int phrase = 2 * rpb;
    // There is one peak per two-bar phrase, holding the highest pitch found in it; phrases with
    // only rests keep -1000.
    std::vector<int> peak(size_t(m.rows / phrase + 1), -1000);
    auto pitch = [&](const SheetNote& n) { return semis(n.degree + 7 * n.octave) + n.accidental; };
    for (const SheetNote& n : m.notes)
        if (!n.rest) peak[size_t(n.row / phrase)] = std::max(peak[size_t(n.row / phrase)], pitch(n));
    int prev = -1000;
    for (size_t i = 0; i < m.notes.size(); ++i) {
        const SheetNote& n = m.notes[i];
        if (n.rest) continue;
        int p = pitch(n), pos = n.row % rpb;
        // Base level 47 to 53. Then a downbeat adds 6, another beat adds 3, and an early note, or
        // one held past the next beat, adds 4.
        int level = 50 + r.range(-3, 3);
        if (pos == 0) level += 6;
        else if (pos % 4 == 0) level += 3;
        else if (n.early || n.len > 4 - pos % 4) level += 4;  // a syncopation is pushed
        else if (n.len <= 1) level -= 4;
        if (n.len >= 4) level += 2;
        if (p > prev) level += 1;
        // Every note equal to its phrase's highest pitch gets 7 more.
        if (p == peak[size_t(n.row / phrase)]) level += 7;
        // An accented note is set to 63 whatever else applied; all levels end clamped to 30 to 63.
        if (n.accent) level = 63;
        out[i] = std::clamp(level, 30, 63);
        prev = p;
    }
    return out;
}

std::vector<LaidNote> Arranger::writeMelody(const Melody& m, int bar0, int barCount, int c, int ins, int volume,
                                            int shift, bool vary, int delayRows) {
    const Sound* s = ins == insLead ? sheet.sound("lead") : sheet.sound("counter");
    // Without a sound entry, glide defaults to 0x18, vibrato to 0 and gate to 1.0.
    int glide = int(s ? s->get("glide", 0x18) : 0x18);
    int vib = int(s ? s->get("vib", 0) : 0);
    double gate = s ? s->get("gate", 1.0) : 1.0;
    int start = bar0 * rpb, end = (bar0 + barCount) * rpb;
    // The lift is taken once at the block's first bar and used for every note in the block.
    int lift = liftAt(bar0);
    const int varyShift[4] = {-2, 0, -3, 1};
    std::vector<int> levels = phraseLevels(m, shift);
    // Loud sounds are scaled down as a whole rather than clipped at the top, so accents stay accents.
    double typical = 54 * volume / 56.0 * gains[size_t(ins - 1)];
    // For example, a typical level of 70 gives a squeeze of 58/70, about 0.83, applied to every
    // note.
    double squeeze = typical > 58 ? 58 / typical : 1.0;
    std::vector<LaidNote> laid;
    int prevMidi = -1;
    // The melody repeats pass after pass, each m.rows later, until the block's rows are filled.
    for (int pass = 0; start + pass * m.rows < end; ++pass) {
        for (size_t i = 0; i < m.notes.size(); ++i) {
            const SheetNote& n = m.notes[i];
            int row = start + pass * m.rows + n.row + delayRows;
            // Once a note lands past the block or the song, the rest of that pass is dropped; with
            // delayRows this trims an echo's tail.
            if (row >= end || row >= totalRows) break;
            // Notes are cut at the block's end.
            int len = std::min(n.len, end - row);
            if (n.rest) {
                release(row, c);
                continue;
            }
            // Degrees count seven per octave, so a shift of -7 lays the line an octave lower.
            int degree = n.degree + 7 * n.octave + shift;
            int acc = n.accidental;
            if (vary) {
                // The verse's line: the hook's rhythm, moved and settled on the chord of the beat it reaches.
                degree += varyShift[(n.row / rpb + pass) % 4];
                // The next beat at or after the note: row 5 gives 8, row 8 gives 8.
                int beat = (row + 3) / 4 * 4;
                const SheetChord& chord = chordAt(std::min(beat, totalRows - 1));
                // Only a note still sounding at that beat is moved. Offsets 0, -1, 1, -2 and 2 are
                // tried, and the first chord tone wins; with none, the degree stays.
                if (beat < row + len) {
                    for (int d : {0, -1, 1, -2, 2}) {
                        if (chordTone(semis(degree + d), chord)) {
                            degree += d;
                            break;
                        }
                    }
                }
                acc = 0;
            }
            int midi = leadTonic + semis(degree) + acc + lift;
            int v = int(levels[i] * volume / 56.0 * squeeze * dynamics(row));
            int fx = 0, param = 0;
            // A slide needs an earlier note in this call; otherwise stutter, then late, is tried.
            if (n.slide && prevMidi >= 0) fx = 3, param = glide;
            else if (n.stutter) fx = 0xE, param = 0x90 | std::max(1, sheet.speedA / 2);
            else if (n.late) fx = 0xE, param = 0xD0 | std::min(3, std::min(sheet.speedA, sheet.speedB) - 1);
            // Only the lead channel writes at normal priority; echoes, low lines and counter
            // melodies on other channels use high.
            put(row, c, ins, midi, v, fx, param, c == ch.lead ? normal : high);
            laid.push_back({row, len, midi, lift});
            prevMidi = midi;
            // Marked vibrato has depth at least 4. Notes of 6 rows or more take the sound's
            // vibrato, and others get none.
            int depth = n.vibrato ? std::max(vib, 4) : (len >= 6 ? vib : 0);
            for (int k = 2; depth > 0 && k < len; ++k) {
                int d = k < 4 ? std::max(1, depth / 2) : depth;
                // Vibrato starts two rows into the note at half depth, at least 1, and is full
                // from row 4. The speed nibble is 6 above 120 BPM, otherwise 4, so depth 5 at 120
                // gives 0x42 and then 0x45.
                effect(row + k, c, 4, ((sheet.tempo > 120 ? 6 : 4) << 4) | std::min(15, d));
            }
            if (gate < 1.0 && len > 1) release(row + std::max(1, int(std::lround(len * gate))), c);
        }
    }
    return laid;
}

// A second voice under the lead on the chord tone a third to a sixth below it,
// moving where the lead lands and holding through its passing notes.
void Arranger::writeThird(const std::vector<LaidNote>& lead, int volume) {
    int ins = insCounter;
    // The counter instrument's gain squeezes notes so a top level of 60 stays at or below 64.
    double top = 60 * volume / 56.0 * gains[size_t(ins - 1)];
    double squeeze = top > 64 ? 64 / top : 1.0;
    for (size_t i = 0; i < lead.size(); ++i) {
        const LaidNote& n = lead[i];
        int beat = (n.row + 3) / 4 * 4;
        bool passing = n.len <= 2 && n.row % 4 != 0;
        // Short off-beat passing notes keep the previous harmony note, except the very first lead
        // note.
        if (passing && i > 0) continue;
        // The chord comes from the beat the note reaches if it is still sounding then, otherwise
        // from the note's own row.
        const SheetChord& chord = chordAt(std::min(beat < n.row + n.len ? beat : n.row, totalRows - 1));
        // From 3 to 9 semitones below the lead, the first chord tone is used. If none fits,
        // nothing is struck, but the release check below still runs.
        for (int d = 3; d <= 9; ++d) {
            int midi = n.midi - d;
            // The candidate is measured relative to leadTonic and the note's lift, the same frame
            // the lead was built in.
            if (!chordTone(midi - leadTonic - n.lift, chord)) continue;
            int v = int((n.row % rpb == 0 ? 56 : 50) * volume / 56.0 * squeeze * dynamics(n.row));
            put(n.row, ch.counter, ins, midi, v, 0, 0, high);
            break;
        }
        int endRow = n.row + n.len;
        // The harmony note is released at the lead note's end only when a gap follows or the line
        // ends; back-to-back notes simply replace it.
        if (i + 1 == lead.size() || lead[i + 1].row > endRow) release(endRow, ch.counter);
    }
}

void Arranger::writeLead() {
    const Melody* hook = melody("hook");
    // Without a melody named "hook", the first melody stands in for "vary" parts.
    if (!hook && !sheet.melodies.empty()) hook = &sheet.melodies.front();
    int bar0 = 0;
    for (const FormEntry& e : sheet.form) {
        const Part& p = sheet.parts[size_t(e.part)];
        const Melody* m = p.lead == "vary" ? hook : melody(p.lead);
        if (m) {
            bool vary = p.lead == "vary";
            std::vector<LaidNote> laid = writeMelody(*m, bar0, p.bars, ch.lead, insLead, 56, 0, vary, 0);
            // The echo repeats the line three rows later on the counter channel at 24, with the
            // same variation.
            if (p.echo) writeMelody(*m, bar0, p.bars, ch.counter, insCounter, 24, 0, vary, 3);
            if (p.counter == "third") writeThird(laid, 36);
            if (p.counter == "low") writeMelody(*m, bar0, p.bars, ch.counter, insCounter, 38, -7, vary, 0);
        } else if (bar0 > 0) {
            release(bar0 * rpb, ch.lead);
        }
        // A counter naming a melody writes it on the counter channel too; it is written after any
        // echo, third or low line in the same part.
        if (const Melody* cm = melody(p.counter)) writeMelody(*cm, bar0, p.bars, ch.counter, insCounter, 40, 0, false, 0);
        bar0 += p.bars;
    }
}

const std::string& Arranger::ending() const {
    // The static string keeps the returned reference valid after the call.
    static const std::string rit = "rit";
    const Part& p = partAt(totalRows / rpb - 1);
    return p.ending.empty() ? rit : p.ending;
}

// How the tune closes, always on the last row of its form. stop: everyone
// hits the last beat and stops dead. tag: the same after a short return of
// the hook. cut: the last chord struck about a second before the end and cut
// off. rit: the last bar slows under a held chord. fade: the last part dies
// away as written.
void Arranger::writeEnding() {
    const std::string& kind = ending();
    // Each cell on the row is cleared, given MOD effect C 00 or XM effect E C0, and claimed at
    // high priority.
    auto cutAll = [&](int row) {
        for (int c = 0; c < song.channels; ++c) {
            Cell& cell = at(row, c) = Cell();
            cell.effect = mod ? 0xC : 0xE;
            cell.param = mod ? 0x00 : 0xC0;
            owner[size_t(row) * song.channels + c] = high;
        }
    };
    // A fade only cuts everything on the last row.
    if (kind == "fade") {
        cutAll(totalRows - 1);
        return;
    }
    // The row length uses the average of the two speeds rounded up: speeds 6 and 5 give 6.
    double rowSec = rowSeconds((sheet.speedA + sheet.speedB + 1) / 2, sheet.tempo);
    // Rows for about one second, kept between 4 and rpb - 2: a row of 0.125 seconds gives 8.
    int held = std::clamp(int(std::lround(1.0 / rowSec)), 4, rpb - 2);
    // A rit hits at the last bar's start, a cut holds rows before the end, and stop and tag hit
    // four rows before the end.
    int hit = kind == "rit" ? totalRows - rpb : kind == "cut" ? totalRows - held : totalRows - 4;
    for (int r = hit; r < totalRows; ++r)
        for (int c = 0; c < song.channels; ++c) {
            at(r, c) = Cell();
            // Everything from the hit on is erased and the ownership reset to -1 before the
            // closing chord is written.
            owner[size_t(r) * song.channels + c] = -1;
        }
    const SheetChord& chord = chordAt(hit);
    int lift = liftAt(hit / rpb);
    // Dynamics are floored at 0.6 for the final chord.
    double dyn = std::max(0.6, dynamics(hit));
    bool crash = kind == "stop" || kind == "tag";
    put(hit, ch.drums, insKick, 72, int(64 * dyn));
    if (!mod && crash) put(hit, ch.layer, insCrash, 72, int(56 * dyn));
    put(hit, ch.bass, insBass, rootNear(chord.root, bassTonic) + lift, int(60 * dyn));
    // The lead plays the chord root folded into the octave above leadTonic.
    int leadNote = leadTonic + fold(chord.root) + lift;
    put(hit, ch.lead, insLead, leadNote, int(52 * dyn));
    std::string key;
    for (int t : chord.tones) key += char('a' + t);
    std::vector<int> ringing = {ch.bass, ch.lead};
    if (mod) {
        // A chord with a pad instrument uses it, otherwise its stab; a chord with no entry gets 0
        // and falls to the arpeggio.
        int ins = chordIns.count(key) ? (chordIns[key].pad ? chordIns[key].pad : chordIns[key].stab) : 0;
        if (ins) put(hit, 3, ins, rootNear(chord.root, harmTonic - 7) + lift, int(44 * dyn));
        else if (insArp) put(hit, 3, insArp, rootNear(chord.root, harmTonic) + lift + chord.tones[1], int(40 * dyn));
        ringing.push_back(3);
    } else {
        int base = rootNear(chord.root, harmTonic - 12) + lift;
        int pad = insPad ? insPad : insLead;
        put(hit, ch.padLow, pad, base + chord.tones[1], int(40 * dyn));
        put(hit, ch.padHigh, pad, base + chord.tones[2], int(36 * dyn));
        put(hit, ch.counter, insCounter ? insCounter : insLead, leadNote - 12 + chord.tones[2], int(30 * dyn));
        // Every channel given a sustained note here is listed for the slowing fade.
        ringing.insert(ringing.end(), {ch.padLow, ch.padHigh, ch.counter});
    }
    if (kind == "rit")
        for (int r = hit + 2; r < totalRows - 1; ++r)
            for (int c : ringing) effect(r, c, 0xA, rpb == 12 ? 0x04 : 0x03);
    // Stop and tag cut two rows after the hit; cut and rit cut on the last row.
    cutAll(crash ? hit + 2 : totalRows - 1);
}

// Held notes inside a swell or a fade follow it beat by beat.
void Arranger::writeDynamics() {
    // Per channel, the row and the volume of the note sounding, with -1 meaning none.
    std::vector<int> noteRow(size_t(song.channels), -1), noteVol(size_t(song.channels), 0);
    for (int row = 0; row < totalRows; ++row) {
        const Part& p = partAt(row / rpb);
        for (int c = 0; c < song.channels; ++c) {
            Cell& cell = at(row, c);
            // A note-off, or in a MOD effect C 00, ends tracking.
            if (cell.note == noteOff || (mod && cell.effect == 0xC && cell.param == 0)) noteRow[size_t(c)] = -1;
            else if (cell.note) {
                noteRow[size_t(c)] = row;
                // A cell without its own volume uses its instrument's sample volume.
                noteVol[size_t(c)] = cell.volume >= 0 ? cell.volume
                                                       : song.instruments[size_t(cell.instrument - 1)].sample.volume;
            } else if ((p.swell || p.fade) && row % 4 == 0 && noteRow[size_t(c)] >= 0 && cell.volume < 0 &&
                       !cell.effect && !cell.param && row - noteRow[size_t(c)] >= 4) {
                double from = std::max(0.05, dynamics(noteRow[size_t(c)]));
                // The note's volume follows the ratio of dynamics: 48 struck at 0.8 becomes 24 at
                // 0.4. The divisor is floored at 0.05.
                int v = int(std::lround(noteVol[size_t(c)] * dynamics(row) / from));
                cell.volume = int8_t(std::clamp(v, 0, 64));
                // A MOD has no volume column, so the level moves into effect C.
                if (mod) cell.effect = 0xC, cell.param = uint8_t(cell.volume), cell.volume = -1;
            }
        }
    }
}

void Arranger::placeGlobal(int row, int fx, int param) {
    // The harmony's channels first, the lead's last.
    const int modOrder[4] = {ch.arp, ch.drums, ch.bass, ch.lead};
    static const int xmOrder[8] = {7, 6, 5, 4, 1, 0, 2, 3};
    const int* order = mod ? modOrder : xmOrder;
    auto freeCell = [&](const Cell& c) {
        // A cell is free when it has no effect, parameter or note-off. In a MOD, a set volume also
        // counts as using the effect column.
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
            // Vibrato, arpeggio, set-volume and volume-slide effects are overwritten first. If
            // none is found, the second pass takes the first channel in order.
            bool soft = c.effect == 4 || c.effect == 0 || c.effect == 0xC || c.effect == 0xA;
            if (pass == 1 || soft) {
                if (c.note == noteOff) c.note = 0;
                // In a MOD the volume is dropped with the effect it would have become.
                if (mod) c.volume = -1;
                c.effect = uint8_t(fx);
                c.param = uint8_t(param);
                return;
            }
        }
}

void Arranger::writeGlobal() {
    placeGlobal(0, 0xF, sheet.speedA);
    // The speed and the tempo at row 0 take two calls, so each lands in its own free cell.
    placeGlobal(0, 0xF, sheet.tempo);
    if (sheet.speedA != sheet.speedB)
        for (int row = 1; row < totalRows; ++row) placeGlobal(row, 0xF, row % 2 ? sheet.speedB : sheet.speedA);
    if (ending() == "rit") {
        int row0 = totalRows - rpb;
        // The tempo drops to five-sixths at a quarter of the last bar and two-thirds at half,
        // never below 32: tempo 125 gives 104, then 83.
        placeGlobal(row0 + rpb / 4, 0xF, std::max(32, sheet.tempo * 5 / 6));
        placeGlobal(row0 + rpb / 2, 0xF, std::max(32, sheet.tempo * 2 / 3));
    }
}

// Patterns follow the parts: a part of up to four bars is one pattern, a
// longer one is cut every four bars. A MOD's short pattern breaks early.
void Arranger::buildPatterns() {
    std::vector<std::pair<int, int>> chunks;  // first row, rows
    std::vector<int> firstChunk;
    int row = 0;
    for (const FormEntry& e : sheet.form) {
        // firstChunk holds each form entry's first chunk, for the restart position.
        firstChunk.push_back(int(chunks.size()));
        int left = sheet.parts[size_t(e.part)].bars;
        while (left > 0) {
            // Parts are cut into four-bar chunks with the rest last: 10 bars give 4, 4 and 2.
            int b = left <= 4 ? left : 4;
            chunks.push_back({row, b * rpb});
            row += b * rpb;
            left -= b;
        }
    }
    for (auto [start, rows] : chunks)
        if (mod && rows < 64) placeGlobal(start + rows - 1, 0xD, 0);
    for (auto [start, rows] : chunks) {
        Pattern pat(mod ? 64 : rows, song.channels);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < song.channels; ++c) pat.at(r, c) = at(start + r, c);
        size_t found = song.patterns.size();
        for (size_t i = 0; i < song.patterns.size(); ++i)
            if (song.patterns[i] == pat) found = i;
        if (found == song.patterns.size()) song.patterns.push_back(pat);
        song.orders.push_back(uint8_t(found));
    }
    // sheet.restart indexes the form, and this converts it to the order of that entry's first
    // pattern.
    song.restart = firstChunk[size_t(sheet.restart)];
}

// The order matters: the ending overwrites the notes written before it, the dynamics pass reads
// those final notes, speed effects take whatever cells are left, and patterns are cut last.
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
