// CGString driven by a byte script over four strings that share buffers as
// copies do; every step is checked against std::string, so a wrong result,
// a write into a shared buffer or a stray read all stop the run.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/cg_string.h"

namespace {

// Four slots, so that assignments between them make strings that share buffers, and a change to
// one slot can be caught leaking into another.
constexpr int slots = 4;
// Lengths are capped at 65536 bytes before append, insert and replace, so a script of doublings
// cannot grow the strings without bound.
constexpr std::size_t maxLength = 1 << 16;

// Reads the fuzz input one byte at a time; once it runs out every read yields 0, so an operation
// can read its operands without checking what is left.
struct Script {
  const std::uint8_t* p;
  std::size_t left;
  std::uint8_t byte() {
    if (!left) return 0;
    --left;
    return *p++;
  }
  // A kind byte of 0xff gives cgToEnd; otherwise two more bytes form a signed 16-bit value. An odd
  // kind keeps its full range, while an even kind takes it modulo 300, which keeps the sign,
  // giving -299 to 299, near real string lengths.
  std::int32_t number() {
    std::uint8_t kind = byte();
    if (kind == 0xff) return cgToEnd;
    auto v = static_cast<std::int16_t>(byte() | (byte() << 8));
    return kind & 1 ? v : v % 300;
  }
};

// Beyond equal length and bytes, the data must end in a NUL. Only owned buffers other than the
// shared empty text need capacity at least the length; views and cgEmptyText are exempt.
void check(const CGString& s, const std::string& m) {
  if (s.length != static_cast<std::int32_t>(m.size())) std::abort();
  if (std::memcmp(s.data, m.data(), m.size()) != 0 || s.data[s.length] != 0) std::abort();
  if (!s.borrowed && s.data != cgEmptyText && s.capacity < s.length) std::abort();
}

// The model toLower is checked against: A to Z, and bytes 192 to 222 except 215, each move up by
// 32; every other byte is left as it is.
std::string lowered(std::string m) {
  for (char& ch : m) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if (c >= 192 && c <= 222 && c != 215) c = static_cast<unsigned char>(c + 32);
    ch = static_cast<char>(c);
  }
  return m;
}

// Non-overlapping and left to right: "aaa" with "aa" replaced by "b" gives "ba". An empty search
// string leaves the text unchanged.
std::string replacedAll(const std::string& m, const std::string& find, const std::string& with) {
  if (find.empty()) return m;
  std::string out;
  std::size_t p = 0;
  for (std::size_t q; (q = m.find(find, p)) != std::string::npos; p = q + find.size()) {
    out.append(m, p, q - p);
    out += with;
  }
  out.append(m, p, std::string::npos);
  return out;
}

// Model of mid. A negative start shortens the count by the same amount: on a 5-byte string, start
// -2 and count 4 give s 0 and c 2, the first two bytes. Working in 64 bits keeps c += s from
// overflowing at the int32 extremes.
std::string midOf(const std::string& m, std::int32_t start, std::int32_t count) {
  auto length = static_cast<std::int64_t>(m.size());
  std::int64_t s = start, c = count;
  if (s < 0) {
    c += s;
    s = 0;
  }
  if (s > length) {
    s = length;
    c = 0;
  }
  if (c < 0) c = 0;
  if (c > length - s) c = length - s;
  return m.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(c));
}

int signOf(int v) { return (v > 0) - (v < 0); }

