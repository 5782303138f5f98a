// Opens arbitrary bytes as a TrueType font held in memory, as the fonts do with a font from the
// pack, and rasterises the printable characters at a size taken from the input's last byte:
// whatever the atlas accepts has usable metrics, rectangles inside the atlas, and pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CTrueTypeAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  // An exact-sized copy, kept while the face lives, so that any read past the font is caught.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
  std::memcpy(block.get(), data, size);
  CTrueTypeAtlas atlas;
  if (atlas.OpenMemory(block.get(), DWORD(size)) != 0) return 0;
  DWORD codes[95];
  for (DWORD i = 0; i < 95; ++i) codes[i] = 32 + i;
  const DWORD referenceSize = 1 + data[size - 1] % 64;
  if (atlas.Rasterise(codes, 95, referenceSize, INT(data[size - 1] % 5) - 1, true) != 0) return 0;
  if (!IsValidMetrics(atlas.Metrics()) || !atlas.Pixels() || atlas.Height() == 0) abort();
  for (DWORD i = 0; i < atlas.Count(); ++i)
    if (!IsValidRect(atlas.Rect(i))) abort();
  volatile BYTE last = atlas.Pixels()[size_t(kAtlasWidth) * atlas.Height() - 1];
  (void)last;
  return 0;
}
