// The mini-games' pictures: the match-three pieces, the boards, the picture-grid picture and the
// back of its pieces, the sliding-block pieces and the gallery targets.
#include <cmath>

#include "ArtDrawers.h"
#include "ArtPaint.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void Polygon(cairo_t* cr, double cx, double cy, double r, int sides, double angle) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < sides; ++i) {
    const double a = angle + i * 2 * kPi / sides;
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

// A cut stone: outline, a table facet in the middle and lit and shaded facets round it.
void Gem(cairo_t* cr, double cx, double cy, double r, int sides, double angle, const Color& c) {
  PaintShadow(cr, [&](cairo_t* m) { Polygon(m, cx, cy, r, sides, angle); }, 0, r * 0.08, r * 0.1, Rgb(0x000000, 0.5));
  SetColor(cr, Shade(c, -0.55));
  Polygon(cr, cx, cy, r, sides, angle);
  cairo_fill(cr);
  for (int i = 0; i < sides; ++i) {
    const double a0 = angle + i * 2 * kPi / sides, a1 = angle + (i + 1) * 2 * kPi / sides;
    cairo_move_to(cr, cx + 0.92 * r * std::cos(a0), cy + 0.92 * r * std::sin(a0));
    cairo_line_to(cr, cx + 0.92 * r * std::cos(a1), cy + 0.92 * r * std::sin(a1));
    cairo_line_to(cr, cx + 0.55 * r * std::cos(a1), cy + 0.55 * r * std::sin(a1));
    cairo_line_to(cr, cx + 0.55 * r * std::cos(a0), cy + 0.55 * r * std::sin(a0));
    cairo_close_path(cr);
    const double light = -std::sin((a0 + a1) / 2 + kPi / 4);
    SetColor(cr, Shade(c, light > 0 ? 0.45 * light : 0.5 * light));
    cairo_fill(cr);
  }
  SetRadial(cr, cx - r * 0.15, cy - r * 0.15, r * 0.6, Shade(c, 0.35), c);
  Polygon(cr, cx, cy, r * 0.55, sides, angle);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xFFFFFF, 0.85));
  StarPath(cr, cx - r * 0.25, cy - r * 0.3, r * 0.18, r * 0.04, 4);
  cairo_fill(cr);
}

void Pearl(cairo_t* cr, double cx, double cy, double r, const Color& c) {
  PaintShadow(cr, [&](cairo_t* m) { cairo_arc(m, cx, cy, r, 0, 2 * kPi); }, 0, r * 0.08, r * 0.1, Rgb(0x000000, 0.5));
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, r * 0.05, cx, cy, r);
  AddStop(p, 0, Rgb(0xFFFFFF));
  AddStop(p, 0.5, c);
  AddStop(p, 1, Shade(c, -0.5));
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Eight pieces in a 4 x 2 atlas (the game deals the first kinds it needs): ruby, sapphire,
// emerald, topaz, amethyst, pearl, amber star, jade.
void DrawGems(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double cw = dc.width / 4, ch = dc.height / 2, r = std::min(cw, ch) * 0.4;
  const auto at = [&](int k, double* x, double* y) {
    *x = (k % 4 + 0.5) * cw;
    *y = (k / 4 + 0.5) * ch;
  };
  double x, y;
  at(0, &x, &y);
  Gem(cr, x, y, r, 6, kPi / 6, Rgb(0xD8283A));
  at(1, &x, &y);
  Gem(cr, x, y, r, 8, kPi / 8, Rgb(0x2A62D8));
  at(2, &x, &y);
  Gem(cr, x, y, r * 0.95, 4, kPi / 4, Rgb(0x22A84A));
  at(3, &x, &y);
  Gem(cr, x, y, r, 4, 0, Rgb(0xF2C020));
  at(4, &x, &y);
  Gem(cr, x, y + r * 0.12, r * 1.05, 3, -kPi / 2, Rgb(0x9A3AD0));
  at(5, &x, &y);
  Pearl(cr, x, y, r * 0.85, Rgb(0xF0E8F4));
  at(6, &x, &y);
  PaintShadow(cr, [&](cairo_t* m) { StarPath(m, x, y, r, r * 0.5, 5); }, 0, r * 0.08, r * 0.1, Rgb(0x000000, 0.5));
  SetRadial(cr, x - r * 0.2, y - r * 0.2, r, Rgb(0xFFE0A0), Rgb(0xE07A10));
  StarPath(cr, x, y, r, r * 0.5, 5);
  cairo_fill(cr);
  at(7, &x, &y);
  Gem(cr, x, y, r * 0.9, 5, -kPi / 2, Rgb(0x18A8A0));
}

