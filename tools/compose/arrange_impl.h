// Inside the arranger: the Arranger that writes a sheet's parts on one row
// timeline per channel, shared by arrange.cpp and parts.cpp.
#pragma once

#include "arrange.h"
#include "harmony.h"
#include "rng.h"
#include "synth.h"

#include <map>
#include <vector>

namespace compose::detail {

// Priorities of the timeline writers: a higher one overwrites a lower one.
enum Priority { low = 0, normal = 1, high = 2 };

struct BarInfo {
    int entry;   // form entry
    int inPart;  // bar within the part
};

struct ChordVoices {
    int pad = 0, stab = 0;
};

// A lead note as it was laid on the timeline, for the lines that follow it.
struct LaidNote {
    int row, len, midi, lift;
};

class Arranger {
public:
    Arranger(const Sheet& sheet, Format format, const std::string& title);
    Song run();
    std::vector<std::string> warnings;
    // The roles, harmony and sections of the song run() made (describe.cpp).
    TuneMap describe() const;

private:
    const Sheet& sheet;
    Rng rng;
    Song song;
    bool mod = true;
    int rpb = 16;
    int totalRows = 0;
    std::vector<Cell> timeline;
    std::vector<int> owner;
    std::vector<BarInfo> bars;
    int leadTonic = 60, bassTonic = 36, harmTonic = 60;

    // Channels by job: drums, drum layer, bass, lead, counter, arp, pad low, pad high, stab.
    struct Channels {
        int drums, layer, bass, lead, counter, arp, padLow, padHigh, stab;
    } ch{};

    int insKick = 0, insSnare = 0, insHat = 0, insOpen = 0, insCrash = 0, insTom = 0, insClap = 0, insBell = 0;
    int insBass = 0, insLead = 0, insArp = 0, insCounter = 0, insPad = 0;
    std::map<std::string, ChordVoices> chordIns;
    std::vector<double> gains;  // per instrument: its sound's loudness and the sheet's mix
    std::vector<bool> foldWarned;
    bool usesToms = false;  // the tune's own figures play toms

    Cell& at(int row, int channel);
    int semis(int degree) const;
    int trackerNote(int ins, int midi);
    void put(int row, int c, int ins, int midi, int volume, int fx = 0, int param = 0, int prio = normal);
    void effect(int row, int c, int fx, int param);
    void release(int row, int c);
    int addInstrument(const std::string& name, Sample sample, double gain, int volume, int pan, int fadeout);
    double presence(const Sample& s) const;
    double mixLevel(const std::string& name) const;

    void setUpSounds();
    void planBars();
    const Part& partAt(int bar) const;
    int liftAt(int bar) const;
    const SheetChord& chordAt(int row) const;
    double dynamics(int row) const;
    int accent(int row) const;
    int figureSemis(char c, const SheetChord& chord) const;
    std::vector<int> phraseLevels(const Melody& m, int shift) const;
    const std::string& ending() const;
    int rootNear(int root, int center) const;
    const Figure* figure(const std::vector<Figure>& list, const std::string& name) const;
    const Melody* melody(const std::string& name) const;

    void writeDrums();
    int fillSpan(int variant) const;
    void writeFill(int bar, const std::string& groove, int variant);
    void writeBass();
    void writeHarmony();
    void writeLead();
    std::vector<LaidNote> writeMelody(const Melody& m, int bar0, int bars, int c, int ins, int volume, int shift,
                                      bool vary, int delayRows);
    void writeThird(const std::vector<LaidNote>& lead, int volume);
    void writeEnding();
    void writeDynamics();
    void writeGlobal();
    void placeGlobal(int row, int fx, int param);
    void buildPatterns();
};

}  // namespace compose::detail
