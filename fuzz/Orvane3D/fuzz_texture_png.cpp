// The PNG decoder of C3DTextureRaw on arbitrary bytes.
#include "fuzz_texture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzTextureDecode(data, size, u"fuzz.png");
  return 0;
}
