// Byte layouts of the two formats the disk ships: 4-channel "M.K." MOD and
// XM with instruments, envelopes and 16-bit delta samples.
#include "song.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace compose {

// Equal when rows and channels match and each cell agrees in note, instrument, volume, effect and
// param.
bool Pattern::operator==(const Pattern& o) const {
    if (rows != o.rows || channels != o.channels) return false;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& a = cells[i];
        const Cell& b = o.cells[i];
        if (a.note != b.note || a.instrument != b.instrument || a.volume != b.volume ||
            a.effect != b.effect || a.param != b.param)
            return false;
    }
    return true;
}

namespace {

struct Bytes {
    std::vector<uint8_t> v;
    void u8(int x) { v.push_back(uint8_t(x)); }
    void be16(int x) { u8(x >> 8); u8(x); }
    void le16(int x) { u8(x); u8(x >> 8); }
    void le32(uint32_t x) { le16(int(x & 0xFFFF)); le16(int(x >> 16)); }
    void text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i) u8(i < s.size() ? s[i] : 0);
    }
    void zeros(size_t n) { v.insert(v.end(), n, 0); }
};

// Amiga periods for finetune 0, C-1 to B-3.
const int modPeriods[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// MOD C-1 sits where the XM numbering has C-3, so that a 32-byte cycle sounds
// at the same pitch in both formats.
constexpr int modFirstNote = 37;

// Rounds a 16-bit value to 8 bits by adding half a step then shifting: 383 gives 511 >> 8 = 1;
// 32767 gives 128, clamped to 127.
int8_t toByte(int16_t s) {
    int v = (s + 128) >> 8;
    return int8_t(std::clamp(v, -128, 127));
}

// A sample off centre carries direct current into every mix it plays in.
void refuseOffCentre(const Song& song) {
    // Both writers call this first, so an off-centre sample stops the write before any bytes
    // exist.
    for (const Instrument& ins : song.instruments)
        if (std::fabs(offCentre(ins.sample)) > offCentreMax)
            throw std::invalid_argument("sample " + ins.name + " is off centre");
}

}  // namespace

// Passes the loop bounds along with the data to meanOverPeak.
double offCentre(const Sample& s) { return meanOverPeak(s.data, size_t(s.loopStart), size_t(s.loopLength)); }

