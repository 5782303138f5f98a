// The interface pictures: nine-slice frames, the bubble's arrow, the menubar strip and switch,
// the hint dial, halo and stars, the touch marker, the flashlight spot, the pointer, the loading
// spinners, the full-screen sheet of the fades and the penalty, and the tooltip panel.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "ArtDrawers.h"
#include "ArtPaint.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct FrameStyle {
  const char* name;
  int shadow;     // rgb of the drop shadow
  int rimOuter;   // the outer band
  int trim;       // the bright line inside it
  int rimInner;   // the band between the trim and the body
  int bodyTop;    // body gradient, top to bottom
  int bodyBottom;
  double radius;  // corner radius, in pieces
  double trimWidth;
};

const FrameStyle kFrameStyles[] = {
    {"dialog", 0x000000, 0x24160C, 0xE0AE52, 0x3A2414, 0x2E2117, 0x1E150E, 0.62, 0.13},
    {"toolbar", 0x000000, 0x1E130B, 0xC99A45, 0x3A2616, 0x4A3424, 0x2C1D13, 0.5, 0.07},
    {"bubble", 0x1C2233, 0x5E6F8F, 0xFFFFFF, 0xB9C6DB, 0xFFFFFF, 0xF1F4FA, 0.8, 0.05},
    {"tooltip", 0x000000, 0x173036, 0x8FD0C8, 0x24474E, 0x2F5A60, 0x1C3A40, 0.55, 0.07},
};

const FrameStyle* FindFrameStyle(const std::string& name) {
  for (const FrameStyle& s : kFrameStyles) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

// The whole frame on a canvas of 3 x 3 pieces of side n: every straight band runs the full
// length of its edge piece, and every shade is a linear gradient across the canvas, so the nine
// pieces join without a seam however far the edges and the body are stretched.
void DrawWholeFrame(cairo_t* cr, const FrameStyle& s, double n) {
  const double full = 3 * n, inset = 0.1 * n, r = s.radius * n;
  PaintShadow(cr, [&](cairo_t* c) { RoundedRect(c, inset, inset, full - 2 * inset, full - 2 * inset, r); }, 0,
              0.03 * n, 0.05 * n, Rgb(s.shadow, 0.3));
  const Color outer = Rgb(s.rimOuter), trim = Rgb(s.trim), inner = Rgb(s.rimInner);
  SetLinear(cr, 0, inset, 0, full - inset, Shade(outer, 0.25), Shade(outer, -0.35));
  RoundedRect(cr, inset, inset, full - 2 * inset, full - 2 * inset, r);
  cairo_fill(cr);
  double at = inset + 0.08 * n;
  SetLinear(cr, 0, at, 0, full - at, Shade(trim, 0.35), Shade(trim, -0.3));
  RoundedRect(cr, at, at, full - 2 * at, full - 2 * at, r - (at - inset));
  cairo_fill(cr);
  at += s.trimWidth * n;
  SetLinear(cr, 0, at, 0, full - at, Shade(inner, -0.15), Shade(inner, 0.2));
  RoundedRect(cr, at, at, full - 2 * at, full - 2 * at, r - (at - inset));
  cairo_fill(cr);
  at += 0.05 * n;
  SetLinear(cr, 0, at, 0, full - at, Rgb(s.bodyTop), Rgb(s.bodyBottom));
  RoundedRect(cr, at, at, full - 2 * at, full - 2 * at, r - (at - inset));
  cairo_fill(cr);
  // A soft inner shade along the top of the body gives it depth.
  SetLinear(cr, 0, at, 0, at + 0.25 * n, Rgb(0x000000, 0.16), Rgb(0x000000, 0.0));
  RoundedRect(cr, at, at, full - 2 * at, 0.25 * n, 0);
  cairo_fill(cr);
}

void DrawFrame(DrawContext& dc) {
  const std::string styleName = dc.params.Text("style", "dialog");
  const std::string piece = dc.params.Text("piece", "");
  const bool clearBody = dc.params.Integer("clear", 0) != 0;
  const FrameStyle* style = FindFrameStyle(styleName);
  if (!style) {
    dc.Fail("style=" + styleName + " is none of dialog toolbar bubble tooltip");
    return;
  }
  static const char* const kPieces[9] = {"up_left", "up",          "up_right",    "left",        "body",
                                         "right",   "bottom_left", "bottom",      "bottom_right"};
  int index = -1;
  for (int i = 0; i < 9; ++i) {
    if (piece == kPieces[i]) index = i;
  }
  if (index < 0) {
    dc.Fail("piece=" + piece + " is none of up_left up up_right left body right bottom_left bottom bottom_right");
    return;
  }
  if (dc.width != dc.height) {
    dc.Fail("a frame piece is square");
    return;
  }
  // A frame drawn over what it holds (the toolbar's list) keeps its body clear: the holder's
  // own background shows through it, and so does the list.
  if (index == 4 && clearBody) return;
  cairo_translate(dc.cr, -(index % 3) * dc.width, -(index / 3) * dc.height);
  DrawWholeFrame(dc.cr, *style, dc.width);
}

// The pointer under the speech bubble: it joins the bubble's bottom edge along its top side.
void DrawArrow(DrawContext& dc) {
  const std::string styleName = dc.params.Text("style", "bubble");
  const FrameStyle* style = FindFrameStyle(styleName);
  if (!style) {
    dc.Fail("style=" + styleName + " is none of dialog toolbar bubble tooltip");
    return;
  }
  const FrameStyle& s = *style;
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
  auto path = [&](cairo_t* c, double grow) {
    cairo_move_to(c, w * 0.18 - grow, -1);
    cairo_curve_to(c, w * 0.3, h * 0.35, w * 0.42, h * 0.7, w * 0.5, h * 0.92 + grow);
    cairo_curve_to(c, w * 0.58, h * 0.7, w * 0.7, h * 0.35, w * 0.82 + grow, -1);
    cairo_close_path(c);
  };
  PaintShadow(cr, [&](cairo_t* c) { path(c, 0); }, 0, h * 0.03, h * 0.05, Rgb(s.shadow, 0.4));
  SetColor(cr, Rgb(s.rimOuter));
  path(cr, 0);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, w * 0.5, 0);
  cairo_scale(cr, 0.8, 0.86);
  cairo_translate(cr, -w * 0.5, -1);
  SetLinear(cr, 0, 0, 0, h, Rgb(s.bodyBottom), Shade(Rgb(s.bodyBottom), -0.04));
  path(cr, 0);
  cairo_fill(cr);
  cairo_restore(cr);
}

