// compose: writes one tune from a style and a seed, or the disk's whole set.
#include "composer.h"

#include "../../src/library/roster.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace compose;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: compose [--format mod|xm] [--style NAME] [--mode NAME] [--key NOTE]\n"
                 "               [--tempo BPM] [--speed TICKS] [--beats 3|4] [--seed N] [--seconds N] [--title TEXT] OUT\n"
                 "       compose --roster DIR   writes the disk's thirty tunes into DIR\n"
                 "styles: bouncy melancholic driving funky ambient epic\n");
    return 2;
}

bool save(const std::string& path, const Song& song) {
    std::vector<uint8_t> bytes = writeSong(song);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

TuneHints hintsFor(const CGRosterTune& t) {
    TuneHints hints;
    hints.title = t.title;
    hints.format = t.format == CGTuneFormat::mod ? Format::mod : Format::xm;
    hints.tempo = t.bpm;
    hints.speed = t.speed;
    hints.key = t.key;
    const Mode modes[] = {Mode::major, Mode::minor, Mode::dorian, Mode::mixolydian};
    hints.mode = modes[int(t.mode)];
    const Style styles[] = {Style::bouncy, Style::melancholic, Style::driving, Style::funky, Style::ambient};
    hints.style = styles[int(t.style)];
    hints.seed = t.seed;
    hints.seconds = t.seconds;
    // A waltz is in three.
    if (hints.format == Format::xm && std::strstr(t.title, "waltz")) hints.beats = 3;
    return hints;
}

int writeRoster(const std::string& dir) {
    for (const CGRosterTune& t : rosterTunes) {
        std::string path = dir + "/" + t.fileName;
        if (!save(path, composeSong(hintsFor(t)))) {
            std::fprintf(stderr, "compose: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    TuneHints hints;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--roster") {
            std::string dir = value();
            return dir.empty() ? usage() : writeRoster(dir);
        } else if (a == "--format") {
            std::string f = value();
            if (f == "mod") hints.format = Format::mod;
            else if (f == "xm") hints.format = Format::xm;
            else return usage();
        } else if (a == "--style") {
            if (!parseStyle(value(), hints.style)) return usage();
        } else if (a == "--mode") {
            if (!parseMode(value(), hints.mode)) return usage();
        } else if (a == "--key") {
            if (!parseKey(value(), hints.key)) return usage();
        } else if (a == "--tempo") {
            hints.tempo = std::atoi(value().c_str());
        } else if (a == "--beats") {
            hints.beats = std::atoi(value().c_str());
            if (hints.beats != 3 && hints.beats != 4) return usage();
        } else if (a == "--speed") {
            hints.speed = std::atoi(value().c_str());
        } else if (a == "--seed") {
            hints.seed = std::strtoull(value().c_str(), nullptr, 10);
        } else if (a == "--seconds") {
            hints.seconds = std::atoi(value().c_str());
        } else if (a == "--title") {
            hints.title = value();
        } else if (!a.empty() && a[0] != '-' && out.empty()) {
            out = a;
        } else {
            return usage();
        }
    }
    if (out.empty() || hints.tempo < 40 || hints.tempo > 250) return usage();
    if (!save(out, composeSong(hints))) {
        std::fprintf(stderr, "compose: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
