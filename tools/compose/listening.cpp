// Gathers what a listener follows in one tune: notes on a row line, roles and
// harmony (from the arranger's map or guessed), stems for the mix, section
// levels, the ending and the fills.
#include "listening.h"

#include "arrange.h"
#include "sheet.h"

#include "../../src/library/roster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>

namespace compose {

namespace {

constexpr int rate = renderRate;
constexpr float silentBelow = 0.001f;  // about -60 dB
// Caps how many clash descriptions judgeLead writes; clash rows past the fourth stay counted in
// l.lead but get no text.
constexpr size_t clashesShown = 4;

// Where each part of the tune starts and ends on the row line, as [first, end) rows.
using Segments = std::vector<std::pair<int, int>>;

// One tune as heard: its rows, notes and who plays them.
struct Heard {
    // Holds references to the render and the module, so a Heard must not outlive them; listen
    // builds it on its stack, and the judges only read it.
    Heard(const Render& s, const ModFile& m, const TuneMap* tm) : sound(s), module(m), map(tm) {}
    const Render& sound;
    const ModFile& module;
    const TuneMap* map;
    // listen overwrites this with rowsPerBeat times the map's beats per bar, or times 4 when
    // nothing is mapped.
    int rowsPerBar = 16;
    double end = 0;  // seconds rendered
    // The row-line position of each played row, in played order, from rowLine; secondsAt's binary
    // search needs it to rise.
    std::vector<int> line;
    std::vector<Note> notes;
    Roles roles;
    Segments segments;
    // K-weighted channels, filtered once in listen and shared by the mix, section and ending
    // judges.
    std::vector<float> kLeft, kRight;

