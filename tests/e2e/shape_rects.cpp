// Prints the rectangles of a window's bounding shape (X SHAPE extension), one
// "x y width height" a line, so that tests can compare outlines exactly.
// Usage: shape_rects WINDOW-ID
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shape_rects WINDOW-ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "shape_rects: no display\n");
    return 1;
  }
  int eventBase, errorBase;
  if (!XShapeQueryExtension(display, &eventBase, &errorBase)) {
    std::fprintf(stderr, "shape_rects: no SHAPE extension\n");
    return 1;
  }
  Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
  for (int i = 0; i < count; ++i) std::printf("%d %d %u %u\n", rects[i].x, rects[i].y, rects[i].width, rects[i].height);
  if (rects) XFree(rects);
  XCloseDisplay(display);
  return 0;
}
