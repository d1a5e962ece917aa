// Entry point: hands the command line to the program's start-up and returns
// its exit code.
#include <cstring>

#include "app/entry.h"
#include "core/cg_string.h"

int main(int argc, char** argv) {
  // The program reads one blank-joined line without its own name.
  CGString commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine.append(CGString::view(" "));
    commandLine.append(CGString::view(argv[i]));
  }
  return runMusicDisk(commandLine);
}