// A board: match3 an 8 x 8 field of alternating cells in a gold frame; sliding a 6 x 6 tray with
// an exit gap on its right edge at the key block's row.
void DrawBoard(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const std::string style = dc.params.Text("style", "");
  const double w = dc.width, h = dc.height;
  if (style == "match3") {
    const int n = dc.params.Integer("columns", 8), m = dc.params.Integer("rows", 8);
    if (n < 2 || m < 2 || n > 16 || m > 16) {
      dc.Fail("columns and rows are 2 to 16");
      return;
    }
    SetLinear(cr, 0, 0, 0, h, Rgb(0xF3D27A), Rgb(0x8A5A18));
    RoundedRect(cr, 0, 0, w, h, w * 0.03);
    cairo_fill(cr);
    const double inset = w * 0.025, cw = (w - 2 * inset) / n, ch = (h - 2 * inset) / m;
    for (int j = 0; j < m; ++j) {
      for (int i = 0; i < n; ++i) {
        SetColor(cr, (i + j) % 2 ? Rgb(0x2A1640, 0.92) : Rgb(0x3E2460, 0.92));
        cairo_rectangle(cr, inset + i * cw, inset + j * ch, cw, ch);
        cairo_fill(cr);
      }
    }
    SetLinear(cr, 0, inset, 0, inset + h * 0.06, Rgb(0x000000, 0.4), Rgb(0x000000, 0));
    cairo_rectangle(cr, inset, inset, w - 2 * inset, h * 0.06);
    cairo_fill(cr);
  } else if (style == "sliding") {
    const int n = dc.params.Integer("columns", 6), m = dc.params.Integer("rows", 6);
    const int exitRow = dc.params.Integer("exit_row", 2);
    if (n < 2 || m < 2 || n > 16 || m > 16 || exitRow < 0 || exitRow >= m) {
      dc.Fail("columns and rows are 2 to 16, exit_row one of the rows");
      return;
    }
    const double inset = w * 0.05, cw = (w - 2 * inset) / n, ch = (h - 2 * inset) / m;
    GlossyBox(cr, 0, 0, w, h, w * 0.04, Rgb(0x5A3A22));
    SetLinear(cr, 0, inset, 0, h - inset, Rgb(0x2A1A10), Rgb(0x3E2A1A));
    cairo_rectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset);
    cairo_fill(cr);
    for (int j = 0; j <= m; ++j) {
      SetColor(cr, Rgb(0x000000, 0.35));
      cairo_rectangle(cr, inset, inset + j * ch - 1, w - 2 * inset, 2);
      cairo_fill(cr);
    }
    for (int i = 0; i <= n; ++i) {
      SetColor(cr, Rgb(0x000000, 0.35));
      cairo_rectangle(cr, inset + i * cw - 1, inset, 2, h - 2 * inset);
      cairo_fill(cr);
    }
    // The exit: a gap in the right edge with a glowing arrow.
    SetColor(cr, Rgb(0x2A1A10));
    cairo_rectangle(cr, w - inset - 1, inset + exitRow * ch, inset + 1, ch);
    cairo_fill(cr);
    PaintGlow(cr, w - inset * 0.5, inset + (exitRow + 0.5) * ch, ch * 0.6, Rgb(0xFFE08A, 0.6));
    PaintIcon(cr, "next", w - inset * 0.55, inset + (exitRow + 0.5) * ch, inset * 0.42, Rgb(0xFFE08A));
  } else {
    dc.Fail("style=" + style + " is neither match3 nor sliding");
  }
}

