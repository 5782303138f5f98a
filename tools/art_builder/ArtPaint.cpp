/*
 * Supplies cairo drawings with paths, gradients, soft shadows, noise and ready-made glossy shapes
 * and icons. The path helpers only append to the current path, so a caller can join several shapes
 * and fill them at once; the direction of a shape then decides whether it adds to the others or
 * cuts a hole. The painting functions set their own source, fill and leave the path empty.
 * PaintShadow calls back for a path and blurs it, and the glossy shapes and icons lay their
 * colours over its result. Noise depends on position and seed alone, so a drawing comes out the
 * same each time.
 */
#include "ArtPaint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Mixes a lattice point and a seed into 32 scrambled bits. The casts make negative coordinates
// wrap in a defined way, and unsigned overflow in the products is intended. Changing a constant
// here changes the look of everything drawn with noise.
uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// The low 24 bits of the hash scaled to 0..1, both ends included.
double Lattice(int x, int y, uint32_t seed) { return (Hash(x, y, seed) & 0xFFFFFF) / double(0xFFFFFF); }

// Keeps 0 and 1 where they are but flattens the slope there (0.25 becomes 0.156), so that noise
// passes from one lattice cell to the next without a visible crease.
double Smooth(double t) { return t * t * (3 - 2 * t); }

// Three box passes over count bytes lying step apart, radius r.
void BoxBlurLine(uint8_t* data, int count, size_t step, int r, std::vector<int>& scratch) {
  scratch.assign(size_t(count), 0);
  const int window = 2 * r + 1;
  for (int pass = 0; pass < 3; ++pass) {
    // Each pass averages a copy, because data is overwritten while later positions still need the
    // old values.
    for (int i = 0; i < count; ++i) scratch[size_t(i)] = data[size_t(i) * step];
    long sum = 0;
    // Positions beyond either end repeat the end byte, so the window holds 2r + 1 values
    // everywhere and the divisor never changes.
    for (int i = -r; i <= r; ++i) sum += scratch[size_t(std::clamp(i, 0, count - 1))];
    for (int i = 0; i < count; ++i) {
      data[size_t(i) * step] = uint8_t((sum + window / 2) / window);
      // Moves the window one step by adding the byte that enters and taking off the one that
      // leaves, so the cost does not grow with r. With r = 1, one pass turns 0 0 90 0 0 into 0 30
      // 30 30 0.
      sum += scratch[size_t(std::clamp(i + r + 1, 0, count - 1))] - scratch[size_t(std::clamp(i - r, 0, count - 1))];
    }
  }
}

// Blurs the rows, then the columns of that result, which together spread the coverage in both
// directions. A radius below 1 leaves the surface as it is. The flush before and the mark after
// are needed because the bytes are changed behind cairo's back.
void BlurAlpha(cairo_surface_t* a8, int r) {
  if (r < 1) return;
  cairo_surface_flush(a8);
  const int w = cairo_image_surface_get_width(a8);
  const int h = cairo_image_surface_get_height(a8);
  const int stride = cairo_image_surface_get_stride(a8);
  uint8_t* data = cairo_image_surface_get_data(a8);
  std::vector<int> scratch;
  for (int y = 0; y < h; ++y) BoxBlurLine(data + size_t(y) * size_t(stride), w, 1, r, scratch);
  for (int x = 0; x < w; ++x) BoxBlurLine(data + x, h, size_t(stride), r, scratch);
  cairo_surface_mark_dirty(a8);
}

// A thick arrow from the left to the point at the right of the box of half-size s.
void ArrowShape(cairo_t* cr, double cx, double cy, double s, double dir) {
  // Corners in units of s for an arrow pointing right. A dir of -1 mirrors them about cx, which
  // points the arrow left and also reverses the direction of its outline.
  const double pts[7][2] = {{-0.75, -0.22}, {0.05, -0.22}, {0.05, -0.58}, {0.8, 0.0},
                            {0.05, 0.58},   {0.05, 0.22},  {-0.75, 0.22}};
  cairo_move_to(cr, cx + dir * pts[0][0] * s, cy + pts[0][1] * s);
  for (int i = 1; i < 7; ++i) cairo_line_to(cr, cx + dir * pts[i][0] * s, cy + pts[i][1] * s);
  cairo_close_path(cr);
}

