/*
 * Turns picture lists into image files: each line is parsed, drawn with cairo on a canvas scaled
 * to the picture's pixels, encoded as PNG or JPEG and kept in memory as an output. A line of kind
 * "part" can yield three outputs, the picture, its silhouette and a pick mask, derived from one
 * outline so that they line up. Files are written after every line has been drawn and the names
 * checked for clashes, so a bad line stops the build before the first write. The optional contact
 * sheet is then painted from the same outputs. Failures return false with a message, most of them
 * led by the place of the line in its list.
 */
#include "ArtBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <locale>
#include <map>
#include <sstream>

#include "ArtDrawers.h"
#include "ArtPaint.h"
#include "ArtScenes.h"
#include "SourceText.h"

namespace {

// Changes ASCII letters alone, so the result doesn't depend on the locale.
std::string Lower(std::string s) {
  for (char& c : s) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return s;
}

// The tail must be given in lower case, since just the end of s is lowered: "A.PNG" ends with
// ".png", but nothing ends with ".PNG".
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && Lower(s.substr(s.size() - tail.size())) == tail;
}

// Every key of the line that no reader asked for, as an error.
bool CheckAllRead(const PictureLine& line, const ArtParams& params, std::string* error) {
  // A value that could not be read is reported ahead of unknown keys. Call this after the drawing,
  // because drawers read their own keys through the same params and a key not yet asked for would
  // count as unknown.
  if (params.Failed()) {
    *error = LineLead(line) + params.Error();
    return false;
  }
  std::vector<std::string> unread = params.Unread();
  if (unread.empty()) return true;
  *error = LineLead(line) + "the kind " + line.kind + " takes no key " + unread.front();
  return false;
}

// The minimum over a (2r + 1)-square around each pixel: the coverage shrunk by r pixels.
std::vector<uint8_t> Erode(const std::vector<uint8_t>& in, int w, int h, int r) {
  // The square is split into a pass along the rows and one down the columns, which gives the same
  // minimum for 2(2r + 1) reads a pixel instead of (2r + 1) squared.
  std::vector<uint8_t> across(in.size()), out(in.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t m = 255;
      for (int k = -r; k <= r; ++k) {
        const int xx = x + k;
        // Pixels outside the picture count as empty, so a shape that touches the border shrinks
        // away from it as well.
        m = std::min(m, (xx < 0 || xx >= w) ? uint8_t(0) : in[size_t(y) * size_t(w) + size_t(xx)]);
      }
      across[size_t(y) * size_t(w) + size_t(x)] = m;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t m = 255;
      for (int k = -r; k <= r; ++k) {
        const int yy = y + k;
        m = std::min(m, (yy < 0 || yy >= h) ? uint8_t(0) : across[size_t(yy) * size_t(w) + size_t(x)]);
      }
      out[size_t(y) * size_t(w) + size_t(x)] = m;
    }
  }
  return out;
}

// The caller owns the surface. Rows are copied one at a time because cairo may pad them to a
// stride wider than w, and the flush and mark_dirty calls must enclose direct writes to the
// pixels.
cairo_surface_t* AlphaSurface(const std::vector<uint8_t>& bytes, int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_surface_flush(s);
  const int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y) std::memcpy(data + size_t(y) * size_t(stride), &bytes[size_t(y) * size_t(w)], size_t(w));
  cairo_surface_mark_dirty(s);
  return s;
}

// A context over the surface whose user space is the canvas.
cairo_t* CanvasContext(cairo_surface_t* surface, int width, int height, int canvasW, int canvasH) {
  cairo_t* cr = cairo_create(surface);
  // A 256-pixel picture with a 512-unit canvas gets a scale of 0.5, so drawing code can work in
  // canvas units whatever the output size.
  cairo_scale(cr, double(width) / canvasW, double(height) / canvasH);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  return cr;
}

bool Encode(const PictureLine& line, const std::string& name, const Picture& picture, int quality, Bytes* bytes,
            std::string* error) {
  std::string reason;
  // The name's ending picks the format. Quality matters for JPEG alone, which is why the PNG
  // callers in DrawPart can pass 0.
  const bool ok = EndsWith(name, ".jpg") ? EncodeJpeg(picture, quality, bytes, &reason)
                                         : EncodePng(picture, bytes, &reason);
  if (!ok) *error = LineLead(line) + reason;
  return ok;
}

