// The writers' formats and effects read back by libopenmpt, MOD finetune,
// and the arranger's promises: same sheet, same bytes; a tune plays once and ends.
#include "arrange.h"
#include "song.h"
#include "synth.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace compose;

namespace {

// Bundles a libopenmpt module with the stream it logs to. The log is declared first, so it is
// built before the module's constructor receives it.
struct Loaded {
    std::ostringstream log;
    openmpt::module module;
    explicit Loaded(const std::vector<uint8_t>& bytes) : module(bytes, log) {
        // Subsong 0 with a repeat count of zero plays the order list once, so durations and
        // renders cover a single pass.
        module.select_subsong(0);
        module.set_repeat_count(0);
    }
};

// A hand-made song: two patterns, played as 0 1 0, three instruments.
Song smallSong(Format format) {
    Song s;
    s.format = format;
    s.title = "format test";
    // MOD gets four channels and XM eight. The cell that uses channels - 1 therefore lands on
    // channel 3 or channel 7.
    s.channels = format == Format::mod ? 4 : 8;
    s.speed = 5;
    s.bpm = 140;
    // The two patterns play as 0, 1, 0. The readback test checks this order through
    // get_order_pattern and through a duration of three 64-row patterns.
    s.orders = {0, 1, 0};
    for (int p = 0; p < 2; ++p) {
        Pattern pat(64, s.channels);
        // Channel 0, row 0 holds note 49 in pattern 0 and note 50 in pattern 1, with instrument 1,
        // no volume (-1), effect 0 and parameter 0x37. The different notes let the readback tell
        // the two patterns apart.
        pat.at(0, 0) = {uint8_t(49 + p), 1, -1, 0x0, 0x37};
        // Only the XM cell carries a volume (40). The MOD cell passes -1, since its single effect
        // slot already holds the 0x4 effect with parameter 0x42.
        pat.at(4, 1) = {61, 2, int8_t(format == Format::xm ? 40 : -1), 0x4, 0x42};  // MOD: one effect
        pat.at(8, s.channels - 1) = {40, 3, -1, 0xA, 0x02};
        // MOD keeps speed and tempo only in the patterns.
        if (p == 0) {
            // An F effect with a parameter below 0x20 sets the speed, and any larger parameter
            // sets the tempo, as songSeconds reads them. These cells restate speed 5 and 140 BPM
            // on row 0 of pattern 0 only.
            pat.at(0, 2) = {0, 0, -1, 0xF, 5};
            pat.at(0, 3) = {0, 0, -1, 0xF, 140};
        }
        s.patterns.push_back(pat);
    }
    // kinds[] selects what makeVoice synthesises. names[] is what the readback expects as sample
    // names, so samples[0] must read "square" although its kind is "pulse".
    const char* kinds[] = {"pulse", "triangle", "saw"};
    const char* names[] = {"square", "triangle", "saw"};
    for (int i = 0; i < 3; ++i) {
        Instrument ins;
        ins.name = names[i];
        Sound sound;
        sound.role = "lead";
        sound.kind = kinds[i];
        // makeVoice picks a rate near 8363 for each sample, and the sample records the rate it
        // actually used.
        ins.sample = makeVoice(sound, 8363, 1);
        ins.sample.name = names[i];
        s.instruments.push_back(ins);
    }
    return s;
}

// Playing time of the song as written, following its speed and tempo changes.
double songSeconds(const Song& song) {
    // The scan starts from the header's speed and tempo and updates them as F effects appear, so a
    // change counts from the row that holds it onward.
    int speed = song.speed, bpm = song.bpm;
    double seconds = 0;
    for (uint8_t o : song.orders) {
        const Pattern& p = song.patterns[o];
        for (int r = 0; r < p.rows; ++r) {
            for (int ch = 0; ch < p.channels; ++ch) {
                const Cell& c = p.at(r, ch);
                // A zero parameter is ignored. A parameter below 0x20 is ticks per row and
                // anything else is BPM: F07 sets speed 7, and F8C sets 140 BPM.
                if (c.effect == 0xF && c.param) (c.param < 0x20 ? speed : bpm) = c.param;
            }
            // Each row is timed after its own effects are read. Breaks and jumps are not followed,
            // so the result is the song played straight through its order list.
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
        // The module is loaded from the bytes writeSong produced in memory, with no file in
        // between.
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
            // Only XM is asked for instruments, since in MOD the samples are what the cells
            // address.
            EXPECT_EQ(m.get_num_instruments(), 3);
        }
        // The player counts its notes from an octave below C-0.
        const int offset = 12;
        struct Expect { int pattern, row, channel, note, instrument, effectChar; };
        const Expect cells[] = {
            {0, 0, 0, 49, 1, '0'}, {1, 0, 0, 50, 1, '0'}, {0, 4, 1, 61, 2, '4'}, {1, 8, song.channels - 1, 40, 3, 'A'}};
        for (const Expect& e : cells) {
            SCOPED_TRACE(e.row);
            // The written note is compared after adding offset, so note 49 must read back as 61.
            EXPECT_EQ(m.get_pattern_row_channel_command(e.pattern, e.row, e.channel, openmpt::module::command_note),
                      e.note + offset);
            EXPECT_EQ(m.get_pattern_row_channel_command(e.pattern, e.row, e.channel,
                                                        openmpt::module::command_instrument),
                      e.instrument);
            EXPECT_EQ(m.format_pattern_row_channel_command(e.pattern, e.row, e.channel,
                                                           openmpt::module::command_effect),
                      std::string(1, char(e.effectChar)));
        }
        // Parameters come back as two-digit hex text: 37 on the first note and 42 on the vibrato
        // cell.
        EXPECT_EQ(m.format_pattern_row_channel_command(0, 0, 0, openmpt::module::command_parameter), "37");
        EXPECT_EQ(m.format_pattern_row_channel_command(0, 4, 1, openmpt::module::command_parameter), "42");
    }
}

TEST(Writers, XmVolumeEnvelopeShapesTheNote) {
    // A looped wave under an envelope that falls to nothing within 20 ticks.
    Song song = smallSong(Format::xm);
    // A single order and a single blank pattern with one note leave that note as the only sound
    // after the first second.
    song.orders = {0};
    song.patterns.resize(1);
    Pattern& pat = song.patterns[0];
    pat = Pattern(64, song.channels);
    pat.at(0, 0) = {49, 1, -1, 0, 0};
    // Envelope points are tick and level pairs: full level 64 at tick 0, falling to 0 by tick 20.
    song.instruments[0].envelope = {{0, 64}, {20, 0}};
    Loaded withEnvelope(writeSong(song));
    // Clearing the envelope on the same song gives the control case, whose looped note must still
    // sound after a second.
    song.instruments[0].envelope.clear();
    Loaded without(writeSong(song));
    // The lambda renders and discards the first `seconds`, then renders 0.1 s (4410 stereo frames)
    // and sums the squares of those 8820 interleaved values. The buffer holds one stereo second,
    // so `seconds` must not exceed 1.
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


TEST(Writers, ExpressionEffectsReadBack) {
    // Retrigger, note delay, sample offset, slides, portamento, vibrato, volume slide, speed.
    struct Fx { int effect, param; const char* mod; const char* xm; const char* text; };
    // Each entry names an effect and parameter, the effect letter each format should show, and the
    // hex text of its parameter.
    const Fx effects[] = {
        {0xE, 0x93, "E", "E", "93"}, {0xE, 0xD2, "E", "E", "D2"}, {0x9, 0x02, "9", "9", "02"},
        {0x2, 0x0C, "2", "2", "0C"}, {0x3, 0x20, "3", "3", "20"}, {0x4, 0x64, "4", "4", "64"},
        {0xA, 0x02, "A", "A", "02"}, {0x0, 0x37, "0", "0", "37"}, {0xF, 0x07, "F", "F", "07"},
    };
    for (Format format : {Format::mod, Format::xm}) {
        SCOPED_TRACE(format == Format::mod ? "mod" : "xm");
        Song song = smallSong(format);
        song.orders = {0};
        song.patterns.resize(1);
        Pattern& pat = song.patterns[0];
        pat = Pattern(64, song.channels);
        int row = 0;
        // Rows 0 to 8 of channel 1 each take note 49 with one of the effects and no volume.
        for (const Fx& f : effects) pat.at(row++, 1) = {49, 1, -1, uint8_t(f.effect), uint8_t(f.param)};
        // XM also gets row 9, a volume beside an effect, which is checked after the loop through
        // command_volume.
        if (format == Format::xm) pat.at(row, 1) = {49, 1, 40, 0xE, 0x92};  // a volume beside an effect
        Loaded l(writeSong(song));
        row = 0;
        for (const Fx& f : effects) {
            SCOPED_TRACE(row);
            EXPECT_EQ(l.module.format_pattern_row_channel_command(0, row, 1, openmpt::module::command_effect),
                      format == Format::mod ? f.mod : f.xm);
            EXPECT_EQ(l.module.format_pattern_row_channel_command(0, row, 1, openmpt::module::command_parameter),
                      f.text);
            ++row;
        }
        if (format == Format::xm) {
            // At this point row is 9, the cell placed only for XM.
            EXPECT_EQ(l.module.get_pattern_row_channel_command(0, row, 1, openmpt::module::command_volume), 40);
            EXPECT_EQ(l.module.format_pattern_row_channel_command(0, row, 1, openmpt::module::command_parameter), "92");
        }
    }
}

TEST(Writers, ModRefusesACellItCannotKeep) {
    struct Case { Cell cell; bool kept; };
    // The MOD writer must throw std::invalid_argument for these cells when it cannot write both
    // the volume and the effect, and it must accept the rest. A lone volume of 40 becomes effect C
    // with 0x28, the same value.
    const Case cases[] = {
        {{49, 1, 40, 0x0, 0x00}, true},    // a volume alone travels as C28
        {{49, 1, 40, 0xC, 0x28}, true},    // the same volume said twice
        {{49, 1, 40, 0xE, 0x93}, false},   // an accent on a retriggered note
        {{49, 1, 40, 0xE, 0xD2}, false},   // an accent on a delayed note
        {{49, 1, 40, 0x0, 0x37}, false},   // an accent on an arpeggio
        {{noteOff, 0, -1, 0x4, 0x44}, false},  // a note-off beside vibrato
        {{noteOff, 0, -1, 0x0, 0x00}, true},
        {{49, 1, -1, 0xE, 0x93}, true},
    };
    for (const Case& c : cases) {
        Song song = smallSong(Format::mod);
        // Each case goes into row 10, channel 1 of a fresh song, so only that cell differs from a
        // song the writer accepts.
        song.patterns[0].at(10, 1) = c.cell;
        SCOPED_TRACE(int(c.cell.effect));
        if (c.kept) {
            EXPECT_NO_THROW(writeSong(song));
        } else {
            EXPECT_THROW(writeSong(song), std::invalid_argument);
        }
    }
}

TEST(Writers, EverySampleIsCentredAndOneOffCentreIsRefused) {
    struct Case { const char* role; const char* kind; const char* key; double value; };
    const Case cases[] = {
        {"lead", "pulse", "width", 0.05}, {"arp", "pulse", "width", 0.9}, {"lead", "pluck", "loop", 0},
        {"lead", "pluck", "loop", 1},     {"kick", "drum", "drive", 6},   {"snare", "drum", "colour", 0.2},
    };
    for (const Case& c : cases) {
        Sound sound;
        sound.role = c.role;
        sound.kind = c.kind;
        // Each case pushes one sound parameter to an edge of what the sound takes, to check that
        // synthesis still yields a centred sample.
        sound.params[c.key] = c.value;
        // Drums are made by makeDrum at drumRate, and the other sounds by makeVoice near 8363 Hz,
        // both with seed 3.
        Sample smp = std::string(c.kind) == "drum" ? makeDrum(sound, 3) : makeVoice(sound, 8363, 3);
        SCOPED_TRACE(std::string(c.role) + " " + c.kind);
        // The synthesised sample must sit within a quarter of offCentreMax, the margin the writer
        // checks.
        EXPECT_LE(std::fabs(offCentre(smp)), offCentreMax / 4);
        Song song = smallSong(Format::xm);
        song.instruments[0].sample = smp;
        EXPECT_NO_THROW(writeSong(song));
        // Adding 2000 to every value, clamped to the int16 range, shifts the sample far enough off
        // centre that writeSong must refuse it.
        for (int16_t& x : song.instruments[0].sample.data) x = int16_t(std::clamp(x + 2000, -32768, 32767));
        EXPECT_THROW(writeSong(song), std::invalid_argument);
    }
}

// Frequency of a steady tone from its first and last upward zero crossings.
double toneFrequency(openmpt::module& m, double skip, double seconds) {
    // read with a single buffer renders mono at 44100 Hz. The first `skip` seconds are rendered
    // but left out of the count.
    std::vector<float> buf(size_t((skip + seconds) * 44100));
    m.read(44100, buf.size(), buf.data());
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = size_t(skip * 44100); i + 1 < buf.size(); ++i)
        if (buf[i] <= 0 && buf[i + 1] > 0) {
            // Linear interpolation puts the crossing inside the frame: -0.2 followed by 0.6 gives
            // t = i + 0.2 / 0.8 = i + 0.25.
            double t = i + buf[i] / (buf[i] - buf[i + 1]);
            // The first crossing only starts the clock. Each later crossing adds one whole period
            // between first and last.
            if (first < 0) first = t;
            else ++crossings;
            last = t;
        }
    // Frequency is the number of periods divided by the seconds between the first and last
    // crossing.
    return crossings * 44100.0 / (last - first);
}

TEST(Writers, ModFinetuneTunesTheNote) {
    // A sine synthesised near the MOD's own rate, tuned by relative note and finetune.
    Sound sine;
    sine.role = "lead";
    sine.kind = "sine";
    // The sound's parameters are fixed, so only the wanted rate changes between cases.
    sine.params = {{"h2", 0}, {"bright", 1}, {"tint", 0}};
    for (double wanted : {8287.0, 9000.0, 11100.0}) {
        SCOPED_TRACE(wanted);
        Sample smp = makeVoice(sine, wanted, 5);
        // The sample's offset from MOD middle C is split into a whole relative note and a rounded
        // number of eighths. For example, 2.3 semitones gives rel 2 and lround(0.3 * 8) = 2
        // eighths.
        double semis = semitonesAbove(smp.rate, Format::mod);
        int rel = int(std::lround(semis));
        int eighths = int(std::lround((semis - rel) * 8));
        Song song = smallSong(Format::mod);
        song.orders = {0};
        song.patterns.resize(1);
        song.patterns[0] = Pattern(64, 4);
        // Playing rel semitones above note 49 runs the sample close to its own rate, where it
        // sounds middle C. Finetune makes up the rest.
        song.patterns[0].at(0, 0) = {uint8_t(49 + rel), 1, -1, 0, 0};  // middle C
        song.instruments[0].sample = smp;
        // One eighth of a semitone is stored as a finetune step of 16.
        song.instruments[0].sample.finetune = eighths * 16;
        Loaded tuned(writeSong(song));
        double f = toneFrequency(tuned.module, 0.2, 3.0);
        // The tuned note must lie within 7 cents of middle C, measured from the rendered audio.
        EXPECT_NEAR(1200 * std::log2(f / middleC), 0.0, 7.0);
        song.instruments[0].sample.finetune = 0;
        Loaded untuned(writeSong(song));
        double g = toneFrequency(untuned.module, 0.2, 3.0);
        // Finetune steps are close to, not exactly, eighths of a semitone.
        EXPECT_NEAR(1200 * std::log2(f / g), eighths * 12.5, 4.5);
        // Each wanted rate must leave a nonzero fraction, or finetune would go untested.
        EXPECT_NE(eighths, 0);
    }
}

// The sheet uses a minor-mode key, two speeds, sound parameters, split and borrowed chords, a
// layered drum line, a melody continued on an indented line, and a form with a lift.
const char* goodSheet = R"(# a small tune
tempo 140
speed 7 5
key F# dorian
seed 3
sound lead pulse width=0.3 vib=4
sound bass saw glide=32
chords a i IV:VII i7 bVI
drums d k...s...k.k.s... + h.h.h.h.h.h.h.h.
bass b 1.1.8.5.1.1.8.x.
melody hook !5:4 ^6:2 4#:2 3:8 | r:4 ~1':4 -:8
  *5,:4 >3:4 2:8 | 1:16
part v bars=4 chords=a drums=d bass=b lead=vary swell
part c bars=4 chords=a drums=d bass=b lead=hook crash level=50
form v c c^2 v
)";

