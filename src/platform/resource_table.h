// The table of built-in resources that the build generates from resources/;
// only resources.cpp reads it.
#pragma once

#include <cstdint>

struct CGResourceEntry {
  int id;
  int typeId;            // an integer type such as 14 (icon group), or 0
  const char* typeName;  // a named type such as "BINARYDATA", or null
  const std::uint8_t* data;
  std::uint32_t size;
};

extern const CGResourceEntry resourceTable[];
extern const int resourceCount;
