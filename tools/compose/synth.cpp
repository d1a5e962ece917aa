// Sample synthesis; every parameter a sheet leaves out is drawn from its
// seed, so no two tunes share a waveform unless their sheets ask for it.
#include "synth.h"

#include "rng.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace compose {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double xmRate = 8363.0;     // XM note 49 with no relative note
constexpr double modRate = 8287.137;  // MOD C-2, where note 49 lands

int16_t toSample(double x) { return int16_t(std::lround(std::clamp(x, -1.0, 1.0) * 32000.0)); }

double pulse(double p, double duty) { return p < duty ? 1.0 : -1.0; }
double triangle(double p) { return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p; }
double saw(double p) { return 2.0 * p - 1.0; }

double param(const Sound& s, const char* key, Rng& rng, double lo, double hi) {
    double r = lo + (hi - lo) * rng.unit();  // drawn always, so the sequence keeps its place
    return s.get(key, r);
}

void normalise(std::vector<double>& v, double peak) {
    double m = 1e-9;
    for (double x : v) m = std::max(m, std::fabs(x));
    for (double& x : v) x *= peak / m;
}

// Takes away the multiple of `shape` that leaves [from, to) of v with no
// mean: a narrow pulse or a string's burst carries a direct current that no
// one hears but that pushes the whole mix off centre. Scaled by the sound's
// own envelope, it starts and ends where the sound does, so nothing clicks.
void centre(std::vector<double>& v, const std::vector<double>& shape, size_t from, size_t to) {
    double sum = 0, weight = 0;
    for (size_t i = from; i < to; ++i) sum += v[i], weight += shape[i];
    if (weight <= 0) return;
    for (size_t i = 0; i < v.size(); ++i) v[i] -= sum / weight * shape[i];
}

// Frequency ratios for a chord sound over a power-of-two count of root
// cycles, so the whole chord loops and still reads as its root's pitch.
std::vector<int> chordRatios(const std::vector<int>& tones) {
    auto has = [&](int t) { return std::find(tones.begin(), tones.end(), t) != tones.end(); };
    if (has(3) && has(10)) return {32, 38, 48, 57};
    if (has(3) && has(6)) return {32, 38, 45};
    if (has(3)) return {16, 19, 24};
    if (has(5)) return {32, 43, 48};
    if (has(2)) return {8, 9, 12};
    if (has(4) && has(11)) return {8, 10, 12, 15};
    if (has(4) && has(10)) return {4, 5, 6, 7};
    if (has(4)) return {4, 5, 6};
    return {2, 3, 4};
}

}  // namespace

double semitonesAbove(double rate, Format format) {
    return 12.0 * std::log2(rate / (format == Format::mod ? modRate : xmRate));
}

