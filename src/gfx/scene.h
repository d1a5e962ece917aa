// The scene set-up: every surface the frames draw with, built in a fixed
// order; in GDI mode only the GDI surfaces and the fonts. The Direct3D device
// and its resources come with the 3D view.
#pragma once

#include <cstdint>

// 0 when the Direct3D device is made, -1 when it cannot be.
std::int32_t createDevice();
// 0, or -1 when an image, a surface or the first picture on screen fails.
std::int32_t setUpScene();
// Releases the Direct3D resources the set-up made (before a reset, at shutdown).
void releaseDeviceResources();
