// compose_check: plays every tune given once through with libopenmpt, asks
// xmp for its own length, judges length, silences, clipping, loudness and how
// much the disk's music level would move (faults, always), and reports the
// figures the tunes are aimed at (targets, enforced with --strict).
#include "arrange.h"
#include "measures.h"
#include "modfile.h"
#include "set_report.h"
#include "sheet.h"

#include "../../src/library/roster.h"

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

using namespace compose;

namespace {

constexpr int rate = 44100;
constexpr int fftSize = 2048;
constexpr int hop = 1024;
constexpr int chunk = 256;  // short enough to see every row go by
constexpr double maxGapSeconds = 2.0;
constexpr double lengthTolerance = 1.5;
constexpr double loudnessToleranceDb = 6.0;
constexpr double levelThreshold = 0.1;
constexpr double levelShare = 0.1;
constexpr double longestRealSeconds = 240;

struct Report {
    std::string path;
    double seconds = 0, xmpSeconds = -1, peak = 0, rms = 0, longestGap = 0, loudShare = 0, medianLevel = 0;
    std::vector<std::string> faults;
    TuneFigures figures;
};

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// xmp prints "Duration     : 1min32s" (whole seconds).
double xmpDuration(const std::string& path) {
    std::string cmd = "xmp --load-only " + shellQuote(path) + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char line[512];
    double result = -1;
    while (std::fgets(line, sizeof line, p)) {
        std::string l = line;
        if (l.rfind("Duration", 0) != 0) continue;
        auto colon = l.find(':');
        if (colon == std::string::npos) continue;
        int minutes = 0, seconds = 0;
        if (std::sscanf(l.c_str() + colon + 1, " %dmin%ds", &minutes, &seconds) == 2)
            result = minutes * 60.0 + seconds;
        else if (std::sscanf(l.c_str() + colon + 1, " %ds", &seconds) == 1)
            result = seconds;
    }
    pclose(p);
    return result;
}

double levelOf(kiss_fftr_cfg cfg, const float* sum, const std::vector<float>& window) {
    static kiss_fft_scalar in[fftSize];
    static kiss_fft_cpx out[fftSize / 2 + 1];
    for (int i = 0; i < fftSize; ++i) in[i] = 2 * sum[i] * window[i];
    kiss_fftr(cfg, in, out);
    double total = 0;
    for (int k = 0; k < fftSize / 2; ++k) total += std::hypot(out[k].r, out[k].i) * 2.0 / fftSize;
    return total / (fftSize / 2) * 50.0;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Render {
    std::vector<float> mono;  // (left + right) / 2
    std::vector<float> left, right;
    std::vector<std::pair<int, int>> rows;
    std::vector<PlayedRow> played;  // the same rows with the time each starts
    double seconds = 0, peak = 0, rms = 0;
};

// Throws what libopenmpt throws. Channels whose `muted` entry is true are left out.
Render render(const std::vector<uint8_t>& bytes, double limitSeconds, const std::vector<bool>& muted = {}) {
    Render out;
    std::ostringstream log;
    openmpt::module_ext m(bytes, log);
    auto* interactive = static_cast<openmpt::ext::interactive*>(m.get_interface(openmpt::ext::interactive_id));
    for (size_t c = 0; c < muted.size(); ++c)
        if (muted[c] && interactive) interactive->set_channel_mute_status(std::int32_t(c), true);
    m.select_subsong(0);
    m.set_repeat_count(0);
    m.ctl_set_text("play.at_end", "stop");
    out.seconds = m.get_duration_seconds();
    std::vector<float> left(chunk), right(chunk);
    double squares = 0;
    size_t limit = size_t(limitSeconds * rate);
    while (out.mono.size() < limit) {
        size_t n = m.read(rate, chunk, left.data(), right.data());
        if (n == 0) break;
        // The row reached in this chunk; it started somewhere within it.
        std::pair<int, int> at{m.get_current_pattern(), m.get_current_row()};
        // A short read is the end: the position has already gone back to the start.
        if (n == size_t(chunk) && (out.rows.empty() || out.rows.back() != at)) {
            out.rows.push_back(at);
            out.played.push_back({at.first, at.second, double(out.mono.size()) / rate});
        }
        for (size_t i = 0; i < n; ++i) {
            out.peak = std::max({out.peak, double(std::fabs(left[i])), double(std::fabs(right[i]))});
            squares += double(left[i]) * left[i] + double(right[i]) * right[i];
            out.mono.push_back(0.5f * (left[i] + right[i]));
            out.left.push_back(left[i]);
            out.right.push_back(right[i]);
        }
    }
    out.rms = out.mono.empty() ? 0 : std::sqrt(squares / (2.0 * out.mono.size()));
    return out;
}

// The map of a bundled tune: its sheet arranged again, found through the roster.
bool tuneMap(const std::string& path, const std::string& sheets, TuneMap& map) {
    if (sheets.empty()) return false;
    for (const CGRosterTune& t : rosterTunes) {
        if (baseName(path) != t.fileName) continue;
        std::string name = t.title;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::ifstream in(sheets + "/" + name + ".txt");
        std::stringstream text;
        text << in.rdbuf();
        Sheet sheet;
        std::string error;
        if (!in || parseSheet(text.str(), sheet, error) < 0) return false;
        map = arrange(sheet, t.format == CGTuneFormat::mod ? Format::mod : Format::xm, t.title).map;
        return true;
    }
    return false;
}

// Where each part of the tune starts and ends on the row line, as [first, end) rows.
using Segments = std::vector<std::pair<int, int>>;

double secondsAt(const std::vector<PlayedRow>& played, const std::vector<int>& line, int row, double end) {
    auto it = std::lower_bound(line.begin(), line.end(), row);
    return it == line.end() ? end : played[size_t(it - line.begin())].seconds;
}

// Sections from the map, or for another module each run of its order list's patterns.
Segments segmentsOf(const std::vector<PlayedRow>& played, const std::vector<int>& line, const TuneMap* map,
                    int rowsPerBar) {
    Segments out;
    if (map) {
        for (const TuneMap::Section& s : map->sections)
            out.push_back({s.bar * rowsPerBar, (s.bar + s.bars) * rowsPerBar});
        return out;
    }
    int first = 0;
    for (size_t k = 1; k <= played.size(); ++k)
        if (k == played.size() || played[k].pattern != played[k - 1].pattern || played[k].row != played[k - 1].row + 1) {
            int end = k == played.size() ? line.back() + 1 : line[k];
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
    std::nth_element(lengths.begin(), lengths.begin() + long(lengths.size() / 2), lengths.end());
    double row = lengths[lengths.size() / 2];
    int best = 4;
    for (int r : {2, 3, 4, 6, 8})
        if (std::fabs(std::log(r * row / 0.5)) < std::fabs(std::log(best * row / 0.5))) best = r;
    return best;
}

// Everything a listener follows in one tune; `map` is null for a module nobody described.
Listening listen(const std::vector<uint8_t>& bytes, const Render& sound, const ModFile& module,
                 const std::vector<int>& playedSamples, const TuneMap* map) {
    Listening l;
    const std::vector<PlayedRow>& played = sound.played;
    if (played.empty()) {
        l.note = "nothing played";
        return l;
    }
    if (map && int(played.size()) != map->rows) {
        l.note = "the map's rows differ from the rows played; roles guessed";
        map = nullptr;
    }
    l.rowsPerBeat = map ? map->rowsPerBeat : guessRowsPerBeat(played);
    const int rowsPerBar = l.rowsPerBeat * (map ? map->beatsPerBar : 4);
    std::vector<int> line = rowLine(played, l.rowsPerBeat);
    std::vector<Note> notes = notesOf(module, played, line, map);
    Roles roles = rolesOf(notes, module.channels, map);
    l.guessedRoles = roles.guessed;
    l.leadChannel = roles.lead;
    l.bassChannel = roles.bass;
    if (roles.guessed) {
        char text[96];
        std::snprintf(text, sizeof text, "roles guessed: lead channel %d, bass %d; %d rows a beat", roles.lead + 1,
                      roles.bass + 1, l.rowsPerBeat);
        l.note = text;
    }
    const int rows = line.back() + 1;
    const double end = double(sound.left.size()) / rate;
    Harmony harmony = harmonyOf(notes, roles, rows, map);
    std::vector<Note> lead;
    for (const Note& n : notes)
        if (n.channel == roles.lead && n.midi >= 0) lead.push_back(n);
    l.lead = leadFigures(lead, harmony, l.rowsPerBeat);

    // The mix: the lead alone against the rest alone, and section against section.
    std::vector<float> kLeft = kWeighted(sound.left, rate), kRight = kWeighted(sound.right, rate);
    if (roles.lead >= 0) {
        std::vector<bool> others(size_t(module.channels), true), leadOnly(size_t(module.channels), false);
        others[size_t(roles.lead)] = false;
        leadOnly[size_t(roles.lead)] = true;
        Render alone = render(bytes, end + 1, others), rest = render(bytes, end + 1, leadOnly);
        l.leadVsRestDb = gatedLoudness(kWeighted(alone.left, rate), kWeighted(alone.right, rate), rate) -
                         gatedLoudness(kWeighted(rest.left, rate), kWeighted(rest.right, rate), rate);
    }
    Segments segments = segmentsOf(played, line, map, rowsPerBar);
    std::vector<double> level;
    for (const auto& [a, b] : segments)
        level.push_back(powerDb(kLeft, kRight, rate, secondsAt(played, line, a, end), secondsAt(played, line, b, end)));
    for (size_t i = 1; i + 1 < level.size(); ++i) l.deepestDropDb = std::max(l.deepestDropDb, level[i - 1] - level[i]);
    if (map) {
        std::vector<double> lifts;
        for (size_t i = 1; i < map->sections.size() && i < level.size(); ++i)
            if (map->sections[i].hook && !map->sections[i - 1].hook) lifts.push_back(level[i] - level[i - 1]);
        if (!lifts.empty()) {
            std::sort(lifts.begin(), lifts.end());
            l.hookLiftDb = lifts[lifts.size() / 2];
            l.hookLiftKnown = true;
        }
        l.form = formShape(map->sections);
    }

    // Direct current over the tune, and samples off their centre.
    for (int c = 0; c < 2; ++c) {
        const std::vector<float>& x = c ? sound.right : sound.left;
        double sum = 0;
        for (float v : x) sum += v;
        l.dc[c] = x.empty() ? 0 : sum / double(x.size());
    }
    for (int s : playedSamples) {
        double off = sampleOffCentre(module.samples[size_t(s)]);
        if (std::fabs(off) > std::fabs(l.worstOffCentre)) {
            l.worstOffCentre = off;
            l.worstSample = module.samples[size_t(s)].name;
        }
    }

    // The ending: the last row that writes a note, an off or a cut, the last hit, and what follows.
    size_t audible = sound.left.size();
    while (audible > 0 && std::fabs(sound.left[audible - 1]) < 0.001f && std::fabs(sound.right[audible - 1]) < 0.001f)
        --audible;
    double heard = double(audible) / rate;
    size_t lastWritten = 0;
    for (size_t k = 0; k < played.size(); ++k) {
        const PlayedRow& p = played[k];
        if (p.pattern < 0 || p.pattern >= int(module.patterns.size()) || p.row >= module.patternRows[size_t(p.pattern)])
            continue;
        for (int c = 0; c < module.channels; ++c) {
            const ModCell& cell = module.cell(p.pattern, p.row, c);
            if (cell.note || (cell.effect == 0xC && cell.param == 0) || (cell.effect == 0xE && cell.param >> 4 == 0xC))
                lastWritten = k;
        }
    }
    double writtenEnd = lastWritten + 1 < played.size() ? played[lastWritten + 1].seconds : end;
    l.ringSeconds = std::max(0.0, heard - writtenEnd);
    int lastHit = notes.empty() ? 0 : notes.back().row;
    double lastHitAt = secondsAt(played, line, lastHit, end);
    EndingFacts& e = l.endingFacts;
    std::vector<double> lengths;
    for (size_t k = 0; k + 1 < played.size(); ++k) lengths.push_back(played[k + 1].seconds - played[k].seconds);
    lengths.push_back(end - played.back().seconds);
    if (lengths.size() > size_t(rowsPerBar)) {
        // Means, not medians: swung rows alternate long and short.
        size_t lastBar = lengths.size() - size_t(rowsPerBar);
        double before = std::accumulate(lengths.begin(), lengths.begin() + long(lastBar), 0.0) / double(lastBar);
        double last = std::accumulate(lengths.begin() + long(lastBar), lengths.end(), 0.0) / rowsPerBar;
        e.lastBarStretch = before > 0 ? last / before : 1;
    }
    e.fadeDb = powerDb(kLeft, kRight, rate, lastHitAt - 8, lastHitAt - 6) - powerDb(kLeft, kRight, rate, lastHitAt - 2, lastHitAt);
    e.afterLastHit = std::max(0.0, heard - lastHitAt);
    if (map && !map->sections.empty()) {
        const TuneMap::Section* firstHook = nullptr;
        for (const TuneMap::Section& s : map->sections)
            if (s.hook && !firstHook) firstHook = &s;
        const TuneMap::Section& last = map->sections.back();
        e.tag = last.hook && firstHook && last.bars < firstHook->bars;
    }
    l.ending = endingKind(e);

    // Fills: the last half bar of a section, where it differs from the bar before.
    auto drumClass = [&](const Note& n) -> char {
        if (n.midi >= 0) return 0;
        if (map) return n.instrument >= 1 && n.instrument <= int(map->roles.size())
                            ? drumClassOfRole(map->roles[size_t(n.instrument - 1)]) : 0;
        return n.sample >= 0 ? drumClassOfSound(module.samples[size_t(n.sample)]) : 0;
    };
    const int half = rowsPerBar / 2;
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        int to = segments[i].second;
        if (to - segments[i].first < rowsPerBar + half) continue;
        std::vector<std::pair<int, char>> now, before;
        for (const Note& n : notes) {
            char c = drumClass(n);
            if (!c) continue;
            if (n.row >= to - half && n.row < to) now.push_back({n.row - (to - half), c});
            if (n.row >= to - half - rowsPerBar && n.row < to - rowsPerBar) before.push_back({n.row - (to - half - rowsPerBar), c});
        }
        std::string fill = drumFigure(now, half);
        if (!now.empty() && fill != drumFigure(before, half)) l.closingFigures.push_back(fill);
    }
    std::sort(l.closingFigures.begin(), l.closingFigures.end());
    l.closingFigures.erase(std::unique(l.closingFigures.begin(), l.closingFigures.end()), l.closingFigures.end());
    l.measured = true;
    return l;
}

Report analyse(const std::string& path, kiss_fftr_cfg cfg, const std::vector<float>& window,
               const std::string& sheets) {
    Report r;
    r.path = path;
    r.figures.name = baseName(path);
    std::vector<uint8_t> bytes = readFile(path);
    Render sound;
    try {
        sound = render(bytes, 1e9);
    } catch (const std::exception& e) {
        r.faults.push_back(std::string("libopenmpt cannot load it: ") + e.what());
        return r;
    }
    r.seconds = sound.seconds;
    r.peak = sound.peak;
    r.rms = sound.rms;
    const std::vector<float>& mono = sound.mono;

    r.xmpSeconds = xmpDuration(path);
    if (r.xmpSeconds < 0)
        r.faults.push_back("xmp cannot load it");
    else if (std::fabs(r.xmpSeconds - r.seconds) > lengthTolerance)
        r.faults.push_back("libopenmpt and xmp disagree on the length");
    if (r.seconds < 60 || r.seconds > 180) r.faults.push_back("length outside 60 to 180 s");
    if (r.peak >= 1.0) r.faults.push_back("clips");

    double played = double(mono.size()) / rate;
    // The end of the tune may be quiet: up to its last sound.
    size_t lastSound = mono.size();
    while (lastSound > 0 && std::fabs(mono[lastSound - 1]) < 0.001f) --lastSound;
    r.longestGap = longestSilence(mono, rate, 0, double(lastSound) / rate);
    if (r.longestGap > maxGapSeconds) r.faults.push_back("silent for more than 2 s before the end");

    std::vector<double> levels;
    for (size_t start = 0; start + fftSize <= mono.size(); start += hop)
        levels.push_back(levelOf(cfg, &mono[start], window));
    if (!levels.empty()) {
        size_t loud = 0;
        for (double l : levels) loud += l > levelThreshold;
        r.loudShare = double(loud) / levels.size();
        std::vector<double> sorted = levels;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        r.medianLevel = sorted[sorted.size() / 2];
    }
    if (r.loudShare < levelShare) r.faults.push_back("music level rarely above 0.1");

    TuneFigures& t = r.figures;
    t.rendered = true;
    t.innerSilence = longestSilence(mono, rate, 1.0, played - 3.0);
    t.sound = soundFeatures(mono, rate);
    if (readModFile(bytes, t.module) == 0) {
        t.readable = true;
        t.playing = judgePlaying(t.module, sound.rows);
        TuneMap map;
        bool known = tuneMap(path, sheets, map);
        t.listening = listen(bytes, sound, t.module, t.playing.samples, known ? &map : nullptr);
    } else {
        r.faults.push_back("its pattern and sample data cannot be read");
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    bool strict = false, samples = false, listenerStrict = false;
    std::string realDir, sheets;
    std::vector<std::string> paths, listenDirs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strict") == 0)
            strict = true;
        else if (std::strcmp(argv[i], "--listener-strict") == 0)
            listenerStrict = true;
        else if (std::strcmp(argv[i], "--sheets") == 0 && i + 1 < argc)
            sheets = argv[++i];
        else if (std::strcmp(argv[i], "--listen") == 0 && i + 1 < argc)
            listenDirs.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--samples") == 0)
            samples = true;
        else if (std::strcmp(argv[i], "--real") == 0 && i + 1 < argc)
            realDir = argv[++i];
        else
            paths.push_back(argv[i]);
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: compose_check [--strict] [--listener-strict] [--samples] [--sheets DIR] [--real DIR|--real none] "
                             "[--listen DIR]... TUNE...\n");
        return 2;
    }
    kiss_fftr_cfg cfg = kiss_fftr_alloc(fftSize, 0, nullptr, nullptr);
    std::vector<float> window(fftSize);
    for (int i = 0; i < fftSize; ++i)
        window[i] = float(0.5 - 0.5 * std::cos(2 * 3.14159265358979323846 * i / (fftSize - 1)));

    std::vector<Report> reports;
    for (const std::string& p : paths) reports.push_back(analyse(p, cfg, window, sheets));
    kiss_fftr_free(cfg);

    std::vector<double> loudness;
    for (const Report& r : reports)
        if (r.rms > 0) loudness.push_back(20 * std::log10(r.rms));
    double median = 0;
    if (!loudness.empty()) {
        std::sort(loudness.begin(), loudness.end());
        size_t n = loudness.size();
        median = n % 2 ? loudness[n / 2] : 0.5 * (loudness[n / 2 - 1] + loudness[n / 2]);
    }

    int failed = 0;
    std::printf("%-44s %7s %5s %6s %7s %5s %6s %6s\n", "tune", "length", "xmp", "peak", "rms dB", "gap", "level",
                ">0.1");
    for (Report& r : reports) {
        if (r.rms > 0 && std::fabs(20 * std::log10(r.rms) - median) > loudnessToleranceDb)
            r.faults.push_back("loudness more than 6 dB from the median");
        std::printf("%-44s %7.2f %5.0f %6.3f %7.2f %5.2f %6.3f %5.0f%%\n", baseName(r.path).c_str(), r.seconds,
                    r.xmpSeconds, r.peak, r.rms > 0 ? 20 * std::log10(r.rms) : -999.0, r.longestGap, r.medianLevel,
                    r.loudShare * 100);
        for (const std::string& f : r.faults) std::printf("    FAULT: %s\n", f.c_str());
        failed += !r.faults.empty();
    }
    std::printf("median loudness %.2f dB; %d of %zu tunes failed\n\n", median, failed, reports.size());

    // The real soundtrack that the distance is measured against.
    std::vector<TuneFigures> real;
    std::string realNote;
    if (realDir.empty() || realDir == "none") {
        realNote = "no real soundtrack given";
    } else {
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(realDir, error)) {
            std::string ext = entry.path().extension().string();
            if (ext == ".xm" || ext == ".mod") files.push_back(entry.path().string());
        }
        std::sort(files.begin(), files.end());
        for (const std::string& f : files) {
            TuneFigures t;
            t.name = baseName(f);
            try {
                Render sound = render(readFile(f), longestRealSeconds);
                // A jingle is not a tune to compare with.
                if (sound.seconds < 60) {
                    std::printf("real module %s left out: %.0f s long\n", t.name.c_str(), sound.seconds);
                    continue;
                }
                t.sound = soundFeatures(sound.mono, rate);
                t.rendered = true;
                real.push_back(std::move(t));
            } catch (const std::exception&) {
            }
        }
        if (real.size() < 3) {
            realNote = "fewer than three real modules in " + realDir;
            real.clear();
        }
    }