// A ring sector from angle a0 to a1 (clockwise on screen), radii r0 < r1, with an arrow head
// at a1 when head is set.
void ArcArrow(cairo_t* cr, double cx, double cy, double r0, double r1, double a0, double a1, bool head) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r1, a0, a1);
  if (head) {
    // The head's corners stand out 1.1 ring widths beyond both edges, and its tip lies 0.55
    // radians past a1 on the middle radius. For radii 0.45 and 0.75 the corners are at 1.08 and
    // 0.12 and the tip at 0.6.
    const double mid = (r0 + r1) / 2, wing = (r1 - r0) * 1.1;
    const double ex = std::cos(a1), ey = std::sin(a1);
    cairo_line_to(cr, cx + ex * (r1 + wing), cy + ey * (r1 + wing));
    const double tip = a1 + 0.55;
    cairo_line_to(cr, cx + std::cos(tip) * mid, cy + std::sin(tip) * mid);
    cairo_line_to(cr, cx + ex * (r0 - wing), cy + ey * (r0 - wing));
  }
  // Running the inner arc backwards closes the band; cairo joins it to the current point with a
  // straight line, which makes the blunt end when there is no head.
  cairo_arc_negative(cr, cx, cy, r0, a1, a0);
  cairo_close_path(cr);
}

void Rect(cairo_t* cr, double x, double y, double w, double h) { cairo_rectangle(cr, x, y, w, h); }

// With hole set the circle runs the other way round. Under cairo's default winding rule it then
// cancels a clockwise shape around it, so it cuts a hole only where such a shape lies in the same
// path.
void Circle(cairo_t* cr, double cx, double cy, double r, bool hole = false) {
  cairo_new_sub_path(cr);
  if (hole)
    cairo_arc_negative(cr, cx, cy, r, 2 * kPi, 0);
  else
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

// A rectangle turned by angle about its centre (a thick line from its middle).
void Bar(cairo_t* cr, double cx, double cy, double length, double thick, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double hx = length / 2, hy = thick / 2;
  // The corners run clockwise on screen at any angle, so crossing bars in one path add up and stay
  // filled. With y pointing down, a positive angle turns the bar clockwise.
  const double px[4] = {-hx, hx, hx, -hx}, py[4] = {-hy, -hy, hy, hy};
  cairo_move_to(cr, cx + px[0] * c - py[0] * s, cy + px[0] * s + py[0] * c);
  for (int i = 1; i < 4; ++i) cairo_line_to(cr, cx + px[i] * c - py[i] * s, cy + px[i] * s + py[i] * c);
  cairo_close_path(cr);
}

}  // namespace

// The state itself only moves on by a fixed step, and the shifts and products scramble a copy of
// it. The sequence therefore depends on the starting state alone, and one call more or less shifts
// the values that follow.
uint64_t ArtRandom::Next() {
  uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits, as many as a double holds exactly, make a fraction from 0 to just below 1. A
// fraction of 0.25 between 2 and 6 gives 3.
double ArtRandom::Uniform(double lo, double hi) { return lo + (hi - lo) * double(Next() >> 11) / double(1ull << 53); }

double ValueNoise(double x, double y, uint32_t seed) {
  // floor rather than a plain cast keeps the cells even across zero: x = -0.25 falls in cell -1
  // with the fraction 0.75, where a cast would give cell 0.
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const double tx = Smooth(x - fx), ty = Smooth(y - fy);
  const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
  const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
  // Blends the four corners of the cell first along x, then along y. As the corners lie in 0..1,
  // so does the result.
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Sums layers of ever finer and weaker noise and divides by the summed weights, 1 + 0.5 + 0.25 =
// 1.75 for three, which keeps the result in 0..1. At least one octave is required, since with none
// the division would be 0 by 0.
double FractalNoise(double x, double y, int octaves, uint32_t seed) {
  double sum = 0, amplitude = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(x, y, seed + uint32_t(i) * 101u) * amplitude;
    total += amplitude;
    amplitude *= 0.5;
    // A factor slightly off 2 keeps the lattice lines of the layers from falling on each other,
    // and the seed step above gives each layer values of its own.
    x *= 2.03;
    y *= 2.03;
  }
  return sum / total;
}

void SetColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void AddStop(cairo_pattern_t* pattern, double offset, const Color& c) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a);
}

void SetLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const Color& c0, const Color& c1) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  AddStop(p, 0, c0);
  AddStop(p, 1, c1);
  cairo_set_source(cr, p);
  // The context holds its own reference to the pattern, so only this function's reference is
  // dropped here. Beyond the two end points the end colours simply carry on.
  cairo_pattern_destroy(p);
}

void SetRadial(cairo_t* cr, double cx, double cy, double r, const Color& c0, const Color& c1) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  AddStop(p, 0, c0);
  AddStop(p, 1, c1);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

