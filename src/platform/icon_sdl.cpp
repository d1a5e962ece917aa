// Window icons: the program's icon resources as SDL surfaces.
#include "platform/window_internal.h"

SDL_Surface* windowIconSurface(HICON) { return nullptr; }
