// One screenshot of a window, read through libX11 as the X server shows it: its pixels as 0xRRGGBB,
// the simple measures the play-through judges a screen by, and a PPM copy for a failed run.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

// A rectangle of window pixels, [x0, x1) x [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int Width() const { return x1 - x0; }
  int Height() const { return y1 - y0; }
  int CenterX() const { return (x0 + x1) / 2; }
  int CenterY() const { return (y0 + y1) / 2; }
};

// A dialog line's face inside its gold trim, lit or dimmed: a dark warm walnut whose green and
// blue fall well below its red, never brighter than a deep brown; not the blues and greys of the
// night behind the dialog, nor the black of a page, nor the lighter browns and oranges of a
// picture, nor the gold of the trim, the white of the text or the greys between them.
bool IsDialogFace(uint32_t rgb);

// A dialog item as the screen shows it: the dark face of its framed panel, full or dimmed.
struct Panel {
  PixelBox box;
  double brightness = 0;  // the mean of its face's cells
};

class WindowImage {
 public:
  // Reads the whole window; false (and an empty image) when it cannot be read.
  bool Capture(_XDisplay* display, unsigned long window);

  // An image of the given pixels (0xRRGGBB, row by row), for the readers' own tests.
  void Assign(int width, int height, std::vector<uint32_t> pixels) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }
  uint32_t At(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

  // The share of pixels of the rectangle that differ from `other` by more than `tolerance` in a
  // channel (0 to 1); 1 when the sizes differ.
  double ChangedShare(const WindowImage& other, int x0, int y0, int x1, int y1, int tolerance = 24) const;
  double ChangedShare(const WindowImage& other, int tolerance = 24) const {
    return ChangedShare(other, 0, 0, width_, height_, tolerance);
  }
  // The mean brightness (0 to 255) of the rectangle.
  double MeanBrightness(int x0, int y0, int x1, int y1) const;
  // The number of distinct colours of the rectangle (after dropping the low three bits of each
  // channel), at most `limit`.
  int Colours(int x0, int y0, int x1, int y1, int limit = 4096) const;
  bool SavePpm(const std::string& path) const;
  // The dialog's panels: connected stretches of the dark warm colour of a dialog line's face, at
  // least minWidth x minHeight pixels, mostly filled and held by the gold trim of its frame, in
  // reading order (top to bottom, then left to right).
  std::vector<Panel> Panels(int minWidth = 80, int minHeight = 20) const;
  // The bounding box of the pixels of the rectangle that differ from `background` by more than
  // the tolerance; false when there are none.
  bool ForegroundBox(int x0, int y0, int x1, int y1, uint32_t background, PixelBox* box, int tolerance = 24) const;

 // Whether the gold trim of a dialog line stands just outside at least three sides of the box.
  bool TrimmedOnThreeSides(const PixelBox& box) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};
