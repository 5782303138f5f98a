/*
 * Turns a window's picture into the numbers a screen is judged by. Capture fills one row-major
 * array of 0xRRGGBB values from the X server, and the measures read it through At, which checks no
 * bounds, so rectangles are clipped or coordinates tested first. Panels builds on the colour
 * tests: it samples a coarse grid, gathers face-coloured cells into connected stretches, trims and
 * filters them, and keeps those for which TrimmedOnThreeSides finds a frame.
 */
#include "WindowImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace {

int Channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

// A rectangle wholly outside the picture comes back with x1 <= x0 or y1 <= y0; it is not repaired,
// so callers that divide by the area test for that first.
void Clip(int width, int height, int* x0, int* y0, int* x1, int* y1) {
  *x0 = std::max(0, *x0);
  *y0 = std::max(0, *y0);
  *x1 = std::min(width, *x1);
  *y1 = std::min(height, *y1);
}

}  // namespace

bool IsDialogFace(uint32_t rgb) {
  const int r = Channel(rgb, 16), g = Channel(rgb, 8), b = Channel(rgb, 0);
  // The ratios stay in whole numbers: green at most 8/10 of red, blue at most 7/10. The lit face
  // 0x2A1E15 has r 42, g 30, b 21: 300 <= 336, 210 <= 294 and r - b = 21, so it passes. The last
  // test drops near-black pixels, where the ratios alone say little.
  return r >= 8 && r <= 64 && 10 * g <= 8 * r && 10 * b <= 7 * r && g >= b && r - b >= 5;
}

bool WindowImage::Capture(_XDisplay* display, unsigned long window) {
  // Emptied first, so that each early return below leaves an empty image and not the previous
  // capture.
  pixels_.clear();
  width_ = height_ = 0;
  XWindowAttributes attributes;
  if (!display || !XGetWindowAttributes(display, window, &attributes)) return false;
  // The X server refuses to read the pixels of a window that is not viewable, so this is settled
  // before XGetImage.
  if (attributes.map_state != IsViewable || attributes.width <= 0 || attributes.height <= 0) return false;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                            ZPixmap);
  if (!image) return false;
  width_ = attributes.width;
  height_ = attributes.height;
  pixels_.resize(size_t(width_) * size_t(height_));
  const unsigned long rm = image->red_mask, gm = image->green_mask, bm = image->blue_mask;
  // With these masks the low 24 bits of a pixel already are 0xRRGGBB, and masking drops whatever a
  // 32-bit pixel holds in its top byte.
  const bool plain = rm == 0xFF0000 && gm == 0xFF00 && bm == 0xFF;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      uint32_t rgb = plain ? uint32_t(p & 0xFFFFFF)
                           : uint32_t(((p & rm) ? 0xFF0000 : 0) | ((p & gm) ? 0xFF00 : 0) | ((p & bm) ? 0xFF : 0));
      pixels_[size_t(y) * size_t(width_) + size_t(x)] = rgb;
    }
  }
  // Frees the pixel data together with the structure; everything needed has been copied by now.
  XDestroyImage(image);
  return true;
}

double WindowImage::ChangedShare(const WindowImage& other, int x0, int y0, int x1, int y1, int tolerance) const {
  // An empty image counts as wholly changed, so two failed captures compare as 1.0 and not as
  // equal.
  if (other.width_ != width_ || other.height_ != height_ || Empty()) return 1.0;
  Clip(width_, height_, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return 0.0;
  size_t changed = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      uint32_t a = At(x, y), b = other.At(x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        // With a tolerance of 24 a channel going from 100 to 124 is unchanged, and to 125 is
        // changed. The break counts a pixel once however many channels differ.
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) {
          ++changed;
          break;
        }
      }
    }
  }
  return double(changed) / (double(x1 - x0) * double(y1 - y0));
}

