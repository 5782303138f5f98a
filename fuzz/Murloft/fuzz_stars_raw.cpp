// The stars' raw file: its header, then its sound record.
#include "CStars.h"
#include "fuzz_raw_sound_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzRawSoundRecord<CStars>(data, size);
}
