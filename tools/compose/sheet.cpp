// Reads a lead sheet line by line; every mistake is reported with its line.
#include "sheet.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace compose {

namespace {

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
const char* roles[] = {"lead", "bass", "arp",  "pad",   "counter", "stab", "kick", "snare",
                       "hat",  "open", "crash", "tom", "clap",    "bell"};
const char* kinds[] = {"pulse", "saw", "triangle", "sine", "organ", "fm", "pluck", "noise", "chord", "drum"};

struct Statement {
    int line = 0;
    std::vector<std::string> words;
};

bool toInt(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long x = std::strtol(s.c_str(), &end, 10);
    if (*end) return false;
    v = int(x);
    return true;
}

bool toDouble(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !*end;
}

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
    size_t i = 0;
    int shift = 0;
    if (i < text.size() && (text[i] == 'b' || text[i] == '#')) shift = text[i++] == 'b' ? -1 : 1;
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
        if (up != num || (part != up && part != low)) continue;
        degree = degrees[n];
        upper = part == up;
        i += num.size();
    }
    if (degree < 0) return false;
    c.root = (scales[int(mode)][degree] + shift + 12) % 12;
    c.tones = {0, upper ? 4 : 3, 7};
    std::string rest = text.substr(i);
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
    size_t colon = text.find(':');
    if (colon == std::string::npos || !toInt(text.substr(colon + 1), n.len) || n.len < 1) return false;
    std::string p = text.substr(0, colon);
    hold = p == "-";
    if (hold) return true;
    if (p == "r") return n.rest = true, true;
    size_t i = 0;
    for (; i < p.size() && std::string("!^~*>").find(p[i]) != std::string::npos; ++i) {
        n.accent |= p[i] == '!';
        n.slide |= p[i] == '^';
        n.vibrato |= p[i] == '~';
        n.stutter |= p[i] == '*';
        n.late |= p[i] == '>';
    }
    if (i >= p.size() || p[i] < '1' || p[i] > '7') return false;
    n.degree = p[i++] - '1';
    if (i < p.size() && (p[i] == '#' || p[i] == 'b')) n.accidental = p[i++] == '#' ? 1 : -1;
    for (; i < p.size(); ++i) {
        if (p[i] == '\'') ++n.octave;
        else if (p[i] == ',') --n.octave;
        else return false;
    }
    return true;
}

bool oneOf(const std::string& s, const char* const* list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (s == list[i]) return true;
    return false;
}

template <class T>
const T* named(const std::vector<T>& list, const std::string& name) {
    for (const T& t : list)
        if (t.name == name) return &t;
    return nullptr;
}

}  // namespace

int modeSemitones(Mode mode, int degree) {
    int o = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    return scales[int(mode)][degree - 7 * o] + 12 * o;
}

int Sheet::totalBars() const {
    int bars = 0;
    for (const FormEntry& f : form) bars += parts[size_t(f.part)].bars;
    return bars;
}

double Sheet::seconds() const {
    double row = (speedA + speedB) * 0.5 * 2.5 / tempo;
    return totalBars() * rowsPerBar() * row;
}

const Sound* Sheet::sound(const std::string& role) const {
    for (const Sound& s : sounds)
        if (s.role == role) return &s;
    return nullptr;
}

