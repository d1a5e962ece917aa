// Reads a lead sheet line by line; every mistake is reported with its line.
#include "sheet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace compose {

namespace {

// Semitones of each degree above the tonic, one row per mode. The rows follow modeNames, and
// readHeader stores a mode as its index there, so Mode(m) selects row m.
const int scales[7][7] = {
    {0, 2, 4, 5, 7, 9, 11},  // major
    {0, 2, 3, 5, 7, 8, 10},  // minor
    {0, 2, 3, 5, 7, 9, 10},  // dorian
    {0, 2, 4, 5, 7, 9, 10},  // mixolydian
    {0, 1, 3, 5, 7, 8, 10},  // phrygian
    {0, 2, 4, 6, 7, 9, 11},  // lydian
    {0, 2, 3, 5, 7, 8, 11},  // harmonic minor
};
const char* modeNames[7] = {"major", "minor", "dorian", "mixolydian", "phrygian", "lydian", "harmonic"};
// The role, ending and kind words a sheet may use; readSound and readPartSetting refuse any other.
const char* roles[] = {"lead", "bass", "arp",  "pad",   "counter", "stab", "kick", "snare",
                       "hat",  "open", "crash", "tom", "clap",    "bell"};
const char* endings[] = {"stop", "fade", "rit", "cut", "tag"};
const char* kinds[] = {"pulse", "saw", "triangle", "sine", "organ", "fm", "pluck", "noise", "chord", "drum"};

// A sound parameter a sheet may set: the sounds it shapes and its range.
struct SoundParam {
    const char* name;
    const char* kinds;  // the kinds it shapes
    const char* roles;  // the only roles it shapes, "" for all
    double lo, hi;
    const char* meaning;
};

// Every parameter a sound line may set. "pitched" stands for every kind but
// drum; roles, when given, are the only ones the parameter shapes.
const SoundParam params[] = {
    {"vol", "pitched drum", "", 0.1, 2, "a factor on the sound's volume"},
    {"release", "pitched", "", 0, 4, "seconds a released note takes to fade (0: cut)"},
    {"glide", "pitched", "lead bass counter", 0, 255, "portamento speed of a slide (bass: slides between held notes)"},
    {"gate", "pitched", "lead bass counter", 0.1, 1, "share of its length a note sounds before it is released"},
    {"vib", "pitched", "lead counter", 0, 15, "vibrato depth on long notes"},
    {"attack", "pitched", "", 0, 4, "seconds the note takes to rise"},
    {"decay", "pitched drum", "", 0, 4, "seconds the note falls towards its sustain; a drum's ring"},
    {"sustain", "pulse saw triangle sine organ fm noise chord", "", 0, 1, "level the note holds after its decay"},
    {"bright", "pitched", "", 0, 1, "opens a low-pass filter (pluck: the pick's brightness)"},
    {"crush", "pitched", "", 0, 64, "quantises the wave to this many steps (0: off)"},
    {"tint", "pulse saw triangle sine organ fm", "", 0, 1, "strength of the seeded low harmonics that tell tunes apart"},
    {"width", "pulse chord", "", 0.01, 0.99, "pulse duty; a chord's wave (under 0.3 triangle, under 0.45 saw, else pulse)"},
    {"sweep", "pulse", "", 0, 0.5, "how far the duty sweeps over the loop"},
    {"detune", "saw triangle", "", 0, 1, "level of a second, slightly detuned wave"},
    {"cycles", "pulse saw triangle", "", 2, 128, "wave cycles the loop spans when it sweeps or beats"},
    {"h2", "sine organ", "", 0, 1, "second harmonic"},
    {"h3", "organ", "", 0, 1, "third harmonic"},
    {"h4", "organ", "", 0, 1, "fourth harmonic"},
    {"h5", "organ", "", 0, 1, "fifth harmonic"},
    {"h6", "organ", "", 0, 1, "sixth harmonic"},
    {"ratio", "fm", "", 1, 8, "modulator frequency over the carrier's"},
    {"index", "fm", "", 0, 8, "modulation depth"},
    {"damp", "pluck", "", 0, 1, "how long the string rings"},
    {"loop", "pluck", "", 0, 1, "1: the string sustains instead of dying away"},
    {"pitch", "drum", "kick tom", 20, 400, "the drum's settled pitch in Hz"},
    {"drop", "drum", "kick tom", 0, 600, "Hz above its pitch that the drum starts at"},
    {"droptime", "drum", "kick tom", 0.002, 0.5, "seconds the pitch takes to fall"},
    {"body", "drum", "kick tom", 0, 1, "a triangle under the sine, for a harder drum"},
    {"click", "drum", "kick tom", 0, 1, "the beater's click"},
    {"drive", "drum", "kick tom snare clap", 0.5, 8, "saturation"},
    {"tone", "drum", "snare", 60, 1000, "the shell's pitch in Hz"},
    {"noise", "drum", "snare", 0, 1, "share of snare wires against the shell"},
    {"colour", "drum", "snare hat open crash clap", 0, 1, "noise colour, dark to bright"},
    {"metal", "drum", "hat open crash", 0, 1, "share of square-wave metal against noise"},
    {"f1", "drum", "bell", 100, 4000, "first tone in Hz"},
    {"f2", "drum", "bell", 100, 4000, "second tone in Hz"},
};

// Uses default stream formatting, so 2 prints as "2" and 0.002 as "0.002". It fills the ranges in
// messages and in the parameter table.
std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// True when word is one of the blank-separated words in list, so "lead bass counter" holds "bass"
// but not "bas".
bool hasWord(const char* list, const std::string& word) {
    std::istringstream in(list);
    for (std::string w; in >> w;)
        if (w == word) return true;
    return false;
}

// A sheet's statements: its words, with comments dropped and indented lines
// joined to the line above.
struct Statement {
    // The number of the line that opened the statement. Continuation lines add words without
    // changing it, so errors point at the opening line.
    int line = 0;
    std::vector<std::string> words;
};

// A comment is '#' and a blank (or the line's end) after a blank: '#' anywhere
// else is a sharp, as in 4#:2 or the raised chord #IV.
void dropComment(std::string& line) {
    // In "4#:2 # after", the second '#' has blanks on both sides, so the line is cut from there.
    // In "#IV" or "4#:2" the '#' lacks a blank on one side, so it stays.
    for (size_t i = 0; i < line.size(); ++i) {
        bool opens = i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]));
        bool closes = i + 1 == line.size() || std::isspace(static_cast<unsigned char>(line[i + 1]));
        if (line[i] == '#' && opens && closes) {
            line.erase(i);
            return;
        }
    }
}