// The picture of the picture grid (a lighthouse at sunset, with something distinct in every part
// so that each piece can be placed) and the back that its pieces show when turned over.
void DrawPainting(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const std::string style = dc.params.Text("style", "");
  const double w = dc.width, h = dc.height;
  if (style == "front") {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h * 0.6);
    AddStop(sky, 0, Rgb(0x3A4E9A));
    AddStop(sky, 0.55, Rgb(0xE8785A));
    AddStop(sky, 1, Rgb(0xFFD27A));
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    PaintGlow(cr, w * 0.28, h * 0.56, h * 0.3, Rgb(0xFFE6A0, 0.8));
    SetColor(cr, Rgb(0xFFE9A8));
    cairo_arc(cr, w * 0.28, h * 0.56, h * 0.08, 0, 2 * kPi);
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
      SetColor(cr, Rgb(0xFFE0C0, 0.5));
      EllipsePath(cr, w * (0.1 + 0.2 * i), h * (0.12 + 0.05 * (i % 2)), w * 0.09, h * 0.025);
      cairo_fill(cr);
    }
    SetLinear(cr, 0, h * 0.6, 0, h, Rgb(0x2E5A8A), Rgb(0x0E2040));
    cairo_rectangle(cr, 0, h * 0.6, w, h * 0.4);
    cairo_fill(cr);
    for (int i = 0; i < 14; ++i) {
      SetColor(cr, Rgb(0xFFD27A, 0.5 - i * 0.03));
      cairo_rectangle(cr, w * 0.28 - w * (0.04 + 0.01 * i), h * (0.62 + 0.025 * i), w * (0.08 + 0.02 * i), h * 0.006);
      cairo_fill(cr);
    }
    // Cliff, lighthouse with its beam, a boat and birds.
    SetColor(cr, Rgb(0x3A2A22));
    cairo_move_to(cr, w * 0.55, h);
    cairo_curve_to(cr, w * 0.6, h * 0.7, w * 0.7, h * 0.62, w * 0.8, h * 0.6);
    cairo_line_to(cr, w, h * 0.58);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetColor(cr, Rgb(0x4E7A3A));
    cairo_move_to(cr, w * 0.66, h * 0.64);
    cairo_curve_to(cr, w * 0.72, h * 0.6, w * 0.85, h * 0.58, w, h * 0.57);
    cairo_line_to(cr, w, h * 0.6);
    cairo_line_to(cr, w * 0.68, h * 0.66);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, w * 0.82, h * 0.26);
    cairo_line_to(cr, w * 0.3, h * 0.12);
    cairo_line_to(cr, w * 0.3, h * 0.3);
    cairo_close_path(cr);
    SetLinear(cr, w * 0.82, 0, w * 0.3, 0, Rgb(0xFFF6C8, 0.55), Rgb(0xFFF6C8, 0.0));
    cairo_fill(cr);
    const double lx = w * 0.82, top = h * 0.24, bottom = h * 0.6;
    for (int band = 0; band < 5; ++band) {
      const double y0 = top + (bottom - top) * band / 5.0, y1 = top + (bottom - top) * (band + 1) / 5.0;
      const double t0 = 0.035 + 0.02 * band / 5.0, t1 = 0.035 + 0.02 * (band + 1) / 5.0;
      SetLinear(cr, lx - w * t1, 0, lx + w * t1, 0, Rgb(band % 2 ? 0xF4F0E8 : 0xC8302E),
                Shade(Rgb(band % 2 ? 0xF4F0E8 : 0xC8302E), -0.4));
      cairo_move_to(cr, lx - w * t0, y0);
      cairo_line_to(cr, lx + w * t0, y0);
      cairo_line_to(cr, lx + w * t1, y1);
      cairo_line_to(cr, lx - w * t1, y1);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    SetColor(cr, Rgb(0x2A2A2A));
    cairo_rectangle(cr, lx - w * 0.045, top - h * 0.01, w * 0.09, h * 0.015);
    cairo_fill(cr);
    PaintGlow(cr, lx, top - h * 0.035, h * 0.07, Rgb(0xFFF6C0, 0.95));
    SetColor(cr, Rgb(0xFFF2B0));
    cairo_rectangle(cr, lx - w * 0.025, top - h * 0.06, w * 0.05, h * 0.05);
    cairo_fill(cr);
    SetColor(cr, Rgb(0x2A2A2A));
    cairo_move_to(cr, lx - w * 0.035, top - h * 0.06);
    cairo_line_to(cr, lx, top - h * 0.1);
    cairo_line_to(cr, lx + w * 0.035, top - h * 0.06);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetColor(cr, Rgb(0x1A1A22));
    cairo_move_to(cr, w * 0.12, h * 0.8);
    cairo_line_to(cr, w * 0.3, h * 0.8);
    cairo_line_to(cr, w * 0.27, h * 0.84);
    cairo_line_to(cr, w * 0.15, h * 0.84);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetColor(cr, Rgb(0xF4EEE0));
    cairo_move_to(cr, w * 0.21, h * 0.66);
    cairo_line_to(cr, w * 0.21, h * 0.79);
    cairo_line_to(cr, w * 0.13, h * 0.79);
    cairo_close_path(cr);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
      const double bx = w * (0.45 + 0.08 * i), by = h * (0.3 + 0.04 * i);
      SetColor(cr, Rgb(0x1A1A22));
      cairo_move_to(cr, bx - w * 0.025, by);
      cairo_curve_to(cr, bx - w * 0.012, by - h * 0.015, bx, by - h * 0.005, bx, by);
      cairo_curve_to(cr, bx, by - h * 0.005, bx + w * 0.012, by - h * 0.015, bx + w * 0.025, by);
      cairo_set_line_width(cr, w * 0.005);
      cairo_stroke(cr);
    }
  } else if (style == "back") {
    SetRadial(cr, w / 2, h / 2, w * 0.7, Rgb(0x2A4E8E), Rgb(0x142648));
    cairo_paint(cr);
    const int n = dc.params.Integer("columns", 4), m = dc.params.Integer("rows", 3);
    if (n < 1 || m < 1 || n > 16 || m > 16) {
      dc.Fail("columns and rows are 1 to 16");
      return;
    }
    const double cw = w / n, ch = h / m;
    for (int j = 0; j < m; ++j) {
      for (int i = 0; i < n; ++i) {
        const double cx = (i + 0.5) * cw, cy = (j + 0.5) * ch, s = std::min(cw, ch);
        SetColor(cr, Rgb(0xE2B455, 0.85));
        RoundedRect(cr, cx - cw * 0.42, cy - ch * 0.42, cw * 0.84, ch * 0.84, s * 0.08);
        cairo_set_line_width(cr, s * 0.025);
        cairo_stroke(cr);
        StarPath(cr, cx, cy, s * 0.22, s * 0.09, 8);
        cairo_fill(cr);
        SetColor(cr, Rgb(0x142648));
        cairo_arc(cr, cx, cy, s * 0.07, 0, 2 * kPi);
        cairo_fill(cr);
      }
    }
  } else {
    dc.Fail("style=" + style + " is neither front nor back");
  }
}

