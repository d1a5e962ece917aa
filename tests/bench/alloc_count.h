// Counting allocator for the benchmarks: malloc, calloc, realloc and operator
// new are wrapped for the whole process, and while a counting scope is open
// each allocation made on its thread is counted, apart from those that come
// straight from code linked into this executable (ours) and all others
// (the C++ library on our behalf, SDL, Mesa).
#pragma once
#include <cstdint>

struct CGAllocCount {
  std::int64_t ours = 0;  // called from the program's own code
  std::int64_t all = 0;   // everything on this thread, ours included
};

// Opens a counting scope on this thread; closing returns what it counted.
void allocCountBegin();
CGAllocCount allocCountEnd();