// Bytes compare as signed char, so "\x80" sorts before "a" (-128 < 97); when one string is a
// prefix of the other, the shorter comes first.
int modelCompare(const std::string& a, const std::string& b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<signed char>(a[i]), y = static_cast<signed char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Script script{data, size};
  // Each s[i] is paired with m[i]; every operation is applied to both and the pair is checked
  // afterwards.
  CGString s[slots];
  std::string m[slots];
  // n is at most 63, so text[n] always fits.
  char text[64];
  while (script.left) {
    std::uint8_t op = script.byte();
    // The three slot bytes are read for every operation, even one that uses fewer, so each
    // operation's operands start at a fixed place in the script.
    int a = script.byte() % slots, b = script.byte() % slots, c = script.byte() % slots;
    switch (op % 14) {
      case 0: {  // literal text, NULs stop it as they stop C text
        std::size_t n = script.byte() % sizeof text;
        for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(script.byte());
        text[n] = 0;
        // An embedded NUL cuts the text short, and the model keeps the same shortened n.
        n = std::strlen(text);
        // Taken as a copy of the text or through a view, which must end up owned.
        if (op & 0x80)
          s[a] = CGString::view(text);
        else
          s[a] = CGString::fromText(static_cast<std::int32_t>(n), text);
        m[a].assign(text, n);
        break;
      }
      case 1:
        s[a] = s[b];
        m[a] = m[b];
        break;
      case 2:
        if (m[a].size() + m[b].size() > maxLength) break;
        s[a].append(s[b]);
        m[a] += m[b];
        break;
      case 3: {
        std::size_t n = script.byte() % 8;
        // Bytes range from 65 to 128, so the appended text mixes capitals, which toLower changes,
        // with byte 128, which compares as negative.
        for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('A' + script.byte() % 64);
        text[n] = 0;
        s[a].append(CGString::view(text));
        m[a] += text;
        text[0] = 0;  // a view taken into a string must not keep pointing at its text
        break;
      }
      case 4: {
        if (m[a].size() + m[b].size() > maxLength) break;
        std::int32_t pos = script.number();
        // When a and b are the same slot, the copy keeps the value from before the insert, as
        // s[a].insert(pos, s[b]) is expected to.
        std::string mb = m[b];
        // The model clamps the position into [0, size], so insert is checked for the same
        // clamping.
        std::int64_t at = pos < 0 ? 0 : (pos > static_cast<std::int32_t>(m[a].size()) ? m[a].size() : pos);
        s[a].insert(pos, s[b]);
        m[a].insert(static_cast<std::size_t>(at), mb);
        break;
      }
      case 5: {
        if (!m[b].empty()) {
          std::size_t found = 0;
          // Occurrences are counted first so that the result's length can be bounded before
          // replacing. An empty search string is skipped because it changes nothing.
          for (std::size_t q = 0; (q = m[a].find(m[b], q)) != std::string::npos; q += m[b].size()) ++found;
          if (m[a].size() + found * m[c].size() > maxLength) break;
        }
        std::string r = replacedAll(m[a], m[b], m[c]);
        s[a].replaceAll(s[b], s[c]);
        m[a] = r;
        break;
      }
      case 6:
        s[a].toLower();
        m[a] = lowered(m[a]);
        break;
      case 7: {
        std::int32_t start = script.number(), count = script.number();
        s[a] = s[b].mid(start, count);
        m[a] = midOf(m[b], start, count);
        break;
      }
      case 8:
        // Only the sign of compare is required to match the model.
        if (signOf(s[a].compare(s[b])) != modelCompare(m[a], m[b])) std::abort();
        break;
      case 9: {
        char ch = static_cast<char>(script.byte());
        std::size_t at = m[a].rfind(ch);
        if (s[a].lastIndexOf(ch) != (at == std::string::npos ? -1 : static_cast<std::int32_t>(at))) std::abort();
        break;
      }
      case 10: {  // a changed copy leaves its original alone
        // The copy may share s[a]'s buffer. It is changed here, and the loop below then proves
        // that s[a] still matches m[a].
        CGString copy(s[a]);
        copy.append(CGString::view("x"));
        copy.toLower();
        check(copy, lowered(m[a] + "x"));
        break;
      }
      case 11:
        s[a].clear();
        m[a].clear();
        break;
      case 12:
        // reserve has no effect that m can show; the checks still demand NUL termination and
        // enough capacity.
        s[a].reserve(script.byte());
        break;
      case 13: {
        // The first number fills the high half. The second, sign-extended when negative, also
        // flips high bits through the XOR, so values such as INT32_MIN can occur.
        std::uint32_t bits = static_cast<std::uint32_t>(script.number()) << 16 ^ static_cast<std::uint32_t>(script.number());
        auto v = static_cast<std::int32_t>(bits);
        s[a] = CGString::fromInt(v);
        m[a] = std::to_string(v);
        break;
      }
    }
    // Checking all four slots after each step catches a write through a shared buffer into a slot
    // the step did not name.
    for (int i = 0; i < slots; ++i) check(s[i], m[i]);
  }
  return 0;
}