TEST(Sheet, ReadsWhatWasWritten) {
    Sheet s;
    std::string error;
    ASSERT_EQ(parseSheet(goodSheet, s, error), 0) << error;
    EXPECT_EQ(s.tempo, 140);
    EXPECT_EQ(s.speedA, 7);
    EXPECT_EQ(s.speedB, 5);
    // The key F# is stored as pitch class 6.
    EXPECT_EQ(s.key, 6);
    EXPECT_EQ(s.mode, Mode::dorian);
    ASSERT_EQ(s.progressions.size(), 1u);
    const auto& bars = s.progressions[0].bars;
    ASSERT_EQ(bars.size(), 4u);
    // Chord roots count semitones above the key. In dorian, the lower-case i is minor: 0, 3, 7.
    EXPECT_EQ(bars[0][0].tones, (std::vector<int>{0, 3, 7}));
    ASSERT_EQ(bars[1].size(), 2u);
    // IV:VII splits bar two into two chords, with dorian roots 5 and 10.
    EXPECT_EQ(bars[1][0].root, 5);
    EXPECT_EQ(bars[1][1].root, 10);
    EXPECT_EQ(bars[2][0].tones, (std::vector<int>{0, 3, 7, 10}));
    EXPECT_EQ(bars[3][0].root, 8);  // the mode's sixth, lowered
    EXPECT_EQ(bars[3][0].tones, (std::vector<int>{0, 4, 7}));
    ASSERT_EQ(s.drums.size(), 1u);
    EXPECT_EQ(s.drums[0].layer.size(), 1u);
    ASSERT_EQ(s.melodies.size(), 1u);
    const Melody& m = s.melodies[0];
    EXPECT_EQ(m.rows, 64);  // the indented line carries on
    ASSERT_EQ(m.notes.size(), 10u);
    EXPECT_TRUE(m.notes[0].accent);
    EXPECT_TRUE(m.notes[1].slide);
    EXPECT_EQ(m.notes[2].accidental, 1);
    EXPECT_TRUE(m.notes[4].rest);
    EXPECT_EQ(m.notes[5].octave, 1);
    EXPECT_EQ(m.notes[5].len, 12);  // held on by "-"
    EXPECT_TRUE(m.notes[6].stutter);
    EXPECT_EQ(m.notes[6].octave, -1);
    EXPECT_TRUE(m.notes[7].late);
    ASSERT_EQ(s.form.size(), 4u);
    EXPECT_EQ(s.form[2].lift, 2);
    EXPECT_TRUE(s.parts[0].swell);
    EXPECT_EQ(s.parts[1].level, 50);
    // The form v c c^2 v plays four 4-bar parts, 16 bars in all.
    EXPECT_EQ(s.totalBars(), 16);
    // The expected time is 16 bars of 16 rows at 6 ticks a row, the mean of speeds 7 and 5, with
    // each tick lasting 2.5 / 140 s.
    EXPECT_NEAR(s.seconds(), 16 * 16 * 6 * 2.5 / 140, 1e-9);
    EXPECT_EQ(s.sound("lead")->get("vib", 0), 4);
}

