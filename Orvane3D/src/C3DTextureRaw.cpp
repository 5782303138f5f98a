/*
 * Turns picture files into one pixel buffer and back. Each loader empties the image, wraps its
 * input in an ImageSource and hands it to Load, which decodes by file extension, checks the sides
 * against the world's power-of-two rule and shrinks the picture by block averaging when the
 * world's limits or size shift ask for it. DecodeRows takes another path: it passes rows to a sink
 * and leaves the image's own pixels and sides alone. The ownership flag ties the rest together,
 * since Release frees only a buffer the image owns.
 */
#include "C3DTextureRaw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "C3DTextureRawDecoders.h"
#include "OrvaneLog.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

// Subtracting 1 flips the lowest set bit and the zeros below it, so the AND is 0 only for a single
// bit: 64 & 63 is 0, 96 & 95 is 64. Zero needs its own test, as it would pass the AND.
bool IsPowerOfTwo(uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

bool HasExtension(const WCHAR* name, const WCHAR* extension) {
  return StrCompareNoCase(GetFileExtension(name), extension) == RESULT_OK;
}

// Mean of each pixel byte over fx x fy blocks of the source.
void AverageBlocks(const BYTE* source, uint64_t sourceWidth, BYTE* target, uint64_t width, uint64_t height,
                   uint64_t fx, uint64_t fy, size_t bytesPerPixel) {
  // The source must hold at least width * fx by height * fy pixels, because no block is clipped at
  // an edge. The division truncates: bytes 10, 11, 11, 11 sum to 43 and give 10.
  uint64_t blockSize = fx * fy;
  for (uint64_t i = 0; i < height; ++i) {
    for (uint64_t j = 0; j < width; ++j) {
      for (size_t b = 0; b < bytesPerPixel; ++b) {
        uint64_t sum = 0;
        for (uint64_t y = i * fy; y < i * fy + fy; ++y) {
          const BYTE* row = source + (y * sourceWidth + j * fx) * bytesPerPixel + b;
          for (uint64_t x = 0; x < fx; ++x) sum += row[x * bytesPerPixel];
        }
        target[(i * width + j) * bytesPerPixel + b] = BYTE(sum / blockSize);
      }
    }
  }
}

}  // namespace

unsigned long long C3DTextureRaw::GetByteCount() const { return ImageByteCount(m_width, m_height, m_bitsPerPixel); }

HRESULT C3DTextureRaw::Init() { return RESULT_OK; }

// Unlike Release, this frees the buffer even when it was attached and not owned, so such a buffer
// must come from the engine's allocator if Free is to be called. The sides and depth stay as they
// were.
HRESULT C3DTextureRaw::Free() {
  ENGINE_FREE(m_pixels);
  m_pixels = nullptr;
  m_ownsPixels = false;
  return RESULT_OK;
}

void C3DTextureRaw::Release() {
  if (m_ownsPixels) ENGINE_FREE(m_pixels);
  m_pixels = nullptr;
  m_ownsPixels = false;
}

void C3DTextureRaw::Clear() {
  Release();
  Store(DecodedImage());
}

HRESULT C3DTextureRaw::Report(HRESULT result) {
  if (m_worldData) m_worldData->lastResult = result;
  return result;
}

HRESULT C3DTextureRaw::CreateCopy(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels) {
  // The old buffer goes before the copy is made, so pixels must not point into a buffer this image
  // owns. If the allocation fails, the image stays empty.
  Clear();
  uint64_t bytes = ImageByteCount(width, height, bitsPerPixel);
  // Asking for at least one byte keeps a picture with a zero side from requesting an empty block.
  BYTE* copy = static_cast<BYTE*>(ENGINE_ALLOC(size_t(std::max<uint64_t>(bytes, 1))));
  if (!copy) return Report(RESULT_OUT_OF_MEMORY);
  // Without a source the image starts black, ready to be drawn into.
  if (pixels) {
    std::memcpy(copy, pixels, size_t(bytes));
  } else {
    std::memset(copy, 0, size_t(bytes));
  }
  m_width = m_decodedWidth = width;
  m_height = m_decodedHeight = height;
  m_bitsPerPixel = bitsPerPixel;
  m_pixels = copy;
  m_ownsPixels = true;
  return RESULT_OK;
}

HRESULT C3DTextureRaw::Attach(WORD width, WORD height, BYTE bitsPerPixel, void* pixels) {
  // Attaching the buffer already held must not free it. The image still gives up ownership below,
  // so the caller then has to free it.
  if (pixels != m_pixels) Release();
  m_width = m_decodedWidth = width;
  m_height = m_decodedHeight = height;
  m_bitsPerPixel = bitsPerPixel;
  m_pixels = static_cast<BYTE*>(pixels);
  m_ownsPixels = false;
  return RESULT_OK;
}

