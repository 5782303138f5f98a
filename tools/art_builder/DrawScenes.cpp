// The scene pictures: the furnished room of the find-the-objects scene and the menu scenes' manor at
// dusk and at dawn.
#include <algorithm>
#include <cmath>

#include "ArtDrawers.h"
#include "ArtPaint.h"
#include "ArtScenes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void Grain(cairo_t* cr, double x0, double y0, double x1, double y1, double amount, double feature, double sx,
           double sy, uint32_t seed) {
  double ax = x0, ay = y0, bx = x1, by = y1;
  cairo_user_to_device(cr, &ax, &ay);
  cairo_user_to_device(cr, &bx, &by);
  double f = feature, ignored = 0;
  cairo_user_to_device_distance(cr, &f, &ignored);
  ApplyGrain(cairo_get_target(cr), int(std::floor(ax)), int(std::floor(ay)), int(std::ceil(bx)), int(std::ceil(by)),
             amount, std::max(f, 0.5), sx, sy, seed);
}

void SoftEllipseShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, 1, ry / rx);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, rx);
  AddStop(p, 0, Rgb(0x000000, alpha));
  AddStop(p, 0.6, Rgb(0x000000, alpha * 0.6));
  AddStop(p, 1, Rgb(0x000000, 0));
  cairo_set_source(cr, p);
  cairo_arc(cr, 0, 0, rx, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

// ---- the room ----

void Wall(cairo_t* cr, double w, double floorY, const RoomLook& look) {
  SetLinear(cr, 0, 0, 0, floorY, Shade(look.wall, -0.25), Shade(look.wall, 0.05));
  cairo_rectangle(cr, 0, 0, w, floorY);
  cairo_fill(cr);
  // Wallpaper: soft stripes and a small lozenge between them.
  for (double x = 0; x < w; x += 48) {
    SetColor(cr, Rgb(0xFFFFFF, 0.05));
    cairo_rectangle(cr, x, 0, 20, floorY);
    cairo_fill(cr);
    for (double y = 40; y < floorY; y += 56) {
      SetColor(cr, Rgb(0xF2E6C0, 0.14));
      const double cx = x + 34, cy = y + (int(x / 48) % 2) * 28;
      cairo_move_to(cr, cx, cy - 9);
      cairo_line_to(cr, cx + 6, cy);
      cairo_line_to(cr, cx, cy + 9);
      cairo_line_to(cr, cx - 6, cy);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  }
  Grain(cr, 0, 0, w, floorY, 0.08, 6, 1, 1, look.seed);
  // Crown moulding.
  SetLinear(cr, 0, 0, 0, 34, Rgb(0xF3EBDA), Rgb(0xB8AA8E));
  cairo_rectangle(cr, 0, 0, w, 30);
  cairo_fill(cr);
  SetLinear(cr, 0, 30, 0, 44, Rgb(0x000000, 0.35), Rgb(0x000000, 0));
  cairo_rectangle(cr, 0, 30, w, 14);
  cairo_fill(cr);
}

void Wainscot(cairo_t* cr, double w, double top, double floorY, const RoomLook& look) {
  SetLinear(cr, 0, top, 0, floorY, Shade(look.wood, 0.1), Shade(look.wood, -0.35));
  cairo_rectangle(cr, 0, top, w, floorY - top);
  cairo_fill(cr);
  Grain(cr, 0, top, w, floorY, 0.35, 3, 12, 1, look.seed + 1);
  for (double x = 16; x + 120 < w + 60; x += 132) {
    const double pw = 116, py = top + 22, ph = floorY - top - 44;
    SetColor(cr, Rgb(0x000000, 0.3));
    cairo_rectangle(cr, x, py, pw, ph);
    cairo_fill(cr);
    SetLinear(cr, 0, py, 0, py + ph, Shade(look.wood, 0.18), Shade(look.wood, -0.2));
    cairo_rectangle(cr, x + 3, py + 3, pw - 5, ph - 5);
    cairo_fill(cr);
    SetColor(cr, Rgb(0xFFFFFF, 0.12));
    cairo_rectangle(cr, x + 3, py + ph - 3, pw - 3, 2);
    cairo_fill(cr);
  }
  // Chair rail and skirting.
  SetLinear(cr, 0, top - 8, 0, top + 8, Shade(look.wood, 0.45), Shade(look.wood, -0.3));
  cairo_rectangle(cr, 0, top - 8, w, 14);
  cairo_fill(cr);
  SetLinear(cr, 0, floorY - 18, 0, floorY, Shade(look.wood, -0.1), Shade(look.wood, -0.55));
  cairo_rectangle(cr, 0, floorY - 18, w, 18);
  cairo_fill(cr);
}

void Floor(cairo_t* cr, double w, double h, double floorY, const RoomLook& look) {
  SetLinear(cr, 0, floorY, 0, h, Shade(look.floor, -0.3), Shade(look.floor, 0.1));
  cairo_rectangle(cr, 0, floorY, w, h - floorY);
  cairo_fill(cr);
  Grain(cr, 0, floorY, w, h, 0.3, 2.5, 10, 1, look.seed + 2);
  // Boards run towards the vanishing point; their joints stagger.
  const double vx = w / 2, vy = floorY - 420;
  ArtRandom rnd(look.seed + 3);
  for (int i = -14; i <= 14; ++i) {
    const double xb = w / 2 + i * 78;
    SetColor(cr, Rgb(0x1A0E06, 0.45));
    cairo_move_to(cr, vx + (xb - vx) * (floorY - vy) / (h - vy), floorY);
    cairo_line_to(cr, xb, h);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    for (int j = 0; j < 4; ++j) {
      const double t = rnd.Uniform(0.05, 1.0);
      const double y = floorY + (h - floorY) * t;
      const double s = (y - vy) / (h - vy);
      const double xa = vx + (xb - vx) * s, xc = vx + (xb + 78 - vx) * s;
      SetColor(cr, Rgb(0x1A0E06, 0.35));
      cairo_move_to(cr, xa, y);
      cairo_line_to(cr, xc, y);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
    }
  }
  // Where the wall meets the floor the light is softer.
  SetLinear(cr, 0, floorY, 0, floorY + 40, Rgb(0x000000, 0.45), Rgb(0x000000, 0));
  cairo_rectangle(cr, 0, floorY, w, 40);
  cairo_fill(cr);
}

void Landscape(cairo_t* cr, double x, double y, double w, double h, uint32_t seed) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, y, 0, y + h);
  AddStop(sky, 0, Rgb(0x5D8FD0));
  AddStop(sky, 0.6, Rgb(0xA8CBEA));
  AddStop(sky, 1, Rgb(0xF6E2B0));
  cairo_set_source(cr, sky);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  ArtRandom rnd(seed);
  for (int i = 0; i < 4; ++i) {
    const double cx = x + rnd.Uniform(0.1, 0.9) * w, cy = y + rnd.Uniform(0.12, 0.4) * h;
    for (int k = 0; k < 4; ++k) {
      SetColor(cr, Rgb(0xFFFFFF, 0.6));
      cairo_arc(cr, cx + (k - 1.5) * w * 0.05, cy + (k % 2) * h * 0.015, w * (0.04 + 0.01 * (k % 2)), 0, 2 * kPi);
      cairo_fill(cr);
    }
  }
  // Hills, far then near.
  const int hills[2] = {0x7FA07A, 0x4E7A4A};
  for (int layer = 0; layer < 2; ++layer) {
    SetColor(cr, Rgb(hills[layer]));
    cairo_move_to(cr, x, y + h);
    for (int i = 0; i <= 8; ++i) {
      const double px = x + w * i / 8.0;
      const double py = y + h * (0.62 + 0.12 * layer) - std::sin(i * 1.3 + layer * 2.0) * h * 0.06;
      cairo_line_to(cr, px, py);
    }
    cairo_line_to(cr, x + w, y + h);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  for (int i = 0; i < 5; ++i) {
    const double tx = x + w * (0.1 + 0.2 * i + rnd.Uniform(-0.05, 0.05)), ty = y + h * 0.78;
    SetColor(cr, Rgb(0x3A2A1A));
    cairo_rectangle(cr, tx - w * 0.008, ty, w * 0.016, h * 0.08);
    cairo_fill(cr);
    SetRadial(cr, tx - w * 0.02, ty - h * 0.08, w * 0.09, Rgb(0x6FA05A), Rgb(0x2E5A2A));
    cairo_arc(cr, tx, ty - h * 0.04, w * 0.055, 0, 2 * kPi);
    cairo_fill(cr);
  }
}

void Window(cairo_t* cr, double x, double y, double w, double h, const RoomLook& look) {
  PaintShadow(cr, [&](cairo_t* m) { cairo_rectangle(m, x - 16, y - 16, w + 32, h + 40); }, 6, 10, 12,
              Rgb(0x000000, 0.45));
  SetLinear(cr, x - 16, 0, x + w + 16, 0, Rgb(0xF4EFE4), Rgb(0xC9C0AE));
  cairo_rectangle(cr, x - 16, y - 16, w + 32, h + 32);
  cairo_fill(cr);
  Landscape(cr, x, y, w, h, look.seed + 4);
  // Glass: a sheen and the bars.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  for (int i = 0; i < 3; ++i) {
    SetColor(cr, Rgb(0xFFFFFF, 0.12));
    cairo_move_to(cr, x + w * (0.1 + 0.3 * i), y + h);
    cairo_line_to(cr, x + w * (0.25 + 0.3 * i), y);
    cairo_line_to(cr, x + w * (0.32 + 0.3 * i), y);
    cairo_line_to(cr, x + w * (0.17 + 0.3 * i), y + h);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  SetColor(cr, Rgb(0xEDE6D6));
  cairo_rectangle(cr, x + w / 2 - 6, y, 12, h);
  cairo_rectangle(cr, x, y + h * 0.45 - 6, w, 12);
  cairo_fill(cr);
  // Sill.
  SetLinear(cr, 0, y + h + 10, 0, y + h + 34, Rgb(0xFFFFFF), Rgb(0xB0A690));
  cairo_rectangle(cr, x - 30, y + h + 12, w + 60, 20);
  cairo_fill(cr);
}

void Curtain(cairo_t* cr, double x, double y, double w, double h, bool left, const Color& cloth) {
  auto path = [&](cairo_t* c) {
    const double tie = y + h * 0.6;
    if (left) {
      cairo_move_to(c, x, y);
      cairo_line_to(c, x + w, y);
      cairo_curve_to(c, x + w * 0.9, y + h * 0.3, x + w * 0.35, tie - 40, x + w * 0.4, tie);
      cairo_curve_to(c, x + w * 0.45, tie + 60, x + w * 0.7, y + h * 0.9, x + w * 0.8, y + h);
      cairo_line_to(c, x, y + h);
    } else {
      cairo_move_to(c, x + w, y);
      cairo_line_to(c, x, y);
      cairo_curve_to(c, x + w * 0.1, y + h * 0.3, x + w * 0.65, tie - 40, x + w * 0.6, tie);
      cairo_curve_to(c, x + w * 0.55, tie + 60, x + w * 0.3, y + h * 0.9, x + w * 0.2, y + h);
      cairo_line_to(c, x + w, y + h);
    }
    cairo_close_path(c);
  };
  PaintShadow(cr, path, left ? 8 : -8, 8, 14, Rgb(0x000000, 0.5));
  cairo_save(cr);
  path(cr);
  cairo_clip(cr);
  cairo_pattern_t* folds = cairo_pattern_create_linear(x, 0, x + w, 0);
  for (int i = 0; i <= 8; ++i) AddStop(folds, i / 8.0, Shade(cloth, (i % 2) ? -0.45 : 0.15));
  cairo_set_source(cr, folds);
  cairo_paint(cr);
  cairo_pattern_destroy(folds);
  SetLinear(cr, 0, y, 0, y + h, Rgb(0xFFFFFF, 0.08), Rgb(0x000000, 0.3));
  cairo_paint(cr);
  cairo_restore(cr);
  // The tie-back.
  SetColor(cr, Rgb(0xE0B050));
  EllipsePath(cr, x + w * 0.42 + (left ? 0 : w * 0.16), y + h * 0.6, w * 0.22, 9);
  cairo_fill(cr);
}

void Bookcase(cairo_t* cr, double x, double y, double w, double h, const RoomLook& look) {
  PaintShadow(cr, [&](cairo_t* m) { cairo_rectangle(m, x, y, w, h); }, -14, 6, 18, Rgb(0x000000, 0.55));
  SetLinear(cr, x, 0, x + w, 0, Shade(look.wood, 0.15), Shade(look.wood, -0.3));
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  Grain(cr, x, y, x + w, y + h, 0.3, 2.5, 1, 10, look.seed + 5);
  const int shelves = 4;
  const double inner = 16, shelfH = (h - 2 * inner) / shelves;
  const int bookColours[7] = {0x8E2A2A, 0x2A4E8E, 0x2E6B3A, 0xB8862E, 0x5A2E6E, 0x1E5A5A, 0x7A4A2A};
  ArtRandom rnd(look.seed + 6);
  for (int s = 0; s < shelves; ++s) {
    const double sy = y + inner + s * shelfH;
    SetLinear(cr, 0, sy, 0, sy + shelfH, Shade(look.wood, -0.65), Shade(look.wood, -0.4));
    cairo_rectangle(cr, x + inner, sy, w - 2 * inner, shelfH - 10);
    cairo_fill(cr);
    double bx = x + inner + 4;
    while (bx < x + w - inner - 22) {
      const double bw = rnd.Uniform(12, 24), bh = rnd.Uniform(0.6, 0.92) * (shelfH - 14);
      if (bx + bw > x + w - inner - 4) break;
      const Color c = Rgb(bookColours[rnd.Next() % 7]);
      const bool leaning = rnd.Uniform(0, 1) < 0.1 && bx + bh < x + w - inner;
      cairo_save(cr);
      if (leaning) {
        cairo_translate(cr, bx, sy + shelfH - 10);
        cairo_rotate(cr, 0.35);
        cairo_translate(cr, -bx, -(sy + shelfH - 10));
      }
      SetLinear(cr, bx, 0, bx + bw, 0, Shade(c, 0.25), Shade(c, -0.35));
      cairo_rectangle(cr, bx, sy + shelfH - 10 - bh, bw, bh);
      cairo_fill(cr);
      SetColor(cr, Rgb(0xE8C870, 0.8));
      cairo_rectangle(cr, bx + 2, sy + shelfH - 10 - bh * 0.82, bw - 4, 3);
      cairo_rectangle(cr, bx + 2, sy + shelfH - 10 - bh * 0.25, bw - 4, 3);
      cairo_fill(cr);
      cairo_restore(cr);
      bx += bw + (leaning ? bh * 0.4 : rnd.Uniform(0.5, 2.5));
    }
    // The shelf board.
    SetLinear(cr, 0, sy + shelfH - 10, 0, sy + shelfH, Shade(look.wood, 0.35), Shade(look.wood, -0.2));
    cairo_rectangle(cr, x + inner - 4, sy + shelfH - 10, w - 2 * inner + 8, 10);
    cairo_fill(cr);
  }
  SetLinear(cr, 0, y - 14, 0, y, Shade(look.wood, 0.45), Shade(look.wood, -0.1));
  cairo_rectangle(cr, x - 8, y - 14, w + 16, 16);
  cairo_fill(cr);
}

void Painting(cairo_t* cr, double x, double y, double w, double h, const RoomLook& look) {
  PaintShadow(cr, [&](cairo_t* m) { cairo_rectangle(m, x, y, w, h); }, 4, 8, 10, Rgb(0x000000, 0.5));
  SetLinear(cr, x, y, x + w, y + h, Rgb(0xF0C860), Rgb(0x8A5A18));
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  SetLinear(cr, x, y, x + w, y + h, Rgb(0x6A4410), Rgb(0xE8C060));
  cairo_rectangle(cr, x + 10, y + 10, w - 20, h - 20);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_rectangle(cr, x + 16, y + 16, w - 32, h - 32);
  cairo_clip(cr);
  // A still sea under a pale sky, with a boat.
  SetLinear(cr, 0, y + 16, 0, y + h - 16, Rgb(0xE8C79A), Rgb(0x7BA6C2));
  cairo_paint(cr);
  SetColor(cr, Rgb(0x3E6A8A));
  cairo_rectangle(cr, x, y + h * 0.62, w, h);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xFFF1C8));
  cairo_arc(cr, x + w * 0.7, y + h * 0.4, h * 0.1, 0, 2 * kPi);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x3A2A1A));
  cairo_move_to(cr, x + w * 0.3, y + h * 0.62);
  cairo_line_to(cr, x + w * 0.5, y + h * 0.62);
  cairo_line_to(cr, x + w * 0.46, y + h * 0.67);
  cairo_line_to(cr, x + w * 0.34, y + h * 0.67);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xF4EEE0));
  cairo_move_to(cr, x + w * 0.4, y + h * 0.3);
  cairo_line_to(cr, x + w * 0.4, y + h * 0.6);
  cairo_line_to(cr, x + w * 0.3, y + h * 0.6);
  cairo_close_path(cr);
  cairo_fill(cr);
  Grain(cr, x + 16, y + 16, x + w - 16, y + h - 16, 0.15, 1.5, 1, 1, look.seed + 7);
  cairo_restore(cr);
}

