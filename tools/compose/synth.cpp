// Chip-style sample synthesis; the composer decides which waves a tune uses.
#include "synth.h"

#include "rng.h"

#include <algorithm>
#include <cmath>

namespace compose {
namespace {

constexpr double pi = 3.14159265358979323846;

int16_t toSample(double x) {
    return int16_t(std::lround(std::clamp(x, -1.0, 1.0) * 32000.0));
}

double pulse(double phase, double duty) { return phase < duty ? 1.0 : -1.0; }
double triangle(double p) { return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p; }
double saw(double p) { return 2.0 * p - 1.0; }

double basic(Wave wave, double p) {
    switch (wave) {
    case Wave::pulse50: return pulse(p, 0.5);
    case Wave::pulse25: return pulse(p, 0.25);
    case Wave::pulse12: return pulse(p, 0.125);
    case Wave::triangle: return triangle(p);
    case Wave::saw: return saw(p);
    case Wave::sine: return std::sin(2 * pi * p);
    case Wave::organ:
        return 0.6 * std::sin(2 * pi * p) + 0.3 * std::sin(4 * pi * p) + 0.2 * std::sin(6 * pi * p) +
               0.12 * std::sin(8 * pi * p);
    case Wave::softSquare: {
        double s = 0;
        for (int k = 1; k <= 7; k += 2) s += std::sin(2 * pi * k * p) / k;
        return s * 1.1;
    }
    default: return 0;
    }
}

void normalise(std::vector<double>& v, double peak) {
    double m = 1e-9;
    for (double x : v) m = std::max(m, std::fabs(x));
    for (double& x : v) x *= peak / m;
}

}  // namespace

Sample makeWave(Wave wave, int cycle) {
    std::vector<double> v;
    if (wave == Wave::pwm) {
        // The duty sweeps once around the loop, which gives the pulse its motion.
        const int cycles = 48;
        for (int c = 0; c < cycles; ++c) {
            double duty = 0.3 + 0.2 * std::cos(2 * pi * c / cycles);
            for (int i = 0; i < cycle; ++i) v.push_back(pulse(double(i) / cycle, duty));
        }
    } else if (wave == Wave::supersaw) {
        // Two saws whose cycle counts differ by one across the loop beat slowly.
        const int cycles = 96;
        int n = cycle * cycles;
        for (int i = 0; i < n; ++i) {
            double a = std::fmod(double(i) / cycle, 1.0);
            double b = std::fmod(double(i) * (cycles + 1) / n, 1.0);
            v.push_back(saw(a) + 0.8 * saw(b));
        }
    } else {
        for (int i = 0; i < cycle; ++i) v.push_back(basic(wave, (i + 0.5) / cycle));
    }
    normalise(v, 0.95);
    Sample s;
    for (double x : v) s.data.push_back(toSample(x));
    s.loopStart = 0;
    s.loopLength = int(s.data.size());
    s.relativeNote = int(std::lround(12 * std::log2(cycle / 32.0)));
    return s;
}

Sample makeDrum(Drum drum, uint64_t seed) {
    Rng rng(seed);
    const double rate = drumRate;
    double length = 0.3;
    switch (drum) {
    case Drum::kick: length = 0.32; break;
    case Drum::snare: length = 0.26; break;
    case Drum::closedHat: length = 0.07; break;
    case Drum::openHat: length = 0.3; break;
    case Drum::crash: length = 1.1; break;
    case Drum::tom: length = 0.3; break;
    }
    int n = int(length * rate);
    std::vector<double> v(n);
    double phase = 0, lowpass = 0, prevNoise = 0;
    for (int i = 0; i < n; ++i) {
        double t = i / rate;
        double noise = rng.unit() * 2 - 1;
        double high = noise - prevNoise;  // crude high-pass for the cymbals
        prevNoise = noise;
        lowpass += 0.35 * (noise - lowpass);
        double x = 0;
        switch (drum) {
        case Drum::kick: {
            double f = 48 + 130 * std::exp(-t / 0.035);
            phase += f / rate;
            x = std::sin(2 * pi * phase) * std::exp(-t / 0.16);
            if (t < 0.004) x += 0.5 * noise * (1 - t / 0.004);
            x = std::tanh(1.6 * x);
            break;
        }
        case Drum::snare: {
            double f = 190 - 30 * std::min(t / 0.05, 1.0);
            phase += f / rate;
            x = 0.55 * std::sin(2 * pi * phase) * std::exp(-t / 0.045) +
                0.75 * (0.6 * noise + 0.4 * lowpass) * std::exp(-t / 0.09);
            x = std::tanh(2.2 * x);  // squeezed, so the snare cracks as loud as the kick thumps
            break;
        }
        case Drum::closedHat: x = high * std::exp(-t / 0.018); break;
        case Drum::openHat: x = high * std::exp(-t / 0.11); break;
        case Drum::crash: x = (0.7 * high + 0.3 * noise) * std::exp(-t / 0.35); break;
        case Drum::tom: {
            double f = 95 + 60 * std::exp(-t / 0.05);
            phase += f / rate;
            x = std::sin(2 * pi * phase) * std::exp(-t / 0.12) + 0.1 * lowpass * std::exp(-t / 0.03);
            break;
        }
        }
        // Fade the last few milliseconds so the sample never ends on a step.
        double tail = (n - i) / (0.004 * rate);
        v[i] = x * std::min(1.0, tail);
    }
    normalise(v, 0.97);
    Sample s;
    for (double x : v) s.data.push_back(toSample(x));
    // Note 49 plays 8363 Hz; an octave up, slightly flat, is the MOD C-3 rate.
    s.relativeNote = 12;
    s.finetune = -20;
    return s;
}

}  // namespace compose