std::vector<Statement> splitStatements(const std::string& text) {
    std::vector<Statement> statements;
    std::istringstream in(text);
    std::string line;
    // Counts every line, blank and comment-only ones included, so the numbers match the text as
    // written.
    for (int number = 1; std::getline(in, line); ++number) {
        dropComment(line);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        // line[0] exists here because the line held a word. An indented line with no statement
        // before it opens a statement of its own.
        if (std::isspace(static_cast<unsigned char>(line[0])) && !statements.empty())
            statements.back().words.insert(statements.back().words.end(), w.begin(), w.end());
        else
            statements.push_back({number, w});
    }
    return statements;
}

// Rejects empty text and any character left after the digits, so "12x" fails.
bool toInt(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long x = std::strtol(s.c_str(), &end, 10);
    if (*end) return false;
    v = int(x);
    return true;
}

// Like toInt: the whole word must be a number, so "1.5x" fails.
bool toDouble(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !*end;
}

// Takes a letter from A to G in either case, then an optional '#' or 'b'. The table starts at A,
// so "Bb" gives 11 - 1 = 10, and the wrap makes "Cb" 11 and "B#" 0.
bool pitchClass(const std::string& s, int& pc) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (s.empty() || s.size() > 2) return false;
    char c = char(std::toupper(static_cast<unsigned char>(s[0])));
    if (c < 'A' || c > 'G') return false;
    pc = base[c - 'A'];
    if (s.size() == 2) {
        if (s[1] == '#') ++pc;
        else if (s[1] == 'b') --pc;
        else return false;
    }
    pc = (pc + 12) % 12;
    return true;
}