std::vector<double> ParseList(const std::string& text, DrawContext& dc, const char* key) {
  std::vector<double> values;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    char* end = nullptr;
    const double v = std::strtod(item.c_str(), &end);
    if (item.empty() || *end != 0) {
      dc.Fail(std::string("the value of ") + key + " is not a list of numbers a,b,c");
      return {};
    }
    values.push_back(v);
  }
  return values;
}

// A socket recessed into a panel: dark ring with a lit lower lip.
void Socket(cairo_t* cr, double cx, double cy, double r) {
  SetLinear(cr, cx, cy - r, cx, cy + r, Rgb(0x000000, 0.55), Rgb(0xE9C47A, 0.55));
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  SetRadial(cr, cx, cy - r * 0.2, r * 0.95, Rgb(0x1A100A), Rgb(0x3C2818));
  cairo_arc(cr, cx, cy, r * 0.9, 0, 2 * kPi);
  cairo_fill(cr);
}

// The left strip behind the toolbar buttons: carved dark wood with a gold edge on the right.
void DrawMenubar(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
  const std::vector<double> sockets = ParseList(dc.params.Text("sockets", "467,554,645,736"), dc, "sockets");
  const uint32_t seed = uint32_t(dc.params.Integer("seed", 7));
  SetLinear(cr, 0, 0, w, 0, Rgb(0x2E1C10), Rgb(0x4A2F1B));
  cairo_paint(cr);
  double dx = 1, dy = 1;
  cairo_user_to_device_distance(cr, &dx, &dy);
  cairo_surface_t* target = cairo_get_target(cr);
  ApplyGrain(target, 0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target), 0.35,
             3.0, 0.6, 14.0, seed);
  // Raised centre panel.
  SetLinear(cr, w * 0.12, 0, w * 0.8, 0, Rgb(0xFFFFFF, 0.08), Rgb(0x000000, 0.18));
  cairo_rectangle(cr, w * 0.12, 0, w * 0.68, h);
  cairo_fill(cr);
  // Gold trim and a shadow on the scene side.
  SetLinear(cr, w * 0.84, 0, w * 0.92, 0, Rgb(0xF5D98A), Rgb(0x9A6C24));
  cairo_rectangle(cr, w * 0.84, 0, w * 0.08, h);
  cairo_fill(cr);
  SetLinear(cr, w * 0.92, 0, w, 0, Rgb(0x000000, 0.55), Rgb(0x000000, 0.0));
  cairo_rectangle(cr, w * 0.92, 0, w * 0.08, h);
  cairo_fill(cr);
  for (double y : sockets) Socket(cr, w * 0.47, y, w * 0.5);
  // Ornaments at the top.
  for (int i = 0; i < 3; ++i) {
    const double y = 40 + i * 26;
    SetColor(cr, Rgb(0xD9A94E, 0.8));
    StarPath(cr, w * 0.47, y, w * 0.16, w * 0.07, 4);
    cairo_fill(cr);
  }
}

