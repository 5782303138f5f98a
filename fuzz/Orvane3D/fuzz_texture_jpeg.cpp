// The JPEG decoder of C3DTextureRaw on arbitrary bytes.
#include "fuzz_texture_decode.h"

namespace {

// A JPEG whose data ends early still decodes at full size, so a few bytes can ask for gigabytes
// of pixels: inputs with any frame header beyond a megapixel are skipped.
constexpr uint64_t kPixelLimit = uint64_t(1) << 20;

bool ClaimsTooManyPixels(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 8 < size; ++i) {
    uint8_t marker = data[i + 1];
    bool frame = data[i] == 0xFF && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                 marker != 0xCC;
    if (!frame) continue;
    uint64_t height = uint64_t(data[i + 5]) << 8 | data[i + 6];
    uint64_t width = uint64_t(data[i + 7]) << 8 | data[i + 8];
    if (width * height > kPixelLimit) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ClaimsTooManyPixels(data, size)) return 0;
  FuzzTextureDecode(data, size, u"fuzz.jpg");
  return 0;
}
