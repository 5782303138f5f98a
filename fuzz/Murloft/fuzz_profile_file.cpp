// The profile file's header part and world values on any bytes, against counts taken from the
// input's first byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CStreamMemory.h"
#include "ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const DWORD levels = data[0] % 8;
  CStreamMemory in(STREAM_READ, static_cast<const void*>(data + 1), size - 1);
  in.Open();
  std::vector<PlayTime> times(levels ? levels : 1);
  ProfileSlot record{};
  record.levelTimes = times.data();
  ProfileCounts counts{levels, 1, 7, 3};
  if (ReadProfileHeader(&in, counts, &record) != ProfileCheck::kAccepted) return 0;
  ProfileWorld world{};
  if (!ReadProfileWorld(&in, &world)) return 0;
  std::vector<DWORD> params(levels ? levels : 1, 2);
  IsProfileWorldValid(world, levels, params.data());
  return 0;
}
