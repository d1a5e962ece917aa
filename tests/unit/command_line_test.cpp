#include <gtest/gtest.h>

#include "app/entry.h"
#include "app/shell_state.h"

namespace {

TEST(CommandLine, ForceGdiIsAnExactBlankSeparatedToken) {
  struct Case {
    const char* line;
    bool gdi;
  } cases[] = {
      {"--forcegdi", true},
      {"x --forcegdi y", true},
      {"--forcegdi --forcegdi", true},
      {"  --forcegdi ", true},
      {"", false},
      {"--FORCEGDI", false},
      {"--forcegdix", false},
      {"\"--forcegdi\"", false},
      {"x\t--forcegdi", false},
  };
  for (const Case& c : cases) {
    gdiMode = false;
    scanCommandLine(CGString::fromText(-1, c.line));
    EXPECT_EQ(gdiMode, c.gdi) << '"' << c.line << '"';
  }
  gdiMode = false;
}

}  // namespace
