// The lantern-maker's room of the find-the-objects scene, drawn in its own units (1024 x 768):
// walls, furniture and the clutter among which the parts hide, and the evening light over all of
// it. The things a part may hide behind or inside (a curtain, the armchair, a vase...) each have
// an outline of their own, the one their painting fills, so that a part's picture can be cut
// where it lies behind them and lit as the room is lit (ArtScenes.h).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ArtDrawers.h"
#include "ArtPaint.h"
#include "ArtScenes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The height where wall and floor meet. Wall fills down to it, Wainscot stands on it and Floor
// starts at it, but the furniture has its own numbers and would stay where it is if this line
// moved.
constexpr double kFloorY = 540;

// An ellipse is made by squashing a circle of radius rx by ry / rx, and the gradient is set while
// that scale is in force, so it is squashed with it. With rx 48 and ry 8 the vertical scale is
// 1/6. Both radii must be above zero: rx is a divisor, and a zero ry gives cairo a matrix it
// cannot invert.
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

// Only adds to the current path, so the caller fills, clips or joins it to other shapes. The new
// sub-path matters: cairo_arc otherwise draws a straight line from the current point to the start
// of the arc, which would show when several circles share one path.
void Circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

// Takes two opposite corners, whereas RoundedRect takes a corner, a width and a height. The two
// are often used side by side on the same shape, so check which form the numbers are in when
// copying them across.
void Box(cairo_t* cr, double x0, double y0, double x1, double y1) { cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0); }

// A book lying flat, seen from the front: its spine and the edge of its pages.
void FlatBook(cairo_t* cr, double x0, double y0, double x1, double y1, const Color& c) {
  SetLinear(cr, 0, y0, 0, y1, Shade(c, 0.3), Shade(c, -0.4));
  RoundedRect(cr, x0, y0, x1 - x0, y1 - y0, 1.5);
  cairo_fill(cr);
  // Two gilt bands placed by share of the width, so they sit alike on books of any length. On a
  // book from 844 to 904 the left band runs from 854.8 to 856.
  SetColor(cr, Rgb(0xE8C870, 0.75));
  Box(cr, x0 + (x1 - x0) * 0.18, y0 + 2, x0 + (x1 - x0) * 0.2, y1 - 2);
  Box(cr, x0 + (x1 - x0) * 0.8, y0 + 2, x0 + (x1 - x0) * 0.82, y1 - 2);
  cairo_fill(cr);
}

// ---- the walls and the floor ----