// Sliding-block pieces in a 4 x 2 atlas: key block, wooden block, long wooden block, stone wall,
// goal, and three spare colours.
void DrawBlocks(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double cw = dc.width / 4, ch = dc.height / 2;
  const int colours[8] = {0xC8402E, 0xB98A5A, 0x9A6A3A, 0x7A7A80, 0x2E8A4A, 0x3A6AB0, 0x8A4AB0, 0xD09A2A};
  for (int k = 0; k < 8; ++k) {
    const double x = (k % 4) * cw, y = (k / 4) * ch, m = std::min(cw, ch);
    GlossyBox(cr, x + m * 0.06, y + m * 0.06, cw - m * 0.12, ch - m * 0.12, m * 0.12, Rgb(colours[k]));
    const double cx = x + cw / 2, cy = y + ch / 2;
    if (k == 0) {
      PaintIcon(cr, "lock", cx, cy, m * 0.24, Rgb(0xFFF2D0));
    } else if (k == 3) {
      for (int i = 0; i < 3; ++i) {
        SetColor(cr, Rgb(0x000000, 0.3));
        cairo_rectangle(cr, x + m * 0.12, y + ch * (0.32 + 0.18 * i), cw - m * 0.24, m * 0.025);
        cairo_fill(cr);
      }
    } else if (k == 4) {
      PaintIcon(cr, "next", cx, cy, m * 0.26, Rgb(0xFFFFFF));
    } else if (k == 1 || k == 2) {
      cairo_surface_t* target = cairo_get_target(cr);
      double ax = x + m * 0.12, ay = y + m * 0.12, bx = x + cw - m * 0.12, by = y + ch - m * 0.12;
      cairo_user_to_device(cr, &ax, &ay);
      cairo_user_to_device(cr, &bx, &by);
      ApplyGrain(target, int(ax), int(ay), int(bx), int(by), 0.35, 2, 8, 1, uint32_t(k));
    }
  }
}

