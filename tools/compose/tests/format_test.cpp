// The writers' formats read back by libopenmpt, and the composer's promises:
// the same seed gives the same bytes, and a tune plays once and ends.
#include "composer.h"
#include "song.h"
#include "synth.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

using namespace compose;

namespace {

struct Loaded {
    std::ostringstream log;
    openmpt::module module;
    explicit Loaded(const std::vector<uint8_t>& bytes) : module(bytes, log) {
        module.select_subsong(0);
        module.set_repeat_count(0);
    }
};

// A hand-made song: two patterns, played as 0 1 0, three instruments.
Song smallSong(Format format) {
    Song s;
    s.format = format;
    s.title = "format test";
    s.channels = format == Format::mod ? 4 : 8;
    s.speed = 5;
    s.bpm = 140;
    s.orders = {0, 1, 0};
    for (int p = 0; p < 2; ++p) {
        Pattern pat(64, s.channels);
        pat.at(0, 0) = {uint8_t(49 + p), 1, -1, 0x0, 0x37};
        pat.at(4, 1) = {61, 2, 40, 0x4, 0x42};
        pat.at(8, s.channels - 1) = {40, 3, -1, 0xA, 0x02};
        // MOD keeps speed and tempo only in the patterns.
        if (p == 0) {
            pat.at(0, 2) = {0, 0, -1, 0xF, 5};
            pat.at(0, 3) = {0, 0, -1, 0xF, 140};
        }
        s.patterns.push_back(pat);
    }
    const Wave waves[] = {Wave::pulse50, Wave::triangle, Wave::saw};
    const char* names[] = {"square", "triangle", "saw"};
    for (int i = 0; i < 3; ++i) {
        Instrument ins;
        ins.name = names[i];
        ins.sample = makeWave(waves[i], 32);
        ins.sample.name = names[i];
        s.instruments.push_back(ins);
    }
    return s;
}

// Playing time of the song as written, following its speed and tempo changes.
double songSeconds(const Song& song) {
    int speed = song.speed, bpm = song.bpm;
    double seconds = 0;
    for (uint8_t o : song.orders) {
        const Pattern& p = song.patterns[o];
        for (int r = 0; r < p.rows; ++r) {
            for (int ch = 0; ch < p.channels; ++ch) {
                const Cell& c = p.at(r, ch);
                if (c.effect == 0xF && c.param) (c.param < 0x20 ? speed : bpm) = c.param;
            }
            seconds += rowSeconds(speed, bpm);
        }
    }
    return seconds;
}

}  // namespace

TEST(Writers, ReadBackHasWhatWasWritten) {
    for (Format format : {Format::mod, Format::xm}) {
        SCOPED_TRACE(format == Format::mod ? "mod" : "xm");
        Song song = smallSong(format);
        Loaded l(writeSong(song));
        openmpt::module& m = l.module;
        EXPECT_EQ(m.get_metadata("type"), format == Format::mod ? "mod" : "xm");
        EXPECT_EQ(m.get_metadata("title"), "format test");
        EXPECT_EQ(m.get_num_channels(), song.channels);
        EXPECT_EQ(m.get_num_patterns(), 2);
        ASSERT_EQ(m.get_num_orders(), 3);
        EXPECT_EQ(m.get_order_pattern(1), 1);
        EXPECT_EQ(m.get_order_pattern(2), 0);
        // Ticks are whole numbers of output frames, hence the small tolerance.
        EXPECT_NEAR(m.get_duration_seconds(), 3 * 64 * rowSeconds(5, 140), 0.01);
        auto samples = m.get_sample_names();
        ASSERT_GE(samples.size(), 3u);
        EXPECT_EQ(samples[0], "square");
        EXPECT_EQ(samples[2], "saw");
        if (format == Format::xm) {
            EXPECT_EQ(m.get_num_instruments(), 3);
        }
        // The player counts its notes from an octave below C-0.
        const int offset = 12;
        struct Expect { int pattern, row, channel, note, instrument, effectChar; };
        const Expect cells[] = {
            {0, 0, 0, 49, 1, '0'}, {1, 0, 0, 50, 1, '0'}, {0, 4, 1, 61, 2, '4'}, {1, 8, song.channels - 1, 40, 3, 'A'}};
        for (const Expect& e : cells) {
            SCOPED_TRACE(e.row);
            EXPECT_EQ(m.get_pattern_row_channel_command(e.pattern, e.row, e.channel, openmpt::module::command_note),
                      e.note + offset);
            EXPECT_EQ(m.get_pattern_row_channel_command(e.pattern, e.row, e.channel,
                                                        openmpt::module::command_instrument),
                      e.instrument);
            EXPECT_EQ(m.format_pattern_row_channel_command(e.pattern, e.row, e.channel,
                                                           openmpt::module::command_effect),
                      std::string(1, char(e.effectChar)));
        }
        EXPECT_EQ(m.format_pattern_row_channel_command(0, 0, 0, openmpt::module::command_parameter), "37");
        EXPECT_EQ(m.format_pattern_row_channel_command(0, 4, 1, openmpt::module::command_parameter), "42");
    }
}

