// Copy-on-write string operations. A buffer is one block: a 32-bit share
// count, then the characters, then the terminating NUL.
#include "core/cg_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The share count sits just before the characters, so for an owned block data - countBytes is
// always its count.
constexpr std::size_t countBytes = 4;

char* allocateBlock(std::int32_t capacity) {
  // Room for capacity characters, the count in front and the NUL behind.
  auto* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(capacity) + countBytes + 1));
  std::int32_t one = 1;
  std::memcpy(block, &one, countBytes);
  // A fresh block starts with one sharer, and the caller gets a pointer to the characters, not the
  // block.
  return block + countBytes;
}

}  // namespace

// Valid only for an owned block; a view or cgEmptyText has no count in front of its text.
std::int32_t& CGString::count() const {
  return *reinterpret_cast<std::int32_t*>(data - countBytes);
}

std::int32_t CGString::shareCount() const { return ownsBlock() ? count() : 0; }

CGString::CGString(const CGString& other) {
  // An owned block is shared by raising its count; a view's non-empty text is copied into a block
  // of its own, so the copy outlives the borrowed text.
  if (!other.borrowed && other.data != cgEmptyText) {
    data = other.data;
    capacity = other.capacity;
    length = other.length;
    ++count();
  } else if (other.length > 0) {
    reserve(other.length);
    std::memcpy(data, other.data, static_cast<std::size_t>(other.length));
    length = other.length;
    data[length] = 0;
  }
}

CGString CGString::view(const char* text) {
  CGString s;
  s.borrowed = true;
  // Null and "" leave the view empty; capacity equals length, so any write goes through reserve,
  // which copies first.
  if (text && *text) {
    s.data = const_cast<char*>(text);  // never written: views are read-only
    s.length = s.capacity = static_cast<std::int32_t>(std::strlen(text));
  }
  return s;
}

CGString CGString::fromText(std::int32_t count, const char* text, std::int32_t offset) {
  CGString s;
  if (!text || count == 0) return s;
  // A negative count means up to the NUL: fromText(-1, "abc") copies 3 characters.
  if (count < 0) count = static_cast<std::int32_t>(std::strlen(text + offset));
  if (count == 0) return s;
  s.reserve(count);
  std::memcpy(s.data, text + offset, static_cast<std::size_t>(count));
  s.length = count;
  s.data[count] = 0;
  return s;
}

CGString CGString::fromInt(std::int32_t value) {
  char scratch[255];
  std::snprintf(scratch, sizeof scratch, "%d", static_cast<int>(value));
  return fromText(-1, scratch);
}

void CGString::release() {
  if (ownsBlock()) {
    // The last sharer frees the whole block, count included.
    if (--count() <= 0) std::free(data - countBytes);
  }
  // A view keeps its borrowed pointer here; clear() is the call that also drops the borrowed mark.
  if (!borrowed) {
    data = cgEmptyText;
    capacity = length = 0;
  }
}

void CGString::clear() {
  release();
  data = cgEmptyText;
  capacity = length = 0;
  borrowed = false;
}

void CGString::reserve(std::int32_t n) {
  // A shared block or a view of constant text is never written: the writer takes a copy of its own.
  if (borrowed || (ownsBlock() && count() >= 2)) {
    std::int32_t newCapacity = n > length ? n : length;
    char* fresh = allocateBlock(newCapacity);
    std::memcpy(fresh, data, static_cast<std::size_t>(length));
    fresh[length] = 0;
    if (borrowed)
      borrowed = false;
    else
      --count();
    data = fresh;
    capacity = newCapacity;
    return;
  }
  if (n <= capacity) return;
  if (data == cgEmptyText) {
    data = allocateBlock(n);
    data[0] = 0;
    capacity = n;
    return;
  }
  // Twice the request, not twice the old capacity.
  std::int32_t newCapacity = 2 * n;
  auto* block = static_cast<char*>(
      std::realloc(data - countBytes, static_cast<std::size_t>(newCapacity) + countBytes + 1));
  data = block + countBytes;
  capacity = newCapacity;
}

