// Figures from a module's own data: the pitch its notes sound at, the kinds of
// effects it plays, and which samples it uses.
#include "measures.h"

#include "centring.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace compose {

namespace {

constexpr double amigaClock = 3546894.6;  // PAL, half the colour clock
constexpr double xmBaseRate = 8363.0;     // C-4 with no relative note or finetune
// pitchWindow is the number of points summed for each correlation, and maxCycle is the longest lag
// tried, so it bounds the longest cycle that can be measured.
constexpr size_t pitchWindow = 2048;
constexpr size_t maxCycle = 1024;

// The sample as it plays: its start, then its loop over and over.
std::vector<float> played(const ModSample& s, size_t length) {
    // A one-shot sample yields at most its own data, so the result can be shorter than length.
    // This relies on the readers dropping loops that run past the data.
    std::vector<float> out(s.data.begin(), s.data.begin() + long(std::min(s.data.size(), length)));
    while (s.loopLength && out.size() < length)
        for (size_t i = 0; i < s.loopLength && out.size() < length; ++i) out.push_back(s.data[s.loopStart + i]);
    return out;
}

// Normalised autocorrelation: the smallest lag whose peak comes within 3 % of
// the highest, refined by a parabola. Octave slips do not matter for cents.
double cycleAt(const std::vector<float>& x, size_t start, double* clarity, size_t window = pitchWindow,
               size_t lags = maxCycle) {
    *clarity = 0;
    // It reads up to start + window + lags - 1, so a shorter signal gives 0 with clarity 0, as
    // does near silence just below.
    if (lags < 4 || x.size() < start + window + lags) return 0;
    std::vector<double> r(lags + 1, 0);
    double e0 = 0;
    for (size_t i = 0; i < window; ++i) e0 += double(x[start + i]) * x[start + i];
    if (e0 < 1e-6) return 0;
    for (size_t lag = 1; lag <= lags; ++lag) {
        double s = 0, e1 = 0;
        for (size_t i = 0; i < window; ++i) {
            double b = x[start + i + lag];
            s += x[start + i] * b;
            e1 += b * b;
        }
        // Dividing by the energy of both windows keeps r within -1 to 1, whatever the loudness.
        r[lag] = e1 > 0 ? s / std::sqrt(e0 * e1) : 0;
    }
    // Past the main lobe: the first lag where the correlation turns upwards.
    size_t pastLobe = 1;
    while (pastLobe < lags && r[pastLobe + 1] <= r[pastLobe]) ++pastLobe;
    double best = 0;
    for (size_t lag = pastLobe; lag < lags; ++lag) best = std::max(best, r[lag]);
    if (best <= 0) return 0;
    for (size_t lag = pastLobe; lag < lags; ++lag) {
        // Takes the first local peak within 3 % of the best one, which is the shortest lag that
        // qualifies.
        if (r[lag] >= 0.97 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            *clarity = r[lag];
            double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            double d = a - 2 * b + c;
            // Moves to the vertex of the parabola through the three points. For a = 0.8, b = 0.9
            // and c = 0.85, d is -0.15 and the lag moves up by 0.5 × -0.05 / -0.15 ≈ 0.167.
            return lag + (d < 0 ? 0.5 * (a - c) / d : 0.0);
        }
    }
    return 0;
}

// Kinds of effect, named by what a listener hears. Setting a volume, speed at
// the start, jumps and breaks are bookkeeping, not kinds.
void addKinds(const ModFile& f, const ModCell& c, std::set<std::string>& kinds) {
    int e = c.effect, p = c.param, x = p >> 4;
    if (f.xm) {
        // The high nibble of the XM volume column selects the command, and values below 6 only set
        // a volume.
        int v = c.volume >> 4;
        if (v >= 6 && v <= 9) kinds.insert("volume slide");
        if (v == 0xA || v == 0xB) kinds.insert("vibrato");
        if (v >= 0xC && v <= 0xE) kinds.insert("panning");
        if (v == 0xF) kinds.insert("portamento");
    }
    switch (e) {
    // Effect 0 with parameter 0 is an empty cell, not an arpeggio.
    case 0x0: if (p) kinds.insert("arpeggio"); break;
    case 0x1: case 0x2: kinds.insert("pitch slide"); break;
    case 0x3: kinds.insert("portamento"); break;
    case 0x4: kinds.insert("vibrato"); break;
    case 0x5: kinds.insert("portamento"); kinds.insert("volume slide"); break;
    case 0x6: kinds.insert("vibrato"); kinds.insert("volume slide"); break;
    case 0x7: kinds.insert("tremolo"); break;
    case 0x8: kinds.insert("panning"); break;
    case 0x9: kinds.insert("sample offset"); break;
    case 0xA: kinds.insert("volume slide"); break;
    case 0xE:
        if (x == 1 || x == 2) kinds.insert("pitch slide");
        if (x == 5) kinds.insert("finetune");
        if (x == 8) kinds.insert("panning");
        if (x == 9) kinds.insert("retrigger");
        if (x == 0xA || x == 0xB) kinds.insert("volume slide");
        if (x == 0xC) kinds.insert("note cut");
        if (x == 0xD) kinds.insert("note delay");
        if (x == 0xE) kinds.insert("pattern delay");
        break;
    default: break;
    }
    if (!f.xm) return;
    // Effect numbers above 15 exist only in XM.
    switch (e) {
    case 16: case 17: kinds.insert("global volume"); break;
    case 25: kinds.insert("panning"); break;
    case 27: kinds.insert("retrigger"); break;
    case 29: kinds.insert("tremor"); break;
    case 33: kinds.insert("pitch slide"); break;
    default: break;
    }
}

// The cycle of a note's sample, also of a one-shot too short for cycleLength:
// then two shorter windows that must agree.
double noteCycle(const ModSample& s) {
    // A looped sample, or one long enough for cycleLength to measure, is decided there. Otherwise
    // two windows, each a quarter of what follows the first tenth, are compared. With 10000 points
    // this skips 1000, uses windows of 2250 and lags up to 1024, and starts the second window at
    // 4274.
    double whole = cycleLength(s);
    if (whole > 0 || s.loopLength) return whole;
    size_t skip = s.data.size() / 10, room = s.data.size() - skip;
    size_t window = room / 4, lag = std::min(maxCycle, room / 4);
    double c1 = 0, c2 = 0;
    double a = cycleAt(s.data, skip, &c1, window, lag);
    double b = cycleAt(s.data, skip + window + lag, &c2, window, lag);
    if (a <= 0 || b <= 0 || c1 < 0.9 || c2 < 0.9) return 0;
    double ratio = a > b ? a / b : b / a;
    // The two cycles may differ by a whole multiple (an octave slip) within 1 %, and the shorter
    // one is kept.
    return std::fabs(ratio - std::round(ratio)) > 0.01 * std::round(ratio) ? 0 : std::min(a, b);
}

// Sample points a second that a note plays its sample at.
double playbackRate(const ModFile& f, const ModCell& c, const ModSample& sm) {
    // In XM, note 49 plays 8363 points a second, each semitone multiplies the rate by 2^(1/12),
    // and 128 finetune units make a semitone. Note 61 with no adjustments gives 16726. In MOD, the
    // rate is the clock divided by the period, and finetune is in eighths of a semitone. Period
    // 428 gives about 8287.
    return f.xm ? xmBaseRate * std::exp2((c.note + sm.relativeNote - 49) / 12.0 + sm.finetune / 1536.0)
                : c.period > 0 ? amigaClock / c.period * std::exp2(sm.finetune / 96.0) : 0;
}

}  // namespace

