// compose_spectra: draws the first minute of every tune given as a
// spectrogram, all in one picture, titled by file name.
//   compose_spectra docs/tunes.png music/*
#include <cairo.h>
#include <kiss_fftr.h>
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The rendering sample rate; its Nyquist limit of 11025 Hz is what lets highHz sit at 11000
// without the top rows running past the last FFT bin.
constexpr int rate = 22050;
constexpr double seconds = 60;
// At 22050 Hz a 2048-point frame spans about 93 ms and its bins lie about 10.77 Hz apart.
constexpr int fftSize = 2048;
// A hop of a quarter frame overlaps frames by 75%: one minute is 1323000 samples, giving 2580
// whole frames, about 7.2 per pixel column.
constexpr int hop = 512;
constexpr int columns = 3;
constexpr int plotWidth = 360, plotHeight = 72, titleHeight = 17, margin = 10;
constexpr double lowHz = 40, highHz = 11000;
// These bound the colour scale: floorDb maps to the darkest stop and topDb to the palest, and
// anything outside is clamped.
constexpr double floorDb = -90, topDb = -20;
constexpr int shades = 24;  // few colours keep the picture small

// Dark blue through red to pale yellow: quiet bins recede, loud ones stand out.
void colourOf(double t, uint8_t* rgb) {
    static const double stops[][3] = {{0, 0, 0.02}, {0.18, 0.05, 0.38}, {0.55, 0.1, 0.45},
                                      {0.88, 0.3, 0.2}, {0.99, 0.7, 0.15}, {1, 1, 0.75}};
    constexpr int last = int(sizeof stops / sizeof stops[0]) - 1;
    // Quantises t to one of shades+1 levels, then scales it onto the stop indices 0..last. For
    // example, t=0.5 gives round(12)/24*5 = 2.5, halfway between stops 2 and 3.
    t = std::round(std::clamp(t, 0.0, 1.0) * shades) / shades * last;
    // Capping i at last-1 keeps stops[i+1] in range when t is exactly last: t=1 gives i=4 and f=1,
    // which is the final stop.
    int i = std::min(int(t), last - 1);
    double f = t - i;
    for (int c = 0; c < 3; ++c) rgb[c] = uint8_t(std::lround(255 * (stops[i][c] * (1 - f) + stops[i + 1][c] * f)));
}

// The first minute, mono, or nothing when libopenmpt cannot play it.
std::vector<float> firstMinute(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<float> out;
    try {
        // Collects libopenmpt's log messages in memory, where they are then dropped.
        std::ostringstream log;
        openmpt::module m(bytes, log);
        // With no repeats a tune shorter than a minute ends, and read returns 0 instead of looping
        // back.
        m.set_repeat_count(0);
        out.resize(size_t(seconds * rate));
        size_t done = 0;
        while (done < out.size()) {
            // Renders mono floats at the given rate in chunks of up to 4096 frames, and returns
            // how many frames it wrote.
            size_t n = m.read(rate, std::min<size_t>(4096, out.size() - done), out.data() + done);
            // On an early end the rest of out keeps its zeros, so the plot shows silence there.
            if (n == 0) break;
            done += n;
        }
    } catch (const std::exception&) {
        // An empty result is the failure signal that main checks.
        out.clear();
    }
    return out;
}

// dB per pixel: time across, frequency up on a log scale, the mean power of
// the frames and bins that fall in each pixel.
std::vector<double> spectrogram(const std::vector<float>& x, kiss_fftr_cfg cfg) {
    std::vector<double> sum(size_t(plotWidth * plotHeight), 0.0);
    std::vector<int> frames(size_t(plotWidth), 0);
    std::vector<float> in(fftSize);
    std::vector<kiss_fft_cpx> out(fftSize / 2 + 1);
    std::vector<double> power(fftSize / 2 + 1);
    const double pi = 3.14159265358979323846;
    // Only whole frames are analysed. An input shorter than fftSize yields no frames, so every
    // pixel comes out as floorDb.
    for (size_t start = 0; start + fftSize <= x.size(); start += hop) {
        // Hann window, which tapers the frame edges to zero to limit leakage between bins.
        for (int i = 0; i < fftSize; ++i) in[size_t(i)] = x[start + size_t(i)] * float(0.5 - 0.5 * std::cos(2 * pi * i / fftSize));
        kiss_fftr(cfg, in.data(), out.data());
        // The 4/N² scale makes a full-scale sine read about -6 dB. The Hann window halves the peak
        // to N/4, and (N/4)² × 4/N² = 0.25.
        for (size_t k = 0; k < power.size(); ++k) power[k] = (out[k].r * out[k].r + out[k].i * out[k].i) * 4.0 / (double(fftSize) * fftSize);
        // Each frame goes to the column of its centre sample. The first, centred at 1024, lands in
        // column 0; the last, centred at 1321472, lands in column 359.
        int col = int(double(start + fftSize / 2) / (seconds * rate) * plotWidth);
        if (col < 0 || col >= plotWidth) continue;
        ++frames[size_t(col)];
        for (int row = 0; row < plotHeight; ++row) {
            // Rows are log-spaced from 40 to 11000 Hz, each about 8% higher than the one below.
            double f0 = lowHz * std::pow(highHz / lowHz, double(row) / plotHeight);
            double f1 = lowHz * std::pow(highHz / lowHz, double(row + 1) / plotHeight);
            // Frequencies become bin indices. Row 0 covers 40–43.2 Hz, which is bins 3.7–4.0, so
            // k0=3 and k1=4. Forcing k1 above k0 gives narrow low rows at least one bin, even when
            // neighbouring rows share it.
            size_t k0 = size_t(f0 * fftSize / rate), k1 = std::max(k0 + 1, size_t(f1 * fftSize / rate));
            double p = 0;
            for (size_t k = k0; k < k1 && k < power.size(); ++k) p += power[k];
            // Rows are stored flipped so high frequencies sit at the top. Dividing by the bin
            // count turns the row's total into a mean per bin before it is added to the frame sum.
            sum[size_t((plotHeight - 1 - row) * plotWidth + col)] += p / double(k1 - k0);
        }
    }
    std::vector<double> image(sum.size());
    for (size_t i = 0; i < sum.size(); ++i) {
        // Averages over the frames that fell in this column. A column with none shows floorDb, and
        // 1e-20 keeps log10 away from zero.
        int n = frames[i % plotWidth];
        image[i] = n ? 10 * std::log10(sum[i] / n + 1e-20) : floorDb;
    }
    return image;
}