namespace {

// A voice's shape as the sheet gives it, the rest drawn from the seed in a
// fixed order, so that leaving one parameter out never moves the others.
struct VoiceShape {
    double width, sweep, detune, ratio, index, bright, attack, decay, sustain, damp, crush;
    double h[6];
    double tint[3], tintPhase[3];
};

VoiceShape drawShape(const Sound& s, Rng& rng) {
    VoiceShape v;
    v.width = param(s, "width", rng, 0.12, 0.5);
    v.sweep = param(s, "sweep", rng, 0.0, 0.0);
    v.detune = param(s, "detune", rng, 0.0, 0.0);
    v.ratio = std::max(1.0, std::round(param(s, "ratio", rng, 1, 4)));
    v.index = param(s, "index", rng, 0.8, 3.0);
    v.bright = param(s, "bright", rng, 0.35, 1.0);
    v.attack = param(s, "attack", rng, 0.0, 0.0);
    v.decay = param(s, "decay", rng, 0.0, 0.0);
    v.sustain = param(s, "sustain", rng, 1.0, 1.0);
    v.damp = param(s, "damp", rng, 0.3, 0.7);
    v.crush = param(s, "crush", rng, 0, 0);
    for (double& x : v.h) x = rng.unit();
    v.h[0] = 1;
    for (int i = 1; i < 6; ++i) v.h[i] = s.get("h" + std::to_string(i + 1), v.h[i] * v.h[i] * 0.8);
    // The tune's own tint: low harmonics at seeded strengths and phases, so
    // that two tunes asking for the same wave still get different ones.
    double tintAmount = s.get("tint", 0.12 + 0.1 * rng.unit());
    for (int i = 0; i < 3; ++i) v.tint[i] = tintAmount * (0.3 + rng.unit()), v.tintPhase[i] = rng.unit();
    return v;
}

// An even cycle (MOD loops are whole words) whose MOD finetune lands closest
// to a step, so both formats play in tune.
int cycleFor(double wantedRate) {
    int c0 = int(std::lround(wantedRate / middleC / 2)) * 2;
    int cycle = c0;
    double best = 1e9;
    for (int c = std::max(8, c0 - 4); c <= c0 + 4; c += 2) {
        double eighths = semitonesAbove(c * middleC, Format::mod) * 8;
        double err = std::fabs(eighths - std::round(eighths)) + std::fabs(c - c0) * 0.01;
        if (err < best - 1e-9) best = err, cycle = c;
    }
    return cycle;
}

// Where the sample's parts lie: a head for the attack and decay, then a loop
// of one cycle, or of enough cycles for a sweep, a beat or a chord.
struct VoiceLayout {
    int cycle = 0, loopCycles = 1, loopLen = 0, head = 0, n = 0;
    double rate = 0;
    std::vector<int> ratios;  // a chord's tones over its root's cycles
};

VoiceLayout layOut(const Sound& s, const VoiceShape& v, double wantedRate, Rng& rng, const std::vector<int>& chord) {
    VoiceLayout l;
    l.cycle = cycleFor(wantedRate);
    l.rate = l.cycle * middleC;
    if (s.kind == "chord") {
        l.ratios = chordRatios(chord);
        l.loopCycles = l.ratios[0];
    } else if (v.sweep > 0 || v.detune > 0) {
        l.loopCycles = int(param(s, "cycles", rng, 48, 48));
    } else if (s.kind == "noise") {
        l.loopCycles = 64;
    }
    l.loopLen = l.loopCycles * l.cycle;
    double headSeconds = v.attack + v.decay * 3;
    if (s.kind == "pluck") headSeconds = std::max(headSeconds, 0.05 + v.damp * 0.9);
    l.head = int(std::ceil(headSeconds * l.rate / l.loopLen)) * l.loopLen;
    l.n = l.head + l.loopLen;
    return l;
}

// Karplus-Strong: a burst of noise circulating through an averaging delay.
void pluckString(std::vector<double>& out, const VoiceShape& v, const VoiceLayout& l, Rng& rng) {
    std::vector<double> line(static_cast<size_t>(l.cycle));
    double lp = 0;
    for (double& x : line) {
        lp += v.bright * (rng.unit() * 2 - 1 - lp);
        x = lp;
    }
    double keep = 0.5 + 0.5 * (0.992 + 0.0075 * v.damp);
    for (int i = 0; i < l.n; ++i) {
        size_t j = size_t(i % l.cycle);
        double next = line[(j + 1) % size_t(l.cycle)];
        out[size_t(i)] = line[j];
        line[j] = keep * line[j] + (1 - keep) * next;
    }
}

// One sample of a periodic kind, before filtering and the envelope.
double waveAt(const std::string& k, const VoiceShape& v, const VoiceLayout& l, const std::vector<double>& noiseLoop, int i) {
    int cyc = i / l.cycle;
    double p = double(i % l.cycle) / l.cycle;
    double lfo = std::cos(2 * pi * double(cyc % l.loopCycles) / l.loopCycles);
    // A second wave one cycle faster over the loop, beating against the first.
    double beat = std::fmod(double(i % l.loopLen) * (l.loopCycles + 1) / l.loopLen, 1.0);
    double x = 0;
    if (k == "pulse") {
        x = pulse(p, std::clamp(v.width + v.sweep * lfo, 0.03, 0.97));
    } else if (k == "saw") {
        x = saw(p);
        if (v.detune > 0) x += v.detune * saw(beat);
    } else if (k == "triangle") {
        x = triangle(p);
        if (v.detune > 0) x += v.detune * triangle(beat);
    } else if (k == "sine") {
        x = std::sin(2 * pi * p) + v.h[1] * 0.5 * std::sin(4 * pi * p);
    } else if (k == "organ") {
        for (int j = 0; j < 6; ++j) x += v.h[j] * std::sin(2 * pi * (j + 1) * p) / (1 + j * 0.3);
    } else if (k == "fm") {
        double t = double(i) / l.rate;
        double idx = v.index * (i < l.head && v.decay > 0 ? (0.35 + 0.65 * std::exp(-t / v.decay)) : 0.35);
        if (v.decay <= 0) idx = v.index;
        x = std::sin(2 * pi * p + idx * std::sin(2 * pi * v.ratio * p));
    } else if (k == "noise") {
        x = noiseLoop[size_t(i % l.loopLen)];
    } else if (k == "chord") {
        double q = double(i % l.loopLen) / l.loopLen;
        for (int r : l.ratios) {
            double ph = std::fmod(q * r, 1.0);
            x += v.width < 0.3 ? triangle(ph) : v.width < 0.45 ? saw(ph) : pulse(ph, v.width);
        }
    }
    if (k != "noise" && k != "chord")
        for (int j = 0; j < 3; ++j) x += v.tint[j] * std::sin(2 * pi * ((j + 2) * p + v.tintPhase[j]));
    return x;
}

// Brightness: a one-pole low-pass that has settled before the loop starts.
void brighten(std::vector<double>& v, double bright, const VoiceLayout& l) {
    double a = 0.03 + 0.97 * bright * bright;
    double y = 0;
    for (int pass = 0; pass < 3; ++pass)
        for (int i = l.head; i < l.n; ++i) y += a * (v[size_t(i)] - y);
    std::vector<double> loop(v.begin() + l.head, v.end());
    double yl = y;
    for (int i = 0; i < l.loopLen; ++i) loop[size_t(i)] = yl += a * (loop[size_t(i)] - yl);
    y = 0;
    for (int i = 0; i < l.head; ++i) v[size_t(i)] = y += a * (v[size_t(i)] - y);
    std::copy(loop.begin(), loop.end(), v.begin() + l.head);
}

// The amplitude shape: an attack, a decay to the sustained level, which loops.
void shapeAmplitude(std::vector<double>& out, const VoiceShape& v, const VoiceLayout& l, bool pluck) {
    for (int i = 0; i < l.head; ++i) {
        double t = double(i) / l.rate;
        double a = v.attack > 0 && t < v.attack ? t / v.attack : 1.0;
        double d = v.decay > 0 ? v.sustain + (1 - v.sustain) * std::exp(-std::max(0.0, t - v.attack) / v.decay) : 1.0;
        if (pluck) d = 1.0;
        out[size_t(i)] *= a * d;
    }
    if (!pluck && v.decay > 0)
        for (int i = l.head; i < l.n; ++i)
            out[size_t(i)] *= v.sustain + (1 - v.sustain) * std::exp(-(l.head / l.rate - v.attack) / v.decay);
}

}  // namespace