    // Real modules by other musicians, for the listener's figures.
    std::vector<TuneFigures> heard;
    for (const std::string& dir : listenDirs) {
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
            std::string ext = entry.path().extension().string();
            if (ext == ".xm" || ext == ".mod") files.push_back(entry.path().string());
        }
        std::sort(files.begin(), files.end());
        for (const std::string& f : files) {
            TuneFigures t;
            t.name = baseName(f);
            try {
                std::vector<uint8_t> bytes = readFile(f);
                Render sound = render(bytes, longestRealSeconds);
                if (sound.seconds < 30 || readModFile(bytes, t.module) != 0) continue;
                t.playing = judgePlaying(t.module, sound.rows);
                t.listening = listen(bytes, sound, t.module, t.playing.samples, nullptr);
                t.rendered = true;
                heard.push_back(std::move(t));
            } catch (const std::exception&) {
            }
        }
    }

    std::vector<TuneFigures> tunes;
    for (Report& r : reports) tunes.push_back(std::move(r.figures));
    if (samples) reportSampleTuning(tunes, stdout);
    int listenerMissed = 0;
    int missed = reportTargets(tunes, real, realNote, stdout, &listenerMissed);
    std::printf("\n");
    listenerMissed += reportListening(tunes, heard, stdout);
    if (failed) return 1;
    if (missed && strict) {
        std::printf("%d targets missed (enforced: --strict)\n", missed);
        return 1;
    }
    if (missed) std::printf("%d targets missed (reported only; --strict enforces them)\n", missed);
    if (listenerMissed && listenerStrict) {
        std::printf("%d listener's targets missed (enforced: --listener-strict)\n", listenerMissed);
        return 1;
    }
    if (listenerMissed)
        std::printf("%d listener's targets missed (reported only; --listener-strict enforces them)\n", listenerMissed);
    return 0;
}
