// The command line: the options, the folders and files that make the
// playlist, and the early ends (help, version, a bad option or source).
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/cg_array.h"

struct CGCommandLine {
  bool forceGdi = false;  // --forcegdi, or its plainer name --no-3d
  // --scale N: every pixel shown N × N; 0 leaves it to the desktop.
  std::int32_t scale = 0;
  bool help = false;
  bool version = false;
  const char* unknownOption = nullptr;
  const char* badScale = nullptr;  // what followed --scale when it was not 1 to 4 ("" for nothing)
  // Folders and files exactly as the shell gave them, in order; they point into argv.
  CGArray<const char*> sources;
};

// Reads the arguments after the program's name. Options are read in order up
// to the first --help, --version, unknown one or bad scale, "--forcegdi" and
// "--scale N" (or "--scale=N") anywhere; after "--" every argument is a
// source. 0, or -1 when an unknown option or a bad scale stopped the reading
// (unknownOption or badScale names it).
std::int32_t readCommandLine(int argc, const char* const* argv, CGCommandLine& line);

// Does what needs no window: prints the usage or the version, or one line
// about a bad option or a source that cannot be read. Returns the exit code to
// end with at once, or -1 when the disk should start.
std::int32_t takeCommandLine(int argc, const char* const* argv, CGCommandLine& line);

void printUsage(std::FILE* out);