void Wall(cairo_t* cr, double w, const RoomLook& look) {
  SetLinear(cr, 0, 0, 0, kFloorY, Shade(look.wall, -0.3), Shade(look.wall, 0.05));
  Box(cr, 0, 0, w, kFloorY);
  cairo_fill(cr);
  // Wallpaper: soft stripes and a small lozenge between them.
  for (double x = 0; x < w; x += 48) {
    SetColor(cr, Rgb(0xFFFFFF, 0.05));
    Box(cr, x, 0, x + 20, kFloorY);
    cairo_fill(cr);
    for (double y = 40; y < kFloorY; y += 56) {
      SetColor(cr, Rgb(0xF2E6C0, 0.14));
      // The stripe takes the first 20 of each 48 units, so x + 34 is the middle of the bare strip.
      // Every other column drops by 28, half the 56 between rows, which staggers the lozenges: the
      // column at x = 0 starts at y = 40, the next at 68.
      const double cx = x + 34, cy = y + (int(x / 48) % 2) * 28;
      cairo_move_to(cr, cx, cy - 9);
      cairo_line_to(cr, cx + 6, cy);
      cairo_line_to(cr, cx, cy + 9);
      cairo_line_to(cr, cx - 6, cy);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  }
  // Each part that follows the room's seed adds its own offset to it: none here, 1 to 7 for the
  // wainscot, floor, floor joints, landscape, bookcase, books and painting, and 11 for the
  // cornice. Give a new part an unused offset so that it does not share another's random sequence.
  GrainArea(cr, 0, 0, w, kFloorY, 0.08, 6, 1, 1, look.seed);
  // A dark wooden cornice under the ceiling, its lower edge in a thin gilt line.
  SetLinear(cr, 0, 0, 0, 26, Shade(look.wood, -0.55), Shade(look.wood, -0.15));
  Box(cr, 0, 0, w, 24);
  cairo_fill(cr);
  GrainArea(cr, 0, 0, w, 24, 0.3, 2.5, 12, 1, look.seed + 11);
  SetColor(cr, Rgb(0xB08A3A, 0.8));
  Box(cr, 0, 22, w, 25);
  cairo_fill(cr);
  SetLinear(cr, 0, 25, 0, 40, Rgb(0x000000, 0.35), Rgb(0x000000, 0));
  Box(cr, 0, 25, w, 40);
  cairo_fill(cr);
}

void Wainscot(cairo_t* cr, double w, double top, const RoomLook& look) {
  SetLinear(cr, 0, top, 0, kFloorY, Shade(look.wood, 0.1), Shade(look.wood, -0.35));
  Box(cr, 0, top, w, kFloorY);
  cairo_fill(cr);
  GrainArea(cr, 0, top, w, kFloorY, 0.35, 3, 12, 1, look.seed + 1);
  // Panels are 116 wide at a pitch of 132, leaving 16 between them, the same as the margin at the
  // left. For a width of 1024 the last one starts at 940 and would end at 1056, so the picture's
  // edge cuts it and the panelling seems to go on.
  for (double x = 16; x + 120 < w + 60; x += 132) {
    const double pw = 116, py = top + 22, ph = kFloorY - top - 44;
    // The dark box goes down first and the lighter panel is laid over it slightly smaller, so a
    // thin dark edge remains around it and the panel looks sunk into the wood.
    SetColor(cr, Rgb(0x000000, 0.3));
    Box(cr, x, py, x + pw, py + ph);
    cairo_fill(cr);
    SetLinear(cr, 0, py, 0, py + ph, Shade(look.wood, 0.18), Shade(look.wood, -0.2));
    Box(cr, x + 3, py + 3, x + pw - 2, py + ph - 2);
    cairo_fill(cr);
    SetColor(cr, Rgb(0xFFFFFF, 0.12));
    Box(cr, x + 3, py + ph - 3, x + pw, py + ph - 1);
    cairo_fill(cr);
  }
  // Chair rail and skirting.
  SetLinear(cr, 0, top - 8, 0, top + 8, Shade(look.wood, 0.45), Shade(look.wood, -0.3));
  // The rail and the skirting are laid over the panelling as full-width strips. The rail starts 8
  // units above top, so it also hides the seam where the wainscot begins on the wallpaper.
  Box(cr, 0, top - 8, w, top + 6);
  cairo_fill(cr);
  SetLinear(cr, 0, kFloorY - 18, 0, kFloorY, Shade(look.wood, -0.1), Shade(look.wood, -0.55));
  Box(cr, 0, kFloorY - 18, w, kFloorY);
  cairo_fill(cr);
}

void Floor(cairo_t* cr, double w, double h, const RoomLook& look) {
  SetLinear(cr, 0, kFloorY, 0, h, Shade(look.floor, -0.3), Shade(look.floor, 0.1));
  Box(cr, 0, kFloorY, w, h);
  cairo_fill(cr);
  GrainArea(cr, 0, kFloorY, w, h, 0.3, 2.5, 10, 1, look.seed + 2);
  // Boards run towards the vanishing point; their joints stagger.
  const double vx = w / 2, vy = kFloorY - 420;
  ArtRandom rnd(look.seed + 3);
  // The boards must run well past the picture at the bottom, because they draw together towards
  // the wall. At the wall line the spread is (540 - 120) / (768 - 120), about 0.65 of that at the
  // bottom, so ten boards a side would reach only 506 units from the middle, short of the corner
  // at 512. Fourteen cover it.
  for (int i = -14; i <= 14; ++i) {
    const double xb = w / 2 + i * 78;
    SetColor(cr, Rgb(0x1A0E06, 0.45));
    // The point where the line from the vanishing point to (xb, h) crosses the wall line, found by
    // similar triangles. The board edge therefore aims at (vx, vy) without being drawn above the
    // floor.
    cairo_move_to(cr, vx + (xb - vx) * (kFloorY - vy) / (h - vy), kFloorY);
    cairo_line_to(cr, xb, h);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    for (int j = 0; j < 4; ++j) {
      // Starting at 0.05 keeps a joint from falling on the wall line itself. The draws come from
      // one sequence for the whole floor, so changing how many joints a board has moves the joints
      // of the boards after it.
      const double t = rnd.Uniform(0.05, 1.0);
      const double y = kFloorY + (h - kFloorY) * t;
      // How far the floor's widths have shrunk at this height. Both ends of the joint use it, so
      // they land on the board's two edges: at y = 654 it is 534 / 648, about 0.82, and a board 78
      // wide at the bottom measures about 64.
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
  SetLinear(cr, 0, kFloorY, 0, kFloorY + 40, Rgb(0x000000, 0.45), Rgb(0x000000, 0));
  // Painted after the boards and their joints so that the shade darkens those too, fading out 40
  // units from the wall.
  Box(cr, 0, kFloorY, w, kFloorY + 40);
  cairo_fill(cr);
}

// ---- the window, its curtains and its sill ----

void Landscape(cairo_t* cr, double x, double y, double w, double h, uint32_t seed) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, y, 0, y + h);
  AddStop(sky, 0, Rgb(0x4A6A9A));
  AddStop(sky, 0.55, Rgb(0xC89A80));
  AddStop(sky, 1, Rgb(0xF2C888));
  cairo_set_source(cr, sky);
  Box(cr, x, y, x + w, y + h);
  cairo_fill(cr);
  // The context took its own reference when the pattern was set as its source, so this gives up
  // only the reference held here. Each pattern made by hand in these drawers needs the same call,
  // or it leaks.
  cairo_pattern_destroy(sky);
  // One sequence serves the clouds first and the trees after them. Adding or removing a cloud
  // therefore also shifts the trees, even though they are drawn much later.
  ArtRandom rnd(seed);
  for (int i = 0; i < 4; ++i) {
    const double cx = x + rnd.Uniform(0.1, 0.9) * w, cy = y + rnd.Uniform(0.12, 0.4) * h;
    // A cloud is four overlapping puffs filled one by one, so the half-clear white builds up where
    // they overlap. In a window 250 wide they stand 12.5 apart with radii of 10 and 12.5 in turn.
    for (int k = 0; k < 4; ++k) {
      SetColor(cr, Rgb(0xFFE8D8, 0.45));
      Circle(cr, cx + (k - 1.5) * w * 0.05, cy + (k % 2) * h * 0.015, w * (0.04 + 0.01 * (k % 2)));
      cairo_fill(cr);
    }
  }
  // Hills, far then near, in the last of the daylight.
  const int hills[2] = {0x6A7A6A, 0x3E5A3E};
  for (int layer = 0; layer < 2; ++layer) {
    SetColor(cr, Rgb(hills[layer]));
    cairo_move_to(cr, x, y + h);
    for (int i = 0; i <= 8; ++i) {
      const double px = x + w * i / 8.0;
      // The far ridge swings about 62% of the way down and the near one about 74%, each by up to
      // 6% of the height. The layer also shifts the sine, so that the two ridges do not run
      // parallel, and the near one is painted second to stand in front.
      const double py = y + h * (0.62 + 0.12 * layer) - std::sin(i * 1.3 + layer * 2.0) * h * 0.06;
      cairo_line_to(cr, px, py);
    }
    cairo_line_to(cr, x + w, y + h);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  for (int i = 0; i < 5; ++i) {
    // The trees are a fifth of the width apart and each strays by at most a twentieth, so even two
    // neighbours leaning towards each other stay a tenth apart.
    const double tx = x + w * (0.1 + 0.2 * i + rnd.Uniform(-0.05, 0.05)), ty = y + h * 0.78;
    SetColor(cr, Rgb(0x2A1E14));
    Box(cr, tx - w * 0.008, ty, tx + w * 0.008, ty + h * 0.08);
    cairo_fill(cr);
    SetRadial(cr, tx - w * 0.02, ty - h * 0.08, w * 0.09, Rgb(0x5A8048), Rgb(0x243E22));
    Circle(cr, tx, ty - h * 0.04, w * 0.055);
    cairo_fill(cr);
  }
}

constexpr double kWindowX = 150, kWindowY = 96, kWindowW = 250, kWindowH = 270;
// Comes to 96 + 270 + 12 = 378. The fern and the button jar measure their heights up from it, so
// they follow the window up or down; their places across, and the curtains and their rod, are
// separate numbers that must be moved by hand.
constexpr double kSillTop = kWindowY + kWindowH + 12;

// Built from back to front: the frame as one solid board, the landscape over its middle, the
// reflections, then the glazing bars and last the sill, which covers the frame's lower edge. The
// landscape is opaque, so bars drawn before it would be lost.
void Window(cairo_t* cr, const RoomLook& look) {
  const double x = kWindowX, y = kWindowY, w = kWindowW, h = kWindowH;
  PaintShadow(cr, [&](cairo_t* m) { Box(m, x - 16, y - 16, x + w + 16, y + h + 24); }, 6, 10, 12,
              Rgb(0x000000, 0.45));
  SetLinear(cr, x - 16, 0, x + w + 16, 0, Rgb(0xE4DCCC), Rgb(0xB4AA96));
  Box(cr, x - 16, y - 16, x + w + 16, y + h + 16);
  cairo_fill(cr);
  Landscape(cr, x, y, w, h, look.seed + 4);
  cairo_save(cr);
  Box(cr, x, y, x + w, y + h);
  cairo_clip(cr);
  for (int i = 0; i < 3; ++i) {
    SetColor(cr, Rgb(0xFFFFFF, 0.1));
    cairo_move_to(cr, x + w * (0.1 + 0.3 * i), y + h);
    cairo_line_to(cr, x + w * (0.25 + 0.3 * i), y);
    cairo_line_to(cr, x + w * (0.32 + 0.3 * i), y);
    cairo_line_to(cr, x + w * (0.17 + 0.3 * i), y + h);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  SetColor(cr, Rgb(0xDDD4C2));
  Box(cr, x + w / 2 - 6, y, x + w / 2 + 6, y + h);
  Box(cr, x, y + h * 0.45 - 6, x + w, y + h * 0.45 + 6);
  cairo_fill(cr);
  // The sill, deep enough to hold a few things.
  SetLinear(cr, 0, kSillTop - 2, 0, kSillTop + 22, Rgb(0xF2EDE2), Rgb(0xA89E88));
  Box(cr, x - 30, kSillTop, x + w + 30, kSillTop + 20);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x000000, 0.25));
  Box(cr, x - 30, kSillTop + 18, x + w + 30, kSillTop + 20);
  cairo_fill(cr);
}

// The box a curtain hangs in, and which side of the window it belongs to. When left is true the
// outer, straight edge is at x; otherwise it is at x + w and the waist is drawn in from the other
// side.
struct CurtainShape {
  double x, y, w, h;
  bool left;
};
constexpr CurtainShape kLeftCurtain = {92, 64, 120, 420, true};
constexpr CurtainShape kRightCurtain = {338, 64, 120, 420, false};

// The outer edge hangs straight while the inner one narrows from the full width to 40% at the tie,
// 60% of the way down, and opens again to 80% at the foot. For the left curtain that is x = 212 at
// the top, 140 at y = 316 and 188 at the foot. The two branches mirror each other and must be
// changed together.
void CurtainPath(cairo_t* c, const CurtainShape& s) {
  const double x = s.x, y = s.y, w = s.w, h = s.h, tie = y + h * 0.6;
  if (s.left) {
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
}

// The band that ties the curtain at its waist.
void TieBackPath(cairo_t* c, const CurtainShape& s) {
  // The centre lies in the middle of the waist, at 20% of the width from the straight edge, and
  // the half-width of 23% takes the band just past both sides. On the left curtain it spans about
  // 88 to 144 around a waist from 92 to 140.
  EllipsePath(c, s.x + s.w * (s.left ? 0.2 : 0.8), s.y + s.h * 0.6, s.w * 0.23, 6);
}

void Curtain(cairo_t* cr, const CurtainShape& s, const Color& cloth) {
  auto path = [&](cairo_t* c) { CurtainPath(c, s); };
  PaintShadow(cr, path, s.left ? 8 : -8, 8, 14, Rgb(0x000000, 0.5));
  cairo_save(cr);
  path(cr);
  cairo_clip(cr);
  cairo_pattern_t* folds = cairo_pattern_create_linear(s.x, 0, s.x + s.w, 0);
  // Nine stops alternate light and dark, which reads as folds; on a curtain 120 wide they fall
  // every 15 units. An even last index keeps both edges light.
  for (int i = 0; i <= 8; ++i) AddStop(folds, i / 8.0, Shade(cloth, (i % 2) ? -0.45 : 0.15));
  cairo_set_source(cr, folds);
  cairo_paint(cr);
  cairo_pattern_destroy(folds);
  SetLinear(cr, 0, s.y, 0, s.y + s.h, Rgb(0xFFFFFF, 0.08), Rgb(0x000000, 0.3));
  cairo_paint(cr);
  // The clip has to be lifted here, because the tie band reaches a little outside the curtain's
  // outline and would be trimmed. Until this point it is what keeps the two cairo_paint calls from
  // flooding the whole room.
  cairo_restore(cr);
  SetColor(cr, Rgb(0xC89A40));
  TieBackPath(cr, s);
  cairo_fill(cr);
}

// The fern in its pot on the sill, and a jar of buttons.
constexpr double kFernX = 196;

// Frond 3 stands upright and the others fan out by 0.36 radians each; y grows downwards, so -kPi /
// 2 is up. Tips sag by 6 units per step from the middle, 18 for the outermost. The length varies
// by a cosine of i and not by a random draw, so the painted frond and the one in the cover outline
// come out the same.
void FernFrond(cairo_t* c, int i) {
  const double a = -kPi / 2 + (i - 3) * 0.36, len = 46 + 10 * std::cos(i * 1.9);
  const double bx = kFernX + (i - 3) * 2, by = kSillTop - 26;
  const double ex = bx + std::cos(a) * len, ey = by + std::sin(a) * len * 0.9 + std::fabs(i - 3) * 6;
  // The unit vector across the frond. One side of the leaf is pushed out along it and the other
  // side back, with less push near the tip, so the two curves meet there in a point.
  const double nx = -std::sin(a), ny = std::cos(a);
  cairo_move_to(c, bx - nx * 2, by - ny * 2);
  cairo_curve_to(c, bx + (ex - bx) * 0.4 - nx * 10, by + (ey - by) * 0.4 - ny * 10,
                 bx + (ex - bx) * 0.8 - nx * 6, by + (ey - by) * 0.8 - ny * 6, ex, ey);
  cairo_curve_to(c, bx + (ex - bx) * 0.8 + nx * 6, by + (ey - by) * 0.8 + ny * 6,
                 bx + (ex - bx) * 0.4 + nx * 10, by + (ey - by) * 0.4 + ny * 10, bx + nx * 2, by + ny * 2);
  cairo_close_path(c);
}

void FernPotPath(cairo_t* c) {
  cairo_move_to(c, kFernX - 16, kSillTop - 28);
  cairo_line_to(c, kFernX + 16, kSillTop - 28);
  cairo_line_to(c, kFernX + 12, kSillTop);
  cairo_line_to(c, kFernX - 12, kSillTop);
  cairo_close_path(c);
}

void FernPath(cairo_t* c) {
  for (int i = 0; i < 7; ++i) FernFrond(c, i);
  FernPotPath(c);
}

void Fern(cairo_t* cr) {
  for (int i = 0; i < 7; ++i) {
    SetLinear(cr, kFernX, kSillTop - 26, kFernX, kSillTop - 80, Rgb(0x2A5A26), Rgb(0x6A9A40));
    FernFrond(cr, i);
    cairo_fill(cr);
  }
  SetLinear(cr, kFernX - 16, 0, kFernX + 16, 0, Rgb(0xC8743A), Rgb(0x6A3418));
  FernPotPath(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xE08A4A));
  Box(cr, kFernX - 17, kSillTop - 30, kFernX + 17, kSillTop - 24);
  cairo_fill(cr);
}

void ButtonJar(cairo_t* cr, double cx) {
  const double top = kSillTop - 36;
  SetColor(cr, Rgb(0xD8E8E8, 0.35));
  RoundedRect(cr, cx - 15, top, 30, 36, 6);
  cairo_fill(cr);
  // A fixed seed, so the buttons do not take part in the variation given by the room's seed. Their
  // centres stay within 10 units of the jar's middle, and with a radius of 3.2 they reach 13.2,
  // inside the glass's half-width of 15.
  ArtRandom rnd(17);
  const int colours[5] = {0xC8302E, 0x2E5AA8, 0xE8C040, 0xF4F0E8, 0x3A8A4A};
  for (int i = 0; i < 14; ++i) {
    SetColor(cr, Rgb(colours[rnd.Next() % 5]));
    Circle(cr, cx - 10 + rnd.Uniform(0, 20), kSillTop - 4 - rnd.Uniform(0, 18), 3.2);
    cairo_fill(cr);
  }
  SetColor(cr, Rgb(0xFFFFFF, 0.4));
  Box(cr, cx - 11, top + 6, cx - 8, kSillTop - 4);
  cairo_fill(cr);
  SetLinear(cr, 0, top - 6, 0, top + 4, Rgb(0xC8A060), Rgb(0x8A6030));
  RoundedRect(cr, cx - 17, top - 6, 34, 9, 3);
  cairo_fill(cr);
}

// ---- the wall: the painting and the sconces ----

void Painting(cairo_t* cr, double x, double y, double w, double h, const RoomLook& look) {
  PaintShadow(cr, [&](cairo_t* m) { Box(m, x, y, x + w, y + h); }, 4, 8, 10, Rgb(0x000000, 0.5));
  SetLinear(cr, x, y, x + w, y + h, Rgb(0xE0B850), Rgb(0x7A4A10));
  Box(cr, x, y, x + w, y + h);
  cairo_fill(cr);
  // The outer box goes from light to dark across the diagonal and this one from dark to light. The
  // reversal is what makes the flat frame look like a raised moulding lit from the upper left.
  SetLinear(cr, x, y, x + w, y + h, Rgb(0x5A3410), Rgb(0xD8B050));
  Box(cr, x + 10, y + 10, x + w - 10, y + h - 10);
  cairo_fill(cr);
  cairo_save(cr);
  Box(cr, x + 16, y + 16, x + w - 16, y + h - 16);
  // Needed because the sky is a plain cairo_paint and the sea box runs the full width of the
  // frame. Without the clip the first would cover everything drawn so far and the second would run
  // over the gilt.
  cairo_clip(cr);
  // A still sea under a pale sky, with a boat.
  SetLinear(cr, 0, y + 16, 0, y + h - 16, Rgb(0xE8C79A), Rgb(0x7BA6C2));
  cairo_paint(cr);
  SetColor(cr, Rgb(0x3E6A8A));
  Box(cr, x, y + h * 0.62, x + w, y + h);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xFFF1C8));
  Circle(cr, x + w * 0.7, y + h * 0.4, h * 0.1);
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
  GrainArea(cr, x + 16, y + 16, x + w - 16, y + h - 16, 0.15, 1.5, 1, 1, look.seed + 7);
  cairo_restore(cr);
}

