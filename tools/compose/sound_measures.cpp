// Figures from a tune's sound: silences, loudness, and the groove, timbre and
// pitch profile that the distance between two tunes is made of.
#include "measures.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace compose {

namespace {

// Measures a rendered tune: the longest silence in a time range, the loudness swing across
// three-second windows, the crest factor, the energy share of a frequency band, and meter-style
// gated loudness of a K-weighted stereo pair. soundFeatures averages sample pairs to halve the
// rate, then feeds grooveOf and its own larger frames through a shared windowed-FFT helper to get
// the groove curve, a 48-value band timbre and a 12-value pitch-class profile. partDistances
// compares two such feature sets part by part, and distance divides each part by a scale and folds
// them into one root mean square. Callers must K-weight each channel with kWeighted before passing
// it to powerDb or gatedLoudness.
constexpr double pi = 3.14159265358979323846;
// Threshold on the peak of a 10 ms block; blocks below it extend the current silent run in
// longestSilence.
constexpr double silentBelow = 0.001;  // about -60 dB
// The 24 bands are spaced evenly in log frequency between the two limits; bins outside them count
// neither for timbre nor for the bandShareDb total.
constexpr int bands = 24;
constexpr double lowestBand = 50, highestBand = 10000;

// Takes the vector by value so the sort leaves the caller's data alone, and interpolates between
// sorted neighbours: for {1,2,3,4,5} and q = 0.9, at = 3.6, so 4*0.4 + 5*0.6 = 4.6. An empty input
// gives 0.
double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    double at = q * double(v.size() - 1);
    size_t i = size_t(at);
    double frac = at - double(i);
    return i + 1 < v.size() ? v[i] * (1 - frac) + v[i + 1] * frac : v[i];
}

// Owns a kiss_fftr plan that the destructor frees, which is why copying is deleted; the buffers
// are reused across frames.
struct Spectra {
    int size;
    kiss_fftr_cfg cfg;
    std::vector<float> window;
    std::vector<kiss_fft_scalar> in;
    std::vector<kiss_fft_cpx> out;
    explicit Spectra(int n) : size(n), cfg(kiss_fftr_alloc(n, 0, nullptr, nullptr)), window(size_t(n)),
                              in(size_t(n)), out(size_t(n / 2 + 1)) {
        // A periodic Hann window, dividing by n rather than n - 1.
        for (int i = 0; i < n; ++i) window[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * pi * i / n));
    }
    ~Spectra() { kiss_fftr_free(cfg); }
    Spectra(const Spectra&) = delete;
    Spectra& operator=(const Spectra&) = delete;
    // Magnitudes of bins 0..size/2 of the frame starting at `x`.
    void magnitudes(const float* x, std::vector<double>& mag) {
        for (int i = 0; i < size; ++i) in[size_t(i)] = x[i] * window[size_t(i)];
        kiss_fftr(cfg, in.data(), out.data());
        mag.resize(size_t(size / 2 + 1));
        // The 2/size factor keeps magnitudes comparable whatever the frame length.
        for (size_t k = 0; k < mag.size(); ++k) mag[k] = std::hypot(out[k].r, out[k].i) * 2.0 / size;
    }
};

// Onset strength (spectral flux on compressed magnitudes), then its
// autocorrelation: tempo, swing and how busy the rhythm is, in one curve.
std::vector<double> grooveOf(const std::vector<float>& x, int rate) {
    // At the half rate used by soundFeatures, 22050 Hz, a hop of 256 gives about 86 frames a
    // second.
    constexpr int n = 1024, hop = 256;
    Spectra sp(n);
    std::vector<double> mag, last, flux;
    for (size_t start = 0; start + n <= x.size(); start += hop) {
        sp.magnitudes(&x[start], mag);
        // The log compression keeps quiet onsets from vanishing beside loud ones; a zero magnitude
        // stays zero.
        for (double& m : mag) m = std::log1p(1000 * m);
        double f = 0;
        // The first frame has no predecessor and gets zero flux; bin 0 is skipped so DC drift
        // never counts as an onset.
        if (!last.empty())
            for (size_t k = 1; k < mag.size(); ++k) f += std::max(0.0, mag[k] - last[k]);
        flux.push_back(f);
        // The swap keeps this frame as `last`, and magnitudes() resizes and overwrites `mag` on
        // the next call.
        last.swap(mag);
    }
    double frameRate = double(rate) / hop;
    // Less the local mean over a second, so that loudness does not count.
    size_t half = size_t(frameRate / 2);
    std::vector<double> onset(flux.size(), 0);
    std::vector<double> sums(flux.size() + 1, 0);
    for (size_t i = 0; i < flux.size(); ++i) sums[i + 1] = sums[i] + flux[i];
    for (size_t i = 0; i < flux.size(); ++i) {
        size_t a = i > half ? i - half : 0, b = std::min(flux.size(), i + half + 1);
        onset[i] = std::max(0.0, flux[i] - (sums[b] - sums[a]) / double(b - a));
    }
    // Lags from 0.1 s to 3 s, frames 8 to 258 at 86.13 fps, so the curve's length depends on the
    // rate.
    size_t first = size_t(0.1 * frameRate), last2 = size_t(3.0 * frameRate);
    std::vector<double> groove;
    double r0 = 0;
    // Dividing by the zero-lag energy keeps every value at most 1; an onset curve with no energy
    // gives all zeros.
    for (double o : onset) r0 += o * o;
    for (size_t lag = first; lag <= last2; ++lag) {
        double s = 0;
        for (size_t i = 0; i + lag < onset.size(); ++i) s += onset[i] * onset[i + lag];
        groove.push_back(r0 > 0 ? s / r0 : 0);
    }
    return groove;
}

}  // namespace

