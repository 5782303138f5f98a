// TGA true-colour images, uncompressed (type 2) and run-length (type 10), 24 or 32 bits, with or
// without an image identifier, stored bottom-up or top-down.
#include <algorithm>
#include <cstring>

#include "C3DTextureRawDecoders.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"

namespace {

constexpr size_t kTgaHeaderSize = 18;
// Header bytes 1 to 11: no colour map, the image type, no colour map fields, origin (0, 0). Byte 0
// is the length of the image identifier that follows the header.
constexpr BYTE kTgaUncompressed[11] = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr BYTE kTgaRunLength[11] = {0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Descriptor bit: the first row of the file is the top of the picture.
constexpr BYTE kTgaTopDown = 0x20;
// A run-length packet writes at most this many pixels.
constexpr uint64_t kTgaPacketPixels = 128;

// B, G, R (, A) as stored becomes R, G, B (, A).
void SwapRedBlue(BYTE* pixels, uint64_t count, size_t bytesPerPixel) {
  for (uint64_t i = 0; i < count; ++i, pixels += bytesPerPixel) {
    BYTE b = pixels[0];
    pixels[0] = pixels[2];
    pixels[2] = b;
  }
}

bool ReadUncompressed(ImageSource* source, BYTE* pixels, uint64_t count, size_t bytesPerPixel) {
  if (!source->Read(pixels, size_t(count * bytesPerPixel))) return false;
  SwapRedBlue(pixels, count, bytesPerPixel);
  return true;
}

bool ReadRunLength(ImageSource* source, BYTE* pixels, uint64_t count, size_t bytesPerPixel) {
  uint64_t written = 0;
  while (written < count) {
    BYTE head;
    if (!source->Read(&head, 1)) return false;
    BYTE* out = pixels + written * bytesPerPixel;
    if (head >= 0x80) {
      uint64_t repeat = uint64_t(head) - 127;
      if (repeat > count - written) return false;
      if (!source->Read(out, bytesPerPixel)) return false;
      SwapRedBlue(out, 1, bytesPerPixel);
      for (uint64_t i = 1; i < repeat; ++i) std::memcpy(out + i * bytesPerPixel, out, bytesPerPixel);
      written += repeat;
    } else {
      uint64_t literal = uint64_t(head) + 1;
      if (literal > count - written) return false;
      if (!ReadUncompressed(source, out, literal, bytesPerPixel)) return false;
      written += literal;
    }
  }
  return true;
}

// Rows of the file's order into the bottom-up order of images in memory.
void FlipRows(BYTE* pixels, uint64_t width, uint64_t height, size_t bytesPerPixel) {
  size_t rowBytes = size_t(width) * bytesPerPixel;
  for (uint64_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    BYTE* a = pixels + size_t(top) * rowBytes;
    std::swap_ranges(a, a + rowBytes, pixels + size_t(bottom) * rowBytes);
  }
}

}  // namespace

HRESULT DecodeTga(ImageSource* source, DWORD sideLimit, DecodedImage* image) {
  *image = DecodedImage();
  BYTE header[kTgaHeaderSize];
  if (!source->Read(header, sizeof header)) return RESULT_FAIL;
  bool runLength;
  if (std::memcmp(header + 1, kTgaUncompressed, sizeof kTgaUncompressed) == 0) {
    runLength = false;
  } else if (std::memcmp(header + 1, kTgaRunLength, sizeof kTgaRunLength) == 0) {
    runLength = true;
  } else {
    return RESULT_FAIL;
  }
  WORD width = WORD(header[12] | (header[13] << 8));
  WORD height = WORD(header[14] | (header[15] << 8));
  BYTE bitsPerPixel = header[16];
  bool topDown = (header[17] & kTgaTopDown) != 0;
  if ((bitsPerPixel != 24 && bitsPerPixel != 32) || !ImageSidesWithin(width, height, sideLimit)) return RESULT_FAIL;
  // The identifier (a comment, as a rule) is not part of the picture.
  BYTE identifier[255];
  if (!source->Read(identifier, header[0])) return RESULT_FAIL;

  size_t bytesPerPixel = bitsPerPixel / 8;
  uint64_t count = uint64_t(width) * height;
  // Refuse before allocating when the data left cannot hold the image: every packet costs at
  // least a head byte and one pixel.
  uint64_t leastData = runLength ? (count + kTgaPacketPixels - 1) / kTgaPacketPixels * (1 + bytesPerPixel)
                                 : count * bytesPerPixel;
  if (leastData > source->Remaining()) return RESULT_FAIL;

  uint64_t bytes = ImageByteCount(width, height, bitsPerPixel);
  BYTE* pixels = static_cast<BYTE*>(ENGINE_ALLOC(size_t(bytes)));
  if (!pixels) return RESULT_OUT_OF_MEMORY;
  bool read = runLength ? ReadRunLength(source, pixels, count, bytesPerPixel)
                        : ReadUncompressed(source, pixels, count, bytesPerPixel);
  if (!read) {
    ENGINE_FREE(pixels);
    return RESULT_FAIL;
  }
  if (topDown) FlipRows(pixels, width, height, bytesPerPixel);
  image->bitsPerPixel = bitsPerPixel;
  image->width = width;
  image->height = height;
  image->pixels = pixels;
  return RESULT_OK;
}