// A dark edge, a bright band at 30 percent, the plain colour just past the middle and a darker far
// edge read as light on a rounded metal surface. The points give the direction across the shape.
void SetMetal(cairo_t* cr, double x0, double y0, double x1, double y1, const Color& c) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  AddStop(p, 0, Shade(c, -0.35));
  AddStop(p, 0.3, Shade(c, 0.45));
  AddStop(p, 0.55, c);
  AddStop(p, 1, Shade(c, -0.5));
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side, so the corner arcs cannot overlap: a 40 x 10 box
  // asked for radius 8 gets 5 and has round ends. The straight sides come from cairo joining one
  // arc to the next.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double angle) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    const double r = (i % 2) ? inner : outer;
    // Outer and inner corners alternate at equal angles; five points give ten corners 36 degrees
    // apart. The quarter turn taken off puts the first point straight up when angle is 0.
    const double a = angle + kPi * i / points - kPi / 2;
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  // A zero radius would make the scaled matrix impossible to invert and put the context into a
  // lasting error state, so nothing is added.
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  // Restoring the matrix does not move the path, which already holds transformed points. A later
  // stroke therefore keeps an even line width instead of the stretched one.
  cairo_restore(cr);
}

// Fades from the colour in the middle through 55 percent of its alpha at about a third of the
// radius to nothing at the rim. The rim keeps the colour and loses only alpha, so no dark edge
// appears. The current path must be empty, because the disc is added to it before the fill.
void PaintGlow(cairo_t* cr, double cx, double cy, double r, const Color& c) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  AddStop(p, 0, c);
  AddStop(p, 0.35, WithAlpha(c, c.a * 0.55));
  AddStop(p, 1, WithAlpha(c, 0));
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void PaintShadow(cairo_t* cr, const std::function<void(cairo_t*)>& path, double dx, double dy, double radius,
                 const Color& c) {
  // The shadow is made in a surface just large enough for the blurred path.
  double ux = radius, uy = 0;
  // Blurring works in pixels, so the radius is converted with the context's scale. Half of it
  // becomes the box radius: 8 units at scale 2 are 16 pixels, giving a blur of 8.
  cairo_user_to_device_distance(cr, &ux, &uy);
  const int blur = int(std::lround(std::hypot(ux, uy) / 2));
  cairo_save(cr);
  // The caller's current path is lost here, as cairo_save does not keep it. Callers have to build
  // their own path after the shadow.
  cairo_new_path(cr);
  cairo_translate(cr, dx, dy);
  // The callback runs here for its size and again below for the real drawing, so it must add the
  // same path both times and leave the fill to this function.
  path(cr);
  double x0, y0, x1, y1;
  cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
  cairo_new_path(cr);
  // The extents are in user space, so all four corners are converted; under a rotation two
  // opposite ones would not bound the shape in pixels.
  const double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  double left = 1e30, top = 1e30, right = -1e30, bottom = -1e30;
  for (int i = 0; i < 4; ++i) {
    double x = xs[i], y = ys[i];
    cairo_user_to_device(cr, &x, &y);
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  cairo_matrix_t matrix;
  // Taken before the restore, so that it still contains the shadow's offset.
  cairo_get_matrix(cr, &matrix);
  cairo_restore(cr);
  if (right <= left || bottom <= top) return;
  // Three box passes carry coverage up to 3 x blur pixels outwards, and two more leave room for
  // soft edges. A blur of 8 needs 26 pixels on each side, otherwise the shadow would end in a
  // straight cut.
  const int margin = 3 * blur + 2;
  const int ox = int(std::floor(left)) - margin, oy = int(std::floor(top)) - margin;
  const int w = int(std::ceil(right)) + margin - ox, h = int(std::ceil(bottom)) + margin - oy;
  cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* m = cairo_create(a8);
  // The order matters: points pass through the drawing's matrix first and are then moved so that
  // pixel (ox, oy) becomes the corner of the small surface.
  cairo_translate(m, -ox, -oy);
  cairo_transform(m, &matrix);
  path(m);
  cairo_set_source_rgba(m, 0, 0, 0, 1);
  cairo_fill(m);
  cairo_destroy(m);
  BlurAlpha(a8, blur);
  cairo_save(cr);
  // The mask is already in device pixels, so the drawing's scale must not be applied to it a
  // second time. The clip of the context still holds.
  cairo_identity_matrix(cr);
  SetColor(cr, c);
  cairo_mask_surface(cr, a8, ox, oy);
  cairo_restore(cr);
  cairo_surface_destroy(a8);
}

// Varies the brightness of the pixels in a box given in pixels, which is first cut to the surface.
// The noise is sampled at surface coordinates, so neighbouring boxes with the same settings join
// without a seam. A larger stretch draws the pattern out along that axis, as for wood. The surface
// must hold 32-bit ARGB words, and feature and the stretches must not be 0.
void ApplyGrain(cairo_surface_t* surface, int x0, int y0, int x1, int y1, double amount, double feature,
                double stretchX, double stretchY, uint32_t seed) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w);
  y1 = std::min(y1, h);
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = x0; x < x1; ++x) {
      const double n = FractalNoise(x / (feature * stretchX), y / (feature * stretchY), 3, seed);
      // The middle of the noise leaves a pixel alone: an amount of 0.2 scales it by 0.9 to 1.1.
      const double f = 1 + amount * (n - 0.5);
      const uint32_t v = row[x];
      const uint32_t a = v >> 24;
      uint32_t out = a << 24;
      for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        double c = ((v >> shift) & 0xFF) * f;
        // A premultiplied colour may not exceed its alpha. At alpha 100, a channel of 98 scaled by
        // 1.1 would be 107.8 and is held at 100; a fully transparent pixel stays 0.
        c = std::min(std::max(c, 0.0), double(a));
        out |= uint32_t(std::lround(c)) << shift;
      }
      row[x] = out;
    }
  }
  cairo_surface_mark_dirty(surface);
}

