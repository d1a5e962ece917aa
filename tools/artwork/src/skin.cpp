// The skin: a gunmetal device lit from the top left, with a recessed screen
// of dark glass, speaker grilles, screws and a cable across the glass; and
// the mask that tells the 3D view where the glass is.
#include <cmath>

#include "art.h"
#include "fonts.h"
#include "shapes.h"

namespace {

using Pattern = cairo_pattern_t*;

// Fills the current path and destroys the pattern, so each call needs a freshly created pattern
// that is not used afterwards.
void fillWith(cairo_t* cr, Pattern p) {
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Each stop is an offset with a 0xRRGGBB colour, and every stop shares one alpha; the caller owns
// the returned pattern.
Pattern linear(double x0, double y0, double x1, double y1,
               std::initializer_list<std::pair<double, int>> stops, double alpha = 1.0) {
  Pattern p = cairo_pattern_create_linear(x0, y0, x1, y1);
  for (auto& s : stops)
    cairo_pattern_add_color_stop_rgba(p, s.first, ((s.second >> 16) & 255) / 255.0,
                                      ((s.second >> 8) & 255) / 255.0, (s.second & 255) / 255.0,
                                      alpha);
  return p;
}

// Brushed metal: streaks along x that change from row to row, and fine grain.
void brush(cairo_surface_t* s, int x0, int y0, int x1, int y1, double strength, int seed) {
  // Raw pixels are touched only between flush and mark_dirty. Cairo's ARGB32 pixels are
  // premultiplied, which is why the offset is scaled by a / 255 and each channel is clamped to a.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = x0; x < x1; ++x) {
      std::uint32_t v = row[x];
      int a = v >> 24;
      if (a == 0) continue;
      // The streak noise is keyed every 23 pixels along x and blended linearly between keys, and
      // the 13 y term shifts the keys on each row: x = 0, y = 1 gives t ≈ 0.565, so k = 0 and f ≈
      // 0.565.
      double t = (x + 13.0 * y) / 23.0;
      int k = static_cast<int>(std::floor(t));
      double f = t - k;
      double streak = hashNoise(k, y, seed) * (1 - f) + hashNoise(k + 1, y, seed) * f;
      // The weights add up to 1.1, so strength 7 shifts a fully opaque channel by at most 7.7,
      // which rounds to 8 levels.
      double n = strength * (0.55 * streak + 0.3 * hashNoise(0, y, seed + 1) +
                             0.25 * hashNoise(x, y, seed + 2));
      int d = static_cast<int>(std::lround(n * a / 255.0));
      auto ch = [&](int c) { return std::max(0, std::min(a, c + d)); };
      int r = ch((v >> 16) & 255), g = ch((v >> 8) & 255), b = ch(v & 255);
      row[x] = (static_cast<std::uint32_t>(a) << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
}

// A soft shadow of the current path: coverage blurred and laid under in black.
void softShadow(cairo_t* cr, void (*path)(cairo_t*), double dx, double dy, int radius,
                double alpha, double lineWidth = 0) {
  // The shadow is drawn into a separate A8 mask the size of the skin, shifted by (dx, dy), and
  // either stroked with round caps when lineWidth is set (the cable) or filled (the body).
  cairo_surface_t* m = cairo_image_surface_create(CAIRO_FORMAT_A8, skinWidth, skinHeight);
  cairo_t* mc = cairo_create(m);
  cairo_translate(mc, dx, dy);
  path(mc);
  if (lineWidth > 0) {
    cairo_set_line_width(mc, lineWidth);
    cairo_set_line_cap(mc, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(mc);
  } else {
    cairo_fill(mc);
  }
  cairo_destroy(mc);
  cairo_surface_flush(m);
  int stride = cairo_image_surface_get_stride(m);
  unsigned char* d = cairo_image_surface_get_data(m);
  // A8 rows may be padded, so the mask is read and written through its stride, while the float
  // copy is packed at skinWidth per row.
  std::vector<double> a(static_cast<size_t>(skinWidth) * skinHeight);
  for (int y = 0; y < skinHeight; ++y)
    for (int x = 0; x < skinWidth; ++x) a[static_cast<size_t>(y) * skinWidth + x] = d[y * stride + x] / 255.0;
  blurCoverage(a, skinWidth, skinHeight, radius);
  for (int y = 0; y < skinHeight; ++y)
    for (int x = 0; x < skinWidth; ++x)
      d[y * stride + x] = static_cast<unsigned char>(std::lround(a[static_cast<size_t>(y) * skinWidth + x] * 255));
  cairo_surface_mark_dirty(m);
  cairo_set_source_rgba(cr, 0, 0, 0, alpha);
  // Black is painted through the blurred coverage over whatever is already drawn, so this must run
  // before the shape it sits under.
  cairo_mask_surface(cr, m, 0, 0);
  cairo_surface_destroy(m);
}

// A recess: dark floor, its top-left walls in shadow, its bottom-right lip lit.
void recess(cairo_t* cr, double x, double y, double w, double h, double r, int top, int bottom) {
  // The floor is a vertical gradient from top to bottom colour.
  roundedRect(cr, x, y, w, h, r);
  fillWith(cr, linear(0, y, 0, y + h, {{0, top}, {1, bottom}}));
  cairo_save(cr);
  roundedRect(cr, x, y, w, h, r);
  cairo_clip(cr);
  // A 3-wide stroke clipped to the inside leaves a 1.5-pixel band of uniform 55% black along the
  // inner wall.
  cairo_set_line_width(cr, 3);
  roundedRect(cr, x, y, w, h, r);
  cairo_set_source(cr, linear(x, y, x + w * 0.35, y + h, {{0, 0x000000}, {1, 0x000000}}, 0.55));
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_set_line_width(cr, 1);
  // A 1-wide line at x - 0.5 covers exactly the pixel column just outside an integer edge, making
  // the lip dark toward the top left and light toward the bottom right.
  roundedRect(cr, x - 0.5, y - 0.5, w + 1, h + 1, r + 0.5);
  Pattern lip = cairo_pattern_create_linear(x, y, x + w, y + h);
  cairo_pattern_add_color_stop_rgba(lip, 0, 0.02, 0.03, 0.04, 0.7);
  cairo_pattern_add_color_stop_rgba(lip, 0.5, 0.3, 0.33, 0.38, 0.3);
  cairo_pattern_add_color_stop_rgba(lip, 1, 0.75, 0.79, 0.85, 0.55);
  cairo_set_source(cr, lip);
  cairo_stroke(cr);
  cairo_pattern_destroy(lip);
}

void screw(cairo_t* cr, double cx, double cy) {
  // An offset dark disc under the head serves as its shadow.
  cairo_arc(cr, cx + 0.6, cy + 0.8, 5.2, 0, 2 * M_PI);
  setRgb(cr, 0x000000, 0.45);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 4.6, 0, 2 * M_PI);
  Pattern p = cairo_pattern_create_radial(cx - 1.8, cy - 2, 0.5, cx, cy, 5);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.86, 0.88, 0.91);
  cairo_pattern_add_color_stop_rgb(p, 0.6, 0.5, 0.54, 0.6);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.24, 0.27, 0.31);
  fillWith(cr, p);
  cairo_arc(cr, cx, cy, 4.6, 0, 2 * M_PI);
  setRgb(cr, 0x0d1014, 0.9);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.3);
  cairo_move_to(cr, cx - 3, cy + 3);
  cairo_line_to(cr, cx + 3, cy - 3);
  setRgb(cr, 0x1a1e24, 0.95);
  cairo_stroke(cr);
  // A pale line one step down and right of the dark slot lights the slot's lower edge.
  cairo_move_to(cr, cx - 2.4, cy + 3.6);
  cairo_line_to(cr, cx + 3.6, cy - 2.4);
  setRgb(cr, 0xe8ecf0, 0.35);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
}

