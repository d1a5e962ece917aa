// compose: writes one tune from its lead sheet, or the disk's whole set.
#include "arrange.h"
#include "harmony.h"
#include "sheet.h"

#include "../../src/library/roster.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace compose;

namespace {

#ifndef COMPOSE_SHEETS
// The default sheet directory when the build defines none; as a relative path, it resolves against
// the working directory.
#define COMPOSE_SHEETS "tunes"
#endif

// Exit status 2 marks a usage error, as opposed to 1 for a failed build or write.
int usage() {
    std::fprintf(stderr,
                 "usage: compose SHEET OUT.mod|OUT.xm   writes one tune from a lead sheet\n"
                 "       compose --roster DIR [--sheets DIR]   writes the disk's thirty tunes into DIR\n"
                 "       compose --sound-params   prints the sound parameters' table for tunes/README.md\n");
    return 2;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The size check comes first so that the offset can't wrap below zero.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads, checks and arranges one sheet; 0 on success, else a message on stderr.
int build(const std::string& sheetPath, Format format, const std::string& title, Song& song, bool roster) {
    // Returns 1 on any failure and leaves `song` as it was; warnings never fail the build.
    std::ifstream in(sheetPath);
    if (!in) {
        std::fprintf(stderr, "compose: cannot read %s\n", sheetPath.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    Sheet sheet;
    std::string error;
    if (parseSheet(text.str(), sheet, error) < 0) {
        std::fprintf(stderr, "%s: %s\n", sheetPath.c_str(), error.c_str());
        return 1;
    }
    // A MOD tune needs four beats a bar; XM takes any count.
    if (format == Format::mod && sheet.beats != 4) {
        std::fprintf(stderr, "%s: a MOD's patterns hold four bars of four beats\n", sheetPath.c_str());
        return 1;
    }
    double seconds = sheet.seconds();
    // Only bundled tunes are held to 90-170 s; a single sheet may run any length.
    if (roster && (seconds < 90 || seconds > 170)) {
        std::fprintf(stderr, "%s: %.0f s long; a bundled tune plays 90 to 170 s\n", sheetPath.c_str(), seconds);
        return 1;
    }
    // Warnings leave the tune as written; the sheet's author decides.
    HarmonyReport harmony = checkHarmony(sheet);
    for (const std::string& w : harmony.warnings) std::fprintf(stderr, "%s: warning: %s\n", sheetPath.c_str(), w.c_str());
    if (harmony.clashes)
        std::fprintf(stderr, "%s: warning: the lead clashes on %d of its %d beats\n", sheetPath.c_str(), harmony.clashes,
                     harmony.beats);
    std::vector<std::string> warnings;
    song = arrange(sheet, format, title, &warnings);
    for (const std::string& w : warnings) std::fprintf(stderr, "%s: warning: %s\n", sheetPath.c_str(), w.c_str());
    return 0;
}

int save(const std::string& path, const Song& song) {
    std::vector<uint8_t> bytes;
    try {
        // writeSong may throw; the output file is opened only after it succeeds, so a song that
        // fails creates no file.
        bytes = writeSong(song);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "compose: %s: %s\n", path.c_str(), e.what());
        return 1;
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream is checked after the write, which also catches a file that failed to open.
    if (!f) {
        std::fprintf(stderr, "compose: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

// Tries every roster tune even after a failure and returns 1 if any failed; each file is written
// into `dir` under the roster's file name.
int writeRoster(const std::string& dir, const std::string& sheets) {
    int failed = 0;
    for (const CGRosterTune& t : rosterTunes) {
        std::string name = t.title;
        for (char& c : name)
            if (c == ' ') c = '_';
        Format format = t.format == CGTuneFormat::mod ? Format::mod : Format::xm;
        Song song;
        // The || skips save when build fails, so a broken sheet writes nothing.
        if (build(sheets + "/" + name + ".txt", format, t.title, song, true) || save(dir + "/" + t.fileName, song))
            ++failed;
    }
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string roster, sheets = COMPOSE_SHEETS;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // --sound-params works only as the sole argument. fputs' non-negative result gives exit 0
        // and a failure gives 1; alongside other arguments it counts as an unknown dash argument
        // and ends in usage.
        if (a == "--sound-params" && argc == 2) return std::fputs(soundParamTable().c_str(), stdout) < 0;
        // An option that needs a value but comes last, an unknown dash argument or an empty
        // argument all end in usage.
        if (a == "--roster" && i + 1 < argc) roster = argv[++i];
        else if (a == "--sheets" && i + 1 < argc) sheets = argv[++i];
        else if (!a.empty() && a[0] != '-') files.push_back(a);
        else return usage();
    }
    // --roster takes no sheet or output files.
    if (!roster.empty()) return files.empty() ? writeRoster(roster, sheets) : usage();
    if (files.size() != 2) return usage();
    Format format;
    if (endsWith(files[1], ".mod")) format = Format::mod;
    else if (endsWith(files[1], ".xm")) format = Format::xm;
    else return usage();
    // The title comes from the sheet's base name, without .txt and with underscores as spaces:
    // tunes/Blue_Sky.txt becomes "Blue Sky".
    std::string title = files[0].substr(files[0].find_last_of('/') + 1);
    if (endsWith(title, ".txt")) title.resize(title.size() - 4);
    for (char& c : title)
        if (c == '_') c = ' ';
    Song song;
    if (build(files[0], format, title, song, false)) return 1;
    return save(files[1], song);
}