Picture MaskPicture(const std::vector<uint8_t>& coverage, int w, int h) {
  Picture p;
  p.width = w;
  p.height = h;
  p.rgba.resize(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < coverage.size(); ++i) {
    // Antialiased edges become hard black or white here, and alpha stays full so the mask shows as
    // an opaque picture.
    const uint8_t v = coverage[i] >= kMaskThreshold ? 255 : 0;
    p.rgba[i * 4] = p.rgba[i * 4 + 1] = p.rgba[i * 4 + 2] = v;
    p.rgba[i * 4 + 3] = 255;
  }
  return p;
}

// "a,b,..." as count numbers (C locale); false for anything else.
bool ParseNumbers(const std::string& text, size_t count, std::vector<double>* out) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  out->clear();
  std::string item;
  while (std::getline(in, item, ',')) {
    std::istringstream one(item);
    one.imbue(std::locale::classic());
    double v = 0;
    // After the number only white space may follow, so "3 " passes while "3px" and an empty item
    // fail.
    if (!(one >> v) || !(one >> std::ws).eof() || !std::isfinite(v)) return false;
    out->push_back(v);
  }
  return out->size() == count;
}

// The items of a comma-separated list.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) items.push_back(item);
  return items;
}

// Where a part of the scene lies in the room: its middle and its size in room units.
struct PartPlace {
  // Stays false without room=, and the other fields then keep their defaults. The names in behind
  // are filled in only for a part that has a place in the room.
  bool inRoom = false;
  double x = 0, y = 0, w = 0, h = 0;
  std::vector<std::string> behind;
};

// Turns a context whose user space is the part's canvas into the room's units.
void ToRoomUnits(cairo_t* cr, int pixelsW, int pixelsH, const PartPlace& place) {
  // The canvas matrix is dropped first, so this works on any context over the part's pixels. With
  // 64 pixels for a width of 2 around x = 5, the scale is 32 and room x 4 to 6 lands on pixels 0
  // to 64. The place needs a size above 0, which ReadPartPlace checks.
  cairo_identity_matrix(cr);
  cairo_scale(cr, pixelsW / place.w, pixelsH / place.h);
  cairo_translate(cr, -(place.x - place.w / 2), -(place.y - place.h / 2));
}

// The part's turn and scale about the middle of its canvas.
void FramePart(cairo_t* cr, int canvasW, int canvasH, double degrees, double zoom) {
  // Cairo applies these to a point in reverse order: the canvas middle moves to the origin, the
  // point is scaled and turned there, then moved back.
  cairo_translate(cr, canvasW / 2.0, canvasH / 2.0);
  cairo_rotate(cr, degrees * 3.14159265358979323846 / 180.0);
  cairo_scale(cr, zoom, zoom);
  cairo_translate(cr, -canvasW / 2.0, -canvasH / 2.0);
}

// Having neither key is valid and leaves the place untouched. Cover names are checked here, before
// DrawPart hands them to AddRoomCover.
bool ReadPartPlace(const PictureLine& line, ArtParams& params, PartPlace* place, std::string* error) {
  const std::string room = params.Text("room", "");
  const std::string behind = params.Text("behind", "");
  if (room.empty()) {
    if (behind.empty()) return true;
    *error = LineLead(line) + "behind= goes with room=<x>,<y>,<w>,<h>";
    return false;
  }
  std::vector<double> v;
  if (!ParseNumbers(room, 4, &v) || v[2] <= 0 || v[3] <= 0) {
    *error = LineLead(line) + "room=" + room + " is not <x>,<y>,<w>,<h> with a size above 0";
    return false;
  }
  place->inRoom = true;
  place->x = v[0], place->y = v[1], place->w = v[2], place->h = v[3];
  if (!behind.empty()) place->behind = SplitList(behind);
  for (const std::string& name : place->behind) {
    if (!KnowsRoomCover(name)) {
      *error = LineLead(line) + "behind=" + name + " is none of: " + RoomCoverNames();
      return false;
    }
  }
  return true;
}

