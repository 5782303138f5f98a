// The findable parts. Each has an outline (the shape the player clicks, from which the builder
// makes the picture's alpha, the toolbar silhouette and the pick mask) and a painting (volumes,
// light and details), drawn on a 100 x 100 unit box stretched over the canvas.
#include <cmath>

#include "ArtDrawers.h"
#include "ArtPaint.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Scales whatever matrix is already set, so it must run once per context, before any other
// transform. On a canvas that isn't square the two factors differ: circles become ellipses and
// stroke widths vary with direction.
void Unit(cairo_t* cr, double w, double h) { cairo_scale(cr, w / 100.0, h / 100.0); }

// The new sub-path keeps cairo from drawing a line from the current point to the start of the arc,
// so circles can be strung together with other shapes in one path before a single fill.
void Circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

// Appends one closed four-sided sub-path without filling it. The corners must come in order around
// the edge, since a crossed order gives a bow-tie instead of a solid quad.
void Quad(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_line_to(cr, x3, y3);
  cairo_close_path(cr);
}

// Paints a soft white spot by stretching a unit circle to radii rx and ry, with alpha falling from
// the given value at the centre to 0 at the edge. Both radii must be non-zero, or the matrix can't
// be inverted and the context goes into an error state. The path must be empty on entry: save
// doesn't set a pending path aside, and this fill would take it in. The restore brings back the
// caller's matrix and source.
void Highlight(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  AddStop(p, 0, Rgb(0xFFFFFF, alpha));
  AddStop(p, 1, Rgb(0xFFFFFF, 0));
  cairo_set_source(cr, p);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

// ---- key: an old brass key lying at a slant ----

void KeyFrame(cairo_t* cr, double w, double h) {
  Unit(cr, w, h);
  cairo_translate(cr, 50, 50);
  cairo_rotate(cr, -0.6);
  cairo_translate(cr, -50, -50);
}

// Builds the key in steps because the hole has to come out of the ring alone. It counts on Add
// leaving an empty path: if the circle of radius 17 were still pending, the Cut would remove the
// whole ring. The matrix set by KeyFrame has to last through all the steps.
void KeyOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  KeyFrame(cr, w, h);
  Circle(cr, 20, 50, 17);
  o.Add();
  Circle(cr, 20, 50, 8);
  o.Cut();
  // The shaft starts at x = 34, inside the ring's right edge at 20 + 17 = 37, so the two join. It
  // stays clear of the hole, which ends at 28, so adding it after the cut doesn't fill the hole
  // again.
  cairo_rectangle(cr, 34, 45, 58, 10);
  cairo_rectangle(cr, 36, 40, 6, 20);
  cairo_rectangle(cr, 74, 54, 7, 14);
  cairo_rectangle(cr, 84, 54, 8, 10);
  o.Add();
}

// Paints in broad areas that run past the key's edges and leaves the trimming to the outline. Seen
// without that mask, the picture has a plain block where the shaft and teeth should be.
void KeyPaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  KeyFrame(cr, dc.width, dc.height);
  const Color brass = Rgb(0xD8A840);
  SetMetal(cr, 3, 33, 37, 67, brass);
  Circle(cr, 20, 50, 17);
  cairo_fill(cr);
  SetColor(cr, Shade(brass, -0.55));
  // The dark disc has radius 10 but the outline's hole only 8, so a dark ring 2 units wide stays
  // visible around the hole as its inner edge.
  Circle(cr, 20, 50, 10);
  cairo_fill(cr);
  SetMetal(cr, 0, 40, 0, 68, brass);
  // One rectangle covers shaft, collar and both teeth, from y = 40 down to the longest tooth's end
  // at 54 + 14 = 68, so a single metal gradient runs over them all. A longer tooth in the outline
  // needs a taller rectangle here.
  cairo_rectangle(cr, 34, 40, 60, 28);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xFFF4C8, 0.7));
  cairo_rectangle(cr, 40, 47, 50, 1.6);
  cairo_fill(cr);
  Highlight(cr, 13, 42, 6, 3, 0.8);
  SetColor(cr, Shade(brass, -0.45));
  cairo_rectangle(cr, 41.5, 40, 1.2, 20);
  cairo_fill(cr);
}

// ---- cup: a porcelain teacup on its saucer ----

void CupBody(cairo_t* cr) {
  cairo_move_to(cr, 20, 38);
  cairo_curve_to(cr, 20, 62, 32, 78, 50, 78);
  cairo_curve_to(cr, 68, 78, 80, 62, 80, 38);
  cairo_close_path(cr);
}

void CupOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  Unit(cr, w, h);
  EllipsePath(cr, 50, 82, 44, 11);
  CupBody(cr);
  EllipsePath(cr, 50, 38, 30, 8);
  o.Add();
  Circle(cr, 84, 52, 12);
  o.Add();
  // The hole's centre lies 2 units right of the disc's, which makes the handle uneven: 96 - 92.5 =
  // 3.5 units thick on the outer side and 79.5 - 72 = 7.5 where it runs into the bowl.
  Circle(cr, 86, 52, 6.5);
  o.Cut();
  // The bowl goes in again after the cut, so that a hole that is moved or enlarged can't bite into
  // it.
  CupBody(cr);
  o.Add();
}