    // Start time of the first played row at or past `row` on the line; a row after the last played
    // one maps to the end of the render. With line {0, 1, 2, 4}, row 3 gives the start of the
    // fourth played row.
    double secondsAt(int row) const {
        auto it = std::lower_bound(line.begin(), line.end(), row);
        return it == line.end() ? end : sound.played[size_t(it - line.begin())].seconds;
    }
};

// Sections from the map, or for another module each run of its order list's patterns.
Segments segmentsOf(const Heard& h) {
    Segments out;
    if (h.map) {
        for (const TuneMap::Section& s : h.map->sections)
            out.push_back({s.bar * h.rowsPerBar, (s.bar + s.bars) * h.rowsPerBar});
        return out;
    }
    const std::vector<PlayedRow>& played = h.sound.played;
    int first = 0;
    // k runs one past the end so that the final run is closed too.
    for (size_t k = 1; k <= played.size(); ++k)
        if (k == played.size() || played[k].pattern != played[k - 1].pattern || played[k].row != played[k - 1].row + 1) {
            // A run breaks where the pattern changes or its rows stop counting up by one. Its end
            // is the next run's line position, so any gap the line leaves before a new beat
            // belongs to the run before. line.back() needs at least one played row.
            int end = k == played.size() ? h.line.back() + 1 : h.line[k];
            out.push_back({first, end});
            first = end;
        }
    return out;
}

// Rows per beat of a module nobody described: the one that makes a beat last closest to half a second.
int guessRowsPerBeat(const std::vector<PlayedRow>& played) {
    std::vector<double> lengths;
    for (size_t k = 1; k < played.size(); ++k) lengths.push_back(played[k].seconds - played[k - 1].seconds);
    if (lengths.empty()) return 4;
    // Median row length; nth_element reorders only this local copy.
    std::nth_element(lengths.begin(), lengths.begin() + long(lengths.size() / 2), lengths.end());
    double row = lengths[lengths.size() / 2];
    int best = 4;
    // Candidates are compared by the log of the beat's ratio to 0.5 s, so too long and too short
    // by the same factor weigh the same. A 0.1 s row gives 0.4 s at 4 (log 0.8) and 0.6 s at 6
    // (log 1.2), so 6 wins. Ties keep the earlier winner, starting from 4.
    for (int r : {2, 3, 4, 6, 8})
        if (std::fabs(std::log(r * row / 0.5)) < std::fabs(std::log(best * row / 0.5))) best = r;
    return best;
}

// The lead against the harmony, and the first clashes where a musician would look for them.
void judgeLead(const Heard& h, Listening& l) {
    // The harmony covers every line row, line.back() + 1 of them, and takes the map's chords when
    // there is a map.
    Harmony harmony = harmonyOf(h.notes, h.roles, h.line.back() + 1, l.rowsPerBeat, h.map);
    std::vector<Note> lead;
    for (const Note& n : h.notes)
        if (n.channel == h.roles.lead && n.midi >= 0) lead.push_back(n);
    l.lead = leadFigures(lead, harmony, l.rowsPerBeat);
    static const char* names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int row : l.lead.clashRows) {
        if (l.clashes.size() == clashesShown) break;
        const Note* n = nullptr;
        // Takes the last lead note whose span covers the row; a clash row with no sounding note is
        // skipped.
        for (const Note& x : lead)
            if (x.row <= row && row < x.row + x.len) n = &x;
        if (!n) continue;
        std::string chord;
        for (int pc = 0; pc < 12; ++pc)
            if (harmony.chord[size_t(row)] >> pc & 1) chord += std::string(chord.empty() ? "" : " ") + names[pc];
        int bass = harmony.bass[size_t(row)];
        char text[160];
        // Bar and beat are 1-based, and octaves follow MIDI 60 = C4. Row 37, at 16 rows a bar and
        // 4 a beat, is bar 3 beat 2.
        std::snprintf(text, sizeof text, "%.1f s bar %d beat %d: %s%d over %s%s%s", h.secondsAt(row),
                      row / h.rowsPerBar + 1, row % h.rowsPerBar / l.rowsPerBeat + 1, names[n->midi % 12],
                      n->midi / 12 - 1, chord.c_str(), bass >= 0 ? ", bass " : "", bass >= 0 ? names[bass] : "");
        l.clashes.push_back(text);
    }
}

// The lead alone against the rest alone, each rendered on its own; the drums
// alone against the whole; how much of the sound lies in the low mids, where a mix muddies.
void judgeMix(const std::vector<uint8_t>& bytes, const Heard& h, Listening& l) {
    // Share of the mono mix between 250 and 500 Hz, against everything between 50 Hz and 10 kHz.
    l.lowMidDb = bandShareDb(h.sound.mono, rate, 250, 500);
    if (!h.roles.drums.empty()) {
        std::vector<bool> notDrums(size_t(h.module.channels), true);
        for (int c : h.roles.drums) notDrums[size_t(c)] = false;
        // The mask flags every channel but the drums, and the result is read as the drums alone,
        // so a flag silences its channel. The stem runs one second past the main render's length.
        Render drums = render(bytes, h.end + 1, notDrums);
        // Difference in LU, negative when the drums are quieter than the whole; a silent stem
        // reads -200 LUFS and drags this far down.
        l.drumsVsMixDb = gatedLoudness(kWeighted(drums.left, rate), kWeighted(drums.right, rate), rate) -
                         gatedLoudness(h.kLeft, h.kRight, rate);
        l.drumsKnown = true;
    }
    // Without a lead, leadVsRestDb keeps its default.
    if (h.roles.lead < 0) return;
    std::vector<bool> others(size_t(h.module.channels), true), leadOnly(size_t(h.module.channels), false);
    others[size_t(h.roles.lead)] = false;
    leadOnly[size_t(h.roles.lead)] = true;
    // `alone` silences every other channel and `rest` silences the lead; each is rendered again
    // from the bytes.
    Render alone = render(bytes, h.end + 1, others), rest = render(bytes, h.end + 1, leadOnly);
    l.leadVsRestDb = gatedLoudness(kWeighted(alone.left, rate), kWeighted(alone.right, rate), rate) -
                     gatedLoudness(kWeighted(rest.left, rate), kWeighted(rest.right, rate), rate);
}

// Section against section: the hook's lift, the deepest drop, breaks under the verses, the form.
void judgeSections(const Heard& h, Listening& l) {
    std::vector<double> level;
    // One K-weighted level per segment, between the time of its first row and the time of its end
    // row.
    for (const auto& [a, b] : h.segments) level.push_back(powerDb(h.kLeft, h.kRight, rate, h.secondsAt(a), h.secondsAt(b)));
    // The biggest fall from one segment to the next. The last segment is skipped, so the ending
    // doesn't count: levels -20, -18, -30, -40 give 12 dB. It starts from the field's default.
    for (size_t i = 1; i + 1 < level.size(); ++i) l.deepestDropDb = std::max(l.deepestDropDb, level[i - 1] - level[i]);
    if (!h.map) return;
    const std::vector<TuneMap::Section>& sections = h.map->sections;
    std::vector<double> lifts, verses;
    // A lift is taken only where a hook section follows a non-hook one.
    for (size_t i = 1; i < sections.size() && i < level.size(); ++i)
        if (sections[i].hook && !sections[i - 1].hook) lifts.push_back(level[i] - level[i - 1]);
    // Verses: sections inside the tune with a line of their own that is not the hook.
    for (size_t i = 1; i + 1 < sections.size() && i < level.size(); ++i)
        if (!sections[i].hook && sections[i].material.rfind("-/", 0) != 0) verses.push_back(level[i]);
    if (!verses.empty()) {
        std::sort(verses.begin(), verses.end());
        // Median verse level, the upper middle for an even count: -22, -20, -18 gives -20.
        double verse = verses[verses.size() / 2];
        l.belowVerseKnown = true;
        // The deepest any interior non-hook section, verse or not, sits below that median: with
        // the verse at -20, a break at -29 gives 9 dB.
        for (size_t i = 1; i + 1 < sections.size() && i < level.size(); ++i)
            if (!sections[i].hook) l.belowVerseDb = std::max(l.belowVerseDb, verse - level[i]);
    }
    if (!lifts.empty()) {
        std::sort(lifts.begin(), lifts.end());
        l.hookLiftDb = lifts[lifts.size() / 2];
        l.hookLiftKnown = true;
    }
    l.form = formShape(sections);
}

// Direct current over the tune, and samples off their centre.
void judgeCentring(const Heard& h, const std::vector<int>& playedSamples, Listening& l) {
    for (int c = 0; c < 2; ++c) {
        const std::vector<float>& x = c ? h.sound.right : h.sound.left;
        // Mean of each channel over the whole render; an empty channel reads 0.
        double sum = std::accumulate(x.begin(), x.end(), 0.0);
        l.dc[c] = x.empty() ? 0 : sum / double(x.size());
    }
    // Keeps the played sample furthest off centre by magnitude, with its sign intact. Ties keep
    // the first, and nothing changes unless a sample beats the field's starting value.
    for (int s : playedSamples) {
        double off = sampleOffCentre(h.module.samples[size_t(s)]);
        if (std::fabs(off) > std::fabs(l.worstOffCentre)) {
            l.worstOffCentre = off;
            l.worstSample = h.module.samples[size_t(s)].name;
        }
    }
}

// The last row that writes a note, an off or a cut, the last hit, and what follows them.
void judgeEnding(const Heard& h, Listening& l) {
    const Render& sound = h.sound;
    const std::vector<PlayedRow>& played = sound.played;
    // Trims trailing samples that are quiet in both channels; the right channel is read at the
    // left's length.
    size_t audible = sound.left.size();
    while (audible > 0 && std::fabs(sound.left[audible - 1]) < silentBelow &&
           std::fabs(sound.right[audible - 1]) < silentBelow)
        --audible;
    double heard = double(audible) / rate;
    size_t lastWritten = 0;
    for (size_t k = 0; k < played.size(); ++k) {
        const PlayedRow& p = played[k];
        // Rows outside the module's patterns are skipped.
        if (p.pattern < 0 || p.pattern >= int(h.module.patterns.size()) || p.row >= h.module.patternRows[size_t(p.pattern)])
            continue;
        for (int c = 0; c < h.module.channels; ++c) {
            const ModCell& cell = h.module.cell(p.pattern, p.row, c);
            // A note, a C00 (volume 0) or an ECx (note cut) in any channel marks the row as
            // written; if no row has one, lastWritten stays 0.
            if (cell.note || (cell.effect == 0xC && cell.param == 0) || (cell.effect == 0xE && cell.param >> 4 == 0xC))
                lastWritten = k;
        }
    }
    // Writing ends where the next played row starts. If that row starts at 100.125 s and sound is
    // heard to 103 s, ringSeconds is 2.875.
    double writtenEnd = lastWritten + 1 < played.size() ? played[lastWritten + 1].seconds : h.end;
    l.ringSeconds = std::max(0.0, heard - writtenEnd);

    EndingFacts& e = l.endingFacts;
    // Notes come in row order, so the last one is the last hit; with no notes, the time of row 0
    // is used.
    double lastHitAt = h.secondsAt(h.notes.empty() ? 0 : h.notes.back().row);
    std::vector<double> lengths;
    for (size_t k = 0; k + 1 < played.size(); ++k) lengths.push_back(played[k + 1].seconds - played[k].seconds);
    // The last row runs to the end of the render, so a tail after it stretches the last bar as
    // well.
    lengths.push_back(h.end - played.back().seconds);
    if (lengths.size() > size_t(h.rowsPerBar)) {
        // Means, not medians: swung rows alternate long and short.
        size_t lastBar = lengths.size() - size_t(h.rowsPerBar);
        double before = std::accumulate(lengths.begin(), lengths.begin() + long(lastBar), 0.0) / double(lastBar);
        double last = std::accumulate(lengths.begin() + long(lastBar), lengths.end(), 0.0) / h.rowsPerBar;
        // The last bar's mean row over the earlier rows' mean: 0.15 s against 0.125 s gives 1.2.
        e.lastBarStretch = before > 0 ? last / before : 1;
    }
    // The level from 8 to 6 s before the last hit, minus the level over the last 2 s before it;
    // positive when the tune fades.
    e.fadeDb = powerDb(h.kLeft, h.kRight, rate, lastHitAt - 8, lastHitAt - 6) -
               powerDb(h.kLeft, h.kRight, rate, lastHitAt - 2, lastHitAt);
    e.afterLastHit = std::max(0.0, heard - lastHitAt);
    if (h.map && !h.map->sections.empty()) {
        const TuneMap::Section* firstHook = nullptr;
        for (const TuneMap::Section& s : h.map->sections)
            if (s.hook && !firstHook) firstHook = &s;
        const TuneMap::Section& last = h.map->sections.back();
        // A tag means the tune ends on a hook that is shorter in bars than the first hook.
        e.tag = last.hook && firstHook && last.bars < firstHook->bars;
    }
    l.ending = endingKind(e);
}

// Fills: the last half bar of a section, where it differs from the bar before.
void judgeFills(const Heard& h, Listening& l) {
    auto drumClass = [&](const Note& n) -> char {
        // Pitched notes are never drum hits; with a map, the 1-based instrument indexes its roles,
        // otherwise the sample's sound decides.
        if (n.midi >= 0) return 0;
        if (h.map)
            return n.instrument >= 1 && n.instrument <= int(h.map->roles.size())
                       ? drumClassOfRole(h.map->roles[size_t(n.instrument - 1)])
                       : 0;
        return n.sample >= 0 ? drumClassOfSound(h.module.samples[size_t(n.sample)]) : 0;
    };
    const int bar = h.rowsPerBar, half = bar / 2;
    for (size_t i = 0; i + 1 < h.segments.size(); ++i) {
        int to = h.segments[i].second;
        // A segment needs a bar and a half, so that the half bar one bar earlier lies inside it;
        // the last segment is never checked.
        if (to - h.segments[i].first < bar + half) continue;
        std::vector<std::pair<int, char>> now, before;
        for (const Note& n : h.notes) {
            char c = drumClass(n);
            if (!c) continue;
            // At 16 rows a bar, a segment ending at 64 gives `now` rows 56-63 and `before` rows
            // 40-47, both shifted to start at 0.
            if (n.row >= to - half && n.row < to) now.push_back({n.row - (to - half), c});
            if (n.row >= to - half - bar && n.row < to - bar) before.push_back({n.row - (to - half - bar), c});
        }
        std::string fill = drumFigure(now, half);
        // A fill is a non-empty last half bar whose figure differs from the same half bar one bar
        // earlier.
        if (!now.empty() && fill != drumFigure(before, half)) l.closingFigures.push_back(fill);
    }
    // Keeps distinct figures in sorted order, so the order they came in the tune is lost.
    std::sort(l.closingFigures.begin(), l.closingFigures.end());
    l.closingFigures.erase(std::unique(l.closingFigures.begin(), l.closingFigures.end()), l.closingFigures.end());
}

}  // namespace

