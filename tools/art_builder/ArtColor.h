// Colours of the art builder: straight (not premultiplied) RGBA in 0..1, with the mixing the
// drawings use for their shades.
#pragma once

#include <string>

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
};

inline Color Rgb(int rgb, double alpha = 1.0) {
  return Color{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

inline double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// t = 0 gives a, t = 1 gives b.
inline Color Mix(const Color& a, const Color& b, double t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Towards white (t > 0) or black (t < 0), alpha kept.
inline Color Shade(const Color& c, double t) {
  Color target = t >= 0 ? Color{1, 1, 1, c.a} : Color{0, 0, 0, c.a};
  return Mix(c, target, t >= 0 ? t : -t);
}
inline Color WithAlpha(const Color& c, double a) { return Color{c.r, c.g, c.b, a}; }

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool ParseColor(const std::string& text, Color* color);