std::vector<uint8_t> writeMod(const Song& song) {
    refuseOffCentre(song);
    if (song.channels != 4) throw std::invalid_argument("MOD needs 4 channels");
    if (song.instruments.size() > 31) throw std::invalid_argument("MOD holds 31 samples");
    if (song.orders.empty() || song.orders.size() > 128) throw std::invalid_argument("order count");
    Bytes b;
    b.text(song.title, 20);

    std::vector<std::vector<int8_t>> data;
    // Writes all 31 headers; unused slots get zero length and the repeat length 1 that a loopless
    // slot carries.
    for (size_t i = 0; i < 31; ++i) {
        if (i >= song.instruments.size()) {
            b.zeros(22);
            b.be16(0);
            b.u8(0);
            b.u8(0);
            b.be16(0);
            b.be16(1);
            continue;
        }
        const Sample& s = song.instruments[i].sample;
        std::vector<int8_t> d;
        for (int16_t x : s.data) d.push_back(toByte(x));
        // MOD counts lengths in 16-bit words, so an odd sample gets one zero byte; 131070 bytes is
        // the most that 65535 words hold.
        if (d.size() & 1) d.push_back(0);
        if (d.size() > 131070) throw std::invalid_argument("MOD sample too long");
        // Loop bounds are rounded down to whole words, so a loop start of 5 becomes 4.
        int loopStart = s.loopStart & ~1;
        int loopLength = s.loopLength & ~1;
        // A one-shot sample idles on its first word, which must be silent.
        if (loopLength == 0 && d.size() >= 2) d[0] = d[1] = 0;
        b.text(song.instruments[i].name, 22);
        b.be16(int(d.size() / 2));
        // Finetune in eighths of a semitone, as a signed nibble.
        int eighths = int(std::lround(s.finetune / 16.0));
        b.u8(std::clamp(eighths, -8, 7) & 0x0F);
        b.u8(std::clamp(s.volume, 0, 64));
        // A loopless sample gets repeat start 0 and length 1 word.
        b.be16(loopLength ? loopStart / 2 : 0);
        b.be16(loopLength ? loopLength / 2 : 1);
        data.push_back(std::move(d));
    }

    b.u8(int(song.orders.size()));
    // A restart of 0 or less writes 127.
    b.u8(song.restart > 0 ? song.restart : 127);
    int patternCount = 0;
    // All 128 order slots are written, unused ones as 0; patterns up to the highest one named are
    // stored, so orders {0, 2} store patterns 0, 1 and 2.
    for (size_t i = 0; i < 128; ++i) {
        int o = i < song.orders.size() ? song.orders[i] : 0;
        patternCount = std::max(patternCount, o + 1);
        b.u8(o);
    }
    b.text("M.K.", 4);

    if (patternCount > int(song.patterns.size())) throw std::invalid_argument("missing pattern");
    for (int p = 0; p < patternCount; ++p) {
        const Pattern& pat = song.patterns[p];
        if (pat.rows != 64 || pat.channels != 4) throw std::invalid_argument("MOD patterns are 64 x 4");
        for (const Cell& c : pat.cells) {
            int period = 0;
            int effect = c.effect, param = c.param;
            if (c.note >= 1 && c.note <= 96) {
                // Note 37 maps to index 0 (period 856); notes outside the 36 are folded by
                // octaves, so 25 also gives 856 and 85 gives index 24 (214).
                int i = c.note - modFirstNote;
                while (i < 0) i += 12;
                while (i > 35) i -= 12;
                period = modPeriods[i];
            }
            // One effect per cell: a volume or a note-off travels as Cxx, so
            // it cannot share the cell with another effect.
            bool busy = effect != 0 || param != 0;
            if (c.note == noteOff || c.volume >= 0) {
                int volume = c.note == noteOff ? 0 : std::min<int>(c.volume, 64);
                // A cell whose effect is already the same Cxx passes; any other effect throws.
                if (busy && !(effect == 0xC && param == volume))
                    throw std::invalid_argument("MOD cell cannot keep both a volume and another effect");
                effect = 0xC;
                param = volume;
            }
            // The instrument's high nibble shares a byte with the period's top four bits, and its
            // low nibble shares one with the effect.
            b.u8((c.instrument & 0xF0) | ((period >> 8) & 0x0F));
            b.u8(period & 0xFF);
            b.u8(((c.instrument & 0x0F) << 4) | (effect & 0x0F));
            b.u8(param);
        }
    }
    // Sample bodies follow the patterns, in instrument order.
    for (const auto& d : data)
        for (int8_t x : d) b.u8(uint8_t(x));
    return b.v;
}