bool tuneMap(const std::string& path, const std::string& sheets, TuneMap& map) {
    if (sheets.empty()) return false;
    // Base name after the last '/', or the whole path when there is none, since npos + 1 wraps to
    // 0.
    std::string file = path.substr(path.find_last_of('/') + 1);
    for (const CGRosterTune& t : rosterTunes) {
        if (file != t.fileName) continue;
        std::string name = t.title;
        // The sheet's file is the title with spaces turned to underscores: "Blue Sky" reads
        // DIR/Blue_Sky.txt.
        std::replace(name.begin(), name.end(), ' ', '_');
        std::ifstream in(sheets + "/" + name + ".txt");
        std::stringstream text;
        text << in.rdbuf();
        Sheet sheet;
        std::string error;
        // A missing file or a sheet that fails to parse gives false and leaves `map` untouched.
        if (!in || parseSheet(text.str(), sheet, error) < 0) return false;
        // Arranges the sheet again in the roster's format and keeps only its map.
        map = arrange(sheet, t.format == CGTuneFormat::mod ? Format::mod : Format::xm, t.title).map;
        return true;
    }
    return false;
}

Listening listen(const std::vector<uint8_t>& bytes, const Render& sound, const ModFile& module,
                 const std::vector<int>& playedSamples, const TuneMap* map) {
    Listening l;
    // measured stays at its default when nothing played.
    if (sound.played.empty()) {
        l.note = "nothing played";
        return l;
    }
    // A map whose row count differs from the played rows would not line up with them, so it is
    // dropped and everything is guessed.
    if (map && int(sound.played.size()) != map->rows) {
        l.note = "the map's rows differ from the rows played; ";
        map = nullptr;
    }
    Heard h(sound, module, map);
    // Order matters: rows per beat sets rows per bar and the line, the line places the notes, the
    // notes give the roles, and these feed the segments and every judge.
    l.rowsPerBeat = map ? map->rowsPerBeat : guessRowsPerBeat(sound.played);
    // A tune without a map gets four beats a bar, so 4 rows a beat makes 16 rows a bar.
    h.rowsPerBar = l.rowsPerBeat * (map ? map->beatsPerBar : 4);
    h.end = double(sound.left.size()) / rate;
    h.line = rowLine(sound.played, l.rowsPerBeat);
    h.notes = notesOf(module, sound.played, h.line, map);
    h.roles = rolesOf(h.notes, module.channels, map);
    h.segments = segmentsOf(h);
    h.kLeft = kWeighted(sound.left, rate);
    h.kRight = kWeighted(sound.right, rate);
    l.guessedRoles = h.roles.guessed;
    l.leadChannel = h.roles.lead;
    l.bassChannel = h.roles.bass;
    if (h.roles.guessed) {
        char text[96];
        // Channels are shown 1-based.
        std::snprintf(text, sizeof text, "roles guessed: lead channel %d, bass %d; %d rows a beat", h.roles.lead + 1,
                      h.roles.bass + 1, l.rowsPerBeat);
        l.note += text;
    }
    // Each judge reads h and fills its own fields of l.
    judgeLead(h, l);
    judgeMix(bytes, h, l);
    judgeSections(h, l);
    judgeCentring(h, playedSamples, l);
    judgeEnding(h, l);
    judgeFills(h, l);
    l.measured = true;
    return l;
}

}  // namespace compose
