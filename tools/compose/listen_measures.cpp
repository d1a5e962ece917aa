// What a listener follows in a tune's notes: who plays what, the lead against
// its harmony, its rhythm and shape, the form, the fills and the ending.
#include "measures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace compose {

namespace {

// Folds negative values too: -1 gives 11.
int pitchClass(int midi) { return ((midi % 12) + 12) % 12; }
bool has(uint16_t mask, int pc) { return mask >> pitchClass(pc) & 1; }

// Pitch classes of a note and of what its arpeggio effect adds.
uint16_t classesOf(const Note& n) {
    // Bits 1 to 15 of the arpeggio field each add the note that many semitones up, and bit 0 is
    // ignored. On C, an arpeggio of 0x90 (bits 4 and 7) gives C, E and G.
    uint16_t m = uint16_t(1u << pitchClass(n.midi));
    for (int k = 1; k < 16; ++k)
        if (n.arpeggio >> k & 1) m |= uint16_t(1u << pitchClass(n.midi + k));
    return m;
}

// Takes its vector by value, so sorting leaves the caller's data alone. An even count averages the
// two middle values, and an empty vector gives 0.
double medianOf(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// Interpolates linearly between sorted neighbours. With five values and q 0.95, at is 3.8, giving
// v[3] + 0.8 * (v[4] - v[3]). A q of 1 lands on the last value.
double percentileOf(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    double at = q * double(v.size() - 1);
    size_t i = size_t(at);
    return i + 1 < v.size() ? v[i] + (at - double(i)) * (v[i + 1] - v[i]) : v[i];
}

}  // namespace

// Gives each played row a continuous position, so jumps and pattern breaks keep the beat grid. A
// row that follows straight on, or keeps the beat phase, takes the next position. Otherwise the
// line moves up to the next beat and adds the row's phase: with four rows per beat, after position
// 9 a jump to row 1 gives 12 + 1 = 13.
std::vector<int> rowLine(const std::vector<PlayedRow>& rows, int rowsPerBeat) {
    std::vector<int> line(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        if (k == 0) {
            line[k] = rows[k].row % rowsPerBeat;
            continue;
        }
        bool straight = rows[k].pattern == rows[k - 1].pattern && rows[k].row == rows[k - 1].row + 1;
        int next = line[k - 1] + 1;
        if (straight || rows[k].row % rowsPerBeat == next % rowsPerBeat) {
            line[k] = next;
        } else {
            int beat = (next + rowsPerBeat - 1) / rowsPerBeat * rowsPerBeat;
            line[k] = beat + rows[k].row % rowsPerBeat;
        }
    }
    return line;
}

// Maps instrument names onto classes: k kick, s snare or clap, h hats and bells, t tom, c crash.
// Any other name gives 0.
char drumClassOfRole(const std::string& role) {
    static const std::map<std::string, char> classes = {{"kick", 'k'}, {"snare", 's'}, {"clap", 's'},
                                                        {"hat", 'h'},  {"open", 'h'},  {"bell", 'h'},
                                                        {"tom", 't'},  {"crash", 'c'}};
    auto it = classes.find(role);
    return it == classes.end() ? 0 : it->second;
}

// Zero crossings a sample point and length: low and dull is a kick, noisy and
// short a snare or a hat, noisy and long a cymbal. Rough, as every guess by ear.
char drumClassOfSound(const ModSample& s) {
    // Counts sign changes over at most the first 4096 points. A sample of under two points is
    // called a hat.
    size_t n = std::min<size_t>(s.data.size(), 4096);
    if (n < 2) return 'h';
    size_t crossings = 0;
    for (size_t i = 1; i < n; ++i) crossings += (s.data[i - 1] < 0) != (s.data[i] < 0);
    // A rate of 0.2 is a sign change every five points, which falls in the snare band. Above 0.35,
    // only samples longer than 20000 points are cymbals.
    double rate = double(crossings) / double(n);
    if (rate < 0.05) return 'k';
    if (rate < 0.15) return 't';
    if (rate < 0.35) return 's';
    return s.data.size() > 20000 ? 'c' : 'h';
}

Roles rolesOf(const std::vector<Note>& notes, int channels, const TuneMap* map) {
    Roles r;
    // A tune map names the roles outright; without one they are guessed from the notes and marked
    // as guessed.
    if (map) {
        r.lead = map->leadChannel;
        r.bass = map->bassChannel;
        r.drums = map->drumChannels;
        return r;
    }
    r.guessed = true;
    std::vector<std::vector<int>> pitches(static_cast<size_t>(channels));
    std::vector<int> arpeggios(size_t(channels), 0);
    for (const Note& n : notes) {
        // Negative MIDI values mark unpitched notes, which stay out of the pitch lists.
        if (n.midi < 0) continue;
        pitches[size_t(n.channel)].push_back(n.midi);
        arpeggios[size_t(n.channel)] += n.arpeggio != 0;
    }
    size_t busiest = 0;
    for (const auto& p : pitches) busiest = std::max(busiest, p.size());
    double low = 1e9, high = -1e9;
    for (int c = 0; c < channels; ++c) {
        const auto& p = pitches[size_t(c)];
        // The bass is the channel with the lowest median among those with at least 16 notes and a
        // quarter of the busiest channel's count, so a sparse low part is not taken for it.
        if (p.size() < 16 || 4 * p.size() < busiest) continue;
        double m = medianOf(p);
        if (m < low) low = m, r.bass = c;
    }
    // The lead: of the melodic channels near the top, the busiest.
    std::vector<int> melodic;
    for (int c = 0; c < channels; ++c) {
        const auto& p = pitches[size_t(c)];
        // A lead candidate is not the bass and has at least 16 notes and an eighth of the busiest
        // count. Arpeggio effects appear on no more than 30% of its notes, and it uses five or
        // more distinct pitches.
        if (c == r.bass || p.size() < 16 || 8 * p.size() < busiest || 10 * arpeggios[size_t(c)] > 3 * int(p.size()))
            continue;
        if (std::set<int>(p.begin(), p.end()).size() < 5) continue;
        melodic.push_back(c);
        high = std::max(high, medianOf(p));
    }
    size_t most = 0;
    // Of the candidates whose median lies within seven semitones of the highest, the busiest wins,
    // and a tie keeps the earlier channel.
    for (int c : melodic) {
        const auto& p = pitches[size_t(c)];
        if (medianOf(p) >= high - 7 && p.size() > most) most = p.size(), r.lead = c;
    }
    std::vector<int> unpitched(size_t(channels), 0);
    for (const Note& n : notes) unpitched[size_t(n.channel)] += n.midi < 0;
    // A drum channel has no pitched notes and at least 16 unpitched ones; channels mixing both are
    // not drums.
    for (int c = 0; c < channels; ++c)
        if (pitches[size_t(c)].empty() && unpitched[size_t(c)] >= 16) r.drums.push_back(c);
    return r;
}

Harmony harmonyOf(const std::vector<Note>& notes, const Roles& roles, int rows, int rowsPerBeat, const TuneMap* map) {
    Harmony h;
    // Per row, the chord is a pitch-class set and the bass a pitch class, or -1 where none sounds.
    // A negative row count gives empty vectors.
    h.chord.assign(size_t(std::max(rows, 0)), 0);
    h.bass.assign(size_t(std::max(rows, 0)), -1);
    for (const Note& n : notes) {
        if (n.midi < 0 || n.channel == roles.lead) continue;
        bool bass = n.channel == roles.bass;
        // With a map the written chords stand, so only the bass is taken from the notes.
        if (map && !bass) continue;
        // Unwritten chords are what the others sound over the beat: an accompaniment
        // spreads its chord over it.
        int from = bass ? n.row : n.row / rowsPerBeat * rowsPerBeat;
        // The bass covers exactly its own rows, while the others widen to whole beats. With four
        // rows per beat, a note at row 5 lasting 2 rows colours rows 4 to 7.
        int to = bass ? n.row + n.len : (n.row + n.len + rowsPerBeat - 1) / rowsPerBeat * rowsPerBeat;
        for (int r = std::max(0, from); r < std::min(rows, to); ++r) {
            if (bass)
                h.bass[size_t(r)] = pitchClass(n.midi);
            else
                h.chord[size_t(r)] |= classesOf(n);
        }
    }
    // Map chords overwrite rows; rows past the map keep an empty set.
    if (map)
        for (int r = 0; r < rows && r < int(map->chords.size()); ++r) h.chord[size_t(r)] = map->chords[size_t(r)];
    return h;
}

LeadFigures leadFigures(const std::vector<Note>& lead, const Harmony& h, int rowsPerBeat) {
    LeadFigures f;
    const int rows = int(h.chord.size());
    // The harmony heard at a row includes the bass note. Rows outside the tune have no tones.
    auto tones = [&](int row) {
        if (row < 0 || row >= rows) return uint16_t(0);
        uint16_t m = h.chord[size_t(row)];
        if (h.bass[size_t(row)] >= 0) m |= uint16_t(1u << h.bass[size_t(row)]);
        return m;
    };
    auto step = [](const Note& a, const Note& b) { int d = std::abs(a.midi - b.midi); return d >= 1 && d <= 2; };
    // Clashes, beat by beat.
    size_t i = 0;
    for (int beat = 0; beat < rows; beat += rowsPerBeat) {
        while (i < lead.size() && lead[i].row + lead[i].len <= beat) ++i;
        if (i >= lead.size() || lead[i].row > beat) continue;
        const Note& n = lead[i];
        ++f.beats;
        uint16_t t = tones(beat);
        if (has(t, n.midi)) continue;
        int bass = h.bass[size_t(beat)];
        // A note is harsh when it lies a semitone above a harmony tone or a tritone over the bass.
        if (has(t, n.midi - 1) || (bass >= 0 && pitchClass(n.midi - bass) == 6)) ++f.harsh;
        const Note* prev = i > 0 ? &lead[i - 1] : nullptr;
        const Note* next = i + 1 < lead.size() ? &lead[i + 1] : nullptr;
        // A passing note starts on the beat and lasts at most half a beat. It moves by step both
        // from the previous note and on to the next, with no gap on either side.
        bool passing = n.row == beat && 2 * n.len <= rowsPerBeat && prev && next && step(*prev, n) && step(n, *next) &&
                       prev->row + prev->len >= n.row && next->row <= n.row + n.len;
        // A note resolves when it steps to a next note that starts within the beat and is a tone
        // of the harmony where it lands.
        bool resolves = next && next->row < beat + rowsPerBeat && step(n, *next) && has(tones(next->row), next->midi);
        if (passing || resolves) continue;
        ++f.clashes;
        f.clashRows.push_back(beat);
    }
    // Rhythm, phrase ends and shape.
    int lowest = 1000, highest = -1000;
    for (size_t k = 0; k < lead.size(); ++k) {
        const Note& n = lead[k];
        lowest = std::min(lowest, n.midi);
        highest = std::max(highest, n.midi);
        ++f.onsets;
        int nextBeat = (n.row / rowsPerBeat + 1) * rowsPerBeat;
        bool off = n.row % rowsPerBeat != 0;
        f.offBeat += off;
        f.heldOver += off && n.row + n.len > nextBeat;
        const Note* next = k + 1 < lead.size() ? &lead[k + 1] : nullptr;
        if (next) {
            // Intervals between consecutive notes count as steps at one or two semitones and as
            // leaps at five or more; all others count only in the total.
            int d = std::abs(next->midi - n.midi);
            ++f.intervals;
            f.steps += d >= 1 && d <= 2;
            f.leaps += d >= 5;
        }
        // A note ends a phrase when it is the last, when a rest of at least a beat follows, or
        // when the next onset lies two beats or more away.
        bool final = !next || next->row - (n.row + n.len) >= rowsPerBeat || next->row - n.row >= 2 * rowsPerBeat;
        if (!final) continue;
        ++f.phraseEnds;
        // Anticipated: it counts with the chord of the beat it is held into.
        int at = off && n.row + n.len > nextBeat ? nextBeat : n.row;
        f.endsOnChord += has(tones(at), n.midi);
    }
    f.range = lead.empty() ? 0 : highest - lowest;
    std::vector<double> pitches;
    for (const Note& n : lead) pitches.push_back(n.midi);
    // Using the 5th and 95th percentiles lets a single stray note move the span less than it moves
    // the range.
    f.span = percentileOf(pitches, 0.95) - percentileOf(pitches, 0.05);
    return f;
}

std::string formShape(const std::vector<TuneMap::Section>& sections) {
    std::map<std::string, char> letters;
    std::string shape;
    for (const TuneMap::Section& s : sections) {
        auto it = letters.find(s.material);
        // Sections with the same material share a letter, given in order of first appearance;
        // letters wrap after Z. Three sections of 8, 16 and 16 bars, where the last two share
        // material, give "A8 B16 B16".
        if (it == letters.end()) it = letters.emplace(s.material, char('A' + letters.size() % 26)).first;
        if (!shape.empty()) shape += ' ';
        shape += it->second + std::to_string(s.bars);
    }
    return shape;
}

// Writes one character per row: '.' for silence, a lone class letter, or the row's classes sorted
// in brackets, so a kick with a hat reads "[hk]". A class repeated on a row counts once, and hits
// outside the rows are dropped.
std::string drumFigure(std::vector<std::pair<int, char>> hits, int rows) {
    std::vector<std::string> at(size_t(std::max(rows, 0)));
    for (const auto& [row, c] : hits)
        if (row >= 0 && row < rows && at[size_t(row)].find(c) == std::string::npos) at[size_t(row)] += c;
    std::string out;
    for (std::string& s : at) {
        std::sort(s.begin(), s.end());
        out += s.empty() ? "." : s.size() == 1 ? s : "[" + s + "]";
    }
    return out;
}

// The checks run in a fixed order: a fade of 6 dB or more beats a tag, and a tag beats a last bar
// stretched by 15% or more. After those, more than 1.5 after the last hit is a ring, up to 0.6 a
// cold stop, and anything between a cut chord.
std::string endingKind(const EndingFacts& e) {
    if (e.fadeDb >= 6) return "fade";
    if (e.tag) return "tag";
    if (e.lastBarStretch >= 1.15) return "ritardando";
    if (e.afterLastHit > 1.5) return "ring";
    return e.afterLastHit <= 0.6 ? "cold stop" : "cut chord";
}

}  // namespace compose
