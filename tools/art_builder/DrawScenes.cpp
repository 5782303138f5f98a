// The scene pictures: the menu scenes' manor at dusk and at dawn (the room of the find-the-objects
// scene is DrawRoom.cpp's, the mini-games' stages DrawMiniGames.cpp's).
#include <algorithm>
#include <cmath>

#include "ArtDrawers.h"
#include "ArtPaint.h"
#include "ArtScenes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void Grain(cairo_t* cr, double x0, double y0, double x1, double y1, double amount, double feature, double sx,
           double sy, uint32_t seed) {
  GrainArea(cr, x0, y0, x1, y1, amount, feature, sx, sy, seed);
}

// The manor on its hill, at dusk (menu) or at dawn (outro).
void Manor(cairo_t* cr, double w, double h, bool dawn, uint32_t seed) {
  // The scene is painted back to front, each shape covering the ones before it, so moving a step
  // changes what hides what. The last stop sits above the foot (0.75 at dawn, 0.8 at dusk), and
  // cairo carries its colour on down to the bottom edge.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
  if (dawn) {
    AddStop(sky, 0, Rgb(0x4A6FB0));
    AddStop(sky, 0.5, Rgb(0xF2A870));
    AddStop(sky, 0.75, Rgb(0xFFE2A0));
  } else {
    AddStop(sky, 0, Rgb(0x0E1838));
    AddStop(sky, 0.55, Rgb(0x3A3A78));
    AddStop(sky, 0.8, Rgb(0xB0607A));
  }
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  // One random stream feeds the stars, the window lights and the trees, in that order. An extra
  // draw shifts everything after it, and since dawn draws neither stars nor window lights, the
  // same seed plants different trees at dawn and at dusk.
  ArtRandom rnd(seed);
  if (!dawn) {
    for (int i = 0; i < 140; ++i) {
      const double x = rnd.Uniform(0, w), y = rnd.Uniform(0, h * 0.55), r = rnd.Uniform(0.6, 2.2);
      SetColor(cr, Rgb(0xFFFFFF, rnd.Uniform(0.3, 0.9)));
      cairo_arc(cr, x, y, r, 0, 2 * kPi);
      cairo_fill(cr);
    }
    PaintGlow(cr, w * 0.78, h * 0.18, h * 0.16, Rgb(0xFFF6D8, 0.5));
    SetRadial(cr, w * 0.77, h * 0.17, h * 0.06, Rgb(0xFFFDF0), Rgb(0xE8E0C0));
    cairo_arc(cr, w * 0.78, h * 0.18, h * 0.055, 0, 2 * kPi);
    cairo_fill(cr);
  } else {
    PaintGlow(cr, w * 0.25, h * 0.62, h * 0.35, Rgb(0xFFF0B0, 0.8));
  }
  const int hill[3] = {dawn ? 0x7A8A70 : 0x2A3050, dawn ? 0x5A7A4A : 0x1E2440, dawn ? 0x3E5E32 : 0x141830};
  // The side the light comes from: the rising sun on the left, the moon on the right.
  const double lit = dawn ? -1 : 1;
  const double mx = w * 0.5, base = h * 0.7;
  for (int layer = 0; layer < 3; ++layer) {
    if (layer == 2) {
      // The manor's own hill, between the far hills and the near one.
      SetLinear(cr, 0, base - h * 0.03, 0, base + h * 0.2, Shade(Rgb(hill[1]), 0.2), Shade(Rgb(hill[1]), -0.3));
      EllipsePath(cr, mx, base + h * 0.1, w * 0.42, h * 0.13);
      cairo_fill(cr);
    }
    // The highest the crest can reach: the wave swings by 0.04 h times (3 - layer) around its
    // middle line, so the three gradients start at 0.50 h, 0.63 h and 0.76 h. Nearer hills lie
    // lower and roll less.
    const double top = h * (0.62 + 0.09 * layer) - h * 0.04 * (3 - layer);
    SetLinear(cr, 0, top, 0, h, Shade(Rgb(hill[layer]), 0.15), Shade(Rgb(hill[layer]), -0.35));
    cairo_move_to(cr, 0, h);
    for (int i = 0; i <= 10; ++i) {
      const double y = h * (0.62 + 0.09 * layer) - std::sin(i * 0.9 + layer * 1.7) * h * 0.04 * (3 - layer);
      cairo_line_to(cr, w * i / 10.0, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  // The manor: a body, two wings, a tower, roofs and lit windows.
  const Color stone = dawn ? Rgb(0x9A8A76) : Rgb(0x2E2840);
  const Color roof = dawn ? Rgb(0x6A3A36) : Rgb(0x18141F);
  const uint32_t grainSeed = seed + 17;
  // Paints one part of the building: x and y are the top left corner of its wall, and the roof
  // rises roofH above y. Parts painted later cover earlier ones.
  auto block = [&](double x, double y, double bw, double bh, double roofH) {
    // Walls lit on one side, shaded on the other, darker at the foot.
    SetLinear(cr, x, 0, x + bw, 0, Shade(stone, lit < 0 ? 0.25 : -0.3), Shade(stone, lit < 0 ? -0.3 : 0.25));
    cairo_rectangle(cr, x, y, bw, bh);
    cairo_fill(cr);
    SetLinear(cr, 0, y + bh * 0.7, 0, y + bh, Rgb(0x000000, 0.0), Rgb(0x000000, 0.35));
    cairo_rectangle(cr, x, y + bh * 0.7, bw, bh * 0.3);
    cairo_fill(cr);
    Grain(cr, x, y, x + bw, y + bh, 0.25, 1.5, 1, 1, grainSeed);
    // Roof: two slopes, one in the light.
    SetColor(cr, Shade(roof, lit < 0 ? 0.25 : -0.2));
    cairo_move_to(cr, x - bw * 0.06, y);
    cairo_line_to(cr, x + bw / 2, y - roofH);
    cairo_line_to(cr, x + bw / 2, y);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetColor(cr, Shade(roof, lit < 0 ? -0.2 : 0.25));
    cairo_move_to(cr, x + bw / 2, y - roofH);
    cairo_line_to(cr, x + bw * 1.06, y);
    cairo_line_to(cr, x + bw / 2, y);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetColor(cr, Rgb(0x000000, 0.3));
    cairo_rectangle(cr, x, y, bw, bh * 0.04);
    cairo_fill(cr);
  };
  // Wings, body, tower: the body spans mx - 0.09 w to mx + 0.09 w and covers the inner 0.01 w of
  // both wings, so no gap shows. The tower stands in front of the body and, at 0.32 h, its wall
  // tops the body's ridge at 0.28 h.
  block(mx - w * 0.22, base - h * 0.12, w * 0.14, h * 0.12, h * 0.06);
  block(mx + w * 0.08, base - h * 0.12, w * 0.14, h * 0.12, h * 0.06);
  block(mx - w * 0.09, base - h * 0.2, w * 0.18, h * 0.2, h * 0.08);
  block(mx + w * 0.03, base - h * 0.32, w * 0.05, h * 0.32, h * 0.07);
  // A chimney with a thread of smoke.
  SetColor(cr, Shade(stone, -0.25));
  // The foot, 0.22 h above the base, lies within the body's roof, whose slope is about 0.23 h to
  // 0.25 h high there.
  cairo_rectangle(cr, mx - w * 0.06, base - h * 0.27, w * 0.018, h * 0.05);
  cairo_fill(cr);
  // Each puff is higher, wider and fainter. The alpha falls from 0.18 to 0.055 at the sixth and
  // would turn negative from i = 8.
  for (int i = 0; i < 6; ++i) {
    SetColor(cr, Rgb(dawn ? 0xF4EEE8 : 0x8A8AA8, 0.18 - i * 0.025));
    cairo_arc(cr, mx - w * 0.05 + std::sin(i * 1.3) * w * 0.01 + i * w * 0.008, base - h * (0.29 + 0.03 * i),
              w * (0.01 + 0.004 * i), 0, 2 * kPi);
    cairo_fill(cr);
  }
  // Two rows of seven: i % 7 is the column and i / 7 the row, 0.09 h and 0.15 h above the base.
  // Pane and frame sizes are fixed, not fractions of w and h.
  for (int i = 0; i < 14; ++i) {
    const double x = mx - w * 0.2 + (i % 7) * w * 0.058, y = base - h * (0.09 + 0.06 * (i / 7));
    // The upper row leaves out the columns inside the body's width, before a random draw is made
    // for them.
    if (x > mx - w * 0.09 && x < mx + w * 0.09 && i / 7 == 1) continue;
    // At dawn the test stops at !dawn, so the windows are dark and no draw is used.
    const bool on = !dawn && rnd.Uniform(0, 1) < 0.7;
    if (on) PaintGlow(cr, x + 6, y + 8, 24, Rgb(0xFFD070, 0.45));
    SetColor(cr, Shade(stone, 0.35));
    cairo_rectangle(cr, x - 2, y - 2, 16, 20);
    cairo_fill(cr);
    SetLinear(cr, 0, y, 0, y + 16, on ? Rgb(0xFFE8A0) : Rgb(dawn ? 0xA8C0D8 : 0x3A3450),
              on ? Rgb(0xF0B048) : Rgb(dawn ? 0x5A6A80 : 0x2A2440));
    cairo_rectangle(cr, x, y, 12, 16);
    cairo_fill(cr);
    SetColor(cr, Shade(stone, -0.4));
    cairo_rectangle(cr, x + 5.5, y, 1, 16);
    cairo_rectangle(cr, x, y + 7.5, 12, 1);
    cairo_fill(cr);
  }
  // Trees in front, each lit on one side.
  for (int i = 0; i < 12; ++i) {
    const double tx = w * (i + 0.5) / 12 + rnd.Uniform(-20, 20), ty = h * (0.82 + rnd.Uniform(0, 0.08));
    const double s = rnd.Uniform(40, 80);
    const Color green = Rgb(dawn ? 0x2E4A26 : 0x0C1018);
    SetColor(cr, Rgb(0x2A1A10));
    cairo_rectangle(cr, tx - s * 0.06, ty - s * 0.1, s * 0.12, s * 0.25);
    cairo_fill(cr);
    // Tiers go from the top down, each wider and overlapping the one above: with s = 100 they span
    // 180 to 60, 145 to 25 and 110 to -10 above ty. The trunk, painted first, reaches 15 below ty,
    // so only its last 5 show.
    for (int tier = 0; tier < 3; ++tier) {
      const double top = ty - s * (1.8 - 0.35 * tier), bottom = ty - s * (0.7 - 0.35 * tier) + s * 0.1;
      const double half = s * (0.35 + 0.12 * tier);
      SetColor(cr, Shade(green, lit < 0 ? 0.18 : -0.15));
      cairo_move_to(cr, tx, top);
      cairo_line_to(cr, tx, bottom);
      cairo_line_to(cr, tx - half, bottom);
      cairo_close_path(cr);
      cairo_fill(cr);
      SetColor(cr, Shade(green, lit < 0 ? -0.15 : 0.18));
      cairo_move_to(cr, tx, top);
      cairo_line_to(cr, tx + half, bottom);
      cairo_line_to(cr, tx, bottom);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  }
  if (dawn) {
    for (int i = 0; i < 5; ++i) {
      const double bx = w * (0.62 + 0.05 * i), by = h * (0.2 + 0.03 * (i % 3));
      SetColor(cr, Rgb(0x3A2A3A, 0.8));
      cairo_move_to(cr, bx - 12, by);
      cairo_curve_to(cr, bx - 6, by - 7, bx - 2, by - 2, bx, by);
      cairo_curve_to(cr, bx + 2, by - 2, bx + 6, by - 7, bx + 12, by);
      cairo_set_line_width(cr, 2.2);
      cairo_stroke(cr);
    }
  }
  // Darkens the bottom 15% over the hills and trees already there, so it comes after them.
  SetLinear(cr, 0, h * 0.85, 0, h, Rgb(0x000000, 0.0), Rgb(0x000000, 0.5));
  cairo_rectangle(cr, 0, h * 0.85, w, h * 0.15);
  cairo_fill(cr);
}

void DrawBackdrop(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  // Without a style the text matches neither name and the drawing fails; there is no default
  // scene.
  const std::string style = dc.params.Text("style", "");
  const uint32_t seed = uint32_t(dc.params.Integer("seed", 9));
  const double w = dc.width, h = dc.height;
  if (style == "menu" || style == "outro") {
    Manor(cr, w, h, style == "outro", seed);
  } else {
    dc.Fail("style=" + style + " is neither menu nor outro");
  }
}

}  // namespace

void AddSceneKinds(std::vector<DrawKind>* kinds) {
  kinds->push_back({"backdrop", DrawBackdrop});
}
