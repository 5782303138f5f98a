// The mini-games' pictures: their stages (the background each board stands on, with the board's
// frame, a score's sign and a card for the finished picture drawn where the level places them),
// the match-three pieces and board, the picture-grid picture and the back of its pieces, the
// sliding-block tray and pieces and the gallery targets.
#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <vector>

#include "ArtDrawers.h"
#include "ArtPaint.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A rectangle of the canvas, from its two corners.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double W() const { return x1 - x0; }
  double H() const { return y1 - y0; }
  double Cx() const { return (x0 + x1) / 2; }
  double Cy() const { return (y0 + y1) / 2; }
};

// Numbers separated by commas or semicolons, in the C locale.
bool ParseList(const std::string& text, std::vector<double>* out) {
  std::string s = text;
  std::replace(s.begin(), s.end(), ';', ',');
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  out->clear();
  for (std::string item; std::getline(in, item, ',');) {
    std::istringstream one(item);
    one.imbue(std::locale::classic());
    double v = 0;
    if (!(one >> v) || !one.eof()) return false;
    out->push_back(v);
  }
  return !out->empty();
}

// key=x0,y0,x1,y1: a box of the canvas. False without the key (no error) or on a bad value.
bool ReadBox(DrawContext& dc, const std::string& key, Box* box) {
  if (!dc.params.Has(key)) return false;
  std::vector<double> v;
  if (!ParseList(dc.params.Text(key, ""), &v) || v.size() != 4 || !(v[2] > v[0]) || !(v[3] > v[1]))
    return dc.Fail(key + "=<x0>,<y0>,<x1>,<y1> with x1 > x0 and y1 > y0");
  *box = Box{v[0], v[1], v[2], v[3]};
  return true;
}

// The seeded grain of the art builder over a rectangle of the canvas.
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

// A frame band of the given width round a box, in a metal's gradient, with its shadow on what lies
// below and a dark line where it meets the box.
void MetalFrame(cairo_t* cr, const Box& b, double band, const Color& light, const Color& dark) {
  const Box o{b.x0 - band, b.y0 - band, b.x1 + band, b.y1 + band};
  PaintShadow(cr, [&](cairo_t* m) { RoundedRect(m, o.x0, o.y0, o.W(), o.H(), band * 0.8); }, 0, band * 0.5, band,
              Rgb(0x000000, 0.6));
  SetLinear(cr, o.x0, o.y0, o.x1, o.y1, light, dark);
  RoundedRect(cr, o.x0, o.y0, o.W(), o.H(), band * 0.8);
  cairo_rectangle(cr, b.x1, b.y0, -b.W(), b.H());
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  SetColor(cr, Rgb(0xFFFFFF, 0.35));
  cairo_set_line_width(cr, band * 0.12);
  RoundedRect(cr, o.x0 + band * 0.25, o.y0 + band * 0.25, o.W() - band * 0.5, o.H() - band * 0.5, band * 0.6);
  cairo_stroke(cr);
  SetColor(cr, Rgb(0x000000, 0.55));
  cairo_set_line_width(cr, band * 0.16);
  cairo_rectangle(cr, b.x0, b.y0, b.W(), b.H());
  cairo_stroke(cr);
}

// A sign for a score: a dark board with a light edge, lit from above, so that a white text on it
// reads at a glance.
void Sign(cairo_t* cr, const Box& b, const Color& body, const Color& edge) {
  const double r = std::min(b.W(), b.H()) * 0.22;
  PaintShadow(cr, [&](cairo_t* m) { RoundedRect(m, b.x0, b.y0, b.W(), b.H(), r); }, 0, r * 0.25, r * 0.5,
              Rgb(0x000000, 0.6));
  SetColor(cr, edge);
  RoundedRect(cr, b.x0, b.y0, b.W(), b.H(), r);
  cairo_fill(cr);
  const double e = std::max(3.0, b.H() * 0.08);
  SetLinear(cr, 0, b.y0, 0, b.y1, Shade(body, 0.12), Shade(body, -0.3));
  RoundedRect(cr, b.x0 + e, b.y0 + e, b.W() - 2 * e, b.H() - 2 * e, std::max(r - e, 1.0));
  cairo_fill(cr);
}

// Gold scrolls in the four corners of a box.
void Corners(cairo_t* cr, const Box& b, double size, const Color& c) {
  for (int corner = 0; corner < 4; ++corner) {
    cairo_save(cr);
    cairo_translate(cr, corner % 2 ? b.x1 : b.x0, corner / 2 ? b.y1 : b.y0);
    cairo_scale(cr, corner % 2 ? -1 : 1, corner / 2 ? -1 : 1);
    SetColor(cr, c);
    cairo_set_line_width(cr, size * 0.05);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 3; ++i) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, size * (0.4 + 0.25 * i), 0, kPi / 2);
      cairo_stroke(cr);
    }
    StarPath(cr, size * 0.3, size * 0.3, size * 0.22, size * 0.08, 4);
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