// The switch that opens and closes the toolbar: the front is a tab with a grip and an arrow, the
// back the rail it slides over.
void DrawSwitch(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const std::string part = dc.params.Text("part", "front");
  const double w = dc.width, h = dc.height;
  if (part == "front") {
    GlossyBox(cr, w * 0.06, h * 0.1, w * 0.88, h * 0.78, h * 0.3, Rgb(0x8A5A2E));
    SetColor(cr, Rgb(0xE9C47A));
    RoundedRect(cr, w * 0.1, h * 0.14, w * 0.8, h * 0.7, h * 0.26);
    cairo_set_line_width(cr, h * 0.04);
    cairo_stroke(cr);
    PaintIcon(cr, "next", w * 0.5, h * 0.48, h * 0.28, Rgb(0xFFF4DA));
    for (int i = 0; i < 3; ++i) {
      SetColor(cr, Rgb(0x000000, 0.3));
      cairo_rectangle(cr, w * (0.18 + 0.05 * i), h * 0.3, w * 0.02, h * 0.36);
      cairo_rectangle(cr, w * (0.76 + 0.05 * i), h * 0.3, w * 0.02, h * 0.36);
      cairo_fill(cr);
    }
  } else if (part == "back") {
    SetLinear(cr, 0, h * 0.25, 0, h * 0.75, Rgb(0x140C07), Rgb(0x3A2718));
    RoundedRect(cr, w * 0.04, h * 0.25, w * 0.92, h * 0.5, h * 0.25);
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
      SetColor(cr, Rgb(0xE9C47A, 0.25 + 0.12 * i));
      const double x = w * (0.2 + 0.13 * i);
      cairo_move_to(cr, x, h * 0.36);
      cairo_line_to(cr, x + w * 0.06, h * 0.5);
      cairo_line_to(cr, x, h * 0.64);
      cairo_set_line_width(cr, h * 0.06);
      cairo_stroke(cr);
    }
  } else {
    dc.Fail("part=" + part + " is neither front nor back");
  }
}