void Sconce(cairo_t* cr, double x, double y) {
  // The glow goes down before the lamp, so it lights the wall around the shade without washing
  // over the shade itself.
  PaintGlow(cr, x, y - 20, 130, Rgb(0xFFD890, 0.3));
  SetLinear(cr, x - 10, 0, x + 10, 0, Rgb(0xF0C860), Rgb(0x8A5A18));
  Box(cr, x - 8, y, x + 8, y + 40);
  cairo_fill(cr);
  SetLinear(cr, 0, y - 50, 0, y, Rgb(0xFFF0CC), Rgb(0xE8C078));
  cairo_move_to(cr, x - 22, y);
  cairo_line_to(cr, x + 22, y);
  cairo_line_to(cr, x + 14, y - 46);
  cairo_line_to(cr, x - 14, y - 46);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// A scarf hung from a peg between the sconce and the bookcase.
void Scarf(cairo_t* cr) {
  SetMetal(cr, 742, 0, 752, 0, Rgb(0xD0A040));
  Circle(cr, 747, 168, 5);
  cairo_fill(cr);
  SetLinear(cr, 730, 0, 764, 0, Rgb(0x5A6AA0), Rgb(0x2A3460));
  // One outline makes both hanging ends: down the long one to about 364, back up to 172 near the
  // peg, down the shorter one to 330 and up again. The stripes and the fringe below are placed by
  // hand to fit these ends, so they have to move with them.
  cairo_move_to(cr, 741, 166);
  cairo_curve_to(cr, 728, 200, 732, 300, 734, 360);
  cairo_line_to(cr, 748, 364);
  cairo_curve_to(cr, 746, 290, 748, 210, 750, 172);
  cairo_curve_to(cr, 756, 220, 760, 300, 762, 330);
  cairo_line_to(cr, 772, 326);
  cairo_curve_to(cr, 768, 260, 762, 200, 753, 166);
  cairo_close_path(cr);
  cairo_fill(cr);
  for (int i = 0; i < 5; ++i) {
    SetColor(cr, Rgb(0xE8C870, 0.6));
    Box(cr, 733, 220 + i * 28, 747, 223 + i * 28);
    cairo_fill(cr);
  }
  // The fringe.
  SetColor(cr, Rgb(0x2A3460));
  for (int i = 0; i < 5; ++i) Box(cr, 735 + i * 2.6, 362, 736 + i * 2.6, 372);
  for (int i = 0; i < 4; ++i) Box(cr, 763 + i * 2.4, 328, 764 + i * 2.4, 338);
  cairo_fill(cr);
}

// ---- the bookcase, its shelves and what stands on them ----

constexpr double kCaseX = 770, kCaseY = 130, kCaseW = 214, kCaseH = 428;
constexpr double kCaseInner = 16;
// Comes to (428 - 32) / 4 = 99, the space for one shelf including its board. The four boards then
// lie at 235, 334, 433 and 532, and whatever stands on a shelf is measured up from ShelfBoard.
constexpr double kShelfH = (kCaseH - 2 * kCaseInner) / 4;

// The top of a shelf's books and its board (the board is 10 units deep under that).
double ShelfTop(int s) { return kCaseY + kCaseInner + s * kShelfH; }
double ShelfBoard(int s) { return ShelfTop(s) + kShelfH - 10; }

// Places on the shelves that the books leave free for what stands there.
struct ShelfGap {
  // Counted from 0 at the top, as ShelfTop and ShelfBoard count.
  int shelf;
  // The left and right ends of the free stretch in room units, not measured from the side of the
  // bookcase.
  double x0, x1;
};
// These must be kept in step by hand with what is drawn there: the small box at 808 to 838 on
// shelf 0, the lying books at 844 to 904 on shelf 1 and the inkwell at 936 to 964 on shelf 2.
constexpr ShelfGap kGaps[] = {{0, 806, 840}, {1, 846, 914}, {2, 928, 968}, {3, 788, 856}};

// The stack of two books lying at the front of the second shelf, before whatever stands behind.
void ShelfStackPath(cairo_t* c) {
  // The same boxes as the two FlatBook calls in Bookcase, written out a second time. If one is
  // moved without the other, a part hidden behind the stack is cut along a line that no longer
  // matches the painted books.
  const double b = ShelfBoard(1);
  Box(c, 844, b - 11, 904, b);
  Box(c, 849, b - 20, 899, b - 11);
}

void InkwellPath(cairo_t* c) {
  // Repeats the glass and collar that Bookcase paints for the inkwell, so both places have to
  // change together.
  const double b = ShelfBoard(2);
  RoundedRect(c, 936, b - 20, 28, 20, 5);
  Box(c, 943, b - 26, 957, b - 19);
}

void Bookcase(cairo_t* cr, const RoomLook& look) {
  const double x = kCaseX, y = kCaseY, w = kCaseW, h = kCaseH;
  PaintShadow(cr, [&](cairo_t* m) { Box(m, x, y, x + w, y + h); }, -14, 6, 18, Rgb(0x000000, 0.55));
  SetLinear(cr, x, 0, x + w, 0, Shade(look.wood, 0.15), Shade(look.wood, -0.3));
  Box(cr, x, y, x + w, y + h);
  cairo_fill(cr);
  GrainArea(cr, x, y, x + w, y + h, 0.3, 2.5, 1, 10, look.seed + 5);
  const int bookColours[7] = {0x8E2A2A, 0x2A4E8E, 0x2E6B3A, 0xB8862E, 0x5A2E6E, 0x1E5A5A, 0x7A4A2A};
  // One sequence fills all four shelves in turn, so a change to the gaps or to the draws for one
  // shelf also rearranges the shelves below it.
  ArtRandom rnd(look.seed + 6);
  for (int s = 0; s < 4; ++s) {
    const double sy = ShelfTop(s), board = ShelfBoard(s);
    SetLinear(cr, 0, sy, 0, board, Shade(look.wood, -0.7), Shade(look.wood, -0.45));
    Box(cr, x + kCaseInner, sy, x + w - kCaseInner, board);
    cairo_fill(cr);
    double bx = x + kCaseInner + 4;
    while (bx < x + w - kCaseInner - 12) {
      bool skipped = false;
      for (const ShelfGap& g : kGaps) {
        // Jumps past a gap if a book of 12 units starting here would run into it. On shelf 0 the
        // first book starts at 790; 802 is short of 806, so it is placed. The next position, just
        // past 805, fails the test and moves on to 841.
        if (g.shelf == s && bx + 12 > g.x0 && bx < g.x1) {
          bx = g.x1 + 1;
          skipped = true;
        }
      }
      // Goes back to the loop condition because the jump may have passed the end of the shelf. On
      // shelf 2 it lands on 969, beyond the limit of 956, so no books stand to the right of the
      // inkwell.
      if (skipped) continue;
      double bw = rnd.Uniform(11, 22);
      // Heights run from 58% to 92% of 85, about 49 to 78 units. The opening is 89 high, so even
      // the tallest book leaves some dark space above it.
      const double bh = rnd.Uniform(0.58, 0.92) * (kShelfH - 14);
      // Trims a book that would reach into a gap so that it ends one unit before it. A book 18
      // wide at 790 would end at 808; with the gap starting at 806 it is cut to 15 and ends at
      // 805.
      for (const ShelfGap& g : kGaps)
        if (g.shelf == s && bx < g.x0 && bx + bw > g.x0 - 1) bw = g.x0 - 1 - bx;
      // A book that would pass 965 ends the shelf instead of being narrowed, so the rows finish at
      // slightly different places, as on a real shelf.
      if (bx + bw > x + w - kCaseInner - 3) break;
      if (bw < 6) {
        bx += bw + 1;
        continue;
      }
      const Color c = Rgb(bookColours[rnd.Next() % 7]);
      SetLinear(cr, bx, 0, bx + bw, 0, Shade(c, 0.25), Shade(c, -0.35));
      Box(cr, bx, board - bh, bx + bw, board);
      cairo_fill(cr);
      SetColor(cr, Rgb(0xE8C870, 0.8));
      Box(cr, bx + 2, board - bh * 0.82, bx + bw - 2, board - bh * 0.82 + 3);
      Box(cr, bx + 2, board - bh * 0.25, bx + bw - 2, board - bh * 0.25 + 3);
      cairo_fill(cr);
      bx += bw + rnd.Uniform(0.5, 2.5);
    }
    // The shelf board.
    SetLinear(cr, 0, board, 0, board + 10, Shade(look.wood, 0.35), Shade(look.wood, -0.2));
    Box(cr, x + kCaseInner - 4, board, x + w - kCaseInner + 4, board + 10);
    cairo_fill(cr);
  }
  // A small wooden box on the top shelf.
  SetLinear(cr, 0, ShelfBoard(0) - 22, 0, ShelfBoard(0), Rgb(0x9A6A3A), Rgb(0x4A2A14));
  Box(cr, 808, ShelfBoard(0) - 22, 838, ShelfBoard(0));
  cairo_fill(cr);
  SetColor(cr, Rgb(0xE2B455));
  Box(cr, 820, ShelfBoard(0) - 14, 826, ShelfBoard(0) - 8);
  cairo_fill(cr);
  // The stack on the second shelf.
  FlatBook(cr, 844, ShelfBoard(1) - 11, 904, ShelfBoard(1), Rgb(0x2E6B3A));
  FlatBook(cr, 849, ShelfBoard(1) - 20, 899, ShelfBoard(1) - 11, Rgb(0x8E2A2A));
  // The inkwell on the third: dark glass, a brass collar.
  const double ib = ShelfBoard(2);
  SetRadial(cr, 944, ib - 14, 20, Rgb(0x3A4A6A), Rgb(0x0A0E1A));
  RoundedRect(cr, 936, ib - 20, 28, 20, 5);
  cairo_fill(cr);
  SetMetal(cr, 943, 0, 957, 0, Rgb(0xD0A040));
  Box(cr, 943, ib - 26, 957, ib - 19);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xFFFFFF, 0.35));
  Box(cr, 939, ib - 17, 941, ib - 5);
  cairo_fill(cr);
  // The cornice on top.
  SetLinear(cr, 0, y - 14, 0, y, Shade(look.wood, 0.45), Shade(look.wood, -0.1));
  Box(cr, x - 8, y - 14, x + w + 8, y + 2);
  cairo_fill(cr);
}

