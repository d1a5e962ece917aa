// The scale the program's windows are shown at on a dense screen: every one
// of their pixels becomes an N × N block of screen pixels. Everything the
// program sees (positions, sizes, the pointer) stays in its own units.
#pragma once

constexpr int desktopScaleMax = 4;

// Asks for scale N (1 … desktopScaleMax) before the first window is made, or
// 0 for the desktop's own setting (GDK_SCALE, else Xft.dpi / 96), as far as
// the screen holds a window of fitWidth × fitHeight (the largest the program
// makes). Without a call the scale is 1.
void setDesktopScale(int scale, int fitWidth, int fitHeight);

// The scale in force: the one asked for, or, for 0, the desktop's once video
// has started.
int desktopScale();