Sample makeVoice(const Sound& s, double wantedRate, uint64_t seed, const std::vector<int>& chord) {
    Rng rng(seed);
    const VoiceShape shape = drawShape(s, rng);
    const VoiceLayout l = layOut(s, shape, wantedRate, rng, chord);
    const bool pluck = s.kind == "pluck";

    std::vector<double> v(static_cast<size_t>(l.n));
    std::vector<double> noiseLoop(static_cast<size_t>(l.loopLen));
    for (double& x : noiseLoop) x = rng.unit() * 2 - 1;
    if (pluck) {
        pluckString(v, shape, l, rng);
    } else {
        for (int i = 0; i < l.n; ++i) v[size_t(i)] = waveAt(s.kind, shape, l, noiseLoop, i);
        if (shape.bright < 0.999) brighten(v, shape.bright, l);
    }
    if (shape.crush > 0) {
        double steps = std::max(2.0, shape.crush);
        normalise(v, 1.0);
        for (double& x : v) x = std::round(x * steps) / steps;
    }
    std::vector<double> envelope(v.size(), 1.0);
    shapeAmplitude(envelope, shape, l, pluck);
    const bool looped = !pluck || s.get("loop", 0) != 0;
    if (!looped) {
        // Fade the tail so the string ends without a click.
        int fade = std::min(l.n, int(l.rate * 0.02));
        for (int i = 0; i < fade; ++i) envelope[size_t(l.n - 1 - i)] *= double(i) / fade;
    }
    for (size_t i = 0; i < v.size(); ++i) v[i] *= envelope[i];
    centre(v, envelope, looped ? size_t(l.head) : 0, v.size());
    normalise(v, 0.95);

    Sample out;
    for (double x : v) out.data.push_back(toSample(x));
    out.rate = l.rate;
    if (looped) {
        out.loopStart = l.head;
        out.loopLength = l.loopLen;
    }
    return out;
}