std::vector<uint8_t> writeXm(const Song& song) {
    refuseOffCentre(song);
    if (song.channels < 2 || song.channels > 32) throw std::invalid_argument("XM channel count");
    if (song.orders.empty() || song.orders.size() > 256) throw std::invalid_argument("order count");
    if (song.instruments.size() > 128) throw std::invalid_argument("XM holds 128 instruments");
    Bytes b;
    b.text("Extended Module: ", 17);
    b.text(song.title, 20);
    b.u8(0x1A);
    b.text("compose", 20);
    b.le16(0x0104);
    // The header size of 276 counts the 20 bytes of fields plus the 256-byte order table.
    b.le32(276);
    b.le16(int(song.orders.size()));
    b.le16(song.restart);
    b.le16(song.channels);
    b.le16(int(song.patterns.size()));
    b.le16(int(song.instruments.size()));
    b.le16(1);  // linear frequencies
    b.le16(song.speed);
    b.le16(song.bpm);
    for (size_t i = 0; i < 256; ++i) b.u8(i < song.orders.size() ? song.orders[i] : 0);

    for (const Pattern& pat : song.patterns) {
        if (pat.channels != song.channels) throw std::invalid_argument("pattern width");
        Bytes packed;
        for (const Cell& c : pat.cells) {
            // A flag byte with bit 0x80 names which fields follow; an empty cell is the single
            // byte 0x80.
            int flags = 0x80;
            if (c.note) flags |= 1;
            if (c.instrument) flags |= 2;
            if (c.volume >= 0) flags |= 4;
            if (c.effect) flags |= 8;
            if (c.param) flags |= 16;
            packed.u8(flags);
            if (c.note) packed.u8(c.note);
            if (c.instrument) packed.u8(c.instrument);
            // The volume column stores 0x10 plus the volume, so 0 to 64 becomes 0x10 to 0x50.
            if (c.volume >= 0) packed.u8(0x10 + std::min<int>(c.volume, 64));
            if (c.effect) packed.u8(c.effect);
            if (c.param) packed.u8(c.param);
        }
        // Pattern header: length 9, packing type 0, rows, and the packed data size.
        b.le32(9);
        b.u8(0);
        b.le16(pat.rows);
        b.le16(int(packed.v.size()));
        b.v.insert(b.v.end(), packed.v.begin(), packed.v.end());
    }

    for (const Instrument& ins : song.instruments) {
        const Sample& s = ins.sample;
        // Each instrument has a 263-byte header with one sample and a 40-byte sample header.
        b.le32(263);
        b.text(ins.name, 22);
        b.u8(0);
        b.le16(1);
        b.le32(40);
        b.zeros(96);  // every key plays sample 0
        if (ins.envelope.size() > 12) throw std::invalid_argument("envelope points");
        // Twelve volume points as tick and value pairs; unused ones are zero.
        for (size_t i = 0; i < 12; ++i) {
            b.le16(i < ins.envelope.size() ? ins.envelope[i].tick : 0);
            b.le16(i < ins.envelope.size() ? ins.envelope[i].value : 0);
        }
        b.zeros(48);  // no panning envelope
        b.u8(int(ins.envelope.size()));
        b.u8(0);
        b.u8(std::max(ins.sustainPoint, 0));
        b.u8(0);
        b.u8(0);
        b.zeros(3);
        // Bit 1 turns the volume envelope on; bit 2 adds sustain, only when a sustain point is
        // set.
        int type = ins.envelope.empty() ? 0 : 1;
        if (!ins.envelope.empty() && ins.sustainPoint >= 0) type |= 2;
        b.u8(type);
        b.u8(0);
        b.zeros(4);  // no auto-vibrato
        b.le16(ins.fadeout);
        b.zeros(22);

        // Lengths and loop bounds are in bytes, two per 16-bit value.
        b.le32(uint32_t(s.data.size() * 2));
        b.le32(uint32_t(s.loopLength ? s.loopStart * 2 : 0));
        b.le32(uint32_t(s.loopLength * 2));
        b.u8(std::clamp(s.volume, 0, 64));
        b.u8(uint8_t(int8_t(std::clamp(s.finetune, -128, 127))));
        // Bit 0 is a forward loop; 0x10 marks 16-bit data.
        b.u8((s.loopLength ? 1 : 0) | 0x10);
        b.u8(std::clamp(s.panning, 0, 255));
        b.u8(uint8_t(int8_t(std::clamp(s.relativeNote, -96, 95))));
        b.u8(0);
        b.text(s.name, 22);

        int16_t prev = 0;
        for (int16_t x : s.data) {
            // Differences are taken in unsigned 16 bits so they wrap: prev 30000 and x -30000 give
            // -60000, which wraps to 5536, and adding it back wraps to -30000.
            b.le16(uint16_t(int16_t(uint16_t(x) - uint16_t(prev))));
            prev = x;
        }
    }
    return b.v;
}

}  // namespace compose
