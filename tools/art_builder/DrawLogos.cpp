// Logos, badges, the game title, the splash screen and the picture sheets of the more-games and
// more-bonus pages.
#include <cmath>

#include "ArtDrawers.h"
#include "ArtPaint.h"
#include "ArtScenes.h"

namespace {

// Paints lettered pictures with cairo, each into the context it is given: logos, a title, a splash
// screen and sheets of framed pictures. Each drawer reads its settings from dc.params, scales its
// geometry by the picture's width and height, and reports bad input through dc.Fail. Later shapes
// cover earlier ones, so the order of the paint calls is part of the design. The logo, title and
// splash drawers pass their text to FancyText, which adds shadow, outline and gradient.
// AddLogoKinds puts the drawers into the list of kinds by name.
constexpr double kPi = 3.14159265358979323846;

// A medallion (style round), a shield, a ribbon badge or a wide plaque, lettered with the text and
// an optional second line.
void DrawLogo(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const std::string style = dc.params.Text("style", "round");
  const std::string text = dc.params.Text("text", "");
  const std::string subtitle = dc.params.Text("subtitle", "");
  const Color colour = dc.params.Colour("color", Rgb(0x2F6DB5));
  const std::string icon = dc.params.Text("icon", "");
  const double w = dc.width, h = dc.height;
  if (text.empty()) {
    dc.Fail("a logo needs text=");
    return;
  }
  const Color gold = Rgb(0xF3D27A), goldDark = Rgb(0x9A6C24);
  if (style == "round") {
    const double c = w / 2, r = std::min(w, h) * 0.46;
    PaintShadow(cr, [&](cairo_t* m) { cairo_arc(m, c, h / 2, r, 0, 2 * kPi); }, 0, r * 0.05, r * 0.06,
                Rgb(0x000000, 0.5));
    // The gold disc is painted at the full radius and the coloured one over it at 0.88 of that, so
    // the rim is what stays visible. In a 200 x 200 picture r is 92 and the rim about 11 wide.
    SetLinear(cr, 0, h / 2 - r, 0, h / 2 + r, gold, goldDark);
    cairo_arc(cr, c, h / 2, r, 0, 2 * kPi);
    cairo_fill(cr);
    SetRadial(cr, c - r * 0.3, h / 2 - r * 0.3, r * 1.1, Shade(colour, 0.3), Shade(colour, -0.45));
    cairo_arc(cr, c, h / 2, r * 0.88, 0, 2 * kPi);
    cairo_fill(cr);
    // Studs every 15 degrees at 0.8 r, which keeps them on the coloured face, inside its 0.88 r
    // edge.
    for (int i = 0; i < 24; ++i) {
      const double a = i * kPi / 12;
      SetColor(cr, Rgb(0xFFFFFF, 0.25));
      cairo_arc(cr, c + std::cos(a) * r * 0.8, h / 2 + std::sin(a) * r * 0.8, r * 0.02, 0, 2 * kPi);
      cairo_fill(cr);
    }
    if (!icon.empty() && !PaintIcon(cr, icon, c, h / 2 - r * 0.28, r * 0.26, Rgb(0xFFF3D0))) {
      dc.Fail("icon=" + icon + " is none of: " + IconNames());
      return;
    }
    // The size comes from the text's length in bytes, not from its measured width: up to 8 bytes
    // give 0.34 r, longer texts 0.26 r. A letter that takes several bytes in UTF-8 counts more
    // than once.
    const double size = r * (text.size() > 8 ? 0.26 : 0.34);
    // The y passed is the baseline. Without an icon, 0.35 of the size below the middle makes the
    // capitals look centred; with one, the text moves down to 0.22 r to leave room for the icon
    // above the middle.
    FancyText(dc, "serif-bold", size, text, c, h / 2 + (icon.empty() ? size * 0.35 : r * 0.22), Rgb(0xFFF8E6),
              Rgb(0xE8C880), Rgb(0x1C1208), size * 0.1);
    if (!subtitle.empty())
      FancyText(dc, "sans-bold", r * 0.12, subtitle, c, h / 2 + r * 0.58, Rgb(0xFFFFFF), Rgb(0xDDE6F0),
                Rgb(0x101010), r * 0.02);
  } else if (style == "badge") {
    // A ribbon with folded ends.
    const double y0 = h * 0.22, y1 = h * 0.78;
    // The tails reach in to 0.14 and 0.86 of the width while the band spans 0.1 to 0.9, so their
    // inner ends lie behind it. Shadow and dark fill share this path and must stay in step with
    // the band drawn again below.
    auto ribbon = [&](cairo_t* m) {
      cairo_move_to(m, w * 0.02, y0 + h * 0.08);
      cairo_line_to(m, w * 0.14, y0 + h * 0.08);
      cairo_line_to(m, w * 0.14, y1 + h * 0.12);
      cairo_line_to(m, w * 0.02, y1 + h * 0.12);
      cairo_line_to(m, w * 0.07, (y0 + y1) / 2 + h * 0.1);
      cairo_close_path(m);
      cairo_move_to(m, w * 0.98, y0 + h * 0.08);
      cairo_line_to(m, w * 0.86, y0 + h * 0.08);
      cairo_line_to(m, w * 0.86, y1 + h * 0.12);
      cairo_line_to(m, w * 0.98, y1 + h * 0.12);
      cairo_line_to(m, w * 0.93, (y0 + y1) / 2 + h * 0.1);
      cairo_close_path(m);
      RoundedRect(m, w * 0.1, y0, w * 0.8, y1 - y0, h * 0.06);
    };
    PaintShadow(cr, ribbon, 0, h * 0.04, h * 0.05, Rgb(0x000000, 0.5));
    SetColor(cr, Shade(colour, -0.45));
    // Fills tails and band alike in the dark shade; the brighter band then covers the middle, and
    // only the tails stay dark, as if folded behind.
    ribbon(cr);
    cairo_fill(cr);
    SetLinear(cr, 0, y0, 0, y1, Shade(colour, 0.3), Shade(colour, -0.25));
    RoundedRect(cr, w * 0.1, y0, w * 0.8, y1 - y0, h * 0.06);
    cairo_fill(cr);
    SetColor(cr, gold);
    RoundedRect(cr, w * 0.12, y0 + h * 0.04, w * 0.76, y1 - y0 - h * 0.08, h * 0.04);
    cairo_set_line_width(cr, h * 0.025);
    cairo_stroke(cr);
    double size = (y1 - y0) * 0.42, width = 0;
    std::string reason;
    // Text width grows in proportion to size, so one scaling is enough to fit. With w = 400 the
    // limit is 280: a text measured at 420 gets two thirds of its size. If measuring fails the
    // size stays as it is, and FancyText reports its own failure.
    if (dc.fonts.Measure("serif-bold", size, text, &width, &reason) && width > w * 0.7) size *= w * 0.7 / width;
    FancyText(dc, "serif-bold", size, text, w / 2, (y0 + y1) / 2 + size * 0.35, Rgb(0xFFF8E6), gold,
              Rgb(0x1C1208), size * 0.1);
  } else if (style == "wide") {
    GlossyBox(cr, w * 0.03, h * 0.08, w * 0.94, h * 0.8, h * 0.2, colour);
    double size = h * 0.34, width = 0;
    std::string reason;
    if (dc.fonts.Measure("sans-bold", size, text, &width, &reason) && width > w * 0.8) size *= w * 0.8 / width;
    // A subtitle needs the space at 0.74 h, so the main line's baseline rises from 0.6 h to 0.5 h
    // when there is one.
    FancyText(dc, "sans-bold", size, text, w / 2, h * (subtitle.empty() ? 0.6 : 0.5), Rgb(0xFFFFFF),
              Rgb(0xDCE8F5), Rgb(0x0A1420), size * 0.08);
    if (!subtitle.empty())
      FancyText(dc, "sans", h * 0.14, subtitle, w / 2, h * 0.74, Rgb(0xFFFFFF), Rgb(0xDDE6F0), Rgb(0x0A1420),
                h * 0.015);
  } else {
    dc.Fail("style=" + style + " is none of round badge wide");
  }
}

// The game's title lettering for the menu scene.
void DrawTitle(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const std::string text = dc.params.Text("text", "");
  const std::string subtitle = dc.params.Text("subtitle", "");
  const double w = dc.width, h = dc.height;
  if (text.empty()) {
    dc.Fail("a title needs text=");
    return;
  }
  // A soft glow behind the lettering that fades out inside the picture on every side, so that the
  // picture's edges never show over the scene.
  cairo_save(cr);
  cairo_translate(cr, w / 2, h * 0.5);
  // Squeezes the round glow into an ellipse with the picture's proportions. At 800 x 200 its
  // radius of 376 becomes 94 vertically, just inside the half height of 100. The restore must come
  // before the lettering, or that would be squeezed too.
  cairo_scale(cr, 1.0, h / w);
  PaintGlow(cr, 0, 0, w * 0.47, Rgb(0xFFE9A8, 0.3));
  cairo_restore(cr);
  double size = h * 0.5, width = 0;
  std::string reason;
  if (dc.fonts.Measure("serif-bold", size, text, &width, &reason) && width > w * 0.88) size *= w * 0.88 / width;
  FancyText(dc, "serif-bold", size, text, w / 2, h * 0.58, Rgb(0xFFF6D2), Rgb(0xD9962A), Rgb(0x2A1606), size * 0.08);
  // Flourishes under the title.
  for (int side = -1; side <= 1; side += 2) {
    SetColor(cr, Rgb(0xE8C070));
    // The side factor of -1 or 1 mirrors the curve about the middle, and starting 0.04 w out
    // leaves a gap for the star.
    cairo_move_to(cr, w / 2 + side * w * 0.04, h * 0.7);
    cairo_curve_to(cr, w / 2 + side * w * 0.15, h * 0.64, w / 2 + side * w * 0.25, h * 0.78, w / 2 + side * w * 0.36,
                   h * 0.7);
    cairo_set_line_width(cr, h * 0.02);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
  SetColor(cr, Rgb(0xFFE8A0));
  StarPath(cr, w / 2, h * 0.7, h * 0.05, h * 0.02, 4);
  cairo_fill(cr);
  if (!subtitle.empty())
    FancyText(dc, "serif", h * 0.12, subtitle, w / 2, h * 0.88, Rgb(0xFFFFFF), Rgb(0xE8E0D0), Rgb(0x1A1008),
              h * 0.012);
}

// The splash screen: the room in the evening, the title and a line under it.
void DrawSplash(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
  const std::string title = dc.params.Text("title", "");
  const std::string subtitle = dc.params.Text("subtitle", "");
  RoomLook look;
  look.seed = uint32_t(dc.params.Integer("seed", 5));
  PaintRoom(cr, w, h, look);
  // Darkens the room towards its edges. It has to come after the room and before the glow and
  // lettering, which would otherwise be dimmed as well.
  cairo_pattern_t* dusk = cairo_pattern_create_radial(w / 2, h * 0.45, h * 0.2, w / 2, h / 2, w * 0.75);
  AddStop(dusk, 0, Rgb(0x000000, 0.15));
  AddStop(dusk, 1, Rgb(0x000010, 0.8));
  cairo_set_source(cr, dusk);
  cairo_paint(cr);
  cairo_pattern_destroy(dusk);
  // Title and subtitle are both optional here. Their sizes depend on the height alone and are not
  // fitted to the width.
  if (!title.empty()) {
    PaintGlow(cr, w / 2, h * 0.42, w * 0.42, Rgb(0xFFD98A, 0.3));
    FancyText(dc, "serif-bold", h * 0.2, title, w / 2, h * 0.47, Rgb(0xFFF6D2), Rgb(0xD9962A), Rgb(0x2A1606),
              h * 0.014);
  }
  if (!subtitle.empty())
    FancyText(dc, "serif", h * 0.05, subtitle, w / 2, h * 0.58, Rgb(0xFFFFFF), Rgb(0xE6DCC8), Rgb(0x100A04),
              h * 0.004);
}

// Small pictures of the four mini-games, for the bonus page.
void MiniGamePicture(cairo_t* cr, int which, double x, double y, double s) {
  const double c = s / 2;
  switch (which) {
    case 0: {  // gems
      const int colours[4] = {0xD83A3A, 0x3A8AD8, 0x4CB84C, 0xE8C23A};
      for (int i = 0; i < 4; ++i) {
        // The integer remainder and quotient give column and row, and the added half gives the
        // cell's centre. With s = 100, i = 3 lands at (x + 75, y + 75).
        const double gx = x + (i % 2 + 0.5) * c, gy = y + (i / 2 + 0.5) * c;
        SetRadial(cr, gx - c * 0.12, gy - c * 0.12, c * 0.4, Shade(Rgb(colours[i]), 0.5), Rgb(colours[i]));
        StarPath(cr, gx, gy, c * 0.36, c * 0.3, 6);
        cairo_fill(cr);
      }
      break;
    }
    case 1:  // the picture grid
      for (int i = 0; i < 9; ++i) {
        const double gx = x + (i % 3) * s / 3, gy = y + (i / 3) * s / 3;
        // With three cells to a row, an odd number, the parity of i alone makes a chequered
        // pattern.
        SetLinear(cr, gx, gy, gx + s / 3, gy + s / 3, Rgb(i % 2 ? 0x8FC1E8 : 0xF2C14E), Rgb(i % 2 ? 0x3E7DBA : 0xD9822B));
        cairo_rectangle(cr, gx + s * 0.01, gy + s * 0.01, s / 3 - s * 0.02, s / 3 - s * 0.02);
        cairo_fill(cr);
      }
      break;
    case 2:  // sliding blocks
      SetColor(cr, Rgb(0xC8402E));
      RoundedRect(cr, x + s * 0.05, y + s * 0.38, s * 0.55, s * 0.24, s * 0.05);
      cairo_fill(cr);
      SetColor(cr, Rgb(0xB98A5A));
      RoundedRect(cr, x + s * 0.68, y + s * 0.1, s * 0.24, s * 0.55, s * 0.05);
      RoundedRect(cr, x + s * 0.1, y + s * 0.7, s * 0.55, s * 0.22, s * 0.05);
      cairo_fill(cr);
      break;
    default:  // gallery target
      for (int ring = 0; ring < 4; ++ring) {
        SetColor(cr, Rgb(ring % 2 ? 0xFFFFFF : 0xD83A3A));
        // The radii shrink from 0.9 c through 0.68 and 0.46 to 0.24, so the largest must be
        // painted first.
        cairo_arc(cr, x + c, y + c, c * (0.9 - 0.22 * ring), 0, 2 * kPi);
        cairo_fill(cr);
      }
      break;
  }
}

// A sheet of columns x rows framed pictures: game covers (more_games) or the mini-games
// (more_bonus).
void DrawSheet(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const std::string style = dc.params.Text("style", "");
  const int columns = dc.params.Integer("columns", 2), rows = dc.params.Integer("rows", 2);
  if (style != "more_games" && style != "more_bonus") {
    dc.Fail("style=" + style + " is neither more_games nor more_bonus");
    return;
  }
  // Must come before the cell size is worked out, which divides by both numbers.
  if (columns < 1 || rows < 1 || columns > 8 || rows > 8) {
    dc.Fail("columns and rows are 1 to 8");
    return;
  }
  const double cw = dc.width / columns, ch = dc.height / rows;
  const int colours[6] = {0x2F6DB5, 0x7B4BB0, 0x3E9A3A, 0xC8402E, 0xD99A22, 0x1F8C8C};
  // Paired with the colours by the same index, so a cover's look repeats after six. Each name has
  // to be one that PaintIcon knows, as its result is not checked below.
  const char* icons[6] = {"star", "music", "globe", "trophy", "solve", "gear"};
  for (int k = 0; k < columns * rows; ++k) {
    // Cells fill row by row: with 3 columns, k = 4 is the second column of the second row. The 6%
    // margin on each side leaves the 88% used for the frame.
    const double x = (k % columns) * cw + cw * 0.06, y = (k / columns) * ch + ch * 0.06;
    const double bw = cw * 0.88, bh = ch * 0.88;
    const Color base = Rgb(colours[k % 6]);
    GlossyBox(cr, x, y, bw, bh, std::min(bw, bh) * 0.08, Rgb(0x6B4424));
    const double ix = x + bw * 0.07, iy = y + bh * 0.07, iw = bw * 0.86, ih = bh * 0.86;
    SetLinear(cr, 0, iy, 0, iy + ih, Shade(base, 0.3), Shade(base, -0.35));
    cairo_rectangle(cr, ix, iy, iw, ih);
    cairo_fill(cr);
    // Taken from the shorter side, so that the picture stays square and fits in a cell of any
    // proportions.
    const double s = std::min(iw, ih) * 0.7;
    if (style == "more_bonus") {
      MiniGamePicture(cr, k % 4, ix + (iw - s) / 2, iy + (ih - s) / 2, s);
    } else {
      PaintGlow(cr, ix + iw / 2, iy + ih / 2, s * 0.6, Rgb(0xFFFFFF, 0.3));
      PaintIcon(cr, icons[k % 6], ix + iw / 2, iy + ih / 2, s * 0.4, Rgb(0xFFF6DC));
    }
    // A sheen over the finished picture. It reaches zero opacity exactly where its rectangle ends,
    // so no edge shows across the middle.
    SetLinear(cr, 0, iy, 0, iy + ih * 0.5, Rgb(0xFFFFFF, 0.25), Rgb(0xFFFFFF, 0.0));
    cairo_rectangle(cr, ix, iy, iw, ih * 0.5);
    cairo_fill(cr);
  }
}

}  // namespace

// Here y is the baseline. On failure the error is left in dc and false is returned, before the
// outline or fill is drawn.
bool FancyText(DrawContext& dc, const std::string& face, double size, const std::string& text, double x, double y,
               const Color& top, const Color& bottom, const Color& outline, double outlineWidth) {
  cairo_t* cr = dc.cr;
  std::string reason;
  bool ok = true;
  // The shadow pass also tests the text: its callback records whether AddText succeeded. The
  // second AddText gets the same arguments, so its result is not looked at again.
  PaintShadow(cr, [&](cairo_t* m) { ok = dc.fonts.AddText(m, face, size, text, x, y, 0.5, &reason); }, size * 0.03,
              size * 0.06, size * 0.06, Rgb(0x000000, 0.6));
  if (!ok) return dc.Fail(reason);
  // Drops any path left on the context, which would otherwise be outlined and filled with the
  // letters.
  cairo_new_path(cr);
  dc.fonts.AddText(cr, face, size, text, x, y, 0.5, &reason);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // A stroke lies half inside the contour, and the fill then covers that half. Doubling the width
  // leaves outlineWidth visible: 5 asks for a line of 10.
  cairo_set_line_width(cr, outlineWidth * 2);
  SetColor(cr, outline);
  // Keeps the path, since the fill below needs the same letters.
  cairo_stroke_preserve(cr);
  SetLinear(cr, 0, y - size * 0.75, 0, y, top, bottom);
  cairo_fill(cr);
  return true;
}

// Appends to the list without clearing it. The drawers are local to this file, so this is how
// other code reaches them.
void AddLogoKinds(std::vector<DrawKind>* kinds) {
  kinds->push_back({"logo", DrawLogo});
  kinds->push_back({"title", DrawTitle});
  kinds->push_back({"splash", DrawSplash});
  kinds->push_back({"sheet", DrawSheet});
}