// Works from back to front: saucer, handle, bowl, rim, tea. Each layer covers the surplus of the
// one before it, so the order can't be changed freely.
void CupPaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  const Color china = Rgb(0xF6F2EA), blue = Rgb(0x2E5AA8), gold = Rgb(0xE2B455);
  SetLinear(cr, 0, 72, 0, 93, Shade(china, -0.05), Shade(china, -0.4));
  EllipsePath(cr, 50, 82, 44, 11);
  cairo_fill(cr);
  SetColor(cr, blue);
  EllipsePath(cr, 50, 82, 40, 9);
  cairo_fill(cr);
  SetColor(cr, china);
  // This ellipse is smaller than the blue one and sits one unit higher, so what stays visible of
  // the blue is a ring, wider at the front than at the back.
  EllipsePath(cr, 50, 81, 36, 7.5);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x000000, 0.2));
  EllipsePath(cr, 50, 80, 24, 4);
  cairo_fill(cr);
  // The handle.
  SetLinear(cr, 72, 0, 96, 0, china, Shade(china, -0.45));
  // The handle is painted as a full disc. The bowl painted next hides its left part, and the
  // opening comes from the outline's cut.
  Circle(cr, 84, 52, 12);
  cairo_fill(cr);
  // The bowl, lit from the left, with a blue band and a gold rim.
  cairo_pattern_t* body = cairo_pattern_create_linear(20, 0, 80, 0);
  AddStop(body, 0, Shade(china, -0.2));
  AddStop(body, 0.3, Rgb(0xFFFFFF));
  AddStop(body, 1, Shade(china, -0.45));
  cairo_set_source(cr, body);
  CupBody(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(body);
  cairo_save(cr);
  // The earlier fill used up the path, so the bowl is traced again to serve as the clip. The band
  // can then be a plain rectangle across the whole box and still end at the curved sides.
  CupBody(cr);
  cairo_clip(cr);
  SetColor(cr, blue);
  cairo_rectangle(cr, 0, 50, 100, 7);
  cairo_fill(cr);
  for (int i = 0; i < 7; ++i) {
    SetColor(cr, Rgb(0xFFFFFF, 0.8));
    // Seven stars at x = 26, 34 and so on to 74, on the middle line of the band, which runs from y
    // = 50 to 57.
    StarPath(cr, 26 + i * 8, 53.5, 2.4, 1, 4);
    cairo_fill(cr);
  }
  // Drops the clip. The rim reaches up to y = 30, above the bowl's top at 38, and would lose its
  // back half if the clip were still on.
  cairo_restore(cr);
  SetColor(cr, gold);
  EllipsePath(cr, 50, 38, 30, 8);
  cairo_fill(cr);
  SetLinear(cr, 0, 31, 0, 45, Rgb(0x5A2E14), Rgb(0x9A5A2A));
  // The tea is 3 units narrower than the gold rim on each side and its centre is one unit lower.
  // That leaves 2.5 units of gold at the back (30 to 32.5) but only 0.5 at the front (45.5 to 46),
  // as seen from slightly above.
  EllipsePath(cr, 50, 39, 27, 6.5);
  cairo_fill(cr);
  Highlight(cr, 34, 40, 5, 2, 0.5);
  Highlight(cr, 33, 58, 4, 9, 0.6);
}

// ---- book: a closed leather book seen from above, a little turned ----

void BookFrame(cairo_t* cr, double w, double h) {
  Unit(cr, w, h);
  cairo_translate(cr, 50, 50);
  cairo_rotate(cr, -0.25);
  cairo_translate(cr, -50, -50);
}

void BookOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  BookFrame(cr, w, h);
  RoundedRect(cr, 16, 16, 66, 72, 3);
  // Most of this quad lies under the cover. What it adds is the page edges: a strip on the right
  // out to x = 90 and one below from y = 88 to 92.
  Quad(cr, 82, 20, 90, 26, 90, 92, 24, 92);
  o.Add();
}

void BookPaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  BookFrame(cr, dc.width, dc.height);
  // The pages seen on two sides, then the cover.
  SetLinear(cr, 80, 0, 92, 0, Rgb(0xF4EAD0), Rgb(0xB8A882));
  // Two corners lie a little further out than in the outline, (80, 18) and (22, 92) against (82,
  // 20) and (24, 92), so the paint reaches under the cover and past the mask with no bare gap
  // between them.
  Quad(cr, 80, 18, 90, 26, 90, 92, 22, 92);
  cairo_fill(cr);
  for (int i = 0; i < 7; ++i) {
    SetColor(cr, Rgb(0x8A7A5A, 0.5));
    // The upright lines start lower the further right they stand, from y = 22 at x = 82 to y =
    // 27.4 at x = 89.2, to follow the slanted top of the page block. The level lines step upwards
    // from 89.6 to 87.2, and the cover painted next hides those above y = 88.
    cairo_move_to(cr, 82 + i * 1.2, 22 + i * 0.9);
    cairo_line_to(cr, 82 + i * 1.2, 90);
    cairo_move_to(cr, 26, 89.6 - i * 0.4);
    cairo_line_to(cr, 84, 89.6 - i * 0.4);
    cairo_set_line_width(cr, 0.4);
    cairo_stroke(cr);
  }
  const Color leather = Rgb(0x8E2A2A);
  SetLinear(cr, 16, 16, 82, 88, Shade(leather, 0.25), Shade(leather, -0.4));
  RoundedRect(cr, 16, 16, 66, 72, 3);
  cairo_fill(cr);
  // The grain is given the surface itself and its size in pixels, so the book's turn and scale
  // don't affect the area it is asked to cover. The size calls need an image surface as target;
  // for another kind they return 0. It comes before the spine shading and the gold, which are
  // therefore painted over it.
  ApplyGrain(cairo_get_target(cr), 0, 0, cairo_image_surface_get_width(cairo_get_target(cr)),
             cairo_image_surface_get_height(cairo_get_target(cr)), 0.25, 1.2, 1, 1, 21);
  // The spine's ridges and the gold tooling.
  SetLinear(cr, 16, 0, 26, 0, Rgb(0x000000, 0.45), Rgb(0x000000, 0.0));
  // The shading fades to nothing at x = 26, the right edge of this rectangle, so no line shows
  // where it stops.
  cairo_rectangle(cr, 16, 16, 10, 72);
  cairo_fill(cr);
  const Color gold = Rgb(0xE8C060);
  SetColor(cr, gold);
  cairo_set_line_width(cr, 1.4);
  // The frame runs from x = 30 to 74, so its middle is 52, right of the cover's own middle at 49,
  // to leave room for the spine. The star and both bars are centred on 52 too; move them together.
  RoundedRect(cr, 30, 24, 44, 56, 2);
  cairo_stroke(cr);
  StarPath(cr, 52, 44, 9, 4, 4);
  cairo_fill(cr);
  cairo_rectangle(cr, 38, 60, 28, 2.2);
  cairo_rectangle(cr, 42, 66, 20, 2.2);
  cairo_fill(cr);
  Highlight(cr, 36, 26, 14, 5, 0.3);
}