// ---- Stages: the background of a mini-game, as large as the part of the screen it fills ----

void StageMatch3(DrawContext& dc, uint32_t seed) {
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
  // Velvet under a soft spotlight, with a brocade of small lozenges.
  SetRadial(cr, w * 0.47, h * 0.5, w * 0.7, Rgb(0x6A3A8E), Rgb(0x1E0E2E));
  cairo_paint(cr);
  for (int j = 0; j <= 24; ++j) {
    for (int i = 0; i <= 30; ++i) {
      const double x = (i + (j % 2) * 0.5) * 32, y = j * 32;
      SetColor(cr, Rgb(0xE2B455, 0.08));
      cairo_move_to(cr, x, y - 14);
      cairo_line_to(cr, x + 9, y);
      cairo_line_to(cr, x, y + 14);
      cairo_line_to(cr, x - 9, y);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  }
  Grain(cr, 0, 0, w, h, 0.12, 3, 1, 1, seed);
  const Box edge{10, 10, w - 10, h - 10};
  SetColor(cr, Rgb(0xE2B455, 0.6));
  cairo_set_line_width(cr, 3);
  cairo_rectangle(cr, edge.x0, edge.y0, edge.W(), edge.H());
  cairo_stroke(cr);
  Corners(cr, edge, 70, Rgb(0xE2B455, 0.8));
}

void StageGrid(DrawContext& dc, uint32_t seed) {
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
  // A writing desk of walnut.
  SetLinear(cr, 0, 0, w, h, Rgb(0x7A4A28), Rgb(0x3A2010));
  cairo_paint(cr);
  Grain(cr, 0, 0, w, h, 0.35, 3, 12, 1, seed);
  for (double y = 0; y < h; y += 96) {
    SetColor(cr, Rgb(0x000000, 0.25));
    cairo_rectangle(cr, 0, y, w, 2);
    cairo_fill(cr);
  }
}

void StageSliding(DrawContext& dc, uint32_t seed) {
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
  // A workshop wall of boards painted blue-grey, with iron rivets: the dark tray stands out on it.
  SetLinear(cr, 0, 0, 0, h, Rgb(0x8FA6B4), Rgb(0x56707E));
  cairo_paint(cr);
  const double board = w / 8;
  for (double x = 0; x < w; x += board) {
    SetColor(cr, Rgb(0x000000, 0.3));
    cairo_rectangle(cr, x, 0, 3, h);
    cairo_fill(cr);
    SetColor(cr, Rgb(0xFFFFFF, 0.12));
    cairo_rectangle(cr, x + 3, 0, 2, h);
    cairo_fill(cr);
  }
  Grain(cr, 0, 0, w, h, 0.25, 3, 1, 12, seed);
  for (double y = 40; y < h; y += 230) {
    for (double x = board / 2; x < w; x += board) {
      SetRadial(cr, x - 2, y - 2, 9, Rgb(0xD0D0D8), Rgb(0x404048));
      cairo_arc(cr, x, y, 7, 0, 2 * kPi);
      cairo_fill(cr);
    }
  }
}

void StageGallery(DrawContext& dc, uint32_t seed) {
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
  // A fairground booth: striped canvas, two rows of bunting and a counter along the bottom.
  const int stripes = 14;
  for (int i = 0; i < stripes; ++i) {
    const double x0 = i * w / stripes, x1 = (i + 1) * w / stripes;
    SetLinear(cr, x0, 0, x1, 0, Rgb(i % 2 ? 0xF4EEE0 : 0xC8302E), Rgb(i % 2 ? 0xD8D0C0 : 0x8E1E1E));
    cairo_rectangle(cr, x0, 0, x1 - x0 + 1, h);
    cairo_fill(cr);
  }
  SetRadial(cr, w / 2, h * 0.5, w * 0.7, Rgb(0x000000, 0.0), Rgb(0x000000, 0.55));
  cairo_paint(cr);
  for (int row = 0; row < 2; ++row) {
    const double y0 = 6 + 40 * row;
    SetColor(cr, Rgb(0x3A2A1A, 0.8));
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 0, y0);
    for (int i = 1; i <= 24; ++i) cairo_line_to(cr, i * w / 24, y0 + std::sin(i * 0.5) * 4);
    cairo_stroke(cr);
    for (int i = 0; i < 12; ++i) {
      const double x = (i + 0.5 + 0.5 * row) * w / 12, y = y0 + std::sin(i * 0.5) * 4;
      const int colours[4] = {0xE8C23A, 0x3A8AD8, 0x4CB84C, 0xD83A3A};
      SetColor(cr, Rgb(colours[(i + row) % 4]));
      cairo_move_to(cr, x - 22, y);
      cairo_line_to(cr, x + 22, y);
      cairo_line_to(cr, x, y + 38);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  }
  const double top = h - 60;
  SetLinear(cr, 0, top, 0, h, Rgb(0x8A5A2E), Rgb(0x3A2010));
  cairo_rectangle(cr, 0, top, w, h - top);
  cairo_fill(cr);
  Grain(cr, 0, top, w, h, 0.3, 3, 12, 1, seed);
  SetLinear(cr, 0, top - 6, 0, top + 10, Rgb(0xF0C860), Rgb(0x8A5A18));
  cairo_rectangle(cr, 0, top - 6, w, 14);
  cairo_fill(cr);
}

// style=<match3|grid|sliding|gallery> [board=<box>] [sign=<box>] [card=<box>] [seed]: the stage,
// then, where the level puts them, a frame round the board (gold, a leather mount, or none for
// the sliding tray, which is a picture of its own), a sign behind a score and a card behind the
// small finished picture.
void DrawStage(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const std::string style = dc.params.Text("style", "");
  const uint32_t seed = uint32_t(dc.params.Integer("seed", 9));
  Box board, sign, card;
  const bool hasBoard = ReadBox(dc, "board", &board);
  const bool hasSign = ReadBox(dc, "sign", &sign);
  const bool hasCard = ReadBox(dc, "card", &card);
  if (!dc.error.empty()) return;
  if (style == "match3") {
    StageMatch3(dc, seed);
    if (hasBoard) MetalFrame(cr, board, 16, Rgb(0xF8DC8A), Rgb(0x8A5A18));
    if (hasSign) Sign(cr, sign, Rgb(0x2A1440), Rgb(0xE2B455));
  } else if (style == "grid") {
    StageGrid(dc, seed);
    if (hasBoard) {
      // A green leather mount with gold tooling, the picture's frame inside it.
      const Box mount{board.x0 - 40, board.y0 - 40, board.x1 + 40, board.y1 + 40};
      PaintShadow(cr, [&](cairo_t* m) { RoundedRect(m, mount.x0, mount.y0, mount.W(), mount.H(), 18); }, 0, 8, 16,
                  Rgb(0x000000, 0.6));
      SetLinear(cr, 0, mount.y0, 0, mount.y1, Rgb(0x3A7048), Rgb(0x1E4028));
      RoundedRect(cr, mount.x0, mount.y0, mount.W(), mount.H(), 18);
      cairo_fill(cr);
      Grain(cr, mount.x0, mount.y0, mount.x1, mount.y1, 0.18, 1.5, 1, 1, seed + 1);
      SetColor(cr, Rgb(0xE2B455, 0.85));
      cairo_set_line_width(cr, 2.5);
      RoundedRect(cr, mount.x0 + 12, mount.y0 + 12, mount.W() - 24, mount.H() - 24, 10);
      cairo_stroke(cr);
      MetalFrame(cr, board, 12, Rgb(0xE8C878), Rgb(0x7A5018));
    }
    if (hasCard) {
      // The card the finished picture is pinned to.
      const Box paper{card.x0 - 10, card.y0 - 10, card.x1 + 10, card.y1 + 10};
      PaintShadow(cr, [&](cairo_t* m) { cairo_rectangle(m, paper.x0, paper.y0, paper.W(), paper.H()); }, 3, 6, 8,
                  Rgb(0x000000, 0.55));
      SetLinear(cr, 0, paper.y0, 0, paper.y1, Rgb(0xFBF4E2), Rgb(0xE2D6B8));
      cairo_rectangle(cr, paper.x0, paper.y0, paper.W(), paper.H());
      cairo_fill(cr);
      SetRadial(cr, paper.Cx() - 2, paper.y0 - 2, 8, Rgb(0xFF8A7A), Rgb(0x9A1E1E));
      cairo_arc(cr, paper.Cx(), paper.y0, 7, 0, 2 * kPi);
      cairo_fill(cr);
    }
  } else if (style == "sliding") {
    StageSliding(dc, seed);
  } else if (style == "gallery") {
    StageGallery(dc, seed);
    if (hasSign) {
      // Hung from the bunting's line by two ropes.
      SetColor(cr, Rgb(0x3A2A1A));
      cairo_set_line_width(cr, 3);
      for (double x : {sign.x0 + sign.W() * 0.2, sign.x1 - sign.W() * 0.2}) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, sign.y0 + 4);
      }
      cairo_stroke(cr);
      Sign(cr, sign, Rgb(0x3A2414), Rgb(0xF0C860));
    }
  } else {
    dc.Fail("style=" + style + " is none of match3 grid sliding gallery");
  }
}