void grille(cairo_t* cr, double x, double y, double w, double h) {
  recess(cr, x, y, w, h, 9, 0x20252d, 0x2a303a);
  cairo_save(cr);
  roundedRect(cr, x + 3, y + 3, w - 6, h - 6, 7);
  cairo_clip(cr);
  // Rows are 5.2 apart and odd rows shift 3 for a staggered pattern; with h = 86, rows run while
  // row × 5.2 < 75, giving 15 rows. Holes past the inset clip are cut off.
  for (int row = 0; y + 7 + row * 5.2 < y + h - 4; ++row) {
    double cy = y + 7 + row * 5.2;
    double off = (row % 2) ? 3.0 : 0.0;
    for (double cx = x + 7 + off; cx < x + w - 5; cx += 6) {
      // A pale ring offset down and right sits under each dark hole, so the hole reads as punched
      // in.
      cairo_arc(cr, cx + 0.5, cy + 0.6, 1.9, 0, 2 * M_PI);
      setRgb(cr, 0x8a94a4, 0.35);
      cairo_fill(cr);
      cairo_arc(cr, cx, cy, 1.8, 0, 2 * M_PI);
      setRgb(cr, 0x06080b);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

// Engraved text: lit lower-right edge, dark body.
void engrave(cairo_surface_t* s, const std::vector<std::uint8_t>& atlas, const std::string& text,
             int x, int y, int light, int dark) {
  // The light copy is drawn one pixel down and right first, then the dark copy over it, so only
  // the lower-right edge stays light. The result replaces every pixel of the surface through the
  // SOURCE operator.
  Image im = imageFrom(s);
  forPlaylistText(atlas, text, x + 1, y + 1, [&](int px, int py) {
    im.set(px, py, (light >> 16) & 255, (light >> 8) & 255, light & 255);
  });
  forPlaylistText(atlas, text, x, y, [&](int px, int py) {
    im.set(px, py, (dark >> 16) & 255, (dark >> 8) & 255, dark & 255);
  });
  cairo_surface_t* t = surfaceFrom(im);
  cairo_t* cr = cairo_create(s);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, t, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(t);
}

// A chrome logo in the comment font: sky above the horizon, warm ground
// below it, a black outline and a shadow on the metal.
void chromeBadge(cairo_surface_t* s, const std::vector<std::uint8_t>& atlas, const std::string& text,
                 int y) {
  // Indexed by the glyph row j, so colours run in horizontal bands: cool tones above the
  // near-white entry at index 6, warm tones below it.
  static const int chrome[15] = {0,        0xe0f0ff, 0xb8dcfc, 0x90c0ee, 0x72a8e0,
                                 0x5890d0, 0xfcfcff, 0xd0a070, 0xb47c44, 0x9c6632,
                                 0x865224, 0x9a6630, 0xc89058, 0xe8bc88, 0};
  std::vector<const CGGlyphRect*> glyphs;
  int width = 0;
  // Characters absent from commentGlyphRects are dropped and add no width.
  for (char ch : text)
    for (const CGGlyphRect& g : commentGlyphRects)
      if (g.code == static_cast<unsigned char>(ch)) {
        glyphs.push_back(&g);
        width += g.width;
        break;
      }
  int x0 = skinWidth / 2 - width / 2;
  Image im = imageFrom(s);
  // Pass 0 lays down the shadows of all glyphs before pass 1 draws any face, so no shadow darkens
  // a neighbouring glyph.
  for (int pass = 0; pass < 2; ++pass) {
    int pen = x0;
    for (const CGGlyphRect* g : glyphs) {
      for (int j = 0; j < commentGlyphHeight; ++j)
        for (int i = 0; i < g->width; ++i) {
          int v = atlas[static_cast<size_t>(g->y + j) * commentAtlasWidth + g->x + i];
          // Only atlas values 0 and 255 are drawn: 255 takes the chrome colour of its row and 0
          // the near-black outline.
          if (v != 0 && v != 255) continue;
          if (pass == 0) {
            // Shadow: darken the metal under the glyph, one pixel down and right.
            std::uint8_t* p = im.at(pen + i + 1, y + j + 2);
            // Only the three colour bytes are scaled to 45%, and alpha is kept.
            for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] * 0.45);
          } else {
            int c = v == 255 ? chrome[j] : 0x07080b;
            im.set(pen + i, y + j, (c >> 16) & 255, (c >> 8) & 255, c & 255);
          }
        }
      pen += g->width;
    }
  }
  cairo_surface_t* t = surfaceFrom(im);
  cairo_t* cr = cairo_create(s);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, t, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(t);
}

void led(cairo_t* cr, double cx, double cy, int rgb) {
  // A soft halo of radius 9 fades to transparent, under a dark socket ring and a lens lit from its
  // upper left.
  Pattern glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, 9);
  double r = ((rgb >> 16) & 255) / 255.0, g = ((rgb >> 8) & 255) / 255.0, b = (rgb & 255) / 255.0;
  cairo_pattern_add_color_stop_rgba(glow, 0, r, g, b, 0.45);
  cairo_pattern_add_color_stop_rgba(glow, 1, r, g, b, 0);
  cairo_arc(cr, cx, cy, 9, 0, 2 * M_PI);
  fillWith(cr, glow);
  cairo_arc(cr, cx, cy, 2.8, 0, 2 * M_PI);
  setRgb(cr, 0x07090c);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 2.1, 0, 2 * M_PI);
  Pattern p = cairo_pattern_create_radial(cx - 0.7, cy - 0.8, 0.2, cx, cy, 2.2);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 0.5, r, g, b);
  cairo_pattern_add_color_stop_rgb(p, 1, r * 0.6, g * 0.6, b * 0.6);
  fillWith(cr, p);
}