// A globe and two boxes on top of the bookcase.
void TopBoxesPath(cairo_t* c) {
  // The upper box ends one unit below the top of the lower one, so no strip shows between them.
  // TopOfBookcase paints the same two shapes from its own copy of these numbers.
  Box(c, 888, kCaseY - 40, 958, kCaseY - 14);
  RoundedRect(c, 898, kCaseY - 60, 48, 21, 4);
}

void TopOfBookcase(cairo_t* cr) {
  const double top = kCaseY - 14;
  // The globe on its stand.
  SetMetal(cr, 796, 0, 828, 0, Rgb(0xC8983A));
  EllipsePath(cr, 812, top - 3, 16, 4);
  Box(cr, 810, top - 22, 814, top - 3);
  cairo_fill(cr);
  SetRadial(cr, 804, top - 52, 30, Rgb(0x7AB0D8), Rgb(0x1E4A7A));
  Circle(cr, 812, top - 44, 22);
  cairo_fill(cr);
  cairo_save(cr);
  Circle(cr, 812, top - 44, 22);
  cairo_clip(cr);
  SetColor(cr, Rgb(0x8AA05A));
  EllipsePath(cr, 804, top - 52, 9, 6);
  EllipsePath(cr, 820, top - 36, 8, 10);
  EllipsePath(cr, 800, top - 34, 5, 4);
  cairo_fill(cr);
  cairo_restore(cr);
  SetColor(cr, Rgb(0xC8983A));
  cairo_set_line_width(cr, 2.2);
  // Cairo's angles grow clockwise on the screen from the right, with 0.5 pi straight down. Running
  // from 0.55 pi to 2.45 pi therefore leaves a small opening at the very bottom of the ring, where
  // the post comes up.
  cairo_arc(cr, 812, top - 44, 25, kPi * 0.55, kPi * 2.45);
  cairo_stroke(cr);
  // The boxes: a wooden one with brass corners, a tin on it.
  SetLinear(cr, 0, kCaseY - 40, 0, kCaseY - 14, Rgb(0x8A5A2E), Rgb(0x3A2010));
  Box(cr, 888, kCaseY - 40, 958, kCaseY - 14);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xD0A040));
  Box(cr, 888, kCaseY - 40, 894, kCaseY - 34);
  Box(cr, 952, kCaseY - 40, 958, kCaseY - 34);
  Box(cr, 888, kCaseY - 20, 894, kCaseY - 14);
  Box(cr, 952, kCaseY - 20, 958, kCaseY - 14);
  cairo_fill(cr);
  SetLinear(cr, 898, 0, 946, 0, Rgb(0xB83A34), Rgb(0x5A1410));
  RoundedRect(cr, 898, kCaseY - 60, 48, 21, 4);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xF2D690, 0.8));
  Box(cr, 898, kCaseY - 52, 946, kCaseY - 49);
  cairo_fill(cr);
}

// Three books lying on the floor against the foot of the bookcase.
void FloorBooksPath(cairo_t* c) {
  // The same three boxes that FloorBooks paints; a book moved in one has to be moved in the other.
  Box(c, 792, 572, 870, 587);
  Box(c, 798, 560, 862, 572);
  Box(c, 794, 549, 856, 560);
}

void FloorBooks(cairo_t* cr) {
  SoftEllipseShadow(cr, 832, 586, 48, 8, 0.5);
  FlatBook(cr, 792, 572, 870, 587, Rgb(0x5A2E6E));
  FlatBook(cr, 798, 560, 862, 572, Rgb(0xB8862E));
  FlatBook(cr, 794, 549, 856, 560, Rgb(0x2A4E8E));
}

// ---- the armchair, its pillow and the sewing basket ----

constexpr double kChairX = 40, kChairY = 430, kChairW = 260, kChairH = 290;

void ChairBackPath(cairo_t* c) {
  // Holds the back and the right arm only, in the proportions Armchair uses for them. The seat,
  // the left arm and the front panel are not in it, so a part cut by this outline is not hidden by
  // those.
  const double x = kChairX, y = kChairY, w = kChairW, h = kChairH;
  RoundedRect(c, x + w * 0.12, y, w * 0.76, h * 0.6, w * 0.18);
  RoundedRect(c, x + w * 0.78, y + h * 0.36, w * 0.22, h * 0.48, 24);
}

