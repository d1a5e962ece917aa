// Names (of files, folders, options) printed for a person to read.
#pragma once

#include <cstdio>

// `name` in single quotes as it can stand in one line of a terminal: control
// bytes become \xNN, so that no name can break the line or steer the terminal.
void printQuotedName(std::FILE* out, const char* name);
