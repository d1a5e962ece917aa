// The control strips: transport buttons and repeat toggle (light and dark
// halves on pure white), the window buttons and the volume bar.
#include <cmath>
#include <string>

#include "art.h"
#include "shapes.h"

namespace {

// Three 0xRRGGBB colours: the body gradient's top and bottom rows and the 1-pixel outline.
struct Tone {
  int top, bottom, outline;
};
// Light: silver bodies. Dark: amber, as if lit. No colour reaches red 255,
// which the 3D mode would take for background.
const Tone lightTone = {0xf4f6f8, 0xaab4c4, 0x141820};
const Tone darkTone = {0xf0b040, 0xc05810, 0x201008};

// Blends channel by channel and rounds each channel, so t = 0 gives a and t = 1 gives b;
// mix(0x000000, 0xff00ff, 0.5) rounds 127.5 to 128 and gives 0x800080.
int mix(int a, int b, double t) {
  int r = static_cast<int>(std::lround(((a >> 16) & 255) * (1 - t) + ((b >> 16) & 255) * t));
  int g = static_cast<int>(std::lround(((a >> 8) & 255) * (1 - t) + ((b >> 8) & 255) * t));
  int bl = static_cast<int>(std::lround((a & 255) * (1 - t) + (b & 255) * t));
  return (r << 16) | (g << 8) | bl;
}

// Writes one opaque pixel; set() drops coordinates outside the image.
void put(Image& im, int x, int y, int rgb) {
  im.set(x, y, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255);
}

// A small icon: body rows shaded top to bottom, ringed by a 1-pixel outline,
// inside a 9-row cell whose background stays white.
void icon(Image& im, int x0, int y0, int cellWidth, const std::vector<std::string>& rows,
          const Tone& tone) {
  // Centres the icon in its cell: a 7 × 7 icon in a 14-wide cell starts 3 columns and 1 row in, so
  // its outline spans columns 2 to 10.
  int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  int ox = x0 + (cellWidth - w) / 2, oy = y0 + (9 - h) / 2;
  auto ink = [&](int i, int j) {
    return i >= 0 && j >= 0 && j < h && i < w && rows[j][i] == '#';
  };
  // The loops run one pixel past each side so the outline ring around the ink is reached.
  for (int j = -1; j <= h; ++j)
    for (int i = -1; i <= w; ++i) {
      if (ink(i, j)) {
        // Rows shade from top colour (first row) to bottom colour (last row); a one-row icon takes
        // the top colour.
        put(im, ox + i, oy + j, mix(tone.top, tone.bottom, h > 1 ? j / (h - 1.0) : 0));
        continue;
      }
      bool edge = false;
      for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) edge = edge || ink(i + di, j + dj);
      if (edge) put(im, ox + i, oy + j, tone.outline);
    }
}

// One bitmap per 14-pixel transport cell, a string per row, '#' inked.
const std::vector<std::string> transportIcons[5] = {
    {"##....#", "##...##", "##..###", "##.####", "##..###", "##...##", "##....#"},
    {"######", "######", "######", "######", "######", "######"},
    {"##..##", "##..##", "##..##", "##..##", "##..##", "##..##", "##..##"},
    {"#.....", "###...", "#####.", "######", "#####.", "###...", "#....."},
    {"#....##", "##...##", "###..##", "####.##", "###..##", "##...##", "#....##"},
};

const std::vector<std::string> repeatIcon = {"#####.", "#....#", "#....#", "#####.",
                                             "#..#..", "#...#.", "#....#"};

// Opaque white everywhere, so pixels icon() leaves alone end up white.
void whiteBackground(Image& im) {
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) im.set(x, y, 255, 255, 255, 255);
}

