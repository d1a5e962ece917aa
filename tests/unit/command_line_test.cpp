// Reading the command line: options in any place, sources taken whole, the first bad option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

TEST(CommandLine, ReadsOptionsAndSourcesAsTheShellGaveThem) {
  struct Case {
    std::vector<const char*> args;  // after the program's name
    bool gdi, help, version;
    const char* unknown;  // nullptr when every option is known
    std::vector<std::string> sources;
  } cases[] = {
      {{}, false, false, false, nullptr, {}},
      {{"--forcegdi"}, true, false, false, nullptr, {}},
      {{"a.mod", "--forcegdi", "b.xm"}, true, false, false, nullptr, {"a.mod", "b.xm"}},
      {{"--forcegdi", "--forcegdi"}, true, false, false, nullptr, {}},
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
    std::vector<const char*> argv{"musicdisk"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string where = "case starting with '" + std::string(c.args.empty() ? "" : c.args[0]) + "'";
    CGCommandLine line;
    EXPECT_EQ(readCommandLine(static_cast<int>(argv.size()), argv.data(), line), c.unknown ? -1 : 0) << where;
    EXPECT_EQ(line.forceGdi, c.gdi) << where;
    EXPECT_EQ(line.help, c.help) << where;
    EXPECT_EQ(line.version, c.version) << where;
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
    std::string where = "case of " + std::to_string(c.args.size()) + " arguments, '" +
                        std::string(c.args.empty() ? "" : c.args.back()) + "' last";
    CGCommandLine line;
    EXPECT_EQ(readCommandLine(static_cast<int>(argv.size()), argv.data(), line), c.bad ? -1 : 0) << where;
    EXPECT_EQ(line.scale, c.scale) << where;
    EXPECT_EQ(std::string(line.badScale ? line.badScale : "(none)"), std::string(c.bad ? c.bad : "(none)")) << where;
    EXPECT_EQ(line.unknownOption, nullptr) << where;
    std::vector<std::string> sources;
    for (int i = 0; i < line.sources.count; ++i) sources.push_back(line.sources[i]);
    EXPECT_EQ(sources, c.sources) << where;
  }
}

}  // namespace