// Takes over the decoder's buffer without freeing the one held before, so callers must Release
// first.
void C3DTextureRaw::Store(const DecodedImage& image) {
  m_bitsPerPixel = image.bitsPerPixel;
  m_width = m_decodedWidth = image.width;
  m_height = m_decodedHeight = image.height;
  m_pixels = image.pixels;
  m_ownsPixels = image.pixels != nullptr;
}

DWORD C3DTextureRaw::SideLimit() const {
  uint64_t limit = kImageSideLimit;
  if (m_worldData) limit = std::max<uint64_t>({limit, m_worldData->maxTextureWidth, m_worldData->maxTextureHeight});
  // Sides are 16-bit.
  return DWORD(std::min<uint64_t>(limit, 0xFFFF));
}

HRESULT C3DTextureRaw::Decode(ImageSource* source, const WCHAR* name) {
  HRESULT (*decoder)(ImageSource*, DWORD, DecodedImage*);
  if (HasExtension(name, u".tga")) {
    decoder = DecodeTga;
  } else if (HasExtension(name, u".png")) {
    decoder = DecodePng;
  } else if (HasExtension(name, u".jpg")) {
    decoder = DecodeJpeg;
  } else if (HasExtension(name, u".raw")) {
    decoder = DecodeRaw;
  } else {
    return RESULT_FAIL;
  }
  DecodedImage image;
  HRESULT result = decoder(source, SideLimit(), &image);
  // Stored even when the decoder failed, so that any pixels it left behind are owned here and
  // freed later.
  Store(image);
  if (result == RESULT_OUT_OF_MEMORY) Report(result);
  return result;
}

bool C3DTextureRaw::SidesAllowed(uint64_t width, uint64_t height) const {
  return !(m_worldData && m_worldData->powerOfTwoTextures && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)));
}

HRESULT C3DTextureRaw::Load(ImageSource* source, const WCHAR* name, HRESULT notPowerOfTwo) {
  HRESULT result = Decode(source, name);
  // The sides are checked whatever the decoder returned, so a refusal here replaces the decoder's
  // own code.
  if (!SidesAllowed(m_width, m_height)) return Report(notPowerOfTwo);
  HRESULT reduced = Reduce(name);
  if (reduced < 0) return reduced;
  return result;
}