void Armchair(cairo_t* cr, double x, double y, double w, double h) {
  const Color cloth = Rgb(0x7A2E2E);
  SoftEllipseShadow(cr, x + w / 2, y + h - 8, w * 0.6, 26, 0.55);
  // Back, seat, arms, legs.
  SetLinear(cr, x, y, x + w, y, Shade(cloth, 0.1), Shade(cloth, -0.4));
  RoundedRect(cr, x + w * 0.12, y, w * 0.76, h * 0.6, w * 0.18);
  cairo_fill(cr);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 2; ++j) {
      SetColor(cr, Rgb(0x000000, 0.35));
      cairo_arc(cr, x + w * (0.32 + 0.18 * i), y + h * (0.16 + 0.18 * j), 3.5, 0, 2 * kPi);
      cairo_fill(cr);
    }
  }
  SetLinear(cr, 0, y + h * 0.48, 0, y + h * 0.75, Shade(cloth, 0.3), Shade(cloth, -0.25));
  RoundedRect(cr, x + w * 0.14, y + h * 0.5, w * 0.72, h * 0.24, 18);
  cairo_fill(cr);
  for (int side = 0; side < 2; ++side) {
    const double ax = side ? x + w * 0.78 : x;
    SetLinear(cr, ax, 0, ax + w * 0.22, 0, Shade(cloth, side ? -0.35 : 0.15), Shade(cloth, side ? -0.5 : -0.2));
    RoundedRect(cr, ax, y + h * 0.36, w * 0.22, h * 0.48, 24);
    cairo_fill(cr);
    SetLinear(cr, 0, y + h * 0.36, 0, y + h * 0.46, Shade(cloth, 0.35), Shade(cloth, 0.0));
    EllipsePath(cr, ax + w * 0.11, y + h * 0.39, w * 0.11, h * 0.05);
    cairo_fill(cr);
  }
  SetLinear(cr, 0, y + h * 0.72, 0, y + h * 0.86, Shade(cloth, -0.15), Shade(cloth, -0.55));
  cairo_rectangle(cr, x + w * 0.06, y + h * 0.72, w * 0.88, h * 0.14);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x2A1608));
  for (int i = 0; i < 2; ++i) {
    cairo_move_to(cr, x + w * (0.12 + 0.72 * i), y + h * 0.86);
    cairo_line_to(cr, x + w * (0.16 + 0.72 * i), y + h * 0.86);
    cairo_line_to(cr, x + w * (0.15 + 0.72 * i) + (i ? 6 : -6), y + h);
    cairo_line_to(cr, x + w * (0.12 + 0.72 * i) + (i ? 6 : -6), y + h);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

void Table(cairo_t* cr, double cx, double top, double rx, double ry, double height) {
  SoftEllipseShadow(cr, cx, top + height, rx * 0.9, ry * 0.9, 0.5);
  const Color wood = Rgb(0x5A3218);
  SetLinear(cr, cx - rx * 0.1, 0, cx + rx * 0.1, 0, Shade(wood, 0.2), Shade(wood, -0.4));
  cairo_rectangle(cr, cx - 14, top, 28, height - 20);
  cairo_fill(cr);
  SetLinear(cr, 0, top + height - 30, 0, top + height, Shade(wood, 0.1), Shade(wood, -0.5));
  EllipsePath(cr, cx, top + height - 12, rx * 0.4, 14);
  cairo_fill(cr);
  // Cloth over the top, hanging in folds.
  const Color cloth = Rgb(0xEFE6D2);
  cairo_move_to(cr, cx - rx, top);
  cairo_curve_to(cr, cx - rx * 1.02, top + ry * 1.6, cx - rx * 0.9, top + ry * 2.3, cx - rx * 0.85, top + ry * 2.6);
  for (int i = 0; i < 8; ++i) {
    const double x0 = cx - rx * 0.85 + i * rx * 1.7 / 8, x1 = x0 + rx * 1.7 / 8;
    cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, top + ry * 2.9, x0 + (x1 - x0) * 0.7, top + ry * 2.9, x1, top + ry * 2.6);
  }
  cairo_curve_to(cr, cx + rx * 0.9, top + ry * 2.3, cx + rx * 1.02, top + ry * 1.6, cx + rx, top);
  cairo_close_path(cr);
  cairo_pattern_t* folds = cairo_pattern_create_linear(cx - rx, 0, cx + rx, 0);
  for (int i = 0; i <= 16; ++i) AddStop(folds, i / 16.0, Shade(cloth, (i % 2) ? -0.22 : 0.05));
  cairo_set_source(cr, folds);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(folds);
  SetLinear(cr, 0, top, 0, top + ry * 2.8, Rgb(0x000000, 0.0), Rgb(0x000000, 0.3));
  cairo_fill(cr);
  SetRadial(cr, cx - rx * 0.2, top - ry * 0.3, rx, Rgb(0xFFFDF6), Shade(cloth, -0.08));
  EllipsePath(cr, cx, top, rx, ry);
  cairo_fill(cr);
  // Lace edge.
  for (int i = 0; i < 40; ++i) {
    const double a = i * 2 * kPi / 40;
    if (std::sin(a) < 0) continue;
    SetColor(cr, Rgb(0xFFFFFF, 0.7));
    cairo_arc(cr, cx + std::cos(a) * rx * 0.93, top + std::sin(a) * ry * 0.9, 3, 0, 2 * kPi);
    cairo_fill(cr);
  }
}