bool DrawPart(const PictureLine& line, ArtParams& params, ArtFonts& fonts, int canvasW, int canvasH,
              std::vector<ArtOutput>* outputs, std::string* error) {
  const std::string shapeName = params.Text("shape", "");
  const PartShape* shape = FindPartShape(shapeName);
  const std::string silhouetteName = params.Text("silhouette", "");
  const std::string maskName = params.Text("mask", "");
  const Color silhouetteColor = params.Colour("silhouette_color", Rgb(0x2A3140));
  const double outlineStrength = params.Number("outline", 0.6);
  const double degrees = params.Number("rotate", 0);
  const double zoom = params.Number("zoom", 1);
  PartPlace place;
  if (!shape) {
    *error = LineLead(line) + "shape=\"" + shapeName + "\" is none of: " + PartShapeNames();
    return false;
  }
  // A picture alone (a collected part in a panel) has neither silhouette nor mask.
  const bool alone = silhouetteName.empty() && maskName.empty();
  if (!alone && (!IsSafeRelativeName(silhouetteName) || !IsSafeRelativeName(maskName))) {
    *error = LineLead(line) + "a part names its silhouette=<file.png> and mask=<file> together, or neither";
    return false;
  }
  if (!alone && !EndsWith(silhouetteName, ".png")) {
    *error = LineLead(line) + "the silhouette " + silhouetteName + " is not a .png";
    return false;
  }
  // Written as !(zoom > 0) so that a NaN is refused too. A zoom of 0 would give cairo a matrix it
  // cannot invert.
  if (!(zoom > 0) || !std::isfinite(degrees)) {
    *error = LineLead(line) + "zoom is above 0 and rotate a number of degrees";
    return false;
  }
  if (!ReadPartPlace(line, params, &place, error)) return false;
  const int w = line.width, h = line.height;

  // The checks that return early lie above this point, so they have no surfaces to free. From here
  // on failures are carried in ok until the surfaces are destroyed.
  cairo_surface_t* coverageSurface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* oc = CanvasContext(coverageSurface, w, h, canvasW, canvasH);
  // The outline gets the same turn and zoom as the painting further down. If the two differed, the
  // picture would be cut along the wrong edge.
  FramePart(oc, canvasW, canvasH, degrees, zoom);
  PartOutline outline(oc);
  shape->outline(outline, canvasW, canvasH);
  cairo_destroy(oc);
  const std::vector<uint8_t> coverage = CoverageFromSurface(coverageSurface);
  // What shows of the part: its outline less whatever of the room stands in front of it.
  cairo_surface_t* shownSurface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cutter = cairo_create(shownSurface);
  cairo_set_source_surface(cutter, coverageSurface, 0, 0);
  cairo_paint(cutter);
  // The names exist only if room= was given, so the sizes that ToRoomUnits divides by are above 0
  // here.
  if (!place.behind.empty()) {
    ToRoomUnits(cutter, w, h, place);
    for (const std::string& name : place.behind) AddRoomCover(cutter, name);
    // CLEAR erases what the path covers, and does so in proportion along its antialiased edge.
    cairo_set_operator(cutter, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cutter);
  }
  cairo_destroy(cutter);
  const std::vector<uint8_t> shown = CoverageFromSurface(shownSurface);

  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = CanvasContext(picture, w, h, canvasW, canvasH);
  // The base colour fills the whole surface before the turn and zoom, so corners that the framed
  // painting doesn't reach are not left empty. The cut at the end removes what lies outside the
  // outline.
  SetColor(cr, Rgb(shape->baseRgb));
  cairo_paint(cr);
  DrawContext dc{cr, double(canvasW), double(canvasH), params, fonts, ""};
  cairo_save(cr);
  FramePart(cr, canvasW, canvasH, degrees, zoom);
  shape->paint(dc);
  cairo_restore(cr);
  // A dark rim just inside the outline keeps the part readable on any background.
  const int rim = std::max(1, int(std::lround(std::min(w, h) / 96.0)));
  std::vector<uint8_t> edge = Erode(coverage, w, h, rim);
  // Full coverage less its shrunken copy leaves a band: 255 - 255 = 0 deep inside, 255 - 0 = 255
  // within rim pixels of the edge.
  for (size_t i = 0; i < edge.size(); ++i) edge[i] = uint8_t(coverage[i] - std::min(coverage[i], edge[i]));
  cairo_surface_t* edgeSurface = AlphaSurface(edge, w, h);
  // The edge surface is in pixels, so the canvas scale has to go before it is used as a mask.
  cairo_identity_matrix(cr);
  cairo_set_source_rgba(cr, 0.08, 0.06, 0.05, Clamp01(outlineStrength));
  cairo_mask_surface(cr, edgeSurface, 0, 0);
  // The room's light goes on after the rim so that it tints the rim too.
  if (place.inRoom) {
    cairo_save(cr);
    ToRoomUnits(cr, w, h, place);
    PaintRoomLight(cr);
    cairo_restore(cr);
  }
  cairo_identity_matrix(cr);
  // DEST_IN multiplies what has been painted by the mask's alpha, so it must come last to trim
  // base colour, painting, rim and light alike. It uses the shown area, whereas the rim came from
  // the full outline: a part cut off by a cover gets no dark line along that cut.
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_mask_surface(cr, shownSurface, 0, 0);
  cairo_destroy(cr);
  cairo_surface_destroy(edgeSurface);
  cairo_surface_destroy(shownSurface);

  cairo_surface_t* silhouette = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* sc = cairo_create(silhouette);
  SetLinear(sc, 0, 0, 0, h, Shade(silhouetteColor, 0.12), Shade(silhouetteColor, -0.2));
  // The silhouette takes the full outline, including any area that a cover hides in the picture
  // and the pick mask.
  cairo_mask_surface(sc, coverageSurface, 0, 0);
  cairo_destroy(sc);
  cairo_surface_destroy(coverageSurface);

  bool ok = dc.error.empty();
  if (!ok) *error = LineLead(line) + dc.error;
  // This has to wait until shape->paint has run, since the shape can read further keys through dc.
  if (ok) ok = CheckAllRead(line, params, error);
  ArtOutput main{line.file, ArtPlace::kPack, {}, PictureFromSurface(picture)};
  ArtOutput sil{silhouetteName, ArtPlace::kPack, {}, PictureFromSurface(silhouette)};
  // The mask's bytes come from EncodePickMask; its black and white picture is not encoded, but
  // serves the contact sheet.
  ArtOutput mask{maskName, ArtPlace::kMask, EncodePickMask(shown, w, h), MaskPicture(shown, w, h)};
  cairo_surface_destroy(picture);
  cairo_surface_destroy(silhouette);
  if (ok) ok = Encode(line, main.name, main.picture, 0, &main.bytes, error);
  if (ok && !alone) ok = Encode(line, sil.name, sil.picture, 0, &sil.bytes, error);
  // Nothing has been added to outputs yet, so a failed part doesn't leave a picture without its
  // companions.
  if (!ok) return false;
  outputs->push_back(std::move(main));
  if (alone) return true;
  outputs->push_back(std::move(sil));
  outputs->push_back(std::move(mask));
  return true;
}

}  // namespace