// ---- horseshoe: an old iron horseshoe, its nail holes and a little rust ----

void HorseshoePath(cairo_t* cr) {
  const double cx = 50, cy = 46, outer = 40, inner = 24;
  cairo_move_to(cr, cx - outer + 2, 94);
  cairo_line_to(cr, cx - outer, cy);
  cairo_arc(cr, cx, cy, outer, kPi, 2 * kPi);
  cairo_line_to(cr, cx + outer - 2, 94);
  cairo_line_to(cr, cx + inner + 2, 94);
  cairo_line_to(cr, cx + inner, cy);
  cairo_arc_negative(cr, cx, cy, inner, 2 * kPi, kPi);
  cairo_line_to(cr, cx - inner - 2, 94);
  cairo_close_path(cr);
}

void HorseshoeOutline(PartOutline& o, double w, double h) {
  Unit(o.Cr(), w, h);
  HorseshoePath(o.Cr());
  o.Add();
}

void HorseshoePaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  const Color iron = Rgb(0x6A6A70);
  // The small start circle sits up and to the left of the large one, which puts the light there.
  // The feet lie outside the large circle, about 61 units from its centre against a radius of 46,
  // and take the last, darkest colour because cairo extends a gradient's end stops outwards.
  cairo_pattern_t* body = cairo_pattern_create_radial(40, 30, 6, 50, 46, 46);
  AddStop(body, 0, Shade(iron, 0.5));
  AddStop(body, 0.6, iron);
  AddStop(body, 1, Shade(iron, -0.5));
  cairo_set_source(cr, body);
  HorseshoePath(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(body);
  // Rust where the iron has worn.
  cairo_save(cr);
  HorseshoePath(cr);
  cairo_clip(cr);
  // Each row is centre x, centre y and radius. Some spots spill over the edge, which is why the
  // clip is needed: the one at (70, 14) lies about 37.7 from the shoe's centre and reaches 41.7,
  // past the outer radius of 40.
  const double rust[5][3] = {{16, 70, 6}, {22, 30, 4}, {80, 62, 7}, {70, 14, 4}, {84, 88, 5}};
  for (const auto& r : rust) {
    SetRadial(cr, r[0], r[1], r[2], Rgb(0x9A5430, 0.8), Rgb(0x9A5430, 0.0));
    Circle(cr, r[0], r[1], r[2]);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // The groove and its nail holes.
  SetColor(cr, Rgb(0x2A2A2E, 0.55));
  cairo_set_line_width(cr, 1.4);
  // Radius 32 is midway between the inner 24 and the outer 40. The angles run from just past the
  // left side over the top to just before the right side.
  cairo_arc(cr, 50, 46, 32, kPi * 1.05, kPi * 1.95);
  cairo_stroke(cr);
  for (int i = 0; i < 6; ++i) {
    // Gives angles from 1.1 to 1.9 times pi in six equal steps, evenly placed about the top at 1.5
    // pi.
    const double a = kPi * (1.1 + 0.16 * i);
    SetColor(cr, Rgb(0x141416));
    cairo_save(cr);
    cairo_translate(cr, 50 + std::cos(a) * 32, 46 + std::sin(a) * 32);
    // After the turn, the local x axis points away from the shoe's centre, so the 5.2 side of the
    // rectangle lies along the groove and the 3.2 side across it.
    cairo_rotate(cr, a);
    cairo_rectangle(cr, -1.6, -2.6, 3.2, 5.2);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  Highlight(cr, 32, 16, 10, 3, 0.35);
}

// ---- lamp: a table lamp with a pleated shade ----

void LampOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  Unit(cr, w, h);
  Quad(cr, 28, 12, 72, 12, 88, 54, 12, 54);
  cairo_rectangle(cr, 45, 50, 10, 34);
  EllipsePath(cr, 50, 64, 11, 9);
  EllipsePath(cr, 50, 88, 24, 7);
  cairo_rectangle(cr, 26, 82, 48, 6);
  o.Add();
}

void LampPaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  const Color brass = Rgb(0xD0A040);
  SetMetal(cr, 26, 0, 74, 0, brass);
  EllipsePath(cr, 50, 88, 24, 7);
  cairo_rectangle(cr, 26, 82, 48, 6);
  cairo_fill(cr);
  SetMetal(cr, 44, 0, 56, 0, brass);
  cairo_rectangle(cr, 45, 50, 10, 34);
  cairo_fill(cr);
  SetMetal(cr, 39, 0, 61, 0, Rgb(0x2E6A5A));
  EllipsePath(cr, 50, 64, 11, 9);
  cairo_fill(cr);
  Highlight(cr, 46, 61, 3, 4, 0.7);
  // The shade glows from the bulb inside it.
  cairo_pattern_t* shade = cairo_pattern_create_linear(12, 0, 88, 0);
  AddStop(shade, 0, Rgb(0xC87A3A));
  AddStop(shade, 0.35, Rgb(0xFFE2A0));
  AddStop(shade, 0.6, Rgb(0xF4C070));
  AddStop(shade, 1, Rgb(0xA0582A));
  cairo_set_source(cr, shade);
  // Painted after the stem so that it hides the stem's top 4 units.
  Quad(cr, 28, 12, 72, 12, 88, 54, 12, 54);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  for (int i = 1; i < 10; ++i) {
    // Each pleat joins the same fraction of the top edge (28 to 72) and the bottom edge (12 to
    // 88), so the lines fan out with the shade: t = 0.1 runs from x = 32.4 to 19.6, and t = 0.5 is
    // upright at 50. The fractions 0 and 1 are left out because they would fall on the shade's own
    // edges.
    const double t = i / 10.0;
    SetColor(cr, Rgb(0x7A3A1A, 0.25));
    cairo_move_to(cr, 28 + 44 * t, 12);
    cairo_line_to(cr, 12 + 76 * t, 54);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
  SetColor(cr, Rgb(0x8A4A1A));
  // Both trims stick out one unit past the shade, and the outline cuts them flush.
  cairo_rectangle(cr, 27, 11, 46, 3);
  Quad(cr, 11, 51, 89, 51, 89, 55, 11, 55);
  cairo_fill(cr);
  SetLinear(cr, 0, 54, 0, 62, Rgb(0xFFF0B0, 0.5), Rgb(0xFFF0B0, 0));
  // The glow is painted 60 units wide, but only the part on the stem and the knob survives the
  // outline.
  cairo_rectangle(cr, 20, 54, 60, 8);
  cairo_fill(cr);
}

// ---- clock: a brass alarm clock with two bells ----

void ClockOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  Unit(cr, w, h);
  Circle(cr, 50, 55, 33);
  Circle(cr, 25, 21, 11);
  Circle(cr, 75, 21, 11);
  cairo_rectangle(cr, 46, 14, 8, 10);
  Quad(cr, 26, 80, 34, 80, 28, 96, 20, 96);
  Quad(cr, 66, 80, 74, 80, 80, 96, 72, 96);
  o.Add();
}