// A key cap with a bevel lit from the top left.
void cap(cairo_t* cr, double x, double y, double w, double h, bool hot) {
  // A near-black rim half a pixel outside the cap, then the body gradient over it, brighter when
  // hot.
  roundedRect(cr, x - 0.5, y - 0.5, w + 1, h + 1, 4);
  setRgb(cr, 0x05070a, 0.95);
  cairo_fill(cr);
  roundedRect(cr, x, y, w, h, 3.5);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  if (hot) {
    cairo_pattern_add_color_stop_rgb(p, 0, 0.56, 0.6, 0.66);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.3, 0.33, 0.38);
  } else {
    cairo_pattern_add_color_stop_rgb(p, 0, 0.42, 0.46, 0.52);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.22, 0.25, 0.29);
  }
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, x + 1.5, y + h - 3);
  cairo_line_to(cr, x + 1.5, y + 3);
  // The arc from angle π to 1.5π rounds the corner joining the left and top highlight strokes.
  cairo_arc(cr, x + 3.5, y + 3.5, 2, M_PI, 1.5 * M_PI);
  cairo_line_to(cr, x + w - 3, y + 1.5);
  setRgb(cr, 0xffffff, hot ? 0.55 : 0.4);
  cairo_stroke(cr);
  cairo_move_to(cr, x + 3, y + h - 0.5);
  cairo_line_to(cr, x + w - 3, y + h - 0.5);
  setRgb(cr, 0x000000, 0.5);
  cairo_stroke(cr);
}

void glyphGlow(cairo_t* cr, double cx, double cy, int rgb) {
  // A round glow of radius 9 fading from 55% opacity at the centre to none at the edge.
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, 9);
  double r = ((rgb >> 16) & 255) / 255.0, gg = ((rgb >> 8) & 255) / 255.0, b = (rgb & 255) / 255.0;
  cairo_pattern_add_color_stop_rgba(g, 0, r, gg, b, 0.55);
  cairo_pattern_add_color_stop_rgba(g, 1, r, gg, b, 0);
  cairo_arc(cr, cx, cy, 9, 0, 2 * M_PI);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

}  // namespace

// Five 14-pixel cells side by side: light icons in rows 0–8, dark ones in rows 9–17.
Image drawTransport() {
  Image im(70, 18);
  whiteBackground(im);
  for (int b = 0; b < 5; ++b) {
    icon(im, 14 * b, 0, 14, transportIcons[b], lightTone);
    icon(im, 14 * b, 9, 14, transportIcons[b], darkTone);
  }
  return im;
}

Image drawRepeat() {
  Image im(20, 18);
  whiteBackground(im);
  // Only the right 10-pixel column gets the icon; columns 0–9 stay white.
  icon(im, 10, 0, 10, repeatIcon, lightTone);
  icon(im, 10, 9, 10, repeatIcon, darkTone);
  return im;
}

Image drawWindowButtons(const Image& skin) {
  // The skin behind the buttons, stacked twice: rows 0–27 for the plain state, 28–55 for the hot
  // one.
  Image base = skin.crop(buttonsX, buttonsY, 40, 28);
  Image strip(40, 56);
  strip.paste(base, 0, 0);
  strip.paste(base, 0, 28);
  cairo_surface_t* s = surfaceFrom(strip);
  cairo_t* cr = cairo_create(s);
  for (int hot = 0; hot < 2; ++hot) {
    double y = 28.0 * hot;
    cap(cr, 1, y + 2, 16, 24, hot);
    // Minimise is 16 wide at x = 1 and close is 18.5 wide at x = 19.5; close's centre, 19.5 + 18.5
    // / 2 = 28.75, is where its glow sits.
    cap(cr, 19.5, y + 2, 18.5, 24, hot);
    int ink = hot ? 0xffc860 : 0xc8d0dc;
    if (hot) {
      glyphGlow(cr, 9, y + 18.5, 0xffa030);
      glyphGlow(cr, 28.75, y + 14, 0xff6030);
      ink = 0xffd070;
    }
    // Minimise: a bar low in the cap. Close: a cross.
    cairo_rectangle(cr, 5, y + 18, 8, 2);
    // The shadow bar goes one pixel below the ink bar and is drawn first, so the ink covers its
    // top.
    setRgb(cr, 0x000000, 0.6);
    cairo_fill(cr);
    cairo_rectangle(cr, 5, y + 17, 8, 2);
    setRgb(cr, ink);
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    // Pass 0 draws the cross shifted 0.8 pixels down and right in translucent black as a shadow;
    // pass 1 draws it in place in colour.
    for (int pass = 0; pass < 2; ++pass) {
      double d = pass == 0 ? 0.8 : 0;
      cairo_set_line_width(cr, 2);
      cairo_move_to(cr, 25.5 + d, y + 10.5 + d);
      cairo_line_to(cr, 32 + d, y + 17 + d);
      cairo_move_to(cr, 32 + d, y + 10.5 + d);
      cairo_line_to(cr, 25.5 + d, y + 17 + d);
      if (pass == 0)
        setRgb(cr, 0x000000, 0.6);
      else
        setRgb(cr, hot ? 0xff9a70 : ink);
      cairo_stroke(cr);
    }
  }
  cairo_destroy(cr);
  Image out = imageFrom(s);
  cairo_surface_destroy(s);
  // Every pixel is made opaque, whatever alpha the skin crop or the drawing left.
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.at(x, y)[3] = 255;
  return out;
}