bool DrawPictureLine(const PictureLine& line, ArtFonts& fonts, std::vector<ArtOutput>* outputs, std::string* error) {
  const bool jpeg = EndsWith(line.file, ".jpg");
  if (!jpeg && !EndsWith(line.file, ".png")) {
    *error = LineLead(line) + line.file + " is neither a .png nor a .jpg";
    return false;
  }
  if (!jpeg && (!IsPowerOfTwo(line.width) || !IsPowerOfTwo(line.height))) {
    *error = LineLead(line) + "a .png texture needs power-of-two sides, not " + std::to_string(line.width) + "x" +
             std::to_string(line.height);
    return false;
  }
  ArtParams params(line);
  // The canvas starts out as the picture's own pixel size, which makes one canvas unit one pixel
  // unless canvas= sets another.
  int canvasW = line.width, canvasH = line.height;
  params.Size("canvas", &canvasW, &canvasH);
  const std::string placeText = params.Text("place", "pack");
  const int quality = params.Integer("quality", 90);
  if (placeText != "pack" && placeText != "data") {
    *error = LineLead(line) + "place=" + placeText + " is neither pack nor data";
    return false;
  }
  // Integer gives 90 when the key is absent, so Has is needed to tell a quality written on a .png
  // line from the default.
  if (quality < 1 || quality > 100 || (!jpeg && params.Has("quality"))) {
    *error = LineLead(line) + "quality (1 to 100) is a key of .jpg pictures";
    return false;
  }
  // A value that failed to parse stops the line here, before the canvas size is used as a divisor
  // in CanvasContext.
  if (params.Failed()) return CheckAllRead(line, params, error);
  // Parts branch off before the lookup of drawing kinds because they make several outputs and
  // encode them on their own.
  if (line.kind == "part") {
    if (jpeg || placeText != "pack") {
      *error = LineLead(line) + "a part is a .png of the pack";
      return false;
    }
    return DrawPart(line, params, fonts, canvasW, canvasH, outputs, error);
  }
  const DrawKind* kind = FindDrawKind(line.kind);
  if (!kind) {
    *error = LineLead(line) + "unknown kind " + line.kind + " (" + DrawKindNames() + ")";
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, line.width, line.height);
  cairo_t* cr = CanvasContext(surface, line.width, line.height, canvasW, canvasH);
  DrawContext dc{cr, double(canvasW), double(canvasH), params, fonts, ""};
  kind->draw(dc);
  // Cairo keeps the first error of a context and ignores later drawing, so one query covers the
  // whole drawing. It must be read before the context is destroyed.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  ArtOutput out{line.file, placeText == "data" ? ArtPlace::kData : ArtPlace::kPack, {}, PictureFromSurface(surface)};
  cairo_surface_destroy(surface);
  if (!dc.error.empty()) {
    *error = LineLead(line) + dc.error;
    return false;
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = LineLead(line) + "cairo: " + cairo_status_to_string(status);
    return false;
  }
  if (!CheckAllRead(line, params, error)) return false;
  if (!Encode(line, out.name, out.picture, quality, &out.bytes, error)) return false;
  outputs->push_back(std::move(out));
  return true;
}

