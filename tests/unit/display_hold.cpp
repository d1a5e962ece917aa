// The unit tests start and stop SDL's video many times in one process (each
// device of a test's own, each window reset), and so drop their only link to
// the X server and open another at once. An X server that resets when its
// last client leaves, as Xvfb does when xvfb-run starts it, drops a client
// that connects during that reset: SDL then finds "x11 not available" and the
// test fails as if there were no display. One connection held for the whole
// process keeps the server from resetting under the tests, as a desktop
// session's own connection does for the program.
#include <X11/Xlib.h>

#include <cstdlib>

namespace {

struct DisplayHold {
  Display* display = nullptr;
  DisplayHold() {
    if (std::getenv("DISPLAY")) display = XOpenDisplay(nullptr);
  }
  ~DisplayHold() {
    if (display) XCloseDisplay(display);
  }
};

const DisplayHold hold;

}  // namespace