void C3DTextureRaw::ReducedSides(uint64_t width, uint64_t height, uint64_t* newWidth, uint64_t* newHeight) const {
  *newWidth = width;
  *newHeight = height;
  if (!m_worldData) return;
  uint64_t maxWidth = m_worldData->maxTextureWidth;
  uint64_t maxHeight = m_worldData->maxTextureHeight;
  // Shrinking needs all four sides to be powers of two; then each new side divides the old one
  // exactly and the blocks cover the whole picture.
  if (!IsPowerOfTwo(maxWidth) || !IsPowerOfTwo(maxHeight) || !IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return;
  // The shift applies even to a picture within the limits, and each side is then capped by itself,
  // so proportions can change. With shift 1 and limits of 256, 1024x512 becomes 512x256, then
  // 256x256. Shifts of 64 or more are undefined for a 64-bit value, hence the test.
  DWORD shift = m_worldData->textureSizeShift;
  // A side never shrinks to nothing, whatever the shift.
  *newWidth = std::max<uint64_t>(shift < 64 ? width >> shift : 0, 1);
  *newHeight = std::max<uint64_t>(shift < 64 ? height >> shift : 0, 1);
  if (maxWidth < *newWidth || maxHeight < *newHeight) {
    *newWidth = std::min(*newWidth, maxWidth);
    *newHeight = std::min(*newHeight, maxHeight);
  }
}

HRESULT C3DTextureRaw::Reduce(const WCHAR* name) {
  if (!m_worldData || !m_pixels) return RESULT_OK;
  uint64_t width = m_width;
  uint64_t height = m_height;
  uint64_t newWidth, newHeight;
  ReducedSides(width, height, &newWidth, &newHeight);
  // Source pixels per target pixel, rounded up: 1024 to 256 gives (1024 + 255) / 256 = 4.
  uint64_t fx = (width + newWidth - 1) / newWidth;
  uint64_t fy = (height + newHeight - 1) / newHeight;
  if (fx == 1 && fy == 1) return RESULT_OK;
  size_t bytesPerPixel = m_bitsPerPixel / 8;
  if (bytesPerPixel < 1 || bytesPerPixel > 4) return RESULT_OK;

  LogMessage(m_worldData->logPath, 0, u"# C3DTextureRaw resized texture from %dx%d to %dx%d : \"%s\"\n", int(width),
             int(height), int(newWidth), int(newHeight), name ? name : u"N/A texture name");
  // The old pixels are the source of the averaging, so they are released only afterwards; if this
  // allocation fails they stay in place at full size.
  BYTE* reduced = static_cast<BYTE*>(ENGINE_ALLOC(size_t(ImageByteCount(newWidth, newHeight, m_bitsPerPixel))));
  if (!reduced) return Report(RESULT_OUT_OF_MEMORY);
  AverageBlocks(m_pixels, width, reduced, newWidth, newHeight, fx, fy, bytesPerPixel);
  Release();
  m_pixels = reduced;
  m_ownsPixels = true;
  // Only the current sides change; the decoded ones keep the file's size.
  m_width = WORD(newWidth);
  m_height = WORD(newHeight);
  return RESULT_OK;
}

namespace {

// Lets a picture through to the caller's sink only when the texture rules leave it as it stands.
class RuledRows : public ImageRowSink {
 public:
  using Allowed = bool (*)(const C3DTextureRaw*, WORD, WORD);
  RuledRows(const C3DTextureRaw* image, Allowed allowed, ImageRowSink* to) : image_(image), allowed_(allowed), to_(to) {}
  bool Begin(WORD width, WORD height, BYTE bitsPerPixel) override {
    // The caller's sink is not begun for a picture the rules refuse.
    return allowed_(image_, width, height) && to_->Begin(width, height, bitsPerPixel);
  }
  bool Row(WORD top, const BYTE* pixels) override { return to_->Row(top, pixels); }

 private:
  const C3DTextureRaw* image_;
  Allowed allowed_;
  ImageRowSink* to_;
};

}  // namespace

// Averaging needs the whole picture, so one that would be reduced is refused here;
// C3DTexture::LoadForRows then falls back to the whole load. With shift 1, a 512x512 picture is
// refused if the limits are powers of two.
HRESULT C3DTextureRaw::DecodeRows(FILE* file, DWORD size, const WCHAR* name, ImageRowSink* sink) {
  if (!file || !sink || !name || !HasExtension(name, u".png")) return RESULT_FAIL;
  RuledRows ruled(this,
                  [](const C3DTextureRaw* image, WORD width, WORD height) {
                    uint64_t w, h;
                    image->ReducedSides(width, height, &w, &h);
                    return image->SidesAllowed(width, height) && w == width && h == height;
                  },
                  sink);
  ImageSource source = ImageSource::FromFile(file, size);
  return DecodePngRows(&source, SideLimit(), &ruled);
}

HRESULT C3DTextureRaw::LoadFromMemory(const void* address, DWORD size, const WCHAR* name) {
  Clear();
  ImageSource source = ImageSource::FromMemory(address, size);
  return Load(&source, name, RESULT_NOT_POW2_GL);
}

HRESULT C3DTextureRaw::LoadFromPacker(PackHandle* pack) {
  Clear();
  if (!pack || !pack->file) return RESULT_FAIL;
  // The entry's size bounds the source, since other data may follow it in the pack. The file stays
  // open for its owner.
  ImageSource source = ImageSource::FromFile(pack->file, pack->entrySize);
  return Load(&source, pack->entryName, RESULT_NOT_POW2);
}

HRESULT C3DTextureRaw::LoadFromFile(const WCHAR* path) {
  Clear();
  FILE* file = path ? _wfopen(path, u"rb") : nullptr;
  if (!file) return Report(RESULT_OPEN_FAILED);
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  HRESULT result = RESULT_FAIL;
  if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
    ImageSource source = ImageSource::FromFile(file, uint64_t(size));
    result = Load(&source, path, RESULT_NOT_POW2);
  }
  std::fclose(file);
  return result;
}

HRESULT C3DTextureRaw::SaveAsPng(const WCHAR* path) {
  if (!path || !HasExtension(path, u".png")) return RESULT_FAIL;
  DecodedImage image;
  image.bitsPerPixel = m_bitsPerPixel;
  image.width = m_width;
  image.height = m_height;
  image.pixels = m_pixels;
  if (!image.pixels || image.width == 0 || image.height == 0) return RESULT_FAIL;

  // Encoding goes to a neighbouring file first, so a failed save leaves an existing picture at the
  // path untouched.
  std::u16string temporary = std::u16string(path) + u".tmp";
  FILE* file = _wfopen(temporary.c_str(), u"wb");
  if (!file) return Report(RESULT_WRITE_OPEN_FAILED);
  HRESULT result = EncodePng(file, image);
  // Closing writes out what is still buffered, so a failure here also means an incomplete file.
  bool closed = std::fclose(file) == 0;
  std::string from = ResolveHostPath(temporary.c_str());
  if (result < 0 || !closed) {
    std::remove(from.c_str());
    return result < 0 ? result : RESULT_FAIL;
  }
  if (std::rename(from.c_str(), ResolveHostPath(path).c_str()) != 0) {
    std::remove(from.c_str());
    return Report(RESULT_WRITE_OPEN_FAILED);
  }
  return RESULT_OK;
}
