// The music folder scan: artist and title from file names, failures, listing
// order, the playlist's sort, and the line a tune shows.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "library/roster.h"
#include "library/tune.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "scan_folder_fixture.h"

// Stands in for the C library's readdir in this test program: while
// failReaddirAfter >= 0, a listing fails with EIO once that many names (other
// than "." and "..") were read, as a failing disk or network folder does, and
// then reads on as before.
int failReaddirAfter = -1;
int namesRead = 0;
extern "C" struct dirent* readdir(DIR* dir) {
  using Readdir = struct dirent* (*)(DIR*);
  static const Readdir real = reinterpret_cast<Readdir>(dlsym(RTLD_NEXT, "readdir"));
  if (failReaddirAfter < 0) return real(dir);
  struct dirent* entry = real(dir);
  if (!entry || std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) return entry;
  if (namesRead++ < failReaddirAfter) return entry;
  failReaddirAfter = -1;
  errno = EIO;
  return nullptr;
}

namespace {

struct MusicFolder : ScanFolderTest {
  void TearDown() override {
    testingFailListingAfter(-1);
    failReaddirAfter = -1;
    ScanFolderTest::TearDown();
  }
  static void touch(const std::string& name) {
    int fd = open(("music/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }
  static std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (int i = 0; i < playlistCount(); ++i) out.push_back(str(playlist[i]->title));
    return out;
  }
  static std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (int i = 0; i < tunes.count; ++i) out.push_back(str(tunes[i].path));
    return out;
  }
};

TEST(ParseTuneName, SplitsAtTheFirstSeparatorAndKeepsPlainNamesWhole) {
  struct Case {
    std::string name, artist, title;
  } cases[] = {
      {"artist_-_title.mod", "artist", "title"},
      {"some_artist_-_some_title.xm", "some artist", "some title"},
      {"Mr_X_-_Song.s3m", "Mr X", "Song"},
      {"x_-_y.z.it", "x", "y.z"},
      // Hyphens around the separator belong to the names.
      {"X_-_Re-Entry.xm", "X", "Re-Entry"},
      {"a-ha_-_Take_On_Me.mod", "a-ha", "Take On Me"},
      {"ab_-_cd-ef.mod", "ab", "cd-ef"},
      {"a_-_b_-_c.xm", "a", "b - c"},
      {"_-_.mod", "", ""},
      // Without the separator the whole name is the title.
      {"axelf.mod", "", "axelf"},
      {"AXELF.MOD", "", "AXELF"},
      {"2nd_reality.s3m", "", "2nd reality"},
      {"artist - title.mod", "", "artist - title"},
      {"re-entry.xm", "", "re-entry"},
      {"mod.axelf", "", "axelf"},
      {"MOD.Axel_F", "", "Axel F"},
      // Named for itself, a file may have any extension, or none.
      {"song.bin", "", "song"},
      {"noext", "", "noext"},
      {"\xe9t\xe9_-_\xc7\xe0_va.xm", "\xe9t\xe9", "\xc7\xe0 va"},
      {"____.mod", "", "    "},
      {"-_-_-", "-", "-"},
      {".", "", ""},
      {std::string(251, 'a') + ".mod", "", std::string(251, 'a')},
  };
  for (const Case& c : cases) {
    CGTune tune;
    tune.path = CGString::fromText(-1, ("music/" + c.name).c_str());
    parseTuneName(tune);
    EXPECT_EQ(str(tune.artist), c.artist) << c.name;
    EXPECT_EQ(str(tune.title), c.title) << c.name;
  }
}

TEST(ParseTuneName, AnArchiveMemberIsNamedByItsOwnFileName) {
  CGTune tune;
  tune.path = CGString::fromText(-1, "music/Skaven_-_pack.zip");
  tune.member = CGString::fromText(-1, "Skaven/Skaven_-_Beyond_Music.xm");
  tune.memberIndex = 3;
  parseTuneName(tune);
  EXPECT_EQ(str(tune.artist), "Skaven");
  EXPECT_EQ(str(tune.title), "Beyond Music");
  EXPECT_EQ(str(playlistBoxText(tune)), "music/Skaven_-_Beyond_Music.xm");
}

// The bundled names have one hyphen each, in their separator, so the rule
// reads them exactly as the disk always has.
TEST(ParseTuneName, BundledNamesAreReadAsBefore) {
  for (const CGRosterTune& t : rosterTunes) {
    std::string name = t.fileName;
    EXPECT_EQ(std::count(name.begin(), name.end(), '-'), 1) << name;
    EXPECT_NE(name.find("_-_"), std::string::npos) << name;
    CGTune tune;
    tune.path = CGString::fromText(-1, ("music/" + name).c_str());
    parseTuneName(tune);
    EXPECT_EQ(str(tune.artist), t.artist) << name;
    EXPECT_EQ(str(tune.title), t.title) << name;
  }
}

TEST_F(MusicFolder, MissingFolderOrPlainFileFails) {
  EXPECT_EQ(scanMusicFolder(), -1);
  EXPECT_EQ(playlist, nullptr);
  ASSERT_EQ(close(open("music", O_CREAT | O_WRONLY, 0644)), 0);
  EXPECT_EQ(scanMusicFolder(), -1);
  EXPECT_EQ(playlistCount(), 0);
  EXPECT_EQ(startTunePosition(), 0);
}

TEST_F(MusicFolder, EmptyFolderGivesMinusTwoAndNoTunes) {
  ASSERT_EQ(mkdir("music", 0755), 0);
  EXPECT_EQ(scanMusicFolder(), -2);
  EXPECT_EQ(tunes.count, 0);
  EXPECT_EQ(tunes.items, nullptr);
  EXPECT_EQ(playlist, nullptr);
}

TEST_F(MusicFolder, ListingErrorKeepsNoPlaylist) {
  ASSERT_EQ(mkdir("music", 0755), 0);
  for (const char* n : {"a_-_1.mod", "b_-_2.mod", "c_-_3.mod"}) touch(n);
  testingFailListingAfter(4);  // ".", "..", and two names
  EXPECT_EQ(scanMusicFolder(), -1);
  EXPECT_EQ(tunes.count, 2);
  EXPECT_EQ(playlist, nullptr);
  EXPECT_EQ(playlistCount(), 0);
}

// Regression: readdir's errors looked like the end of the folder, so a
// folder that could not be read to its end seemed shorter than it is.
TEST_F(MusicFolder, AReadErrorIsNoEndOfTheListing) {
  ASSERT_EQ(mkdir("music", 0755), 0);
  for (const char* n : {"a_-_1.mod", "b_-_2.mod", "c_-_3.mod"}) touch(n);
  failReaddirAfter = 2;
  namesRead = 0;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA("music/*.*", &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  int names = 1;
  while (FindNextFileA(find, &found)) ++names;
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_READ_FAULT));
  EXPECT_EQ(names, 4) << "\".\", \"..\" and the two names read";
  FindClose(find);