// Converts the box and the grain size from user units to pixels for ApplyGrain. Only two opposite
// corners are converted, so the context must not be rotated or mirrored. The pixels of the target
// are changed directly, which means that the clip of the context has no effect and that the grain
// must come after the drawing it is meant for.
void GrainArea(cairo_t* cr, double x0, double y0, double x1, double y1, double amount, double feature,
               double stretchX, double stretchY, uint32_t seed) {
  double ax = x0, ay = y0, bx = x1, by = y1;
  cairo_user_to_device(cr, &ax, &ay);
  cairo_user_to_device(cr, &bx, &by);
  double f = feature, ignored = 0;
  cairo_user_to_device_distance(cr, &f, &ignored);
  // Rounding outwards includes the pixels that the box covers in part, and the lower limit of half
  // a pixel keeps the division by the grain size away from 0.
  ApplyGrain(cairo_get_target(cr), int(std::floor(ax)), int(std::floor(ay)), int(std::ceil(bx)), int(std::ceil(by)),
             amount, std::max(f, 0.5), stretchX, stretchY, seed);
}

void GlossyDisc(cairo_t* cr, double cx, double cy, double r, const Color& base) {
  PaintShadow(cr, [&](cairo_t* c) { Circle(c, cx, cy, r); }, r * 0.04, r * 0.1, r * 0.12, Rgb(0x000000, 0.45));
  // Rim: a darker ring lit from above.
  SetLinear(cr, cx, cy - r, cx, cy + r, Shade(base, 0.35), Shade(base, -0.55));
  Circle(cr, cx, cy, r);
  cairo_fill(cr);
  // The bright centre sits up and to the left of the disc's middle, as if lit from there. The body
  // stops at 0.88 r, so the rim painted before it stays visible around it.
  cairo_pattern_t* body = cairo_pattern_create_radial(cx - r * 0.25, cy - r * 0.35, r * 0.1, cx, cy, r * 0.9);
  AddStop(body, 0, Shade(base, 0.35));
  AddStop(body, 0.6, base);
  AddStop(body, 1, Shade(base, -0.35));
  cairo_set_source(cr, body);
  Circle(cr, cx, cy, r * 0.88);
  cairo_fill(cr);
  cairo_pattern_destroy(body);
  // Highlight cap over the upper half.
  SetLinear(cr, cx, cy - r * 0.85, cx, cy, Rgb(0xFFFFFF, 0.6), Rgb(0xFFFFFF, 0.0));
  // The ellipse ends at 0.02 r above the middle, just where the white has faded out, so its lower
  // edge does not show.
  EllipsePath(cr, cx, cy - r * 0.42, r * 0.66, r * 0.4);
  cairo_fill(cr);
}

void GlossyBox(cairo_t* cr, double x, double y, double w, double h, double radius, const Color& base) {
  const double m = std::min(w, h);
  PaintShadow(cr, [&](cairo_t* c) { RoundedRect(c, x, y, w, h, radius); }, m * 0.02, m * 0.06, m * 0.08,
              Rgb(0x000000, 0.45));
  SetLinear(cr, x, y, x, y + h, Shade(base, 0.35), Shade(base, -0.55));
  RoundedRect(cr, x, y, w, h, radius);
  cairo_fill(cr);
  // All insets follow the shorter side. A 100 x 50 box with radius 10 gets an inset of 3, so the
  // face is 94 x 44 with radius 7; taking the inset off the radius as well keeps the border
  // equally thick round the corners.
  const double inset = m * 0.06;
  SetLinear(cr, x, y + inset, x, y + h - inset, Shade(base, 0.25), Shade(base, -0.25));
  RoundedRect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::max(radius - inset, 0.0));
  cairo_fill(cr);
  SetLinear(cr, x, y + inset, x, y + h * 0.5, Rgb(0xFFFFFF, 0.5), Rgb(0xFFFFFF, 0.0));
  // The gloss ends slightly above half the height, before its gradient reaches full transparency
  // there.
  RoundedRect(cr, x + inset * 1.6, y + inset * 1.3, w - 3.2 * inset, h * 0.42, std::max(radius - inset * 1.5, 0.0));
  cairo_fill(cr);
}

