// Files and folders dropped on the skin or the 3D view.
#pragma once

#include "platform/win32.h"

// A new playlist from the drop when it holds a tune, whose first dropped tune
// plays as a move to it does; otherwise the disk goes on as it was, with one
// line on standard error. Frees the drop.
void takeDrop(HDROP drop);