Sample makeDrum(const Sound& s, uint64_t seed) {
    Rng rng(seed);
    const double rate = drumRate;
    const std::string& role = s.role;
    // Every parameter drawn in the same order whatever the role.
    double pitch = param(s, "pitch", rng, role == "tom" ? 90 : 42, role == "tom" ? 170 : 62);
    double drop = param(s, "drop", rng, 40, 260);
    double dropTime = param(s, "droptime", rng, 0.015, 0.06);
    double decay = param(s, "decay", rng, 0, 0);
    double click = param(s, "click", rng, 0.0, 0.6);
    double drive = param(s, "drive", rng, 1.0, 3.0);
    double tone = param(s, "tone", rng, 150, 260);
    double noiseMix = param(s, "noise", rng, 0.4, 0.9);
    double colour = param(s, "colour", rng, 0.15, 0.9);
    double metal = param(s, "metal", rng, 0.0, 0.8);
    double f1 = param(s, "f1", rng, 480, 620);
    double f2 = param(s, "f2", rng, 700, 900);
    double body = param(s, "body", rng, 0.0, 0.5);
    // Steady pitches sit on the tempered scale, so the kit is in tune with the song.
    auto tempered = [](double hz) { return 440.0 * std::pow(2.0, std::round(12 * std::log2(hz / 440.0)) / 12); };
    pitch = tempered(pitch);
    tone = tempered(tone);
    f1 = tempered(f1);
    f2 = tempered(f2);
    if (decay <= 0) {
        if (role == "kick") decay = 0.12 + 0.2 * rng.unit();
        else if (role == "snare") decay = 0.07 + 0.12 * rng.unit();
        else if (role == "hat") decay = 0.012 + 0.03 * rng.unit();
        else if (role == "open") decay = 0.09 + 0.15 * rng.unit();
        else if (role == "crash") decay = 0.3 + 0.4 * rng.unit();
        else if (role == "tom") decay = 0.1 + 0.15 * rng.unit();
        else decay = 0.05 + 0.1 * rng.unit();
    }
    double seconds = std::min(1.6, decay * 5 + 0.02);
    int n = int(seconds * rate);
    std::vector<double> v(static_cast<size_t>(n)), shape(static_cast<size_t>(n));
    double phase = 0, lp = 0, hpPrev = 0, bp = 0;
    const double metalFreqs[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    double metalPhase[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        double t = i / rate;
        double noise = rng.unit() * 2 - 1;
        lp += (0.05 + 0.9 * colour) * (noise - lp);
        double high = lp - hpPrev;
        hpPrev = lp;
        double x = 0;
        if (role == "kick" || role == "tom") {
            double f = pitch + drop * std::exp(-t / dropTime);
            phase += f / rate;
            double w = std::sin(2 * pi * phase);
            x = (w + body * triangle(std::fmod(phase, 1.0))) * std::exp(-t / decay);
            if (t < 0.006) x += click * noise * (1 - t / 0.006);
            x = std::tanh(drive * x);
        } else if (role == "snare") {
            double f = tone * (1 + 0.3 * std::exp(-t / 0.01));
            phase += f / rate;
            x = (1 - noiseMix) * std::sin(2 * pi * phase) * std::exp(-t / (decay * 0.5)) +
                noiseMix * (colour > 0.5 ? high * 1.5 : lp) * std::exp(-t / decay);
            x = std::tanh(drive * 1.5 * x);
        } else if (role == "hat" || role == "open" || role == "crash") {
            double m = 0;
            for (int j = 0; j < 6; ++j) {
                metalPhase[j] += metalFreqs[j] * (1.7 + colour) / rate;
                m += pulse(std::fmod(metalPhase[j], 1.0), 0.5);
            }
            x = ((1 - metal) * high * 2 + metal * m / 6 * 0.7) * std::exp(-t / decay);
            if (role == "crash") x += 0.3 * noise * std::exp(-t / decay);
        } else if (role == "clap") {
            double env = 0;
            for (int b = 0; b < 3; ++b) {
                double tb = t - b * 0.011;
                if (tb >= 0) env = std::max(env, std::exp(-tb / (b == 2 ? decay : 0.006)));
            }
            bp += 0.4 * (high - bp);
            x = std::tanh(drive * bp * 3 * env);
        } else {  // bell: two square tones, a struck cowbell or block
            phase += f1 / rate;
            double p2 = std::fmod(t * f2, 1.0);
            x = (0.6 * pulse(std::fmod(phase, 1.0), 0.5) + 0.4 * pulse(p2, 0.5)) * std::exp(-t / decay);
        }
        double tail = std::min(1.0, (n - i) / (0.004 * rate));
        v[size_t(i)] = x * tail;
        shape[size_t(i)] = std::exp(-t / decay) * tail;
    }
    centre(v, shape, 0, v.size());
    normalise(v, 0.97);
    Sample out;
    for (double x : v) out.data.push_back(toSample(x));
    out.rate = rate / 2;  // a drum "middle C" an octave below where it plays
    return out;
}

}  // namespace compose
