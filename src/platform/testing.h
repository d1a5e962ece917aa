// Hooks that tests use to steer the platform layer; the program never calls them.
#pragma once

#include <cstdint>

// Replaces the high-resolution counter by a fixed value (ticks at
// `frequency` per second) until testingRestoreCounter().
void testingSetCounter(std::int64_t frequency, std::int64_t ticks);
void testingRestoreCounter();

// Makes GetTickCount return `milliseconds` until testingRestoreTickCount().
void testingSetTickCount(std::uint32_t milliseconds);
void testingRestoreTickCount();

// Makes the next folder listings fail after `entries` names with a read error
// other than the end of the listing; a negative value switches this off.
void testingFailListingAfter(int entries);
// Makes listings of every folder with this last name fail at once with
// ERROR_ACCESS_DENIED, as an unreadable folder does for anyone but root;
// null switches this off.
void testingDenyListingOf(const char* folderName);

// ---- 3D device (device_gl.cpp) ----
class IDirect3DDevice9;

// Drives the device through a loss as a display change would: after
// testingLoseDevice, TestCooperativeLevel reports D3DERR_DEVICELOST, draws do
// nothing and Present fails; after testingRegainDevice it reports
// D3DERR_DEVICENOTRESET until a Reset succeeds.
void testingLoseDevice(IDirect3DDevice9* device);
void testingRegainDevice(IDirect3DDevice9* device);
// The same, but as if the GL context itself were lost (a GPU reset): the
// successful Reset makes a new context and uploads the managed textures again.
void testingLoseContext(IDirect3DDevice9* device);

// Copies the back buffer as it stands (call before Present), top row first,
// 4 bytes per pixel in the order blue, green, red, alpha. `pixels` holds
// width × height × 4 bytes of the back buffer's size. Returns false when the
// device cannot read (a fake, or lost).
bool testingReadBackBuffer(IDirect3DDevice9* device, unsigned char* pixels);

// Copies the stencil buffer the same way, one byte per pixel.
bool testingReadStencil(IDirect3DDevice9* device, unsigned char* values);

// When on, every Present keeps a copy of the picture it shows, which
// testingLastPresented (same layout as testingReadBackBuffer) returns.
void testingKeepPresentedFrames(IDirect3DDevice9* device, bool keep);
bool testingLastPresented(IDirect3DDevice9* device, unsigned char* pixels);
// What the device's GL window shows (its top-left picture-sized corner), in
// the layout of testingReadBackBuffer; false when the device does not present
// into a GL window.
bool testingReadWindow(IDirect3DDevice9* device, unsigned char* pixels);
// Whether the last picture reached the GL window through its surface rather than a GL copy.
bool testingShownThroughSurface(IDirect3DDevice9* device);

// SDL unloads the GL libraries when video stops, and LeakSanitizer cannot name
// the library of a leak once it is unloaded, so suppressions by library name
// miss Mesa's own leaks. Call this once a device exists: every library loaded
// so far then stays for the rest of the process.
void testingKeepGlLibrariesLoaded();

// What one GL draw of the device did, for measuring where a frame's cost lies.
class IDirect3DBaseTexture9;
struct CGDrawRecord {
  IDirect3DBaseTexture9* texture;  // on stage 0, or null
  bool preTransformed;
  bool blended;
  unsigned stencilFunc;            // the D3DCMP_ value while the stencil test is on, else 0
  unsigned vertices;
  unsigned stateChanges;           // state the program changed since the previous GL draw
  unsigned uploads;                // textures uploaded since the previous GL draw
  std::uint64_t samples;           // pixels that passed every test and were written
};
// While an observer is set, every GL draw is counted with an occlusion query
// (which waits for the rasteriser: for measuring only) and reported to it.
void testingObserveDraws(IDirect3DDevice9* device, void (*observer)(const CGDrawRecord& record));

// Makes GetDeviceCaps report `caps` as TextureFilterCaps, until restored.
void testingSetTextureFilterCaps(std::uint32_t caps);
void testingRestoreTextureFilterCaps();

// ---- windows and GDI (window_sdl*.cpp) ----
struct HWND__;
// Windows live on SDL's "dummy" video driver: no display needed. Call before
// the first window service.
void testingUseHeadlessVideo();
// Replaces the message box; null restores the real dialog.
void testingSetMessageBoxHook(int (*hook)(HWND__* owner, const char* text, const char* caption, unsigned type));
// Makes every UpdateLayeredWindow fail while set.
void testingFailLayeredUpdates(bool fail);
// Destroys every window without telling its procedure, forgets the classes,
// empties the queues, takes back a posted quit and stops SDL's video.
void testingResetWindows();

// ---- sound (sound_openmpt.cpp) ----
// Sound stand-in. With BASS_Init(0, ...) no output device runs: the mixer
// advances only when a test pumps it here, on any thread, exactly as the
// audio callback would (`frames` stereo 16-bit frames into `out`).
void testingRenderAudio(std::int16_t* out, int frames);
// The device frame at which a music's first frame since its last restart
// was handed out, or -1 while it has not started (or the handle is unknown).
std::int64_t testingChannelStartFrame(std::uint32_t handle);

// ---- desktop media controls (desktop_media.cpp) ----
struct CGDesktopCommand;
struct CGNowPlaying;
// While on, desktopMediaOpen joins no session: it succeeds at once, and the
// commands come from testingDesktopReceive instead of the desktop.
void testingUseNullDesktop(bool on);
// As if the desktop had sent `command`; false when the queue is full or the
// null service is not open.
bool testingDesktopReceive(const CGDesktopCommand& command);
// The state as last published (strings valid until the next publish); false
// before the first publish.
bool testingDesktopPublished(CGNowPlaying* state);
// The parts announced as changed since the last call (desktopChanged* bits).
std::uint32_t testingDesktopTakeAnnounced();