  // Nothing read at all: the listing cannot start, and says why rather than "empty".
  failReaddirAfter = 0;
  namesRead = 0;
  EXPECT_EQ(FindFirstFileA("music/*.mod", &found), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_READ_FAULT));
}

// The folder whose listing broke off is named; every folder is still read,
// and the playlist holds what was listed. The Parts' own scan keeps its rule.
TEST_F(MusicFolder, AListingThatBreaksOffKeepsWhatWasListed) {
  ASSERT_EQ(mkdir("music", 0755), 0);
  for (const char* n : {"a_-_1.mod", "b_-_2.mod", "c_-_3.mod"}) touch(n);
  ASSERT_EQ(mkdir("more", 0755), 0);
  ASSERT_EQ(close(open("more/d_-_4.mod", O_CREAT | O_WRONLY, 0644)), 0);
  struct Case {
    std::vector<const char*> sources;
    int failAfter;  // names read before the error
    std::int32_t result;
    int count;
    std::string broken;
  } cases[] = {
      {{}, 2, scanListingBrokeOff, 2, "music/"},
      {{}, 0, scanListingBrokeOff, 0, "music/"},
      {{"music", "more"}, 2, scanListingBrokeOff, 3, "music/"},
      {{"more/d_-_4.mod", "music"}, 1, scanListingBrokeOff, 2, "music/"},
      {{"music", "more"}, -1, 0, 4, ""},
  };
  for (const Case& c : cases) {
    reset();
    CGArray<const char*> sources;
    for (const char* s : c.sources) *sources.insertAt(sources.count, 1) = s;
    CGString broken;
    failReaddirAfter = c.failAfter;
    namesRead = 0;
    EXPECT_EQ(scanTuneSources(sources, &broken), c.result) << c.sources.size() << " " << c.failAfter;
    EXPECT_EQ(playlistCount(), c.count) << c.sources.size() << " " << c.failAfter;
    EXPECT_EQ(str(broken), c.broken);
  }
  reset();
  failReaddirAfter = 2;
  namesRead = 0;
  EXPECT_EQ(scanMusicFolder(), -1);
  EXPECT_EQ(playlist, nullptr);
}