// Bells, hammer post and legs come first, and the case is painted over their inner ends. The face
// then leaves a brass rim of 33 - 27 = 6 units.
void ClockPaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  const Color brass = Rgb(0xD8A840);
  for (int side = 0; side < 2; ++side) {
    const double bx = side ? 75 : 25;
    SetMetal(cr, bx - 11, 10, bx + 11, 32, brass);
    Circle(cr, bx, 21, 11);
    cairo_fill(cr);
    Highlight(cr, bx - 4, 16, 3, 2, 0.8);
  }
  SetMetal(cr, 44, 0, 56, 0, brass);
  cairo_rectangle(cr, 46, 14, 8, 10);
  cairo_fill(cr);
  SetColor(cr, Shade(brass, -0.5));
  Quad(cr, 26, 80, 34, 80, 28, 96, 20, 96);
  Quad(cr, 66, 80, 74, 80, 80, 96, 72, 96);
  cairo_fill(cr);
  SetMetal(cr, 17, 22, 83, 88, brass);
  Circle(cr, 50, 55, 33);
  cairo_fill(cr);
  SetRadial(cr, 44, 48, 30, Rgb(0xFFFEF8), Rgb(0xE6DCC6));
  Circle(cr, 50, 55, 27);
  cairo_fill(cr);
  for (int i = 0; i < 12; ++i) {
    // Steps of 30 degrees, starting at three o'clock. Every third mark, at twelve, three, six and
    // nine, is longer and thicker: it starts at radius 20 instead of 22.5.
    const double a = i * kPi / 6;
    SetColor(cr, Rgb(0x2A2016));
    const double r0 = i % 3 == 0 ? 20 : 22.5;
    cairo_move_to(cr, 50 + std::cos(a) * r0, 55 + std::sin(a) * r0);
    cairo_line_to(cr, 50 + std::cos(a) * 25, 55 + std::sin(a) * 25);
    cairo_set_line_width(cr, i % 3 == 0 ? 2.4 : 1.2);
    cairo_stroke(cr);
  }
  // Ten past ten, and the red alarm hand.
  SetColor(cr, Rgb(0x1A1410));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 50, 55);
  // Angles start at three o'clock, and negative ones go up because y grows downwards. The angle
  // -2.6 puts the tip near (38.9, 48.3), almost exactly towards the ten, which is at about -2.618;
  // the long hand's -0.5 is likewise close to the two.
  cairo_line_to(cr, 50 + std::cos(-2.6) * 13, 55 + std::sin(-2.6) * 13);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, 50, 55);
  cairo_line_to(cr, 50 + std::cos(-0.5) * 20, 55 + std::sin(-0.5) * 20);
  cairo_stroke(cr);
  SetColor(cr, Rgb(0xC8302E));
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, 50, 55);
  cairo_line_to(cr, 50 + std::cos(1.2) * 21, 55 + std::sin(1.2) * 21);
  cairo_stroke(cr);
  SetColor(cr, Rgb(0x1A1410));
  // The hub comes after all three hands to cover the point where their round ends meet.
  Circle(cr, 50, 55, 2.5);
  cairo_fill(cr);
  // Glass.
  Highlight(cr, 38, 42, 12, 7, 0.55);
}

// ---- candle: a lit candle in a brass holder ----

void Flame(cairo_t* cr) {
  cairo_move_to(cr, 50, 4);
  cairo_curve_to(cr, 56, 14, 60, 22, 50, 30);
  cairo_curve_to(cr, 40, 22, 44, 14, 50, 4);
  cairo_close_path(cr);
}

void CandleOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  Unit(cr, w, h);
  Flame(cr);
  cairo_rectangle(cr, 49, 28, 2, 6);
  cairo_rectangle(cr, 39, 32, 22, 48);
  EllipsePath(cr, 50, 32, 11, 3);
  EllipsePath(cr, 50, 84, 34, 10);
  Circle(cr, 84, 84, 8);
  o.Add();
  // Cutting comes last, after everything has been added, since a later Add over this spot would
  // close the ring's opening again.
  Circle(cr, 86, 84, 4);
  o.Cut();
}

void CandlePaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  const Color brass = Rgb(0xD0A040);
  SetMetal(cr, 76, 0, 92, 0, brass);
  Circle(cr, 84, 84, 8);
  cairo_fill(cr);
  SetMetal(cr, 16, 0, 84, 0, brass);
  EllipsePath(cr, 50, 84, 34, 10);
  cairo_fill(cr);
  SetColor(cr, Shade(brass, -0.4));
  // A dark pool on the dish, wider than the candle (30 to 70 against 39 to 61), so it shows on
  // both sides of the foot. It must be painted before the wax.
  EllipsePath(cr, 50, 81, 20, 5);
  cairo_fill(cr);
  cairo_pattern_t* wax = cairo_pattern_create_linear(39, 0, 61, 0);
  AddStop(wax, 0, Rgb(0xE8DCC0));
  AddStop(wax, 0.35, Rgb(0xFFFCF0));
  AddStop(wax, 1, Rgb(0xC8B890));
  cairo_set_source(cr, wax);
  cairo_rectangle(cr, 39, 32, 22, 48);
  cairo_fill(cr);
  cairo_pattern_destroy(wax);
  SetColor(cr, Rgb(0xFFF8E8));
  EllipsePath(cr, 50, 32, 11, 3);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xF0E4C8));
  // A run of wax down the right side. The path isn't closed by hand, because cairo closes it for a
  // fill. It ends at x = 61, the candle's own edge.
  cairo_move_to(cr, 56, 32);
  cairo_curve_to(cr, 58, 40, 55, 44, 57, 50);
  cairo_line_to(cr, 60, 50);
  cairo_curve_to(cr, 60, 42, 61, 36, 61, 32);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x2A2016));
  cairo_rectangle(cr, 49, 27, 2, 6);
  cairo_fill(cr);
  // The white start circle sits low, near the wick, inside a larger circle centred higher up. The
  // flame's tip at y = 4 is exactly 14 units from that centre at y = 18, so the colour reaches
  // full orange right at the tip.
  cairo_pattern_t* fire = cairo_pattern_create_radial(50, 24, 1, 50, 18, 14);
  AddStop(fire, 0, Rgb(0xFFFFFF));
  AddStop(fire, 0.35, Rgb(0xFFE070));
  AddStop(fire, 1, Rgb(0xF07A1A));
  cairo_set_source(cr, fire);
  Flame(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(fire);
}

// ---- apple: a red apple with a leaf ----

void AppleBody(cairo_t* cr) {
  cairo_move_to(cr, 50, 30);
  cairo_curve_to(cr, 62, 20, 90, 24, 88, 52);
  cairo_curve_to(cr, 86, 76, 70, 92, 58, 90);
  cairo_curve_to(cr, 54, 89, 46, 89, 42, 90);
  cairo_curve_to(cr, 30, 92, 14, 76, 12, 52);
  cairo_curve_to(cr, 10, 24, 38, 20, 50, 30);
  cairo_close_path(cr);
}

void Leaf(cairo_t* cr) {
  cairo_move_to(cr, 53, 22);
  cairo_curve_to(cr, 58, 8, 72, 6, 80, 10);
  cairo_curve_to(cr, 74, 20, 62, 26, 53, 22);
  cairo_close_path(cr);
}

void AppleOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  Unit(cr, w, h);
  AppleBody(cr);
  Leaf(cr);
  Quad(cr, 48, 31, 52, 31, 54, 12, 50, 12);
  o.Add();
}

void ApplePaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  cairo_pattern_t* skin = cairo_pattern_create_radial(36, 42, 4, 50, 56, 46);
  AddStop(skin, 0, Rgb(0xFF8A70));
  AddStop(skin, 0.35, Rgb(0xD8283A));
  AddStop(skin, 1, Rgb(0x6A0E14));
  cairo_set_source(cr, skin);
  AppleBody(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(skin);
  SetColor(cr, Rgb(0xE8C040, 0.35));
  EllipsePath(cr, 70, 62, 10, 16);
  cairo_fill(cr);
  Highlight(cr, 32, 42, 7, 10, 0.75);
  SetColor(cr, Rgb(0x5A3418));
  // The stalk has the same corners as in the outline and is painted over the skin, so its foot
  // shows in the dip at the top.
  Quad(cr, 48, 31, 52, 31, 54, 12, 50, 12);
  cairo_fill(cr);
  SetLinear(cr, 53, 22, 80, 10, Rgb(0x2E7A2E), Rgb(0x8AC84A));
  Leaf(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x1E5A1E));
  cairo_move_to(cr, 54, 21);
  cairo_curve_to(cr, 62, 16, 70, 12, 79, 10);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

// ---- teapot: a round china teapot ----

void Spout(cairo_t* cr) {
  cairo_move_to(cr, 22, 50);
  cairo_curve_to(cr, 12, 46, 10, 34, 2, 28);
  cairo_line_to(cr, 8, 25);
  cairo_curve_to(cr, 16, 32, 20, 40, 28, 42);
  cairo_close_path(cr);
}

void TeapotOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  Unit(cr, w, h);
  EllipsePath(cr, 50, 60, 32, 28);
  EllipsePath(cr, 50, 34, 20, 6);
  Quad(cr, 36, 28, 64, 28, 60, 34, 40, 34);
  Circle(cr, 50, 24, 5);
  Spout(cr);
  EllipsePath(cr, 50, 88, 20, 5);
  o.Add();
  EllipsePath(cr, 84, 56, 14, 17);
  o.Add();
  EllipsePath(cr, 86, 56, 7, 10);
  o.Cut();
  // The handle's hole reaches left to x = 86 - 7 = 79 while the body bulges out to 82, so the cut
  // takes a bite out of the body. Adding the body again fills it; without this step there would be
  // a gap in the pot's side.
  EllipsePath(cr, 50, 60, 32, 28);
  o.Add();
}

void TeapotPaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  const Color glaze = Rgb(0x2E7A8A);
  SetLinear(cr, 70, 0, 98, 0, glaze, Shade(glaze, -0.5));
  EllipsePath(cr, 84, 56, 14, 17);
  cairo_fill(cr);
  SetLinear(cr, 2, 25, 28, 50, Shade(glaze, 0.3), Shade(glaze, -0.4));
  Spout(cr);
  cairo_fill(cr);
  SetColor(cr, Shade(glaze, -0.5));
  EllipsePath(cr, 50, 88, 20, 5);
  cairo_fill(cr);
  cairo_pattern_t* body = cairo_pattern_create_radial(38, 48, 4, 50, 60, 36);
  AddStop(body, 0, Shade(glaze, 0.55));
  AddStop(body, 0.45, glaze);
  AddStop(body, 1, Shade(glaze, -0.55));
  cairo_set_source(cr, body);
  EllipsePath(cr, 50, 60, 32, 28);
  cairo_fill(cr);
  cairo_pattern_destroy(body);
  // A band of little white flowers.
  for (int i = 0; i < 7; ++i) {
    // Places flowers from x = 28 to 71.8 on a gentle wave of at most 2 units. Each reaches 1.6 +
    // 1.3 = 2.9 units from its centre, so at a spacing of 7.3 neighbours don't touch.
    const double x = 28 + i * 7.3, y = 62 + std::sin(i * 0.9) * 2;
    for (int p = 0; p < 5; ++p) {
      const double a = p * 2 * kPi / 5;
      SetColor(cr, Rgb(0xFFFFFF, 0.85));
      Circle(cr, x + std::cos(a) * 1.6, y + std::sin(a) * 1.6, 1.3);
      cairo_fill(cr);
    }
    SetColor(cr, Rgb(0xF2C040));
    // Comes after the petals so that the yellow covers the place where they meet.
    Circle(cr, x, y, 0.9);
    cairo_fill(cr);
  }
  SetLinear(cr, 36, 0, 64, 0, Shade(glaze, 0.2), Shade(glaze, -0.4));
  Quad(cr, 36, 28, 64, 28, 60, 34, 40, 34);
  EllipsePath(cr, 50, 34, 20, 6);
  cairo_fill(cr);
  SetMetal(cr, 45, 19, 55, 29, Rgb(0xE2B455));
  Circle(cr, 50, 24, 5);
  cairo_fill(cr);
  Highlight(cr, 36, 48, 8, 6, 0.7);
}

// ---- umbrella: an open umbrella ----

void Canopy(cairo_t* cr) {
  cairo_move_to(cr, 6, 50);
  cairo_curve_to(cr, 8, 20, 30, 8, 50, 8);
  cairo_curve_to(cr, 70, 8, 92, 20, 94, 50);
  for (int i = 0; i < 4; ++i) {
    const double x1 = 94 - (i + 1) * 22;
    cairo_curve_to(cr, 94 - i * 22 - 6, 42, x1 + 6, 42, x1, 50);
  }
  cairo_close_path(cr);
}

void Handle(cairo_t* cr) {
  cairo_rectangle(cr, 48, 8, 4, 76);
  cairo_new_sub_path(cr);
  // The hook is a half ring, from the outer arc of radius 10 back along the inner one of radius 6.
  // Its right end spans x = 48 to 52, the width of the shaft, so the two meet without a step.
  cairo_arc(cr, 42, 84, 10, 0, kPi);
  cairo_arc_negative(cr, 42, 84, 6, kPi, 0);
  cairo_close_path(cr);
}

void UmbrellaOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  Unit(cr, w, h);
  Canopy(cr);
  Handle(cr);
  Quad(cr, 48, 2, 52, 2, 51, 9, 49, 9);
  o.Add();
}

void UmbrellaPaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  SetLinear(cr, 0, 0, 100, 0, Rgb(0x8A5A2E), Rgb(0x3A2010));
  Handle(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x2A2016));
  Quad(cr, 48, 2, 52, 2, 51, 9, 49, 9);
  cairo_fill(cr);
  cairo_save(cr);
  Canopy(cr);
  cairo_clip(cr);
  const int colours[4] = {0x2E5AA8, 0xF2C040, 0x2E5AA8, 0xF2C040};
  for (int i = 0; i < 4; ++i) {
    const double x0 = 6 + i * 22;
    SetLinear(cr, x0, 0, x0 + 22, 0, Shade(Rgb(colours[i]), 0.25), Shade(Rgb(colours[i]), -0.35));
    // The first two corners are the same point, which turns the quad into a triangle from the top
    // of the canopy. Its foot at y = 52 lies below the scallops, and the clip trims it to their
    // curve.
    Quad(cr, 50, 8, 50, 8, x0 + 22, 52, x0, 52);
    cairo_fill(cr);
  }
  SetLinear(cr, 0, 8, 0, 52, Rgb(0xFFFFFF, 0.25), Rgb(0x000000, 0.25));
  // Paint fills the whole clipped area, so the shading falls on the canopy only. Without the clip
  // it would tint the shaft and the whole background.
  cairo_paint(cr);
  cairo_restore(cr);
  Highlight(cr, 30, 20, 10, 5, 0.4);
}

// ---- glasses: round spectacles ----

void GlassesOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  Unit(cr, w, h);
  Circle(cr, 28, 56, 20);
  Circle(cr, 72, 56, 20);
  cairo_rectangle(cr, 44, 48, 12, 5);
  Quad(cr, 6, 48, 10, 47, 4, 30, 1, 32);
  Quad(cr, 90, 47, 94, 48, 99, 32, 96, 30);
  o.Add();
}

void GlassesPaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  const Color frame = Rgb(0x6A4A2A);
  for (int side = 0; side < 2; ++side) {
    const double cx = side ? 72 : 28;
    SetMetal(cr, cx - 20, 36, cx + 20, 76, Rgb(0xD0A040));
    Circle(cr, cx, 56, 20);
    cairo_fill(cr);
    SetRadial(cr, cx - 6, 50, 20, Rgb(0xE8F4FA), Rgb(0x9AC0D8));
    // The lens is smaller than the metal disc beneath it, which leaves a rim of 20 - 16.5 = 3.5
    // units.
    Circle(cr, cx, 56, 16.5);
    cairo_fill(cr);
    SetColor(cr, Rgb(0xFFFFFF, 0.75));
    Quad(cr, cx - 10, 52, cx - 4, 44, cx - 1, 46, cx - 7, 55);
    cairo_fill(cr);
  }
  SetMetal(cr, 0, 46, 0, 54, Rgb(0xD0A040));
  cairo_rectangle(cr, 44, 48, 12, 5);
  cairo_fill(cr);
  SetColor(cr, frame);
  Quad(cr, 6, 48, 10, 47, 4, 30, 1, 32);
  Quad(cr, 90, 47, 94, 48, 99, 32, 96, 30);
  cairo_fill(cr);
}