// ---- The match-three pieces and board ----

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

// The wooden tray of the sliding blocks, its inside cut in columns x rows cells: a brass rim of
// rim (a share of the side) round it, with a gap in the right edge at the exit row and an arrow
// that points out of it, and the goal cells of that row marked on the floor.
void SlidingTray(DrawContext& dc, int n, int m, int exitRow, const std::vector<double>& goals, double rim) {
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
  const double inset = w * rim, cw = (w - 2 * inset) / n, ch = (h - 2 * inset) / m;
  const double exitY = inset + exitRow * ch;
  GlossyBox(cr, 0, 0, w, h, inset * 0.9, Rgb(0xB8862E));
  SetLinear(cr, 0, inset, 0, h - inset, Rgb(0x2A1A10), Rgb(0x3E2A1A));
  cairo_rectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset);
  cairo_fill(cr);
  Grain(cr, inset, inset, w - inset, h - inset, 0.3, 2, 10, 1, 31);
  for (double c : goals) {
    if (c < 0 || c >= n) continue;
    SetColor(cr, Rgb(0x6AE08A, 0.22));
    cairo_rectangle(cr, inset + c * cw, exitY, cw, ch);
    cairo_fill(cr);
    SetColor(cr, Rgb(0x6AE08A, 0.5));
    cairo_set_line_width(cr, 3);
    const double d = std::min(cw, ch) * 0.12;
    cairo_rectangle(cr, inset + c * cw + d, exitY + d, cw - 2 * d, ch - 2 * d);
    cairo_stroke(cr);
  }
  SetColor(cr, Rgb(0x000000, 0.45));
  for (int j = 0; j <= m; ++j) {
    cairo_rectangle(cr, inset, inset + j * ch - 1, w - 2 * inset, 2);
    cairo_fill(cr);
  }
  for (int i = 0; i <= n; ++i) {
    cairo_rectangle(cr, inset + i * cw - 1, inset, 2, h - 2 * inset);
    cairo_fill(cr);
  }
  // The exit: the rim cut away at the exit row, the floor running on to the edge, a green glow
  // and a bright arrow in the gap.
  SetLinear(cr, w - inset, 0, w, 0, Rgb(0x3E2A1A), Rgb(0x2A6A3A));
  cairo_rectangle(cr, w - inset - 1, exitY + 2, inset + 1, ch - 4);
  cairo_fill(cr);
  PaintGlow(cr, w - inset * 0.5, exitY + ch / 2, ch * 0.7, Rgb(0x8AF0A0, 0.55));
  PaintIcon(cr, "next", w - inset * 0.5, exitY + ch / 2, inset * 0.75, Rgb(0xFFFFFF));
}

