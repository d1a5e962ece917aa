// Our own declarations of the sound-library calls the program makes, with
// their original names and values; implemented on libopenmpt, SDL2 audio and
// kissfft (sound_*.cpp). Every call is made from the program's one thread;
// mixing runs on an audio thread that never shows above this header.
//
// Manual:
// - BASS_Init(device, freq, flags, window, clsid): device 1 or -1 opens the
//   default output; when none can be opened the dummy driver plays in real
//   time instead (one line on stderr). Device 0 opens no output at all:
//   nothing advances until a test pumps the mixer (platform/testing.h).
// - BASS_MusicLoad reads a whole module file (regular files only, at most
//   64 MiB) or a memory block; any format the decoder knows, by content.
//   0 on failure, with BASS_ErrorGetCode telling why.
// - Positions and lengths are bytes of 16-bit stereo at the output rate.
//   The length is known only with BASS_MUSIC_PRESCAN (all ones otherwise);
//   a length the decoder cannot tell becomes ten minutes. With
//   BASS_MUSIC_LOOP the position keeps counting past the end, so a finished
//   tune reads position >= length until it is restarted.
// - BASS_ChannelGetData with BASS_DATA_FFT2048 fills 1024 floats, |X_k| * 2 /
//   2048 of the 2048 frames heard now (L + R, Hann window, before volume);
//   all zeros for a halted channel or an unknown handle.
// - An unknown or freed handle makes every call fail; the 64-bit queries then
//   return all ones.
#pragma once

#include <cstdint>

#include "platform/win32.h"

typedef std::uint64_t QWORD;
typedef DWORD HMUSIC;

#define BASS_MUSIC_LOOP 4u
#define BASS_MUSIC_RAMP 0x200u
#define BASS_MUSIC_PRESCAN 0x20000u

#define BASS_DATA_FFT2048 0x80000002u

// Error codes (BASS_ErrorGetCode)
#define BASS_OK 0
#define BASS_ERROR_MEM 1
#define BASS_ERROR_FILEOPEN 2
#define BASS_ERROR_DRIVER 3
#define BASS_ERROR_HANDLE 5
#define BASS_ERROR_FORMAT 6
#define BASS_ERROR_INIT 8
#define BASS_ERROR_ALREADY 14
#define BASS_ERROR_ILLPARAM 20
#define BASS_ERROR_DEVICE 23
#define BASS_ERROR_NOPLAY 24
#define BASS_ERROR_NOTAVAIL 37
#define BASS_ERROR_FILEFORM 41
#define BASS_ERROR_UNKNOWN -1

BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND window, const void* clsid);
BOOL BASS_Free();
int BASS_ErrorGetCode();

// mem FALSE: file is a path, read from offset for length bytes (0 = to the
// end). mem TRUE: file points at length bytes in memory. freq is ignored:
// musics play at the output rate.
HMUSIC BASS_MusicLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD flags, DWORD freq);
BOOL BASS_MusicFree(HMUSIC handle);

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelPause(DWORD handle);
BOOL BASS_ChannelStop(DWORD handle);
// freq -1 and pan -101 keep the current value; volume 0..100, -1 keeps it.
BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan);
// Any pointer may be null; nothing is written on failure.
BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan);
// Returns the bytes of channel data the FFT looked at, or all ones.
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
QWORD BASS_ChannelGetPosition(DWORD handle);
QWORD BASS_ChannelGetLength(DWORD handle);