// Every fill up to the restore is clipped to the glass, so the glow's larger rectangle shows only
// inside it.
void glass(cairo_t* cr, cairo_surface_t* s) {
  cairo_save(cr);
  glassPath(cr);
  cairo_clip(cr);
  glassPath(cr);
  fillWith(cr, linear(0, 93, 0, 334, {{0, 0x0e1520}, {0.5, 0x0a0f18}, {1, 0x070a10}}));
  // A faint blue glow from the middle and darker corners.
  Pattern glow = cairo_pattern_create_radial(324, 180, 20, 324, 200, 330);
  cairo_pattern_add_color_stop_rgba(glow, 0, 0.09, 0.14, 0.24, 0.5);
  cairo_pattern_add_color_stop_rgba(glow, 0.55, 0.05, 0.08, 0.14, 0.2);
  cairo_pattern_add_color_stop_rgba(glow, 1, 0, 0, 0, 0.45);
  cairo_rectangle(cr, 60, 88, 530, 252);
  fillWith(cr, glow);
  // The scroller's lane and the line under the title.
  cairo_rectangle(cr, 66, 306, 516, 24);
  setRgb(cr, 0x101a28, 0.75);
  cairo_fill(cr);
  for (int yy : {306, 329}) {
    cairo_rectangle(cr, 66, yy, 516, 1);
    cairo_set_source(cr, linear(66, 0, 582, 0, {{0, 0x1a2a40}, {0.5, 0x2a4262}, {1, 0x1a2a40}}, 0.8));
    cairo_fill(cr);
  }
  cairo_rectangle(cr, 120, 120, 330, 1);
  cairo_set_source(cr, linear(120, 0, 450, 0, {{0, 0x2a4262}, {1, 0x0e1520}}, 0.8));
  cairo_fill(cr);
  // A sheen across the upper left, as if a window were behind the viewer.
  cairo_move_to(cr, 66, 93);
  cairo_line_to(cr, 330, 93);
  cairo_line_to(cr, 160, 334);
  cairo_line_to(cr, 66, 334);
  cairo_close_path(cr);
  cairo_set_source(cr, linear(66, 93, 260, 260, {{0, 0xa0c0ff}, {1, 0xa0c0ff}}, 0.035));
  cairo_fill(cr);
  cairo_restore(cr);

  // Scan lines: every other row a little darker.
  cairo_surface_flush(s);
  // Pending drawing is flushed first so the raw rows include the glass just drawn.
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  cairo_surface_t* m = cairo_image_surface_create(CAIRO_FORMAT_A8, skinWidth, skinHeight);
  cairo_t* mc = cairo_create(m);
  glassPath(mc);
  cairo_fill(mc);
  cairo_destroy(mc);
  cairo_surface_flush(m);
  unsigned char* md = cairo_image_surface_get_data(m);
  int ms = cairo_image_surface_get_stride(m);
  // Rows 93, 95 and so on up to 333 are darkened by up to 16%, weighted by the glass coverage in
  // the mask, so anti-aliased corners darken in part and pixels outside the glass not at all: a
  // channel of 200 inside becomes 168.
  for (int y = 93; y < 335; y += 2) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 66; x < 583; ++x) {
      double k = 1.0 - 0.16 * md[y * ms + x] / 255.0;
      std::uint32_t v = row[x];
      std::uint32_t r = std::lround(((v >> 16) & 255) * k), g = std::lround(((v >> 8) & 255) * k),
                    b = std::lround((v & 255) * k);
      row[x] = (v & 0xff000000u) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_surface_destroy(m);

  // Glass edge: dark where the bezel shades it, a glint along the lower right.
  cairo_set_line_width(cr, 1);
  // Half-pixel coordinates put the 1-wide line on pixel column 66 and row 93, a one-pixel ring
  // just inside the glass.
  roundedRect(cr, 66.5, 93.5, 515, 240, 8.5);
  Pattern edge = cairo_pattern_create_linear(66, 93, 582, 334);
  cairo_pattern_add_color_stop_rgba(edge, 0, 0, 0, 0, 0.9);
  cairo_pattern_add_color_stop_rgba(edge, 0.6, 0.1, 0.14, 0.2, 0.6);
  cairo_pattern_add_color_stop_rgba(edge, 1, 0.55, 0.65, 0.8, 0.7);
  cairo_set_source(cr, edge);
  cairo_stroke(cr);
  cairo_pattern_destroy(edge);
}