// A board: match3 an 8 x 8 field of alternating cells filling the picture (its frame is the
// stage's); sliding the tray (rim= share of the side, default 0.05; exit_row; goal_columns=the
// goal cells of the exit row).
void DrawBoard(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const std::string style = dc.params.Text("style", "");
  const double w = dc.width, h = dc.height;
  const int n = dc.params.Integer("columns", style == "match3" ? 8 : 6);
  const int m = dc.params.Integer("rows", style == "match3" ? 8 : 6);
  if (n < 2 || m < 2 || n > 16 || m > 16) {
    dc.Fail("columns and rows are 2 to 16");
    return;
  }
  if (style == "match3") {
    const double cw = w / n, ch = h / m;
    for (int j = 0; j < m; ++j) {
      for (int i = 0; i < n; ++i) {
        SetColor(cr, (i + j) % 2 ? Rgb(0x24123A) : Rgb(0x3A2258));
        cairo_rectangle(cr, i * cw, j * ch, cw, ch);
        cairo_fill(cr);
      }
    }
    SetLinear(cr, 0, 0, 0, h * 0.08, Rgb(0x000000, 0.45), Rgb(0x000000, 0));
    cairo_rectangle(cr, 0, 0, w, h * 0.08);
    cairo_fill(cr);
  } else if (style == "sliding") {
    const int exitRow = dc.params.Integer("exit_row", 2);
    const double rim = dc.params.Number("rim", 0.05);
    std::vector<double> goals;
    if (dc.params.Has("goal_columns") && !ParseList(dc.params.Text("goal_columns", ""), &goals)) {
      dc.Fail("goal_columns=<column>,...");
      return;
    }
    if (exitRow < 0 || exitRow >= m || !(rim > 0 && rim < 0.25)) {
      dc.Fail("exit_row is one of the rows, rim a share between 0 and 0.25");
      return;
    }
    SlidingTray(dc, n, m, exitRow, goals, rim);
  } else {
    dc.Fail("style=" + style + " is neither match3 nor sliding");
  }
}

