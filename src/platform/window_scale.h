// How the windows' own units map onto screen pixels at an integer scale, and
// which scale the desktop asks for. Pure arithmetic: the window stand-in holds
// the one mapping in force and applies it.
#pragma once

#include "platform/desktop_scale.h"

struct CGWindowScale {
  int factor = 1;
  // The screen position's remainder modulo the factor, kept from the last
  // position the desktop reported, so that a window placed in window units
  // lands on the very screen pixel its neighbour's offset asks for.
  int remainderX = 0, remainderY = 0;
};

// Rounds towards minus infinity, so that negative positions keep a remainder
// in 0 … factor − 1 like positive ones.
int scaleDown(int screen, int factor);

// A desktop position in screen pixels from one in window units, and back;
// reading a screen position takes its remainder as the one in force.
void screenFromWindowUnits(const CGWindowScale& scale, int x, int y, int* screenX, int* screenY);
void windowUnitsFromScreen(CGWindowScale& scale, int screenX, int screenY, int* x, int* y);

// The scale the desktop asks for: GDK_SCALE when it is a whole number of at
// least 1, else Xft.dpi / 96 rounded down (xftDpi 0 when unset); never larger
// than a width × height pixels screen holds a fitWidth × fitHeight window at,
// nor than desktopScaleMax; 1 when nothing is set.
int automaticScale(const char* gdkScale, int xftDpi, int screenWidth, int screenHeight, int fitWidth,
                   int fitHeight);