// One dial of the hint timer: a medallion with a magnifier, and a ring that fills clockwise.
void Dial(cairo_t* cr, double cx, double cy, double r, double fill, bool ready, bool disabled) {
  const Color gold = disabled ? Rgb(0x6E6E6E) : Rgb(0xE2B04A);
  // The hint count is written over the middle of the face in white: the face stays dark, its
  // magnifier only a deeper engraving in it.
  const Color face = disabled ? Rgb(0x3A3A3A) : Rgb(0x1F3550);
  PaintShadow(cr, [&](cairo_t* c) { cairo_arc(c, cx, cy, r, 0, 2 * kPi); }, 0, r * 0.06, r * 0.08,
              Rgb(0x000000, 0.5));
  if (ready) PaintGlow(cr, cx, cy, r * 1.0, Rgb(0xFFF1A8, 0.9));
  SetLinear(cr, cx, cy - r, cx, cy + r, Shade(gold, 0.4), Shade(gold, -0.45));
  cairo_arc(cr, cx, cy, r * 0.96, 0, 2 * kPi);
  cairo_fill(cr);
  // The track of the ring and its filled part.
  SetColor(cr, Rgb(0x1A1208, 0.85));
  cairo_arc(cr, cx, cy, r * 0.88, 0, 2 * kPi);
  cairo_arc_negative(cr, cx, cy, r * 0.72, 2 * kPi, 0);
  cairo_fill(cr);
  if (fill > 0) {
    const double a0 = -kPi / 2, a1 = a0 + 2 * kPi * std::min(fill, 1.0);
    cairo_pattern_t* p = cairo_pattern_create_linear(cx, cy - r, cx, cy + r);
    AddStop(p, 0, ready ? Rgb(0xFFF6B0) : Rgb(0x9FE2FF));
    AddStop(p, 1, ready ? Rgb(0xF2A81E) : Rgb(0x2E8FD8));
    cairo_set_source(cr, p);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r * 0.86, a0, a1);
    cairo_arc_negative(cr, cx, cy, r * 0.74, a1, a0);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  SetRadial(cr, cx - r * 0.2, cy - r * 0.25, r * 0.75, Shade(face, 0.2), Shade(face, -0.3));
  cairo_arc(cr, cx, cy, r * 0.7, 0, 2 * kPi);
  cairo_fill(cr);
  PaintIcon(cr, "zoom", cx, cy, r * 0.4, disabled ? Rgb(0x505050) : Rgb(0x2E4766));
  SetLinear(cr, cx, cy - r, cx, cy, Rgb(0xFFFFFF, 0.12), Rgb(0xFFFFFF, 0.0));
  EllipsePath(cr, cx, cy - r * 0.38, r * 0.5, r * 0.28);
  cairo_fill(cr);
}

void DrawTimer(DrawContext& dc) {
  const double cw = dc.width / 4, ch = dc.height / 4;
  for (int k = 0; k < 16; ++k) {
    const double cx = (k % 4 + 0.5) * cw, cy = (k / 4 + 0.5) * ch;
    const double r = std::min(cw, ch) * 0.44;
    if (k < 15)
      Dial(dc.cr, cx, cy, r, k / 14.0, k == 14, false);
    else
      Dial(dc.cr, cx, cy, r, 0, false, true);
  }
}