// Goes from back to front: back, seat cushion, arms, then the front panel, which covers the lower
// ends of the arms and the cushion. Nearly everything is a share of the chair's box, so the chair
// can be moved or resized through its four constants.
void Armchair(cairo_t* cr) {
  const double x = kChairX, y = kChairY, w = kChairW, h = kChairH;
  const Color cloth = Rgb(0x7A2E2E);
  SoftEllipseShadow(cr, x + w / 2, y + h - 8, w * 0.6, 26, 0.55);
  SetLinear(cr, x, y, x + w, y, Shade(cloth, 0.1), Shade(cloth, -0.4));
  RoundedRect(cr, x + w * 0.12, y, w * 0.76, h * 0.6, w * 0.18);
  cairo_fill(cr);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 2; ++j) {
      SetColor(cr, Rgb(0x000000, 0.35));
      Circle(cr, x + w * (0.32 + 0.18 * i), y + h * (0.16 + 0.18 * j), 3.5);
      cairo_fill(cr);
    }
  }
  SetLinear(cr, 0, y + h * 0.48, 0, y + h * 0.75, Shade(cloth, 0.3), Shade(cloth, -0.25));
  RoundedRect(cr, x + w * 0.14, y + h * 0.5, w * 0.72, h * 0.24, 18);
  cairo_fill(cr);
  for (int side = 0; side < 2; ++side) {
    // The first pass paints the left arm and the second the right. The right one gets darker
    // shades, as it is on the side away from the light.
    const double ax = side ? x + w * 0.78 : x;
    SetLinear(cr, ax, 0, ax + w * 0.22, 0, Shade(cloth, side ? -0.35 : 0.15), Shade(cloth, side ? -0.5 : -0.2));
    RoundedRect(cr, ax, y + h * 0.36, w * 0.22, h * 0.48, 24);
    cairo_fill(cr);
    SetLinear(cr, 0, y + h * 0.36, 0, y + h * 0.46, Shade(cloth, 0.35), Shade(cloth, 0.0));
    EllipsePath(cr, ax + w * 0.11, y + h * 0.39, w * 0.11, h * 0.05);
    cairo_fill(cr);
  }
  SetLinear(cr, 0, y + h * 0.72, 0, y + h * 0.86, Shade(cloth, -0.15), Shade(cloth, -0.55));
  Box(cr, x + w * 0.06, y + h * 0.72, x + w * 0.94, y + h * 0.86);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x2A1608));
  for (int i = 0; i < 2; ++i) {
    cairo_move_to(cr, x + w * (0.12 + 0.72 * i), y + h * 0.86);
    cairo_line_to(cr, x + w * (0.16 + 0.72 * i), y + h * 0.86);
    // The foot of the leg is shifted 6 units outwards, to the left for the first leg and to the
    // right for the second, so the pair splays.
    cairo_line_to(cr, x + w * (0.15 + 0.72 * i) + (i ? 6 : -6), y + h);
    cairo_line_to(cr, x + w * (0.12 + 0.72 * i) + (i ? 6 : -6), y + h);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

// A damask pillow leant into the left of the seat.
void PillowPath(cairo_t* c) {
  // Cairo transforms points as they are added, and the path is not part of the saved state.
  // Restoring at the end therefore takes away the shift and the tilt but leaves the tilted outline
  // in place, so callers can go on in room units.
  cairo_save(c);
  cairo_translate(c, 116, 562);
  cairo_rotate(c, -0.28);
  cairo_move_to(c, -40, -36);
  cairo_curve_to(c, -14, -44, 14, -44, 40, -36);
  cairo_curve_to(c, 46, -12, 46, 12, 40, 36);
  cairo_curve_to(c, 14, 44, -14, 44, -40, 36);
  cairo_curve_to(c, -46, 12, -46, -12, -40, -36);
  cairo_close_path(c);
  cairo_restore(c);
}

void Pillow(cairo_t* cr) {
  PaintShadow(cr, PillowPath, 6, 6, 8, Rgb(0x000000, 0.45));
  cairo_save(cr);
  PillowPath(cr);
  cairo_clip(cr);
  SetRadial(cr, 104, 548, 60, Rgb(0xB0443A), Rgb(0x5A161A));
  cairo_paint(cr);
  // Repeats the shift and tilt of PillowPath so that the pattern lies along the cloth; change one
  // and the other must follow. The radial shading was set earlier, in room units, and does not
  // turn with them.
  cairo_translate(cr, 116, 562);
  cairo_rotate(cr, -0.28);
  for (int i = -2; i <= 2; ++i) {
    for (int j = -2; j <= 2; ++j) {
      SetColor(cr, Rgb(0xE2B455, 0.35));
      // In C++ the remainder of a negative odd number is -1, so the row above the middle shifts 8
      // units left and the row below shifts 8 right. Stars that run past the edge are cut by the
      // clip.
      StarPath(cr, i * 17 + (j % 2) * 8, j * 17, 6, 2.4, 4);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
  SetColor(cr, Rgb(0xE2B455, 0.7));
  cairo_set_line_width(cr, 1.6);
  // The outline is built again because cairo_clip used it up. The stroke comes after the restore,
  // since the clip would otherwise hide the outer half of the piping.
  PillowPath(cr);
  cairo_stroke(cr);
}

constexpr double kBasketX = 334, kBasketRim = 672;

// The basket's near half: everything below its rim's middle line.
void BasketFrontPath(cairo_t* c) {
  cairo_move_to(c, kBasketX - 46, kBasketRim);
  cairo_curve_to(c, kBasketX - 46, kBasketRim + 10, kBasketX - 40, kBasketRim + 38, kBasketX - 32,
                 kBasketRim + 40);
  cairo_line_to(c, kBasketX + 32, kBasketRim + 40);
  cairo_curve_to(c, kBasketX + 40, kBasketRim + 38, kBasketX + 46, kBasketRim + 10, kBasketX + 46, kBasketRim);
  cairo_close_path(c);
}

// The hollow and the wool are painted first and the wicker front over them, so the balls seem to
// sit inside with only their upper parts showing. A part hidden in the basket relies on the same
// split, through BasketFrontPath.
void SewingBasket(cairo_t* cr) {
  SoftEllipseShadow(cr, kBasketX, kBasketRim + 40, 56, 10, 0.55);
  // Inside: its dark hollow and two balls of wool.
  SetColor(cr, Rgb(0x2A1A0C));
  EllipsePath(cr, kBasketX, kBasketRim, 44, 11);
  cairo_fill(cr);
  SetRadial(cr, kBasketX - 20, kBasketRim - 10, 14, Rgb(0xE0706A), Rgb(0x7A2026));
  Circle(cr, kBasketX - 16, kBasketRim - 4, 12);
  cairo_fill(cr);
  SetRadial(cr, kBasketX + 14, kBasketRim - 10, 14, Rgb(0x7A9AD8), Rgb(0x22346A));
  Circle(cr, kBasketX + 18, kBasketRim - 3, 11);
  cairo_fill(cr);
  // The wicker front, woven in rows.
  cairo_save(cr);
  BasketFrontPath(cr);
  cairo_clip(cr);
  SetLinear(cr, kBasketX - 46, 0, kBasketX + 46, 0, Rgb(0xD8A860), Rgb(0x7A5226));
  cairo_paint(cr);
  for (int row = 0; row < 6; ++row) {
    for (int k = 0; k < 10; ++k) {
      SetColor(cr, Rgb(0x4A2E12, 0.4));
      // Odd rows move by 5, half the pitch of 10, which gives the look of weaving. Marks that run
      // over the sides are cut by the clip set above.
      EllipsePath(cr, kBasketX - 45 + k * 10 + (row % 2) * 5, kBasketRim + 4 + row * 6.4, 4.5, 2.6);
      cairo_fill(cr);
    }
  }
  SetLinear(cr, 0, kBasketRim, 0, kBasketRim + 40, Rgb(0xFFFFFF, 0.12), Rgb(0x000000, 0.35));
  cairo_paint(cr);
  cairo_restore(cr);
  // The rim's near half, a plaited band.
  SetColor(cr, Rgb(0xE8C080));
  cairo_set_line_width(cr, 3);
  cairo_save(cr);
  cairo_translate(cr, kBasketX, kBasketRim);
  cairo_scale(cr, 1, 11.0 / 44.0);
  cairo_arc(cr, 0, 0, 45, 0, kPi);
  cairo_restore(cr);
  cairo_stroke(cr);
}

// ---- the table and what stands on it ----

constexpr double kTableX = 560, kTableTop = 575, kTableRx = 150, kTableRy = 36, kTableHeight = 160;

// The cloth that hangs from the table top.
void HemPath(cairo_t* cr) {
  // Down the left side, along eight scallops and up the right. The scallops share 1.7 * rx, so
  // each is 255 / 8, about 32 units wide. The closing line runs straight across the middle of the
  // table top, so the outline also takes in the near half of the top.
  const double cx = kTableX, top = kTableTop, rx = kTableRx, ry = kTableRy;
  cairo_move_to(cr, cx - rx, top);
  cairo_curve_to(cr, cx - rx * 1.02, top + ry * 1.6, cx - rx * 0.9, top + ry * 2.3, cx - rx * 0.85, top + ry * 2.6);
  for (int i = 0; i < 8; ++i) {
    const double x0 = cx - rx * 0.85 + i * rx * 1.7 / 8, x1 = x0 + rx * 1.7 / 8;
    cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, top + ry * 2.9, x0 + (x1 - x0) * 0.7, top + ry * 2.9, x1, top + ry * 2.6);
  }
  cairo_curve_to(cr, cx + rx * 0.9, top + ry * 2.3, cx + rx * 1.02, top + ry * 1.6, cx + rx, top);
  cairo_close_path(cr);
}

void Table(cairo_t* cr) {
  const double cx = kTableX, top = kTableTop, rx = kTableRx, ry = kTableRy, height = kTableHeight;
  SoftEllipseShadow(cr, cx, top + height, rx * 0.9, ry * 0.9, 0.5);
  const Color wood = Rgb(0x5A3218);
  SetLinear(cr, cx - rx * 0.1, 0, cx + rx * 0.1, 0, Shade(wood, 0.2), Shade(wood, -0.4));
  Box(cr, cx - 14, top, cx + 14, top + height - 20);
  cairo_fill(cr);
  SetLinear(cr, 0, top + height - 30, 0, top + height, Shade(wood, 0.1), Shade(wood, -0.5));
  EllipsePath(cr, cx, top + height - 12, rx * 0.4, 14);
  cairo_fill(cr);
  const Color cloth = Rgb(0xEFE6D2);
  HemPath(cr);
  cairo_pattern_t* folds = cairo_pattern_create_linear(cx - rx, 0, cx + rx, 0);
  for (int i = 0; i <= 16; ++i) AddStop(folds, i / 16.0, Shade(cloth, (i % 2) ? -0.22 : 0.05));
  cairo_set_source(cr, folds);
  // Keeps the outline so that the shading below can fill the same shape a second time. The plain
  // cairo_fill after it then clears the path, which must be empty before the top's ellipse is
  // added.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(folds);
  SetLinear(cr, 0, top, 0, top + ry * 2.8, Rgb(0x000000, 0.0), Rgb(0x000000, 0.3));
  cairo_fill(cr);
  // The top is painted after the hanging cloth so that its near edge covers the hem's straight
  // upper line.
  SetRadial(cr, cx - rx * 0.2, top - ry * 0.3, rx, Rgb(0xFFFDF6), Shade(cloth, -0.08));
  EllipsePath(cr, cx, top, rx, ry);
  cairo_fill(cr);
  for (int i = 0; i < 40; ++i) {
    const double a = i * 2 * kPi / 40;
    // With y growing downwards, a negative sine is the far side of the table, so the lace dots
    // appear only along the near edge.
    if (std::sin(a) < 0) continue;
    SetColor(cr, Rgb(0xFFFFFF, 0.7));
    Circle(cr, cx + std::cos(a) * rx * 0.93, top + std::sin(a) * ry * 0.9, 3);
    cairo_fill(cr);
  }
}

// An open book lying on the table.
void OpenBook(cairo_t* cr) {
  const double cx = 498, cy = 588;
  SoftEllipseShadow(cr, cx, cy + 8, 46, 8, 0.35);
  SetColor(cr, Rgb(0x6A2418));
  cairo_move_to(cr, cx - 44, cy - 10);
  cairo_line_to(cr, cx, cy - 4);
  cairo_line_to(cr, cx + 44, cy - 10);
  cairo_line_to(cr, cx + 46, cy + 12);
  cairo_line_to(cr, cx, cy + 16);
  cairo_line_to(cr, cx - 46, cy + 12);
  cairo_close_path(cr);
  cairo_fill(cr);
  for (int side = -1; side <= 1; side += 2) {
    SetLinear(cr, cx, 0, cx + side * 42, 0, Rgb(0xE0D0A8), Rgb(0xF4EAD0));
    cairo_move_to(cr, cx, cy - 6);
    cairo_curve_to(cr, cx + side * 14, cy - 12, cx + side * 30, cy - 13, cx + side * 41, cy - 10);
    cairo_line_to(cr, cx + side * 43, cy + 10);
    cairo_curve_to(cr, cx + side * 30, cy + 8, cx + side * 14, cy + 9, cx, cy + 13);
    cairo_close_path(cr);
    cairo_fill(cr);
    for (int line = 0; line < 6; ++line) {
      SetColor(cr, Rgb(0x5A4A3A, 0.35));
      // For the left page side is -1 and the two ends come out reversed, 490 and 462, so they are
      // sorted to give Box its left corner first.
      Box(cr, std::min(cx + side * 8, cx + side * 36), cy - 6 + line * 3.2, std::max(cx + side * 8, cx + side * 36),
          cy - 5.3 + line * 3.2);
      cairo_fill(cr);
    }
  }
}

// The vase of flowers: a round-bellied jug with stems and blooms.
constexpr double kVaseX = 618, kVaseBase = 594;

struct Bloom {
  // The centre and size of the flower in room units. Moving kVaseX moves the jug and the lower
  // ends of the stems but not the flowers, which have to be moved here.
  double x, y, r;
  int colour;
};
constexpr Bloom kBlooms[] = {{596, 476, 11, 0xE8A0B0}, {620, 460, 12, 0xF4E8E0}, {644, 478, 10, 0xE8C040},
                             {606, 500, 9, 0xD86A80},  {634, 498, 9, 0xF4E8E0}};

void VaseBodyPath(cairo_t* c) {
  cairo_move_to(c, kVaseX - 8, kVaseBase - 66);
  cairo_line_to(c, kVaseX + 8, kVaseBase - 66);
  cairo_curve_to(c, kVaseX + 8, kVaseBase - 52, kVaseX + 24, kVaseBase - 44, kVaseX + 22, kVaseBase - 22);
  cairo_curve_to(c, kVaseX + 21, kVaseBase - 8, kVaseX + 14, kVaseBase, kVaseX + 10, kVaseBase);
  cairo_line_to(c, kVaseX - 10, kVaseBase);
  cairo_curve_to(c, kVaseX - 14, kVaseBase, kVaseX - 21, kVaseBase - 8, kVaseX - 22, kVaseBase - 22);
  cairo_curve_to(c, kVaseX - 24, kVaseBase - 44, kVaseX - 8, kVaseBase - 52, kVaseX - 8, kVaseBase - 66);
  cairo_close_path(c);
}

void StemPath(cairo_t* c, const Bloom& b) {
  // Each stem starts at 15% of its flower's distance from the axis, so all of them gather inside
  // the neck, which is 16 wide: the flower at 596 has its stem start at 614.7. The start lies 4
  // units below the lip, where the body painted later hides it.
  const double x0 = kVaseX + (b.x - kVaseX) * 0.15, y0 = kVaseBase - 62;
  // A thin four-sided shape and not a stroked line, because VasePath needs the stems as filled
  // outlines.
  cairo_move_to(c, x0 - 1.2, y0);
  cairo_line_to(c, b.x - 1.2, b.y);
  cairo_line_to(c, b.x + 1.2, b.y);
  cairo_line_to(c, x0 + 1.2, y0);
  cairo_close_path(c);
}

void VasePath(cairo_t* c) {
  VaseBodyPath(c);
  for (const Bloom& b : kBlooms) {
    StemPath(c, b);
    // The petals reach 0.5 + 0.58 = 1.08 times the radius, 12.96 for the largest flower, so the
    // extra 2 units enclose them fully. A single circle also takes in the small notches between
    // the petals.
    Circle(c, b.x, b.y, b.r + 2);
  }
}

void Vase(cairo_t* cr) {
  for (const Bloom& b : kBlooms) {
    SetColor(cr, Rgb(0x3A6A2A));
    StemPath(cr, b);
    cairo_fill(cr);
  }
  for (const Bloom& b : kBlooms) {
    for (int p = 0; p < 5; ++p) {
      // Using the flower's x as the starting angle turns each flower differently without a random
      // draw, so the bunch looks the same for every seed.
      const double a = p * 2 * kPi / 5 + b.x;
      SetRadial(cr, b.x, b.y, b.r + 2, Rgb(b.colour), Shade(Rgb(b.colour), -0.3));
      Circle(cr, b.x + std::cos(a) * b.r * 0.5, b.y + std::sin(a) * b.r * 0.5, b.r * 0.58);
      cairo_fill(cr);
    }
    SetColor(cr, Rgb(0xE8B030));
    Circle(cr, b.x, b.y, b.r * 0.28);
    cairo_fill(cr);
  }
  SoftEllipseShadow(cr, kVaseX + 6, kVaseBase, 26, 6, 0.4);
  cairo_pattern_t* glaze = cairo_pattern_create_linear(kVaseX - 22, 0, kVaseX + 22, 0);
  AddStop(glaze, 0, Rgb(0x2A3A6A));
  AddStop(glaze, 0.35, Rgb(0x6A8AC8));
  AddStop(glaze, 1, Rgb(0x1A2244));
  cairo_set_source(cr, glaze);
  VaseBodyPath(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(glaze);
  SetColor(cr, Rgb(0xF4EEE0, 0.7));
  Box(cr, kVaseX - 20, kVaseBase - 30, kVaseX + 20, kVaseBase - 27);
  cairo_fill(cr);
}

// ---- the rug, the stool and the plant ----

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
    // The stars sit at 0.78 of rx and 0.74 of ry, which is exactly the outer edge of the second
    // ring, so they straddle the seam between two colours.
    StarPath(cr, cx + std::cos(a) * rx * 0.78, cy + std::sin(a) * ry * 0.74, 7, 3, 4);
    cairo_fill(cr);
  }
  SetRadial(cr, cx, cy - ry * 0.3, rx, Rgb(0xFFFFFF, 0.08), Rgb(0x000000, 0.25));
  EllipsePath(cr, cx, cy, rx, ry);
  cairo_fill(cr);
}

constexpr double kStoolX = 852, kStoolTop = 642;

void Stool(cairo_t* cr) {
  SoftEllipseShadow(cr, kStoolX, 740, 46, 9, 0.5);
  const Color wood = Rgb(0x6A3A1C);
  for (int i = -1; i <= 1; ++i) {
    SetLinear(cr, kStoolX + i * 28 - 4, 0, kStoolX + i * 28 + 4, 0, Shade(wood, 0.2), Shade(wood, -0.4));
    cairo_move_to(cr, kStoolX + i * 22 - 3, kStoolTop + 6);
    cairo_line_to(cr, kStoolX + i * 22 + 3, kStoolTop + 6);
    // The outer legs spread from 22 units off the middle at the seat to 32 at the floor and end 6
    // units higher than the middle one, which puts the middle leg nearest to the viewer.
    cairo_line_to(cr, kStoolX + i * 32 + 3, 738 - std::fabs(i) * 6);
    cairo_line_to(cr, kStoolX + i * 32 - 3, 738 - std::fabs(i) * 6);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  SetLinear(cr, 0, kStoolTop, 0, kStoolTop + 12, Shade(wood, 0.1), Shade(wood, -0.45));
  EllipsePath(cr, kStoolX, kStoolTop + 5, 42, 10);
  cairo_fill(cr);
  SetRadial(cr, kStoolX - 10, kStoolTop - 2, 40, Shade(wood, 0.35), wood);
  EllipsePath(cr, kStoolX, kStoolTop, 42, 9);
  cairo_fill(cr);
}

constexpr double kPlantX = 930, kPlantBase = 740;

// Takes i from 0 to 8 only, as it indexes the table of nine angles without a check. Length varies
// by a sine of i, between 110 and 190, so painting and cover outline agree. The angles are
// negative because up is negative y.
void LeafPath(cairo_t* cr, int i) {
  const double angles[9] = {-2.6, -2.3, -2.0, -1.75, -1.5, -1.25, -1.0, -0.75, -0.5};
  const double cx = kPlantX, base = kPlantBase;
  const double a = angles[i], len = 150 + 40 * std::sin(i * 1.7);
  const double ex = cx + std::cos(a) * len, ey = base - 120 + std::sin(a) * len;
  const double mx = cx + std::cos(a) * len * 0.5 + std::sin(a) * 18, my = base - 120 + std::sin(a) * len * 0.5;
  cairo_move_to(cr, cx, base - 120);
  cairo_curve_to(cr, mx - 18, my, ex - 10, ey + 10, ex, ey);
  cairo_curve_to(cr, ex + 10, ey + 6, mx + 22, my + 10, cx + 4, base - 120);
  cairo_close_path(cr);
}

void LeavesPath(cairo_t* cr) {
  for (int i = 0; i < 9; ++i) LeafPath(cr, i);
}

void Plant(cairo_t* cr) {
  const double cx = kPlantX, base = kPlantBase;
  SoftEllipseShadow(cr, cx, base, 70, 16, 0.5);
  SetLinear(cr, cx - 50, 0, cx + 50, 0, Rgb(0xC8743A), Rgb(0x6A3418));
  cairo_move_to(cr, cx - 50, base - 110);
  cairo_line_to(cr, cx + 50, base - 110);
  cairo_line_to(cr, cx + 38, base);
  cairo_line_to(cr, cx - 38, base);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetLinear(cr, 0, base - 122, 0, base - 104, Rgb(0xE08A4A), Rgb(0x8A4420));
  Box(cr, cx - 56, base - 122, cx + 56, base - 104);
  cairo_fill(cr);
  for (int i = 0; i < 9; ++i) {
    // Spreads nine angles evenly from -2.6 to -0.5, close to the table in LeafPath but not equal
    // to it: leaf 3 gets -1.81 here and -1.75 there. It only aims the colour gradient along the
    // leaf, so the difference does not affect the shape.
    const double a = -2.6 + i * 0.2625;
    const double ex = cx + std::cos(a) * 160, ey = base - 120 + std::sin(a) * 160;
    SetLinear(cr, cx, base - 120, ex, ey, Rgb(0x2E6A2E), Rgb(0x7AB84A));
    LeafPath(cr, i);
    cairo_fill(cr);
  }
}

// Two small oval portraits on the wall beside the window.
void Portraits(cairo_t* cr) {
  // Each row is the centre x, centre y, half-width and half-height of one oval.
  const double frames[2][4] = {{44, 150, 26, 34}, {44, 250, 22, 28}};
  const int faces[2] = {0xD8B090, 0xE0C0A0};
  for (int i = 0; i < 2; ++i) {
    const double cx = frames[i][0], cy = frames[i][1], rx = frames[i][2], ry = frames[i][3];
    PaintShadow(cr, [&](cairo_t* m) { EllipsePath(m, cx, cy, rx, ry); }, 3, 5, 6, Rgb(0x000000, 0.45));
    SetLinear(cr, cx - rx, cy - ry, cx + rx, cy + ry, Rgb(0xD8B050), Rgb(0x6A4010));
    EllipsePath(cr, cx, cy, rx, ry);
    cairo_fill(cr);
    SetLinear(cr, 0, cy - ry, 0, cy + ry, Rgb(0x3A4A5A), Rgb(0x1A2028));
    EllipsePath(cr, cx, cy, rx - 5, ry - 5);
    cairo_fill(cr);
    // A head and shoulders in silhouette against a dark ground.
    SetColor(cr, Rgb(faces[i], 0.85));
    EllipsePath(cr, cx, cy - ry * 0.2, rx * 0.3, ry * 0.3);
    cairo_fill(cr);
    SetColor(cr, Rgb(0x2A1A14));
    EllipsePath(cr, cx, cy + ry * 0.55, rx * 0.6, ry * 0.35);
    cairo_fill(cr);
  }
}

// A sea chest against the wall between the table and the bookcase, a rolled map on it.
void Chest(cairo_t* cr) {
  const double x0 = 692, x1 = 770, top = 560, bottom = 606;
  SoftEllipseShadow(cr, (x0 + x1) / 2, bottom, 50, 8, 0.5);
  SetLinear(cr, 0, top, 0, bottom, Rgb(0x7A4A26), Rgb(0x3A200E));
  RoundedRect(cr, x0, top, x1 - x0, bottom - top, 4);
  cairo_fill(cr);
  // The grain has a fixed seed, so the chest looks the same whatever seed the room is given.
  GrainArea(cr, x0, top, x1, bottom, 0.3, 2, 10, 1, 41);
  SetColor(cr, Rgb(0x2A1A0C, 0.6));
  Box(cr, x0, top + 14, x1, top + 16);
  cairo_fill(cr);
  SetMetal(cr, x0, 0, x1, 0, Rgb(0xB89040));
  Box(cr, x0 + 10, top, x0 + 15, bottom);
  Box(cr, x1 - 15, top, x1 - 10, bottom);
  Box(cr, (x0 + x1) / 2 - 5, top + 12, (x0 + x1) / 2 + 5, top + 24);
  cairo_fill(cr);
  // The map, rolled and tied.
  SetLinear(cr, 0, top - 12, 0, top, Rgb(0xF0E0B8), Rgb(0xB8A078));
  RoundedRect(cr, x0 + 6, top - 11, 62, 11, 5);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x8A3A2A));
  Box(cr, x0 + 34, top - 11, x0 + 37, top);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xC8B088));
  // The open end of the roll: centred on its right edge and 5.5 in half-height, to match the 11
  // units of the roll.
  EllipsePath(cr, x0 + 68, top - 5.5, 3, 5.5);
  cairo_fill(cr);
}

