// Reads 4-to-32-channel MOD and XM files into plain cells, samples and
// instrument maps, checking every offset against the file's length.
#include "modfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace compose {

namespace {

// A cursor over the bytes. A read past the end returns 0 and sets bad instead of failing at once,
// so callers check bad after a run of reads. has compares at with the size first, so the
// subtraction cannot wrap. For example, with 10 bytes and at = 8, has(2) is true and has(3) is
// false.
struct Reader {
    const std::vector<uint8_t>& b;
    size_t at = 0;
    bool bad = false;
    bool has(size_t n) const { return at <= b.size() && b.size() - at >= n; }
    int u8() {
        if (!has(1)) { bad = true; return 0; }
        return b[at++];
    }
    // MOD fields are big-endian and XM fields little-endian. le32 is made of two le16 reads, low
    // half first.
    int be16() { int hi = u8(); return hi << 8 | u8(); }
    int le16() { int lo = u8(); return lo | u8() << 8; }
    uint32_t le32() { uint32_t lo = uint32_t(le16()); return lo | uint32_t(le16()) << 16; }
    // Drops NUL bytes wherever they occur rather than stopping at the first one, then trims
    // trailing spaces.
    std::string text(size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) {
            int c = u8();
            if (c) s += char(c);
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

// For example, "6CHN" gives 6 and "12CH" gives 12. Any other tag gives 0, which makes readMod
// reject the file.
int modChannels(const std::string& tag) {
    if (tag == "M.K." || tag == "M!K!" || tag == "FLT4" || tag == "4CHN") return 4;
    if (tag.size() == 4 && tag.compare(1, 3, "CHN") == 0 && tag[0] >= '1' && tag[0] <= '9') return tag[0] - '0';
    if (tag.size() == 4 && tag.compare(2, 2, "CH") == 0 && std::isdigit(uint8_t(tag[0])) &&
        std::isdigit(uint8_t(tag[1])))
        return (tag[0] - '0') * 10 + (tag[1] - '0');
    return 0;
}

int readMod(const std::vector<uint8_t>& bytes, ModFile& out) {
    // The channel tag occupies bytes 1080 to 1083, so a shorter file cannot be a MOD.
    if (bytes.size() < 1084) return -1;
    out.channels = modChannels(std::string(bytes.begin() + 1080, bytes.begin() + 1084));
    if (out.channels < 1 || out.channels > 32) return -1;
    // The 31 sample headers start after the 20-byte title, 30 bytes each. Lengths and loop points
    // are stored in 16-bit words and doubled to get bytes.
    Reader r{bytes, 20};
    std::vector<size_t> lengths;
    for (int i = 0; i < 31; ++i) {
        ModSample s;
        s.name = r.text(22);
        lengths.push_back(size_t(r.be16()) * 2);
        int ft = r.u8() & 15;
        // The low nibble is signed: 15 becomes -1 and 8 becomes -8.
        s.finetune = ft >= 8 ? ft - 16 : ft;
        r.u8();
        s.loopStart = size_t(r.be16()) * 2;
        s.loopLength = size_t(r.be16()) * 2;
        // A loop of 2 bytes or less counts as no loop.
        if (s.loopLength <= 2) s.loopLength = 0;
        out.samples.push_back(s);
        // MOD has no instruments, so each sample gets an instrument of its own that maps to it.
        ModInstrument in;
        in.samples.push_back(i);
        out.instruments.push_back(in);
    }
    int songLength = r.u8();
    r.u8();
    int patternCount = 0;
    for (int i = 0; i < 128; ++i) {
        int o = r.u8();
        if (i < songLength) out.orders.push_back(o);
        // The pattern count comes from the highest entry in all 128 slots, not just those within
        // songLength. A highest entry of 5 means 6 patterns.
        patternCount = std::max(patternCount, o + 1);
    }
    // Skips the tag, since pattern data starts right after it.
    r.at = 1084;
    for (int p = 0; p < patternCount; ++p) {
        std::vector<ModCell> cells(size_t(64 * out.channels));
        for (ModCell& c : cells) {
            int a = r.u8(), b = r.u8(), x = r.u8(), y = r.u8();
            c.period = (a & 15) << 8 | b;
            // The instrument number is split into the high nibble of the first byte and the high
            // nibble of the third. The period is 12 bits.
            c.instrument = (a & 0xF0) | x >> 4;
            c.effect = x & 15;
            c.param = y;
            // Converts the period to a note, an octave per halving. Period 428 gives 37 + 12 = 49.
            if (c.period > 0) c.note = 37 + int(std::lround(12 * std::log2(856.0 / c.period)));
        }
        // Pattern data cut short fails the read. Sample data cut short, further on, does not.
        if (r.bad) return -2;
        out.patterns.push_back(std::move(cells));
        out.patternRows.push_back(64);
    }
    for (int i = 0; i < 31; ++i) {
        ModSample& s = out.samples[size_t(i)];
        // Samples follow the patterns in order. A file that ends early keeps only what is present
        // of each sample, and a sample past the end gets no data.
        size_t n = std::min(lengths[size_t(i)], r.has(0) ? bytes.size() - r.at : 0);
        for (size_t k = 0; k < n; ++k) s.data.push_back(int8_t(r.u8()) / 128.0f);
    }
    for (ModSample& s : out.samples)
        if (s.loopStart + s.loopLength > s.data.size()) s.loopLength = 0;
    return 0;
}

// The fields from offset 60 are read before any of them is checked, so a short file is caught by
// bad.
int readXm(const std::vector<uint8_t>& bytes, ModFile& out) {
    out.xm = true;
    Reader r{bytes, 60};
    uint32_t headerSize = r.le32();
    int songLength = r.le16();
    r.le16();
    out.channels = r.le16();
    int patternCount = r.le16();
    int instrumentCount = r.le16();
    out.linear = r.le16() & 1;
    r.le16();
    r.le16();
    for (int i = 0; i < 256; ++i) {
        int o = r.u8();
        if (i < songLength) out.orders.push_back(o);
    }
    if (r.bad || out.channels < 1 || out.channels > 64 || headerSize < 20) return -2;
    // The header size is counted from offset 60, so patterns start at 60 + headerSize.
    r.at = 60 + size_t(headerSize);
    for (int p = 0; p < patternCount; ++p) {
        size_t start = r.at;
        uint32_t length = r.le32();
        r.u8();
        int rows = r.le16();
        size_t packed = size_t(r.le16());
        if (r.bad || length < 9 || rows < 1 || rows > 256) return -2;
        // length is the pattern header's size. The packed data starts after it, and end marks
        // where that data stops.
        r.at = start + length;
        size_t end = r.at + packed;
        std::vector<ModCell> cells(size_t(rows * out.channels));
        // A packed size of 0 leaves the whole pattern empty.
        for (size_t i = 0; packed && i < cells.size(); ++i) {
            ModCell& c = cells[i];
            int flags = r.u8();
            // If the top bit is clear, the byte is the note and all four remaining fields follow.
            // 0x1E sets the instrument, volume, effect and parameter bits.
            if (!(flags & 0x80)) {
                c.note = flags;
                flags = 0x1E;
            }
            if (flags & 1) c.note = r.u8();
            if (flags & 2) c.instrument = r.u8();
            if (flags & 4) c.volume = r.u8();
            if (flags & 8) c.effect = r.u8();
            if (flags & 16) c.param = r.u8();
        }
        // Reading beyond the pattern's packed size fails the read. Otherwise the cursor jumps to
        // end, skipping any bytes left over.
        if (r.bad || r.at > end) return -2;
        r.at = end;
        out.patterns.push_back(std::move(cells));
        out.patternRows.push_back(rows);
    }
    for (int i = 0; i < instrumentCount; ++i) {
        size_t start = r.at;
        uint32_t size = r.le32();
        r.text(22);
        r.u8();
        int count = r.le16();
        ModInstrument in;
        if (count > 0) {
            // Reads the size of each sample header and the 96-entry keymap, then skips to the end
            // of the instrument header by its stated size.
            uint32_t sampleHeader = r.le32();
            for (uint8_t& k : in.keymap) k = uint8_t(r.u8());
            r.at = start + size;
            struct Head { uint32_t length, loopStart, loopLength; int finetune, type, relative; std::string name; };
            std::vector<Head> heads;
            // All sample headers come first, and the sample data then follows in the same order.
            for (int s = 0; s < count; ++s) {
                size_t at = r.at;
                Head h;
                h.length = r.le32();
                h.loopStart = r.le32();
                h.loopLength = r.le32();
                r.u8();
                h.finetune = int8_t(r.u8());
                h.type = r.u8();
                r.u8();
                h.relative = int8_t(r.u8());
                r.u8();
                h.name = r.text(22);
                heads.push_back(h);
                r.at = at + sampleHeader;
            }
            for (const Head& h : heads) {
                if (!r.has(h.length)) return -2;
                ModSample s;
                s.name = h.name;
                s.finetune = h.finetune;
                s.relativeNote = h.relative;
                // Bit 4 of the type marks 16-bit samples. Loops count only when bit 0 or 1 is set,
                // and are converted from bytes to sample points.
                size_t width = h.type & 16 ? 2 : 1;
                if (h.type & 3) {
                    s.loopStart = h.loopStart / width;
                    s.loopLength = h.loopLength / width;
                }
                if (h.type & 16) {
                    int16_t v = 0;
                    for (uint32_t k = 0; k + 1 < h.length; k += 2) {
                        // The data is stored as differences: each value adds to the previous one
                        // and wraps at 16 bits, or at 8 bits for 8-bit samples.
                        v = int16_t(v + int16_t(r.le16()));
                        s.data.push_back(v / 32768.0f);
                    }
                    // An odd final byte of a 16-bit sample is skipped so the next sample starts in
                    // the right place.
                    r.at += h.length & 1;
                } else {
                    int8_t v = 0;
                    for (uint32_t k = 0; k < h.length; ++k) {
                        v = int8_t(v + int8_t(r.u8()));
                        s.data.push_back(v / 128.0f);
                    }
                }
                if (s.loopStart + s.loopLength > s.data.size()) s.loopLength = 0;
                // An instrument records the global index of each of its samples in out.samples.
                in.samples.push_back(int(out.samples.size()));
                out.samples.push_back(std::move(s));
            }
        } else {
            r.at = start + size;
        }
        if (r.bad) return -2;
        out.instruments.push_back(in);
    }
    return 0;
}

}  // namespace

// instrument is 1-based. A MOD instrument always plays its single sample. An XM instrument looks
// up notes 1 to 96 in its keymap, uses entry 0 for other notes, and gives -1 when the keymap names
// a sample the instrument does not have.
int ModFile::sampleFor(int instrument, int note) const {
    if (instrument < 1 || instrument > int(instruments.size())) return -1;
    const ModInstrument& in = instruments[size_t(instrument - 1)];
    if (in.samples.empty()) return -1;
    if (!xm) return in.samples[0];
    size_t k = note >= 1 && note <= 96 ? in.keymap[note - 1] : 0;
    return k < in.samples.size() ? in.samples[k] : -1;
}

int readModFile(const std::vector<uint8_t>& bytes, ModFile& out) {
    // out is reset first, so a failed read never leaves data from an earlier file in it.
    out = ModFile();
    if (bytes.size() >= 60 && std::memcmp(bytes.data(), "Extended Module: ", 17) == 0) return readXm(bytes, out);
    return readMod(bytes, out);
}

}  // namespace compose
