// Outlines shared by the skin and its mask.
#include "shapes.h"

#include <cmath>

// Four quarter arcs run clockwise from the top-right corner; new_sub_path keeps the first arc from
// joining the current point with a line, and close_path adds the left edge. The radius must not
// exceed half of w or h, or the arcs overlap.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The body covers x 8 to 626 and y 10 to 464.
void bodyPath(cairo_t* cr) { roundedRect(cr, 8, 10, 618, 454, 26); }

// Inside the 520 × 245 screen area, a little smaller, so the bezel's lip and
// its rounded corners reach into the view window.
void glassPath(cairo_t* cr) { roundedRect(cr, 66, 93, 516, 241, 9); }

// The cable's endpoints at (130, 64) and (28, 168) are where skin.cpp places its jacks.
void cablePath(cairo_t* cr) {
  cairo_move_to(cr, 130, 64);
  cairo_curve_to(cr, 108, 108, 62, 92, 28, 168);
}

void setRgb(cairo_t* cr, int rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                        (rgb & 255) / 255.0, alpha);
}

// Each pass averages 2 × radius + 1 taps, first along rows into t, then along columns back into a.
// Taps past the edge add nothing but the divisor stays fixed, so coverage fades near borders: with
// radius 5, an edge pixel sums at most 6 of 11 taps.
void blurCoverage(std::vector<double>& a, int w, int h, int radius) {
  std::vector<double> t(a.size());
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double s = 0;
        for (int k = -radius; k <= radius; ++k) {
          int xx = x + k;
          if (xx >= 0 && xx < w) s += a[static_cast<size_t>(y) * w + xx];
        }
        t[static_cast<size_t>(y) * w + x] = s / (2 * radius + 1);
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double s = 0;
        for (int k = -radius; k <= radius; ++k) {
          int yy = y + k;
          if (yy >= 0 && yy < h) s += t[static_cast<size_t>(yy) * w + x];
        }
        a[static_cast<size_t>(y) * w + x] = s / (2 * radius + 1);
      }
  }
}