double longestSilence(const std::vector<float>& mono, int rate, double from, double to) {
    // Works in 10 ms blocks: at 44100 Hz a block is 441 samples and a run of 50 silent blocks
    // returns 0.5 s. The range is clamped at zero and at the last whole block.
    size_t block = size_t(rate / 100);
    size_t first = size_t(std::max(0.0, from) * rate) / block;
    size_t end = std::min(mono.size() / block, size_t(std::max(0.0, to) * rate) / block);
    size_t run = 0, longest = 0;
    for (size_t b = first; b < end; ++b) {
        float m = 0;
        for (size_t i = b * block; i < (b + 1) * block; ++i) m = std::max(m, std::fabs(mono[i]));
        // Any block with a louder peak restarts the run at zero.
        run = m < silentBelow ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest * block) / rate;
}

double loudnessSwingDb(const std::vector<float>& mono, int rate) {
    // Non-overlapping 3 s windows; a shorter tail is dropped, and the 1e-10 floor makes a silent
    // window read -100 dB instead of minus infinity.
    size_t window = size_t(3 * rate);
    std::vector<double> levels;
    for (size_t start = 0; start + window <= mono.size(); start += window) {
        double sq = 0;
        for (size_t i = start; i < start + window; ++i) sq += double(mono[i]) * mono[i];
        levels.push_back(10 * std::log10(sq / double(window) + 1e-10));
    }
    return percentile(levels, 0.9) - percentile(levels, 0.1);
}

// Peak over RMS in dB, about 3.01 dB for a pure sine; empty or silent input gives 0.
double crestDb(const std::vector<float>& mono) {
    double peak = 0, sq = 0;
    for (float v : mono) {
        peak = std::max(peak, double(std::fabs(v)));
        sq += double(v) * v;
    }
    if (mono.empty() || sq <= 0) return 0;
    return 20 * std::log10(peak / std::sqrt(sq / double(mono.size())));
}

