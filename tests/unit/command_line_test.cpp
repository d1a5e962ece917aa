// Reading the command line: options in any place, sources taken whole, the
// first bad option, and the one line about a source that cannot be read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Each row is one command line given to readCommandLine. The rows show that matching is exact and
// case-sensitive, and that "--no-3d" sets the same flag as "--forcegdi". They also show that the
// first of "-x", "--help" or "--version" decides: "-x" before "--help" is reported, "--help"
// before "-x" hides it, and "--version" before "--help" leaves help false.
TEST(CommandLine, ReadsOptionsAndSourcesAsTheShellGaveThem) {
  struct Case {
    std::vector<const char*> args;  // after the program's name
    bool gdi, help, version;
    const char* unknown;  // nullptr when every option is known
    // These are the sources expected, in the order given and each argument whole; "-" and "" count
    // as names.
    std::vector<std::string> sources;
  } cases[] = {
      {{}, false, false, false, nullptr, {}},
      {{"--forcegdi"}, true, false, false, nullptr, {}},
      {{"a.mod", "--forcegdi", "b.xm"}, true, false, false, nullptr, {"a.mod", "b.xm"}},
      {{"--forcegdi", "--forcegdi"}, true, false, false, nullptr, {}},
      {{"a.mod", "--no-3d"}, true, false, false, nullptr, {"a.mod"}},
      {{"--no-3D"}, false, false, false, "--no-3D", {}},
      // One argument with blanks is one name, never a switch.
      {{"x --forcegdi y"}, false, false, false, nullptr, {"x --forcegdi y"}},
      {{"my tunes/", "\xff\x01.mod"}, false, false, false, nullptr, {"my tunes/", "\xff\x01.mod"}},
      {{"--FORCEGDI"}, false, false, false, "--FORCEGDI", {}},
      {{"--forcegdix"}, false, false, false, "--forcegdix", {}},
      {{"-x", "--help"}, false, false, false, "-x", {}},
      {{"--help", "-x"}, false, true, false, nullptr, {}},
      {{"-h"}, false, true, false, nullptr, {}},
      {{"--version", "--help"}, false, false, true, nullptr, {}},
      {{"-"}, false, false, false, nullptr, {"-"}},
      // After "--" everything is a name.
      {{"--", "--help", "-x", "--forcegdi"}, false, false, false, nullptr, {"--help", "-x", "--forcegdi"}},
      {{""}, false, false, false, nullptr, {""}},
  };
  for (const Case& c : cases) {
    // argv[0] is the program's name, so argc counts it: the row {"a.mod", "--forcegdi", "b.xm"} is
    // read with argc 4.
    std::vector<const char*> argv{"musicdisk"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string where = "case starting with '" + std::string(c.args.empty() ? "" : c.args[0]) + "'";
    // A fresh CGCommandLine is made for each row, so no flag or source carries over from the row
    // before.
    CGCommandLine line;
    EXPECT_EQ(readCommandLine(static_cast<int>(argv.size()), argv.data(), line), c.unknown ? -1 : 0) << where;
    EXPECT_EQ(line.forceGdi, c.gdi) << where;
    EXPECT_EQ(line.help, c.help) << where;
    EXPECT_EQ(line.version, c.version) << where;
    // Both sides map null to "" here; the return value checked above is what tells no unknown
    // option from one.
    EXPECT_EQ(std::string(line.unknownOption ? line.unknownOption : ""), std::string(c.unknown ? c.unknown : ""))
        << where;
    std::vector<std::string> sources;
    for (int i = 0; i < line.sources.count; ++i) sources.push_back(line.sources[i]);
    EXPECT_EQ(sources, c.sources) << where;
  }
}

// --scale takes 1 to 4, in the next argument or after "="; anything else
// stops the reading like an unknown option.
TEST(CommandLine, ReadsTheScale) {
  // scale is what line.scale must end as, 0 when no good value was read. bad is the rejected text,
  // "" when the value is missing.
  struct Case {
    std::vector<const char*> args;
    int scale;
    const char* bad;  // nullptr when the scale was good
    std::vector<std::string> sources;
  } cases[] = {
      {{}, 0, nullptr, {}},
      {{"--scale", "2"}, 2, nullptr, {}},
      {{"--scale=3", "a.mod"}, 3, nullptr, {"a.mod"}},
      {{"a.mod", "--scale", "1", "--forcegdi"}, 1, nullptr, {"a.mod"}},
      {{"--scale", "4"}, 4, nullptr, {}},
      {{"--scale", "2", "--scale", "3"}, 3, nullptr, {}},
      {{"--scale", "0"}, 0, "0", {}},
      {{"--scale", "5"}, 0, "5", {}},
      {{"--scale", "-1"}, 0, "-1", {}},
      {{"--scale", "2.5"}, 0, "2.5", {}},
      {{"--scale", "+2"}, 0, "+2", {}},
      {{"--scale", " 2"}, 0, " 2", {}},
      {{"--scale", "22"}, 0, "22", {}},
      {{"--scale", "a.mod"}, 0, "a.mod", {}},
      {{"--scale="}, 0, "", {}},
      {{"--scale"}, 0, "", {}},
      {{"--", "--scale", "2"}, 0, nullptr, {"--scale", "2"}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"musicdisk"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Several rows start with "--scale", so failures are labelled by the count of arguments and
    // the last one.
    std::string where = "case of " + std::to_string(c.args.size()) + " arguments, '" +
                        std::string(c.args.empty() ? "" : c.args.back()) + "' last";
    CGCommandLine line;
    EXPECT_EQ(readCommandLine(static_cast<int>(argv.size()), argv.data(), line), c.bad ? -1 : 0) << where;
    // A later good scale overrides an earlier one ("2" then "3" gives 3), and a rejected value
    // leaves scale at 0.
    EXPECT_EQ(line.scale, c.scale) << where;
    // "(none)" stands for null, so the empty rejection of "--scale=" or a trailing "--scale" still
    // differs from no rejection.
    EXPECT_EQ(std::string(line.badScale ? line.badScale : "(none)"), std::string(c.bad ? c.bad : "(none)")) << where;
    // In every row a bad scale is reported through badScale alone, never as an unknown option.
    EXPECT_EQ(line.unknownOption, nullptr) << where;
    std::vector<std::string> sources;
    for (int i = 0; i < line.sources.count; ++i) sources.push_back(line.sources[i]);
    EXPECT_EQ(sources, c.sources) << where;
  }
}

// A source is checked through the platform's file services, as the scan lists
// it; the reason is the system's own words, and a FIFO is never opened.
TEST(CommandLine, SaysInOneLineWhyASourceCannotBeRead) {
  char pattern[] = "/tmp/musicdisk-sources-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
  // If open fails, close(-1) fails too, so this one check covers making the empty file.
  ASSERT_EQ(close(open((dir + "/tune.mod").c_str(), O_CREAT | O_WRONLY, 0644)), 0);
  // This FIFO is named like a tune. Opening it for reading would wait for a writer, so the
  // expected line shows that the check looks at it without opening it.
  ASSERT_EQ(mkfifo((dir + "/pipe.mod").c_str(), 0644), 0);
  // exitCode is what takeCommandLine returns: -1 for a folder or file that can be read, with
  // nothing written, and 1 with exactly one line on stderr otherwise.
  struct Case {
    std::string source;
    int exitCode;
    std::string said;
  } cases[] = {
      {dir + "/folder", -1, ""},
      {dir + "/tune.mod", -1, ""},
      {dir + "/missing.mod", 1, "musicdisk: cannot read '" + dir + "/missing.mod': No such file or directory\n"},
      {dir + "/tune.mod/x.mod", 1, "musicdisk: cannot read '" + dir + "/tune.mod/x.mod': Not a directory\n"},
      {dir + "/pipe.mod", 1, "musicdisk: cannot read '" + dir + "/pipe.mod': not a file or folder\n"},
  };
  for (const Case& c : cases) {
    const char* argv[] = {"musicdisk", c.source.c_str()};
    CGCommandLine line;
    testing::internal::CaptureStderr();
    // takeCommandLine also checks each source and writes the reason, which readCommandLine above
    // does not.
    EXPECT_EQ(takeCommandLine(2, argv, line), c.exitCode) << c.source;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.source;
  }
  ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// --version says what GNU programs say: the version, then the copyright and the licence.
TEST(CommandLine, VersionCarriesTheCopyrightAndTheLicence) {
  const char* argv[] = {"musicdisk", "--version"};
  CGCommandLine line;
  // The version text is read from stdout, and takeCommandLine returns 0 for it.
  testing::internal::CaptureStdout();
  EXPECT_EQ(takeCommandLine(2, argv, line), 0);
  std::string said = testing::internal::GetCapturedStdout();
  // rfind from position 0 gives 0 only when the text starts with "musicdisk ".
  EXPECT_EQ(said.rfind("musicdisk ", 0), 0u) << said;
  EXPECT_NE(said.find("\nCopyright (C) 2"), std::string::npos) << said;
  EXPECT_NE(said.find("\nLicense MIT: <https://opensource.org/licenses/MIT>.\n"), std::string::npos) << said;
  EXPECT_NE(said.find("\nThere is NO WARRANTY, to the extent permitted by law.\n"), std::string::npos) << said;
}

}  // namespace
