// The bundled tunes' roster: listing order, names by the file-name rule,
// grouping against the comment table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "library/roster.h"
#include "library/text_data.h"
#include "library/tune.h"
#include "scan_folder_fixture.h"

namespace {

const std::string placeholderTail = " did not provide any scroller";

// Scans a folder holding the roster's thirty file names, so the listing order
// and the playlist come from the real scan rather than from a copy of its rules.
struct RosterFolder : ScanFolderTest {
  void SetUp() override {
    ScanFolderTest::SetUp();
    ASSERT_EQ(mkdir("music", 0755), 0);
    // Created in reverse so the listing cannot just echo creation order.
    for (int k = rosterTuneCount - 1; k >= 0; --k) {
      int fd = open((std::string("music/") + rosterTunes[k].fileName).c_str(), O_CREAT | O_WRONLY, 0644);
      ASSERT_GE(fd, 0) << rosterTunes[k].fileName;
      close(fd);
    }
  }
};

TEST_F(RosterFolder, ListingOrderIsRosterOrderAndTheOpenerStandsAtTheStart) {
  ASSERT_EQ(scanMusicFolder(), 0);
  ASSERT_EQ(tunes.count, rosterTuneCount);
  for (int k = 0; k < rosterTuneCount; ++k) {
    EXPECT_EQ(str(tunes[k].path), std::string("music/") + rosterTunes[k].fileName) << k;
    EXPECT_EQ(str(tunes[k].artist), rosterTunes[k].artist) << k;
    EXPECT_EQ(str(tunes[k].title), rosterTunes[k].title) << k;
  }
  ASSERT_EQ(startTunePosition(), 13);
  EXPECT_STREQ(rosterTunes[playlist[13]->scanIndex].fileName, rosterOpener);
  // Distinct titles: the playlist order never leans on the stable tie rule.
  for (int i = 0; i + 1 < playlistCount(); ++i)
    EXPECT_EQ(playlist[i]->title.compare(playlist[i + 1]->title), -1) << str(playlist[i]->title);
}

TEST(Roster, NamesFollowTheFileNameRuleAndTheFonts) {
  int mods = 0, xms = 0;
  for (int k = 0; k < rosterTuneCount; ++k) {
    const CGRosterTune& t = rosterTunes[k];
    std::string expected = t.artist + std::string("_-_") + t.title;
    for (char& c : expected)
      if (c == ' ') c = '_';
    expected += t.format == CGTuneFormat::mod ? ".mod" : ".xm";
    EXPECT_EQ(t.fileName, expected) << k;
    (t.format == CGTuneFormat::mod ? mods : xms)++;

    CGTune tune;
    tune.path = CGString::fromText(-1, (std::string("music/") + t.fileName).c_str());
    parseTuneName(tune);
    EXPECT_EQ(str(tune.artist), t.artist) << k;
    EXPECT_EQ(str(tune.title), t.title) << k;

    // Letters, digits and blanks: drawable by the playlist font once lower-cased,
    // and free of the '-' and '.' that would confuse the name parser.
    for (const char* s : {t.artist, t.title})
      for (const char* c = s; *c; ++c)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(*c)) || *c == ' ') << k << ": " << s;
    // Consistently lower-case titles keep the case-sensitive playlist sort alphabetical.
    for (const char* c = t.title; *c; ++c) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(*c))) << t.title;

    ASSERT_GE(t.musician, 0);
    ASSERT_LT(t.musician, musician::count);
    EXPECT_STREQ(rosterMusicians[t.musician].name, t.artist) << k;
  }
  EXPECT_GE(mods, 10);
  EXPECT_GE(xms, 10);
  for (const CGRosterMusician& m : rosterMusicians) {
    EXPECT_GE(m.group, 0);
    EXPECT_LE(m.group, 1);
  }
  EXPECT_EQ(std::string(rosterGroups[0]) + " & " + rosterGroups[1] + " " + rosterDiskName,
            "Brask & Wendrel Quorvel #1");
}

TEST(Roster, GroupingMatchesTheCommentTable) {
  auto same = [](int from, int to) {
    for (int k = from; k <= to; ++k)
      EXPECT_EQ(rosterTunes[k].musician, rosterTunes[from].musician) << k;
  };
  // Each musician's tunes stand together in the listing.
  for (int k = 0; k < rosterTuneCount; ++k)
    for (int j = k + 2; j < rosterTuneCount; ++j) {
      if (rosterTunes[j].musician == rosterTunes[k].musician) {
        EXPECT_EQ(rosterTunes[j - 1].musician, rosterTunes[k].musician) << k << " " << j;
      }
    }

  same(0, 2);
  same(7, 13);
  same(25, 28);
  EXPECT_NE(rosterTunes[3].musician, rosterTunes[2].musician);
  EXPECT_NE(rosterTunes[6].musician, rosterTunes[7].musician);
  EXPECT_NE(rosterTunes[14].musician, rosterTunes[13].musician);
  EXPECT_NE(rosterTunes[24].musician, rosterTunes[25].musician);
  EXPECT_NE(rosterTunes[7].commenter, rosterTunes[7].musician);
  for (int k = 7; k <= 13; ++k) EXPECT_EQ(rosterTunes[k].commenter, rosterTunes[7].commenter) << k;
  EXPECT_EQ(std::strlen(rosterTunes[0].artist), 6u);
  EXPECT_EQ(std::strlen(rosterTunes[17].artist), 5u);
  EXPECT_EQ(std::strlen(rosterTunes[29].artist), 6u);

  for (int k = 0; k < rosterTuneCount; ++k) {
    const CGRosterTune& t = rosterTunes[k];
    bool silent = k <= 2 || k == 17 || k == 29;
    if (silent) {
      EXPECT_EQ(t.commenter, musician::nobody) << k;
      EXPECT_EQ(commentTexts[k], t.artist + placeholderTail) << k;
    } else {
      ASSERT_GE(t.commenter, 0) << k;
      ASSERT_LT(t.commenter, musician::count) << k;
      if (k < 7 || k > 13) {
        EXPECT_EQ(t.commenter, t.musician) << k;
      }
      EXPECT_EQ(std::string(commentTexts[k]).find(placeholderTail), std::string::npos) << k;
    }
  }
}

}  // namespace