double WindowImage::MeanBrightness(int x0, int y0, int x1, int y1) const {
  Clip(width_, height_, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return 0.0;
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint32_t p = At(x, y);
      // A plain average of the channels, without weights for the eye: the lit face 0x2A1E15 gives
      // (42 + 30 + 21) / 3 = 31.
      sum += (Channel(p, 16) + Channel(p, 8) + Channel(p, 0)) / 3.0;
    }
  return sum / (double(x1 - x0) * double(y1 - y0));
}

int WindowImage::Colours(int x0, int y0, int x1, int y1, int limit) const {
  Clip(width_, height_, &x0, &y0, &x1, &y1);
  std::unordered_set<uint32_t> seen;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Five bits a channel remain: 0x10 and 0x17 fall together, 0x17 and 0x18 do not.
      seen.insert(At(x, y) & 0xF8F8F8);
      if (int(seen.size()) >= limit) return limit;
    }
  return int(seen.size());
}

bool WindowImage::SavePpm(const std::string& path) const {
  if (Empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", width_, height_);
  std::vector<unsigned char> row(size_t(width_) * 3);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      uint32_t p = At(x, y);
      row[size_t(x) * 3] = (unsigned char)Channel(p, 16);
      row[size_t(x) * 3 + 1] = (unsigned char)Channel(p, 8);
      row[size_t(x) * 3 + 2] = (unsigned char)Channel(p, 0);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  // Closing writes out what is still buffered, so its result belongs to the answer.
  return std::fclose(f) == 0;
}

namespace {

// The gold trim round a face, lit or dimmed, however thin a small window draws it: warmer and
// lighter than the black around it.
bool IsTrim(uint32_t rgb) {
  // The face test is needed because the lit face, with r 42 and b 21, would pass the other two
  // conditions. Greys fail on r > b + 5.
  const int r = Channel(rgb, 16), b = Channel(rgb, 0);
  return !IsDialogFace(rgb) && r >= 40 && r > b + 5;
}

// Panels looks at one pixel, the top left, of each kCell x kCell square, so box edges fall on even
// pixels.
constexpr int kCell = 2;
// How far out of a face's box its trim may lie (the rims between them, at the smallest window).
constexpr int kTrimReach = 6;

}  // namespace

std::vector<Panel> WindowImage::Panels(int minWidth, int minHeight) const {
  std::vector<Panel> panels;
  const int cw = width_ / kCell, ch = height_ / kCell;
  if (cw <= 0 || ch <= 0) return panels;
  // 0 not a face, -1 a face not yet reached, else the number of its stretch.
  std::vector<int> label(size_t(cw) * size_t(ch));
  for (int cy = 0; cy < ch; ++cy)
    for (int cx = 0; cx < cw; ++cx) label[size_t(cy) * cw + cx] = IsDialogFace(At(cx * kCell, cy * kCell)) ? -1 : 0;
  std::vector<int> stack;
  int stretch = 0;
  for (int start = 0; start < cw * ch; ++start) {
    if (label[size_t(start)] != -1) continue;
    // A cell is labelled when it is pushed, here and below, so it enters the stack only once.
    label[size_t(start)] = ++stretch;
    stack.assign(1, start);
    int minX = cw, minY = ch, maxX = -1, maxY = -1;
    while (!stack.empty()) {
      const int c = stack.back();
      stack.pop_back();
      const int x = c % cw, y = c / cw;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      // The edge tests matter: without them c - 1 in the first column would be the last cell of
      // the row above.
      const int next[4] = {x > 0 ? c - 1 : -1, x + 1 < cw ? c + 1 : -1, y > 0 ? c - cw : -1, y + 1 < ch ? c + cw : -1};
      for (int n : next) {
        if (n >= 0 && label[size_t(n)] == -1) {
          label[size_t(n)] = stretch;
          stack.push_back(n);
        }
      }
    }
    // A picture behind the dialog may touch a panel with a little of its own dark warm colour:
    // rows and columns that are less than half the stretch's are trimmed off its edges.
    auto rowShare = [&](int y) {
      // minX and maxX are captured by reference, so a share is measured against the bounds as
      // trimmed so far. In a stretch 100 cells wide a row needs 50 of them to stay.
      int n = 0;
      for (int x = minX; x <= maxX; ++x) n += label[size_t(y) * cw + x] == stretch;
      return 2 * n >= maxX - minX + 1;
    };
    auto columnShare = [&](int x) {
      int n = 0;
      for (int y = minY; y <= maxY; ++y) n += label[size_t(y) * cw + x] == stretch;
      return 2 * n >= maxY - minY + 1;
    };
    while (minY < maxY && !rowShare(minY)) ++minY;
    while (maxY > minY && !rowShare(maxY)) --maxY;
    while (minX < maxX && !columnShare(minX)) ++minX;
    while (maxX > minX && !columnShare(maxX)) --maxX;
    size_t cells = 0;
    double sum = 0;
    for (int y = minY; y <= maxY; ++y)
      for (int x = minX; x <= maxX; ++x) {
        // Text and other holes inside the box are left out, so the brightness is that of the face
        // alone.
        if (label[size_t(y) * cw + x] != stretch) continue;
        const uint32_t p = At(x * kCell, y * kCell);
        sum += (Channel(p, 16) + Channel(p, 8) + Channel(p, 0)) / 3.0;
        ++cells;
      }
    Panel panel;
    // The + 1 makes the far edges exclusive: cells 5 to 44 become pixels 10 to 90, a width of 80.
    panel.box = {minX * kCell, minY * kCell, (maxX + 1) * kCell, (maxY + 1) * kCell};
    const double area = double(maxX - minX + 1) * double(maxY - minY + 1);
    // The fill test also turns away a box with no cells, which would divide by zero below.
    if (panel.box.Width() < minWidth || panel.box.Height() < minHeight || double(cells) < 0.6 * area) continue;
    // A dialog line's face is held by its gold trim: a dark wood of a picture is not.
    if (!TrimmedOnThreeSides(panel.box)) continue;
    panel.brightness = sum / double(cells);
    panels.push_back(panel);
  }
  // Rows first: panels whose tops lie within a few pixels share a row.
  std::sort(panels.begin(), panels.end(), [](const Panel& a, const Panel& b) {
    if (std::abs(a.box.y0 - b.box.y0) > 8) return a.box.y0 < b.box.y0;
    return a.box.x0 < b.box.x0;
  });
  return panels;
}

bool WindowImage::TrimmedOnThreeSides(const PixelBox& box) const {
  auto trimNear = [&](int x, int y, int dx, int dy) {
    // Starts on the box's own edge pixel, since sampling every second pixel can put the first
    // pixel of the trim inside the box.
    for (int k = 0; k <= kTrimReach; ++k) {
      const int px = x + k * dx, py = y + k * dy;
      // A side that runs off the window counts as untrimmed; asking for three of four lets one
      // such side pass.
      if (px < 0 || py < 0 || px >= width_ || py >= height_) return false;
      if (IsTrim(At(px, py))) return true;
    }
    return false;
  };
  const int sides = trimNear(box.CenterX(), box.y0, 0, -1) + trimNear(box.CenterX(), box.y1 - 1, 0, 1) +
                    trimNear(box.x0, box.CenterY(), -1, 0) + trimNear(box.x1 - 1, box.CenterY(), 1, 0);
  return sides >= 3;
}

bool WindowImage::ForegroundBox(int x0, int y0, int x1, int y1, uint32_t background, PixelBox* box,
                                int tolerance) const {
  Clip(width_, height_, &x0, &y0, &x1, &y1);
  // Starts inside out, so the first differing pixel sets all four edges.
  PixelBox found{x1, y1, x0, y0};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = At(x, y);
      bool differs = false;
      for (int shift = 0; shift < 24; shift += 8)
        differs = differs || std::abs(Channel(p, shift) - Channel(background, shift)) > tolerance;
      if (!differs) continue;
      found.x0 = std::min(found.x0, x), found.y0 = std::min(found.y0, y);
      found.x1 = std::max(found.x1, x + 1), found.y1 = std::max(found.y1, y + 1);
    }
  // Still inside out means that no pixel differed; *box then keeps what the caller had in it.
  if (found.x1 <= found.x0) return false;
  *box = found;
  return true;
}
