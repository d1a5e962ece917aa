// Window units and screen pixels at an integer scale; the desktop's own scale.
#include "platform/window_scale.h"

#include <cerrno>
#include <cstdlib>

int scaleDown(int screen, int factor) {
  int q = screen / factor;
  // C++ division truncates towards zero, so an inexact negative quotient is one too high: screen
  // −5 at factor 2 gives q −2, returned as −3.
  return (screen % factor != 0 && screen < 0) ? q - 1 : q;
}

void screenFromWindowUnits(const CGWindowScale& scale, int x, int y, int* screenX, int* screenY) {
  *screenX = x * scale.factor + scale.remainderX;
  *screenY = y * scale.factor + scale.remainderY;
}

void windowUnitsFromScreen(CGWindowScale& scale, int screenX, int screenY, int* x, int* y) {
  *x = scaleDown(screenX, scale.factor);
  *y = scaleDown(screenY, scale.factor);
  // Keeps what the division dropped, 0 to factor − 1, so screenFromWindowUnits returns screenX
  // exactly: 7 at factor 2 gives 3, remainder 1.
  scale.remainderX = screenX - *x * scale.factor;
  scale.remainderY = screenY - *y * scale.factor;
}

int automaticScale(const char* gdkScale, int xftDpi, int screenWidth, int screenHeight, int fitWidth,
                   int fitHeight) {
  int wanted = 0;
  if (gdkScale && *gdkScale) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(gdkScale, &end, 10);
    // Rejects trailing characters, overflow and values below 1; larger values are capped at
    // desktopScaleMax.
    if (errno == 0 && *end == 0 && n >= 1) wanted = n > desktopScaleMax ? desktopScaleMax : static_cast<int>(n);
  }
  // Only when GDK_SCALE gave nothing: Xft.dpi 192 gives 2, 150 gives 1.
  if (wanted == 0 && xftDpi > 0) wanted = xftDpi / 96;
  if (wanted < 1) return 1;
  if (wanted > desktopScaleMax) wanted = desktopScaleMax;
  while (wanted > 1 && (fitWidth * wanted > screenWidth || fitHeight * wanted > screenHeight)) --wanted;
  // After the step-down loop: wanted 3 with fitWidth 800 on a 1920-wide screen becomes 2.
  return wanted;
}
