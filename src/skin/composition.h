// The skin's picture: in GDI mode the whole composition (skin, title line,
// volume bar, window buttons, waving playlist, transport strip, repeat
// indicator, greetings scroller), then in both modes the push to the window.
#pragma once

#include "platform/win32.h"

// Composes the skin into the composition bitmap (GDI mode).
void composeSkin();

// Handler of WM_SKINREDRAW: 0, or -1 when the window could not show the picture.
LRESULT skinRedraw();
