// CGString: views and shared copies, growth, the clamping of insert and mid,
// search, compare, replace and lower case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/cg_string.h"

namespace {

// Builds from data and length, so results compare without relying on a terminator.
std::string str(const CGString& s) { return std::string(s.data, static_cast<size_t>(s.length)); }
// An owned copy of the whole text: count -1 runs to the end.
CGString own(const char* text) { return CGString::fromText(-1, text); }

TEST(CGString, EmptyAndViewStates) {
  CGString empty;
  EXPECT_EQ(empty.data, cgEmptyText);
  EXPECT_EQ(empty.length, 0);
  EXPECT_EQ(empty.capacity, 0);

  const char* literal = "hello";
  // A view borrows the literal: its capacity equals its length and it has no share count.
  CGString v = CGString::view(literal);
  EXPECT_TRUE(v.borrowed);
  EXPECT_EQ(v.data, literal);
  EXPECT_EQ(v.capacity, 5);
  EXPECT_EQ(v.shareCount(), 0);
  // Empty and null views both point at cgEmptyText.
  EXPECT_EQ(CGString::view("").data, cgEmptyText);
  EXPECT_EQ(CGString::view(nullptr).data, cgEmptyText);

  // Copying a view makes a private, owned copy.
  CGString copy(v);
  EXPECT_FALSE(copy.borrowed);
  EXPECT_NE(copy.data, literal);
  EXPECT_EQ(str(copy), "hello");
  EXPECT_EQ(copy.shareCount(), 1);
}

// Regression: appending to a view reallocated the constant text it points at and crashed.
TEST(CGString, WritingToAViewWritesACopyOfItsOwn) {
  static const char literal[] = "Music/";
  struct Case {
    const char* what;
    void (*edit)(CGString&);
    const char* expected;
  };
  const Case cases[] = {
      {"append", [](CGString& s) { s.append(CGString::view("a_-_b.xm")); }, "Music/a_-_b.xm"},
      {"insert", [](CGString& s) { s.insert(0, CGString::view("../")); }, "../Music/"},
      {"toLower", [](CGString& s) { s.toLower(); }, "music/"},
      {"replaceAll", [](CGString& s) { s.replaceAll(CGString::view("/"), CGString::view("\\")); }, "Music\\"},
  };
  for (const Case& c : cases) {
    CGString v = CGString::view(literal);
    c.edit(v);
    EXPECT_EQ(str(v), c.expected) << c.what;
    EXPECT_FALSE(v.borrowed) << c.what;
    EXPECT_EQ(v.shareCount(), 1) << c.what;
    EXPECT_STREQ(literal, "Music/") << c.what;
  }
}

TEST(CGString, FromTextAndFromInt) {
  // Arguments are count, text and start offset: 3 characters from offset 2 give "cde", and -1
  // takes the rest from offset 4. A zero count or null text gives the empty string.
  EXPECT_EQ(str(CGString::fromText(3, "abcdef", 2)), "cde");
  EXPECT_EQ(str(CGString::fromText(-1, "abcdef", 4)), "ef");
  EXPECT_EQ(CGString::fromText(0, "abc").data, cgEmptyText);
  EXPECT_EQ(CGString::fromText(5, nullptr).data, cgEmptyText);
  EXPECT_EQ(str(CGString::fromInt(10622)), "10622");
  EXPECT_EQ(str(CGString::fromInt(-5)), "-5");
  EXPECT_EQ(str(CGString::fromInt(0)), "0");
  // The most negative int is written out in full.
  EXPECT_EQ(str(CGString::fromInt(-2147483647 - 1)), "-2147483648");
}

TEST(CGString, CopiesShareUntilModified) {
  CGString a = own("shared");
  CGString b(a);
  EXPECT_EQ(a.data, b.data);
  EXPECT_EQ(a.shareCount(), 2);

  // Appending to a shared copy gives it a private buffer, so both share counts drop back to 1.
  b.append(CGString::view("!"));
  EXPECT_EQ(str(a), "shared");
  EXPECT_EQ(str(b), "shared!");
  EXPECT_NE(a.data, b.data);
  EXPECT_EQ(a.shareCount(), 1);
  EXPECT_EQ(b.shareCount(), 1);

  // Assignment shares too, and releases what the target held.
  CGString c = own("old");
  // Assignment shares the buffer instead of copying and releases c's old text.
  c = a;
  EXPECT_EQ(c.data, a.data);
  EXPECT_EQ(a.shareCount(), 2);
  c.clear();
  EXPECT_EQ(a.shareCount(), 1);
  EXPECT_EQ(c.data, cgEmptyText);
}

TEST(CGString, SelfAssignmentKeepsBufferAndCount) {
  CGString a = own("self");
  char* before = a.data;
  // Assigning a string to itself keeps the buffer it still needs.
  a.assign(a);
  EXPECT_EQ(a.data, before);
  EXPECT_EQ(a.shareCount(), 1);
  EXPECT_EQ(str(a), "self");

  // Appending and inserting a string into itself.
  a.append(a);
  EXPECT_EQ(str(a), "selfself");
  // Inserting a string into itself at 4 uses its value from before the call: "selfself" becomes 16
  // characters.
  a.insert(4, a);
  EXPECT_EQ(str(a), "selfselfselfself");
}

TEST(CGString, ReserveGrowthRules) {
  // Shared buffer: un-shares at exactly max(n, length), even below length.
  CGString a = own("0123456789");
  CGString b(a);
  // Reserving 3 on a shared string of length 10 un-shares at max(3, 10) = 10.
  b.reserve(3);
  EXPECT_EQ(b.capacity, 10);
  EXPECT_NE(a.data, b.data);
  EXPECT_EQ(str(b), "0123456789");

  // Private and too small: twice the request.
  CGString c = own("0123456789");
  ASSERT_EQ(c.capacity, 10);
  c.append(CGString::view("x"));
  // One more character in a full 10-character buffer needs 11, and twice that is 22.
  EXPECT_EQ(c.capacity, 22);
  EXPECT_EQ(str(c), "0123456789x");

  // Empty: exactly the request.
  CGString d;
  d.reserve(7);
  EXPECT_EQ(d.capacity, 7);
  EXPECT_EQ(d.length, 0);
  // Even at length 0 the reserved buffer is terminated.
  EXPECT_EQ(d.data[0], 0);
}

TEST(CGString, InsertClampsPosition) {
  struct Case {
    int pos;
    const char* expected;
  } cases[] = {{-3, "XYabc"}, {0, "XYabc"}, {1, "aXYbc"}, {3, "abcXY"}, {99, "abcXY"}};
  for (const Case& c : cases) {
    CGString s = own("abc");
    s.insert(c.pos, CGString::view("XY"));
    EXPECT_EQ(str(s), c.expected) << "pos " << c.pos;
  }
  CGString s = own("abc");
  s.insert(1, CGString());
  EXPECT_EQ(str(s), "abc");
}

TEST(CGString, MidClamping) {
  const CGString s = own("abcdef");
  struct Case {
    int start, count;
    const char* expected;
  } cases[] = {
      {-2, 5, "abc"}, {9, 3, ""},         {4, cgToEnd, "ef"}, {0, 0, ""},
      {2, -1, ""},    {0, cgToEnd, "abcdef"}, {6, 1, ""},     {-10, 3, ""},
  };
  for (const Case& c : cases) {
    // mid clips the range [start, start+count) to the string: (-2, 5) covers -2..3 and keeps
    // "abc", (-10, 3) ends at -7 and is empty, a negative count gives nothing, and cgToEnd runs to
    // the end.
    CGString m = s.mid(c.start, c.count);
    EXPECT_EQ(str(m), c.expected) << c.start << "," << c.count;
    // Every result is terminated at its length.
    EXPECT_EQ(m.data[m.length], 0);
  }
}

TEST(CGString, LastIndexOf) {
  EXPECT_EQ(own("a.b.c").lastIndexOf('.'), 3);
  EXPECT_EQ(own("abc").lastIndexOf('.'), -1);
  // An empty string or a missing character gives -1; otherwise the result is the index of the last
  // match.
  EXPECT_EQ(CGString().lastIndexOf('.'), -1);
}

TEST(CGString, CompareIsSignedBytewise) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"abc", "abd", -1}, {"ab", "abc", -1}, {"abc", "ab", 1}, {"B", "a", -1},
      {"\xc8xyz", "a", -1},  // byte 200 is negative as a signed byte
      {"same", "same", 0},   {"", "", 0},     {"", "a", -1},
  };
  // Only the sign is returned, as -1, 0 or 1; bytes compare as signed char, so "B" (66) sorts
  // before "a" (97) and a byte above 127 before any ASCII.
  for (const Case& c : cases)
    EXPECT_EQ(own(c.a).compare(own(c.b)), c.expected) << c.a << " vs " << c.b;
}