// A cat asleep on the rug, curled up nose to tail.
void Cat(cairo_t* cr) {
  const double cx = 742, cy = 716;
  SoftEllipseShadow(cr, cx, cy + 14, 46, 9, 0.5);
  const Color fur = Rgb(0xC8783A);
  SetRadial(cr, cx - 10, cy - 12, 44, Shade(fur, 0.35), Shade(fur, -0.35));
  EllipsePath(cr, cx, cy, 38, 20);
  cairo_fill(cr);
  cairo_save(cr);
  EllipsePath(cr, cx, cy, 38, 20);
  // The stripes run from 22 above the middle to 20 below it, past the curve of the body, so they
  // are cut to it here. The head and tail come after the restore because they reach outside the
  // body.
  cairo_clip(cr);
  for (int i = 0; i < 6; ++i) {
    SetColor(cr, Rgb(0x7A3E18, 0.45));
    cairo_move_to(cr, cx - 26 + i * 10, cy - 22);
    cairo_curve_to(cr, cx - 22 + i * 10, cy - 8, cx - 30 + i * 10, cy + 4, cx - 26 + i * 10, cy + 20);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  // The head tucked at the front, its ears and the tail around it.
  SetRadial(cr, cx - 30, cy + 2, 18, Shade(fur, 0.4), Shade(fur, -0.2));
  EllipsePath(cr, cx - 28, cy + 4, 15, 12);
  cairo_fill(cr);
  SetColor(cr, Shade(fur, -0.2));
  cairo_move_to(cr, cx - 40, cy - 2);
  cairo_line_to(cr, cx - 42, cy - 16);
  cairo_line_to(cr, cx - 32, cy - 6);
  cairo_close_path(cr);
  cairo_move_to(cr, cx - 26, cy - 7);
  cairo_line_to(cr, cx - 20, cy - 19);
  cairo_line_to(cr, cx - 16, cy - 5);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x3A1A0A));
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, cx - 36, cy + 4);
  cairo_line_to(cr, cx - 31, cy + 5);
  cairo_move_to(cr, cx - 27, cy + 5);
  cairo_line_to(cr, cx - 22, cy + 4);
  cairo_stroke(cr);
  SetLinear(cr, cx + 30, 0, cx - 20, 0, Shade(fur, -0.1), Shade(fur, 0.3));
  cairo_move_to(cr, cx + 34, cy + 6);
  cairo_curve_to(cr, cx + 20, cy + 26, cx - 20, cy + 26, cx - 34, cy + 16);
  cairo_curve_to(cr, cx - 20, cy + 20, cx + 16, cy + 18, cx + 30, cy + 2);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// A pair of slippers left in front of the armchair.