void Rug(cairo_t* cr, double cx, double cy, double rx, double ry) {
  SetColor(cr, Rgb(0x4A1A20));
  EllipsePath(cr, cx, cy, rx, ry);
  cairo_fill(cr);
  const int rings[4] = {0xA8463A, 0xE0B060, 0x7A2A2E, 0x2E4A6A};
  for (int i = 0; i < 4; ++i) {
    SetColor(cr, Rgb(rings[i]));
    EllipsePath(cr, cx, cy, rx * (0.94 - 0.16 * i), ry * (0.9 - 0.16 * i));
    cairo_fill(cr);
  }
  for (int i = 0; i < 24; ++i) {
    const double a = i * 2 * kPi / 24;
    SetColor(cr, Rgb(0xF2D690, 0.8));
    StarPath(cr, cx + std::cos(a) * rx * 0.78, cy + std::sin(a) * ry * 0.74, 7, 3, 4);
    cairo_fill(cr);
  }
  SetRadial(cr, cx, cy - ry * 0.3, rx, Rgb(0xFFFFFF, 0.08), Rgb(0x000000, 0.25));
  EllipsePath(cr, cx, cy, rx, ry);
  cairo_fill(cr);
}

void Plant(cairo_t* cr, double cx, double base) {
  SoftEllipseShadow(cr, cx, base, 70, 16, 0.5);
  SetLinear(cr, cx - 50, 0, cx + 50, 0, Rgb(0xC8743A), Rgb(0x6A3418));
  cairo_move_to(cr, cx - 50, base - 110);
  cairo_line_to(cr, cx + 50, base - 110);
  cairo_line_to(cr, cx + 38, base);
  cairo_line_to(cr, cx - 38, base);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetLinear(cr, 0, base - 122, 0, base - 104, Rgb(0xE08A4A), Rgb(0x8A4420));
  cairo_rectangle(cr, cx - 56, base - 122, 112, 18);
  cairo_fill(cr);
  const double angles[9] = {-2.6, -2.3, -2.0, -1.75, -1.5, -1.25, -1.0, -0.75, -0.5};
  for (int i = 0; i < 9; ++i) {
    const double a = angles[i], len = 150 + 40 * std::sin(i * 1.7);
    const double ex = cx + std::cos(a) * len, ey = base - 120 + std::sin(a) * len;
    const double mx = cx + std::cos(a) * len * 0.5 + std::sin(a) * 18, my = base - 120 + std::sin(a) * len * 0.5;
    SetLinear(cr, cx, base - 120, ex, ey, Rgb(0x2E6A2E), Rgb(0x7AB84A));
    cairo_move_to(cr, cx, base - 120);
    cairo_curve_to(cr, mx - 18, my, ex - 10, ey + 10, ex, ey);
    cairo_curve_to(cr, ex + 10, ey + 6, mx + 22, my + 10, cx + 4, base - 120);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

void Sconce(cairo_t* cr, double x, double y) {
  PaintGlow(cr, x, y - 20, 140, Rgb(0xFFD890, 0.35));
  SetLinear(cr, x - 10, 0, x + 10, 0, Rgb(0xF0C860), Rgb(0x8A5A18));
  cairo_rectangle(cr, x - 8, y, 16, 40);
  cairo_fill(cr);
  SetLinear(cr, 0, y - 50, 0, y, Rgb(0xFFF4D0), Rgb(0xF0C880));
  cairo_move_to(cr, x - 22, y);
  cairo_line_to(cr, x + 22, y);
  cairo_line_to(cr, x + 14, y - 46);
  cairo_line_to(cr, x - 14, y - 46);
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace

void PaintRoom(cairo_t* cr, double w, double h, const RoomLook& look) {
  cairo_save(cr);
  cairo_scale(cr, w / 1024.0, h / 768.0);
  const double floorY = 540;
  Wall(cr, 1024, floorY, look);
  Wainscot(cr, 1024, 400, floorY, look);
  Floor(cr, 1024, 768, floorY, look);
  Window(cr, 150, 96, 250, 270, look);
  Curtain(cr, 92, 64, 120, 420, true, Rgb(0x8E2A34));
  Curtain(cr, 338, 64, 120, 420, false, Rgb(0x8E2A34));
  SetLinear(cr, 0, 56, 0, 70, Rgb(0xF0C860), Rgb(0x8A5A18));
  cairo_rectangle(cr, 80, 58, 390, 10);
  cairo_fill(cr);
  Painting(cr, 520, 120, 170, 130, look);
  Sconce(cr, 500, 300);
  Sconce(cr, 712, 300);
  Bookcase(cr, 770, 130, 214, 428, look);
  Rug(cr, 520, 690, 330, 70);
  // Sunlight from the window on the floor.
  cairo_move_to(cr, 170, 560);
  cairo_line_to(cr, 390, 560);
  cairo_line_to(cr, 560, 740);
  cairo_line_to(cr, 240, 740);
  cairo_close_path(cr);
  SetLinear(cr, 0, 560, 0, 740, Rgb(0xFFF0C0, 0.25), Rgb(0xFFF0C0, 0.0));
  cairo_fill(cr);
  Armchair(cr, 40, 430, 260, 290);
  Table(cr, 560, 575, 150, 36, 160);
  Plant(cr, 930, 740);
  // A vignette draws the eye to the middle.
  cairo_pattern_t* v = cairo_pattern_create_radial(512, 400, 260, 512, 400, 760);
  AddStop(v, 0, Rgb(0x000000, 0.0));
  AddStop(v, 1, Rgb(0x000000, 0.5));
  cairo_set_source(cr, v);
  cairo_paint(cr);
  cairo_pattern_destroy(v);
  cairo_restore(cr);
}

namespace {

void DrawRoom(DrawContext& dc) {
  RoomLook look;
  look.wall = dc.params.Colour("wall", look.wall);
  look.floor = dc.params.Colour("floor", look.floor);
  look.wood = dc.params.Colour("wood", look.wood);
  look.seed = uint32_t(dc.params.Integer("seed", int(look.seed)));
  PaintRoom(dc.cr, dc.width, dc.height, look);
  // dim=<0..1>: the room as the lamps go down, for the picture behind a text: its light kept to
  // that share, darker still towards the edges.
  const double dim = dc.params.Number("dim", 1.0);
  if (dim < 1.0) {
    SetColor(dc.cr, Rgb(0x000000, 1.0 - std::max(0.0, dim)));
    cairo_paint(dc.cr);
    SetRadial(dc.cr, dc.width / 2, dc.height / 2, std::max(dc.width, dc.height) * 0.7, Rgb(0x000000, 0.0),
              Rgb(0x000000, 0.6));
    cairo_paint(dc.cr);
  }
}

// The manor on its hill, at dusk (menu) or at dawn (outro).
void Manor(cairo_t* cr, double w, double h, bool dawn, uint32_t seed) {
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
  block(mx - w * 0.22, base - h * 0.12, w * 0.14, h * 0.12, h * 0.06);
  block(mx + w * 0.08, base - h * 0.12, w * 0.14, h * 0.12, h * 0.06);
  block(mx - w * 0.09, base - h * 0.2, w * 0.18, h * 0.2, h * 0.08);
  block(mx + w * 0.03, base - h * 0.32, w * 0.05, h * 0.32, h * 0.07);
  // A chimney with a thread of smoke.
  SetColor(cr, Shade(stone, -0.25));
  cairo_rectangle(cr, mx - w * 0.06, base - h * 0.27, w * 0.018, h * 0.05);
  cairo_fill(cr);
  for (int i = 0; i < 6; ++i) {
    SetColor(cr, Rgb(dawn ? 0xF4EEE8 : 0x8A8AA8, 0.18 - i * 0.025));
    cairo_arc(cr, mx - w * 0.05 + std::sin(i * 1.3) * w * 0.01 + i * w * 0.008, base - h * (0.29 + 0.03 * i),
              w * (0.01 + 0.004 * i), 0, 2 * kPi);
    cairo_fill(cr);
  }
  for (int i = 0; i < 14; ++i) {
    const double x = mx - w * 0.2 + (i % 7) * w * 0.058, y = base - h * (0.09 + 0.06 * (i / 7));
    if (x > mx - w * 0.09 && x < mx + w * 0.09 && i / 7 == 1) continue;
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
  SetLinear(cr, 0, h * 0.85, 0, h, Rgb(0x000000, 0.0), Rgb(0x000000, 0.5));
  cairo_rectangle(cr, 0, h * 0.85, w, h * 0.15);
  cairo_fill(cr);
}

void DrawBackdrop(DrawContext& dc) {
  cairo_t* cr = dc.cr;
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
  kinds->push_back({"room", DrawRoom});
  kinds->push_back({"backdrop", DrawBackdrop});
}
