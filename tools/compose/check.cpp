// compose_check: plays every tune given once through with libopenmpt, asks
// xmp for its own length, judges length, silences, clipping, loudness and how
// much the disk's music level would move (faults, always), and reports the
// figures the tunes are aimed at (targets, enforced with --strict), then what a
// listener follows beside real modules (enforced with --listener-strict).
#include "listening.h"
#include "measures.h"
#include "modfile.h"
#include "render.h"
#include "set_report.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace compose;

namespace {

constexpr int rate = renderRate;
// Level frames are 2048 samples long and step by 1024, so consecutive frames overlap by half.
constexpr int fftSize = 2048;
constexpr int hop = 1024;
constexpr double maxGapSeconds = 2.0;
// xmp reports whole seconds, so lengths are allowed to differ by more than one second before the
// two players count as disagreeing.
constexpr double lengthTolerance = 1.5;
constexpr double loudnessToleranceDb = 6.0;
// A tune fails unless at least a tenth of its frames reach a level above 0.1.
constexpr double levelThreshold = 0.1;
constexpr double levelShare = 0.1;
// Real modules are rendered for at most this many seconds.
constexpr double longestRealSeconds = 240;

struct Report {
    std::string path;
    // xmpSeconds keeps the value -1 when xmp gives no length; a report with no faults is a pass.
    double seconds = 0, xmpSeconds = -1, peak = 0, rms = 0, longestGap = 0, loudShare = 0, medianLevel = 0;
    std::vector<std::string> faults;
    TuneFigures figures;
};

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    // Each embedded quote becomes '\'' (close the quote, add an escaped quote, reopen), so the
    // shell passes the path as one word: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// With no '/', find_last_of returns npos, which becomes 0 when 1 is added, so the whole string is
// kept.
std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// xmp prints "Duration     : 1min32s" (whole seconds).
double xmpDuration(const std::string& path) {
    // stderr is merged into the output so the Duration line is found on either stream. The last
    // line that parses wins, and -1 means popen failed or no line parsed.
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
    // Each frame is multiplied by the Hann window and by 2 before the real FFT; the level is the
    // mean bin magnitude, scaled by 2/N and then by 50.
    for (int i = 0; i < fftSize; ++i) in[i] = 2 * sum[i] * window[i];
    kiss_fftr(cfg, in, out);
    double total = 0;
    for (int k = 0; k < fftSize / 2; ++k) total += std::hypot(out[k].r, out[k].i) * 2.0 / fftSize;
    return total / (fftSize / 2) * 50.0;
}

// The MOD and XM files in a folder, in order of name.
std::vector<std::string> modulesIn(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code error;
    // With an error_code, a missing folder gives an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        std::string ext = entry.path().extension().string();
        if (ext == ".xm" || ext == ".mod") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

Report analyse(const std::string& path, kiss_fftr_cfg cfg, const std::vector<float>& window,
               const std::string& sheets) {
    Report r;
    r.path = path;
    r.figures.name = baseName(path);
    std::vector<uint8_t> bytes = readFile(path);
    Render sound;
    try {
        // The limit of 1e9 seconds means the whole tune is played. If loading fails, the report
        // returns with only this fault, and its figures stay unrendered.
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
    // A render shorter than one frame yields no levels, which leaves loudShare at 0 and raises the
    // level fault.
    for (size_t start = 0; start + fftSize <= mono.size(); start += hop)
        levels.push_back(levelOf(cfg, &mono[start], window));
    if (!levels.empty()) {
        size_t loud = 0;
        for (double l : levels) loud += l > levelThreshold;
        r.loudShare = double(loud) / levels.size();
        std::vector<double> sorted = levels;
        // With an even count this takes the upper of the two middle values.
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        r.medianLevel = sorted[sorted.size() / 2];
    }
    if (r.loudShare < levelShare) r.faults.push_back("music level rarely above 0.1");

    TuneFigures& t = r.figures;
    t.rendered = true;
    // The first second and the last three seconds are left out of the inner-silence measure.
    t.innerSilence = longestSilence(mono, rate, 1.0, played - 3.0);
    t.sound = soundFeatures(mono, rate);
    // A return of 0 means the module was read; the tune map is passed to listen only when tuneMap
    // finds one for this file.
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
    // Any argument that is not a known flag, including a flag left without its value at the end,
    // is taken as a tune path.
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
    // The FFT configuration must stay alive until every analyse call is done; it is freed right
    // after.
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
        // Each tune is compared with the set's own median, so a single tune can never fail this
        // check.
        if (r.rms > 0 && std::fabs(20 * std::log10(r.rms) - median) > loudnessToleranceDb)
            r.faults.push_back("loudness more than 6 dB from the median");
        std::printf("%-44s %7.2f %5.0f %6.3f %7.2f %5.2f %6.3f %5.0f%%\n", baseName(r.path).c_str(), r.seconds,
                    r.xmpSeconds, r.peak, r.rms > 0 ? 20 * std::log10(r.rms) : -999.0, r.longestGap, r.medianLevel,
                    r.loudShare * 100);
        for (const std::string& f : r.faults) std::printf("    FAULT: %s\n", f.c_str());
        // failed counts tunes, not faults.
        failed += !r.faults.empty();
    }
    std::printf("median loudness %.2f dB; %d of %zu tunes failed\n\n", median, failed, reports.size());

    // The real soundtrack that the distance is measured against.
    std::vector<TuneFigures> real;
    std::string realNote;
    if (realDir.empty() || realDir == "none") {
        realNote = "no real soundtrack given";
    } else {
        for (const std::string& f : modulesIn(realDir)) {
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
        // With fewer than three, the reference set is emptied and realNote gives the reason.
        if (real.size() < 3) {
            realNote = "fewer than three real modules in " + realDir;
            real.clear();
        }
    }

    // Real modules by other musicians, for the listener's figures.
    std::vector<TuneFigures> heard;
    for (const std::string& dir : listenDirs) {
        for (const std::string& f : modulesIn(dir)) {
            TuneFigures t;
            t.name = baseName(f);
            try {
                std::vector<uint8_t> bytes = readFile(f);
                Render sound = render(bytes, longestRealSeconds);
                // Listening references need at least 30 s and readable pattern data; anything else
                // is skipped.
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
    // The figures are moved out of the reports, which are not used after this.
    for (Report& r : reports) tunes.push_back(std::move(r.figures));
    if (samples) reportSampleTuning(tunes, stdout);
    int listenerMissed = 0;
    // reportTargets also adds the listener misses it finds through the pointer, and
    // reportListening adds more after it.
    int missed = reportTargets(tunes, real, realNote, stdout, &listenerMissed);
    std::printf("\n");
    listenerMissed += reportListening(tunes, heard, stdout);
    // Faults decide the exit first, before --strict or --listener-strict are looked at, and in
    // that case the missed-target lines are not printed.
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