// The halo that shows where a hint points: a golden ring of light with rays and sparkles.
void DrawHint(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double c = dc.width / 2, r = dc.width / 2;
  cairo_pattern_t* p = cairo_pattern_create_radial(c, c, r * 0.3, c, c, r);
  AddStop(p, 0, Rgb(0xFFF2B0, 0.0));
  AddStop(p, 0.45, Rgb(0xFFE27A, 0.15));
  AddStop(p, 0.62, Rgb(0xFFE9A0, 0.95));
  AddStop(p, 0.7, Rgb(0xFFC94A, 0.7));
  AddStop(p, 1, Rgb(0xFFB000, 0.0));
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  for (int i = 0; i < 12; ++i) {
    const double a = i * kPi / 6;
    cairo_save(cr);
    cairo_translate(cr, c, c);
    cairo_rotate(cr, a);
    SetLinear(cr, r * 0.55, 0, r * 0.98, 0, Rgb(0xFFF6C8, 0.7), Rgb(0xFFF6C8, 0.0));
    cairo_move_to(cr, r * 0.55, -r * 0.03);
    cairo_line_to(cr, r * 0.98, 0);
    cairo_line_to(cr, r * 0.55, r * 0.03);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  for (int i = 0; i < 6; ++i) {
    const double a = i * kPi / 3 + kPi / 6;
    const double x = c + std::cos(a) * r * 0.66, y = c + std::sin(a) * r * 0.66;
    PaintGlow(cr, x, y, r * 0.09, Rgb(0xFFFFFF, 0.9));
    SetColor(cr, Rgb(0xFFFFFF));
    StarPath(cr, x, y, r * 0.07, r * 0.015, 4);
    cairo_fill(cr);
  }
}

void ShinyStar(cairo_t* cr, double cx, double cy, double r, const Color& base, bool glow) {
  if (glow) PaintGlow(cr, cx, cy, r * 1.25, WithAlpha(Shade(base, 0.5), 0.7));
  PaintShadow(cr, [&](cairo_t* c) { StarPath(c, cx, cy + r * 0.05, r, r * 0.45, 5); }, 0, r * 0.06, r * 0.08,
              Rgb(0x000000, 0.45));
  SetColor(cr, Shade(base, -0.5));
  StarPath(cr, cx, cy + r * 0.05, r, r * 0.45, 5);
  cairo_fill(cr);
  // Facets: each point has a lit and a shaded half.
  for (int i = 0; i < 10; ++i) {
    const double a0 = i * kPi / 5 - kPi / 2, a1 = (i + 1) * kPi / 5 - kPi / 2;
    const double r0 = (i % 2) ? r * 0.38 : r * 0.86, r1 = (i % 2) ? r * 0.86 : r * 0.38;
    cairo_move_to(cr, cx, cy + r * 0.05);
    cairo_line_to(cr, cx + std::cos(a0) * r0, cy + r * 0.05 + std::sin(a0) * r0);
    cairo_line_to(cr, cx + std::cos(a1) * r1, cy + r * 0.05 + std::sin(a1) * r1);
    cairo_close_path(cr);
    SetColor(cr, Shade(base, (i % 2) ? -0.12 : 0.3));
    cairo_fill(cr);
  }
  SetColor(cr, Rgb(0xFFFFFF, 0.8));
  EllipsePath(cr, cx - r * 0.2, cy - r * 0.25, r * 0.12, r * 0.07);
  cairo_fill(cr);
}

// The star of the level (lower-left quarter), with its silver, outline and sparkle forms.
void DrawStars(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double q = dc.width / 2, r = q * 0.42;
  ShinyStar(cr, q * 0.5, q * 0.5, r, Rgb(0xC9D3DF), false);
  SetColor(cr, Rgb(0xFFD860));
  StarPath(cr, q * 1.5, q * 0.55, r, r * 0.45, 5);
  StarPath(cr, q * 1.5, q * 0.55, r * 0.8, r * 0.32, 5);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  ShinyStar(cr, q * 0.5, q * 1.5, r, Rgb(0xFFC21E), true);
  PaintGlow(cr, q * 1.5, q * 1.5, r * 0.9, Rgb(0xFFF2B0, 0.9));
  SetColor(cr, Rgb(0xFFFFFF));
  StarPath(cr, q * 1.5, q * 1.5, r * 0.95, r * 0.12, 4);
  cairo_fill(cr);
}

// The marker under a press: a white ring with a glow, tinted by the game.
void DrawTouch(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double c = dc.width / 2;
  PaintGlow(cr, c, c, c, Rgb(0xFFFFFF, 0.55));
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  cairo_arc(cr, c, c, c * 0.62, 0, 2 * kPi);
  cairo_arc_negative(cr, c, c, c * 0.46, 2 * kPi, 0);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
  cairo_arc(cr, c, c, c * 0.18, 0, 2 * kPi);
  cairo_fill(cr);
}

// The lit spot of the flashlight: black, clear in the middle, opaque at the sides so that it joins
// the darkness around it.
void DrawFlashlight(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double c = dc.width / 2;
  cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 0, c, c, c);
  AddStop(p, 0, Rgb(0x000000, 0.0));
  AddStop(p, 0.5, Rgb(0x000000, 0.0));
  AddStop(p, 0.7, Rgb(0x000000, 0.35));
  AddStop(p, 0.88, Rgb(0x000000, 0.85));
  AddStop(p, 0.98, Rgb(0x000000, 1.0));
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

// The pointer image, its tip at the top-left corner, and the window's corner grip.
void DrawCursor(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const std::string style = dc.params.Text("style", "arrow");
  const double w = dc.width, h = dc.height;
  if (style == "arrow") {
    auto path = [&](cairo_t* c) {
      cairo_move_to(c, w * 0.06, h * 0.03);
      cairo_line_to(c, w * 0.94, h * 0.5);
      cairo_line_to(c, w * 0.5, h * 0.55);
      cairo_line_to(c, w * 0.78, h * 0.88);
      cairo_line_to(c, w * 0.55, h * 0.97);
      cairo_line_to(c, w * 0.3, h * 0.62);
      cairo_line_to(c, w * 0.06, h * 0.78);
      cairo_close_path(c);
    };
    PaintShadow(cr, path, w * 0.08, h * 0.04, w * 0.08, Rgb(0x000000, 0.5));
    path(cr);
    SetLinear(cr, 0, 0, w, h, Rgb(0xFFF8E6), Rgb(0xE0C48A));
    cairo_fill_preserve(cr);
    SetColor(cr, Rgb(0x3A2412));
    cairo_set_line_width(cr, w * 0.07);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  } else if (style == "corner") {
    for (int i = 0; i < 3; ++i) {
      const double d = (0.28 + 0.2 * i);
      SetColor(cr, Rgb(0xFFFFFF, 0.7));
      cairo_move_to(cr, w * (1 - d), h * 0.95);
      cairo_line_to(cr, w * 0.95, h * (1 - d));
      cairo_set_line_width(cr, w * 0.09);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
      SetColor(cr, Rgb(0x000000, 0.45));
      cairo_move_to(cr, w * (1 - d) + w * 0.07, h * 0.95);
      cairo_line_to(cr, w * 0.95, h * (1 - d) + h * 0.07);
      cairo_set_line_width(cr, w * 0.05);
      cairo_stroke(cr);
    }
  } else {
    dc.Fail("style=" + style + " is neither arrow nor corner");
  }
}

// A ring of beads that fade round it; the big one sits on an ornate disc.
void DrawSpinner(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const std::string style = dc.params.Text("style", "small");
  if (style != "small" && style != "big") {
    dc.Fail("style=" + style + " is neither small nor big");
    return;
  }
  const double c = dc.width / 2;
  const bool big = style == "big";
  if (big) {
    PaintGlow(cr, c, c, c, Rgb(0xFFE7A0, 0.35));
    SetColor(cr, Rgb(0xE2B455, 0.9));
    cairo_arc(cr, c, c, c * 0.82, 0, 2 * kPi);
    cairo_arc_negative(cr, c, c, c * 0.78, 2 * kPi, 0);
    cairo_fill(cr);
  }
  const int beads = 12;
  for (int i = 0; i < beads; ++i) {
    const double a = -kPi / 2 + i * 2 * kPi / beads;
    const double t = double(i) / (beads - 1);
    const double br = c * (0.07 + 0.06 * t) * (big ? 0.8 : 1.0);
    const double x = c + std::cos(a) * c * 0.64, y = c + std::sin(a) * c * 0.64;
    const Color bead = Mix(Rgb(0x6FA8DC, 0.25), Rgb(0xFFE08A, 1.0), t);
    PaintGlow(cr, x, y, br * 2.2, WithAlpha(bead, bead.a * 0.5));
    SetRadial(cr, x - br * 0.3, y - br * 0.3, br * 1.2, Shade(bead, 0.5), bead);
    cairo_arc(cr, x, y, br, 0, 2 * kPi);
    cairo_fill(cr);
  }
  if (big) PaintIcon(cr, "zoom", c, c, c * 0.3, Rgb(0xFFF3D0));
}

// The full-screen sheet behind the popups, the dialogs, the fades and the over-click penalty. The
// game draws it in black at an alpha, so only its colours count where the penalty draws it in its
// own colour: white, which takes that colour whole, around a dark plate across the middle that
// keeps a text on it readable, with the penalty's sign in the plate's upper half: the pointer
// clicking again and again, and the hourglass of the wait. Of one alpha everywhere, so that a fade
// is even: alpha= (0 to 1, default 1) lets that share of the frozen screen under it through.
void DrawBackground(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
  const double alpha = dc.params.Number("alpha", 1.0);
  if (!(alpha >= 0.0 && alpha <= 1.0)) {
    dc.Fail("alpha is 0 to 1");
    return;
  }
  cairo_push_group(cr);
  SetRadial(cr, w / 2, h / 2, std::max(w, h) * 0.75, Rgb(0xFFFFFF), Rgb(0xC8C8C8));
  cairo_paint(cr);
  const double top = h * 0.34, bottom = h * 0.76;
  PaintShadow(cr, [&](cairo_t* c) { RoundedRect(c, w * 0.06, top, w * 0.88, bottom - top, h * 0.04); }, 0, 0,
              h * 0.03, Rgb(0x000000, 0.6));
  SetLinear(cr, 0, top, 0, bottom, Rgb(0x1E1E1E), Rgb(0x0C0C0C));
  RoundedRect(cr, w * 0.06, top, w * 0.88, bottom - top, h * 0.04);
  cairo_fill(cr);
  const Color sign = Rgb(0xFFFFFF);
  // The pointer, with the marks of its clicks.
  const double px = w * 0.42, py = h * 0.4, s = h * 0.12;
  cairo_move_to(cr, px, py);
  cairo_line_to(cr, px, py + s);
  cairo_line_to(cr, px + s * 0.27, py + s * 0.76);
  cairo_line_to(cr, px + s * 0.45, py + s * 1.1);
  cairo_line_to(cr, px + s * 0.6, py + s * 1.03);
  cairo_line_to(cr, px + s * 0.42, py + s * 0.7);
  cairo_line_to(cr, px + s * 0.75, py + s * 0.7);
  cairo_close_path(cr);
  SetColor(cr, sign);
  cairo_fill(cr);
  cairo_set_line_width(cr, s * 0.08);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 3; ++i) {
    const double a = kPi * (1.05 + 0.2 * i);
    cairo_move_to(cr, px + std::cos(a) * s * 0.25, py + std::sin(a) * s * 0.25);
    cairo_line_to(cr, px + std::cos(a) * s * 0.5, py + std::sin(a) * s * 0.5);
    cairo_stroke(cr);
  }
  // The hourglass.
  const double hx = w * 0.58, hy = py + s * 0.55, hw = s * 0.42, hh = s * 0.6;
  cairo_set_line_width(cr, s * 0.09);
  cairo_move_to(cr, hx - hw, hy - hh);
  cairo_line_to(cr, hx + hw, hy - hh);
  cairo_move_to(cr, hx - hw, hy + hh);
  cairo_line_to(cr, hx + hw, hy + hh);
  cairo_stroke(cr);
  cairo_move_to(cr, hx - hw * 0.8, hy - hh * 0.85);
  cairo_line_to(cr, hx + hw * 0.8, hy - hh * 0.85);
  cairo_line_to(cr, hx + hw * 0.1, hy);
  cairo_line_to(cr, hx + hw * 0.8, hy + hh * 0.85);
  cairo_line_to(cr, hx - hw * 0.8, hy + hh * 0.85);
  cairo_line_to(cr, hx - hw * 0.1, hy);
  cairo_close_path(cr);
  cairo_set_line_width(cr, s * 0.05);
  cairo_stroke(cr);
  cairo_move_to(cr, hx - hw * 0.55, hy + hh * 0.8);
  cairo_line_to(cr, hx + hw * 0.55, hy + hh * 0.8);
  cairo_line_to(cr, hx, hy + hh * 0.3);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
}