TEST(Sheet, BrokenSheetsNameTheirLine) {
    struct Case { const char* from; const char* to; const char* error; };
    const Case cases[] = {
        {"tempo 140", "tempo fast", "line 2: tempo"},
        {"speed 7 5", "speed 1", "line 3: speed"},
        {"key F# dorian", "key H dorian", "line 4: key"},
        {"key F# dorian", "key F# bluesy", "line 4: unknown mode"},
        {"sound bass saw glide=32", "sound bass kazoo", "line 7: unknown sound"},
        {"sound bass saw glide=32", "sound bass saw glide", "line 7: 'glide' is not name=number"},
        {"sound bass saw glide=32", "sound drummer saw", "line 7: unknown role"},
        {"i IV:VII", "i IV:bVIII", "line 8: 'bVIII' is not a chord"},
        {"i IV:VII", "i IV:V:VII", "line 8: at most two chords"},
        {"k...s...k.k.s... +", "k...s...k.k.s.. +", "line 9: bar 'k...s...k.k.s..' is not 16 rows"},
        {"k...s...k.k.s... +", "k...q...k.k.s... +", "line 9: 'q' has no meaning"},
        {"1.1.8.5.1.1.8.x.", "1.1.8.5.1.1.8.y.", "line 10: 'y' has no meaning"},
        {"4#:2 3:8", "4#:2 3:9", "line 11: melody hook is 65 rows"},
        {"~1':4", "~1'':four", "line 11: '~1'':four' is not a note"},
        {"~1':4", "8:4", "line 11: '8:4' is not a note"},
        {"lead=vary swell", "lead=verse swell", "line 13: 'lead=verse' names nothing"},
        {"level=50", "level=80", "line 14: 'level=80'"},
        {"crash level", "bang level", "line 14: unknown part setting 'bang'"},
        {"form v c c^2 v", "form v c c^9 v", "line 15: 'c^9' lifts"},
        {"form v c c^2 v", "form v c x v", "line 15: no part named 'x'"},
        {"level=50", "level=50 end=bang", "line 14: 'end=bang'"},
        {"lead=vary swell", "lead=vary swell end", "line 15: only the last part"},
        {"!5:4 ^6:2", "<5:4 ^6:2", "line 11: '<5:4' has no note before"},
        {"form v c c^2 v", "form v c c^2 v @", "line 15: '@' comes before a part"},
        {"seed 3", "seed 3\nrhythm 4", "line 6: unknown word 'rhythm'"},
        {"seed 3", "seed 3\nmix lead=9", "line 6: 'lead=9' wants a number"},
        {"seed 3", "seed 3\nmix lead=1 voice=2", "line 6: mix sets lead, bass, chords and drums, not 'voice=2'"},
        {"seed 3", "seed 3\nmix bass=1 bass=2", "line 6: mix sets bass twice"},
        {"seed 3", "seed 3\ngain 1.2", "line 6: unknown word 'gain'"},
        {"sound lead pulse width=0.3 vib=4", "sound bass pulse", "a second sound for bass"},
        {"sound bass saw glide=32", "sound bass saw decy=0.3", "line 7: 'decy' is no parameter of a saw"},
        {"sound bass saw glide=32", "sound bass saw width=0.3", "line 7: 'width' is no parameter of a saw"},
        {"sound bass saw glide=32", "sound bass saw glide=32\nsound arp saw glide=9", "line 8: 'glide' shapes only"},
        {"width=0.3 vib=4", "width=1.5 vib=4", "line 6: 'width=1.5' is outside"},
        {"width=0.3 vib=4", "width=0.3 vib=4 width=0.2", "line 6: 'width' is set twice"},
        {"seed 3", "seed 3\nsound kick drum width=0.2", "line 6: 'width' is no parameter of a drum"},
        {"seed 3", "seed 3\nsound snare drum pitch=60", "line 6: 'pitch' shapes only kick tom"},
    };
    // Each case swaps the first occurrence of `from` in goodSheet for `to`. The parse must then
    // return a negative value with an error containing the expected text, usually the line that
    // changed.
    for (const Case& c : cases) {
        std::string text = goodSheet;
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::strlen(c.from), c.to);
        Sheet s;
        std::string error;
        EXPECT_LT(parseSheet(text, s, error), 0) << c.to;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
    Sheet s;
    std::string error;
    // An empty sheet fails because it has no form.
    EXPECT_LT(parseSheet("", s, error), 0);
    EXPECT_NE(error.find("one form"), std::string::npos) << error;
}

