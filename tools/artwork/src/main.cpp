// Writes every artwork file of the program into a folder, and optionally a
// picture of the skin as the 2D mode shows it. Same input, same bytes.
#include <cstdio>
#include <string>

#include "art.h"
#include "fonts.h"

namespace {

// Returns false after printing the full path on stderr, so the caller's chain of && stops at the
// first file that fails and later files are not written.
bool save(const std::string& dir, const char* name, const std::vector<std::uint8_t>& bytes) {
  std::string path = dir + "/" + name;
  if (writeFile(path, bytes)) return true;
  std::fprintf(stderr, "artwork: cannot write %s\n", path.c_str());
  return false;
}

// The skin over a desktop, with a title, a few playlist lines, the strips and
// the scroller drawn the way the 2D mode blits them.
Image preview(const Image& skin, const Image& transport, const Image& repeat,
              const Image& volume, const std::vector<std::uint8_t>& atlas) {
  // The frame is 40 pixels wider and taller than the skin, which is later painted at offset (20,
  // 20), leaving a 20-pixel desktop margin on every side.
  Image shot(skinWidth + 40, skinHeight + 40);
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      // Grey ramps down the frame from 70 at the top to 109 on the last row (y = H - 1 gives 70 +
      // 39 with integer division); red is lowered and blue raised for a cool tint.
      int g = 70 + y * 40 / shot.height;
      shot.set(x, y, g - 8, g + 2, g + 18);
    }
  // A copy, so the text and strips below change only the preview and never the skin that main has
  // already saved.
  Image s = skin;
  // Glyph by glyph, skipping those that end left of x = 90 and stopping at
  // the first that starts right of x = 560, as the 2D text blit does.
  auto orText = [&](const std::string& text, int x, int y) {
    // Each character is measured and drawn on its own, so the pen advances by the sum of
    // single-character widths.
    int pen = 0;
    for (char ch : text) {
      std::string one(1, ch);
      int w = playlistTextWidth(one);
      int left = x + pen;
      if (left > 560) break;
      if (left + w >= 90)
        forPlaylistText(atlas, one, left, y, [&](int px, int py) { s.set(px, py, 255, 255, 255, 255); });
      pen += w;
    }
  };
  // ANDs all four BGRA bytes of a w × h rectangle of the strip into the skin copy; over pure white
  // plate pixels the strip's bytes come through unchanged.
  auto andStrip = [&](const Image& strip, int sx, int sy, int w, int h, int dx, int dy) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const std::uint8_t* a = strip.at(sx + i, sy + j);
        std::uint8_t* d = s.at(dx + i, dy + j);
        for (int k = 0; k < 4; ++k) d[k] &= a[k];
      }
  };
  orText("grevlin - bleep street", 120, 101);
  // Replaces the volume area with the image's band of rows 25 to 48, where main pasted rows 0 to
  // 24 into the saved skin.
  s.paste(volume.crop(0, 25, 133, 24), volumeX, volumeY);
  const char* lines[] = {"aldrek - amber lanterns", "grevlin - arcade sunrise",
                         "sorrelwick - autumn letters", "grevlin - bleep street",
                         "pockle - bubblegum factory", "emberline - candlewick",
                         "sorrelwick - cellar door", "nimbrel - dust motes"};
  for (int i = 0; i < 8; ++i) {
    int y = viewY + 101 + 16 * (i - 3);
    if (i == 3 || (y > 121 && y < 300)) orText(lines[i], viewX + 250 - 40 + (i * 7) % 13, y);
  }
  // The transport strip's 70 × 9 block from row 9 lands at x 494 to 563 and the repeat block at x
  // 474 to 483, both inside the plate's white face.
  andStrip(transport, 0, 9, 70, 9, 494, 105);
  andStrip(repeat, 10, 9, 10, 9, 474, 105);
  orText("greetings to everyone who still tracks in four channels", 96, 311);
  cairo_surface_t* bg = surfaceFrom(shot);
  cairo_surface_t* fg = surfaceFrom(s);
  // Cairo's default OVER operator blends the skin's soft edges onto the opaque desktop before the
  // result is read back.
  cairo_t* cr = cairo_create(bg);
  cairo_set_source_surface(cr, fg, 20, 20);
  cairo_paint(cr);
  cairo_destroy(cr);
  Image out = imageFrom(bg);
  cairo_surface_destroy(fg);
  cairo_surface_destroy(bg);
  return out;
}

}  // namespace

// Exits with 2 on bad usage, 1 when any file cannot be written and 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: artwork OUTPUT_DIR [PREVIEW.png]\n");
    return 2;
  }
  std::string dir = argv[1];
  // Each atlas is built once: the playlist atlas feeds the skin's engraving, its BMP and the
  // preview text.
  std::vector<std::uint8_t> playlistAtlas = buildPlaylistAtlas();
  std::vector<std::uint8_t> commentAtlas = buildCommentAtlas();

  Image skin = drawSkin(playlistAtlas, commentAtlas);
  Image buttons = drawWindowButtons(skin);
  Image volume = drawVolume(skin);
  // The first 39 × 28 cell of the buttons and the first 25 rows of the volume image are pasted
  // into the skin before it is saved.
  skin.paste(buttons.crop(0, 0, 39, 28), buttonsX, buttonsY);
  skin.paste(volume.crop(0, 0, volume.width, 25), volumeX, volumeY);
  Image transport = drawTransport();
  Image repeat = drawRepeat();

  bool ok = save(dir, "skin.tga", encodeTga(skin)) &&
            save(dir, "transport.tga", encodeTga(transport)) &&
            save(dir, "playlist_font.bmp",
                 encodeBmp24(playlistAtlasWidth, playlistAtlasHeight, playlistAtlas)) &&
            save(dir, "comment_font.bmp",
                 encodeBmp8(commentAtlasWidth, commentAtlasHeight, commentAtlas)) &&
            save(dir, "mask.tga", encodeTga(drawMask())) &&
            save(dir, "window_buttons.tga", encodeTga(buttons)) &&
            save(dir, "repeat.tga", encodeTga(repeat)) &&
            save(dir, "volume.tga", encodeTga(volume)) &&
            save(dir, "icon_large.ico", encodeIco(drawIcon(false))) &&
            save(dir, "icon_small.ico", encodeIco(drawIcon(true)));
  if (!ok) return 1;
  // The preview is made only when a second argument is given, and only after every artwork file
  // was written.
  if (argc > 2) {
    cairo_surface_t* s = surfaceFrom(preview(skin, transport, repeat, volume, playlistAtlas));
    ok = cairo_surface_write_to_png(s, argv[2]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok) {
      std::fprintf(stderr, "artwork: cannot write %s\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
