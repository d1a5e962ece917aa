// The one 3D device of the process, made by the device set-up and read by
// everything that draws in 3D mode (the frame, the text drawers, the effects).
#pragma once

#include "platform/d3d9.h"

// Null in 2D mode and until the device is created.
extern IDirect3DDevice9* device;
