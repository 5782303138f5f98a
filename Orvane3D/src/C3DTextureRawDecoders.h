// The image decoders behind C3DTextureRaw and the bounded byte source they read from: a block in
// memory, or an open file limited to a byte count (a pack entry or a whole file).
#pragma once

#include <cstdint>
#include <cstdio>

#include "C3DTextureRaw.h"
#include "win32/Win32Types.h"

// A decoded image: rows bottom-up, pixel bytes in grey (, alpha) or R, G, B (, A) order. The
// pixels come from ENGINE_ALLOC and pass to whoever keeps the image.
struct DecodedImage {
  BYTE bitsPerPixel = 0;
  WORD width = 0;
  WORD height = 0;
  BYTE* pixels = nullptr;
};

class ImageSource {
 public:
  static ImageSource FromMemory(const void* data, size_t size);
  // Reads from the file's current position, at most size bytes.
  static ImageSource FromFile(FILE* file, uint64_t size);

  uint64_t Size() const { return m_size; }
  uint64_t Remaining() const { return m_size - m_position; }
  bool IsMemory() const { return m_file == nullptr; }
  // The unread part of a memory block; null for a file.
  const BYTE* MemoryHere() const { return m_memory ? m_memory + m_position : nullptr; }

  // Exactly count bytes, or false when fewer remain or the file gives fewer.
  bool Read(void* buffer, size_t count);
  // Up to count bytes; the number read (0 at the limit or at the end of the file).
  size_t ReadSome(void* buffer, size_t count);

 private:
  ImageSource(const BYTE* memory, FILE* file, uint64_t size) : m_memory(memory), m_file(file), m_size(size) {}

  const BYTE* m_memory;
  FILE* m_file;
  uint64_t m_size;
  uint64_t m_position = 0;
};

// Pixel byte count of an image, in 64 bits.
inline uint64_t ImageByteCount(uint64_t width, uint64_t height, uint64_t bitsPerPixel) {
  return width * height * (bitsPerPixel / 8);
}

// True when neither side is 0 or above the limit.
inline bool ImageSidesWithin(uint64_t width, uint64_t height, uint64_t sideLimit) {
  return width > 0 && height > 0 && width <= sideLimit && height <= sideLimit;
}

// Each returns 0, 0x80000001 for data it refuses, or 0x80000002 when memory runs out; on failure
// the image stays empty. A picture with a side above sideLimit, or with more pixels than its data
// could encode, is refused before its pixels are allocated.
HRESULT DecodeTga(ImageSource* source, DWORD sideLimit, DecodedImage* image);
HRESULT DecodePng(ImageSource* source, DWORD sideLimit, DecodedImage* image);
HRESULT DecodeJpeg(ImageSource* source, DWORD sideLimit, DecodedImage* image);
HRESULT DecodeRaw(ImageSource* source, DWORD sideLimit, DecodedImage* image);

// What takes a picture a row at a time, top row first, as it is decoded: its sides and depth
// first (false stops the decoding there), then each row of width x bits/8 bytes in the order of
// DecodedImage (false stops it).
class ImageRowSink {
 public:
  virtual ~ImageRowSink() = default;
  virtual bool Begin(WORD width, WORD height, BYTE bitsPerPixel) = 0;
  virtual bool Row(WORD top, const BYTE* pixels) = 0;
};

// A PNG decoded exactly as DecodePng decodes it, handed on a row at a time: no buffer of the
// whole picture. An interlaced PNG, whose rows come in passes, is refused (0x80000001), as is one
// that the sink stops.
HRESULT DecodePngRows(ImageSource* source, DWORD sideLimit, ImageRowSink* sink);

// Writes the image as an 8-bit PNG to an open file, the first buffer row at the top; 0 or
// 0x80000001. The caller closes the file.
HRESULT EncodePng(FILE* file, const DecodedImage& image);