// The pictures the labels of the tutorial and story texts show over their black backdrop, each
// where the thing it stands for stands on the screen (models of raw/labels_0.txt).
//   style=bar words=<a|b|...>   the toolbar along the bottom as a search by name shows it
//   style=shapes               the taller toolbar of a search by shapes (its silhouettes are
//                              the parts' own pictures, drawn as layers over it)
//   style=arrow angle=<deg>    a gold arrow pointing that way (0 right, 90 down)
//   style=frame                a gold picture frame, open in its middle
void DrawLabel(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
  const std::string style = dc.params.Text("style", "bar");
  auto bar = [&](int top, int bottom, int trim) {
    const double r = h * 0.18, t = h * 0.08;
    SetColor(cr, Rgb(0x1E130B));
    RoundedRect(cr, 0, 0, w, h, r);
    cairo_fill(cr);
    SetColor(cr, Rgb(trim));
    RoundedRect(cr, t * 0.6, t * 0.6, w - 1.2 * t, h - 1.2 * t, r * 0.8);
    cairo_fill(cr);
    SetLinear(cr, 0, t, 0, h - t, Rgb(top), Rgb(bottom));
    RoundedRect(cr, t * 1.2, t * 1.2, w - 2.4 * t, h - 2.4 * t, r * 0.6);
    cairo_fill(cr);
  };
  if (style == "bar") {
    bar(0x4A3424, 0x2C1D13, 0xC99A45);
    // The names as the bar writes them: left to right from its start, a gap between them.
    const std::string words = dc.params.Text("words", "");
    double x = h * 0.3;
    size_t start = 0;
    while (start <= words.size()) {
      size_t end = words.find('|', start);
      const std::string word = words.substr(start, end == std::string::npos ? std::string::npos : end - start);
      double width = 0;
      std::string reason;
      if (!dc.fonts.Measure("sans", h * 0.6, word, &width, &reason)) {
        dc.Fail(reason);
        return;
      }
      SetColor(cr, Rgb(0xF5D98A));
      if (!dc.Text("sans", h * 0.6, word, x, h * 0.72, 0)) return;
      cairo_fill(cr);
      x += width + h * 0.55;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  } else if (style == "shapes") {
    bar(0xF0E4C8, 0xE2D4B2, 0xC99A45);
  } else if (style == "arrow") {
    const double a = dc.params.Number("angle", 90) * kPi / 180;
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, a);
    const double l = std::min(w, h) * 0.46;
    auto path = [&](cairo_t* c) {
      cairo_move_to(c, -l, -l * 0.16);
      cairo_line_to(c, l * 0.2, -l * 0.16);
      cairo_line_to(c, l * 0.2, -l * 0.45);
      cairo_line_to(c, l, 0);
      cairo_line_to(c, l * 0.2, l * 0.45);
      cairo_line_to(c, l * 0.2, l * 0.16);
      cairo_line_to(c, -l, l * 0.16);
      cairo_close_path(c);
    };
    PaintShadow(cr, path, 0, l * 0.04, l * 0.06, Rgb(0x000000, 0.6));
    SetLinear(cr, 0, -l * 0.45, 0, l * 0.45, Rgb(0xFFE9A0), Rgb(0xC88A28));
    path(cr);
    cairo_fill(cr);
  } else if (style == "frame") {
    const double b = std::min(w, h) * 0.06;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetLinear(cr, 0, 0, w, h, Rgb(0xF3D27A), Rgb(0x9A6C24));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_rectangle(cr, b, b, w - 2 * b, h - 2 * b);
    cairo_fill(cr);
    SetColor(cr, Rgb(0x5A3A14));
    cairo_set_line_width(cr, b * 0.15);
    cairo_rectangle(cr, b, b, w - 2 * b, h - 2 * b);
    cairo_stroke(cr);
  } else {
    dc.Fail("style=" + style + " is none of bar shapes arrow frame");
  }
}