TEST(Writers, XmVolumeEnvelopeShapesTheNote) {
    // A looped wave under an envelope that falls to nothing within 20 ticks.
    Song song = smallSong(Format::xm);
    song.orders = {0};
    song.patterns.resize(1);
    Pattern& pat = song.patterns[0];
    pat = Pattern(64, song.channels);
    pat.at(0, 0) = {49, 1, -1, 0, 0};
    song.instruments[0].envelope = {{0, 64}, {20, 0}};
    Loaded withEnvelope(writeSong(song));
    song.instruments[0].envelope.clear();
    Loaded without(writeSong(song));
    auto energyAfter = [](openmpt::module& m, double seconds) {
        std::vector<float> buffer(44100 * 2);
        m.read_interleaved_stereo(44100, size_t(seconds * 44100), buffer.data());
        m.read_interleaved_stereo(44100, 4410, buffer.data());
        double e = 0;
        for (size_t i = 0; i < 8820; ++i) e += buffer[i] * buffer[i];
        return e;
    };
    // 20 ticks at 140 BPM are about 0.36 s.
    EXPECT_LT(energyAfter(withEnvelope.module, 1.0), 1e-6);
    EXPECT_GT(energyAfter(without.module, 1.0), 1.0);
}

TEST(Composer, SameSeedSameBytesAndEveryTuneEndsOnce) {
    struct Case { Format format; Style style; Mode mode; int tempo, key, seconds, beats; };
    const Case cases[] = {
        {Format::mod, Style::bouncy, Mode::major, 150, 0, 70, 4},
        {Format::mod, Style::melancholic, Mode::minor, 80, 9, 90, 4},
        {Format::xm, Style::funky, Mode::dorian, 108, 2, 75, 4},
        {Format::xm, Style::ambient, Mode::lydian, 72, 5, 100, 4},
        {Format::mod, Style::driving, Mode::phrygian, 140, 4, 60, 4},
        {Format::xm, Style::epic, Mode::harmonicMinor, 126, 7, 170, 4},
        {Format::xm, Style::melancholic, Mode::minor, 96, 2, 140, 3},
    };
    for (const Case& c : cases) {
        TuneHints hints;
        hints.title = "determinism";
        hints.format = c.format;
        hints.style = c.style;
        hints.mode = c.mode;
        hints.tempo = c.tempo;
        hints.key = c.key;
        hints.seconds = c.seconds;
        hints.beats = c.beats;
        hints.seed = 1234;
        Song song = composeSong(hints);
        std::vector<uint8_t> bytes = writeSong(song);
        EXPECT_EQ(bytes, writeSong(composeSong(hints)));
        hints.seed = 1235;
        EXPECT_NE(bytes, writeSong(composeSong(hints)));

        Loaded l(bytes);
        EXPECT_EQ(song.patterns[0].rows, c.beats * 16);
        double written = songSeconds(song);
        EXPECT_NEAR(l.module.get_duration_seconds(), written, written * 1e-3) << "the song must not jump back";
        EXPECT_GE(written, 60.0);
        EXPECT_LE(written, 180.0);
        EXPECT_NEAR(written, c.seconds, 0.5 * song.patterns[0].rows * rowSeconds(song.speed, song.bpm) + 8);
        EXPECT_EQ(l.module.get_num_channels(), c.format == Format::mod ? 4 : 10);
        EXPECT_EQ(l.module.get_num_patterns(), int(song.patterns.size()));
        EXPECT_EQ(l.module.get_num_orders(), int(song.orders.size()));
        auto samples = l.module.get_sample_names();
        ASSERT_GE(samples.size(), song.instruments.size());
        for (size_t i = 0; i < song.instruments.size(); ++i) EXPECT_EQ(samples[i], song.instruments[i].name);
        if (c.format == Format::xm) {
            EXPECT_EQ(l.module.get_num_instruments(), int(song.instruments.size()));
        }
    }
}

TEST(Composer, LeadStaysInKey) {
    // Scale of each mode, plus the raised seventh a minor key's dominant borrows.
    struct Case { Format format; Style style; Mode mode; int key; std::vector<int> allowed; };
    const Case cases[] = {
        {Format::mod, Style::bouncy, Mode::major, 7, {0, 2, 4, 5, 7, 9, 11}},
        {Format::xm, Style::melancholic, Mode::minor, 2, {0, 2, 3, 5, 7, 8, 10, 11}},
        {Format::mod, Style::funky, Mode::dorian, 9, {0, 2, 3, 5, 7, 9, 10}},
        {Format::xm, Style::ambient, Mode::mixolydian, 1, {0, 2, 4, 5, 7, 9, 10}},
        {Format::xm, Style::driving, Mode::minor, 4, {0, 2, 3, 5, 7, 8, 10, 11}},
    };
    const int leadInstrument = 9;
    for (const Case& c : cases) {
        TuneHints hints;
        hints.format = c.format;
        hints.style = c.style;
        hints.mode = c.mode;
        hints.key = c.key;
        hints.seed = 77;
        Song song = composeSong(hints);
        ASSERT_EQ(song.instruments[leadInstrument - 1].name, "lead");
        // A lively tune may lift its last chorus a whole step: every pattern
        // keeps to the key or to the key a whole step up, and the tune starts in its key.
        auto inKey = [&](int note, int key) {
            int pitchClass = ((note + 11 - key) % 12 + 12) % 12;
            return std::find(c.allowed.begin(), c.allowed.end(), pitchClass) != c.allowed.end();
        };
        int notes = 0, lifted = 0;
        for (uint8_t o : song.orders) {
            bool home = true, up = true;
            for (const Cell& cell : song.patterns[o].cells) {
                if (cell.note == 0 || cell.note == noteOff) continue;
                // Held notes slide without naming their instrument again.
                if (cell.instrument != leadInstrument && !(cell.instrument == 0 && cell.effect == 0x3)) continue;
                home = home && inKey(cell.note, c.key);
                up = up && inKey(cell.note, c.key + 2);
                ++notes;
            }
            EXPECT_TRUE(home || (up && notes > 0)) << "pattern " << int(o) << " style " << int(c.style);
            lifted += !home;
        }
        EXPECT_LT(lifted, int(song.orders.size()) / 2);
        EXPECT_GT(notes, 50);
    }
}