// A gallery target on its stick: good is a bullseye (points), bad a bomb (a penalty).
void DrawTarget(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const std::string style = dc.params.Text("style", "");
  const double w = dc.width, h = dc.height, c = w / 2, r = w * 0.4;
  SetLinear(cr, c - w * 0.03, 0, c + w * 0.03, 0, Rgb(0xC8A070), Rgb(0x6A4A2A));
  cairo_rectangle(cr, c - w * 0.025, h * 0.5, w * 0.05, h * 0.5);
  cairo_fill(cr);
  if (style == "good") {
    PaintShadow(cr, [&](cairo_t* m) { cairo_arc(m, c, h * 0.44, r, 0, 2 * kPi); }, 0, r * 0.06, r * 0.08,
                Rgb(0x000000, 0.5));
    const int rings[5] = {0xF4EEE0, 0xD8283A, 0xF4EEE0, 0xD8283A, 0xF2C020};
    for (int i = 0; i < 5; ++i) {
      SetRadial(cr, c - r * 0.3, h * 0.44 - r * 0.3, r * 1.3, Shade(Rgb(rings[i]), 0.2), Shade(Rgb(rings[i]), -0.3));
      cairo_arc(cr, c, h * 0.44, r * (1 - 0.19 * i), 0, 2 * kPi);
      cairo_fill(cr);
    }
    SetLinear(cr, 0, h * 0.44 - r, 0, h * 0.44, Rgb(0xFFFFFF, 0.35), Rgb(0xFFFFFF, 0));
    EllipsePath(cr, c, h * 0.44 - r * 0.45, r * 0.7, r * 0.42);
    cairo_fill(cr);
  } else if (style == "bad") {
    const double by = h * 0.48;
    PaintShadow(cr, [&](cairo_t* m) { cairo_arc(m, c, by, r * 0.85, 0, 2 * kPi); }, 0, r * 0.06, r * 0.08,
                Rgb(0x000000, 0.5));
    cairo_pattern_t* p = cairo_pattern_create_radial(c - r * 0.3, by - r * 0.3, r * 0.05, c, by, r * 0.9);
    AddStop(p, 0, Rgb(0x8A8A98));
    AddStop(p, 0.4, Rgb(0x2A2A34));
    AddStop(p, 1, Rgb(0x0A0A10));
    cairo_set_source(cr, p);
    cairo_arc(cr, c, by, r * 0.85, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Rgb(0x3A3A44));
    cairo_save(cr);
    cairo_translate(cr, c + r * 0.45, by - r * 0.62);
    cairo_rotate(cr, 0.6);
    cairo_rectangle(cr, -r * 0.14, -r * 0.12, r * 0.28, r * 0.24);
    cairo_restore(cr);
    cairo_fill(cr);
    SetColor(cr, Rgb(0xC8A070));
    cairo_move_to(cr, c + r * 0.55, by - r * 0.75);
    cairo_curve_to(cr, c + r * 0.7, by - r * 1.0, c + r * 0.5, by - r * 1.05, c + r * 0.68, by - r * 1.12);
    cairo_set_line_width(cr, r * 0.06);
    cairo_stroke(cr);
    PaintGlow(cr, c + r * 0.68, by - r * 1.12, r * 0.25, Rgb(0xFFD060, 1.0));
    SetColor(cr, Rgb(0xFFFFFF));
    StarPath(cr, c + r * 0.68, by - r * 1.12, r * 0.16, r * 0.04, 6);
    cairo_fill(cr);
  } else {
    dc.Fail("style=" + style + " is neither good nor bad");
  }
}

}  // namespace

void AddMiniGameKinds(std::vector<DrawKind>* kinds) {
  kinds->push_back({"gems", DrawGems});
  kinds->push_back({"board", DrawBoard});
  kinds->push_back({"painting", DrawPainting});
  kinds->push_back({"blocks", DrawBlocks});
  kinds->push_back({"target", DrawTarget});
}
