// The button atlases of the dialogs, the toolbar and the mini-games, in the cell layouts the
// game reads them by, and the atlas of language flags.
#include <cmath>
#include <string>

#include "ArtDrawers.h"
#include "ArtPaint.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One cell of an atlas: a glossy disc in the colour with an icon, or nothing for an empty icon.
struct Cell {
  const char* icon;
  int rgb;
  bool dim;  // the second, inactive face
};

Color Desaturate(const Color& c, double t) {
  const double grey = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
  return Mix(c, Color{grey, grey, grey, c.a}, t);
}

void ButtonCell(cairo_t* cr, double cx, double cy, double half, const Cell& cell) {
  if (!cell.icon[0]) return;
  Color base = Rgb(cell.rgb);
  Color ink = Rgb(0xFFFDF4);
  if (cell.dim) {
    base = Shade(Desaturate(base, 0.8), -0.2);
    ink = Rgb(0xC8C8C8);
  }
  GlossyDisc(cr, cx, cy - half * 0.03, half * 0.84, base);
  PaintIcon(cr, cell.icon, cx, cy - half * 0.03, half * 0.46, ink);
}

void Grid(DrawContext& dc, int columns, int rows, const Cell* cells) {
  const double cw = dc.width / columns, ch = dc.height / rows;
  for (int k = 0; k < columns * rows; ++k) {
    const double cx = (k % columns + 0.5) * cw, cy = (k / columns + 0.5) * ch;
    ButtonCell(dc.cr, cx, cy, std::min(cw, ch) / 2, cells[k]);
  }
}

constexpr int kRed = 0xC8402E, kGreen = 0x3E9A3A, kBlue = 0x2F6DB5, kGold = 0xD99A22, kPurple = 0x7B4BB0,
              kTeal = 0x1F8C8C, kOrange = 0xDD7A1E, kSky = 0x3AA0D8;

void DrawButtons(DrawContext& dc) {
  const std::string set = dc.params.Text("set", "");
  if (set == "nav") {
    // 2 x 2: close, next, previous; the lower-right quarter is read as cells 10, 11 and 15 of a
    // 4 x 4 grid: the finished-story badge, retry, erase.
    const Cell big[4] = {{"close", kRed, false}, {"next", kGreen, false}, {"previous", kBlue, false}, {"", 0, false}};
    Grid(dc, 2, 2, big);
    const double cw = dc.width / 4;
    ButtonCell(dc.cr, 2.5 * cw, 2.5 * cw, cw / 2, {"trophy", kGold, false});
    ButtonCell(dc.cr, 3.5 * cw, 2.5 * cw, cw / 2, {"restart", kOrange, false});
    ButtonCell(dc.cr, 2.5 * cw, 3.5 * cw, cw / 2, {"lock", kTeal, false});
    ButtonCell(dc.cr, 3.5 * cw, 3.5 * cw, cw / 2, {"trash", kRed, false});
  } else if (set == "profiles") {
    const Cell cells[4] = {
        {"person", kBlue, false}, {"person", kGreen, false}, {"person", kPurple, false}, {"pencil", kOrange, false}};
    Grid(dc, 2, 2, cells);
  } else if (set == "modes") {
    const Cell cells[4] = {
        {"list", kTeal, false}, {"silhouette", kPurple, false}, {"quiz", kGold, false}, {"pause", kBlue, false}};
    Grid(dc, 2, 2, cells);
  } else if (set == "ingame") {
    // Top: objective, zoom; bottom: their inactive faces.
    const Cell cells[4] = {
        {"list", kTeal, false}, {"zoom", kBlue, false}, {"list", kTeal, true}, {"zoom_off", kBlue, true}};
    Grid(dc, 2, 2, cells);
  } else if (set == "games") {
    // Rows 0 and 1: swap, slide, rotate, flip (active, then the other face); rows 2 and 3:
    // restart, skip, -, solve (ready, then charging).
    const Cell cells[16] = {
        {"swap", kGreen, false},   {"slide", kGreen, false}, {"rotate", kGreen, false}, {"flip", kGreen, false},
        {"swap", kBlue, false},    {"slide", kBlue, false},  {"rotate", kBlue, false},  {"flip", kBlue, false},
        {"restart", kOrange, false}, {"skip", kPurple, false}, {"", 0, false},          {"solve", kGold, false},
        {"restart", kOrange, true},  {"skip", kPurple, true},  {"", 0, false},          {"solve", kGold, true}};
    Grid(dc, 4, 4, cells);
  } else if (set == "social") {
    const Cell cells[4] = {
        {"thumb", kBlue, false}, {"bubble", kSky, false}, {"globe", kTeal, false}, {"star", kGold, false}};
    Grid(dc, 2, 2, cells);
  } else if (set == "slider") {
    // One tick of the sliders: a gold bead the game greys past the value. A pale one would vanish
    // into the dialog's paper when lit and stand out only when greyed.
    cairo_t* cr = dc.cr;
    const double c = dc.width / 2;
    GlossyDisc(cr, c, c, c * 0.7, Rgb(kGold));
  } else {
    dc.Fail("set=" + set + " is none of nav profiles modes ingame games social slider");
  }
}