namespace {

// The picture holds plain RGBA, but cairo's ARGB32 wants colour already multiplied by alpha. The
// added 127 rounds the division: 200 at alpha 128 becomes (25600 + 127) / 255 = 100. Writing whole
// 32-bit words suits either byte order. The caller destroys the surface.
cairo_surface_t* SurfaceFromPicture(const Picture& p) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
  cairo_surface_flush(image);
  const int stride = cairo_image_surface_get_stride(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  for (int y = 0; y < p.height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* q = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
      const uint32_t a = q[3];
      row[x] = (a << 24) | (((q[0] * a + 127) / 255) << 16) | (((q[1] * a + 127) / 255) << 8) | ((q[2] * a + 127) / 255);
    }
  }
  cairo_surface_mark_dirty(image);
  return image;
}

// Paints the picture stretched over the rectangle.
void PaintStretched(cairo_t* cr, const Picture& p, double x, double y, double w, double h) {
  // An empty picture or rectangle is skipped, which also keeps the scale below from dividing by 0.
  if (p.width <= 0 || p.height <= 0 || w <= 0 || h <= 0) return;
  cairo_surface_t* image = SurfaceFromPicture(p);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  // The padded source has no end, so without this clip the paint would spread over the rest of the
  // sheet.
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, w / p.width, h / p.height);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Repeats the border pixels outwards. Otherwise the filter would blend the edges with
  // transparency, and seams would show between stretched frame pieces.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
}

// Gives transparent areas a visible backdrop. Squares are 8 units wide, and those at the right and
// bottom are trimmed to stay inside the rectangle.
void Checkerboard(cairo_t* cr, double x0, double y0, double w, double h) {
  for (int cy = 0; cy * 8 < h; ++cy) {
    for (int cx = 0; cx * 8 < w; ++cx) {
      const double v = ((cx + cy) % 2) ? 0.42 : 0.55;
      cairo_set_source_rgb(cr, v, v, v);
      cairo_rectangle(cr, x0 + cx * 8, y0 + cy * 8, std::min(8.0, w - cx * 8), std::min(8.0, h - cy * 8));
      cairo_fill(cr);
    }
  }
}

