// Reads arbitrary bytes as a sound list: a list that is taken must name only texts that end
// inside it, and a refused one must leave the list read before it whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CSoundsManager.h"
#include "CStreamMemory.h"
#include "OrvaneStrings.h"

namespace {

const uint8_t kKnownList[] = {2, 6, 0, 0, 0, 2, 1, 0, 0, 0, 'a', 0, '.', 0, 'w', 0, 'a', 0, 'v', 0, 0, 0, 0, 0};

HRESULT ReadInto(CSoundsManager& manager, const uint8_t* data, size_t size) {
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
  if (stream.Open() < 0) return HRESULT(0x80000001);
  return manager.ReadSoundList(&stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // An exact-sized copy, so that any read past the bytes is caught.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
  if (size) memcpy(block.get(), data, size);

  CSoundsManager manager(nullptr, 0x42422, nullptr);
  if (ReadInto(manager, kKnownList, sizeof kKnownList) != 0) abort();

  if (ReadInto(manager, block.get(), size) == 0) {
    // The names came out of the bytes: none is longer than they are.
    const size_t limit = size / 2;
    for (UINT i = 0; i < manager.GetCount(); ++i) {
      const WCHAR* name = manager.GetName(i);
      if (!name) abort();
      size_t n = 0;
      while (name[n] != 0) {
        if (++n > limit) abort();
      }
    }
    if (manager.GetName(manager.GetCount()) != nullptr) abort();
    if (manager.GetSound(0) != nullptr) abort();
  } else {
    if (manager.GetCount() != 1 || StrCompare(manager.GetName(0), u"a.wav") != 0) abort();
  }
  manager.Unload();
  return 0;
}