// ---- flags ----

void Band(cairo_t* cr, double x, double y, double w, double h, int rgb) {
  SetColor(cr, Rgb(rgb));
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// The flag of a language on the box (x, y, w, h), before the cloth shading.
void FlagBody(cairo_t* cr, int language, double x, double y, double w, double h) {
  switch (language) {
    case 0:  // en
      Band(cr, x, y, w, h, 0x1F3C88);
      for (int pass = 0; pass < 2; ++pass) {
        SetColor(cr, Rgb(pass ? 0xC8102E : 0xFFFFFF));
        const double t = pass ? 0.07 : 0.15;
        cairo_set_line_width(cr, h * t);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y + h);
        cairo_move_to(cr, x + w, y);
        cairo_line_to(cr, x, y + h);
        cairo_stroke(cr);
      }
      Band(cr, x + w * 0.4, y, w * 0.2, h, 0xFFFFFF);
      Band(cr, x, y + h * 0.36, w, h * 0.28, 0xFFFFFF);
      Band(cr, x + w * 0.44, y, w * 0.12, h, 0xC8102E);
      Band(cr, x, y + h * 0.42, w, h * 0.16, 0xC8102E);
      break;
    case 1:  // fr
      Band(cr, x, y, w / 3, h, 0x0055A4);
      Band(cr, x + w / 3, y, w / 3, h, 0xFFFFFF);
      Band(cr, x + 2 * w / 3, y, w / 3, h, 0xEF4135);
      break;
    case 2:  // es
      Band(cr, x, y, w, h, 0xC60B1E);
      Band(cr, x, y + h * 0.25, w, h * 0.5, 0xFFC400);
      break;
    case 3:  // de
      Band(cr, x, y, w, h / 3, 0x1A1A1A);
      Band(cr, x, y + h / 3, w, h / 3, 0xDD0000);
      Band(cr, x, y + 2 * h / 3, w, h / 3, 0xFFCE00);
      break;
    case 4:  // it
      Band(cr, x, y, w / 3, h, 0x009246);
      Band(cr, x + w / 3, y, w / 3, h, 0xFFFFFF);
      Band(cr, x + 2 * w / 3, y, w / 3, h, 0xCE2B37);
      break;
    case 5:  // jp
      Band(cr, x, y, w, h, 0xFFFFFF);
      SetColor(cr, Rgb(0xBC002D));
      cairo_arc(cr, x + w / 2, y + h / 2, h * 0.3, 0, 2 * kPi);
      cairo_fill(cr);
      break;
    case 6:  // ch
      Band(cr, x, y, w, h, 0xDE2910);
      SetColor(cr, Rgb(0xFFDE00));
      StarPath(cr, x + w * 0.17, y + h * 0.27, h * 0.16, h * 0.06, 5);
      cairo_fill(cr);
      for (int i = 0; i < 4; ++i) {
        const double a = -0.9 + i * 0.55;
        StarPath(cr, x + w * 0.17 + std::cos(a) * w * 0.17, y + h * 0.27 + std::sin(a) * h * 0.3, h * 0.055,
                 h * 0.022, 5, a);
        cairo_fill(cr);
      }
      break;
    case 7:  // ko
      Band(cr, x, y, w, h, 0xFFFFFF);
      SetColor(cr, Rgb(0xCD2E3A));
      cairo_arc(cr, x + w / 2, y + h / 2, h * 0.24, kPi, 2 * kPi);
      cairo_fill(cr);
      SetColor(cr, Rgb(0x0047A0));
      cairo_arc(cr, x + w / 2, y + h / 2, h * 0.24, 0, kPi);
      cairo_fill(cr);
      for (int corner = 0; corner < 4; ++corner) {
        const double cx = x + (corner % 2 ? 0.84 : 0.16) * w, cy = y + (corner / 2 ? 0.78 : 0.22) * h;
        SetColor(cr, Rgb(0x111111));
        for (int b = 0; b < 3; ++b) {
          cairo_save(cr);
          cairo_translate(cr, cx, cy);
          cairo_rotate(cr, (corner == 0 || corner == 3) ? -0.98 : 0.98);
          cairo_rectangle(cr, -w * 0.07, (b - 1) * h * 0.07 - h * 0.02, w * 0.14, h * 0.04);
          cairo_restore(cr);
          cairo_fill(cr);
        }
      }
      break;
    case 8:  // ru
      Band(cr, x, y, w, h / 3, 0xFFFFFF);
      Band(cr, x, y + h / 3, w, h / 3, 0x0039A6);
      Band(cr, x, y + 2 * h / 3, w, h / 3, 0xD52B1E);
      break;
    case 9:  // nl
      Band(cr, x, y, w, h / 3, 0xAE1C28);
      Band(cr, x, y + h / 3, w, h / 3, 0xFFFFFF);
      Band(cr, x, y + 2 * h / 3, w, h / 3, 0x21468B);
      break;
    case 10:  // pt
      Band(cr, x, y, w * 0.4, h, 0x046A38);
      Band(cr, x + w * 0.4, y, w * 0.6, h, 0xDA291C);
      SetColor(cr, Rgb(0xFFE900));
      cairo_arc(cr, x + w * 0.4, y + h / 2, h * 0.22, 0, 2 * kPi);
      cairo_fill(cr);
      SetColor(cr, Rgb(0xFFFFFF));
      RoundedRect(cr, x + w * 0.4 - h * 0.1, y + h * 0.38, h * 0.2, h * 0.24, h * 0.06);
      cairo_fill(cr);
      break;
    default:  // sv
      Band(cr, x, y, w, h, 0x006AA7);
      Band(cr, x + w * 0.3, y, w * 0.14, h, 0xFECC00);
      Band(cr, x, y + h * 0.41, w, h * 0.18, 0xFECC00);
      break;
  }
}