// Roman numeral chords on the degrees of the tune's mode: case gives the
// quality, b/# move the root a semitone, suffixes add tones.
bool parseChord(const std::string& text, Mode mode, SheetChord& c) {
    // A leading b or # moves the root by a semitone, so "#IV" in major gives 5 + 1 = 6.
    size_t i = 0;
    int shift = 0;
    if (i < text.size() && (text[i] == 'b' || text[i] == '#')) shift = text[i++] == 'b' ? -1 : 1;
    // Longer numerals are tried before their prefixes (VII before VI and V, III before II and I,
    // IV before I), so the first match takes the whole numeral.
    static const char* numerals[7] = {"VII", "III", "IV", "VI", "II", "V", "I"};
    static const int degrees[7] = {6, 2, 3, 5, 1, 4, 0};
    int degree = -1;
    bool upper = false;
    for (int n = 0; n < 7 && degree < 0; ++n) {
        std::string num = numerals[n];
        if (text.size() - i < num.size()) continue;
        std::string part = text.substr(i, num.size());
        std::string up = part, low = part;
        for (char& ch : up) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        for (char& ch : low) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        // All capitals means a major third and all small letters a minor one; mixed case such as
        // "Vi" matches no numeral.
        if (up != num || (part != up && part != low)) continue;
        degree = degrees[n];
        upper = part == up;
        i += num.size();
    }
    if (degree < 0) return false;
    // The root in semitones above the tonic: "ii" in major is degree 1, which gives 2, and "bVII"
    // in minor gives 10 - 1 = 9.
    c.root = (scales[int(mode)][degree] + shift + 12) % 12;
    c.tones = {0, upper ? 4 : 3, 7};
    std::string rest = text.substr(i);
    // A suffix either adds one tone or replaces the triad. "o", "+", "sus", "sus2" and "5" ignore
    // the numeral's case, "9" adds both the seventh and the ninth, and any other suffix fails the
    // chord.
    if (rest == "") return true;
    if (rest == "7") c.tones.push_back(10);
    else if (rest == "maj7") c.tones.push_back(11);
    else if (rest == "6") c.tones.push_back(9);
    else if (rest == "9") c.tones = {0, upper ? 4 : 3, 7, 10, 14};
    else if (rest == "add9") c.tones.push_back(14);
    else if (rest == "o") c.tones = {0, 3, 6};
    else if (rest == "o7") c.tones = {0, 3, 6, 9};
    else if (rest == "+") c.tones = {0, 4, 8};
    else if (rest == "sus") c.tones = {0, 5, 7};
    else if (rest == "sus2") c.tones = {0, 2, 7};
    else if (rest == "5") c.tones = {0, 7, 12};
    else return false;
    return true;
}

// A melody token: [flags]DEGREE[#|b][' or ,]...:LENGTH, or r:LENGTH, or -:LENGTH.
bool parseNote(const std::string& text, SheetNote& n, bool& hold) {
    // The length after the colon must be a whole number of rows, 1 or more. "-" is a hold and "r"
    // a rest; both return before any flags are read.
    size_t colon = text.find(':');
    if (colon == std::string::npos || !toInt(text.substr(colon + 1), n.len) || n.len < 1) return false;
    std::string p = text.substr(0, colon);
    hold = p == "-";
    if (hold) return true;
    if (p == "r") return n.rest = true, true;
    size_t i = 0;
    // Flags come in any order before the degree. '<' may repeat and counts rows of anticipation,
    // up to 2; the other flags only switch on. Example: "!5#':2" is accented, degree index 4,
    // raised a semitone, an octave up and two rows long.
    for (; i < p.size() && std::string("!^~*><").find(p[i]) != std::string::npos; ++i) {
        n.early += p[i] == '<';
        n.accent |= p[i] == '!';
        n.slide |= p[i] == '^';
        n.vibrato |= p[i] == '~';
        n.stutter |= p[i] == '*';
        n.late |= p[i] == '>';
    }
    if (n.early > 2 || i >= p.size() || p[i] < '1' || p[i] > '7') return false;
    n.degree = p[i++] - '1';
    if (i < p.size() && (p[i] == '#' || p[i] == 'b')) n.accidental = p[i++] == '#' ? 1 : -1;
    for (; i < p.size(); ++i) {
        if (p[i] == '\'') ++n.octave;
        else if (p[i] == ',') --n.octave;
        else return false;
    }
    return true;
}

