// The arranger's account of a tune for the check: which channel and instrument
// plays what, the written chord under every row, and the sections of the form.
#include "arrange_impl.h"

namespace compose::detail {

TuneMap Arranger::describe() const {
    TuneMap m;
    m.beatsPerBar = sheet.beats;
    m.rowsPerBeat = rpb / sheet.beats;
    m.rows = totalRows;
    m.leadChannel = ch.lead;
    m.bassChannel = ch.bass;
    m.drumChannels = {ch.drums};
    if (ch.layer != ch.drums) m.drumChannels.push_back(ch.layer);
    for (const Instrument& ins : song.instruments) {
        m.roles.push_back(ins.name);
        // A MOD has no relative note: it is folded into the notes written.
        m.noteToMidi.push_back(mod ? 11 - ins.sample.relativeNote : 11);
    }
    m.chords.resize(size_t(totalRows));
    for (int row = 0; row < totalRows; ++row) {
        const SheetChord& c = chordAt(row);
        int root = sheet.key + c.root + liftAt(row / rpb);
        uint16_t mask = 0;
        for (int t : c.tones) mask |= uint16_t(1u << (((root + t) % 12 + 12) % 12));
        m.chords[size_t(row)] = mask;
    }
    const Melody* hook = melody("hook");
    if (!hook && !sheet.melodies.empty()) hook = &sheet.melodies.front();
    int bar = 0;
    for (const FormEntry& e : sheet.form) {
        const Part& p = sheet.parts[size_t(e.part)];
        TuneMap::Section s;
        s.bar = bar;
        s.bars = p.bars;
        s.material = (p.lead.empty() ? "-" : p.lead) + "/" + p.chords;
        s.hook = hook && p.lead == hook->name;
        m.sections.push_back(s);
        bar += p.bars;
    }
    return m;
}

}  // namespace compose::detail
