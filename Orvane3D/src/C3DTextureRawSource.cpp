/*
 * Hands bytes to the decoders from a memory block or an open file, with one position that never
 * passes the size given at creation.
 */
#include <algorithm>
#include <cstring>

#include "C3DTextureRaw.h"
#include "C3DTextureRawDecoders.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"

ImageSource ImageSource::FromMemory(const void* data, size_t size) {
  return ImageSource(static_cast<const BYTE*>(data), nullptr, data ? size : 0);
}

ImageSource ImageSource::FromFile(FILE* file, uint64_t size) { return ImageSource(nullptr, file, file ? size : 0); }

bool ImageSource::Read(void* buffer, size_t count) {
  // Checked first, so a request that is too long consumes nothing; a file that ends early has
  // still moved the position.
  if (count > Remaining()) return false;
  return ReadSome(buffer, count) == count;
}

size_t ImageSource::ReadSome(void* buffer, size_t count) {
  size_t wanted = size_t(std::min<uint64_t>(count, Remaining()));
  if (wanted == 0) return 0;
  size_t got;
  if (m_file) {
    got = std::fread(buffer, 1, wanted, m_file);
  } else {
    std::memcpy(buffer, m_memory + m_position, wanted);
    got = wanted;
  }
  // Advances by what arrived: after a file ends early, Remaining stays above 0, which the JPEG
  // reader uses to tell truncation from the limit.
  m_position += got;
  return got;
}

HRESULT DecodeRaw(ImageSource* source, DWORD sideLimit, DecodedImage* image) {
  *image = DecodedImage();
  // With no header to check, the length decides: exactly 256 x 256 x 3 = 196608 bytes must remain.
  if (source->Remaining() != kRawImageBytes || !ImageSidesWithin(kRawImageSide, kRawImageSide, sideLimit)) {
    return RESULT_FAIL;
  }
  BYTE* pixels = static_cast<BYTE*>(ENGINE_ALLOC(kRawImageBytes));
  if (!pixels) return RESULT_OUT_OF_MEMORY;
  if (!source->Read(pixels, kRawImageBytes)) {
    ENGINE_FREE(pixels);
    return RESULT_FAIL;
  }
  image->bitsPerPixel = 24;
  image->width = WORD(kRawImageSide);
  image->height = WORD(kRawImageSide);
  image->pixels = pixels;
  return RESULT_OK;
}