// "call & tail": the call, then the call again with its last rows replaced
// by the tail, so the second phrase answers the first instead of repeating it.
bool answerPhrase(Melody& m, int callRows, size_t callNotes) {
    // callNotes and callRows are what readMelody had reached at '&', so the notes before that
    // point form the call and the rest form the tail.
    std::vector<SheetNote> call(m.notes.begin(), m.notes.begin() + long(callNotes));
    std::vector<SheetNote> tail(m.notes.begin() + long(callNotes), m.notes.end());
    int tailRows = m.rows - callRows;
    // The tail must hold at least one row and be no longer than the call.
    if (tailRows <= 0 || tailRows > callRows) return false;
    // Example: with a call of 16 rows and a tail of 8, cut is 24. The call plays over rows 0–15,
    // its repeat over rows 16–23 with notes clipped at 24, and the tail moves from row 16 to row
    // 24, ending at 32.
    int cut = 2 * callRows - tailRows;
    std::vector<SheetNote> out = call;
    for (SheetNote n : call) {
        n.row += callRows;
        // Notes are in row order, so the first repeated note at or past cut ends the copy.
        if (n.row >= cut) break;
        n.len = std::min(n.len, cut - n.row);
        out.push_back(n);
    }
    for (SheetNote n : tail) {
        n.row += cut - callRows;
        out.push_back(n);
    }
    m.notes = out;
    m.rows = 2 * callRows;
    return true;
}

bool oneOf(const std::string& s, const char* const* list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (s == list[i]) return true;
    return false;
}

// Returns the first entry with that name, or null. The pointer points into the vector, which lets
// readForm turn it back into an index by subtracting data().
template <class T>
const T* named(const std::vector<T>& list, const std::string& name) {
    for (const T& t : list)
        if (t.name == name) return &t;
    return nullptr;
}

// Each step reads one statement into the sheet; on a mistake it returns
// false and says why in `why`, and the caller adds the line.
using Words = std::vector<std::string>;

// mix lead=1.2 bass=0.9 chords=0.8 drums=1.1: any of the four, each once.
bool readMix(const Words& w, Sheet::Mix& mix, std::string& why) {
    // seen holds each role already set, wrapped in blanks, so a role is only ever found there as a
    // whole word.
    std::string seen;
    for (size_t i = 1; i < w.size(); ++i) {
        size_t eq = w[i].find('=');
        std::string role = w[i].substr(0, std::min(eq, w[i].size()));
        // A word without '=' takes the whole word as the role, so a bare "lead" passes the name
        // check and then fails on the number.
        double* level = role == "lead" ? &mix.lead : role == "bass" ? &mix.bass : role == "chords" ? &mix.chords
                        : role == "drums" ? &mix.drums : nullptr;
        if (!level) return why = "mix sets lead, bass, chords and drums, not '" + w[i] + "'", false;
        if (seen.find(" " + role + " ") != std::string::npos) return why = "mix sets " + role + " twice", false;
        seen += " " + role + " ";
        if (eq == std::string::npos || !toDouble(w[i].substr(eq + 1), *level) || *level < 0.25 || *level > 4)
            return why = "'" + w[i] + "' wants a number from 0.25 to 4", false;
    }
    // Checked after the loop, which does nothing for a bare "mix".
    if (w.size() < 2) return why = "mix wants a level for lead, bass, chords or drums", false;
    return true;
}

// Returns true for any statement that is not a header, so parseSheet can pass every statement
// through it. A header given twice keeps the later value.
bool readHeader(const Words& w, Sheet& sheet, std::string& why) {
    const std::string& k = w[0];
    if (k == "tempo") {
        if (w.size() != 2 || !toInt(w[1], sheet.tempo) || sheet.tempo < 32 || sheet.tempo > 255)
            return why = "tempo wants one number from 32 to 255", false;
    } else if (k == "speed") {
        // One number sets both speeds: "speed 6" gives 6 and 6, and "speed 6 5" gives 6 then 5.
        if (w.size() < 2 || w.size() > 3 || !toInt(w[1], sheet.speedA) ||
            !toInt(w.size() == 3 ? w[2] : w[1], sheet.speedB) || sheet.speedA < 2 || sheet.speedA > 31 ||
            sheet.speedB < 2 || sheet.speedB > 31)
            return why = "speed wants one or two numbers from 2 to 31", false;
    } else if (k == "beats") {
        if (w.size() != 2 || !toInt(w[1], sheet.beats) || (sheet.beats != 3 && sheet.beats != 4))
            return why = "beats is 3 or 4", false;
    } else if (k == "key") {
        // For example "key D dorian". The mode must be one of modeNames, and its index there
        // becomes the Mode.
        if (w.size() != 3 || !pitchClass(w[1], sheet.key)) return why = "key wants a note and a mode", false;
        int m = 0;
        while (m < 7 && w[2] != modeNames[m]) ++m;
        if (m == 7) return why = "unknown mode '" + w[2] + "'", false;
        sheet.mode = Mode(m);
    } else if (k == "seed") {
        int v = 0;
        // Accepts only non-negative ints, widened to the 64-bit seed.
        if (w.size() != 2 || !toInt(w[1], v) || v < 0) return why = "seed wants a number", false;
        sheet.seed = uint64_t(v);
    } else if (k == "mix") {
        return readMix(w, sheet.mix, why);
    } else if (k == "octave") {
        if (w.size() != 2 || !toInt(w[1], sheet.octave) || sheet.octave < 3 || sheet.octave > 6)
            return why = "octave is 3 to 6", false;
    }
    return true;
}