TEST(CGString, ReplaceAll) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"a_b__c", "_", " ", "a b  c"},
      {"aaa", "a", "aa", "aaaaaa"},  // inserted text is never searched again
      {"xyxyx", "xyx", "-", "-yx"},  // left to right, without overlap
      {"abc", "", "z", "abc"},
      {"abcabc", "bc", "", "aa"},
  };
  // Matches are found left to right without overlap, and inserted text is not searched again:
  // "xyxyx" with "xyx" gives "-yx". An empty find leaves the text unchanged.
  for (const Case& c : cases) {
    CGString s = own(c.text);
    s.replaceAll(own(c.find), own(c.replacement));
    EXPECT_EQ(str(s), c.expected) << c.text;
  }
  // Replacing inside a shared buffer leaves the other copy alone.
  CGString a = own("a_b");
  CGString b(a);
  // Replacing inside a shared buffer copies it first.
  b.replaceAll(CGString::view("_"), CGString::view(" "));
  EXPECT_EQ(str(a), "a_b");
  EXPECT_EQ(str(b), "a b");
}

TEST(CGString, ToLowerAsciiAndLatin1) {
  // ASCII capitals and the tested Latin-1 capitals 0xC0, 0xC9 and 0xDE move up by 0x20, while
  // 0xD7, 0xDF and '@' and '[' on either side of A to Z stay as they are.
  CGString s = own("AbZ\xc0\xd7\xde\xdf\xc9@[");
  s.toLower();
  EXPECT_EQ(str(s), "abz\xe0\xd7\xfe\xdf\xe9@[");
  // A shared buffer is un-shared first.
  CGString a = own("ABC");
  CGString b(a);
  // toLower on a shared copy un-shares it first.
  b.toLower();
  EXPECT_EQ(str(a), "ABC");
  EXPECT_EQ(str(b), "abc");
}

}  // namespace