TEST_F(MusicFolder, ScanOrderIndexAndSortedPlaylist) {
  ASSERT_EQ(mkdir("music", 0755), 0);
  touch("b_-_zeta.mod");
  touch("a_-_alpha.mod");
  ASSERT_EQ(scanMusicFolder(), 0);
  ASSERT_EQ(tunes.count, 2);
  EXPECT_EQ(tunes.capacity, 2);
  // Each record keeps its texts in buffers no longer than they are: a large collection pays for nothing more.
  for (int i = 0; i < tunes.count; ++i)
    for (const CGString* text : {&tunes[i].path, &tunes[i].artist, &tunes[i].title})
      EXPECT_EQ(text->capacity, text->length) << str(*text);
  EXPECT_EQ(str(tunes[0].path), "music/a_-_alpha.mod");
  EXPECT_EQ(tunes[0].scanIndex, 0);
  EXPECT_EQ(tunes[1].scanIndex, 1);
  EXPECT_EQ(titles(), (std::vector<std::string>{"alpha", "zeta"}));
}

TEST_F(MusicFolder, ListingOrderIsFoldedBytesWhateverTheCreationOrder) {
  ASSERT_EQ(mkdir("music", 0755), 0);
  // Created in an order unlike the listing's; '_' (95) sorts after the folded 'A' (65).
  for (const char* n : {"dja_x.mod", "dj_x.mod", "Zed.xm", "apple.it", "\xc0.mod", "DJ_A.mod", "noext"})
    touch(n);
  ASSERT_EQ(mkdir("music/sub_-_folder.d", 0755), 0);
  ASSERT_EQ(scanMusicFolder(), 0);
  // Folders and files that are no tunes are left out.
  EXPECT_EQ(paths(), (std::vector<std::string>{"music/apple.it", "music/dja_x.mod", "music/DJ_A.mod",
                                               "music/dj_x.mod", "music/Zed.xm", "music/\xc0.mod"}));
}

// The walk over a collection as users keep one, in both of its paths: the
// command line and music/. Each row: the playlist line's file, artist, title.
TEST_F(MusicFolder, BundledFolderListsAsBeforeSoEachTuneKeepsItsComment) {
  ASSERT_EQ(symlink(MUSICDISK_SOURCE_DIR "/music", "music"), 0);
  ASSERT_EQ(scanMusicFolder(), 0);
  ASSERT_EQ(tunes.count, rosterTuneCount);
  for (int k = 0; k < rosterTuneCount; ++k)
    EXPECT_EQ(str(tunes[k].path), std::string("music/") + rosterTunes[k].fileName) << k;
}

TEST_F(MusicFolder, SortIsCaseSensitiveAndStable) {
  ASSERT_EQ(mkdir("music", 0755), 0);
  for (const char* n : {"a_-_apple.mod", "b_-_Zoo.mod", "c_-_same.mod", "d_-_same.xm", "e_-_\xc9t\xe9.it"})
    touch(n);
  ASSERT_EQ(scanMusicFolder(), 0);
  EXPECT_EQ(titles(), (std::vector<std::string>{"\xc9t\xe9", "Zoo", "apple", "same", "same"}));
  EXPECT_EQ(str(playlist[3]->path), "music/c_-_same.mod");
  EXPECT_EQ(str(playlist[4]->path), "music/d_-_same.xm");
}

// The order the playlist had when it was sorted by swapping neighbours: only a
// strictly greater title moves past another, so equal titles keep listing order.
std::vector<int> neighbourSwapOrder(const std::vector<std::string>& titles) {
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(titles.size()); ++i) order.push_back(i);
  auto greater = [&](int a, int b) {
    return CGString::fromText(static_cast<std::int32_t>(titles[a].size()), titles[a].data())
               .compare(CGString::fromText(static_cast<std::int32_t>(titles[b].size()), titles[b].data())) == 1;
  };
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t j = 0; j + 1 < order.size(); ++j)
      if (greater(order[j], order[j + 1])) {
        std::swap(order[j], order[j + 1]);
        swapped = true;
      }
  }
  return order;
}

// Fills the tunes with these titles in listing order, sorts, and gives the listing positions in playlist order.
std::vector<int> sortedOrder(const std::vector<std::string>& titles) {
  tunes.clear();
  freePlaylist();
  for (const std::string& title : titles) {
    CGTune* tune = tunes.insertAt(tunes.count, 1);
    tune->title = CGString::fromText(static_cast<std::int32_t>(title.size()), title.data());
    tune->scanIndex = tunes.count - 1;
  }
  playlist = static_cast<CGTune**>(std::malloc(sizeof(CGTune*) * (titles.size() + 1)));
  for (int i = 0; i < tunes.count; ++i) playlist[i] = &tunes[i];
  sortPlaylist();
  std::vector<int> order;
  for (int i = 0; i < playlistCount(); ++i) order.push_back(playlist[i]->scanIndex);
  return order;
}