// Must list the same words readHeader handles. A header word missing here would reach readBody and
// fail as an unknown word.
bool isHeader(const std::string& k) {
    return k == "tempo" || k == "speed" || k == "beats" || k == "key" || k == "seed" || k == "octave" || k == "mix";
}

// name=value, checked against the table: the name must shape this kind and role.
bool readSoundParam(const std::string& word, Sound& snd, std::string& why) {
    // Every check returns before the value is stored, so a refused word leaves snd unchanged.
    size_t eq = word.find('=');
    double v = 0;
    if (eq == std::string::npos || !toDouble(word.substr(eq + 1), v)) return why = "'" + word + "' is not name=number", false;
    std::string name = word.substr(0, eq);
    const SoundParam* p = nullptr;
    for (const SoundParam& q : params)
        if (name == q.name) p = &q;
    // A drum matches only lists that name "drum"; every other kind matches its own name or
    // "pitched". So "vol" fits every sound, while "sustain" refuses a pluck, whose kind its list
    // neither names nor covers by "pitched".
    bool pitched = snd.kind != "drum";
    if (!p || !(hasWord(p->kinds, snd.kind) || (pitched && hasWord(p->kinds, "pitched"))))
        return why = "'" + name + "' is no parameter of a " + snd.kind + " sound", false;
    // Example: "glide" on a pad sound fails here, even though pads are pitched.
    if (*p->roles && !hasWord(p->roles, snd.role))
        return why = "'" + name + "' shapes only " + p->roles + ", not " + snd.role, false;
    // Both ends of the range are allowed, so vol=0.1 and vol=2 both pass.
    if (v < p->lo || v > p->hi)
        return why = "'" + word + "' is outside " + number(p->lo) + " to " + number(p->hi), false;
    if (snd.params.count(name)) return why = "'" + name + "' is set twice", false;
    snd.params[name] = v;
    return true;
}

bool readSound(const Words& w, Sheet& sheet, std::string& why) {
    // Role and kind are checked before the parameters, because readSoundParam judges each
    // parameter against them. The one-sound-per-role rule is checked last, after the parameters.
    if (w.size() < 3) return why = "sound wants a role and a kind", false;
    Sound snd;
    snd.role = w[1];
    snd.kind = w[2];
    if (!oneOf(snd.role, roles, std::size(roles))) return why = "unknown role '" + snd.role + "'", false;
    if (!oneOf(snd.kind, kinds, std::size(kinds))) return why = "unknown sound '" + snd.kind + "'", false;
    for (size_t i = 3; i < w.size(); ++i)
        if (!readSoundParam(w[i], snd, why)) return false;
    if (sheet.sound(snd.role)) return why = "a second sound for " + snd.role, false;
    sheet.sounds.push_back(snd);
    return true;
}

