// Window classes and windows of the program.
#include "app/windows.h"

#include "gfx/screen_state.h"
#include "skin/main_window.h"

// Set by createWindows and used as the main window's instance.
HINSTANCE instance = nullptr;
const char diskTitle[] = "Brask & Wendrel Quorvel #1";

namespace {

// registerWindowClasses and createWindows must use the same class names.
const char mainClassName[] = "braskwendrelquorvel";
const char viewClassName[] = "CGD3DWindow";

}  // namespace

LRESULT viewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Pointer positions in the view become skin coordinates by adding the view's offset: a click at
  // (10, 20) with the view at (64, 91) reaches mainWindowProc as (74, 111).
  if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN) {
    // Wraps at 16 bits, as the packed words do.
    WORD x = static_cast<WORD>(LOWORD(lParam) + viewX);
    WORD y = static_cast<WORD>(HIWORD(lParam) + viewY);
    lParam = MAKELPARAM(x, y);
  } else if (message == WM_DESTROY) {
    // The view's WM_DESTROY goes to the default procedure, so the main procedure never handles the
    // view's destruction as its own.
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return mainWindowProc(window, message, wParam, lParam);
}

void registerWindowClasses(HINSTANCE moduleInstance) {
  WNDCLASSEXA mainClass{};
  mainClass.cbSize = 48;
  mainClass.style = CS_HREDRAW | CS_VREDRAW;
  mainClass.lpfnWndProc = mainWindowProc;
  mainClass.hInstance = moduleInstance;
  mainClass.hIcon = LoadIconA(moduleInstance, MAKEINTRESOURCEA(107));
  mainClass.hIconSm = LoadIconA(moduleInstance, MAKEINTRESOURCEA(108));
  mainClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  mainClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOWFRAME + 1));
  mainClass.lpszClassName = mainClassName;
  RegisterClassExA(&mainClass);
  // In GDI mode no view window is made, so its class is not registered.
  if (gdiMode) return;

  WNDCLASSEXA viewClass{};
  viewClass.cbSize = 48;
  viewClass.style = CS_HREDRAW | CS_VREDRAW;
  viewClass.lpfnWndProc = viewWindowProc;
  viewClass.hInstance = GetModuleHandleA(nullptr);
  viewClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  viewClass.lpszClassName = viewClassName;
  RegisterClassExA(&viewClass);
}

std::int32_t createWindows(HINSTANCE moduleInstance, int showCommand) {
  instance = moduleInstance;
  RECT frame{0, 0, skinWidth, skinHeight};
  // The outer size for a skinWidth × skinHeight client area, used only to create the window before
  // its styles are replaced.
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  RECT desktop{0, 0, 0, 0};
  GetClientRect(GetDesktopWindow(), &desktop);

  // Centred on the desktop's client area.
  mainWindow = CreateWindowExA(0, mainClassName, diskTitle, WS_OVERLAPPEDWINDOW, desktop.right / 2 - skinWidth / 2,
                               desktop.bottom / 2 - skinHeight / 2, frame.right - frame.left,
                               frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (!mainWindow) return -1;
  // No frame of the system's: the skin's own picture is the whole window.
  SetWindowLongA(mainWindow, GWL_STYLE, static_cast<LONG>(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  // SetWindowLongA replaces the whole style, so the earlier WS_OVERLAPPEDWINDOW frame is gone from
  // here on.
  SetWindowLongA(mainWindow, GWL_EXSTYLE, static_cast<LONG>(WS_EX_LAYERED));
  InvalidateRect(mainWindow, nullptr, TRUE);
  // With the frame gone, the window is resized to exactly the skin's size.
  SetWindowPos(mainWindow, nullptr, 0, 0, skinWidth, skinHeight, SWP_NOZORDER | SWP_NOMOVE);
  ShowWindow(mainWindow, showCommand);
  UpdateWindow(mainWindow);
  DragAcceptFiles(mainWindow, TRUE);
  if (gdiMode) return 0;

  RECT skin;
  GetWindowRect(mainWindow, &skin);
  // Placed in screen coordinates at the skin window's top-left plus (viewX, viewY): with the skin
  // at (100, 100) and the values startMusicDisk sets, the view spans (164, 191) to (684, 436).
  RECT view{skin.left + viewX, skin.top + viewY, 0, 0};
  view.right = view.left + viewWidth;
  view.bottom = view.top + viewHeight;
  AdjustWindowRect(&view, WS_POPUP, FALSE);
  // A top-level popup with no owner; WS_EX_TOOLWINDOW keeps it off the taskbar.
  viewWindow = CreateWindowExA(WS_EX_TOOLWINDOW, viewClassName, "", WS_POPUP, view.left, view.top,
                               view.right - view.left, view.bottom - view.top, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  // On this failure the main window stays open.
  if (!viewWindow) return -1;
  // Files dropped on the view reach mainWindowProc through viewWindowProc.
  DragAcceptFiles(viewWindow, TRUE);
  ShowWindow(viewWindow, SW_SHOWNORMAL);
  return 0;
}
