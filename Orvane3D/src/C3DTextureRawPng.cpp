// PNG reading and writing over libpng. The library reports errors by a long jump, so each
// function that sets the jump point keeps its state in a record of its caller's frame and holds
// nothing that needs a destructor.
#include <png.h>

#include <csetjmp>

#include "C3DTextureRawDecoders.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"

namespace {

// No deflate stream inflates to more than 1032 times its size: rows that could not come from the
// bytes at hand are refused before anything is allocated for them.
constexpr uint64_t kDeflateMaxRatio = 1032;
constexpr uint64_t kDeflateSlack = 65536;

struct PngReadState {
  ImageSource* source = nullptr;
  png_uint_32 sideLimit = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  BYTE* pixels = nullptr;
  png_bytep* rows = nullptr;
  DecodedImage result;
};

struct PngWriteState {
  FILE* file = nullptr;
  const DecodedImage* image = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep* rows = nullptr;
};

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, size_t length) {
  ImageSource* source = static_cast<ImageSource*>(png_get_io_ptr(png));
  if (!source->Read(data, length)) png_error(png, "read past the end of the data");
}

int BytesPerPixelOf(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 0;
  }
}

int ColorTypeOf(BYTE bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return PNG_COLOR_TYPE_GRAY;
    case 16: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 24: return PNG_COLOR_TYPE_RGB;
    case 32: return PNG_COLOR_TYPE_RGB_ALPHA;
    default: return -1;
  }
}

// Reads the header and sets the transforms that make every picture 8-bit grey, grey and alpha,
// RGB or RGBA; false for a picture refused before its rows are read. Call under the jump point.
bool ReadPngHeader(PngReadState* s, png_uint_32* width, png_uint_32* height, int* bytesPerPixel, int* passes) {
  png_set_read_fn(s->png, s->source, PngRead);
  png_set_user_limits(s->png, s->sideLimit, s->sideLimit);
  png_set_sig_bytes(s->png, 1);
  png_read_info(s->png, s->info);

  int depth, colorType;
  png_get_IHDR(s->png, s->info, width, height, &depth, &colorType, nullptr, nullptr, nullptr);
  uint64_t packedRows = uint64_t(*height) * (uint64_t(png_get_rowbytes(s->png, s->info)) + 1);
  if (packedRows > kDeflateMaxRatio * s->source->Size() + kDeflateSlack) return false;

  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s->png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s->png);
  if (png_get_valid(s->png, s->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s->png);
  // Rounded, not cut to the high byte: 16-bit samples then match what other decoders make of them.
  if (depth == 16) png_set_scale_16(s->png);
  if (depth < 8) png_set_packing(s->png);
  *passes = png_set_interlace_handling(s->png);
  png_read_update_info(s->png, s->info);
  png_get_IHDR(s->png, s->info, width, height, &depth, &colorType, nullptr, nullptr, nullptr);

  *bytesPerPixel = BytesPerPixelOf(colorType);
  if (*bytesPerPixel == 0 || depth != 8 || !ImageSidesWithin(*width, *height, s->sideLimit)) return false;
  return png_get_rowbytes(s->png, s->info) == size_t(*width) * size_t(*bytesPerPixel);
}

HRESULT RunPngRead(PngReadState* s) {
  if (setjmp(png_jmpbuf(s->png))) return RESULT_FAIL;

  png_uint_32 width, height;
  int bytesPerPixel, passes;
  if (!ReadPngHeader(s, &width, &height, &bytesPerPixel, &passes)) return RESULT_FAIL;
  size_t rowBytes = size_t(width) * size_t(bytesPerPixel);

  s->pixels = static_cast<BYTE*>(ENGINE_ALLOC(size_t(ImageByteCount(width, height, 8u * bytesPerPixel))));
  if (!s->pixels) return RESULT_OUT_OF_MEMORY;
  s->rows = static_cast<png_bytep*>(ENGINE_ALLOC(size_t(height) * sizeof(png_bytep)));
  if (!s->rows) return RESULT_OUT_OF_MEMORY;
  // The top row of the picture goes to the last buffer row.
  for (png_uint_32 i = 0; i < height; ++i) s->rows[i] = s->pixels + size_t(height - 1 - i) * rowBytes;
  png_read_image(s->png, s->rows);
  png_read_end(s->png, nullptr);

  s->result.bitsPerPixel = BYTE(8 * bytesPerPixel);
  s->result.width = WORD(width);
  s->result.height = WORD(height);
  s->result.pixels = s->pixels;
  return RESULT_OK;
}