// A comment is '#' between blanks: raised chords and sharps are no comments.
TEST(Sheet, CommentsSpareSharps) {
    struct Case { const char* from; const char* to; int bars; int lastRoot; };
    // lastRoot is 0 when the sheet ends on I. It is 8 when the final bVI survives, which shows
    // that the text after a lone '#' was dropped.
    const Case cases[] = {
        {"chords a i IV:VII i7 bVI", "chords a I #IV V I", 4, 0},
        {"chords a i IV:VII i7 bVI", "chords a i IV:VII i7 bVI # the verse's turn", 4, 8},
        {"chords a i IV:VII i7 bVI", "chords a i IV:VII i7 bVI #", 4, 8},
        {"chords a i IV:VII i7 bVI", "chords a i IV:VII #\n  i7 bVI", 4, 8},
        {"chords a i IV:VII i7 bVI", "chords a i #iv:VII i7 bVI", 4, 8},
    };
    for (const Case& c : cases) {
        std::string text = goodSheet;
        text.replace(text.find(c.from), std::strlen(c.from), c.to);
        Sheet s;
        std::string error;
        ASSERT_EQ(parseSheet(text, s, error), 0) << c.to << ": " << error;
        const auto& bars = s.progressions[0].bars;
        EXPECT_EQ(int(bars.size()), c.bars) << c.to;
        EXPECT_EQ(bars.back().back().root, c.lastRoot) << c.to;
    }
    Sheet s;
    std::string error;
    std::string text = goodSheet;
    // The 8 characters of "i IV:VII" become "I #IV:VII", so bar two opens on a raised fourth.
    text.replace(text.find("i IV:VII"), 8, "I #IV:VII");
    ASSERT_EQ(parseSheet(text, s, error), 0) << error;
    EXPECT_EQ(s.progressions[0].bars[1][0].root, 6);  // the dorian fourth raised
    EXPECT_EQ(s.progressions[0].bars[1][0].tones, (std::vector<int>{0, 4, 7}));
}

