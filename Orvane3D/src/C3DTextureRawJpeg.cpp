// JPEG decoding over the libjpeg 6b interface, with two data sources of our own: an open file
// limited to a byte count, read in chunks, and a memory block handed over whole. Library errors
// come back through a long jump to the one function that sets it; that function keeps its state
// in a record of its caller's frame and holds nothing that needs a destructor.
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>

#include "C3DTextureRawDecoders.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"

namespace {

constexpr size_t kJpegChunk = 4096;
// The library decodes a picture whose data ends early at its full size, filling what is missing
// with grey: a few hundred bytes can claim gigabytes. Huffman-coded scans spend at least one bit
// on each 8 x 8 block they carry, so real files stay far below this many pixels per byte of
// data; small pictures pass whatever their data.
constexpr uint64_t kJpegPixelsPerByte = 1024;
constexpr uint64_t kJpegPixelsFree = uint64_t(1) << 20;
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

struct JpegErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

struct JpegSource {
  jpeg_source_mgr pub;
  ImageSource* source;
  bool started;
  JOCTET buffer[kJpegChunk];
};

struct JpegDecodeState {
  DWORD sideLimit;
  jpeg_decompress_struct cinfo;
  JpegErrorManager error;
  JpegSource source;
  BYTE* pixels;
  DecodedImage result;
};

void JpegErrorExit(j_common_ptr cinfo) {
  JpegErrorManager* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  std::longjmp(error->jump, 1);
}

// Warnings about damaged data stay quiet: the image decodes as far as it can.
void JpegOutputMessage(j_common_ptr) {}

void JpegInitSource(j_decompress_ptr) {}

void JpegTermSource(j_decompress_ptr) {}

JpegSource* SourceOf(j_decompress_ptr cinfo) { return reinterpret_cast<JpegSource*>(cinfo->src); }

void SupplyEndOfImage(JpegSource* source) {
  source->pub.next_input_byte = kEndOfImage;
  source->pub.bytes_in_buffer = sizeof kEndOfImage;
}

boolean JpegFillFromFile(j_decompress_ptr cinfo) {
  JpegSource* source = SourceOf(cinfo);
  size_t got = source->source->ReadSome(source->buffer, kJpegChunk);
  if (got == 0) {
    if (!source->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // The limit ends the data with an end-of-image marker; a file that ends before it also
    // earns a warning.
    if (source->source->Remaining() > 0) WARNMS(cinfo, JWRN_JPEG_EOF);
    SupplyEndOfImage(source);
    return TRUE;
  }
  source->started = true;
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = got;
  return TRUE;
}

boolean JpegFillFromMemory(j_decompress_ptr cinfo) {
  JpegSource* source = SourceOf(cinfo);
  if (!source->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
  WARNMS(cinfo, JWRN_JPEG_EOF);
  SupplyEndOfImage(source);
  return TRUE;
}

void JpegSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* pub = cinfo->src;
  while (size_t(count) > pub->bytes_in_buffer) {
    count -= long(pub->bytes_in_buffer);
    pub->fill_input_buffer(cinfo);
  }
  pub->next_input_byte += count;
  pub->bytes_in_buffer -= size_t(count);
}

void InstallSource(JpegDecodeState* s, ImageSource* source) {
  JpegSource* js = &s->source;
  js->source = source;
  js->pub.init_source = JpegInitSource;
  js->pub.skip_input_data = JpegSkip;
  js->pub.resync_to_restart = jpeg_resync_to_restart;
  js->pub.term_source = JpegTermSource;
  if (source->IsMemory()) {
    js->pub.fill_input_buffer = JpegFillFromMemory;
    js->pub.next_input_byte = source->MemoryHere();
    js->pub.bytes_in_buffer = size_t(source->Remaining());
    js->started = js->pub.bytes_in_buffer > 0;
  } else {
    js->pub.fill_input_buffer = JpegFillFromFile;
    js->pub.next_input_byte = nullptr;
    js->pub.bytes_in_buffer = 0;
    js->started = false;
  }
  s->cinfo.src = &js->pub;
}

bool AcceptedOutput(const JpegDecodeState& s, const ImageSource& source) {
  const jpeg_decompress_struct& cinfo = s.cinfo;
  // Four components (CMYK) would pass for R, G, B, A: only grey and colour pictures are taken.
  if (cinfo.output_components != 1 && cinfo.output_components != 3) return false;
  if (!ImageSidesWithin(cinfo.output_width, cinfo.output_height, s.sideLimit)) return false;
  uint64_t pixels = uint64_t(cinfo.output_width) * cinfo.output_height;
  return pixels <= kJpegPixelsPerByte * source.Size() + kJpegPixelsFree;
}

HRESULT RunJpegDecode(JpegDecodeState* s, ImageSource* source) {
  if (setjmp(s->error.jump)) return RESULT_FAIL;
  jpeg_create_decompress(&s->cinfo);
  InstallSource(s, source);
  jpeg_read_header(&s->cinfo, TRUE);
  jpeg_calc_output_dimensions(&s->cinfo);
  if (!AcceptedOutput(*s, *source)) return RESULT_FAIL;
  jpeg_start_decompress(&s->cinfo);
  if (!AcceptedOutput(*s, *source)) return RESULT_FAIL;

  JDIMENSION width = s->cinfo.output_width;
  JDIMENSION height = s->cinfo.output_height;
  int components = s->cinfo.output_components;
  size_t rowBytes = size_t(width) * size_t(components);
  s->pixels = static_cast<BYTE*>(ENGINE_ALLOC(size_t(ImageByteCount(width, height, 8u * components))));
  if (!s->pixels) return RESULT_OUT_OF_MEMORY;
  // The first scanline is the top of the picture: it goes to the last row.
  while (s->cinfo.output_scanline < height) {
    JSAMPROW row = s->pixels + size_t(height - 1 - s->cinfo.output_scanline) * rowBytes;
    if (jpeg_read_scanlines(&s->cinfo, &row, 1) != 1) return RESULT_FAIL;
  }
  jpeg_finish_decompress(&s->cinfo);

  s->result.bitsPerPixel = BYTE(8 * components);
  s->result.width = WORD(width);
  s->result.height = WORD(height);
  s->result.pixels = s->pixels;
  return RESULT_OK;
}

}  // namespace

HRESULT DecodeJpeg(ImageSource* source, DWORD sideLimit, DecodedImage* image) {
  *image = DecodedImage();
  JpegDecodeState* state = static_cast<JpegDecodeState*>(ENGINE_CALLOC(1, sizeof(JpegDecodeState)));
  if (!state) return RESULT_OUT_OF_MEMORY;
  state->sideLimit = sideLimit;
  state->cinfo.err = jpeg_std_error(&state->error.pub);
  state->error.pub.error_exit = JpegErrorExit;
  state->error.pub.output_message = JpegOutputMessage;
  HRESULT result = RunJpegDecode(state, source);
  jpeg_destroy_decompress(&state->cinfo);
  if (result < 0) {
    ENGINE_FREE(state->pixels);
  } else {
    *image = state->result;
  }
  ENGINE_FREE(state);
  return result;
}
