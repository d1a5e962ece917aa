// Entry point: hands the arguments to the program's start-up and returns its
// exit code.
#include "app/entry.h"

int main(int argc, char** argv) { return runMusicDisk(argc, argv); }