// ---- The picture grid ----

void Cloud(cairo_t* cr, double cx, double cy, double s, const Color& c) {
  SetColor(cr, c);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx - s * 0.5, cy, s * 0.35, kPi / 2, 3 * kPi / 2);
  cairo_arc(cr, cx - s * 0.1, cy - s * 0.3, s * 0.42, kPi, 2 * kPi);
  cairo_arc(cr, cx + s * 0.45, cy - s * 0.1, s * 0.32, 1.2 * kPi, 2 * kPi);
  cairo_arc(cr, cx + s * 0.55, cy, s * 0.25, 3 * kPi / 2, kPi / 2);
  cairo_close_path(cr);
  cairo_fill(cr);
  // A flat, shaded underside.
  SetColor(cr, Shade(c, -0.25));
  cairo_rectangle(cr, cx - s * 0.5, cy + s * 0.18, s * 1.05, s * 0.07);
  cairo_fill(cr);
}

void Bird(cairo_t* cr, double x, double y, double s, const Color& c) {
  SetColor(cr, c);
  cairo_set_line_width(cr, s * 0.14);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x - s, y - s * 0.2);
  cairo_curve_to(cr, x - s * 0.5, y - s * 0.7, x - s * 0.15, y - s * 0.3, x, y + s * 0.1);
  cairo_curve_to(cr, x + s * 0.15, y - s * 0.3, x + s * 0.5, y - s * 0.7, x + s, y - s * 0.2);
  cairo_stroke(cr);
}

// A cottage with a pitched roof, a chimney with its smoke, a lit window and a door.
void Cottage(cairo_t* cr, double x, double base, double s) {
  SetColor(cr, Rgb(0xE8DCC0));
  cairo_rectangle(cr, x, base - s * 0.6, s, s * 0.6);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x9A2E22));
  cairo_move_to(cr, x - s * 0.12, base - s * 0.58);
  cairo_line_to(cr, x + s * 0.5, base - s * 1.05);
  cairo_line_to(cr, x + s * 1.12, base - s * 0.58);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x5A4A40));
  cairo_rectangle(cr, x + s * 0.72, base - s * 1.05, s * 0.14, s * 0.3);
  cairo_fill(cr);
  for (int i = 0; i < 4; ++i) {
    SetColor(cr, Rgb(0xF4F0F0, 0.6 - i * 0.12));
    cairo_arc(cr, x + s * (0.8 + 0.1 * i), base - s * (1.15 + 0.14 * i), s * (0.07 + 0.03 * i), 0, 2 * kPi);
    cairo_fill(cr);
  }
  SetColor(cr, Rgb(0xFFD870));
  cairo_rectangle(cr, x + s * 0.14, base - s * 0.45, s * 0.24, s * 0.2);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x5A3A22));
  cairo_rectangle(cr, x + s * 0.6, base - s * 0.38, s * 0.2, s * 0.38);
  cairo_fill(cr);
}

