// The JPEG decoder of C3DTextureRaw on arbitrary bytes, whatever sides their frame headers claim:
// the decoder itself must refuse a picture that its data could not hold.
#include "fuzz_texture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzTextureDecode(data, size, u"fuzz.jpg");
  return 0;
}
