/*
 * Reads cairo surfaces into plain pixel arrays and encodes those as PNG, JPEG or a packed bit mask
 * in memory. Both picture encoders hand a C library its rows and collect the compressed bytes in
 * the caller's Bytes. Library errors come back by longjmp to a setjmp point that frees the
 * library's structs and reports failure, so C++ objects with destructors have to exist before that
 * point. The mask encoder uses no library and cannot fail.
 */
#include "ArtImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace {

void PngAppend(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

void PngError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }

void PngWarning(png_structp, png_const_charp) {}

// pub must stay the first member: JpegExit casts the library's pointer to it back to the whole
// struct to reach jump.
struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

void JpegExit(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

void JpegSilence(j_common_ptr, int) {}

// libpng unwinds through longjmp, so the rows are made before and nothing changes after setjmp.
bool WritePng(int width, int height, int colorType, png_bytep* rows, Bytes* bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // An error in the calls below comes back here through PngError, so both structs are freed in
  // this one place.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, bytes, PngAppend, PngFlush);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Picture PictureFromSurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  Picture p;
  p.width = cairo_image_surface_get_width(surface);
  p.height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  p.rgba.resize(size_t(p.width) * size_t(p.height) * 4);
  for (int y = 0; y < p.height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < p.width; ++x) {
      const uint32_t v = row[x];
      const unsigned a = v >> 24;
      unsigned c[3] = {(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
      uint8_t* out = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
      for (int k = 0; k < 3; ++k) {
        // Undoes the premultiplication with rounding: colour 64 at alpha 128 gives (64 x 255 + 64)
        // / 128 = 128. Alpha 0 holds no colour and becomes black, which also avoids dividing by
        // zero.
        unsigned straight = a ? (c[k] * 255 + a / 2) / a : 0;
        out[k] = uint8_t(straight > 255 ? 255 : straight);
      }
      out[3] = uint8_t(a);
    }
  }
  return p;
}

std::vector<uint8_t> CoverageFromSurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<uint8_t> coverage(size_t(w) * size_t(h));
  // Copied row by row, since the stride may be wider than the w bytes of a row.
  for (int y = 0; y < h; ++y) std::memcpy(&coverage[size_t(y) * size_t(w)], data + size_t(y) * size_t(stride), size_t(w));
  return coverage;
}

bool EncodePng(const Picture& picture, Bytes* bytes, std::string* error) {
  bool opaque = true;
  for (size_t i = 3; i < picture.rgba.size(); i += 4) opaque = opaque && picture.rgba[i] == 255;
  const int channels = opaque ? 3 : 4;
  std::vector<uint8_t> rows(size_t(picture.width) * size_t(picture.height) * size_t(channels));
  for (size_t i = 0, o = 0; i < picture.rgba.size(); i += 4) {
    for (int k = 0; k < channels; ++k) rows[o++] = picture.rgba[i + size_t(k)];
  }
  // libpng wants one pointer per row. They point into rows, so rows must not be resized before the
  // write is done.
  std::vector<png_bytep> pointers(size_t(picture.height));
  for (int y = 0; y < picture.height; ++y)
    pointers[size_t(y)] = &rows[size_t(y) * size_t(picture.width) * size_t(channels)];
  bytes->clear();
  if (!WritePng(picture.width, picture.height, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, pointers.data(),
                bytes)) {
    *error = "the PNG writer failed";
    return false;
  }
  return true;
}

bool EncodeJpeg(const Picture& picture, int quality, Bytes* bytes, std::string* error) {
  jpeg_compress_struct cinfo;
  JpegError jerr;
  cinfo.err = jpeg_std_error(&jerr.pub);
  jerr.pub.error_exit = JpegExit;
  jerr.pub.emit_message = JpegSilence;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Made before setjmp, so that a jump out of the library skips no destructor.
  std::vector<uint8_t> row(size_t(picture.width) * 3);
  if (setjmp(jerr.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    *error = "the JPEG writer failed";
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(picture.width);
  cinfo.image_height = JDIMENSION(picture.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and chooses a quality of its own, so jpeg_set_quality
  // has to come after it.
  jpeg_set_defaults(&cinfo);
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines moves next_scanline on, which ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* in = &picture.rgba[size_t(cinfo.next_scanline) * size_t(picture.width) * 4];
    for (int x = 0; x < picture.width; ++x) std::memcpy(&row[size_t(x) * 3], in + size_t(x) * 4, 3);
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&cinfo, &pointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The library allocates buffer with malloc and settles its address and size when the image is
  // finished, so the copy waits until then and free releases it.
  bytes->assign(buffer, buffer + size);
  std::free(buffer);
  return true;
}

Bytes EncodePickMask(const std::vector<uint8_t>& coverage, int width, int height) {
  const uint64_t bits = uint64_t(width) * uint64_t(height);
  const uint32_t words = uint32_t((bits + 31) / 32);
  std::vector<uint32_t> mask(words, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (coverage[size_t(y) * size_t(width) + size_t(x)] < kMaskThreshold) continue;
      // Row 0 of the picture goes last. For a 40 x 2 mask, pixel (3, 0) is bit 40 x 1 + 3 = 43,
      // which is bit 11 of word 1; the 80 bits take 3 words, 16 bytes with the count.
      const uint64_t bit = uint64_t(width) * uint64_t(height - 1 - y) + uint64_t(x);
      mask[size_t(bit / 32)] |= 1u << (bit % 32);
    }
  }
  Bytes out;
  auto put = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  put(words);
  for (uint32_t w : mask) put(w);
  return out;
}