// A bar is one word holding one or two chords joined by ':', as in "I:V". An empty piece, as in
// "I:" or "::", is no chord and fails.
bool readChords(const Words& w, Sheet& sheet, std::string& why) {
    if (w.size() < 3) return why = "chords wants a name and at least one bar", false;
    Progression p;
    p.name = w[1];
    // Chords are read in the mode set by the key header, which parseSheet applies before any
    // chords line.
    for (size_t i = 2; i < w.size(); ++i) {
        std::vector<SheetChord> bar;
        const std::string& t = w[i];
        for (size_t start = 0; start <= t.size();) {
            size_t colon = t.find(':', start);
            std::string one = t.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            SheetChord c;
            if (!parseChord(one, sheet.mode, c)) return why = "'" + one + "' is not a chord", false;
            bar.push_back(c);
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        if (bar.size() > 2) return why = "at most two chords to a bar", false;
        p.bars.push_back(bar);
    }
    sheet.progressions.push_back(p);
    return true;
}

// drums, bass, arp and stab: a character a row, whole bars.
bool readFigure(const Words& w, Sheet& sheet, std::string& why) {
    const std::string& k = w[0];
    if (w.size() < 3) return why = k + " wants a name and at least one bar", false;
    // Each bar word must be exactly rowsPerBar() characters, one per row, and that length depends
    // on the headers read before.
    const int rows = sheet.rowsPerBar();
    // Bass and arp share the digit set; drums and stab each have their own characters.
    const std::string allowed = k == "drums" ? "kKdsSgrfzhHoctTpb.-" : k == "stab" ? "xX.-" : "0123456789e.-x";
    Figure f;
    f.name = w[1];
    bool second = false;
    for (size_t i = 2; i < w.size(); ++i) {
        // Drums may hold one '+', which sends the bars after it to a second layer. A second '+' is
        // read as a bar.
        if (w[i] == "+" && k == "drums" && !second) {
            second = true;
            continue;
        }
        if (int(w[i].size()) != rows)
            return why = "bar '" + w[i] + "' is not " + std::to_string(rows) + " rows long", false;
        for (char c : w[i])
            if (allowed.find(c) == std::string::npos) return why = std::string("'") + c + "' has no meaning in " + k, false;
        (second ? f.layer : f.bars).push_back(w[i]);
    }
    if (f.bars.empty()) return why = k + " wants at least one bar", false;
    if (second && f.layer.empty()) return why = "nothing after '+'", false;
    // The kind word picks the list. Anything not drums, bass or arp is a stab, since readBody
    // sends only these four words here.
    auto& list = k == "drums" ? sheet.drums : k == "bass" ? sheet.basses : k == "arp" ? sheet.arps : sheet.stabs;
    list.push_back(f);
    return true;
}

bool readMelody(const Words& w, Sheet& sheet, std::string& why) {
    if (w.size() < 3) return why = "melody wants a name and notes", false;
    Melody m;
    m.name = w[1];
    int callRows = -1;
    size_t callNotes = 0;
    for (size_t i = 2; i < w.size(); ++i) {
        // '|' only marks bars for the reader; the whole-bar check comes at the end.
        if (w[i] == "|") continue;
        if (w[i] == "&") {
            // '&' must follow at least one note and may appear only once. Its row and note counts
            // split the call from the tail.
            if (callRows >= 0 || m.notes.empty()) return why = "'&' comes once, after the call", false;
            callRows = m.rows;
            callNotes = m.notes.size();
            continue;
        }
        SheetNote n;
        bool hold = false;
        if (!parseNote(w[i], n, hold)) return why = "'" + w[i] + "' is not a note", false;
        // A hold lengthens both the last note and the melody, so "1:4 -:4" is one eight-row note.
        if (hold) {
            if (m.notes.empty()) return why = "a hold with nothing to hold", false;
            m.notes.back().len += n.len;
            m.rows += n.len;
            continue;
        }
        n.row = m.rows;
        m.rows += n.len;
        if (n.early) {
            // Anticipated: it steals its first rows from the note before.
            if (m.notes.empty() || m.notes.back().len <= n.early || m.notes.size() == callNotes)
                return why = "'" + w[i] + "' has no note before it to start early from", false;
            m.notes.back().len -= n.early;
            n.row -= n.early;
            n.len += n.early;
        }
        m.notes.push_back(n);
    }
    // The answer doubles the call's rows, and the whole-bar check below sees the doubled length.
    if (callRows >= 0 && !answerPhrase(m, callRows, callNotes))
        return why = "melody " + m.name + ": the answer after '&' is longer than the call", false;
    const int rows = sheet.rowsPerBar();
    if (m.rows % rows)
        return why = "melody " + m.name + " is " + std::to_string(m.rows) + " rows, not whole bars of " +
                     std::to_string(rows),
               false;
    sheet.melodies.push_back(m);
    return true;
}

// One part setting; false with `why` empty when the setting is unknown.
bool readPartSetting(const std::string& t, const Sheet& sheet, Part& p, std::string& why) {
    // A word without '=' is a flag. "-" as a value clears a reference, so "drums=-" leaves a part
    // without drums.
    size_t eq = t.find('=');
    const bool flag = eq == std::string::npos;
    std::string key = t.substr(0, eq), value = flag ? "" : t.substr(eq + 1);
    if (value == "-") value = "";
    // Stores the value and accepts it when it is empty or names something already read. A
    // reference can therefore only point to statements above the part.
    auto refers = [&](std::string& field, bool found) {
        field = value;
        return value.empty() || found;
    };
    bool ok = true;
    // Settings with '=' take values, while flags only match without one, so "pad=1" is an unknown
    // setting.
    if (key == "bars") ok = toInt(value, p.bars) && p.bars >= 1 && p.bars <= 64;
    else if (key == "level") ok = toInt(value, p.level) && p.level >= 0 && p.level <= 64;
    else if (key == "chords") ok = refers(p.chords, named(sheet.progressions, value)) && !value.empty();
    else if (key == "drums") ok = refers(p.drums, named(sheet.drums, value));
    else if (key == "bass") ok = refers(p.bass, named(sheet.basses, value));
    else if (key == "arp") ok = refers(p.arp, named(sheet.arps, value));
    else if (key == "stab") ok = refers(p.stab, named(sheet.stabs, value));
    else if (key == "lead") ok = refers(p.lead, value == "vary" || named(sheet.melodies, value));
    else if (key == "counter") ok = refers(p.counter, value == "third" || value == "low" || named(sheet.melodies, value));
    else if (flag && key == "pad") p.pad = true;
    else if (flag && key == "swell") p.swell = true;
    else if (flag && key == "fade") p.fade = true;
    else if (flag && key == "end") p.end = true, p.ending = "rit";
    else if (key == "end") {
        if (!oneOf(value, endings, std::size(endings)))
            return why = "'" + t + "': a tune ends by stop, fade, rit, cut or tag", false;
        p.end = true;
        p.ending = value;
        p.fade |= value == "fade";
    }
    else if (flag && key == "nofill") p.fill = false;
    else if (flag && key == "crash") p.crash = true;
    else if (flag && key == "echo") p.echo = true;
    else return why = "unknown part setting '" + t + "'", false;
    if (!ok) return why = "'" + t + "' names nothing written above it", false;
    return true;
}

bool readPart(const Words& w, Sheet& sheet, std::string& why) {
    // Settings are read left to right, and the first bad one stops the part. A part without
    // chords, or with the same name as an earlier part, is refused after its settings are read.
    if (w.size() < 2) return why = "part wants a name", false;
    Part p;
    p.name = w[1];
    for (size_t i = 2; i < w.size(); ++i)
        if (!readPartSetting(w[i], sheet, p, why)) return false;
    if (p.chords.empty()) return why = "part " + p.name + " has no chords", false;
    if (named(sheet.parts, p.name)) return why = "a second part named " + p.name, false;
    sheet.parts.push_back(p);
    return true;
}

// The form comes last, once every part it names is known.
bool readForm(const Words& w, Sheet& sheet, std::string& why) {
    // Each word is a part name, optionally followed by ^n to transpose that entry by n semitones,
    // or "@" to make the next entry the restart point. For example, "chorus^2" plays chorus two
    // semitones up.
    for (size_t i = 1; i < w.size(); ++i) {
        std::string t = w[i];
        if (t == "@") {
            // Where the order list comes back to when the player loops.
            sheet.restart = int(sheet.form.size());
            continue;
        }
        FormEntry e;
        size_t caret = t.find('^');
        if (caret != std::string::npos) {
            if (!toInt(t.substr(caret + 1), e.lift) || e.lift < -5 || e.lift > 5)
                return why = "'" + t + "' lifts by -5 to 5 semitones", false;
            t.erase(caret);
        }
        const Part* p = named(sheet.parts, t);
        if (!p) return why = "no part named '" + t + "'", false;
        // Stored as an index into parts. parts no longer grows at this point, since the form is
        // read last.
        e.part = int(p - sheet.parts.data());
        sheet.form.push_back(e);
    }
    if (sheet.form.empty()) return why = "the form is empty", false;
    // An "@" after the last entry would point past the end of the list.
    if (sheet.restart >= int(sheet.form.size())) return why = "'@' comes before a part", false;
    // Any entry before the last whose part is marked end fails the form.
    for (size_t i = 0; i + 1 < sheet.form.size(); ++i)
        if (sheet.parts[size_t(sheet.form[i].part)].end) return why = "only the last part may end the tune", false;
    // Checked here, at the end of reading, because sound lines may come anywhere in the body.
    if (!sheet.sound("lead") || !sheet.sound("bass")) return why = "a tune needs a lead and a bass sound", false;
    return true;
}

// Header words and "form" never reach here; parseSheet filters them out first.
bool readBody(const Words& w, Sheet& sheet, std::string& why) {
    const std::string& k = w[0];
    if (k == "sound") return readSound(w, sheet, why);
    if (k == "chords") return readChords(w, sheet, why);
    if (k == "drums" || k == "bass" || k == "arp" || k == "stab") return readFigure(w, sheet, why);
    if (k == "melody") return readMelody(w, sheet, why);
    if (k == "part") return readPart(w, sheet, why);
    return why = "unknown word '" + k + "'", false;
}

}  // namespace

