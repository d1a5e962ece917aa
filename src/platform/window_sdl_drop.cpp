// Files dropped on windows, on SDL2: its drop events gathered into one
// WM_DROPFILES for the window they fell on.
#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/window_sdl_internal.h"

struct HDROP__ {
  std::vector<std::string> files;
};

namespace {

// The drop being gathered, between SDL_DROPBEGIN and SDL_DROPCOMPLETE.
HDROP gathering = nullptr;

}  // namespace

void translateDrop(const SDL_DropEvent& e) {
  switch (e.type) {
    case SDL_DROPBEGIN:
      delete gathering;
      gathering = new HDROP__;
      break;
    case SDL_DROPFILE:
      if (!gathering) gathering = new HDROP__;
      if (e.file) gathering->files.emplace_back(e.file);
      SDL_free(e.file);
      break;
    case SDL_DROPTEXT:
      SDL_free(e.file);
      break;
    case SDL_DROPCOMPLETE: {
      // A drop that names no window (some systems' docks) is the first window's.
      HWND window = e.windowID ? windowOfSdl(e.windowID) : (liveWindows.empty() ? nullptr : liveWindows.front());
      if (gathering && !gathering->files.empty() && window && window->acceptsFiles) {
        queueInput(window, WM_DROPFILES, reinterpret_cast<WPARAM>(gathering), 0);
        gathering = nullptr;
      }
      delete gathering;
      gathering = nullptr;
      break;
    }
    default:
      break;
  }
}

void DragAcceptFiles(HWND window, BOOL accept) {
  if (isLive(window)) window->acceptsFiles = accept != FALSE;
}

UINT DragQueryFileA(HDROP drop, UINT index, char* file, UINT size) {
  if (!drop) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(drop->files.size());
  if (index >= drop->files.size()) return 0;
  const std::string& name = drop->files[index];
  UINT length = static_cast<UINT>(name.size());
  if (file && size > length) std::memcpy(file, name.c_str(), static_cast<size_t>(length) + 1);
  return length;
}

void DragFinish(HDROP drop) { delete drop; }