double cycleLength(const ModSample& s) {
    // Skips the attack: a tenth of the sample, but at most 4096 points. It then takes enough
    // played points for two windows, each followed by its lags.
    size_t skip = std::min<size_t>(s.data.size() / 10, 4096);
    std::vector<float> x = played(s, skip + 3 * (pitchWindow + maxCycle));
    double c1 = 0, c2 = 0;
    double a = cycleAt(x, skip, &c1);
    double b = cycleAt(x, skip + pitchWindow + maxCycle, &c2);
    // A steady pitch: clear and the same early and late (pitch-dropping drums are not).
    if (a <= 0 || b <= 0 || c1 < 0.9 || c2 < 0.9) return 0;
    double ratio = a > b ? a / b : b / a;
    double whole = std::round(ratio);
    // This is stricter than the 1 % that noteCycle allows.
    if (std::fabs(ratio - whole) > 0.005 * whole) return 0;
    return std::min(a, b);
}

double centsOffPitch(double hz) {
    // Measures distance from the nearest equal-tempered note, with A at 440. 445 Hz is 0.196
    // semitone above, so the result is about +19.6.
    double semis = 12 * std::log2(hz / 440.0);
    return 100 * (semis - std::round(semis));
}

// rows lists the (pattern, row) pairs in playing order. An instrument number carries over on its
// channel until the next one, as a player treats it. Effect kinds, speed and tempo values and the
// samples used are collected. For each pitched sample, the frequency is the playback rate divided
// by its cycle in points, and its cents off pitch are averaged.
Playing judgePlaying(const ModFile& f, const std::vector<std::pair<int, int>>& rows) {
    Playing out;
    std::set<std::string> kinds;
    std::set<int> speeds, tempos, samples;
    std::map<int, double> cycles;
    std::map<int, Playing::SampleTuning> perSample;
    std::vector<int> lastInstrument(size_t(f.channels), 0);
    double sum = 0, sumAbs = 0;
    for (const auto& [pattern, row] : rows) {
        // Rows outside the patterns are skipped, not treated as errors.
        if (pattern < 0 || pattern >= int(f.patterns.size()) || row < 0 || row >= f.patternRows[size_t(pattern)])
            continue;
        for (int ch = 0; ch < f.channels; ++ch) {
            const ModCell& c = f.cell(pattern, row, ch);
            addKinds(f, c, kinds);
            // An F effect below 32 sets speed and from 32 up sets tempo. F00 is ignored.
            if (c.effect == 0xF && c.param) (c.param < 32 ? speeds : tempos).insert(c.param);
            if (c.instrument) lastInstrument[size_t(ch)] = c.instrument;
            if (c.note < 1 || c.note > 96) continue;
            int s = f.sampleFor(lastInstrument[size_t(ch)], c.note);
            if (s < 0 || f.samples[size_t(s)].data.empty()) continue;
            ++out.notes;
            samples.insert(s);
            auto known = cycles.find(s);
            // Each sample's cycle is measured once. A sample with no steady pitch still counts in
            // notes but not in pitchedNotes.
            if (known == cycles.end()) known = cycles.emplace(s, cycleLength(f.samples[size_t(s)])).first;
            if (known->second <= 0) continue;
            double rate = playbackRate(f, c, f.samples[size_t(s)]);
            if (rate <= 0) continue;
            double cents = centsOffPitch(rate / known->second);
            auto& one = perSample[s];
            one.sample = s;
            one.cycle = known->second;
            ++one.notes;
            one.meanCents += cents;
            sum += cents;
            sumAbs += std::fabs(cents);
            ++out.pitchedNotes;
        }
    }
    // Only more than one distinct value counts as a change, so a single speed set at the start
    // does not.
    if (speeds.size() > 1) kinds.insert("speed change");
    if (tempos.size() > 1) kinds.insert("tempo change");
    if (out.pitchedNotes) {
        out.meanCents = sum / out.pitchedNotes;
        out.meanAbsCents = sumAbs / out.pitchedNotes;
    }
    for (auto& [s, one] : perSample) {
        // Every entry has at least one note, since entries are created only where one is counted.
        one.meanCents /= one.notes;
        out.tuning.push_back(one);
    }
    out.effectKinds.assign(kinds.begin(), kinds.end());
    out.samples.assign(samples.begin(), samples.end());
    return out;
}