// Builds a Markdown table of params in their listed order. Roles follow the kinds after a colon,
// and the range uses default number formatting, so one row reads "drum: kick tom" with range
// "20–400".
std::string soundParamTable() {
    std::string out = "| name | sounds | range | meaning |\n|---|---|---|---|\n";
    for (const SoundParam& p : params) {
        std::string where = p.kinds;
        if (*p.roles) where += std::string(": ") + p.roles;
        out += std::string("| `") + p.name + "` | " + where + " | " + number(p.lo) + "–" + number(p.hi) +
               " | " + p.meaning + " |\n";
    }
    return out;
}

// Degrees past the scale wrap into octaves with floor division, so negative degrees go down. In
// major, degree 9 gives 4 + 12 = 16, degree -1 gives 11 - 12 = -1, and degree -8 gives 11 - 24 =
// -13.
int modeSemitones(Mode mode, int degree) {
    int o = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    return scales[int(mode)][degree - 7 * o] + 12 * o;
}

// Every form entry counts, so a part played twice adds its bars twice.
int Sheet::totalBars() const {
    int bars = 0;
    for (const FormEntry& f : form) bars += parts[size_t(f.part)].bars;
    return bars;
}

double Sheet::seconds() const {
    // A tracker row lasts speed ticks of 2.5 / tempo seconds each, with the two speeds averaged.
    // Speed 6 at tempo 125 gives 0.12 s per row.
    double row = (speedA + speedB) * 0.5 * 2.5 / tempo;
    return totalBars() * rowsPerBar() * row;
}

