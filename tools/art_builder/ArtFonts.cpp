/*
 * Turns UTF-8 text into cairo path outlines through FreeType. AddText runs Layout twice, first
 * without a context to learn the advance width, then with one to add the glyphs from the aligned
 * start. Layout gets its face from Face, which opens the library and a font file on first use and
 * keeps them until the object is destroyed. The outline callbacks share an OutlineTarget that
 * carries the placement and the last point.
 */
#include "ArtFonts.h"

#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace {

const char* FileOf(const std::string& name) {
  if (name == "sans") return "DejaVuSans.ttf";
  if (name == "sans-bold") return "DejaVuSans-Bold.ttf";
  if (name == "serif") return "DejaVuSerif.ttf";
  if (name == "serif-bold") return "DejaVuSerif-Bold.ttf";
  return nullptr;
}

// The top bits of the first byte tell how many bytes follow: 0xC3 begins with 110, so one follows,
// and C3 A9 becomes 3 x 64 + 41 = 233. A stray following byte or a cut-off sequence fails, with
// the codes decoded so far left in out.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>* out) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= text.size()) return false;
    uint32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(text[i + size_t(k)]);
      if ((d >> 6) != 2) return false;
      code = (code << 6) | (d & 0x3F);
    }
    out->push_back(code);
    i += size_t(extra) + 1;
  }
  return true;
}

// Outline walker: FreeType's points are in 26.6 units, y up; the path gets pixels, y down.
struct OutlineTarget {
  cairo_t* cr;
  double x, y, scale;
  double lastX = 0, lastY = 0;
  double X(const FT_Vector* v) const { return x + v->x * scale; }
  double Y(const FT_Vector* v) const { return y - v->y * scale; }
};

int MoveTo(const FT_Vector* to, void* user) {
  OutlineTarget* t = static_cast<OutlineTarget*>(user);
  // Closes the contour before this one; on the first contour there is no current point, so this
  // does nothing.
  cairo_close_path(t->cr);
  cairo_move_to(t->cr, t->X(to), t->Y(to));
  t->lastX = t->X(to);
  t->lastY = t->Y(to);
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  OutlineTarget* t = static_cast<OutlineTarget*>(user);
  cairo_line_to(t->cr, t->X(to), t->Y(to));
  t->lastX = t->X(to);
  t->lastY = t->Y(to);
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  OutlineTarget* t = static_cast<OutlineTarget*>(user);
  const double cx = t->X(control), cy = t->Y(control), ex = t->X(to), ey = t->Y(to);
  // Cairo has no quadratic curve, so the cubic's control points lie two thirds of the way from
  // each end to the single control: 0, 3, 6 gives 2 and 4. The start is taken from lastX and
  // lastY, which is why the other callbacks update them too.
  cairo_curve_to(t->cr, t->lastX + 2.0 / 3.0 * (cx - t->lastX), t->lastY + 2.0 / 3.0 * (cy - t->lastY),
                 ex + 2.0 / 3.0 * (cx - ex), ey + 2.0 / 3.0 * (cy - ey), ex, ey);
  t->lastX = ex;
  t->lastY = ey;
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  OutlineTarget* t = static_cast<OutlineTarget*>(user);
  cairo_curve_to(t->cr, t->X(c1), t->Y(c1), t->X(c2), t->Y(c2), t->X(to), t->Y(to));
  t->lastX = t->X(to);
  t->lastY = t->Y(to);
  return 0;
}

}  // namespace

ArtFonts::ArtFonts(std::string folder) : m_folder(std::move(folder)) {}

ArtFonts::~ArtFonts() {
  // Faces go before the library, which would otherwise free them itself and leave these pointers
  // dangling.
  for (auto& f : m_faces) FT_Done_Face(static_cast<FT_Face>(f.second));
  if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

void* ArtFonts::Face(const std::string& name, std::string* error) {
  auto found = m_faces.find(name);
  if (found != m_faces.end()) return found->second;
  const char* file = FileOf(name);
  if (!file) {
    *error = "unknown font \"" + name + "\" (sans, sans-bold, serif, serif-bold)";
    return nullptr;
  }
  if (!m_library) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
      *error = "FreeType did not start";
      return nullptr;
    }
    m_library = library;
  }
  const std::string path = m_folder + "/" + file;
  FT_Face face = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(m_library), path.c_str(), 0, &face) != 0) {
    *error = "cannot read the font " + path;
    return nullptr;
  }
  // Stored only after a successful open, so a face that failed is tried again on the next call.
  m_faces[name] = face;
  return face;
}

bool ArtFonts::Layout(const std::string& faceName, double size, const std::string& text, cairo_t* cr, double x,
                      double y, double* width, std::string* error) {
  FT_Face face = static_cast<FT_Face>(Face(faceName, error));
  if (!face) return false;
  std::vector<uint32_t> codes;
  if (!DecodeUtf8(text, &codes)) {
    *error = "the text is not UTF-8";
    return false;
  }
  // Glyphs are loaded at the em size in font units, so no grid fitting takes place.
  const double scale = size / double(face->units_per_EM) / 64.0;
  // One font unit becomes one pixel, or 64 in 26.6 units. At size 32 with 2048 units to the em,
  // scale is 1/4096, and a point 1024 units out, 65536 here, lands at 16 pixels.
  FT_Set_Char_Size(face, 0, FT_F26Dot6(face->units_per_EM) * 64, 72, 72);
  const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  double pen = 0;
  FT_UInt previous = 0;
  for (uint32_t code : codes) {
    const FT_UInt glyph = FT_Get_Char_Index(face, code);
    // Index 0, the missing glyph, takes no part in kerning. Unscaled kerning comes in plain font
    // units, hence no division by 64.
    if (previous && glyph && FT_HAS_KERNING(face)) {
      FT_Vector kern;
      if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &kern) == 0) pen += kern.x * size / face->units_per_EM;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
      *error = "cannot load a glyph of \"" + text + "\"";
      return false;
    }
    if (cr && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      OutlineTarget target{cr, x + pen, y, scale};
      cairo_new_sub_path(cr);
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &target);
      cairo_close_path(cr);
    }
    pen += face->glyph->advance.x * scale;
    previous = glyph;
  }
  if (width) *width = pen;
  return true;
}

bool ArtFonts::Measure(const std::string& face, double size, const std::string& text, double* width,
                       std::string* error) {
  return Layout(face, size, text, nullptr, 0, 0, width, error);
}

bool ArtFonts::AddText(cairo_t* cr, const std::string& face, double size, const std::string& text, double x,
                       double y, double align, std::string* error) {
  double width = 0;
  // Measuring first means that bad text or an unreadable font adds nothing to the path.
  if (!Measure(face, size, text, &width, error)) return false;
  return Layout(face, size, text, cr, x - align * width, y, nullptr, error);
}