// Text errors are dropped on purpose: a label that cannot be set should not fail the build.
void Label(cairo_t* cr, ArtFonts& fonts, const std::string& top, const std::string& bottom, double cx, double y) {
  std::string ignored;
  cairo_set_source_rgb(cr, 0.92, 0.92, 0.9);
  fonts.AddText(cr, "sans", 11, top, cx, y, 0.5, &ignored);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.65, 0.68, 0.72);
  fonts.AddText(cr, "sans", 10, bottom, cx, y + 13, 0.5, &ignored);
  cairo_fill(cr);
}

// The families of nine frame pieces ("<prefix>up_left.png" ... "<prefix>bottom_right.png").
std::vector<std::pair<std::string, std::vector<const Picture*>>> FrameFamilies(const std::vector<ArtOutput>& outputs) {
  // The order is row by row, and MakeContactSheet relies on it: piece k goes to column k % 3 and
  // row k / 3.
  static const char* const kPieces[9] = {"up_left", "up", "up_right", "left", "body",
                                         "right", "bottom_left", "bottom", "bottom_right"};
  std::map<std::string, const Picture*> byName;
  // These pointers refer into outputs, so the result is valid only while that vector stays
  // unchanged.
  for (const ArtOutput& o : outputs) byName[o.name] = &o.picture;
  std::vector<std::pair<std::string, std::vector<const Picture*>>> families;
  for (const ArtOutput& o : outputs) {
    const std::string tail = "up_left.png";
    // A name that is nothing but the tail has no prefix and starts no family. The match is
    // case-sensitive.
    if (o.name.size() <= tail.size() || o.name.compare(o.name.size() - tail.size(), tail.size(), tail) != 0) continue;
    const std::string prefix = o.name.substr(0, o.name.size() - tail.size());
    std::vector<const Picture*> pieces;
    for (const char* piece : kPieces) {
      auto found = byName.find(prefix + piece + ".png");
      if (found != byName.end()) pieces.push_back(found->second);
    }
    // A family with a piece missing is left out without an error, so the caller can index all
    // nine.
    if (pieces.size() == 9) families.emplace_back(prefix, pieces);
  }
  return families;
}

}  // namespace

Picture MakeContactSheet(const std::vector<ArtOutput>& outputs, ArtFonts& fonts) {
  constexpr int kCell = 200, kThumb = 176, kLabel = 34, kColumns = 10;
  const auto families = FrameFamilies(outputs);
  const int count = int(outputs.size());
  // Rounds up: 23 outputs take 3 rows. At least one row is kept so that the sheet has a height
  // even without outputs.
  const int rows = std::max(1, (count + kColumns - 1) / kColumns);
  // The frames, laid out as the game stretches them, two cells wide each.
  const int frameRows = int((families.size() + kColumns / 2 - 1) / (kColumns / 2));
  const int sheetW = kColumns * kCell, sheetH = (rows + frameRows) * (kCell + kLabel);
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheetW, sheetH);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.16, 0.17, 0.2);
  cairo_paint(cr);
  for (int i = 0; i < count; ++i) {
    const ArtOutput& o = outputs[size_t(i)];
    const double x0 = (i % kColumns) * kCell + (kCell - kThumb) / 2.0;
    const double y0 = (i / kColumns) * (kCell + kLabel) + (kCell - kThumb) / 2.0;
    Checkerboard(cr, x0, y0, kThumb, kThumb);
    const Picture& p = o.picture;
    if (p.width > 0 && p.height > 0) {
      // The smaller ratio fits the picture whole and keeps its shape: 256 x 128 is drawn at 0.6875
      // as 176 x 88, centred 44 below the top of the thumbnail. Small pictures are enlarged by the
      // same rule.
      const double scale = std::min(double(kThumb) / p.width, double(kThumb) / p.height);
      PaintStretched(cr, p, x0 + (kThumb - p.width * scale) / 2, y0 + (kThumb - p.height * scale) / 2,
                     p.width * scale, p.height * scale);
    }
    Label(cr, fonts, o.name, std::to_string(p.width) + " x " + std::to_string(p.height), x0 + kThumb / 2.0,
          y0 + kThumb + 16);
  }
  for (size_t f = 0; f < families.size(); ++f) {
    const double x0 = (f % (kColumns / 2)) * 2 * kCell + (kCell - kThumb) / 2.0;
    const double y0 = (rows + int(f / (kColumns / 2))) * (kCell + kLabel) + (kCell - kThumb) / 2.0;
    const double w = 2 * kCell - (kCell - kThumb), h = kThumb;
    Checkerboard(cr, x0, y0, w, h);
    const std::vector<const Picture*>& piece = families[f].second;
    const double n = 32;  // the corner size on the sheet
    // Four edges each way bound the nine areas. Corners keep 32 x 32 and the rest stretches: with
    // w = 376 and h = 176, piece 5 on the right is 32 wide and 112 tall.
    const double xs[4] = {x0, x0 + n, x0 + w - n, x0 + w}, ys[4] = {y0, y0 + n, y0 + h - n, y0 + h};
    for (int k = 0; k < 9; ++k)
      PaintStretched(cr, *piece[size_t(k)], xs[k % 3], ys[k / 3], xs[k % 3 + 1] - xs[k % 3], ys[k / 3 + 1] - ys[k / 3]);
    Label(cr, fonts, families[f].first + "*.png", "the nine pieces as the game stretches them", x0 + w / 2,
          y0 + h + 16);
  }
  cairo_destroy(cr);
  Picture result = PictureFromSurface(sheet);
  cairo_surface_destroy(sheet);
  return result;
}

