// A window picture the readers' tests draw themselves: filled rectangles and rings of colour.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "WindowImage.h"

struct Picture {
  int width, height;
  std::vector<uint32_t> pixels;
  Picture(int w, int h, uint32_t colour) : width(w), height(h), pixels(size_t(w) * size_t(h), colour) {}
  void Fill(int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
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