TEST_F(MusicFolder, SortGivesTheNeighbourSwapOrderOnTrickyTitles) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"only"},
      {"b", "a"},
      {"same", "same", "same"},
      // Prefixes, case, blanks, bytes above 127 (they compare as negative numbers), an embedded NUL.
      {"abc", "ab", "", "abcd", "a", "", "ab", "Ab", "a b", " a", "a "},
      {"\xe9t\xe9", "Zoo", "zoo", "\x7f", "\x80", "\xff", "\xe9t\xe9", "apple", "Apple", "\xc9t\xe9"},
      {"10", "9", "1", "09", "10", "1 ", "1"},
      {std::string("a\0b", 3), "a", std::string("a\0", 2), std::string("a\0a", 3), "a"},
      // Already sorted, reversed, and one long run of equal titles around two others.
      {"a", "b", "c", "d", "e"},
      {"e", "d", "c", "b", "a"},
      {"x", "x", "x", "b", "x", "x", "a", "x", "x"},
  };
  for (const auto& titles : cases) {
    std::string label;
    for (const std::string& t : titles) label += "[" + t + "]";
    EXPECT_EQ(sortedOrder(titles), neighbourSwapOrder(titles)) << label;
  }
}

TEST_F(MusicFolder, SortGivesTheNeighbourSwapOrderOnRandomListsWithManyEqualTitles) {
  std::mt19937 random(18);
  const char* pieces[] = {"a", "b", "A", " ", "\xe9"};
  for (int round = 0; round < 200; ++round) {
    const int count = static_cast<int>(random() % (round < 100 ? 12 : 400));
    std::vector<std::string> titles;
    for (int i = 0; i < count; ++i) {
      std::string title;
      for (int length = static_cast<int>(random() % 4); length > 0; --length) title += pieces[random() % 5];
      titles.push_back(title);
    }
    ASSERT_EQ(sortedOrder(titles), neighbourSwapOrder(titles)) << "round " << round << ", " << count << " titles";
  }
}

TEST_F(MusicFolder, StartPositionStaysInsideShortPlaylists) {
  ASSERT_EQ(mkdir("music", 0755), 0);
  struct Case {
    int tunes, start;
  } cases[] = {{1, 0}, {5, 4}, {14, 13}, {20, 13}};
  for (const Case& c : cases) {
    reset();
    ASSERT_EQ(system("rm -f music/*"), 0);
    for (int i = 0; i < c.tunes; ++i) touch("t_-_" + std::to_string(100 + i) + ".mod");
    ASSERT_EQ(scanMusicFolder(), 0);
    EXPECT_EQ(startTunePosition(), c.start) << c.tunes;
  }
}

// The line drawn is lowered as the bitmap fonts always drew it (ASCII and the
// Latin-1 capitals, which folds UTF-8 lead bytes too); the record keeps its names.
TEST(DisplayLine, IsArtistAndTitleInSmallLettersLeavingTheRecord) {
  struct Case {
    const char* artist;
    const char* title;
    const char* line;
  } cases[] = {
      {"Some Band", "Night Drive", "some band - night drive"},
      // A plain name has no artist, and no lone separator.
      {"", "Title", "title"},
      {"", "", ""},
      {"Caf\xC3\xA9", "Ol\xC3\xA9 \xD0\x94\xD0\xBE\xD0\xBC", "caf\xE3\xA9 - ol\xE3\xA9 \xF0\x94\xF0\xBE\xF0\xBC"},
      {"\xC0\xD7\xDE\xDF", "x", "\xE0\xD7\xFE\xDF - x"},
  };
  CGString line = CGString::fromText(-1, "left over from the line before");
  for (const Case& c : cases) {
    CGTune tune;
    tune.artist = CGString::fromText(-1, c.artist);
    tune.title = CGString::fromText(-1, c.title);
    displayLine(tune, line);
    EXPECT_EQ(str(line), c.line);
    EXPECT_EQ(str(tune.artist), c.artist);
    EXPECT_EQ(str(tune.title), c.title);
  }
}

}  // namespace

// Guards against the click box's text growing a view of a constant (a crash
// on the first click on a playlist line).
TEST(PlaylistBoxText, IsMusicSlashAndTheFileName) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"music/Band_-_tune.mod", "music/Band_-_tune.mod"},
      {"/elsewhere/my tunes/Band_-_tune.xm", "music/Band_-_tune.xm"},
      {"tune.it", "music/tune.it"},
  };
  for (const Case& c : cases) {
    CGTune tune;
    tune.path = CGString::fromText(-1, c.path);
    CGString text = playlistBoxText(tune);
    EXPECT_EQ(std::string(text.data, static_cast<size_t>(text.length)), c.expected);
  }
}
