// Counting allocator: interposes the C allocator and operator new, and tells
// the program's own calls from those of the libraries by the caller's address.
#include "alloc_count.h"

#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
extern char __executable_start;
extern char etext;
}

namespace {

thread_local bool counting = false;
thread_local CGAllocCount counted;

inline void note(void* caller) {
  if (!counting) return;
  ++counted.all;
  if (caller >= static_cast<void*>(&__executable_start) && caller < static_cast<void*>(&etext)) ++counted.ours;
}

}  // namespace

void allocCountBegin() {
  counted = CGAllocCount{};
  counting = true;
}

CGAllocCount allocCountEnd() {
  counting = false;
  return counted;
}

extern "C" {
void* malloc(std::size_t n) {
  note(__builtin_return_address(0));
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  note(__builtin_return_address(0));
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  note(__builtin_return_address(0));
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

// operator new reaches malloc through the C++ library; count it by its own caller.
namespace {
void* counted_new(std::size_t n, void* caller) {
  if (counting) {
    ++counted.all;
    if (caller >= static_cast<void*>(&__executable_start) && caller < static_cast<void*>(&etext)) ++counted.ours;
    counting = false;
    void* p = __libc_malloc(n ? n : 1);
    counting = true;
    if (!p) throw std::bad_alloc();
    return p;
  }
  void* p = __libc_malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t n) { return counted_new(n, __builtin_return_address(0)); }
void* operator new[](std::size_t n) { return counted_new(n, __builtin_return_address(0)); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
