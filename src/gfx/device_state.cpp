// Storage of the process-wide device pointer.
#include "gfx/device_state.h"

IDirect3DDevice9* device = nullptr;
