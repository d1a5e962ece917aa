// The scroller text and the per-tune comments: how they are joined, their
// lengths, case and glyphs, and commentOf.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/text_data.h"
#include "library/texts.h"
#include "library/tune.h"

namespace {

// The characters each font has a glyph for; any other character silently vanishes.
const std::string playlistFontChars =
    "abcdefghijklmnopqrstuvwxyz\\0123456789-=+:/?!@#%*()&,.[] \"'<;";
// Unlike the playlist set, this one holds capitals, so comments may keep their case while the
// scroller must be lowered before it can be drawn.
const std::string commentFontChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-=[]:\"()/., #!?'";

// Twelve characters, placed between two paragraphs only and never after the last one.
const std::string separator = " ---------- ";

// Copies exactly length bytes from data, so the CGString needs no terminator and may hold any
// byte.
std::string str(const CGString& s) { return std::string(s.data, static_cast<size_t>(s.length)); }

// Lowers only ASCII A to Z, by adding 32; digits, punctuation and every other byte pass through
// unchanged.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The texts are built once for the whole suite, and every test here only reads them.
struct Texts : ::testing::Test {
  static void SetUpTestSuite() { buildTexts(); }
};

TEST_F(Texts, ScrollerIsHeaderThenParagraphsJoinedBySeparators) {
  std::string joined;
  for (int i = 0; i < greetingParagraphCount; ++i) {
    if (i > 0) joined += separator;
    joined += lower(greetingTexts[i]);
  }
  // The eleven paragraph lengths below sum to 10502, and ten separators of twelve characters add
  // 120, giving 10622.
  ASSERT_EQ(joined.size(), 10622u);
  // The header is 44 characters plus 25 spaces, 69 in all, so the scroller holds 69 + 10622 =
  // 10691 characters.
  const std::string header = "warning! 10622 char long scroller coming up!" + std::string(25, ' ');
  EXPECT_EQ(str(scrollerText), header + joined);
  EXPECT_EQ(scrollerLength, 10691);
  EXPECT_EQ(scrollerText.length, scrollerLength);
  // Ends with the afterthought itself, not with a separator.
  std::string last = lower(greetingTexts[greetingParagraphCount - 1]);
  EXPECT_EQ(str(scrollerText).substr(str(scrollerText).size() - last.size()), last);
  EXPECT_NE(last.substr(last.size() - 1), " ");
}

TEST_F(Texts, ScrollerIsLowerCaseAndDrawableByThePlaylistFont) {
  for (int i = 0; i < scrollerText.length; ++i) {
    char c = scrollerText.data[i];
    ASSERT_FALSE(c >= 'A' && c <= 'Z') << "capital at " << i;
    // On a missing glyph, the message shows up to 60 characters starting 30 before the offending
    // one, or from the start when it lies within the first 30.
    ASSERT_NE(playlistFontChars.find(c), std::string::npos)
        << "no glyph for '" << c << "' at " << i << ": " << str(scrollerText).substr(i < 30 ? 0 : i - 30, 60);
  }
}

TEST_F(Texts, ParagraphLengths) {
  const int lengths[greetingParagraphCount] = {660, 1828, 357, 4267, 648, 215, 405, 1209, 454, 416, 43};
  for (int i = 0; i < greetingParagraphCount; ++i) {
    EXPECT_EQ(std::strlen(greetingTexts[i]), static_cast<size_t>(lengths[i])) << "paragraph " << i;
    // The paragraph views must hold the same bytes as the source strings, not merely the same
    // length.
    EXPECT_EQ(str(greetingParagraphs[i]), greetingTexts[i]) << "paragraph " << i;
  }
}

TEST_F(Texts, CommentsKeepTheirLengthCaseAndGlyphs) {
  const int lengths[commentCount] = {35,  35,  35,  929, 104, 62,  60,  290, 130, 167,
                                     149, 198, 165, 201, 70,  115, 328, 34,  179, 293,
                                     187, 132, 123, 89,  136, 557, 257, 353, 379, 35};
  ASSERT_EQ(comments.count, commentCount);
  bool capitals = false;
  for (int k = 0; k < commentCount; ++k) {
    const std::string c = str(comments[k]);
    EXPECT_EQ(c.size(), static_cast<size_t>(lengths[k])) << "comment " << k;
    EXPECT_EQ(c, commentTexts[k]) << "comment " << k;
    for (size_t i = 0; i < c.size(); ++i) {
      EXPECT_NE(commentFontChars.find(c[i]), std::string::npos)
          << "no glyph for '" << c[i] << "' in comment " << k << " at " << i;
      capitals |= c[i] >= 'A' && c[i] <= 'Z';
    }
  }
  // At least one capital across all thirty comments shows that their case was kept rather than
  // lowered.
  EXPECT_TRUE(capitals);
}

TEST_F(Texts, CommentOfSelectsByScanIndexWhereverTheTuneStands) {
  CGTune records[3];
  records[0].scanIndex = 0;
  records[1].scanIndex = 29;
  records[2].scanIndex = 17;
  // A playlist order unrelated to the scan order.
  CGTune* order[3] = {&records[1], &records[2], &records[0]};
  // Pointers are compared, so commentOf must hand back the stored entry for the tune's scanIndex,
  // whatever the tune's place in the list.
  for (CGTune* t : order) EXPECT_EQ(commentOf(*t).data, comments[t->scanIndex].data) << t->scanIndex;

  // More than thirty entries in the folder: the extra tunes have no comment.
  for (std::int32_t index : {30, 31, 1000, -1}) {
    CGTune extra;
    extra.scanIndex = index;
    // Indices from 30 up and negative ones both give an empty comment.
    EXPECT_EQ(commentOf(extra).length, 0) << index;
  }
}

}  // namespace