// Twelve flags in the cells 0-11 of a 4 x 4 atlas, in the languages' order (en, fr, es, de, it,
// jp, ch, ko, ru, nl, pt, sv), each a waving cloth on a rounded badge.
void DrawFlags(DrawContext& dc) {
  cairo_t* cr = dc.cr;
  const double cw = dc.width / 4, ch = dc.height / 4;
  for (int k = 0; k < 12; ++k) {
    const double x = (k % 4) * cw + cw * 0.1, y = (k / 4) * ch + ch * 0.2;
    const double w = cw * 0.8, h = ch * 0.56, r = ch * 0.08;
    PaintShadow(cr, [&](cairo_t* c) { RoundedRect(c, x, y, w, h, r); }, 0, ch * 0.03, ch * 0.04,
                Rgb(0x000000, 0.5));
    cairo_save(cr);
    RoundedRect(cr, x, y, w, h, r);
    cairo_clip(cr);
    FlagBody(cr, k, x, y, w, h);
    // Cloth: light and shade in soft vertical folds.
    cairo_pattern_t* folds = cairo_pattern_create_linear(x, 0, x + w, 0);
    for (int i = 0; i <= 6; ++i) {
      const double t = i / 6.0;
      AddStop(folds, t, (i % 2) ? Rgb(0x000000, 0.16) : Rgb(0xFFFFFF, 0.16));
    }
    cairo_set_source(cr, folds);
    cairo_paint(cr);
    cairo_pattern_destroy(folds);
    SetLinear(cr, 0, y, 0, y + h, Rgb(0xFFFFFF, 0.3), Rgb(0x000000, 0.15));
    cairo_paint(cr);
    cairo_restore(cr);
    SetColor(cr, Rgb(0x000000, 0.35));
    RoundedRect(cr, x, y, w, h, r);
    cairo_set_line_width(cr, ch * 0.02);
    cairo_stroke(cr);
  }
}

}  // namespace

void AddButtonKinds(std::vector<DrawKind>* kinds) {
  kinds->push_back({"buttons", DrawButtons});
  kinds->push_back({"flags", DrawFlags});
}
