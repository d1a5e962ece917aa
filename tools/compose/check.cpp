// compose_check: plays every tune given once through with libopenmpt, asks
// xmp for its own length, and judges length, silences, clipping, loudness
// and how much the disk's music level would move.
#include <libopenmpt/libopenmpt.hpp>
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr int fftSize = 2048;
constexpr int hop = 1024;
constexpr double silentBelow = 0.001;  // about -60 dB
constexpr double maxGapSeconds = 2.0;
constexpr double lengthTolerance = 1.5;
constexpr double loudnessToleranceDb = 6.0;
constexpr double levelThreshold = 0.1;
constexpr double levelShare = 0.1;

struct Report {
    std::string path;
    double seconds = 0, xmpSeconds = -1, peak = 0, rms = 0, longestGap = 0, loudShare = 0, medianLevel = 0;
    std::vector<std::string> faults;
};

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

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

double levelOf(kiss_fftr_cfg cfg, const float* mono, const std::vector<float>& window) {
    static kiss_fft_scalar in[fftSize];
    static kiss_fft_cpx out[fftSize / 2 + 1];
    for (int i = 0; i < fftSize; ++i) in[i] = mono[i] * window[i];
    kiss_fftr(cfg, in, out);
    double sum = 0;
    for (int k = 0; k < fftSize / 2; ++k) sum += std::hypot(out[k].r, out[k].i) * 2.0 / fftSize;
    return sum / (fftSize / 2) * 50.0;
}

Report analyse(const std::string& path, kiss_fftr_cfg cfg, const std::vector<float>& window) {
    Report r;
    r.path = path;
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::ostringstream log;
    std::vector<float> mono;
    try {
        openmpt::module m(bytes, log);
        m.select_subsong(0);
        m.set_repeat_count(0);
        m.ctl_set_text("play.at_end", "stop");
        r.seconds = m.get_duration_seconds();
        std::vector<float> left(hop), right(hop);
        double squares = 0;
        size_t frames = 0;
        for (;;) {
            size_t n = m.read(rate, hop, left.data(), right.data());
            if (n == 0) break;
            for (size_t i = 0; i < n; ++i) {
                r.peak = std::max({r.peak, double(std::fabs(left[i])), double(std::fabs(right[i]))});
                squares += double(left[i]) * left[i] + double(right[i]) * right[i];
                mono.push_back(left[i] + right[i]);
            }
            frames += n;
        }
        r.rms = frames ? std::sqrt(squares / (2.0 * frames)) : 0;
    } catch (const std::exception& e) {
        r.faults.push_back(std::string("libopenmpt cannot load it: ") + e.what());
        return r;
    }

    r.xmpSeconds = xmpDuration(path);
    if (r.xmpSeconds < 0)
        r.faults.push_back("xmp cannot load it");
    else if (std::fabs(r.xmpSeconds - r.seconds) > lengthTolerance)
        r.faults.push_back("libopenmpt and xmp disagree on the length");
    if (r.seconds < 60 || r.seconds > 180) r.faults.push_back("length outside 60 to 180 s");
    if (r.peak >= 1.0) r.faults.push_back("clips");

    // Silent stretches, in blocks of 10 ms; the end of the tune may be quiet.
    const size_t block = rate / 100;
    size_t run = 0, longest = 0;
    size_t blocks = mono.size() / block;
    for (size_t b = 0; b < blocks; ++b) {
        float m = 0;
        for (size_t i = b * block; i < (b + 1) * block; ++i) m = std::max(m, std::fabs(mono[i]) * 0.5f);
        if (m < silentBelow) {
            ++run;
        } else {
            longest = std::max(longest, run);
            run = 0;
        }
    }
    r.longestGap = double(longest * block) / rate;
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
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: compose_check TUNE...\n");
        return 2;
    }
    kiss_fftr_cfg cfg = kiss_fftr_alloc(fftSize, 0, nullptr, nullptr);
    std::vector<float> window(fftSize);
    for (int i = 0; i < fftSize; ++i)
        window[i] = float(0.5 - 0.5 * std::cos(2 * 3.14159265358979323846 * i / (fftSize - 1)));

    std::vector<Report> reports;
    for (int i = 1; i < argc; ++i) reports.push_back(analyse(argv[i], cfg, window));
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
    std::printf("%-52s %7s %5s %6s %7s %5s %6s %6s\n", "tune", "length", "xmp", "peak", "rms dB", "gap",
                "level", ">0.1");
    for (Report& r : reports) {
        if (r.rms > 0 && std::fabs(20 * std::log10(r.rms) - median) > loudnessToleranceDb)
            r.faults.push_back("loudness more than 6 dB from the median");
        std::string name = r.path.substr(r.path.find_last_of('/') + 1);
        std::printf("%-52s %7.2f %5.0f %6.3f %7.2f %5.2f %6.3f %5.0f%%\n", name.c_str(), r.seconds, r.xmpSeconds,
                    r.peak, r.rms > 0 ? 20 * std::log10(r.rms) : -999.0, r.longestGap, r.medianLevel,
                    r.loudShare * 100);
        for (const std::string& f : r.faults) std::printf("    FAULT: %s\n", f.c_str());
        failed += !r.faults.empty();
    }
    std::printf("median loudness %.2f dB; %d of %zu tunes failed\n", median, failed, reports.size());
    return failed ? 1 : 0;
}
