// Building the list of the six effects for the scene set-up.
#pragma once

#include "platform/d3d9.h"

// Empties the list, then creates the six effects in their fixed order, lending
// the shared cube to the first two. 0 on success; -1 when an effect cannot be
// allocated or a buffer of its own cannot be made, and the list is left empty
// so that no null or half-built entry is ever called.
int createEffects(IDirect3DVertexBuffer9* cubeVB, IDirect3DIndexBuffer9* cubeIB);