void Slippers(cairo_t* cr) {
  for (int i = 0; i < 2; ++i) {
    const double cx = 120 + i * 34, cy = 736 - i * 4;
    SoftEllipseShadow(cr, cx, cy + 6, 20, 5, 0.45);
    SetLinear(cr, 0, cy - 10, 0, cy + 8, Rgb(0x4A6A8A), Rgb(0x1E2E44));
    EllipsePath(cr, cx, cy, 15, 8);
    cairo_fill(cr);
    SetColor(cr, Rgb(0xE8DCC0));
    EllipsePath(cr, cx + 5, cy - 2, 8, 4.5);
    cairo_fill(cr);
  }
}

// Letters tied with a ribbon and a plate of biscuits beside the vase.
void TableThings(cairo_t* cr) {
  SoftEllipseShadow(cr, 672, 596, 22, 5, 0.35);
  for (int i = 0; i < 3; ++i) {
    SetColor(cr, Rgb(i % 2 ? 0xF4ECD8 : 0xE8DCC0));
    cairo_save(cr);
    // Each letter lies 3 units higher than the last and turns by -0.08, 0 and 0.08 radians in
    // turn, which makes a loose pile. The ribbon is drawn after the restore, so it stays upright
    // over all three.
    cairo_translate(cr, 672, 590 - i * 3);
    cairo_rotate(cr, 0.08 * (i - 1));
    Box(cr, -20, -6, 20, 6);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  SetColor(cr, Rgb(0xB8302E));
  Box(cr, 669, 581, 674, 597);
  cairo_fill(cr);
  SoftEllipseShadow(cr, 540, 560, 26, 6, 0.3);
  SetRadial(cr, 536, 552, 26, Rgb(0xFFFFFF), Rgb(0xC8C0B0));
  EllipsePath(cr, 540, 556, 24, 7);
  cairo_fill(cr);
  for (int i = 0; i < 3; ++i) {
    SetRadial(cr, 530 + i * 9, 550, 8, Rgb(0xE8B868), Rgb(0xA86A28));
    EllipsePath(cr, 532 + i * 8, 553 - (i % 2) * 2, 7, 3.5);
    cairo_fill(cr);
  }
}

// The evening light: the middle of the room in the lamps' glow, its corners in the dusk.
void PaintLight(cairo_t* cr) {
  // Cairo carries the end colours on past both circles, so everything within 240 of the centre
  // stays clear. The farthest corner, at (0, 0), is about 662 away, which is 0.81 of the way out
  // and gives a darkness of about 0.45. The numbers are in room units, so the context must already
  // be scaled to 1024 x 768.
  cairo_pattern_t* v = cairo_pattern_create_radial(512, 420, 240, 512, 420, 760);
  AddStop(v, 0, Rgb(0x000000, 0.0));
  AddStop(v, 1, Rgb(0x0A0510, 0.55));
  cairo_set_source(cr, v);
  cairo_paint(cr);
  cairo_pattern_destroy(v);
}

struct RoomCover {
  const char* name;
  // A plain function pointer, so an entry may be a function or a lambda that captures nothing.
  // Shapes that need more than the context, such as the two curtains, get a small lambda that
  // supplies it.
  void (*path)(cairo_t*);
};

// The one list behind the three cover functions below, so a new hiding place needs only an entry
// here. Names are matched exactly and are listed with spaces between them, so a name must not
// contain a space.
const RoomCover kCovers[] = {
    {"curtain_left", [](cairo_t* c) { CurtainPath(c, kLeftCurtain); TieBackPath(c, kLeftCurtain); }},
    {"curtain_right", [](cairo_t* c) { CurtainPath(c, kRightCurtain); TieBackPath(c, kRightCurtain); }},
    {"fern", FernPath},
    {"chair_back", ChairBackPath},
    {"pillow", PillowPath},
    {"basket_front", BasketFrontPath},
    {"hem", HemPath},
    {"vase", VasePath},
    {"shelf_stack", ShelfStackPath},
    {"inkwell", InkwellPath},
    {"top_boxes", TopBoxesPath},
    {"floor_books", FloorBooksPath},
    {"leaves", LeavesPath},
};

}  // namespace