// Has to be kept in step with the branches of IconPath by hand, as nothing links the two. The
// blank at the end of the first literal separates "slide" from "rotate".
const char* IconNames() {
  return "close next previous check play pause zoom zoom_off list silhouette quiz restart skip solve swap slide "
         "rotate flip pencil trash trophy globe thumb bubble person star lock gear music sound";
}

// Appends the icon to the current path without painting, with s as half its size. Shapes that run
// clockwise on screen merge where they overlap, and those running the other way cut holes, so the
// path needs one fill with the default winding rule. An unknown name adds nothing and returns
// false.
bool IconPath(cairo_t* cr, const std::string& name, double cx, double cy, double s) {
  if (name == "close") {
    Bar(cr, cx, cy, 1.7 * s, 0.42 * s, kPi / 4);
    Bar(cr, cx, cy, 1.7 * s, 0.42 * s, -kPi / 4);
  } else if (name == "next") {
    ArrowShape(cr, cx, cy, s, 1);
  } else if (name == "previous") {
    ArrowShape(cr, cx, cy, s, -1);
  } else if (name == "check") {
    cairo_move_to(cr, cx - 0.8 * s, cy + 0.02 * s);
    cairo_line_to(cr, cx - 0.5 * s, cy - 0.28 * s);
    cairo_line_to(cr, cx - 0.2 * s, cy + 0.05 * s);
    cairo_line_to(cr, cx + 0.55 * s, cy - 0.7 * s);
    cairo_line_to(cr, cx + 0.85 * s, cy - 0.4 * s);
    cairo_line_to(cr, cx - 0.2 * s, cy + 0.65 * s);
    cairo_close_path(cr);
  } else if (name == "play") {
    cairo_move_to(cr, cx - 0.5 * s, cy - 0.75 * s);
    cairo_line_to(cr, cx + 0.75 * s, cy);
    cairo_line_to(cr, cx - 0.5 * s, cy + 0.75 * s);
    cairo_close_path(cr);
  } else if (name == "pause") {
    RoundedRect(cr, cx - 0.6 * s, cy - 0.7 * s, 0.42 * s, 1.4 * s, 0.08 * s);
    RoundedRect(cr, cx + 0.18 * s, cy - 0.7 * s, 0.42 * s, 1.4 * s, 0.08 * s);
  } else if (name == "zoom" || name == "zoom_off") {
    Circle(cr, cx - 0.18 * s, cy - 0.18 * s, 0.58 * s);
    // Leaves a lens ring 0.2 s thick. The plus sign or the slash added afterwards shows inside the
    // hole, since it is filled again there.
    Circle(cr, cx - 0.18 * s, cy - 0.18 * s, 0.38 * s, true);
    Bar(cr, cx + 0.45 * s, cy + 0.45 * s, 0.75 * s, 0.3 * s, kPi / 4);
    if (name == "zoom") {
      Rect(cr, cx - 0.4 * s, cy - 0.23 * s, 0.44 * s, 0.1 * s);
      Rect(cr, cx - 0.23 * s, cy - 0.4 * s, 0.1 * s, 0.44 * s);
    } else {
      Bar(cr, cx, cy, 1.9 * s, 0.16 * s, -kPi / 4);
    }
  } else if (name == "list") {
    RoundedRect(cr, cx - 0.6 * s, cy - 0.8 * s, 1.2 * s, 1.6 * s, 0.12 * s);
    for (int i = 0; i < 4; ++i) {
      cairo_new_sub_path(cr);
      // The negative width makes the rectangle run backwards, so each line is cut out of the sheet
      // rather than merged with it.
      cairo_rectangle(cr, cx + 0.4 * s, cy + (-0.55 + 0.32 * i) * s, -0.8 * s, 0.12 * s);
    }
  } else if (name == "silhouette") {
    // A keyhole-like shape inside a dashed frame: the shadow of an object.
    Circle(cr, cx, cy - 0.25 * s, 0.38 * s);
    cairo_move_to(cr, cx - 0.22 * s, cy - 0.05 * s);
    cairo_line_to(cr, cx + 0.22 * s, cy - 0.05 * s);
    cairo_line_to(cr, cx + 0.38 * s, cy + 0.65 * s);
    cairo_line_to(cr, cx - 0.38 * s, cy + 0.65 * s);
    cairo_close_path(cr);
    for (int i = 0; i < 4; ++i) {
      const double a = i * kPi / 2;
      // Each bar sits 0.85 s out along its direction and is turned a further quarter, so that it
      // lies along that side of the frame.
      Bar(cr, cx + std::cos(a) * 0.85 * s, cy + std::sin(a) * 0.85 * s, 0.5 * s, 0.12 * s, a + kPi / 2);
    }
  } else if (name == "quiz") {
    ArcArrow(cr, cx, cy - 0.3 * s, 0.22 * s, 0.5 * s, -kPi * 1.05, kPi * 0.45, false);
    Rect(cr, cx - 0.14 * s, cy + 0.05 * s, 0.28 * s, 0.3 * s);
    Circle(cr, cx, cy + 0.62 * s, 0.17 * s);
  } else if (name == "restart") {
    // The band leaves a gap of 0.35 pi, about 63 degrees, and the head reaches some 32 degrees
    // into it, so the tip stays clear of the start.
    ArcArrow(cr, cx, cy, 0.45 * s, 0.75 * s, -kPi * 0.35, kPi * 1.3, true);
  } else if (name == "rotate") {
    ArcArrow(cr, cx, cy, 0.4 * s, 0.68 * s, kPi * 0.7, kPi * 1.85, true);
    // The same arrow half a turn further on; where the two bands overlap they run the same way and
    // merge.
    ArcArrow(cr, cx, cy, 0.4 * s, 0.68 * s, kPi * -0.3, kPi * 0.85, true);
  } else if (name == "skip") {
    for (int i = 0; i < 2; ++i) {
      const double ox = cx + (i ? 0.05 : -0.7) * s;
      cairo_move_to(cr, ox, cy - 0.6 * s);
      cairo_line_to(cr, ox + 0.6 * s, cy);
      cairo_line_to(cr, ox, cy + 0.6 * s);
      cairo_close_path(cr);
    }
    Rect(cr, cx + 0.62 * s, cy - 0.6 * s, 0.18 * s, 1.2 * s);
  } else if (name == "solve") {
    // A light bulb.
    Circle(cr, cx, cy - 0.22 * s, 0.55 * s);
    cairo_move_to(cr, cx - 0.35 * s, cy + 0.1 * s);
    cairo_line_to(cr, cx + 0.35 * s, cy + 0.1 * s);
    cairo_line_to(cr, cx + 0.25 * s, cy + 0.5 * s);
    cairo_line_to(cr, cx - 0.25 * s, cy + 0.5 * s);
    cairo_close_path(cr);
    RoundedRect(cr, cx - 0.27 * s, cy + 0.55 * s, 0.54 * s, 0.14 * s, 0.05 * s);
    RoundedRect(cr, cx - 0.22 * s, cy + 0.74 * s, 0.44 * s, 0.12 * s, 0.05 * s);
  } else if (name == "swap") {
    ArrowShape(cr, cx + 0.05 * s, cy - 0.38 * s, 0.7 * s, 1);
    ArrowShape(cr, cx - 0.05 * s, cy + 0.38 * s, 0.7 * s, -1);
  } else if (name == "slide") {
    ArrowShape(cr, cx + 0.3 * s, cy, 0.62 * s, 1);
    ArrowShape(cr, cx - 0.3 * s, cy, 0.62 * s, -1);
    Rect(cr, cx - 0.1 * s, cy - 0.75 * s, 0.2 * s, 1.5 * s);
  } else if (name == "flip") {
    cairo_move_to(cr, cx - 0.12 * s, cy - 0.75 * s);
    cairo_line_to(cr, cx - 0.12 * s, cy + 0.75 * s);
    cairo_line_to(cr, cx - 0.85 * s, cy + 0.75 * s);
    cairo_close_path(cr);
    cairo_move_to(cr, cx + 0.12 * s, cy - 0.75 * s);
    cairo_line_to(cr, cx + 0.85 * s, cy + 0.75 * s);
    cairo_line_to(cr, cx + 0.12 * s, cy + 0.75 * s);
    cairo_close_path(cr);
  } else if (name == "pencil") {
    const double a = -kPi / 4, c = std::cos(a), sn = std::sin(a);
    // u runs along the pencil and v across it, in units of s, before the turn by -45 degrees. The
    // writing end at u = -0.85 therefore comes out at the lower left, at about (-0.6, 0.6).
    auto P = [&](double u, double v, bool first) {
      const double x = cx + (u * c - v * sn) * s, y = cy + (u * sn + v * c) * s;
      if (first)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    };
    P(-0.85, 0, true);
    P(-0.55, -0.22, false);
    P(0.7, -0.22, false);
    P(0.85, 0, false);
    P(0.7, 0.22, false);
    P(-0.55, 0.22, false);
    cairo_close_path(cr);
  } else if (name == "trash") {
    cairo_move_to(cr, cx - 0.55 * s, cy - 0.45 * s);
    cairo_line_to(cr, cx + 0.55 * s, cy - 0.45 * s);
    cairo_line_to(cr, cx + 0.42 * s, cy + 0.8 * s);
    cairo_line_to(cr, cx - 0.42 * s, cy + 0.8 * s);
    cairo_close_path(cr);
    RoundedRect(cr, cx - 0.72 * s, cy - 0.7 * s, 1.44 * s, 0.18 * s, 0.06 * s);
    RoundedRect(cr, cx - 0.2 * s, cy - 0.86 * s, 0.4 * s, 0.2 * s, 0.06 * s);
  } else if (name == "trophy") {
    cairo_move_to(cr, cx - 0.55 * s, cy - 0.75 * s);
    cairo_line_to(cr, cx + 0.55 * s, cy - 0.75 * s);
    cairo_curve_to(cr, cx + 0.55 * s, cy - 0.05 * s, cx + 0.3 * s, cy + 0.15 * s, cx + 0.1 * s, cy + 0.2 * s);
    cairo_line_to(cr, cx + 0.1 * s, cy + 0.5 * s);
    cairo_line_to(cr, cx + 0.4 * s, cy + 0.62 * s);
    cairo_line_to(cr, cx + 0.4 * s, cy + 0.8 * s);
    cairo_line_to(cr, cx - 0.4 * s, cy + 0.8 * s);
    cairo_line_to(cr, cx - 0.4 * s, cy + 0.62 * s);
    cairo_line_to(cr, cx - 0.1 * s, cy + 0.5 * s);
    cairo_line_to(cr, cx - 0.1 * s, cy + 0.2 * s);
    cairo_curve_to(cr, cx - 0.3 * s, cy + 0.15 * s, cx - 0.55 * s, cy - 0.05 * s, cx - 0.55 * s, cy - 0.75 * s);
    cairo_close_path(cr);
    ArcArrow(cr, cx - 0.55 * s, cy - 0.4 * s, 0.14 * s, 0.28 * s, kPi * 0.5, kPi * 1.5, false);
    ArcArrow(cr, cx + 0.55 * s, cy - 0.4 * s, 0.14 * s, 0.28 * s, -kPi * 0.5, kPi * 0.5, false);
  } else if (name == "globe") {
    Circle(cr, cx, cy, 0.8 * s);
    Circle(cr, cx, cy, 0.66 * s, true);
    Rect(cr, cx - 0.7 * s, cy - 0.06 * s, 1.4 * s, 0.12 * s);
    Rect(cr, cx - 0.06 * s, cy - 0.7 * s, 0.12 * s, 1.4 * s);
    // Draws a circle squeezed to 0.38 of its width as the meridian, its inner edge reversed to
    // leave a ring. The save and restore keep the squeeze away from the bars that follow.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 0.38, 1.0);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 0.7 * s, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, 0, 0, 0.48 * s, 2 * kPi, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
    Rect(cr, cx - 0.62 * s, cy - 0.42 * s, 1.24 * s, 0.1 * s);
    Rect(cr, cx - 0.62 * s, cy + 0.32 * s, 1.24 * s, 0.1 * s);
  } else if (name == "thumb") {
    RoundedRect(cr, cx - 0.75 * s, cy - 0.1 * s, 0.32 * s, 0.85 * s, 0.06 * s);
    cairo_move_to(cr, cx - 0.33 * s, cy - 0.1 * s);
    cairo_line_to(cr, cx - 0.05 * s, cy - 0.8 * s);
    cairo_curve_to(cr, cx + 0.15 * s, cy - 0.85 * s, cx + 0.25 * s, cy - 0.6 * s, cx + 0.15 * s, cy - 0.25 * s);
    cairo_line_to(cr, cx + 0.65 * s, cy - 0.25 * s);
    cairo_curve_to(cr, cx + 0.85 * s, cy - 0.2 * s, cx + 0.8 * s, cy + 0.05 * s, cx + 0.7 * s, cy + 0.1 * s);
    cairo_line_to(cr, cx + 0.55 * s, cy + 0.7 * s);
    cairo_curve_to(cr, cx + 0.5 * s, cy + 0.78 * s, cx + 0.45 * s, cy + 0.78 * s, cx + 0.4 * s, cy + 0.78 * s);
    cairo_line_to(cr, cx - 0.33 * s, cy + 0.75 * s);
    cairo_close_path(cr);
  } else if (name == "bubble") {
    RoundedRect(cr, cx - 0.8 * s, cy - 0.7 * s, 1.6 * s, 1.1 * s, 0.3 * s);
    cairo_move_to(cr, cx - 0.35 * s, cy + 0.3 * s);
    cairo_line_to(cr, cx - 0.5 * s, cy + 0.85 * s);
    cairo_line_to(cr, cx + 0.1 * s, cy + 0.3 * s);
    cairo_close_path(cr);
    // Three reversed circles leave dots open in the bubble.
    for (int i = -1; i <= 1; ++i) Circle(cr, cx + i * 0.4 * s, cy - 0.15 * s, 0.11 * s, true);
  } else if (name == "person") {
    Circle(cr, cx, cy - 0.38 * s, 0.36 * s);
    cairo_new_sub_path(cr);
    // The half circle from pi to 2 pi is the upper one, so closing it gives shoulders with a flat
    // base.
    cairo_arc(cr, cx, cy + 0.75 * s, 0.72 * s, kPi, 2 * kPi);
    cairo_close_path(cr);
  } else if (name == "star") {
    StarPath(cr, cx, cy + 0.05 * s, 0.9 * s, 0.38 * s, 5);
  } else if (name == "lock") {
    RoundedRect(cr, cx - 0.6 * s, cy - 0.1 * s, 1.2 * s, 0.9 * s, 0.12 * s);
    ArcArrow(cr, cx, cy - 0.15 * s, 0.25 * s, 0.42 * s, kPi, 2 * kPi, false);
    // The shackle's half ring ends just above the body. These two feet are as wide as the ring,
    // 0.42 - 0.25 = 0.17, and bridge the gap.
    Rect(cr, cx - 0.42 * s, cy - 0.16 * s, 0.17 * s, 0.1 * s);
    Rect(cr, cx + 0.25 * s, cy - 0.16 * s, 0.17 * s, 0.1 * s);
  } else if (name == "gear") {
    StarPath(cr, cx, cy, 0.85 * s, 0.62 * s, 8);
    Circle(cr, cx, cy, 0.28 * s, true);
  } else if (name == "music") {
    EllipsePath(cr, cx - 0.35 * s, cy + 0.5 * s, 0.28 * s, 0.2 * s);
    EllipsePath(cr, cx + 0.45 * s, cy + 0.35 * s, 0.28 * s, 0.2 * s);
    Rect(cr, cx - 0.15 * s, cy - 0.6 * s, 0.12 * s, 1.1 * s);
    Rect(cr, cx + 0.65 * s, cy - 0.75 * s, 0.12 * s, 1.1 * s);
    // The slanted beam runs from the left edge of the first stem to the right edge of the second,
    // 0.65 + 0.12 = 0.77.
    cairo_move_to(cr, cx - 0.15 * s, cy - 0.6 * s);
    cairo_line_to(cr, cx + 0.77 * s, cy - 0.85 * s);
    cairo_line_to(cr, cx + 0.77 * s, cy - 0.6 * s);
    cairo_line_to(cr, cx - 0.15 * s, cy - 0.35 * s);
    cairo_close_path(cr);
  } else if (name == "sound") {
    cairo_move_to(cr, cx - 0.8 * s, cy - 0.25 * s);
    cairo_line_to(cr, cx - 0.45 * s, cy - 0.25 * s);
    cairo_line_to(cr, cx - 0.05 * s, cy - 0.65 * s);
    cairo_line_to(cr, cx - 0.05 * s, cy + 0.65 * s);
    cairo_line_to(cr, cx - 0.45 * s, cy + 0.25 * s);
    cairo_line_to(cr, cx - 0.8 * s, cy + 0.25 * s);
    cairo_close_path(cr);
    ArcArrow(cr, cx - 0.05 * s, cy, 0.3 * s, 0.42 * s, -kPi / 4, kPi / 4, false);
    ArcArrow(cr, cx - 0.05 * s, cy, 0.58 * s, 0.7 * s, -kPi / 4, kPi / 4, false);
  } else {
    return false;
  }
  return true;
}

// Paints the shadow first and then builds the path again, since PaintShadow empties it. The
// callback runs at least once inside that call, so known is set by the time it is tested. An
// unknown name gives an empty path, for which PaintShadow draws nothing, so false means that
// nothing was painted.
bool PaintIcon(cairo_t* cr, const std::string& name, double cx, double cy, double s, const Color& c) {
  bool known = true;
  PaintShadow(cr, [&](cairo_t* m) { known = IconPath(m, name, cx, cy, s); }, s * 0.04, s * 0.1, s * 0.1,
              Rgb(0x000000, 0.5));
  if (!known) return false;
  cairo_new_path(cr);
  IconPath(cr, name, cx, cy, s);
  SetLinear(cr, cx, cy - s, cx, cy + s, Shade(c, 0.2), Shade(c, -0.12));
  cairo_fill(cr);
  return true;
}