// ---- hat: a top hat with a ribbon ----

void HatOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  Unit(cr, w, h);
  EllipsePath(cr, 50, 80, 46, 12);
  Quad(cr, 24, 18, 76, 18, 72, 80, 28, 80);
  EllipsePath(cr, 50, 18, 26, 7);
  o.Add();
}

void HatPaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  const Color felt = Rgb(0x2A2A34);
  SetLinear(cr, 0, 68, 0, 92, Shade(felt, 0.2), Shade(felt, -0.4));
  EllipsePath(cr, 50, 80, 46, 12);
  cairo_fill(cr);
  cairo_pattern_t* crown = cairo_pattern_create_linear(24, 0, 76, 0);
  AddStop(crown, 0, Shade(felt, -0.2));
  AddStop(crown, 0.3, Shade(felt, 0.35));
  AddStop(crown, 1, Shade(felt, -0.45));
  cairo_set_source(cr, crown);
  Quad(cr, 24, 18, 76, 18, 72, 80, 28, 80);
  cairo_fill(cr);
  cairo_pattern_destroy(crown);
  SetLinear(cr, 24, 0, 76, 0, Rgb(0xA82A34), Rgb(0x5A1018));
  // The ribbon follows the crown's taper. The crown's left edge goes from x = 24 at y = 18 to 28
  // at y = 80, which gives about 27 at y = 64 and 27.7 at y = 76, the ribbon's own corners. If the
  // crown changes, work these out again.
  Quad(cr, 27, 64, 73, 64, 72.3, 76, 27.7, 76);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xE2B455));
  cairo_rectangle(cr, 60, 64.5, 6, 11);
  cairo_fill(cr);
  SetColor(cr, Shade(felt, 0.25));
  EllipsePath(cr, 50, 18, 26, 7);
  cairo_fill(cr);
  Highlight(cr, 38, 40, 4, 18, 0.3);
}

// ---- scissors: open scissors ----

void ScissorsBlades(cairo_t* cr) {
  cairo_move_to(cr, 40, 58);
  cairo_line_to(cr, 53, 44);
  cairo_curve_to(cr, 70, 28, 86, 14, 96, 5);
  cairo_curve_to(cr, 88, 18, 72, 36, 48, 60);
  cairo_close_path(cr);
  cairo_move_to(cr, 60, 58);
  cairo_line_to(cr, 47, 44);
  cairo_curve_to(cr, 30, 28, 14, 14, 4, 5);
  cairo_curve_to(cr, 12, 18, 28, 36, 52, 60);
  cairo_close_path(cr);
}

void ScissorsOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  Unit(cr, w, h);
  ScissorsBlades(cr);
  Quad(cr, 44, 54, 50, 56, 38, 70, 32, 66);
  Quad(cr, 50, 56, 56, 54, 68, 66, 62, 70);
  o.Add();
  EllipsePath(cr, 30, 78, 14, 12);
  EllipsePath(cr, 70, 78, 14, 12);
  o.Add();
  // Both holes are cut after the handles and the arms that lead to them have been added, so
  // nothing is laid over them afterwards. They leave a loop 6 units thick at the sides and 5.5 at
  // top and bottom.
  EllipsePath(cr, 30, 78, 8, 6.5);
  EllipsePath(cr, 70, 78, 8, 6.5);
  o.Cut();
}

void ScissorsPaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  SetMetal(cr, 20, 10, 60, 50, Rgb(0xD8E0EA));
  ScissorsBlades(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xFFFFFF, 0.8));
  cairo_move_to(cr, 53, 45);
  cairo_curve_to(cr, 70, 29, 86, 15, 95, 6);
  cairo_move_to(cr, 47, 45);
  cairo_curve_to(cr, 30, 29, 14, 15, 5, 6);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  const Color plastic = Rgb(0xC8302E);
  SetLinear(cr, 0, 56, 0, 92, Shade(plastic, 0.3), Shade(plastic, -0.4));
  // A plain block of red stands for both handles, and the outline gives it the form of arms and
  // loops. It also covers the blades below y = 54, so it has to come after them, and the pivot has
  // to come after it, because the pivot's disc reaches down to 54.5.
  cairo_rectangle(cr, 10, 54, 80, 40);
  cairo_fill(cr);
  SetMetal(cr, 44, 44, 56, 56, Rgb(0xC8D0DA));
  Circle(cr, 50, 51, 3.5);
  cairo_fill(cr);
  Highlight(cr, 24, 70, 5, 3, 0.5);
  Highlight(cr, 64, 70, 5, 3, 0.5);
}

// ---- bottle: a stoppered potion bottle ----

void BottleOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  Unit(cr, w, h);
  Circle(cr, 50, 64, 28);
  cairo_rectangle(cr, 42, 20, 16, 24);
  EllipsePath(cr, 50, 20, 10, 3);
  RoundedRect(cr, 42, 6, 16, 15, 3);
  o.Add();
}

void BottlePaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  const Color glass = Rgb(0x3A9A6A);
  SetRadial(cr, 42, 56, 30, Shade(glass, 0.4), Shade(glass, -0.5));
  Circle(cr, 50, 64, 28);
  cairo_rectangle(cr, 42, 20, 16, 24);
  cairo_fill(cr);
  // The potion inside, with its surface and a few bubbles.
  cairo_save(cr);
  // The clip's radius is 24 against the bottle's 28, which leaves 4 units of glass visible around
  // the potion.
  Circle(cr, 50, 64, 24);
  cairo_clip(cr);
  SetLinear(cr, 0, 58, 0, 92, Rgb(0xB84AD0), Rgb(0x4A1A6A));
  cairo_rectangle(cr, 0, 58, 100, 40);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xE8A0F4, 0.8));
  // The surface ellipse is centred on the top of the liquid at y = 58. It is 24 units wide each
  // way, slightly more than the clip allows at that height (about 23.2), so it always touches the
  // glass on both sides.
  EllipsePath(cr, 50, 58, 24, 3);
  cairo_fill(cr);
  for (int i = 0; i < 5; ++i) {
    SetColor(cr, Rgb(0xFFFFFF, 0.6));
    // The remainders vary the bubbles without any random numbers, so each build draws the same
    // ones: heights alternate between 70 and 78, and radii go 1.2, 1.7, 2.2, 1.2, 1.7.
    Circle(cr, 40 + i * 5, 70 + (i % 2) * 8, 1.2 + (i % 3) * 0.5);
    cairo_fill(cr);
  }
  // The clip must go before the stopper is painted. It only lets through y = 40 to 88, and the
  // stopper ends at 21.
  cairo_restore(cr);
  SetLinear(cr, 42, 0, 58, 0, Rgb(0xC89A6A), Rgb(0x7A5030));
  RoundedRect(cr, 42, 6, 16, 15, 3);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x000000, 0.25));
  cairo_rectangle(cr, 42, 12, 16, 1);
  cairo_rectangle(cr, 42, 16, 16, 1);
  cairo_fill(cr);
  Highlight(cr, 38, 52, 5, 12, 0.7);
  SetColor(cr, Rgb(0xFFFFFF, 0.45));
  cairo_rectangle(cr, 44.5, 22, 2.5, 20);
  cairo_fill(cr);
}

// ---- feather: a quill ----

void Vane(cairo_t* cr) {
  cairo_move_to(cr, 16, 88);
  cairo_curve_to(cr, 20, 60, 50, 20, 88, 6);
  cairo_curve_to(cr, 84, 30, 64, 62, 30, 80);
  cairo_curve_to(cr, 26, 82, 22, 84, 16, 88);
  cairo_close_path(cr);
  cairo_move_to(cr, 16, 88);
  cairo_curve_to(cr, 20, 62, 40, 36, 76, 12);
  cairo_curve_to(cr, 50, 24, 30, 46, 22, 70);
  cairo_close_path(cr);
}

void FeatherOutline(PartOutline& o, double w, double h) {
  cairo_t* cr = o.Cr();
  Unit(cr, w, h);
  Vane(cr);
  Quad(cr, 8, 96, 11, 97, 20, 82, 17, 81);
  o.Add();
}

void FeatherPaint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  Unit(cr, dc.width, dc.height);
  cairo_pattern_t* vane = cairo_pattern_create_linear(16, 88, 88, 6);
  AddStop(vane, 0, Rgb(0xE8E0D0));
  AddStop(vane, 0.6, Rgb(0x6AA0C8));
  AddStop(vane, 1, Rgb(0x2A4E8E));
  cairo_set_source(cr, vane);
  Vane(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(vane);
  for (int i = 0; i < 14; ++i) {
    const double t = 0.2 + i * 0.055;
    // Walks along the straight line from the quill end (16, 88) to the tip (88, 6), starting a
    // fifth of the way up at about (30.4, 71.6). The strokes to either side have fixed lengths, so
    // those near the tip run past the vane and are trimmed by the outline.
    const double x = 16 + (88 - 16) * t, y = 88 - (88 - 6) * t;
    SetColor(cr, Rgb(0x1A2A4A, 0.25));
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 10, y + 8);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - 6, y - 4);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
  }
  SetColor(cr, Rgb(0xF4EEE0));
  // The pale shaft is drawn over the barbs, so it hides where the two sides meet near it.
  cairo_move_to(cr, 14, 90);
  cairo_curve_to(cr, 24, 64, 46, 34, 86, 8);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  SetColor(cr, Rgb(0x2A2016));
  Quad(cr, 8, 96, 11, 97, 20, 82, 17, 81);
  cairo_fill(cr);
}

}  // namespace

// The only way in from outside, as everything above has internal linkage and is reached through
// the function pointers stored here. It appends without clearing, so a second call on the same
// vector would add each part twice, and the pointer must not be null. Each entry pairs an outline
// with its own painting; mixing them up would still compile but trim one picture to another's
// shape. The last value is a 0xRRGGBB colour, set by hand and not tied to the constants in the
// paint functions.
void AddPartShapes(std::vector<PartShape>* shapes) {
  shapes->push_back({"key", KeyOutline, KeyPaint, 0xB08030});
  shapes->push_back({"cup", CupOutline, CupPaint, 0xF0ECE4});
  shapes->push_back({"book", BookOutline, BookPaint, 0x8E2A2A});
  shapes->push_back({"horseshoe", HorseshoeOutline, HorseshoePaint, 0x6A6A70});
  shapes->push_back({"lamp", LampOutline, LampPaint, 0xD0A040});
  shapes->push_back({"clock", ClockOutline, ClockPaint, 0xD8A840});
  shapes->push_back({"candle", CandleOutline, CandlePaint, 0xF0E4C8});
  shapes->push_back({"apple", AppleOutline, ApplePaint, 0xC8283A});
  shapes->push_back({"teapot", TeapotOutline, TeapotPaint, 0x2E7A8A});
  shapes->push_back({"umbrella", UmbrellaOutline, UmbrellaPaint, 0x2E5AA8});
  shapes->push_back({"glasses", GlassesOutline, GlassesPaint, 0xD0A040});
  shapes->push_back({"hat", HatOutline, HatPaint, 0x2A2A34});
  shapes->push_back({"scissors", ScissorsOutline, ScissorsPaint, 0xC8302E});
  shapes->push_back({"bottle", BottleOutline, BottlePaint, 0x3A9A6A});
  shapes->push_back({"feather", FeatherOutline, FeatherPaint, 0x6AA0C8});
}
