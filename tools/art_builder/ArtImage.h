// The pictures the art builder writes: cairo surfaces turned into straight-alpha RGBA, and the
// PNG, JPEG and pick-mask encodings of them. Every encoding is a pure function of the pixels, so
// the same drawing gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>

#include "ToolFiles.h"

// Rows top-down, four bytes a pixel (R, G, B, A), alpha not premultiplied.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  uint8_t Alpha(int x, int y) const { return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3]; }
};

// An ARGB32 image surface read out (cairo keeps premultiplied native-endian words).
Picture PictureFromSurface(cairo_surface_t* surface);
// An A8 surface read out as one coverage byte a pixel, rows top-down.
std::vector<uint8_t> CoverageFromSurface(cairo_surface_t* surface);

// 8-bit PNG, RGB when every pixel is opaque, else RGBA; no time or text chunks.
bool EncodePng(const Picture& picture, Bytes* bytes, std::string* error);
// Baseline JPEG of the colours (alpha dropped), 4:2:0, at the quality (1 to 100).
bool EncodeJpeg(const Picture& picture, int quality, Bytes* bytes, std::string* error);

// The 1-bit pick mask of a coverage (set where coverage >= 128), in the form the level files store
// it: u32 word count, then the words, little-endian. Bit i is bit i % 32 of word i / 32, and the
// rows are stored bottom row first: bit w x (h - 1 - y) + x stands for pixel (x, y) of the picture.
Bytes EncodePickMask(const std::vector<uint8_t>& coverage, int width, int height);
constexpr int kMaskThreshold = 128;

// True for 1, 2, 4, 8...
inline bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