HRESULT RunPngRowRead(PngReadState* s, ImageRowSink* sink) {
  if (setjmp(png_jmpbuf(s->png))) return RESULT_FAIL;
  png_uint_32 width, height;
  int bytesPerPixel, passes;
  if (!ReadPngHeader(s, &width, &height, &bytesPerPixel, &passes) || passes != 1) return RESULT_FAIL;
  if (!sink->Begin(WORD(width), WORD(height), BYTE(8 * bytesPerPixel))) return RESULT_FAIL;
  s->pixels = static_cast<BYTE*>(ENGINE_ALLOC(size_t(width) * size_t(bytesPerPixel)));
  if (!s->pixels) return RESULT_OUT_OF_MEMORY;
  for (png_uint_32 i = 0; i < height; ++i) {
    png_read_row(s->png, s->pixels, nullptr);
    if (!sink->Row(WORD(i), s->pixels)) return RESULT_FAIL;
  }
  png_read_end(s->png, nullptr);
  return RESULT_OK;
}

// Runs one of the readers over a source whose first byte is the PNG signature's; the state's
// buffers are freed however it ends, except the pixels of a whole picture that was decoded.
template <typename Run>
HRESULT ReadPng(ImageSource* source, DWORD sideLimit, PngReadState* state, Run run) {
  BYTE signature;
  if (!source->Read(&signature, 1) || png_sig_cmp(&signature, 0, 1) != 0) return RESULT_FAIL;
  state->source = source;
  state->sideLimit = png_uint_32(sideLimit);
  state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!state->png) return RESULT_OUT_OF_MEMORY;
  state->info = png_create_info_struct(state->png);
  HRESULT result = state->info ? run(state) : RESULT_OUT_OF_MEMORY;
  png_destroy_read_struct(&state->png, &state->info, nullptr);
  ENGINE_FREE(state->rows);
  state->rows = nullptr;
  if (result < 0) {
    ENGINE_FREE(state->pixels);
    state->pixels = nullptr;
  }
  return result;
}

HRESULT RunPngWrite(PngWriteState* s) {
  if (setjmp(png_jmpbuf(s->png))) return RESULT_FAIL;
  const DecodedImage& image = *s->image;
  png_init_io(s->png, s->file);
  png_set_IHDR(s->png, s->info, image.width, image.height, 8, ColorTypeOf(image.bitsPerPixel), PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(s->png, s->info);
  png_write_image(s->png, s->rows);
  png_write_end(s->png, s->info);
  return RESULT_OK;
}

}  // namespace

HRESULT DecodePng(ImageSource* source, DWORD sideLimit, DecodedImage* image) {
  *image = DecodedImage();
  PngReadState state;
  HRESULT result = ReadPng(source, sideLimit, &state, RunPngRead);
  if (result < 0) return result;
  *image = state.result;
  return RESULT_OK;
}

HRESULT DecodePngRows(ImageSource* source, DWORD sideLimit, ImageRowSink* sink) {
  PngReadState state;
  HRESULT result = ReadPng(source, sideLimit, &state, [sink](PngReadState* s) { return RunPngRowRead(s, sink); });
  // The row buffer is the reader's own.
  ENGINE_FREE(state.pixels);
  return result;
}

HRESULT EncodePng(FILE* file, const DecodedImage& image) {
  size_t bytesPerPixel = image.bitsPerPixel / 8;
  if (!file || !image.pixels || image.width == 0 || image.height == 0 || ColorTypeOf(image.bitsPerPixel) < 0) {
    return RESULT_FAIL;
  }
  PngWriteState state;
  state.file = file;
  state.image = &image;
  state.rows = static_cast<png_bytep*>(ENGINE_ALLOC(size_t(image.height) * sizeof(png_bytep)));
  if (!state.rows) return RESULT_OUT_OF_MEMORY;
  size_t rowBytes = size_t(image.width) * bytesPerPixel;
  for (WORD i = 0; i < image.height; ++i) state.rows[i] = image.pixels + size_t(i) * rowBytes;

  HRESULT result = RESULT_OUT_OF_MEMORY;
  state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (state.png) {
    state.info = png_create_info_struct(state.png);
    if (state.info) result = RunPngWrite(&state);
    png_destroy_write_struct(&state.png, &state.info);
  }
  ENGINE_FREE(state.rows);
  return result;
}
