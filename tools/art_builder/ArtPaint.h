// Drawing helpers the picture kinds share: paths (rounded boxes, stars, icons), gradients, soft
// shadows and glows, glossy buttons, and the seeded noise that gives wood, paper and walls their
// grain. Everything is a pure function of its arguments and seeds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <cairo.h>

#include "ArtColor.h"

// A small seeded generator (SplitMix64), so that every picture draws its own fixed sequence.
class ArtRandom {
 public:
  explicit ArtRandom(uint64_t seed) : m_state(seed) {}
  uint64_t Next();
  // Uniform in [lo, hi).
  double Uniform(double lo, double hi);

 private:
  uint64_t m_state;
};

// Smooth value noise in about [0, 1], and its sum over octaves.
double ValueNoise(double x, double y, uint32_t seed);
double FractalNoise(double x, double y, int octaves, uint32_t seed);

void SetColor(cairo_t* cr, const Color& c);
void AddStop(cairo_pattern_t* pattern, double offset, const Color& c);
// Sets a linear gradient from (x0, y0) in c0 to (x1, y1) in c1 as the source.
void SetLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const Color& c0, const Color& c1);
// Sets a radial gradient from c0 at the centre to c1 at radius r as the source.
void SetRadial(cairo_t* cr, double cx, double cy, double r, const Color& c0, const Color& c1);

// Metal lit from the upper left: a linear gradient from (x0, y0) to (x1, y1) across a band of
// the colour, dark at its edges and bright a third of the way in.
void SetMetal(cairo_t* cr, double x0, double y0, double x1, double y1, const Color& c);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A star of the given points, outer and inner radius, first point at angle (radians, 0 = up).
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double angle = 0);
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);

// A soft glow: colour at the centre fading to nothing at radius r.
void PaintGlow(cairo_t* cr, double cx, double cy, double r, const Color& c);

// The path that draw() builds, filled blurred under the current drawing: a soft shadow offset by
// (dx, dy) canvas units with a blur of radius units. Works on the target surface of cr.
void PaintShadow(cairo_t* cr, const std::function<void(cairo_t*)>& path, double dx, double dy, double radius,
                 const Color& c);

// Multiplies the colours of every pixel of the surface inside the device rectangle by
// 1 + amount x (noise - 0.5), with noise of the given feature size (device pixels); stretch
// scales the noise along x and y (wood grain: stretch x > 1).
void ApplyGrain(cairo_surface_t* surface, int x0, int y0, int x1, int y1, double amount, double feature,
                double stretchX, double stretchY, uint32_t seed);

// ApplyGrain over the rectangle (x0, y0) to (x1, y1) of the current user space, with a feature
// size in user units, on the target surface of cr.
void GrainArea(cairo_t* cr, double x0, double y0, double x1, double y1, double amount, double feature,
               double stretchX, double stretchY, uint32_t seed);

// A glossy round button of radius r: drop shadow, rim, body gradient from the colour and a
// highlight cap.
void GlossyDisc(cairo_t* cr, double cx, double cy, double r, const Color& base);
// The same for a rounded box.
void GlossyBox(cairo_t* cr, double x, double y, double w, double h, double radius, const Color& base);

// The path of a named icon in the box centred on (cx, cy) with half-size s (see IconNames()).
// False for an unknown name.
bool IconPath(cairo_t* cr, const std::string& name, double cx, double cy, double s);
// The names IconPath knows, blank separated, for messages.
const char* IconNames();
// An icon filled in colour with a soft dark shadow below it.
bool PaintIcon(cairo_t* cr, const std::string& name, double cx, double cy, double s, const Color& c);