// The plate the transport strip and the repeat toggle are ANDed onto: pure
// white under the strips keeps their colours intact.
void plate(cairo_t* cr) {
  // The white face covers x 467 to 569 and y 101 to 118. Its grey line at row 117 and grey column
  // at x 489 lie outside both strips' ANDed areas: row 117 is below them, and x 489 falls between
  // the repeat toggle (x 474 to 483) and the transport strip (x 494 to 563).
  roundedRect(cr, 465.5, 99.5, 106, 21, 4);
  setRgb(cr, 0x000000, 0.55);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  roundedRect(cr, 467, 101, 103, 18, 3);
  setRgb(cr, 0xffffff);
  cairo_fill(cr);
  cairo_rectangle(cr, 469, 117, 99, 1);
  setRgb(cr, 0xb4bcc8);
  cairo_fill(cr);
  cairo_rectangle(cr, 489, 104, 1, 11);
  setRgb(cr, 0xc8d0dc);
  cairo_fill(cr);
}

void cable(cairo_t* cr) {
  // The shadow is cast before the cable is drawn: a dark outline 1.6 wider, then the body, then
  // highlights moved up and left.
  softShadow(cr, cablePath, 4, 6, 3, 0.7, cableWidth + 1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, cableWidth + 1.6);
  cablePath(cr);
  setRgb(cr, 0x050608);
  cairo_stroke(cr);
  cairo_set_line_width(cr, cableWidth);
  cablePath(cr);
  setRgb(cr, 0x262b34);
  cairo_stroke(cr);
  // Highlights on the side facing the light.
  cairo_save(cr);
  cairo_set_line_width(cr, cableWidth);
  cablePath(cr);
  cairo_clip(cr);
  cairo_restore(cr);
  cairo_save(cr);
  // The second translate adds to the first, so the thin bright line is offset by (-2.2, -2.0).
  cairo_translate(cr, -1.6, -1.4);
  cairo_set_line_width(cr, 2.6);
  cablePath(cr);
  setRgb(cr, 0x6d7888, 0.75);
  cairo_stroke(cr);
  cairo_translate(cr, -0.6, -0.6);
  cairo_set_line_width(cr, 0.9);
  cablePath(cr);
  setRgb(cr, 0xd8e0ea, 0.6);
  cairo_stroke(cr);
  cairo_restore(cr);
  // The two jacks: a socket ring in the body, a metal plug along the cable.
  auto jack = [&](double x, double y, double dx, double dy) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_arc(cr, 0, 0, 8, 0, 2 * M_PI);
    setRgb(cr, 0x06080a, 0.9);
    cairo_fill(cr);
    cairo_arc(cr, 0.5, 0.5, 8, 0.1 * M_PI, 0.9 * M_PI);
    setRgb(cr, 0xb0bac8, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The rotation turns the plug's long local y axis toward (dx, dy), since rotating by φ − π/2
    // maps (0, 1) to (cos φ, sin φ).
    cairo_rotate(cr, std::atan2(dy, dx) - M_PI / 2);
    roundedRect(cr, -5.5, -3, 11, 17, 2.5);
    setRgb(cr, 0x000000, 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundedRect(cr, -5.5, -3, 11, 17, 2.5);
    fillWith(cr, linear(-5.5, 0, 5.5, 0, {{0, 0xeef2f6}, {0.3, 0xb4bcc8}, {1, 0x3e4652}}));
    for (double ry : {3.0, 7.0}) {
      cairo_rectangle(cr, -5.5, ry, 11, 1.5);
      setRgb(cr, 0x1c2026, 0.8);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  };
  // Each plug points from its endpoint toward that end's control point of the curve, along the
  // cable's tangent.
  jack(130, 64, 108 - 130, 108 - 64);
  jack(28, 168, 62 - 28, 92 - 168);
}

}  // namespace

Image drawSkin(const std::vector<std::uint8_t>& atlas, const std::vector<std::uint8_t>& commentAtlas) {
  const std::string groupName = "brask & wendrel";
  cairo_surface_t* s = newSurface(skinWidth, skinHeight);
  cairo_t* cr = cairo_create(s);

  // The body shadow and the feet come before the body fill, so the body covers the tops of the
  // feet (they start at y 454, and the body ends at 464).
  softShadow(cr, bodyPath, 5, 7, 5, 0.6);
  // Rubber feet peeking out under the body.
  for (double fx : {72.0, 498.0}) {
    roundedRect(cr, fx + 3, 459, 70, 16, 5);
    setRgb(cr, 0x000000, 0.35);
    cairo_fill(cr);
    roundedRect(cr, fx, 454, 70, 19, 5);
    fillWith(cr, linear(0, 462, 0, 473, {{0, 0x34383f}, {0.6, 0x1c1f24}, {1, 0x0e1013}}));
    roundedRect(cr, fx + 0.5, 454.5, 69, 18, 4.5);
    setRgb(cr, 0x050607, 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }

  // Body: anodised gunmetal, lighter at the top, brushed.
  bodyPath(cr);
  fillWith(cr, linear(0, 10, 0, 464, {{0, 0x5e6878}, {0.1, 0x4f5867}, {0.7, 0x3e4552}, {1, 0x30363f}}));
  cairo_destroy(cr);
  // Brushing skips only fully transparent pixels, so the shadow and feet are brushed along with
  // the body.
  brush(s, 0, 0, skinWidth, skinHeight, 7.0, 11);
  cr = cairo_create(s);

  // Rim: a rounded edge lit from the top left, then a dark outline.
  cairo_save(cr);
  bodyPath(cr);
  cairo_clip(cr);
  cairo_set_line_width(cr, 5);
  bodyPath(cr);
  Pattern rim = cairo_pattern_create_linear(8, 10, 400, 470);
  cairo_pattern_add_color_stop_rgba(rim, 0, 1, 1, 1, 0.55);
  cairo_pattern_add_color_stop_rgba(rim, 0.45, 0.8, 0.85, 0.9, 0.12);
  cairo_pattern_add_color_stop_rgba(rim, 0.55, 0, 0, 0, 0.1);
  cairo_pattern_add_color_stop_rgba(rim, 1, 0, 0, 0, 0.6);
  cairo_set_source(cr, rim);
  cairo_stroke(cr);
  cairo_pattern_destroy(rim);
  // A groove around the face, 7 pixels in.
  cairo_set_line_width(cr, 1);
  // A dark line with a faint light line one pixel lower right reads as a cut groove.
  roundedRect(cr, 15.5, 17.5, 603, 439, 20);
  setRgb(cr, 0x14181e, 0.7);
  cairo_stroke(cr);
  roundedRect(cr, 16.5, 18.5, 603, 439, 20);
  setRgb(cr, 0x9aa4b4, 0.25);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_set_line_width(cr, 1.2);
  bodyPath(cr);
  setRgb(cr, 0x0a0c10, 0.95);
  cairo_stroke(cr);

  // Top bar: the recess behind the window buttons and the vents.
  recess(cr, 558, 24, 47, 36, 6, 0x1e222a, 0x2a2f38);
  // Twelve slots sit 10 apart, from x 424 to 539.
  for (int i = 0; i < 12; ++i) {
    double x = 424 + i * 10;
    roundedRect(cr, x + 0.5, 32.5, 5, 24, 2.5);
    setRgb(cr, 0xa8b2c0, 0.35);
    cairo_fill(cr);
    roundedRect(cr, x, 32, 5, 24, 2.5);
    cairo_set_source(cr, linear(0, 32, 0, 56, {{0, 0x020304}, {1, 0x1a1e24}}));
    cairo_fill(cr);
  }

  // The screen: a deep bezel, the glass in it, the plate for the buttons.
  recess(cr, 50, 79, 548, 271, 14, 0x1a1e25, 0x252a33);
  // The flat fill gives a dark colour to any view pixel that the glass's rounded corners leave
  // uncovered.
  cairo_rectangle(cr, viewX, viewY, viewWidth, viewHeight);
  setRgb(cr, 0x15181e);
  cairo_fill(cr);
  glass(cr, s);
  plate(cr);

  // Lower panel: speaker grilles, the volume scale, screws.
  grille(cr, 28, 362, 164, 86);
  grille(cr, 446, 362, 164, 86);
  // Eleven ticks sit 20.6 apart from x 216; ticks 0, 5 and 10 are 5 tall and the rest 3. Flooring
  // and adding 0.5 keeps each 1-wide line on one pixel column: k = 5 gives 319.5.
  for (int k = 0; k <= 10; ++k) {
    double x = std::floor(216 + k * 20.6) + 0.5;
    double h = (k % 5 == 0) ? 5 : 3;
    cairo_move_to(cr, x, 417 - h);
    cairo_line_to(cr, x, 417);
    setRgb(cr, 0x14181e, 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 1, 417 - h + 1);
    cairo_line_to(cr, x + 1, 418);
    setRgb(cr, 0xa8b2c0, 0.3);
    cairo_stroke(cr);
  }
  for (auto [x, y] : {std::pair{22.0, 30.0}, {612.0, 30.0}, {22.0, 444.0}, {612.0, 444.0}})
    screw(cr, x, y);
  // The LED sits 10 pixels past the end of the engraved group name, which starts at x 36.
  led(cr, 36 + playlistTextWidth(groupName) + 10, 43, 0x40ff90);

  cable(cr);
  cairo_destroy(cr);

  // These run after the context is destroyed; each one rewrites the whole surface from an Image
  // copy.
  engrave(s, atlas, groupName, 36, 35, 0x8a94a4, 0x14171c);
  engrave(s, atlas, "volume", 216, 394, 0x7e8898, 0x14171c);
  chromeBadge(s, commentAtlas, "QUORVEL #1", 358);

  Image out = imageFrom(s);
  cairo_surface_destroy(s);
  // The screen area is solid whatever the anti-aliasing did.
  for (int y = viewY; y < viewY + viewHeight; ++y)
    for (int x = viewX; x < viewX + viewWidth; ++x) out.at(x, y)[3] = 255;
  return out;
}

Image drawMask() {
  cairo_surface_t* s = newSurface(skinWidth, skinHeight);
  cairo_t* cr = cairo_create(s);
  // Black is painted opaque first, then the glass is filled white.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  glassPath(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  // No picture under the cable, its outline included.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The cable is cut out at the width and with the round caps of its dark outline stroke in
  // cable().
  cairo_set_line_width(cr, cableWidth + 1.6);
  cablePath(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_stroke(cr);
  cairo_destroy(cr);
  Image out = imageFrom(s);
  cairo_surface_destroy(s);
  // Alpha is forced to 255 everywhere, so only the colour bytes carry the glass coverage.
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.at(x, y)[3] = 255;
  return out;
}