// The README's parameter list is the one the parser enforces.
TEST(Sheet, ReadmeListsTheSoundParameters) {
    // COMPOSE_SHEETS is a path supplied by the build. The whole README is read into one string and
    // searched for the exact table text.
    std::ifstream in(COMPOSE_SHEETS "/README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    EXPECT_NE(readme.str().find(soundParamTable()), std::string::npos)
        << "tunes/README.md is stale; print the table with compose --sound-params";
}

TEST(Arranger, SameSheetSameBytesAndTheTunePlaysOnceAndEnds) {
    Sheet sheet;
    std::string error;
    ASSERT_EQ(parseSheet(goodSheet, sheet, error), 0) << error;
    for (Format format : {Format::mod, Format::xm}) {
        SCOPED_TRACE(format == Format::mod ? "mod" : "xm");
        Song song = arrange(sheet, format, "small");
        std::vector<uint8_t> bytes = writeSong(song);
        // Arranging and writing the same sheet again must give the same bytes.
        EXPECT_EQ(bytes, writeSong(arrange(sheet, format, "small")));
        Loaded l(bytes);
        double written = songSeconds(song);
        // libopenmpt's duration must match the straight-through sum within 0.1%. A jump back in
        // the orders would break that match.
        EXPECT_NEAR(l.module.get_duration_seconds(), written, written * 1e-3) << "the song must not jump back";
        // The arranged song may fall short of the sheet's own estimate by at most a second.
        EXPECT_GT(written, sheet.seconds() - 1);
        EXPECT_EQ(l.module.get_num_channels(), format == Format::mod ? 4 : 8);
        // The last pattern ends in a fading chord: quiet at the very end.
        std::vector<float> buf(size_t(written * 44100) + 44100);
        size_t n = l.module.read(44100, buf.size(), buf.data());
        double tail = 0, body = 0;
        // Frames in the last 22050 (half a second) raise the tail's peak, and all earlier frames
        // raise the body's peak. The same condition chooses both the target and the value
        // compared.
        for (size_t i = 0; i < n; ++i) (i + 22050 > n ? tail : body) = std::max(i + 22050 > n ? tail : body, double(std::fabs(buf[i])));
        // The peak over the final half second must stay below 70% of the peak before it.
        EXPECT_LT(tail, body * 0.7);
    }
}