CGString& CGString::assign(const CGString& other) {
  // Two owned strings share one block; when the source is empty the target is cleared instead.
  if (!borrowed && !other.borrowed && other.length > 0) {
    // Count the new share first, so that assigning a string to itself is harmless.
    ++other.count();
    char* newData = other.data;
    std::int32_t newLength = other.length;
    std::int32_t newCapacity = other.capacity;
    release();
    data = newData;
    length = newLength;
    capacity = newCapacity;
  } else if (other.length > 0) {
    // Assigning a view to itself returns early, since the copy below would read from the buffer it
    // writes.
    if (&other == this) return *this;
    reserve(other.length);
    std::memcpy(data, other.data, static_cast<std::size_t>(other.length));
    length = other.length;
    data[length] = 0;
  } else {
    clear();
  }
  return *this;
}

CGString& CGString::append(const CGString& other) {
  if (other.length == 0) return *this;
  // Appending a string to itself goes through a copy, because reserve may move the buffer that
  // other.data points at.
  if (&other == this) return append(CGString(other));
  reserve(length + other.length);
  // k clamps to the room left; after reserve this is the whole of other.
  std::int32_t k = other.length < capacity - length ? other.length : capacity - length;
  std::memcpy(data + length, other.data, static_cast<std::size_t>(k));
  length += k;
  data[length] = 0;
  return *this;
}

CGString& CGString::insert(std::int32_t pos, const CGString& other) {
  if (other.length == 0) return *this;
  if (&other == this) return insert(pos, CGString(other));
  if (pos < 0) pos = 0;
  if (pos > length) pos = length;
  reserve(length + other.length);
  std::int32_t k = other.length < capacity - length ? other.length : capacity - length;
  // The tail shifts right by k before the insertion fills the gap.
  std::memmove(data + pos + k, data + pos, static_cast<std::size_t>(length - pos));
  std::memcpy(data + pos, other.data, static_cast<std::size_t>(k));
  length += k;
  data[length] = 0;
  return *this;
}

void CGString::removeAt(std::int32_t pos, std::int32_t n) {
  // The +1 moves the NUL too; pos and n must lie inside the string, as nothing here checks them.
  std::memmove(data + pos, data + pos + n, static_cast<std::size_t>(length - pos - n) + 1);
  length -= n;
}

CGString& CGString::replaceAll(const CGString& find, const CGString& replacement) {
  if (find.length == 0) return *this;
  // reserve(length) then gives this string a block of its own before any edit, while the kept
  // copies hold the old text.
  CGString keepFind(find), keepReplacement(replacement);  // either may share this buffer
  reserve(length);
  std::int32_t p = 0;
  while (p + keepFind.length <= length) {
    if (std::memcmp(data + p, keepFind.data, static_cast<std::size_t>(keepFind.length)) != 0) {
      ++p;
      continue;
    }
    removeAt(p, keepFind.length);
    insert(p, keepReplacement);
    // Scanning resumes after the inserted text, so a replacement that contains `find` is not
    // replaced again: "aa" with "a" → "aa" gives "aaaa".
    p += keepReplacement.length;
  }
  return *this;
}

CGString& CGString::toLower() {
  // reserve(0) only takes a private copy of a shared block or a view, with no growth.
  reserve(0);
  for (std::int32_t i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(data[i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    // Latin-1 capitals, leaving the multiplication sign alone.
    if (c >= 192 && c <= 222 && c != 215) c = static_cast<unsigned char>(c + 32);
    data[i] = static_cast<char>(c);
  }
  return *this;
}

std::int32_t CGString::compare(const CGString& other) const {
  std::int32_t n = length < other.length ? length : other.length;
  for (std::int32_t i = 0; i < n; ++i) {
    // Bytes compare as signed char, so bytes from 128 up sort before ASCII; a proper prefix sorts
    // first.
    auto a = static_cast<signed char>(data[i]);
    auto b = static_cast<signed char>(other.data[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (length == other.length) return 0;
  return length < other.length ? -1 : 1;
}

std::int32_t CGString::lastIndexOf(char ch) const {
  for (std::int32_t i = length - 1; i >= 0; --i)
    if (data[i] == ch) return i;
  return -1;
}

CGString CGString::mid(std::int32_t start, std::int32_t count) const {
  // A negative start shortens the count: mid(-2, 5) on "hello" becomes start 0, count 3, "hel".
  if (start < 0) {
    count += start;
    start = 0;
  }
  if (start > length) {
    start = length;
    count = 0;
  }
  if (count < 0) count = 0;
  // The count is clamped to what lies past start, so mid never reads beyond the text.
  if (count > length - start) count = length - start;
  return fromText(count, data, start);
}
