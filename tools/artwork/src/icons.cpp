// The program's icon at 16, 32 and 48 pixels: the device with a glowing
// screen. The small set leaves out the fine detail.
#include <cmath>

#include "art.h"
#include "shapes.h"

std::vector<Image> drawIcon(bool small) {
  std::vector<Image> out;
  for (int size : {16, 32, 48}) {
    cairo_surface_t* s = newSurface(size, size);
    cairo_t* cr = cairo_create(s);
    double k = size / 48.0;
    cairo_scale(cr, k, k);
    roundedRect(cr, 2, 6, 44, 36, 7);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 6, 0, 42);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.45, 0.5, 0.57);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.2, 0.23, 0.27);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    setRgb(cr, 0x07090c);
    cairo_set_line_width(cr, size == 16 ? 2.6 : 1.6);
    cairo_stroke(cr);
    roundedRect(cr, 7, 11, 34, 22, 3);
    cairo_pattern_t* glass = cairo_pattern_create_linear(7, 11, 41, 33);
    cairo_pattern_add_color_stop_rgb(glass, 0, 0.1, 0.25, 0.45);
    cairo_pattern_add_color_stop_rgb(glass, 1, 0.02, 0.05, 0.12);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    // A sine of light across the screen, and a cube in the fuller sets.
    cairo_set_line_width(cr, size == 16 ? 3.2 : 2.2);
    for (int i = 0; i <= 34; ++i) {
      double x = 7 + i, y = 22 + 6 * std::sin(i / 34.0 * 2 * M_PI);
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    setRgb(cr, 0x60f0c0);
    cairo_stroke(cr);
    if (!small && size > 16) {
      cairo_set_line_width(cr, 1.2);
      cairo_rectangle(cr, 26, 14, 8, 8);
      cairo_move_to(cr, 26, 14);
      cairo_line_to(cr, 29, 12);
      cairo_line_to(cr, 37, 12);
      cairo_line_to(cr, 34, 14);
      cairo_move_to(cr, 37, 12);
      cairo_line_to(cr, 37, 20);
      cairo_line_to(cr, 34, 22);
      setRgb(cr, 0xf0f4ff, 0.9);
      cairo_stroke(cr);
    }
    // The volume slot under the screen.
    cairo_rectangle(cr, 12, 36, 24, 3);
    setRgb(cr, 0x05070a);
    cairo_fill(cr);
    cairo_rectangle(cr, 12, 36, 14, 3);
    setRgb(cr, 0xf0b040);
    cairo_fill(cr);
    cairo_destroy(cr);
    out.push_back(imageFrom(s));
    cairo_surface_destroy(s);
  }
  return out;
}