// The lighthouse picture for a grid of 4 x 3 square pieces (a 4:3 canvas): every piece holds
// something that shows which way is up (the moon's horns, clouds with flat undersides, birds, the
// lantern and its flag, the half-set sun, a sail, an island's palm, the striped tower, waves, a
// buoy, the sun's track on the water, the cottage and the path up the cliff).
void PaintingFront(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
  cairo_save(cr);
  // Drawn on a 640 x 480 plan, stretched to the canvas.
  cairo_scale(cr, w / 640, h / 480);
  const double horizon = 300;
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
  AddStop(sky, 0, Rgb(0x1E2A6A));
  AddStop(sky, 0.45, Rgb(0x7A4A8A));
  AddStop(sky, 0.8, Rgb(0xF08A50));
  AddStop(sky, 1, Rgb(0xFFD27A));
  cairo_set_source(cr, sky);
  cairo_rectangle(cr, 0, 0, 640, horizon);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  // Piece (0, 0): the crescent moon and stars.
  SetColor(cr, Rgb(0xFFF2C0));
  cairo_arc(cr, 70, 62, 34, 0, 2 * kPi);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x1E2A6A));
  cairo_arc(cr, 86, 50, 30, 0, 2 * kPi);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xFFF6D0));
  const double stars[4][3] = {{28, 128, 7}, {132, 24, 6}, {122, 112, 5}, {200, 40, 5}};
  for (const auto& s : stars) {
    StarPath(cr, s[0], s[1], s[2], s[2] * 0.4, 5);
    cairo_fill(cr);
  }
  // Pieces (1, 0) and (2, 0): clouds and birds.
  Cloud(cr, 250, 90, 70, Rgb(0xF4D8E4, 0.9));
  Cloud(cr, 420, 132, 44, Rgb(0xF8C8B0, 0.9));
  Bird(cr, 222, 138, 16, Rgb(0x1A1A2A));
  Bird(cr, 262, 150, 12, Rgb(0x1A1A2A));
  Bird(cr, 380, 52, 26, Rgb(0x1A1A2A));
  // The lighthouse on the cliff, pieces (3, 0) and (3, 1); its beam across the sky.
  const double lx = 560, top = 128, foot = 312;
  cairo_move_to(cr, lx - 20, top + 10);
  cairo_line_to(cr, 300, top - 50);
  cairo_line_to(cr, 300, top + 70);
  cairo_close_path(cr);
  SetLinear(cr, lx, 0, 300, 0, Rgb(0xFFF6C8, 0.6), Rgb(0xFFF6C8, 0.0));
  cairo_fill(cr);
  for (int band = 0; band < 5; ++band) {
    const double y0 = top + (foot - top) * band / 5.0, y1 = top + (foot - top) * (band + 1) / 5.0;
    const double t0 = 16 + 10 * band / 5.0, t1 = 16 + 10 * (band + 1) / 5.0;
    const Color c = Rgb(band % 2 ? 0xF4F0E8 : 0xC8302E);
    SetLinear(cr, lx - t1, 0, lx + t1, 0, c, Shade(c, -0.45));
    cairo_move_to(cr, lx - t0, y0);
    cairo_line_to(cr, lx + t0, y0);
    cairo_line_to(cr, lx + t1, y1);
    cairo_line_to(cr, lx - t1, y1);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  SetColor(cr, Rgb(0x5A3A22));
  cairo_rectangle(cr, lx - 8, foot - 30, 16, 24);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x2A2A2A));
  cairo_rectangle(cr, lx - 26, top - 6, 52, 8);
  cairo_fill(cr);
  PaintGlow(cr, lx, top - 24, 40, Rgb(0xFFF6C0, 0.95));
  SetColor(cr, Rgb(0xFFF2B0));
  cairo_rectangle(cr, lx - 14, top - 40, 28, 34);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x2A2A2A));
  cairo_move_to(cr, lx - 22, top - 40);
  cairo_line_to(cr, lx, top - 70);
  cairo_line_to(cr, lx + 22, top - 40);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_rectangle(cr, lx - 1.5, top - 110, 3, 42);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x3A8AD8));
  cairo_move_to(cr, lx + 1.5, top - 110);
  cairo_line_to(cr, lx + 40, top - 100);
  cairo_line_to(cr, lx + 1.5, top - 88);
  cairo_close_path(cr);
  cairo_fill(cr);
  // The sea.
  SetLinear(cr, 0, horizon, 0, 480, Rgb(0x2E5A8A), Rgb(0x0E2040));
  cairo_rectangle(cr, 0, horizon, 640, 480 - horizon);
  cairo_fill(cr);
  // Piece (0, 1): the sun half set on the horizon, its rays above it; its track on the water below.
  SetColor(cr, Rgb(0xFFE9A8, 0.5));
  cairo_set_line_width(cr, 4);
  for (int i = 0; i < 7; ++i) {
    const double a = kPi + kPi * (i + 0.5) / 7;
    cairo_move_to(cr, 80 + 62 * std::cos(a), horizon + 62 * std::sin(a));
    cairo_line_to(cr, 80 + 92 * std::cos(a), horizon + 92 * std::sin(a));
  }
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, 640, horizon);
  cairo_clip(cr);
  SetColor(cr, Rgb(0xFFE9A8));
  cairo_arc(cr, 80, horizon, 50, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_restore(cr);
  for (int i = 0; i < 12; ++i) {
    SetColor(cr, Rgb(0xFFD27A, 0.75 - i * 0.05));
    const double half = 46 - i * 3.2;
    cairo_rectangle(cr, 80 - half, horizon + 8 + i * 13, 2 * half, 5);
    cairo_fill(cr);
  }
  // Piece (1, 1): a sailing boat on the horizon.
  SetColor(cr, Rgb(0x1A1A22));
  cairo_move_to(cr, 200, 296);
  cairo_line_to(cr, 290, 296);
  cairo_line_to(cr, 276, 316);
  cairo_line_to(cr, 214, 316);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_rectangle(cr, 243, 196, 4, 100);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xF4EEE0));
  cairo_move_to(cr, 249, 200);
  cairo_line_to(cr, 249, 290);
  cairo_line_to(cr, 300, 290);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xE8C23A));
  cairo_move_to(cr, 241, 214);
  cairo_line_to(cr, 241, 290);
  cairo_line_to(cr, 206, 290);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Piece (2, 1): an island on the horizon with its palm.
  SetColor(cr, Rgb(0x3A5A2E));
  cairo_move_to(cr, 340, horizon + 2);
  cairo_curve_to(cr, 360, 270, 440, 266, 470, horizon + 2);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x5A3A22));
  cairo_set_line_width(cr, 6);
  cairo_move_to(cr, 400, 278);
  cairo_curve_to(cr, 404, 250, 416, 228, 424, 212);
  cairo_stroke(cr);
  SetColor(cr, Rgb(0x2E6A2E));
  for (int i = 0; i < 5; ++i) {
    const double a = -kPi + i * kPi / 4;
    cairo_move_to(cr, 424, 212);
    cairo_curve_to(cr, 424 + 20 * std::cos(a - 0.3), 212 + 20 * std::sin(a - 0.3) - 6, 424 + 40 * std::cos(a),
                   212 + 40 * std::sin(a) + 8, 424 + 44 * std::cos(a), 212 + 44 * std::sin(a) + 14);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
  }
  // Pieces (0, 2) and (1, 2): waves, a buoy and a leaping fish.
  for (int row = 0; row < 6; ++row) {
    for (int i = 0; i < 8; ++i) {
      const double x = 30 + i * 42 + (row % 2) * 21, y = 350 + row * 22;
      if (x > 330) continue;
      SetColor(cr, Rgb(0xA8D0F0, 0.55));
      cairo_set_line_width(cr, 3);
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y + 8, 12, 1.15 * kPi, 1.85 * kPi);
      cairo_stroke(cr);
    }
  }
  SetColor(cr, Rgb(0xD8283A));
  cairo_move_to(cr, 146, 440);
  cairo_line_to(cr, 174, 440);
  cairo_line_to(cr, 160, 398);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xF4EEE0));
  cairo_rectangle(cr, 151, 420, 18, 6);
  cairo_fill(cr);
  PaintGlow(cr, 160, 394, 12, Rgb(0xFFF2A0, 0.9));
  SetColor(cr, Rgb(0xF2A43A));
  cairo_save(cr);
  cairo_translate(cr, 250, 400);
  cairo_rotate(cr, -0.5);
  EllipsePath(cr, 0, 0, 26, 11);
  cairo_fill(cr);
  cairo_move_to(cr, -22, 0);
  cairo_line_to(cr, -40, -12);
  cairo_line_to(cr, -40, 12);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x1A1A22));
  cairo_arc(cr, 16, -3, 3, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_restore(cr);
  SetColor(cr, Rgb(0xA8D0F0, 0.8));
  cairo_set_line_width(cr, 3);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 228, 444, 20, 1.1 * kPi, 1.9 * kPi);
  cairo_stroke(cr);
  // Pieces (2, 2) and (3, 2): the cliff, grass on its top, the path up to the lighthouse and the
  // keeper's cottage.
  SetColor(cr, Rgb(0x4A3428));
  cairo_move_to(cr, 350, 480);
  cairo_curve_to(cr, 380, 400, 420, 340, 480, 318);
  cairo_line_to(cr, 640, 306);
  cairo_line_to(cr, 640, 480);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0x6A4A36));
  for (int i = 0; i < 6; ++i) {
    const double x = 420 + i * 36, y = 380 + (i % 3) * 30;
    EllipsePath(cr, x, y, 16, 9);
    cairo_fill(cr);
  }
  SetColor(cr, Rgb(0x4E8A3A));
  cairo_move_to(cr, 470, 322);
  cairo_curve_to(cr, 520, 304, 580, 300, 640, 298);
  cairo_line_to(cr, 640, 314);
  cairo_line_to(cr, 478, 330);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColor(cr, Rgb(0xD8C8A0));
  cairo_set_line_width(cr, 5);
  cairo_move_to(cr, 372, 476);
  cairo_line_to(cr, 420, 446);
  cairo_line_to(cr, 394, 420);
  cairo_line_to(cr, 446, 388);
  cairo_line_to(cr, 428, 360);
  cairo_line_to(cr, 476, 334);
  cairo_stroke(cr);
  Cottage(cr, 540, 420, 70);
  SetColor(cr, Rgb(0x6AB84A));
  for (int i = 0; i < 7; ++i) {
    const double x = 530 + i * 14;
    cairo_move_to(cr, x, 440);
    cairo_line_to(cr, x + 4, 424);
    cairo_line_to(cr, x + 8, 440);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  SetColor(cr, Rgb(0x8A6A4A));
  cairo_set_line_width(cr, 3);
  for (int i = 0; i < 4; ++i) {
    cairo_move_to(cr, 520 + i * 30, 470);
    cairo_line_to(cr, 520 + i * 30, 448);
  }
  cairo_move_to(cr, 516, 456);
  cairo_line_to(cr, 614, 456);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// The back its pieces show when turned over: one emblem per piece of columns x rows.
void PaintingBack(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double w = dc.width, h = dc.height;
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
}

// The picture of the picture grid and the back that its pieces show when turned over.
void DrawPainting(DrawContext& dc) {
  const std::string style = dc.params.Text("style", "");
  if (style == "front") {
    PaintingFront(dc);
  } else if (style == "back") {
    PaintingBack(dc);
  } else {
    dc.Fail("style=" + style + " is neither front nor back");
  }
}

// ---- The sliding blocks ----

// One cell of a block: the block's glossy body clipped to the cell, its ends rounded only where
// the block ends (left, right, top, bottom), so that the cells of one block join into one piece.
void BlockCell(cairo_t* cr, double x, double y, double cw, double ch, bool left, bool right, bool up, bool down,
               const Color& c) {
  const double m = std::min(cw, ch) * 0.06, r = std::min(cw, ch) * 0.14;
  const double x0 = left ? x + m : x - 2 * r, x1 = right ? x + cw - m : x + cw + 2 * r;
  const double y0 = up ? y + m : y - 2 * r, y1 = down ? y + ch - m : y + ch + 2 * r;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, cw, ch);
  cairo_clip(cr);
  GlossyBox(cr, x0, y0, x1 - x0, y1 - y0, r, c);
  cairo_restore(cr);
}

