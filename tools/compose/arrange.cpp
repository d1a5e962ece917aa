// The arranger: lays every part of the sheet's form on one row timeline per
// channel (drums, bass, lead, harmony), then shapes it and cuts patterns.
#include "arrange_impl.h"

#include <algorithm>
#include <cmath>

namespace compose {
namespace detail {

namespace {
// Maps any integer to a pitch class 0..11, negatives included: fold(-1) gives ((-1 % 12) + 12) %
// 12 = 11, where a plain -1 % 12 would stay -1.
int fold(int pc) { return ((pc % 12) + 12) % 12; }
}  // namespace

Arranger::Arranger(const Sheet& s, Format f, const std::string& title) : sheet(s), rng(s.seed * 7919 + 17) {
    song.format = f;
    song.title = title;
    mod = f == Format::mod;
    song.channels = mod ? 4 : 8;
    if (mod) {
        // Players pan a MOD's channels left, right, right, left: the bass on
        // the right, the lead on the left with the drums, the harmony beside the bass.
        ch = {0, 0, 1, 3, 2, 2, 2, 2, 2};
    } else {
        // In XM every job gets its own channel except the stab, which shares channel 5 with the
        // arp.
        ch = {0, 1, 2, 3, 4, 5, 6, 7, 5};
    }
    rpb = sheet.rowsPerBar();
    totalRows = sheet.totalBars() * rpb;
    // The timeline and owner are parallel, row-major arrays indexed row * channels + channel; an
    // owner of -1 lets a write at any priority, even low (0), take the cell.
    timeline.assign(size_t(totalRows) * song.channels, Cell());
    owner.assign(size_t(totalRows) * song.channels, -1);
    // Keys above 6 drop the lead an octave, and the bass drops above 7, so each tonic stays near
    // its base: with octave 5 and key 9 the lead gets 69 - 12 = 57, the bass 45 - 12 = 33 and the
    // harmony 60 + 9 - 12 = 57.
    leadTonic = 12 * sheet.octave + sheet.key;
    if (sheet.key > 6) leadTonic -= 12;
    bassTonic = 36 + sheet.key;
    if (sheet.key > 7) bassTonic -= 12;
    harmTonic = 60 + sheet.key - (sheet.key > 5 ? 12 : 0);
}

// No bounds check here; each caller tests the row first.
Cell& Arranger::at(int row, int channel) { return timeline[size_t(row) * song.channels + channel]; }

int Arranger::semis(int degree) const { return modeSemitones(sheet.mode, degree); }

// Converts MIDI to a tracker note by subtracting 11 (MIDI 60 becomes 49), then shifts it by the
// sample's relativeNote in a MOD and folds it by octaves into 37..72 (MOD) or 1..96 (XM); MIDI 36
// gives 25, which becomes 37. Instrument numbers are 1-based, so ins - 1 indexes instruments,
// gains and foldWarned, which addInstrument grows together.
int Arranger::trackerNote(int ins, int midi) {
    int n = midi - 11;
    if (mod) {
        n += song.instruments[size_t(ins - 1)].sample.relativeNote;
        // foldWarned makes the warning appear once per instrument, however many of its notes are
        // folded.
        if ((n < 37 || n > 72) && !foldWarned[size_t(ins - 1)]) {
            // A MOD plays three octaves; a line that leaves them is folded back, out of its shape.
            foldWarned[size_t(ins - 1)] = true;
            warnings.push_back("the " + song.instruments[size_t(ins - 1)].name +
                               " leaves a MOD's three octaves and is folded back into them");
        }
        while (n < 37) n += 12;
        while (n > 72) n -= 12;
    } else {
        while (n < 1) n += 12;
        while (n > 96) n -= 12;
    }
    return n;
}

// Writes a note; in a MOD the volume rides in the effect column, so an
// expressive effect wins over a volume the sample already plays at.
void Arranger::put(int row, int c, int ins, int midi, int volume, int fx, int param, int prio) {
    // An instrument that was never set up keeps the number 0, so notes written with it are dropped
    // here.
    if (row < 0 || row >= totalRows || ins <= 0) return;
    Cell& cell = at(row, c);
    int& own = owner[size_t(row) * song.channels + c];
    // A lower priority than the cell's owner is ignored, while an equal one overwrites; the cell
    // is then cleared, so no effect from the older note is left behind.
    if (own > prio) return;
    own = prio;
    cell = Cell();
    cell.note = uint8_t(trackerNote(ins, midi));
    cell.instrument = uint8_t(ins);
    // Example: volume 50 at gain 1.2 gives 60; the result is clamped to 0..64.
    volume = std::clamp(int(std::lround(volume * gains[size_t(ins - 1)])), 0, 64);
    cell.volume = int8_t(volume);
    cell.effect = uint8_t(fx);
    cell.param = uint8_t(param);
    if (mod && (fx || param)) {
        // Vibrato (4) always gives way to the volume. An arpeggio (0 with a param) gives way only
        // when the volume is more than 4 below the sample's own: with a sample volume of 50,
        // volume 40 keeps the volume (44 < 50), while volume 47 keeps the arpeggio and sets the
        // cell's volume to -1.
        if (fx == 4 || (fx == 0 && param && volume + 4 < song.instruments[size_t(ins - 1)].sample.volume))
            cell.effect = 0, cell.param = 0;  // an accent matters more than vibrato here
        else
            cell.volume = -1;
    }
}

// Never overwrites: it writes only into an empty effect column that is not on a note-off, and in a
// MOD it also skips a cell whose volume would occupy that column.
void Arranger::effect(int row, int c, int fx, int param) {
    if (row < 0 || row >= totalRows) return;
    Cell& cell = at(row, c);
    if (cell.note == noteOff || cell.effect || cell.param) return;
    if (mod && cell.volume >= 0) return;
    cell.effect = uint8_t(fx);
    cell.param = uint8_t(param);
}

// Marks an end only on a completely empty cell. A MOD has no note-off, so it writes C00, which
// sets the volume to zero.
void Arranger::release(int row, int c) {
    if (row < 0 || row >= totalRows) return;
    Cell& cell = at(row, c);
    if (cell.note || cell.effect || cell.param || cell.volume >= 0) return;
    if (mod) {
        cell.effect = 0xC;
        cell.param = 0;
    } else {
        cell.note = noteOff;
    }
}

// The gain, including the sheet's mix, is stored for put and also scales the sample's default
// volume. The return value is the new 1-based instrument number.
int Arranger::addInstrument(const std::string& name, Sample sample, double gain, int volume, int pan, int fadeout) {
    Instrument ins;
    gain *= mixLevel(name);
    volume = int(std::lround(volume * gain));
    gains.push_back(gain);
    foldWarned.push_back(false);
    ins.name = name;
    double semisOff = semitonesAbove(sample.rate, song.format);
    sample.relativeNote = int(std::lround(semisOff));
    // The fraction of a semitone left over goes into finetune in 1/128 steps, which a MOD rounds
    // to multiples of 16: 2.3 semitones give relativeNote 2 and finetune 38, which becomes 32 in a
    // MOD.
    sample.finetune = int(std::lround((semisOff - sample.relativeNote) * 128));
    if (mod) sample.finetune = int(std::lround(sample.finetune / 16.0)) * 16;
    sample.volume = std::clamp(volume, 0, 64);
    sample.panning = pan;
    sample.name = name;
    ins.sample = std::move(sample);
    ins.fadeout = fadeout;
    if (fadeout > 0) {
        // Only so that a note-off fades instead of cutting.
        ins.envelope = {{0, 64}, {1, 64}};
        ins.sustainPoint = 1;
    }
    song.instruments.push_back(std::move(ins));
    return int(song.instruments.size());
}

// The sheet's level for the role an instrument plays.
double Arranger::mixLevel(const std::string& name) const {
    if (name == "lead") return sheet.mix.lead;
    if (name == "bass") return sheet.mix.bass;
    if (name == "arp" || name == "counter" || name == "pad" || name == "stab" || name == "chord") return sheet.mix.chords;
    return sheet.mix.drums;
}

// Gain that evens out loudness: the RMS of the first 0.6 s, or of the whole sample if it is
// shorter, over 32000, turned into 0.42 / rms and clamped to 0.85..1.45. An RMS of 0.35 gives 1.2.
// The floors of 0.05 and n = 1 keep an empty sample at 1.45 instead of dividing by zero.
double Arranger::presence(const Sample& s) const {
    double sum = 0;
    size_t n = std::min<size_t>(s.data.size(), size_t(s.rate * 0.6));
    for (size_t i = 0; i < n; ++i) sum += double(s.data[i]) * s.data[i];
    double rms = std::sqrt(sum / std::max<size_t>(n, 1)) / 32000.0;
    return std::clamp(0.42 / std::max(rms, 0.05), 0.85, 1.45);
}

// Instrument numbers follow the order of the addInstrument calls, so kick, snare and hat are
// always 1, 2 and 3, and each later number depends on which optional sounds were added.
void Arranger::setUpSounds() {
    uint64_t seed = sheet.seed * 1000003;
    auto sound = [&](const std::string& role, const char* kind) {
        if (const Sound* s = sheet.sound(role)) return *s;
        Sound d;
        d.role = role;
        d.kind = kind;
        return d;
    };
    auto drum = [&](const std::string& role, int volume, int pan) {
        Sound s = sound(role, "drum");
        // Adding the role's hash (mod 9973) to the seed gives each drum its own noise.
        Sample smp = makeDrum(s, seed + fnv1a(role) % 9973);
        return addInstrument(role, smp, s.get("vol", 1.0), volume, pan, 0);
    };
    // Records every character used in the drum figures' bars and layers, so that optional drums
    // are made only when a figure calls for them.
    bool used[256] = {};
    for (const auto* list : {&sheet.drums})
        for (const Figure& f : *list) {
            for (const auto& b : f.bars)
                for (char c : b) used[uint8_t(c)] = true;
            for (const auto& b : f.layer)
                for (char c : b) used[uint8_t(c)] = true;
        }
    usesToms = used['t'] || used['T'];
    insKick = drum("kick", 64, 128);
    insSnare = drum("snare", 58, 120);
    insHat = drum("hat", 34, 160);
    if (used['o']) insOpen = drum("open", 34, 150);
    insCrash = drum("crash", 40, 100);
    // The tom is added whether or not the figures use it.
    insTom = drum("tom", 52, 110);
    if (used['p']) insClap = drum("clap", 50, 136);
    if (used['b']) insBell = drum("bell", 36, 90);

    auto voice = [&](const std::string& role, const char* kind, int lowMidi, int volume, int pan, int salt) {
        Sound s = sound(role, kind);
        // Rate so that lowMidi lands on the MOD's lowest note.
        double want = 8287.137 * std::pow(2.0, (48 - lowMidi) / 12.0);
        Sample smp = makeVoice(s, want, seed + uint64_t(salt));
        double p = presence(smp);
        // The fadeout is 2000 / release in seconds, with release floored at 0.02, and is then
        // clamped to 64..4095: a release of 1.0 gives 2000, 0.3 gives 4095, and 0 gives 64. Voices
        // therefore always get a fadeout above zero, and with it addInstrument's envelope.
        int fade = int(s.get("release", 0.3) > 0 ? 2000 / std::max(0.02, s.get("release", 0.3)) : 0);
        int ins = addInstrument(role, smp, p * s.get("vol", 1.0), volume, pan, std::clamp(fade, 64, 4095));
        return ins;
    };
    insBass = voice("bass", "pulse", bassTonic - 14, 54, 128, 11);
    insLead = voice("lead", "pulse", leadTonic - 12, 50, 104, 12);
    bool anyArp = false, anyCounter = false, anyPad = false, anyStab = false;
    for (const Part& p : sheet.parts) {
        anyArp |= !p.arp.empty();
        anyCounter |= !p.counter.empty() || p.echo;
        anyPad |= p.pad;
        anyStab |= !p.stab.empty();
    }
    if (anyArp) insArp = voice("arp", "pulse", harmTonic - 5, 34, 70, 13);
    // Without a counter sound in the sheet, the counter line reuses the lead's instrument.
    if (anyCounter)
        insCounter = sheet.sound("counter") ? voice("counter", "triangle", leadTonic - 24, 36, 180, 14) : insLead;
    if (anyPad && !mod) insPad = voice("pad", "saw", harmTonic - 17, 26, 90, 15);
    // Chord sounds: one sample per chord shape the tune uses.
    if (anyStab || (anyPad && mod)) {
        for (const Progression& p : sheet.progressions)
            for (const auto& bar : p.bars)
                for (const SheetChord& c : bar) {
                    // Identifies a chord shape by its tones written as letters, so {0, 4, 7}
                    // becomes "aeh"; a shape met again reuses its samples.
                    std::string key;
                    for (int t : c.tones) key += char('a' + t);
                    if (chordIns.count(key)) continue;
                    ChordVoices v;
                    for (int stab = 0; stab < 2; ++stab) {
                        // Pass 0 makes the pad chord, and only in a MOD; pass 1 makes the stab. A
                        // pass that is skipped leaves 0 in ChordVoices.
                        if (stab ? !anyStab : !(anyPad && mod)) continue;
                        Sound s = sound(stab ? "stab" : "pad", stab ? "chord" : "saw");
                        Sound cs = s;
                        cs.kind = "chord";
                        if (s.kind != "chord" && !s.params.count("width"))
                            cs.params["width"] = s.kind == "triangle" || s.kind == "sine" ? 0.2 : s.kind == "saw" ? 0.4 : 0.5;
                        // Every chord sample is pitched from an octave below harmTonic.
                        double want = 8287.137 * std::pow(2.0, (48 - (harmTonic - 12)) / 12.0);
                        Sample smp = makeVoice(cs, want, seed + 31 + uint64_t(stab), c.tones);
                        (stab ? v.stab : v.pad) = addInstrument(stab ? "stab" : "chord", smp,
                                                                presence(smp) * s.get("vol", 1.0), stab ? 42 : 34,
                                                                stab ? 150 : 110, 400);
                    }
                    chordIns[key] = v;
                }
    }
}

// Gives one BarInfo per bar of every form entry, in form order, so a bar's index is its absolute
// bar number; partAt, chordAt and dynamics read this list.
void Arranger::planBars() {
    for (size_t e = 0; e < sheet.form.size(); ++e) {
        const Part& p = sheet.parts[size_t(sheet.form[e].part)];
        for (int b = 0; b < p.bars; ++b) bars.push_back({int(e), b});
    }
}

const Part& Arranger::partAt(int bar) const { return sheet.parts[size_t(sheet.form[size_t(bars[size_t(bar)].entry)].part)]; }

int Arranger::liftAt(int bar) const { return sheet.form[size_t(bars[size_t(bar)].entry)].lift; }

// Uses the last progression named by the part, cycles its bars by the bar's position within the
// part, and in the second half of the bar takes a second chord if there is one: with rpb 16, rows
// 0-7 use chord 0 and rows 8-15 use chord 1.
const SheetChord& Arranger::chordAt(int row) const {
    int bar = row / rpb;
    const Part& p = partAt(bar);
    const Progression* prog = nullptr;
    for (const Progression& g : sheet.progressions)
        if (g.name == p.chords) prog = &g;
    const auto& chords = prog->bars[size_t(bars[size_t(bar)].inPart) % prog->bars.size()];
    int half = (row % rpb) * 2 >= rpb ? 1 : 0;
    return chords[size_t(std::min<int>(half, int(chords.size()) - 1))];
}

// pos runs from 0 to 1 across this occurrence of the part. A swell goes from 0.45 to 1.0, for
// example 0.725 at pos 0.5. A fade ending falls to 0.1^1.5, about 0.03, while any other fade falls
// linearly to 0.4.
double Arranger::dynamics(int row) const {
    int bar = row / rpb;
    const Part& p = partAt(bar);
    double level = p.level / 64.0;
    int start = (bar - bars[size_t(bar)].inPart) * rpb;
    double pos = double(row - start) / (p.bars * rpb);
    if (p.swell) level *= 0.45 + 0.55 * pos;
    // A tune that fades out goes further down, and faster towards the end.
    if (p.fade) level *= p.ending == "fade" ? std::pow(1.0 - 0.9 * pos, 1.5) : 1.0 - 0.6 * pos;
    return level;
}

// Example with 16 rows to the bar: row 0 gets 64, row 8 gets 60, rows 4 and 12 get 56, other even
// rows 50 and odd rows 45.
int Arranger::accent(int row) const {
    int r = row % rpb;
    int v = r == 0 ? 64 : r % 8 == 0 ? 60 : r % 4 == 0 ? 56 : r % 2 == 0 ? 50 : 45;
    return v;
}

// A chord-relative figure character as semitones above the chord root.
int Arranger::figureSemis(char c, const SheetChord& chord) const { return figureSemitones(c, chord, sheet.mode); }

// Places the key-relative root in the window center-5 .. center+6. With key 0, root 7 and center
// 60: 55 + fold(7 - 55) = 55, which is G3.
int Arranger::rootNear(int root, int center) const {
    int r = center - 5 + fold(root + sheet.key - (center - 5));
    return r;
}

}  // namespace detail

// Warnings are copied out only if the caller passed somewhere to put them; describe runs after run
// so that it sees the finished song.
Song arrange(const Sheet& sheet, Format format, const std::string& title, std::vector<std::string>* warnings) {
    detail::Arranger a(sheet, format, title);
    Song song = a.run();
    if (warnings) *warnings = a.warnings;
    song.map = a.describe();
    return song;
}

}  // namespace compose