// The inventory tooltip's panel: a teal board with slots for the items.
void DrawTooltipPanel(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
  const int slots = dc.params.Integer("slots", 3);
  if (slots < 1 || slots > 8) {
    dc.Fail("slots is 1 to 8");
    return;
  }
  GlossyBox(cr, w * 0.04, h * 0.04, w * 0.92, h * 0.9, w * 0.1, Rgb(0x2F5A60));
  for (int i = 0; i < slots; ++i) {
    const double sh = h * 0.8 / slots;
    const double y = h * 0.1 + i * sh;
    SetLinear(cr, 0, y, 0, y + sh * 0.85, Rgb(0x0E2226, 0.9), Rgb(0x3E7078, 0.9));
    RoundedRect(cr, w * 0.14, y + sh * 0.06, w * 0.72, sh * 0.82, w * 0.08);
    cairo_fill(cr);
  }
}

}  // namespace

void AddInterfaceKinds(std::vector<DrawKind>* kinds) {
  kinds->push_back({"frame", DrawFrame});
  kinds->push_back({"arrow", DrawArrow});
  kinds->push_back({"menubar", DrawMenubar});
  kinds->push_back({"switch", DrawSwitch});
  kinds->push_back({"timer", DrawTimer});
  kinds->push_back({"hint", DrawHint});
  kinds->push_back({"stars", DrawStars});
  kinds->push_back({"touch", DrawTouch});
  kinds->push_back({"flashlight", DrawFlashlight});
  kinds->push_back({"cursor", DrawCursor});
  kinds->push_back({"spinner", DrawSpinner});
  kinds->push_back({"background", DrawBackground});
  kinds->push_back({"tooltip_panel", DrawTooltipPanel});
  kinds->push_back({"label", DrawLabel});
}
