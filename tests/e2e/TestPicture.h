// A window picture the readers' tests draw themselves: filled rectangles, dialog lines and rings of
// colour.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "WindowImage.h"

// The faces and trims of the dialog's lines, lit and dimmed (demo/art/interface.txt).
constexpr uint32_t kLitFace = 0x2A1E15;
constexpr uint32_t kLitTrim = 0xE0AE52;
constexpr uint32_t kDimmedFace = 0x150F0A;
constexpr uint32_t kDimmedTrim = 0x705729;

struct Picture {
  int width, height;
  std::vector<uint32_t> pixels;
  Picture(int w, int h, uint32_t colour) : width(w), height(h), pixels(size_t(w) * size_t(h), colour) {}
  void Fill(int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
  }
  // A dialog line as the game draws it: its face inside a gold trim three pixels wide (the box
  // is the trim's outside).
  void Panel(int x0, int y0, int x1, int y1, uint32_t face, uint32_t trim) {
    Fill(x0, y0, x1, y1, trim);
    Fill(x0 + 3, y0 + 3, x1 - 3, y1 - 3, face);
  }
  // The ring between the two radii, from the top clockwise over `share` of the turn.
  void Ring(int cx, int cy, double inner, double outer, double share, uint32_t colour) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const double dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
        double turn = std::atan2(dx, -dy) / (2 * M_PI);
        if (turn < 0) turn += 1;
        if (r >= inner && r <= outer && turn <= share) pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
      }
  }
  WindowImage Image() const {
    WindowImage image;
    image.Assign(width, height, pixels);
    return image;
  }
};
