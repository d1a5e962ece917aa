// Window units and screen pixels at scales 1 to 3, and the scale the desktop asks for.
#include <gtest/gtest.h>

#include "platform/window_scale.h"

namespace {

// A screen position read in window units keeps its remainder, so that a
// neighbour placed at an offset in window units lands on the screen pixel
// the offset asks for, negative positions included.
TEST(WindowScale, ScreenPositionsKeepTheirRemainder) {
  struct Case {
    int factor, screen, units, remainder;
  } cases[] = {
      {1, 0, 0, 0},    {1, 101, 101, 0},  {1, -7, -7, 0},    {2, 0, 0, 0},    {2, 100, 50, 0},
      {2, 101, 50, 1}, {2, -1, -1, 1},    {2, -2, -1, 0},    {2, -101, -51, 1}, {3, 7, 2, 1},
      {3, 8, 2, 2},    {3, -1, -1, 2},    {3, -3, -1, 0},    {3, -4, -2, 2},  {3, -640, -214, 2},
  };
  for (const Case& c : cases) {
    CGWindowScale scale;
    scale.factor = c.factor;
    int x = 0, y = 0;
    windowUnitsFromScreen(scale, c.screen, c.screen - c.factor, &x, &y);
    EXPECT_EQ(x, c.units) << c.factor << " " << c.screen;
    EXPECT_EQ(y, c.units - 1) << c.factor << " " << c.screen;
    EXPECT_EQ(scale.remainderX, c.remainder) << c.factor << " " << c.screen;
    EXPECT_EQ(scale.remainderY, c.remainder) << c.factor << " " << c.screen;
    // Back to the same pixel, and an offset in window units moves by whole blocks.
    int sx = 0, sy = 0;
    screenFromWindowUnits(scale, x, y, &sx, &sy);
    EXPECT_EQ(sx, c.screen);
    EXPECT_EQ(sy, c.screen - c.factor);
    screenFromWindowUnits(scale, x + 64, y + 91, &sx, &sy);
    EXPECT_EQ(sx, c.screen + 64 * c.factor) << c.factor << " " << c.screen;
    EXPECT_EQ(sy, c.screen - c.factor + 91 * c.factor) << c.factor << " " << c.screen;
    EXPECT_EQ(scaleDown(c.screen, c.factor), c.units);
  }
}

TEST(WindowScale, TheDesktopsOwnScale) {
  struct Case {
    const char* gdkScale;
    int xftDpi, width, height, expected;
  } cases[] = {
      {nullptr, 0, 3840, 2160, 1},   // nothing set
      {"2", 0, 3840, 2160, 2},       // GDK_SCALE first
      {"2", 288, 3840, 2160, 2},     // … even when Xft.dpi says otherwise
      {nullptr, 192, 3840, 2160, 2}, // Xft.dpi / 96
      {nullptr, 191, 3840, 2160, 1}, // rounded down
      {nullptr, 288, 3840, 2160, 3},
      {nullptr, 96, 3840, 2160, 1},
      {"3", 0, 1600, 1200, 2},       // no larger than the screen holds
      {"2", 0, 1279, 1200, 1},
      {"2", 0, 1280, 960, 2},
      {"9", 0, 8000, 8000, 4},       // at most 4
      {"", 192, 3840, 2160, 2},      // an empty, broken or zero GDK_SCALE counts as unset
      {"2x", 192, 3840, 2160, 2},
      {"abc", 0, 3840, 2160, 1},
      {"0", 0, 3840, 2160, 1},
      {"-2", 288, 3840, 2160, 3},
      {"99999999999999999999", 0, 3840, 2160, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(automaticScale(c.gdkScale, c.xftDpi, c.width, c.height, 640, 480), c.expected)
        << (c.gdkScale ? c.gdkScale : "(unset)") << " " << c.xftDpi << " " << c.width << "x" << c.height;
  // What must fit is the caller's window, not a size of the layer's own.
  EXPECT_EQ(automaticScale("3", 0, 1600, 1200, 400, 300), 3);
  EXPECT_EQ(automaticScale("3", 0, 1600, 1200, 801, 300), 1);
}

}  // namespace