int parseSheet(const std::string& text, Sheet& sheet, std::string& error) {
    sheet = Sheet();
    std::vector<Statement> statements;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        size_t hash = line.find('#');
        // '#' after a note letter or inside a figure is a sharp, not a comment.
        while (hash != std::string::npos && hash > 0 && !std::isspace(static_cast<unsigned char>(line[hash - 1])))
            hash = line.find('#', hash + 1);
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        // An indented line carries on the statement above it.
        if (std::isspace(static_cast<unsigned char>(line[0])) && !statements.empty())
            statements.back().words.insert(statements.back().words.end(), w.begin(), w.end());
        else
            statements.push_back({number, w});
    }

    auto fail = [&](int lineNo, const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return -1;
    };

    // The header first, since figures are checked against the bar length.
    for (const Statement& s : statements) {
        const auto& w = s.words;
        const std::string& k = w[0];
        if (k == "tempo") {
            if (w.size() != 2 || !toInt(w[1], sheet.tempo) || sheet.tempo < 32 || sheet.tempo > 255)
                return fail(s.line, "tempo wants one number from 32 to 255");
        } else if (k == "speed") {
            if (w.size() < 2 || w.size() > 3 || !toInt(w[1], sheet.speedA) ||
                !toInt(w.size() == 3 ? w[2] : w[1], sheet.speedB) || sheet.speedA < 2 || sheet.speedA > 31 ||
                sheet.speedB < 2 || sheet.speedB > 31)
                return fail(s.line, "speed wants one or two numbers from 2 to 31");
        } else if (k == "beats") {
            if (w.size() != 2 || !toInt(w[1], sheet.beats) || (sheet.beats != 3 && sheet.beats != 4))
                return fail(s.line, "beats is 3 or 4");
        } else if (k == "key") {
            if (w.size() != 3 || !pitchClass(w[1], sheet.key)) return fail(s.line, "key wants a note and a mode");
            int m = 0;
            while (m < 7 && w[2] != modeNames[m]) ++m;
            if (m == 7) return fail(s.line, "unknown mode '" + w[2] + "'");
            sheet.mode = Mode(m);
        } else if (k == "seed") {
            int v = 0;
            if (w.size() != 2 || !toInt(w[1], v) || v < 0) return fail(s.line, "seed wants a number");
            sheet.seed = uint64_t(v);
        } else if (k == "gain") {
            char* end = nullptr;
            if (w.size() == 2) sheet.gain = std::strtod(w[1].c_str(), &end);
            if (w.size() != 2 || *end || sheet.gain < 0.25 || sheet.gain > 4)
                return fail(s.line, "gain wants one number from 0.25 to 4");
        } else if (k == "octave") {
            if (w.size() != 2 || !toInt(w[1], sheet.octave) || sheet.octave < 3 || sheet.octave > 6)
                return fail(s.line, "octave is 3 to 6");
        }
    }

    const int rows = sheet.rowsPerBar();
    std::vector<std::pair<int, std::vector<std::string>>> formLines;
    for (const Statement& s : statements) {
        const auto& w = s.words;
        const std::string& k = w[0];
        if (k == "tempo" || k == "speed" || k == "beats" || k == "key" || k == "seed" || k == "octave" || k == "gain")
            continue;
        if (k == "sound") {
            if (w.size() < 3) return fail(s.line, "sound wants a role and a kind");
            Sound snd;
            snd.role = w[1];
            snd.kind = w[2];
            if (!oneOf(snd.role, roles, std::size(roles))) return fail(s.line, "unknown role '" + snd.role + "'");
            if (!oneOf(snd.kind, kinds, std::size(kinds))) return fail(s.line, "unknown sound '" + snd.kind + "'");
            for (size_t i = 3; i < w.size(); ++i) {
                size_t eq = w[i].find('=');
                double v = 0;
                if (eq == std::string::npos || !toDouble(w[i].substr(eq + 1), v))
                    return fail(s.line, "'" + w[i] + "' is not name=number");
                snd.params[w[i].substr(0, eq)] = v;
            }
            if (sheet.sound(snd.role)) return fail(s.line, "a second sound for " + snd.role);
            sheet.sounds.push_back(snd);
        } else if (k == "chords") {
            if (w.size() < 3) return fail(s.line, "chords wants a name and at least one bar");
            Progression p;
            p.name = w[1];
            for (size_t i = 2; i < w.size(); ++i) {
                std::vector<SheetChord> bar;
                std::string t = w[i];
                for (size_t start = 0; start <= t.size();) {
                    size_t colon = t.find(':', start);
                    std::string one = t.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
                    SheetChord c;
                    if (!parseChord(one, sheet.mode, c)) return fail(s.line, "'" + one + "' is not a chord");
                    bar.push_back(c);
                    if (colon == std::string::npos) break;
                    start = colon + 1;
                }
                if (bar.size() > 2) return fail(s.line, "at most two chords to a bar");
                p.bars.push_back(bar);
            }
            sheet.progressions.push_back(p);
        } else if (k == "drums" || k == "bass" || k == "arp" || k == "stab") {
            if (w.size() < 3) return fail(s.line, k + " wants a name and at least one bar");
            const std::string allowed = k == "drums" ? "kKdsSgrfzhHoctTpb.-"
                                        : k == "stab" ? "xX.-"
                                                      : "0123456789e.-x";
            Figure f;
            f.name = w[1];
            bool second = false;
            for (size_t i = 2; i < w.size(); ++i) {
                if (w[i] == "+" && k == "drums" && !second) {
                    second = true;
                    continue;
                }
                if (int(w[i].size()) != rows)
                    return fail(s.line, "bar '" + w[i] + "' is not " + std::to_string(rows) + " rows long");
                for (char c : w[i])
                    if (allowed.find(c) == std::string::npos)
                        return fail(s.line, std::string("'") + c + "' has no meaning in " + k);
                (second ? f.layer : f.bars).push_back(w[i]);
            }
            if (f.bars.empty()) return fail(s.line, k + " wants at least one bar");
            if (second && f.layer.empty()) return fail(s.line, "nothing after '+'");
            auto& list = k == "drums" ? sheet.drums : k == "bass" ? sheet.basses : k == "arp" ? sheet.arps : sheet.stabs;
            list.push_back(f);
        } else if (k == "melody") {
            if (w.size() < 3) return fail(s.line, "melody wants a name and notes");
            Melody m;
            m.name = w[1];
            for (size_t i = 2; i < w.size(); ++i) {
                if (w[i] == "|") continue;
                SheetNote n;
                bool hold = false;
                if (!parseNote(w[i], n, hold)) return fail(s.line, "'" + w[i] + "' is not a note");
                if (hold) {
                    if (m.notes.empty()) return fail(s.line, "a hold with nothing to hold");
                    m.notes.back().len += n.len;
                } else {
                    n.row = m.rows;
                    m.notes.push_back(n);
                }
                m.rows += n.len;
            }
            if (m.rows % rows) return fail(s.line, "melody " + m.name + " is " + std::to_string(m.rows) +
                                                       " rows, not whole bars of " + std::to_string(rows));
            sheet.melodies.push_back(m);
        } else if (k == "part") {
            if (w.size() < 2) return fail(s.line, "part wants a name");
            Part p;
            p.name = w[1];
            for (size_t i = 2; i < w.size(); ++i) {
                const std::string& t = w[i];
                size_t eq = t.find('=');
                std::string key = t.substr(0, eq), value = eq == std::string::npos ? "" : t.substr(eq + 1);
                if (value == "-") value = "";
                auto need = [&](const std::string& v, bool found) {
                    return v.empty() || found;
                };
                bool ok = true;
                if (key == "bars") ok = toInt(value, p.bars) && p.bars >= 1 && p.bars <= 64;
                else if (key == "level") ok = toInt(value, p.level) && p.level >= 0 && p.level <= 64;
                else if (key == "chords") ok = need(p.chords = value, named(sheet.progressions, value)) && !value.empty();
                else if (key == "drums") ok = need(p.drums = value, named(sheet.drums, value));
                else if (key == "bass") ok = need(p.bass = value, named(sheet.basses, value));
                else if (key == "arp") ok = need(p.arp = value, named(sheet.arps, value));
                else if (key == "stab") ok = need(p.stab = value, named(sheet.stabs, value));
                else if (key == "lead") ok = need(p.lead = value, value == "vary" || named(sheet.melodies, value));
                else if (key == "counter")
                    ok = need(p.counter = value, value == "third" || value == "low" || named(sheet.melodies, value));
                else if (key == "pad" && eq == std::string::npos) p.pad = true;
                else if (key == "swell" && eq == std::string::npos) p.swell = true;
                else if (key == "fade" && eq == std::string::npos) p.fade = true;
                else if (key == "end" && eq == std::string::npos) p.end = true;
                else if (key == "nofill" && eq == std::string::npos) p.fill = false;
                else if (key == "crash" && eq == std::string::npos) p.crash = true;
                else if (key == "echo" && eq == std::string::npos) p.echo = true;
                else return fail(s.line, "unknown part setting '" + t + "'");
                if (!ok) return fail(s.line, "'" + t + "' names nothing written above it");
            }
            if (p.chords.empty()) return fail(s.line, "part " + p.name + " has no chords");
            if (named(sheet.parts, p.name)) return fail(s.line, "a second part named " + p.name);
            sheet.parts.push_back(p);
        } else if (k == "form") {
            formLines.push_back({s.line, w});
        } else {
            return fail(s.line, "unknown word '" + k + "'");
        }
    }

    if (formLines.size() != 1) return fail(formLines.empty() ? 1 : formLines[1].first, "a sheet has one form");
    int formLine = formLines[0].first;
    for (size_t i = 1; i < formLines[0].second.size(); ++i) {
        std::string t = formLines[0].second[i];
        FormEntry e;
        size_t caret = t.find('^');
        if (caret != std::string::npos) {
            if (!toInt(t.substr(caret + 1), e.lift) || e.lift < -5 || e.lift > 5)
                return fail(formLine, "'" + t + "' lifts by -5 to 5 semitones");
            t.erase(caret);
        }
        const Part* p = named(sheet.parts, t);
        if (!p) return fail(formLine, "no part named '" + t + "'");
        e.part = int(p - sheet.parts.data());
        sheet.form.push_back(e);
    }
    if (sheet.form.empty()) return fail(formLine, "the form is empty");
    if (sheet.totalBars() % 4)
        return fail(formLine, "the form is " + std::to_string(sheet.totalBars()) + " bars, not whole patterns of 4");
    if (!sheet.sound("lead") || !sheet.sound("bass")) return fail(formLine, "a tune needs a lead and a bass sound");
    return 0;
}

}  // namespace compose
