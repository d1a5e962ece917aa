// Tunes told by name, archives listed and members unpacked, hostile archives
// among them (written here with libarchive, or by hand where they must lie).
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/tune_files.h"

namespace {

// A tune is told by its extension in any case, or by a "mod." style prefix with something after
// it. An archive is told by its suffix, including tar with a compression suffix. A gz, bz2 or xz
// suffix over a tune name makes a packed tune, and over any other name leaves it other.
TEST(TuneFileKind, ByExtensionPrefixAndArchiveSuffix) {
  struct Case {
    const char* name;
    CGTuneFileKind kind;
  } cases[] = {
      {"axelf.mod", CGTuneFileKind::tune},       {"AXELF.MOD", CGTuneFileKind::tune},
      {"quickie.Xm", CGTuneFileKind::tune},      {"a.b.s3m", CGTuneFileKind::tune},
      {"2nd_reality.s3m", CGTuneFileKind::tune}, {"x.it", CGTuneFileKind::tune},
      {"mod.axelf", CGTuneFileKind::tune},       {"MOD.Axel F", CGTuneFileKind::tune},
      {"mod.", CGTuneFileKind::other},           {".mod", CGTuneFileKind::other},
      {"mod", CGTuneFileKind::other},            {"readme.txt", CGTuneFileKind::other},
      {"cover.JPG", CGTuneFileKind::other},      {"file_id.diz", CGTuneFileKind::other},
      {"modules", CGTuneFileKind::other},        {"x.modx", CGTuneFileKind::other},
      {"pack.zip", CGTuneFileKind::archive},     {"PACK.ZIP", CGTuneFileKind::archive},
      {"song.mdz", CGTuneFileKind::archive},     {"song.s3z", CGTuneFileKind::archive},
      {"song.xmz", CGTuneFileKind::archive},     {"song.itz", CGTuneFileKind::archive},
      {"all.7z", CGTuneFileKind::archive},       {"old.lha", CGTuneFileKind::archive},
      {"old.LZH", CGTuneFileKind::archive},      {"all.tar", CGTuneFileKind::archive},
      {"all.tgz", CGTuneFileKind::archive},      {"all.tar.gz", CGTuneFileKind::archive},
      {"all.tar.bz2", CGTuneFileKind::archive},  {"all.TAR.XZ", CGTuneFileKind::archive},
      {"one.mod.gz", CGTuneFileKind::packedTune}, {"one.xm.bz2", CGTuneFileKind::packedTune},
      {"one.IT.XZ", CGTuneFileKind::packedTune}, {"mod.one.gz", CGTuneFileKind::packedTune},
      {"notes.txt.gz", CGTuneFileKind::other},   {"x.gz", CGTuneFileKind::other},
      {"", CGTuneFileKind::other},
  };
  for (const Case& c : cases) EXPECT_EQ(tuneFileKind(c.name), c.kind) << c.name;
  // The compression suffix is dropped, so "one.mod.gz", 10 characters, gives 7, the length of
  // "one.mod". A name without such a suffix keeps its whole length.
  EXPECT_EQ(packedTuneNameLength("one.mod.gz", 10), 7);
  EXPECT_EQ(packedTuneNameLength("one.mod", 7), 7);
}

// One entry to write; a folder has an empty body and is written as a directory.
struct Member {
  std::string path;
  std::string data;
  bool folder = false;
};

// Writes an archive with libarchive: format "zip", "7zip", "tar" (with filter
// "gzip" or none); options such as "zip:encryption=zipcrypt" with a passphrase.
std::string writeArchive(const std::string& file, const char* format, const char* filter,
                         const std::vector<Member>& members, const char* options = nullptr) {
  // Format, filter, options and passphrase are all set before the file is opened, as libarchive
  // requires.
  archive* a = archive_write_new();
  archive_write_set_format_by_name(a, format);
  if (filter) archive_write_add_filter_by_name(a, filter);
  if (options) {
    archive_write_set_options(a, options);
    // The passphrase is given only along with options, so plain archives stay unencrypted.
    archive_write_set_passphrase(a, "secret");
  }
  // EXPECT rather than ASSERT, because ASSERT can only return from a void function and this one
  // returns the path.
  EXPECT_EQ(archive_write_open_filename(a, file.c_str()), ARCHIVE_OK) << archive_error_string(a);
  for (const Member& m : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.path.c_str());
    archive_entry_set_filetype(e, m.folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(e, 0644);
    // Every member, folders included, declares its real size, so archives written here never lie;
    // the hostile test rewrites sizes by hand.
    archive_entry_set_size(e, static_cast<la_int64_t>(m.data.size()));
    archive_write_header(a, e);
    // An empty body writes no data after its header.
    if (!m.data.empty()) archive_write_data(a, m.data.data(), m.data.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return file;
}

using Listed = std::vector<std::pair<std::string, int>>;

// Listing callback: the context must be the Listed vector the caller passed, so a null context is
// usable only where no entry is reported.
void collect(void* context, const char* path, std::int32_t index) {
  static_cast<Listed*>(context)->push_back({path, index});
}

Listed listed(const std::string& file) {
  Listed out;
  listArchive(file.c_str(), collect, &out);
  return out;
}

std::string member(const std::string& file, int index) {
  std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  if (readArchiveMember(file.c_str(), index, &data, &size) != 0) return "<none>";
  std::string out(reinterpret_cast<char*>(data), size);
  freeArchiveMember(data);
  return out;
}

struct Archives : ::testing::Test {
  std::string dir;
  void SetUp() override {
    // mkdtemp fills in the X's in place, so each test gets a fresh folder of its own.
    char pattern[] = "/tmp/musicdisk-archives-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  // Removes the folder and everything in it after each test, with the path quoted for the shell.
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }
  std::string at(const char* name) const { return dir + "/" + name; }
  void put(const char* name, const std::string& bytes) const {
    // The stream is a temporary, so its bytes are flushed and the file closed before the statement
    // ends.
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
};

// The folder, the readme and the nested zip are stored, but only the three tunes are listed, in
// archive order. Indices count every entry, so the listed ones skip numbers.
TEST_F(Archives, EachFormatListsItsTunesInOrderAndUnpacksThem) {
  const std::vector<Member> members = {
      {"Skaven/", "", true}, {"Skaven/beyond.xm", "XM1"}, {"readme.txt", "hello"}, {"inner.zip", "PK"},
      {"mod.axelf", "MOD2"}, {"deep/deeper/it.IT", "IT3"}};
  const std::vector<std::string> tunes = {"Skaven/beyond.xm", "mod.axelf", "deep/deeper/it.IT"};
  const std::vector<std::string> bytes = {"XM1", "MOD2", "IT3"};
  // Tar archives are written in the ustar format, either bare or through gzip, bzip2 or xz.
  struct Case {
    const char* name;
    const char* format;
    const char* filter;
  } cases[] = {{"a.zip", "zip", nullptr},       {"a.mdz", "zip", nullptr},   {"a.7z", "7zip", nullptr},
               {"a.tar", "ustar", nullptr},     {"a.tgz", "ustar", "gzip"},  {"a.tar.bz2", "ustar", "bzip2"},
               {"a.tar.xz", "ustar", "xz"}};
  for (const Case& c : cases) {
    std::string file = writeArchive(at(c.name), c.format, c.filter, members);
    Listed found = listed(file);
    ASSERT_EQ(found.size(), tunes.size()) << c.name;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].first, tunes[i]) << c.name;
      EXPECT_EQ(member(file, found[i].second), bytes[i]) << c.name << ": " << tunes[i];
    }
    // The readme stands right after the first tune in every format.
    EXPECT_EQ(member(file, found[0].second + 1), "<none>") << c.name << ": only tunes are unpacked";
    // One past the last tune is past the end of the archive, so nothing unpacks.
    EXPECT_EQ(member(file, found[2].second + 1), "<none>") << c.name << ": past the end";
  }
}

TEST_F(Archives, APackedTuneIsItsOneMember) {
  // gzip and xz each compress a single stream here; it unpacks as member 0, and there is no member
  // 1.
  ASSERT_EQ(std::system(("printf 'MODDATA' | gzip > '" + at("one.mod.gz") + "'").c_str()), 0);
  ASSERT_EQ(std::system(("printf 'XMDATA' | xz > '" + at("two.xm.xz") + "'").c_str()), 0);
  EXPECT_EQ(member(at("one.mod.gz"), 0), "MODDATA");
  EXPECT_EQ(member(at("two.xm.xz"), 0), "XMDATA");
  EXPECT_EQ(member(at("one.mod.gz"), 1), "<none>");
  // The null context works only because a packed tune reports no entry and the call returns -1.
  EXPECT_EQ(listArchive(at("one.mod.gz").c_str(), collect, nullptr), -1) << "packed tunes are not listed";
}

// Guards against trusting a header's size: an unpacked member past the cap is refused, not kept.
TEST_F(Archives, HostileArchivesListSafelyAndUnpackNothingOverTheCap) {
  // Sixteen zero bytes over the cap, so its declared size alone rules it out.
  const std::string big(archiveMemberCap + 16, '\0');
  writeArchive(at("bomb.zip"), "zip", nullptr, {{"big.mod", big}, {"small.mod", "S"}});
  // small.mod keeps index 1 even though big.mod, index 0, is left out of the listing.
  EXPECT_EQ(listed(at("bomb.zip")), (Listed{{"small.mod", 1}})) << "said to be over the cap";

  // The same bomb with its sizes rewritten to 100 bytes, in the local and the central header.
  std::ifstream in(at("bomb.zip"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
    size_t at = bytes.find(signature);
    ASSERT_NE(at, std::string::npos);
    // In a zip local header the uncompressed size sits 22 bytes after the signature, and in a
    // central directory entry 24 bytes after it. Both are set to 100, little-endian.
    size_t sizeField = at + (signature[2] == 3 ? 22 : 24);
    const char hundred[4] = {100, 0, 0, 0};
    bytes.replace(sizeField, 4, hundred, 4);
  }
  put("liar.zip", bytes);
  // With the false size, big.mod passes the listing's check. Unpacking it must still fail rather
  // than keep data past the cap.
  EXPECT_EQ(listed(at("liar.zip")), (Listed{{"big.mod", 0}, {"small.mod", 1}}));
  EXPECT_EQ(member(at("liar.zip"), 0), "<none>");

  // Seventy million zero bytes squeezed into a gzip file; unpacking must refuse them.
  ASSERT_EQ(std::system(("head -c 70000000 /dev/zero | gzip -1 > '" + at("bomb.mod.gz") + "'").c_str()), 0);
  EXPECT_EQ(member(at("bomb.mod.gz"), 0), "<none>");

  writeArchive(at("paths.zip"), "zip", nullptr,
               {{"../up.mod", "U"}, {"/abs.mod", "A"}, {"a/../../b.mod", "B"}, {"fine..mod", "F"}});
  // Names with a parent step or an absolute root are dropped. fine..mod has its two dots only
  // inside a name, so it is listed with its index 3.
  EXPECT_EQ(listed(at("paths.zip")), (Listed{{"fine..mod", 3}}));
  EXPECT_EQ(member(at("paths.zip"), 0), "<none>");

  // A member encrypted with zipcrypt is neither listed nor unpacked.
  writeArchive(at("locked.zip"), "zip", nullptr, {{"locked.mod", "L"}}, "zip:encryption=zipcrypt");
  EXPECT_EQ(listed(at("locked.zip")), Listed{});
  EXPECT_EQ(member(at("locked.zip"), 0), "<none>");

  // A tar member said to hold 8 GiB that is not there: listing stops at once, nothing after it is reached.
  std::string header(512, '\0');
  std::memcpy(&header[0], "huge.mod", 8);
  std::memcpy(&header[100], "0000644", 7);
  // The size field holds octal 100000000000, which is 8 to the 11th power bytes, far beyond the
  // 4096 bytes that follow.
  std::memcpy(&header[124], "100000000000", 12);
  std::memcpy(&header[257], "ustar", 6);
  // Type flag '0' marks a regular file.
  header[156] = '0';
  // The checksum is summed with its own field set to eight spaces. It is then written as six octal
  // digits and a NUL, which leaves the field's last byte a space.
  std::memset(&header[148], ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  std::snprintf(&header[148], 8, "%06o", sum);
  put("huge.tar", header + std::string(4096, 'x'));
  EXPECT_EQ(listed(at("huge.tar")), Listed{});

  put("garbage.zip", "PK\x03\x04 this is no zip at all");
  put("empty.7z", "");
  put("cut.7z", "7z\xbc\xaf\x27\x1c\x00\x04");
  // missing.zip is never written; each broken or absent file lists nothing and unpacks nothing.
  for (const char* name : {"garbage.zip", "empty.7z", "cut.7z", "missing.zip"}) {
    EXPECT_EQ(listed(at(name)), Listed{}) << name;
    EXPECT_EQ(member(at(name), 0), "<none>") << name;
  }

  // A FIFO with no writer; opening it for reading would wait, so listArchive must return -1
  // instead.
  ASSERT_EQ(mkfifo(at("fifo.zip").c_str(), 0644), 0);
  EXPECT_EQ(listArchive(at("fifo.zip").c_str(), collect, nullptr), -1) << "a FIFO never blocks";
  EXPECT_EQ(member(at("fifo.zip"), 0), "<none>");
}

TEST_F(Archives, ListingFromMemoryMatchesTheFile) {
  writeArchive(at("m.zip"), "zip", nullptr, {{"one.mod", "1"}, {"two.txt", "2"}, {"three.s3m", "3"}});
  std::ifstream in(at("m.zip"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Listed out;
  // The in-memory listing returns its count, 2 for one.mod and three.s3m, and gives the same names
  // and indices as listing the file.
  EXPECT_EQ(listArchiveMemory(bytes.data(), bytes.size(), collect, &out), 2);
  EXPECT_EQ(out, listed(at("m.zip")));
}

}  // namespace
