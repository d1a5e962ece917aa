// The fixed-function device on OpenGL 2.1 (compatibility) through SDL2.
#include "platform/d3d9.h"
#include "platform/device_gl.h"

static CGSdlWindowLookup windowLookup = nullptr;

void d3dSetWindowLookup(CGSdlWindowLookup lookup) { windowLookup = lookup; }

IDirect3D9* Direct3DCreate9(UINT) { return nullptr; }

#include "platform/testing.h"

void testingLoseDevice(IDirect3DDevice9*) {}
void testingRegainDevice(IDirect3DDevice9*) {}
bool testingReadBackBuffer(IDirect3DDevice9*, unsigned char*) { return false; }
bool testingReadStencil(IDirect3DDevice9*, unsigned char*) { return false; }
void testingKeepPresentedFrames(IDirect3DDevice9*, bool) {}
bool testingLastPresented(IDirect3DDevice9*, unsigned char*) { return false; }
