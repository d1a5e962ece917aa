// The composer's musical rules: anticipations and answer phrases in the
// melody format, the harmony check, counter-lines on chord tones, endings
// and patterns cut by part.
#include "arrange.h"
#include "harmony.h"
#include "rng.h"
#include "sheet.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <sstream>
#include <string>

using namespace compose;

namespace {

std::string sheetWith(const std::string& melody, const std::string& chords, const std::string& extra = "",
                      const std::string& form = "form a") {
    return "tempo 120\nspeed 6\nkey C major\nsound lead pulse\nsound bass saw\nsound counter triangle\n"
           "chords c " + chords + "\ndrums d k...s...k.k.s...\nbass b 1...5...1...5...\n"
           "melody hook " + melody + "\npart a bars=4 chords=c drums=d bass=b lead=hook " + extra + "\n" + form + "\n";
}

Sheet parsed(const std::string& text) {
    Sheet s;
    std::string error;
    EXPECT_EQ(parseSheet(text, s, error), 0) << error;
    return s;
}

double playedSeconds(const Song& song) {
    std::vector<uint8_t> bytes = writeSong(song);
    std::ostringstream log;
    openmpt::module m(bytes, log);
    return m.get_duration_seconds();
}

}  // namespace

TEST(Melody, AnticipationStealsFromTheNoteBeforeAndTheAnswerEndsItsOwnWay) {
    Sheet s = parsed(sheetWith("1:4 <3:4 5:8 & 4:4 3:4", "I"));
    const Melody& m = s.melodies[0];
    EXPECT_EQ(m.rows, 32);
    ASSERT_GE(m.notes.size(), 6u);
    EXPECT_EQ(m.notes[0].len, 3);
    EXPECT_EQ(m.notes[1].row, 3);
    EXPECT_EQ(m.notes[1].len, 5);
    // The answer: the call's first two notes again, then its own close instead of the held fifth.
    EXPECT_EQ(m.notes[3].row, 16);
    EXPECT_EQ(m.notes[4].row, 19);
    EXPECT_EQ(m.notes[5].row, 24);
    EXPECT_EQ(m.notes[5].degree, 3);
    EXPECT_EQ(m.notes[6].degree, 2);
}

TEST(Seeds, NamesHashAlikeEverywhere) {
    EXPECT_EQ(fnv1a(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a("foobar"), 0x85944171f73967e8ull);
}

TEST(Harmony, ClashesAreCountedOnTheBeatsTheyGrindOn) {
    struct Case { const char* melody; const char* chords; int clashes; };
    const Case cases[] = {
        {"1:16 3:16 5:16 1':16", "I", 0},            // chord tones
        {"4:16 3:16 5:16 1':16", "I", 4},            // a fourth held a whole bar over C
        {"1:2 2:2 3:4 5:8 | 1:48", "I", 0},          // a passing note off the beat
        {"4:2 3:2 3:12 | 1:48", "I", 0},             // on the beat, resolved by step inside it
        {"1:32 | 1:32", "I V I V", 8},               // C held into G for a bar, twice
        {"1:16 <7,:16 | 1:32", "I V I I", 0},        // the V anticipated by a row
    };
    for (const Case& c : cases) {
        Sheet s = parsed(sheetWith(c.melody, c.chords));
        HarmonyReport r = checkHarmony(s);
        EXPECT_EQ(r.clashes, c.clashes) << c.melody << " over " << c.chords;
        EXPECT_EQ(r.beats, 16) << c.melody;
        EXPECT_EQ(r.warnings.empty(), c.clashes == 0) << c.melody;
    }
}

TEST(Arranger, TheCounterThirdSitsOnTheChord) {
    // A hook of scale steps; its counter-line must still be made of chord tones.
    Sheet s = parsed(sheetWith("1:4 2:4 3:4 4:4 | 5:4 4:4 3:4 2:4 | 1:16 | 3:16", "I IV V7 I", "counter=third"));
    Song song = arrange(s, Format::xm, "t");
    const int counter = 4;
    int notes = 0;
    for (size_t o = 0; o < song.orders.size(); ++o) {
        const Pattern& p = song.patterns[song.orders[o]];
        for (int r = 0; r < p.rows; ++r) {
            const Cell& c = p.at(r, counter);
            if (!c.note || c.note == noteOff) continue;
            int bar = int(o) * 4 + r / 16;
            const SheetChord& chord = s.progressions[0].bars[size_t(bar % 4)][0];
            int pc = c.note + 11;  // XM notes: MIDI minus 11, C major from C
            EXPECT_TRUE(chordTone(pc, chord)) << "bar " << bar << " row " << r;
            ++notes;
        }
    }
    EXPECT_GT(notes, 8);
}

TEST(Arranger, EndingsAndPatternsFollowTheSheet) {
    // A six-bar part: a MOD breaks its second pattern after two bars; every ending stays inside the form.
    for (Format format : {Format::mod, Format::xm})
        for (const char* ending : {"stop", "cut", "tag", "fade", "rit"}) {
            SCOPED_TRACE(ending);
            std::string text = sheetWith("1:16 3:16 5:16 1':16", "I IV V I", std::string("end=") + ending);
            text.replace(text.find("bars=4"), 6, "bars=6");
            Sheet s = parsed(text);
            Song song = arrange(s, format, "t");
            EXPECT_EQ(song.orders.size(), 2u);
            double slower = std::string(ending) == "rit" ? 1.3 : 1.0;  // its last bar slows
            EXPECT_GT(playedSeconds(song), 6 * 16 * 6 * 2.5 / 120 - 0.01);
            EXPECT_LT(playedSeconds(song), (5 + slower) * 16 * 6 * 2.5 / 120 + 0.01);
        }
}
