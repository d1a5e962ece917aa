// CGArray: its growth rule, inserting, clearing and shrinking, and splitting on
// blanks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cg_array.h"

namespace {

// Copies each string by its length into a std::string, so empty tokens compare directly.
std::vector<std::string> strings(const CGArray<CGString>& a) {
  std::vector<std::string> out;
  for (int i = 0; i < a.count; ++i) out.emplace_back(a[i].data, static_cast<size_t>(a[i].length));
  return out;
}

// Capacity is exactly the need on the first growth and then twice the need: 2 items need 2 and get
// 4, 5 get 10, 11 get 22.
TEST(CGArray, GrowthIsExactFirstThenTwiceTheNeed) {
  CGArray<int> a;
  std::vector<int> capacities;
  for (int i = 0; i < 11; ++i) {
    *a.insertAt(a.count, 1) = i;
    capacities.push_back(a.capacity);
  }
  EXPECT_EQ(capacities, (std::vector<int>{1, 4, 4, 4, 10, 10, 10, 10, 10, 10, 22}));
  for (int i = 0; i < 11; ++i) EXPECT_EQ(a[i], i);
}

TEST(CGArray, InsertInTheMiddleMovesAndDefaults) {
  CGArray<CGString> a;
  for (const char* s : {"zero", "one", "two"})
    a.insertAt(a.count, 1)->assign(CGString::fromText(-1, s));
  CGString* first = a.insertAt(1, 2);
  // insertAt returns a pointer to the first new slot, and the new slots hold empty strings
  // pointing at cgEmptyText.
  EXPECT_EQ(first, a.items + 1);
  EXPECT_EQ(strings(a), (std::vector<std::string>{"zero", "", "", "one", "two"}));
  EXPECT_EQ(a[1].data, cgEmptyText);
}

TEST(CGArray, ClearAndShrink) {
  CGArray<int> never;
  never.clear();
  EXPECT_EQ(never.items, nullptr);
  EXPECT_EQ(never.count, 0);
  EXPECT_EQ(never.capacity, 0);

  CGArray<int> a;
  a.insertAt(0, 5);
  // The first insert sizes exactly to 5; needing 6 then gives 12.
  a.insertAt(5, 1);  // capacity 12
  a.count = 5;
  for (int i = 0; i < 5; ++i) a[i] = i * 10;
  a.shrinkToFit();
  EXPECT_EQ(a.capacity, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], i * 10);

  CGArray<int> empty;
  empty.insertAt(0, 3);
  // With count forced to 0, shrinkToFit frees the buffer entirely.
  empty.count = 0;
  empty.shrinkToFit();
  EXPECT_EQ(empty.items, nullptr);
  EXPECT_EQ(empty.capacity, 0);
}

TEST(CGArray, ClearReleasesStrings) {
  CGString kept = CGString::fromText(-1, "kept");
  {
    CGArray<CGString> a;
    a.insertAt(0, 1)->assign(kept);
    // The array's element shares kept's buffer, raising the share count to 2 until clear drops it.
    EXPECT_EQ(kept.shareCount(), 2);
    a.clear();
    EXPECT_EQ(kept.shareCount(), 1);
    a.insertAt(0, 1)->assign(kept);
  }  // destruction releases as well
  EXPECT_EQ(kept.shareCount(), 1);
}

TEST(CGArray, SplitOnBlanksOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a b", {"a", "b"}},
      {"a  b", {"a", "", "b"}},
      {" ", {"", ""}},
      {"", {}},
      {" lead", {"", "lead"}},
      {"trail ", {"trail", ""}},
      {"tab\there \"q\"", {"tab\there", "\"q\""}},
  };
  CGArray<CGString> tokens;
  tokens.insertAt(0, 1);  // old contents are replaced
  for (const Case& c : cases) {
    // Only spaces split: two spaces leave an empty token between, a lone space gives two empty
    // tokens, empty text gives none, and tabs and quotes stay inside tokens; split returns the
    // token count and replaces the old contents.
    EXPECT_EQ(tokens.split(CGString::fromText(-1, c.text)), static_cast<int>(c.tokens.size()));
    EXPECT_EQ(strings(tokens), c.tokens) << '"' << c.text << '"';
  }
}

}  // namespace