// Returns the first sound with that role; readSound allows only one per role.
const Sound* Sheet::sound(const std::string& role) const {
    for (const Sound& s : sounds)
        if (s.role == role) return &s;
    return nullptr;
}

// The header first, since figures are checked against the bar length; then
// everything else in order, and the form once all its parts are known.
int parseSheet(const std::string& text, Sheet& sheet, std::string& error) {
    // Starts from a fresh Sheet, so nothing from an earlier call survives. Returns 0 on success,
    // or -1 with error naming the line.
    sheet = Sheet();
    const std::vector<Statement> statements = splitStatements(text);
    auto fail = [&](int line, const std::string& why) {
        error = "line " + std::to_string(line) + ": " + why;
        return -1;
    };
    std::string why;
    // readHeader passes over body statements, so this loop applies only the headers. The key, mode
    // and beats are then known when chords, melodies and figures are checked.
    for (const Statement& s : statements)
        if (!readHeader(s.words, sheet, why)) return fail(s.line, why);
    std::vector<const Statement*> forms;
    for (const Statement& s : statements) {
        if (isHeader(s.words[0])) continue;
        // Form statements wait until every part has been read.
        if (s.words[0] == "form") forms.push_back(&s);
        else if (!readBody(s.words, sheet, why)) return fail(s.line, why);
        // Only reached when readBody succeeded, so back() is the melody just added.
        if (s.words[0] == "melody") sheet.melodies.back().line = s.line;
    }
    if (forms.size() != 1) return fail(forms.empty() ? 1 : forms[1]->line, "a sheet has one form");
    if (!readForm(forms[0]->words, sheet, why)) return fail(forms[0]->line, why);
    return 0;
}

}  // namespace compose