SoundFeatures soundFeatures(const std::vector<float>& mono, int rate) {
    SoundFeatures f;
    f.swingDb = loudnessSwingDb(mono, rate);
    f.crestDb = crestDb(mono);
    // Half the rate is plenty for rhythm, band levels and pitch classes.
    std::vector<float> x(mono.size() / 2);
    // Averaging pairs halves the rate; an odd final sample is dropped.
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.5f * (mono[2 * i] + mono[2 * i + 1]);
    int r = rate / 2;
    f.groove = grooveOf(x, r);

    constexpr int n = 4096, hop = 2048;
    Spectra sp(n);
    std::vector<double> mag;
    std::vector<double> sum(bands, 0), sumSq(bands, 0), chroma(12, 0);
    int frames = 0;
    // At 22050 Hz each bin is about 5.38 Hz wide.
    double binHz = double(r) / n;
    for (size_t start = 0; start + n <= x.size(); start += hop) {
        sp.magnitudes(&x[start], mag);
        std::vector<double> energy(bands, 0);
        double total = 0;
        for (size_t k = 1; k < mag.size(); ++k) {
            double hz = k * binHz;
            if (hz < lowestBand || hz >= highestBand) continue;
            // 1000 Hz lands at 24*ln(20)/ln(200) = 13.57, band 13; the upper limit is excluded, so
            // the index stays below 24.
            int b = int(bands * std::log(hz / lowestBand) / std::log(highestBand / lowestBand));
            energy[size_t(b)] += mag[k] * mag[k];
            total += mag[k] * mag[k];
        }
        // Such frames add neither to the timbre sums nor to the pitch profile, and are not counted
        // in `frames`.
        if (total < 1e-7) continue;  // silence says nothing about timbre
        ++frames;
        for (int b = 0; b < bands; ++b) {
            double db = 10 * std::log10(energy[size_t(b)] + 1e-10);
            sum[size_t(b)] += db;
            sumSq[size_t(b)] += db * db;
        }
        // Pitch classes from spectral peaks, each frame weighing the same.
        std::vector<double> frame(12, 0);
        for (size_t k = 2; k + 1 < mag.size(); ++k) {
            // A peak is strictly above its left neighbour and at least its right one.
            if (mag[k] <= mag[k - 1] || mag[k] < mag[k + 1]) continue;
            double a = std::log(mag[k - 1] + 1e-12), b = std::log(mag[k] + 1e-12), c = std::log(mag[k + 1] + 1e-12);
            double d = a - 2 * b + c;
            // Parabolic interpolation on log magnitudes moves the peak by at most half a bin when
            // the curve bends downward.
            double hz = (k + (d < 0 ? 0.5 * (a - c) / d : 0.0)) * binHz;
            if (hz < 80 || hz > 3000) continue;
            // Pitch classes count from A: 440 Hz gives 0 and 466.16 Hz gives 1. The +1200 keeps
            // the fmod argument positive, and a fractional class is shared linearly between two
            // neighbouring bins.
            double pc = std::fmod(12 * std::log2(hz / 440.0) + 1200.0, 12.0);
            int lo = int(pc) % 12;
            double frac = pc - std::floor(pc);
            frame[size_t(lo)] += mag[k] * (1 - frac);
            frame[size_t((lo + 1) % 12)] += mag[k] * frac;
        }
        // Normalising each frame to sum 1 stops loud frames outweighing quiet ones.
        double fs = std::accumulate(frame.begin(), frame.end(), 0.0);
        if (fs > 0)
            for (int i = 0; i < 12; ++i) chroma[size_t(i)] += frame[size_t(i)] / fs;
    }
    if (frames) {
        std::vector<double> mean(bands);
        for (int b = 0; b < bands; ++b) mean[size_t(b)] = sum[size_t(b)] / frames;
        // The first 24 timbre values are band means less their overall mean, a shape without
        // level; the next 24 are per-band standard deviations, with max guarding against rounding
        // below zero.
        double overall = std::accumulate(mean.begin(), mean.end(), 0.0) / bands;
        for (int b = 0; b < bands; ++b) f.timbre.push_back(mean[size_t(b)] - overall);
        for (int b = 0; b < bands; ++b)
            f.timbre.push_back(std::sqrt(std::max(0.0, sumSq[size_t(b)] / frames - mean[size_t(b)] * mean[size_t(b)])));
    } else {
        // Keeps the length at 48 so rms compares like with like.
        f.timbre.assign(2 * bands, 0);
    }
    // The profile is scaled to unit length; without any peaks it stays all zeros.
    double norm = 0;
    for (double c : chroma) norm += c * c;
    norm = std::sqrt(norm);
    for (double c : chroma) f.pitch.push_back(norm > 0 ? c / norm : 0);
    return f;
}

// Full-rate frames without overlap; returns the band's energy over the 50 Hz to 10 kHz total in
// dB, or -200 when either is zero.
double bandShareDb(const std::vector<float>& mono, int rate, double lo, double hi) {
    constexpr int n = 4096;
    Spectra sp(n);
    std::vector<double> mag;
    double band = 0, total = 0, binHz = double(rate) / n;
    for (size_t start = 0; start + n <= mono.size(); start += n) {
        sp.magnitudes(&mono[start], mag);
        for (size_t k = 1; k < mag.size(); ++k) {
            double hz = double(k) * binHz, e = mag[k] * mag[k];
            if (hz < lowestBand || hz >= highestBand) continue;
            total += e;
            if (hz >= lo && hz < hi) band += e;
        }
    }
    return band > 0 && total > 0 ? 10 * std::log10(band / total) : -200;
}