// The pieces in a 4 x 4 atlas: the key block's left and right cells (red, a key across them), a
// wooden block lying along a row (left end, middle, right end), one standing in a column (top,
// middle, bottom), and a stone wall.
void DrawBlocks(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double cw = dc.width / 4, ch = dc.height / 4;
  const auto cell = [&](int k, double* x, double* y) {
    *x = (k % 4) * cw;
    *y = (k / 4) * ch;
  };
  double x, y;
  const Color key = Rgb(0xD83A2A), wood = Rgb(0xC8965E), stone = Rgb(0x7A7A84);
  cell(0, &x, &y);
  BlockCell(cr, x, y, cw, ch, true, false, true, true, key);
  cell(1, &x, &y);
  BlockCell(cr, x, y, cw, ch, false, true, true, true, key);
  // The key across the two cells: its bow on the left cell, its bit on the right one.
  for (int k = 0; k < 2; ++k) {
    cell(k, &x, &y);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, cw, ch);
    cairo_clip(cr);
    const double kx = k == 0 ? x + cw : x, cy = y + ch / 2, s = std::min(cw, ch);
    SetColor(cr, Rgb(0xFFE08A));
    cairo_set_line_width(cr, s * 0.09);
    cairo_new_sub_path(cr);
    cairo_arc(cr, kx - s * 0.55, cy, s * 0.2, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_rectangle(cr, kx - s * 0.36, cy - s * 0.05, s * 0.9, s * 0.1);
    cairo_rectangle(cr, kx + s * 0.3, cy, s * 0.08, s * 0.2);
    cairo_rectangle(cr, kx + s * 0.44, cy, s * 0.08, s * 0.16);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  const bool rows[3][2] = {{true, false}, {false, false}, {false, true}};
  for (int k = 0; k < 3; ++k) {
    cell(2 + k, &x, &y);
    BlockCell(cr, x, y, cw, ch, rows[k][0], rows[k][1], true, true, wood);
    cell(5 + k, &x, &y);
    BlockCell(cr, x, y, cw, ch, true, true, rows[k][0], rows[k][1], wood);
  }
  // The wood's grain runs along each block.
  for (int k = 2; k < 8; ++k) {
    cell(k, &x, &y);
    double ax = x, ay = y, bx = x + cw, by = y + ch;
    cairo_user_to_device(cr, &ax, &ay);
    cairo_user_to_device(cr, &bx, &by);
    const bool along = k < 5;
    ApplyGrain(cairo_get_target(cr), int(ax), int(ay), int(bx), int(by), 0.35, 2, along ? 8 : 1, along ? 1 : 8,
               uint32_t(along ? 2 : 3));
  }
  cell(8, &x, &y);
  BlockCell(cr, x, y, cw, ch, true, true, true, true, stone);
  for (int i = 0; i < 3; ++i) {
    SetColor(cr, Rgb(0x000000, 0.3));
    cairo_rectangle(cr, x + cw * 0.12, y + ch * (0.3 + 0.2 * i), cw * 0.76, ch * 0.03);
    cairo_fill(cr);
  }
}

// ---- The shooting gallery ----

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
  kinds->push_back({"stage", DrawStage});
  kinds->push_back({"gems", DrawGems});
  kinds->push_back({"board", DrawBoard});
  kinds->push_back({"painting", DrawPainting});
  kinds->push_back({"blocks", DrawBlocks});
  kinds->push_back({"target", DrawTarget});
}
