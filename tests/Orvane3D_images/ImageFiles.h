// Builders of small image files in memory: TGA bytes written by hand, PNG through libpng and
// JPEG through libjpeg's compressor. The image tests and the decoding benchmark share them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>

#include "win32/Win32Types.h"

typedef std::vector<unsigned char> Bytes;

// A pixel byte that differs across columns, rows and channels.
inline BYTE PatternByte(int x, int y, int channel) { return BYTE(x * 37 + y * 11 + channel * 71 + 5); }

// width x height pixels of the pattern, rows top-down.
inline Bytes PatternPixels(int width, int height, int channels) {
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) pixels.push_back(PatternByte(x, y, c));
    }
  }
  return pixels;
}

// The 18-byte header of a true-colour TGA of the given image type (2 plain, 10 run-length).
inline Bytes TgaHeader(BYTE type, WORD width, WORD height, BYTE bitsPerPixel) {
  Bytes header(18, 0);
  header[2] = type;
  header[12] = BYTE(width);
  header[13] = BYTE(width >> 8);
  header[14] = BYTE(height);
  header[15] = BYTE(height >> 8);
  header[16] = bitsPerPixel;
  header[17] = 0x08;
  return header;
}

inline Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// B, G, R (, A) file order from R, G, B (, A) pixels.
inline Bytes SwapRedBlue(Bytes pixels, int channels) {
  for (size_t i = 0; i + 2 < pixels.size(); i += size_t(channels)) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

// An uncompressed TGA whose file rows are the given pixel rows, in order.
inline Bytes MakeTga(WORD width, WORD height, BYTE bitsPerPixel, const Bytes& pixels) {
  return Concat(TgaHeader(2, width, height, bitsPerPixel), SwapRedBlue(pixels, bitsPerPixel / 8));
}

struct PngSpec {
  int width = 1;
  int height = 1;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  Bytes transparency;  // palette alphas
  bool greyTransparency = false;
  png_color_16 transparentGrey = {};
};

inline PngSpec SpecOf(int width, int height, int colorType, int bitDepth = 8) {
  PngSpec spec;
  spec.width = width;
  spec.height = height;
  spec.colorType = colorType;
  spec.bitDepth = bitDepth;
  return spec;
}

namespace image_fixtures {

inline void AppendPngData(png_structp png, png_bytep data, size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

inline void FlushNothing(png_structp) {}

inline bool WritePngInto(png_structp png, png_infop info, const PngSpec& spec, std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
  if (!spec.transparency.empty()) {
    png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
  }
  if (spec.greyTransparency) png_set_tRNS(png, info, nullptr, 0, &spec.transparentGrey);
  png_write_info(png, info);
  if (spec.interlaced) png_set_interlace_handling(png);
  png_write_image(png, rows->data());
  png_write_end(png, info);
  return true;
}

}  // namespace image_fixtures

// A PNG of rows packed as the file stores them (top row first, samples of bitDepth bits,
// 16-bit samples big-endian); empty when libpng refuses.
inline Bytes MakePng(const PngSpec& spec, const Bytes& packedRows) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  size_t rowBytes = packedRows.size() / size_t(spec.height);
  std::vector<png_bytep> rows;
  for (int y = 0; y < spec.height; ++y) rows.push_back(const_cast<png_bytep>(packedRows.data()) + size_t(y) * rowBytes);
  png_set_write_fn(png, &out, image_fixtures::AppendPngData, image_fixtures::FlushNothing);
  if (!image_fixtures::WritePngInto(png, info, spec, &rows)) out.clear();
  png_destroy_write_struct(&png, &info);
  return out;
}

// An 8-bit PNG of grey (1), grey and alpha (2), RGB (3) or RGBA (4) pixels, rows top-down.
inline Bytes MakePng8(int width, int height, int channels, const Bytes& pixels, bool interlaced = false) {
  static const int kTypes[5] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                PNG_COLOR_TYPE_RGB_ALPHA};
  PngSpec spec = SpecOf(width, height, kTypes[channels]);
  spec.interlaced = interlaced;
  return MakePng(spec, pixels);
}

// A JPEG (baseline unless progressive) of 1 (grey), 3 (RGB) or 4 (CMYK) components, rows top-down.
inline Bytes MakeJpeg(int width, int height, int components, const Bytes& pixels, int quality = 100,
                      bool progressive = false) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // Full-resolution colour, so that 8 x 8 blocks of one colour come back nearly exact.
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  size_t rowBytes = size_t(width) * size_t(components);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + cinfo.next_scanline * rowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Pixels of 8 x 8 blocks of one colour each (a JPEG keeps them nearly exact), rows top-down.
inline Bytes BlockPixels(int width, int height, int components) {
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) pixels.push_back(BYTE(((x / 8) * 90 + (y / 8) * 50 + c * 60) & 0xF0));
    }
  }
  return pixels;
}

// Rows top-down turned into the bottom-up order that images keep in memory.
inline Bytes FlipRows(const Bytes& pixels, int width, int height, int channels) {
  size_t rowBytes = size_t(width) * size_t(channels);
  Bytes out;
  for (int y = height - 1; y >= 0; --y) {
    out.insert(out.end(), pixels.begin() + long(size_t(y) * rowBytes), pixels.begin() + long(size_t(y + 1) * rowBytes));
  }
  return out;
}

// The check value of a PNG chunk (type and data).
inline uint32_t PngCrc32(const BYTE* data, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The PNG with other sides written into its header chunk, check value redone.
inline Bytes WithPngSides(Bytes png, uint32_t width, uint32_t height) {
  for (int k = 0; k < 4; ++k) {
    png[size_t(16 + k)] = BYTE(width >> (24 - 8 * k));
    png[size_t(20 + k)] = BYTE(height >> (24 - 8 * k));
  }
  uint32_t crc = PngCrc32(png.data() + 12, 17);
  for (int k = 0; k < 4; ++k) png[size_t(29 + k)] = BYTE(crc >> (24 - 8 * k));
  return png;
}
