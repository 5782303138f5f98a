// The particle sprites. The particles draw either the whole picture or one of its quarters (upper
// left, upper right, lower left, lower right), so each sheet holds four sprites, one a quarter.
// They are near white: the game tints every particle with its own colour.
#include <cmath>

#include "ArtDrawers.h"
#include "ArtPaint.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Spreads the streaks evenly round the centre, then shifts each by up to 0.08 radians and cuts its
// length to 0.7-1.0 of r. With 16 streaks the step is about 0.39 radians, so neighbours keep their
// order.
void Streaks(cairo_t* cr, double cx, double cy, double r, int count, double width, uint64_t seed) {
  ArtRandom rnd(seed);
  for (int i = 0; i < count; ++i) {
    const double a = i * 2 * kPi / count + rnd.Uniform(-0.08, 0.08);
    const double len = r * rnd.Uniform(0.7, 1.0);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, a);
    // In the rotated frame x runs outwards, so the streak is clear at the centre and nearly opaque
    // at its tip.
    SetLinear(cr, 0, 0, len, 0, Rgb(0xFFFFFF, 0.0), Rgb(0xFFF8E0, 0.95));
    cairo_move_to(cr, r * 0.15, -width * 0.3);
    cairo_line_to(cr, len - width, -width);
    // The cap is centred one width short of len, so the rounded tip ends exactly at len.
    cairo_arc(cr, len - width, 0, width, -kPi / 2, kPi / 2);
    cairo_line_to(cr, r * 0.15, width * 0.3);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

// The light peaks at r and fades to nothing at r - thick and r + thick, so the band is twice thick
// across. Keep thick at most r, or the inner radius turns negative.
void Ring(cairo_t* cr, double cx, double cy, double r, double thick, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r - thick, cx, cy, r + thick);
  AddStop(p, 0, Rgb(0xFFFFFF, 0.0));
  AddStop(p, 0.5, Rgb(0xFFFFFF, alpha));
  AddStop(p, 1, Rgb(0xFFFFFF, 0.0));
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r + thick, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// thin is the star's inner radius as a share of r: the smaller it is, the sharper the points.
void Sparkle(cairo_t* cr, double cx, double cy, double r, int points, double thin) {
  PaintGlow(cr, cx, cy, r * 0.7, Rgb(0xFFFFFF, 0.7));
  SetColor(cr, Rgb(0xFFFFFF));
  StarPath(cr, cx, cy, r, r * thin, points);
  cairo_fill(cr);
}

void DrawSparks(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const std::string style = dc.params.Text("style", "");
  // A sprite's centre is 0.5 q from its quarter's edges and r is 0.46 q, which leaves a margin of
  // 0.04 q against bleeding into the next sprite.
  const double q = dc.width / 2, r = q * 0.46;
  const double cx[4] = {q * 0.5, q * 1.5, q * 0.5, q * 1.5}, cy[4] = {q * 0.5, q * 0.5, q * 1.5, q * 1.5};
  if (style == "firework") {
    // A burst of streaks, a ring of beads, a soft flare and a small spark.
    PaintGlow(cr, cx[0], cy[0], r * 0.5, Rgb(0xFFFFFF, 0.9));
    Streaks(cr, cx[0], cy[0], r, 16, r * 0.06, 1);
    for (int i = 0; i < 12; ++i) {
      const double a = i * kPi / 6;
      PaintGlow(cr, cx[1] + std::cos(a) * r * 0.72, cy[1] + std::sin(a) * r * 0.72, r * 0.2, Rgb(0xFFFFFF, 1.0));
    }
    PaintGlow(cr, cx[1], cy[1], r * 0.35, Rgb(0xFFFFFF, 0.6));
    PaintGlow(cr, cx[2], cy[2], r, Rgb(0xFFF4D8, 0.9));
    Sparkle(cr, cx[3], cy[3], r * 0.7, 4, 0.12);
  } else if (style == "star") {
    Sparkle(cr, cx[0], cy[0], r, 4, 0.1);
    PaintGlow(cr, cx[1], cy[1], r * 0.9, Rgb(0xFFFFFF, 0.5));
    SetColor(cr, Rgb(0xFFFFFF));
    StarPath(cr, cx[1], cy[1] + r * 0.05, r * 0.8, r * 0.36, 5);
    cairo_fill(cr);
    PaintGlow(cr, cx[2], cy[2], r, Rgb(0xFFFFFF, 1.0));
    Sparkle(cr, cx[3], cy[3], r, 8, 0.18);
  } else if (style == "pulse") {
    Ring(cr, cx[0], cy[0], r * 0.75, r * 0.2, 1.0);
    for (int i = 0; i < 16; ++i) {
      const double a = i * kPi / 8;
      PaintGlow(cr, cx[1] + std::cos(a) * r * 0.75, cy[1] + std::sin(a) * r * 0.75, r * 0.13, Rgb(0xFFFFFF, 1.0));
    }
    PaintGlow(cr, cx[2], cy[2], r, Rgb(0xFFFFFF, 0.85));
    // The bands span 0.7-0.9 r and 0.35-0.55 r, so a clear gap parts the two rings.
    Ring(cr, cx[3], cy[3], r * 0.8, r * 0.1, 1.0);
    Ring(cr, cx[3], cy[3], r * 0.45, r * 0.1, 0.8);
  } else {
    // A missing style arrives here too, as its default is empty.
    dc.Fail("style=" + style + " is none of firework star pulse");
  }
}

}  // namespace

void AddEffectKinds(std::vector<DrawKind>* kinds) { kinds->push_back({"sparks", DrawSparks}); }