double sampleOffCentre(const ModSample& s) { return meanOverPeak(s.data, s.loopStart, s.loopLength); }

// Works in two passes over the played rows. The first records which notes each sample is played
// at. The second turns cells into notes whose row comes from line[k]. A note ends at the next note
// on its channel, at a note-off, a cut or C00, when a one-shot sample runs out (timed in seconds),
// or at the end of the line.
std::vector<Note> notesOf(const ModFile& f, const std::vector<PlayedRow>& rows, const std::vector<int>& line,
                          const TuneMap* map) {
    std::vector<Note> out;
    std::map<int, double> cycles;
    struct Sounding {
        int note = -1;  // index into out
        double endsAt = 1e300;
    };
    std::vector<Sounding> now(size_t(f.channels));
    std::vector<int> lastInstrument(size_t(f.channels), 0);
    // Notes each sample is played at: a drum keeps to one or two, an instrument moves.
    std::map<int, std::set<int>> heights;
    for (const PlayedRow& pr : rows) {
        if (pr.pattern < 0 || pr.pattern >= int(f.patterns.size()) || pr.row < 0 ||
            pr.row >= f.patternRows[size_t(pr.pattern)])
            continue;
        for (int ch = 0; ch < f.channels; ++ch) {
            const ModCell& c = f.cell(pr.pattern, pr.row, ch);
            if (c.instrument) lastInstrument[size_t(ch)] = c.instrument;
            if (c.note >= 1 && c.note <= 96) heights[f.sampleFor(lastInstrument[size_t(ch)], c.note)].insert(c.note);
        }
    }
    // Resets the instruments so the second pass picks them up again in playing order.
    std::fill(lastInstrument.begin(), lastInstrument.end(), 0);
    auto stop = [&](int ch, int at) {
        Sounding& p = now[size_t(ch)];
        // A note that ends on the row it starts still gets length 1.
        if (p.note >= 0) out[size_t(p.note)].len = std::max(1, at - out[size_t(p.note)].row);
        p = Sounding();
    };
    for (size_t k = 0; k < rows.size(); ++k) {
        const PlayedRow& pr = rows[k];
        if (pr.pattern < 0 || pr.pattern >= int(f.patterns.size()) || pr.row < 0 ||
            pr.row >= f.patternRows[size_t(pr.pattern)])
            continue;
        int at = line[k];
        for (int ch = 0; ch < f.channels; ++ch) {
            if (now[size_t(ch)].endsAt <= pr.seconds) stop(ch, at);
            const ModCell& c = f.cell(pr.pattern, pr.row, ch);
            if (c.instrument) lastInstrument[size_t(ch)] = c.instrument;
            // A note is silenced by note-off 97, by C00, or by an XM volume column of 0x10, which
            // is volume 0.
            bool silenced = c.note == 97 || (c.effect == 0xC && c.param == 0) || (f.xm && c.volume == 0x10);
            if (c.effect == 0xE && (c.param >> 4) == 0xC) {
                // EC with a nonzero tick cuts during the row, so the note keeps that row. EC0 cuts
                // at once.
                stop(ch, (c.param & 15) ? at + 1 : at);
                continue;
            }
            if (c.note < 1 || c.note > 96) {
                if (silenced) stop(ch, at);
                if (c.effect == 0 && c.param && now[size_t(ch)].note >= 0)
                    out[size_t(now[size_t(ch)].note)].arpeggio |= uint16_t(1u << (c.param >> 4) | 1u << (c.param & 15));
                continue;
            }
            stop(ch, at);
            if (silenced) continue;
            int ins = lastInstrument[size_t(ch)];
            int s = f.sampleFor(ins, c.note);
            if (s < 0 || f.samples[size_t(s)].data.empty()) continue;
            const ModSample& sm = f.samples[size_t(s)];
            Note n;
            n.row = at;
            n.instrument = ins;
            n.sample = s;
            n.channel = ch;
            if (c.effect == 0 && c.param) n.arpeggio = uint16_t(1u << (c.param >> 4) | 1u << (c.param & 15));
            double rate = playbackRate(f, c, sm);
            // With a tune map, only instruments whose role has drum class 0 get a pitch, from the
            // note plus the map's offset. Drums keep the default.
            bool known = map && ins >= 1 && ins <= int(map->roles.size());
            if (known) {
                if (drumClassOfRole(map->roles[size_t(ins - 1)]) == 0) n.midi = c.note + map->noteToMidi[size_t(ins - 1)];
            } else {
                auto cycle = cycles.find(s);
                if (cycle == cycles.end()) cycle = cycles.emplace(s, noteCycle(sm)).first;
                if (cycle->second > 0 && rate > 0)
                    n.midi = int(std::lround(69 + 12 * std::log2(rate / cycle->second / 440.0)));
                // Too short to measure, but held at a pitch or played at many: trust the note as written.
                else if (sm.loopLength >= 16 || heights[s].size() >= 4)
                    n.midi = c.note + (f.xm ? sm.relativeNote : 0) + 11;
            }
            now[size_t(ch)].note = int(out.size());
            if (!sm.loopLength && rate > 0) now[size_t(ch)].endsAt = pr.seconds + double(sm.data.size()) / rate;
            out.push_back(n);
        }
    }
    // Notes still sounding end one past the last line value.
    int end = line.empty() ? 0 : line.back() + 1;
    for (int ch = 0; ch < f.channels; ++ch) stop(ch, end);
    return out;
}

// Computes the Pearson correlation over at most the first 16384 points of the two samples.
// Identical vectors give 1. Fewer than 16 shared points, or a flat signal, give 0.
double sampleCorrelation(const std::vector<float>& a, const std::vector<float>& b) {
    if (a == b) return 1;
    size_t n = std::min({a.size(), b.size(), size_t(16384)});
    if (n < 16) return 0;
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= n;
    mb /= n;
    double s = 0, ea = 0, eb = 0;
    for (size_t i = 0; i < n; ++i) {
        double x = a[i] - ma, y = b[i] - mb;
        s += x * y;
        ea += x * x;
        eb += y * y;
    }
    return ea > 0 && eb > 0 ? s / std::sqrt(ea * eb) : 0;
}

}  // namespace compose