bool BuildArt(const std::vector<std::string>& listFiles, const ArtOptions& options, std::string* error) {
  // The lines of the list files are gathered in one vector, so name clashes between lists are
  // found as well.
  std::vector<PictureLine> lines;
  for (const std::string& file : listFiles) {
    Bytes bytes;
    if (!ReadWholeFile(file, &bytes, error)) return false;
    if (!ParsePictureList(std::string(bytes.begin(), bytes.end()), file, &lines, error)) return false;
  }
  ArtFonts fonts(options.fontFolder);
  std::vector<ArtOutput> outputs;
  // Lower case makes "A.png" and "a.png" clash, as they would overwrite each other on a file
  // system that ignores case. The place is not part of the key, so one name cannot be used in both
  // the pack and the data folder.
  std::map<std::string, std::string> seen;  // lower-case name -> where it was made
  for (const PictureLine& line : lines) {
    // A line can add more than one output, so the check below runs over everything added since
    // this mark.
    const size_t first = outputs.size();
    if (!DrawPictureLine(line, fonts, &outputs, error)) return false;
    for (size_t i = first; i < outputs.size(); ++i) {
      const std::string key = Lower(outputs[i].name);
      auto found = seen.find(key);
      if (found != seen.end()) {
        *error = LineLead(line) + outputs[i].name + " is already made at " + found->second;
        return false;
      }
      seen[key] = line.source + " line " + std::to_string(line.line);
    }
  }
  namespace fs = std::filesystem;
  // Writing starts once the whole list has been drawn. An error in this loop leaves the files
  // written before it in place.
  for (const ArtOutput& o : outputs) {
    const std::string folder = o.place == ArtPlace::kData ? options.dataFolder : options.outputFolder;
    const fs::path path = fs::path(folder) / o.name;
    std::error_code ec;
    // A folder that already exists is not an error here, so repeated builds pass.
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
      *error = "cannot create " + path.parent_path().string() + ": " + ec.message();
      return false;
    }
    if (!WriteFileReplacing(path.string(), o.bytes, error)) return false;
  }
  // The sheet comes last and is built only if a path was given. If it fails, the build reports
  // failure although the pictures are already on disk.
  if (!options.contactSheet.empty()) {
    Bytes png;
    if (!EncodePng(MakeContactSheet(outputs, fonts), &png, error)) return false;
    if (!WriteFileReplacing(options.contactSheet, png, error)) return false;
  }
  return true;
}