// The smallest Euclidean distance over all 12 rotations, so a transposed tune with the same
// profile scores 0; both inputs need 12 values.
double pitchProfileDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double best = 1e9;
    for (size_t shift = 0; shift < 12; ++shift) {
        double s = 0;
        for (size_t i = 0; i < 12; ++i) {
            double d = a[i] - b[(i + shift) % 12];
            s += d * d;
        }
        best = std::min(best, std::sqrt(s));
    }
    return best;
}

namespace {

// One second-order section, direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    // Filters in place, with state starting at zero on every call.
    void run(std::vector<float>& x) const {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (float& v : x) {
            double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = y;
            v = float(y);
        }
    }
};

}  // namespace

std::vector<float> kWeighted(const std::vector<float>& x, int rate) {
    std::vector<float> y = x;
    // The meters' shelf (+4 dB above about 1.7 kHz) and high pass (38 Hz),
    // from their analogue prototypes so that any rate gives the same curve.
    {
        double vh = std::pow(10, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
        // k = tan(pi f / rate) prewarps the bilinear transform, so the coefficients are rebuilt
        // for each rate.
        double q = 0.7071752369554196, k = std::tan(pi * 1681.974450955533 / rate);
        double a0 = 1 + k / q + k * k;
        Biquad{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
               2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0}
            .run(y);
    }
    {
        double q = 0.5003270373238773, k = std::tan(pi * 38.13547087602444 / rate);
        double a0 = 1 + k / q + k * k;
        Biquad{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0}.run(y);
    }
    return y;
}

double powerDb(const std::vector<float>& kLeft, const std::vector<float>& kRight, int rate, double from, double to) {
    // The range is clamped to both channels' lengths; an empty range or all-zero samples gives
    // -200.
    size_t a = size_t(std::max(0.0, from) * rate), b = std::min(kLeft.size(), size_t(std::max(0.0, to) * rate));
    b = std::min(b, kRight.size());
    if (b <= a) return -200;
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(kLeft[i]) * kLeft[i] + double(kRight[i]) * kRight[i];
    // Mean square summed over both channels, with the meter's -0.691 dB offset.
    return sum > 0 ? -0.691 + 10 * std::log10(sum / double(b - a)) : -200;
}

double gatedLoudness(const std::vector<float>& kLeft, const std::vector<float>& kRight, int rate) {
    // 400 ms blocks every 100 ms overlap by three quarters; blocks at or below -70 are dropped.
    const double block = 0.4, step = 0.1;
    double length = double(std::min(kLeft.size(), kRight.size())) / rate;
    std::vector<double> blocks;
    for (double t = 0; t + block <= length; t += step) {
        double l = powerDb(kLeft, kRight, rate, t, t + block);
        if (l > -70) blocks.push_back(l);
    }
    // Averages in power, not in dB, then converts back, undoing the offset first.
    auto mean = [](const std::vector<double>& v, double above) {
        double sum = 0;
        size_t n = 0;
        for (double l : v)
            if (l > above) sum += std::pow(10, (l + 0.691) / 10), ++n;
        return n ? -0.691 + 10 * std::log10(sum / double(n)) : -200.0;
    };
    double ungated = mean(blocks, -70);
    // The relative gate sits 10 dB under the ungated mean: an ungated -20 keeps only blocks above
    // -30.
    return ungated <= -200 ? -200 : mean(blocks, ungated - 10);
}

PartDistances partDistances(const SoundFeatures& a, const SoundFeatures& b) {
    auto rms = [](const std::vector<double>& x, const std::vector<double>& y) {
        // Compares up to the shorter length, so grooves of different lengths still compare; empty
        // input gives 0.
        size_t n = std::min(x.size(), y.size());
        double s = 0;
        for (size_t i = 0; i < n; ++i) s += (x[i] - y[i]) * (x[i] - y[i]);
        return n ? std::sqrt(s / double(n)) : 0.0;
    };
    PartDistances d;
    d.part[0] = rms(a.groove, b.groove);
    d.part[1] = rms(a.timbre, b.timbre);
    d.part[2] = pitchProfileDistance(a.pitch, b.pitch);
    // Swing and crest differences combine as one Euclidean distance in dB.
    d.part[3] = std::hypot(a.swingDb - b.swingDb, a.crestDb - b.crestDb);
    return d;
}

double distance(const PartDistances& d, const double* scales) {
    double s = 0;
    for (int i = 0; i < distanceParts; ++i) {
        // A part whose scale is not positive adds nothing, yet the sum is still divided by
        // distanceParts.
        double v = scales[i] > 0 ? d.part[i] / scales[i] : 0;
        s += v * v;
    }
    return std::sqrt(s / distanceParts);
}

}  // namespace compose
