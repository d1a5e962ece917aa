// The program's growable array of trivially relocatable elements: the first
// allocation is exact, every later growth allocates twice the required count.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/cg_string.h"

template <typename T>
struct CGArray {
  T* items = nullptr;
  std::int32_t count = 0;
  std::int32_t capacity = 0;

  constexpr CGArray() = default;
  CGArray(const CGArray&) = delete;
  CGArray& operator=(const CGArray&) = delete;
  ~CGArray() { clear(); }

  T& operator[](std::int32_t i) { return items[i]; }
  const T& operator[](std::int32_t i) const { return items[i]; }

  // Inserts n default elements before `index` (0 … count) and returns the
  // first of them; the pointer stays valid until the next growth.
  T* insertAt(std::int32_t index, std::int32_t n) {
    std::int32_t need = count + n;
    if (need > capacity) {
      if (!items) {
        capacity = need;
        items = static_cast<T*>(std::malloc(bytes(capacity)));
      } else {
        capacity = 2 * need;
        // Elements are moved as raw bytes: every element type is trivially relocatable.
        items = static_cast<T*>(std::realloc(static_cast<void*>(items), bytes(capacity)));
      }
    }
    if (index < count)
      std::memmove(static_cast<void*>(items + index + n), static_cast<const void*>(items + index),
                   bytes(count - index));
    std::memset(static_cast<void*>(items + index), 0, bytes(n));
    for (std::int32_t i = 0; i < n; ++i) new (items + index + i) T();
    count += n;
    return items + index;
  }

  // Releases every element (strings give up their buffers), then the storage.
  void clear() {
    for (std::int32_t i = 0; i < count; ++i) items[i].~T();
    std::free(static_cast<void*>(items));
    items = nullptr;
    count = 0;
    capacity = 0;
  }

  void shrinkToFit() {
    if (capacity <= count) return;
    if (count == 0) {
      std::free(static_cast<void*>(items));
      items = nullptr;
    } else {
      items = static_cast<T*>(std::realloc(static_cast<void*>(items), bytes(count)));
    }
    capacity = count;
  }

  // Replaces the contents by the blank-separated tokens of `text`; every blank
  // ends a token, so n blanks give n + 1 tokens, some possibly empty.
  std::int32_t split(const CGString& text) {
    static_assert(std::is_same<T, CGString>::value, "split fills arrays of strings");
    clear();
    if (text.length == 0) return 0;
    std::int32_t start = 0;
    for (std::int32_t i = 0; i <= text.length; ++i) {
      if (i == text.length || text.data[i] == ' ') {
        insertAt(count, 1)->assign(CGString::fromText(i - start, text.data, start));
        start = i + 1;
      }
    }
    return count;
  }

 private:
  static std::size_t bytes(std::int32_t n) { return static_cast<std::size_t>(n) * sizeof(T); }
};