Image drawVolume(const Image& skin) {
  const int w = 209;
  // Two 25-row halves of the skin behind the bar: rows 0–24 for the empty state, 25–49 for the
  // full one.
  Image base = skin.crop(volumeX, volumeY, w, 25);
  Image strip(w, 50);
  strip.paste(base, 0, 0);
  strip.paste(base, 0, 25);
  cairo_surface_t* s = surfaceFrom(strip);
  cairo_t* cr = cairo_create(s);
  for (int full = 0; full < 2; ++full) {
    double y = 25.0 * full;
    // The slot: a dark channel sunk into the metal.
    roundedRect(cr, 0.5, y + 1.5, w - 1, 21, 5);
    setRgb(cr, 0x000000, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    roundedRect(cr, 1, y + 2, w - 2, 20, 4.5);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y + 2, 0, y + 22);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.02, 0.025, 0.035);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.07, 0.08, 0.1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_move_to(cr, 5, y + 22.5);
    cairo_line_to(cr, w - 5, y + 22.5);
    setRgb(cr, 0xa8b4c4, 0.35);
    cairo_stroke(cr);
    // Segments, 6 pixels apart, cool green to warm red along the bar.
    for (int k = 0; k < 34; ++k) {
      // Segments sit at x = 5 + 6k; the last, k = 33, starts at 203 and its 4-pixel bar ends at
      // 207, inside the 209-pixel width.
      double x = 5 + k * 6;
      double t = k / 33.0;
      // Green to yellow over the first 60% of the bar, then yellow to red; k = 20 gives t ≈ 0.606
      // and so takes the second ramp at (0.606 − 0.6) / 0.4 ≈ 0.015.
      int lit = t < 0.6 ? mix(0x28e8a0, 0xe8e040, t / 0.6) : mix(0xe8e040, 0xff4828, (t - 0.6) / 0.4);
      if (full) {
        // A lit segment gets a faint 7 × 15 halo, then a 4 × 12 bar lightened by 0.35 at the top
        // (clamped at 1), plain at 40% and dimmed to 70% at the bottom.
        cairo_rectangle(cr, x - 1.5, y + 4.5, 7, 15);
        setRgb(cr, lit, 0.18);
        cairo_fill(cr);
        cairo_rectangle(cr, x, y + 6, 4, 12);
        cairo_pattern_t* q = cairo_pattern_create_linear(0, y + 6, 0, y + 18);
        double r = ((lit >> 16) & 255) / 255.0, g = ((lit >> 8) & 255) / 255.0, b = (lit & 255) / 255.0;
        cairo_pattern_add_color_stop_rgb(q, 0, std::min(1.0, r + 0.35), std::min(1.0, g + 0.35),
                                         std::min(1.0, b + 0.35));
        cairo_pattern_add_color_stop_rgb(q, 0.4, r, g, b);
        cairo_pattern_add_color_stop_rgb(q, 1, r * 0.7, g * 0.7, b * 0.7);
        cairo_set_source(cr, q);
        cairo_fill(cr);
        cairo_pattern_destroy(q);
      } else {
        cairo_rectangle(cr, x, y + 6, 4, 12);
        // An unlit segment is dark with a 12% hint of its lit colour, under a 1-pixel highlight
        // row.
        int dim = mix(0x161a20, lit, 0.12);
        setRgb(cr, dim);
        cairo_fill(cr);
        cairo_rectangle(cr, x, y + 6, 4, 1);
        setRgb(cr, 0x4a5462, 0.6);
        cairo_fill(cr);
      }
    }
  }
  cairo_destroy(cr);
  Image out = imageFrom(s);
  cairo_surface_destroy(s);
  // The volume strip is also made fully opaque.
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.at(x, y)[3] = 255;
  return out;
}