void PaintRoom(cairo_t* cr, double w, double h, const RoomLook& look) {
  cairo_save(cr);
  // Width and height are scaled separately, so a picture of other proportions stretches the room
  // instead of cropping it: at 2048 x 768 everything is twice as wide and no taller.
  cairo_scale(cr, w / 1024.0, h / 768.0);
  // The order of the calls from here on is the depth of the room, since each drawer paints over
  // what came before. Moving a call changes what stands in front of what, and the cover outlines
  // assume the present order.
  Wall(cr, 1024, look);
  Wainscot(cr, 1024, 400, look);
  Floor(cr, 1024, 768, look);
  Window(cr, look);
  Curtain(cr, kLeftCurtain, Rgb(0x8E2A34));
  Curtain(cr, kRightCurtain, Rgb(0x8E2A34));
  SetLinear(cr, 0, 56, 0, 70, Rgb(0xF0C860), Rgb(0x8A5A18));
  // The curtain rod. It is painted after the curtains so that it hides their tops, which start at
  // 64, and it reaches 12 units past the outer edge of each.
  Box(cr, 80, 58, 470, 68);
  cairo_fill(cr);
  Fern(cr);
  ButtonJar(cr, 300);
  Portraits(cr);
  Painting(cr, 520, 120, 170, 130, look);
  Sconce(cr, 500, 300);
  Sconce(cr, 712, 300);
  Scarf(cr);
  Bookcase(cr, look);
  TopOfBookcase(cr);
  Rug(cr, 520, 690, 330, 70);
  // Sunlight from the window on the floor.
  cairo_move_to(cr, 170, 560);
  cairo_line_to(cr, 390, 560);
  cairo_line_to(cr, 560, 740);
  cairo_line_to(cr, 240, 740);
  cairo_close_path(cr);
  // Painted after the rug and before the furniture and the cat, so the light falls on the floor
  // and the rug alone. It fades to nothing at 740, the patch's lower edge, which therefore leaves
  // no line.
  SetLinear(cr, 0, 560, 0, 740, Rgb(0xFFE0B0, 0.18), Rgb(0xFFE0B0, 0.0));
  cairo_fill(cr);
  FloorBooks(cr);
  Chest(cr);
  Cat(cr);
  Armchair(cr);
  Pillow(cr);
  Slippers(cr);
  SewingBasket(cr);
  Table(cr);
  OpenBook(cr);
  TableThings(cr);
  Vase(cr);
  Stool(cr);
  Plant(cr);
  // Last, so that the dusk falls on everything alike. Anything added to the finished picture
  // afterwards lacks it and needs PaintRoomLight to match.
  PaintLight(cr);
  cairo_restore(cr);
}

// Sets no scale of its own, unlike PaintRoom: the caller's context must already be in room units,
// or the clear middle lands in the wrong place. It paints everything inside the current clip.
void PaintRoomLight(cairo_t* cr) { PaintLight(cr); }

// Adds the outline to the current path without clearing that path, filling or clipping; those are
// left to the caller, as is the scale to room units. For an unknown name it returns false and
// leaves the path as it was.
bool AddRoomCover(cairo_t* cr, const std::string& name) {
  for (const RoomCover& cover : kCovers) {
    if (name == cover.name) {
      cover.path(cr);
      return true;
    }
  }
  return false;
}

// The same exact match as AddRoomCover, for checking a name when there is no context to draw on.
bool KnowsRoomCover(const std::string& name) {
  for (const RoomCover& cover : kCovers)
    if (name == cover.name) return true;
  return false;
}

std::string RoomCoverNames() {
  std::string names;
  // The space goes in front of each name but the first, so the result has none at either end:
  // "curtain_left curtain_right fern" and so on, in the order of the table.
  for (const RoomCover& cover : kCovers) names += (names.empty() ? "" : " ") + std::string(cover.name);
  return names;
}

namespace {

void DrawRoom(DrawContext& dc) {
  RoomLook look;
  // Each lookup is handed the value a new RoomLook already holds as its fallback, so the defaults
  // live in RoomLook alone.
  look.wall = dc.params.Colour("wall", look.wall);
  look.floor = dc.params.Colour("floor", look.floor);
  look.wood = dc.params.Colour("wood", look.wood);
  // The seed passes through int both ways, so a negative one wraps around: -1 becomes 4294967295.
  look.seed = uint32_t(dc.params.Integer("seed", int(look.seed)));
  PaintRoom(dc.cr, dc.width, dc.height, look);
  // dim=<0..1>: the room as the lamps go down, for the picture behind a text: its light kept to
  // that share, darker still towards the edges.
  const double dim = dc.params.Number("dim", 1.0);
  if (dim < 1.0) {
    // Black is laid over at one minus the share: dim = 0.4 gives 0.6 black and keeps 40% of the
    // light. Values below zero are held at zero, which is full black, and 1 or more skips the
    // whole step.
    SetColor(dc.cr, Rgb(0x000000, 1.0 - std::max(0.0, dim)));
    cairo_paint(dc.cr);
    // PaintRoom has restored the context by now, so this works in the picture's own size. The
    // radius is 0.7 of the longer side, 716.8 for 1024 x 768, while the corners are 640 from the
    // middle, so they stay a little short of the full 0.6.
    SetRadial(dc.cr, dc.width / 2, dc.height / 2, std::max(dc.width, dc.height) * 0.7, Rgb(0x000000, 0.0),
              Rgb(0x000000, 0.6));
    cairo_paint(dc.cr);
  }
}

}  // namespace

// Appends to the caller's list and leaves what is in it alone; calling it twice would list the
// room twice.
void AddRoomKinds(std::vector<DrawKind>* kinds) { kinds->push_back({"room", DrawRoom}); }
