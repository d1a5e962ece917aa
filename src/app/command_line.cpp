// Reads the command line and ends early where no window is needed: usage,
// version, an unknown option, a folder or file that cannot be read.
#include "app/command_line.h"

#include <cstring>

#include "core/cg_print.h"
#include "platform/desktop_scale.h"
#include "platform/win32.h"

#ifndef MUSICDISK_VERSION
// Used by --version when the build defines no MUSICDISK_VERSION, printed after the program's name.
#define MUSICDISK_VERSION "0"
#endif
#ifndef MUSICDISK_COPYRIGHT
#define MUSICDISK_COPYRIGHT "Copyright (C) the musicdisk authors"
#endif

namespace {

// The system's words for the last error of a file service.
const char* lastErrorText(char* text, DWORD size) {
  // FormatMessageA writes the system's text for the current error code into the caller's buffer;
  // when it writes nothing (returns 0), the bare error number is printed instead, so the reason is
  // never empty.
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                     size, nullptr) == 0)
    std::snprintf(text, size, "error %u", GetLastError());
  // The caller's buffer comes back so it can go straight into a reason pointer; the text lasts
  // only as long as that buffer does.
  return text;
}

// 0 when the disk can list the folder or read the file, asked as the folder
// scan asks. A FIFO or a device is refused before it is opened.
std::int32_t checkSource(const char* name) {
  char text[256];
  // Stays null while every check passes; any non-null reason means the source is reported and
  // refused.
  const char* reason = nullptr;
  DWORD attributes = GetFileAttributesA(name);
  // A name that does not exist or cannot be examined fails here, with the system's reason.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    reason = lastErrorText(text, sizeof text);
  } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
    reason = "not a file or folder";
  } else {
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileA open a folder as well as a file, so one open
    // tests read access for both kinds; only its success matters, so the handle is closed at once.
    HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
      reason = lastErrorText(text, sizeof text);
    else
      CloseHandle(file);
  }
  if (!reason) return 0;
  // The report is one stderr line, "musicdisk: cannot read 'name': reason", with the name quoted
  // so that control bytes cannot break it.
  std::fputs("musicdisk: cannot read ", stderr);
  printQuotedName(stderr, name);
  std::fprintf(stderr, ": %s\n", reason);
  return -1;
}

// 1 to desktopScaleMax written plainly, else 0.
std::int32_t scaleOf(const char* text) {
  // Only a single digit from '1' to '0' + desktopScaleMax passes: with a maximum of 4, "3" gives
  // 3, while "0", "5", "12", "+2" and "" all give 0.
  if (text[0] < '1' || text[0] > '0' + desktopScaleMax || text[1] != 0) return 0;
  return text[0] - '0';
}

}  // namespace

// Fills `line` in argv order; sources are kept as pointers into argv, so argv must outlive `line`.
std::int32_t readCommandLine(int argc, const char* const* argv, CGCommandLine& line) {
  // Cleared by "--": after it, even arguments that begin with '-' are sources.
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" has arg[1] == 0, so it is not an option and becomes a source.
    if (options && arg[0] == '-' && arg[1] != 0) {
      if (std::strcmp(arg, "--") == 0) {
        options = false;
      } else if (std::strcmp(arg, "--forcegdi") == 0 || std::strcmp(arg, "--no-3d") == 0) {
        line.forceGdi = true;
      } else if (std::strcmp(arg, "--scale") == 0 || std::strncmp(arg, "--scale=", 8) == 0) {
        // In "--scale=N" the '=' sits at index 7 and the value starts at 8; "--scale N" consumes
        // the next argument, and a final "--scale" with nothing after it yields "", which scaleOf
        // refuses.
        const char* value = arg[7] == '=' ? arg + 8 : (i + 1 < argc ? argv[++i] : "");
        line.scale = scaleOf(value);
        if (line.scale == 0) {
          // The refused text is kept so the caller can quote it; reading stops here.
          line.badScale = value;
          return -1;
        }
      } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
        // Help and version end the reading at once, so later arguments are never examined: "--help
        // --bogus" prints the usage and no error.
        line.help = true;
        return 0;
      } else if (std::strcmp(arg, "--version") == 0) {
        line.version = true;
        return 0;
      } else {
        // Points into argv; the caller prints it quoted.
        line.unknownOption = arg;
        return -1;
      }
      continue;
    }
    *line.sources.insertAt(line.sources.count, 1) = arg;
  }
  return 0;
}

std::int32_t takeCommandLine(int argc, const char* const* argv, CGCommandLine& line) {
  // Only a bad scale enters here; an unknown option also gives -1, but with badScale null it is
  // reported by the next test.
  if (readCommandLine(argc, argv, line) != 0 && line.badScale) {
    std::fprintf(stderr, "musicdisk: --scale takes a whole number from 1 to %d", desktopScaleMax);
    // An empty badScale means "--scale" came last, so the ", not '…'" part is left out.
    if (line.badScale[0]) {
      std::fputs(", not ", stderr);
      printQuotedName(stderr, line.badScale);
    }
    std::fputs(" (musicdisk --help lists the options)\n", stderr);
    // Exit code 2 is for a misused command line, 1 for an unreadable source and 0 after help or
    // version.
    return 2;
  }
  if (line.unknownOption) {
    std::fputs("musicdisk: unknown option ", stderr);
    printQuotedName(stderr, line.unknownOption);
    std::fputs(" (musicdisk --help lists the options)\n", stderr);
    return 2;
  }
  if (line.help) {
    printUsage(stdout);
    return 0;
  }
  if (line.version) {
    std::printf(
        "musicdisk %s\n"
        "%s\n"
        "License MIT: <https://opensource.org/licenses/MIT>.\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n",
        MUSICDISK_VERSION, MUSICDISK_COPYRIGHT);
    return 0;
  }
  // Sources are checked in order; the first unreadable one ends the run with 1, and any after it
  // go unchecked.
  for (std::int32_t i = 0; i < line.sources.count; ++i)
    if (checkSource(line.sources[i]) != 0) return 1;
  // -1 means nothing ended early and the caller should start the disk.
  return -1;
}

// The scale range in the text is filled from desktopScaleMax, so the usage follows that constant.
void printUsage(std::FILE* out) {
  std::fprintf(out,
      "Usage: musicdisk [OPTION]... [FOLDER|FILE]...\n"
      "Plays tracker-module chip tunes (MOD, XM, S3M, IT and more) in a skinned\n"
      "window with a waving playlist and 3D effects.\n"
      "\n"
      "  FOLDER       play every tune in the folder\n"
      "  FILE...      play these tunes; the first one named plays first\n"
      "               (folders and files may be given together)\n"
      "  --no-3d, --forcegdi\n"
      "               run without OpenGL: no 3D effects\n"
      "  --scale N    show the disk N times larger (1 to %d), every pixel a sharp\n"
      "               N x N block; without it the desktop's scale is taken\n"
      "               (GDK_SCALE, else Xft.dpi / 96) as far as the screen holds it\n"
      "  -h, --help   show this help and end\n"
      "  --version    show the version and end\n"
      "\n"
      "Without a folder or file the disk plays music/ in the working folder, or,\n"
      "where there is none, the tunes installed with it.\n"
      "\n"
      "Keys: Y or Up previous, B or Down next, Page Up/Down five back/on,\n"
      "X play, C pause, V stop, R repeat on or off, Esc quit, Home/End the first/\n"
      "last tune, Alt+Page Up/Down a hundred back/on, Alt+a letter or digit the\n"
      "next title starting with it.\n"
      "See musicdisk(1) for the mouse, the tune names and more.\n",
      desktopScaleMax);
}