std::string titleOf(const std::string& path) {
    // With no slash, find_last_of gives npos and npos+1 wraps to 0, so the whole path is kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    // "music/Some_Song_-_Artist.xm" becomes "Some Song - Artist  (xm)". A name with no dot keeps
    // its whole self as both name and format.
    std::string format = name.substr(name.rfind('.') + 1);
    name = name.substr(0, name.rfind('.'));
    // Only the first "_-_" becomes a spaced dash; any later ones go through the underscore rule
    // instead.
    auto dash = name.find("_-_");
    if (dash != std::string::npos) name.replace(dash, 3, " - ");
    std::replace(name.begin(), name.end(), '_', ' ');
    return name + "  (" + format + ")";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: compose_spectra OUT.png TUNE...\n");
        return 2;
    }
    int tunes = argc - 2;
    // Ceiling division, so seven tunes need three rows.
    int rows = (tunes + columns - 1) / columns;
    int cellW = plotWidth + margin, cellH = plotHeight + titleHeight + margin;
    // With three columns of 370 pixels the picture is 1120 pixels wide.
    int width = columns * cellW + margin, height = rows * cellH + margin;
    // RGB24 keeps each pixel in a 32-bit word with the top byte unused, which is the layout the
    // plot loop writes.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);

    // One real-FFT plan serves every tune and is freed only after the loop.
    kiss_fftr_cfg cfg = kiss_fftr_alloc(fftSize, 0, nullptr, nullptr);
    int failed = 0;
    for (int t = 0; t < tunes; ++t) {
        std::string path = argv[t + 2];
        // Cells are filled row by row, left to right.
        int x0 = margin + (t % columns) * cellW, y0 = margin + (t / columns) * cellH;
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.8);
        cairo_move_to(cr, x0, y0 + 12);
        // The title is drawn before decoding, so a tune that cannot play still shows its name over
        // an empty cell.
        cairo_show_text(cr, titleOf(path).c_str());
        std::vector<float> x = firstMinute(path);
        if (x.empty()) {
            std::fprintf(stderr, "%s: libopenmpt cannot play it\n", path.c_str());
            ++failed;
            continue;
        }
        std::vector<double> image = spectrogram(x, cfg);
        cairo_surface_t* plot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, plotWidth, plotHeight);
        // The surface is flushed before its pixels are written directly and marked dirty
        // afterwards, as cairo requires around direct access.
        cairo_surface_flush(plot);
        unsigned char* data = cairo_image_surface_get_data(plot);
        int stride = cairo_image_surface_get_stride(plot);
        for (int y = 0; y < plotHeight; ++y)
            for (int xx = 0; xx < plotWidth; ++xx) {
                uint8_t rgb[3];
                // Maps the dB value onto 0..1 between floorDb and topDb.
                colourOf((image[size_t(y * plotWidth + xx)] - floorDb) / (topDb - floorDb), rgb);
                uint32_t px = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
                *reinterpret_cast<uint32_t*>(data + y * stride + xx * 4) = px;
            }
        cairo_surface_mark_dirty(plot);
        cairo_set_source_surface(cr, plot, x0, y0 + titleHeight);
        cairo_paint(cr);
        cairo_surface_destroy(plot);
    }
    kiss_fftr_free(cfg);
    cairo_destroy(cr);
    // The surface outlives cr, so it can still be written after cairo_destroy.
    cairo_status_t written = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: %s\n", argv[1], cairo_status_to_string(written));
        return 1;
    }
    // Exits with 1 if any tune failed, even though the picture was written.
    return failed ? 1 : 0;
}
