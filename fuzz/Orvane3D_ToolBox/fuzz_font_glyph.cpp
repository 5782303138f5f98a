// Reads arbitrary bytes as a glyph file from memory; whatever it accepts must be exactly the
// file's size, version 2, with rectangles inside their page and usable metrics. The records are
// also read on their own, without the size check, so that short reads are reached anywhere.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CStreamMemory.h"
#include "FontRecords.h"

namespace {

void CheckAccepted(const FontRect* rects, const FontMetrics& metrics) {
  if (!IsValidMetrics(metrics)) abort();
  for (DWORD k = 0; k < kGlyphFileRecords; ++k) {
    const FontRect& r = rects[k];
    if (!IsValidRect(r)) abort();
    float advance = (r.right - r.left) * metrics.atlasWidth / float(metrics.referenceSize);
    if (!std::isfinite(advance) || advance < 0.0f) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
  if (size) memcpy(block.get(), data, size);

  FontRect rects[kGlyphFileRecords];
  FontMetrics metrics;
  CStreamMemory file(STREAM_READ, static_cast<const void*>(block.get()), size);
  if (file.Open() == 0 && ReadGlyphFile(&file, rects, &metrics) == 0) {
    if (size != kGlyphFileSize) abort();
    if ((block[0] | (block[1] << 8)) != kGlyphFileVersion) abort();
    CheckAccepted(rects, metrics);
  }
  CStreamMemory records(STREAM_READ, static_cast<const void*>(block.get()), size);
  if (records.Open() == 0 && ReadGlyphRecords(&records, rects, &metrics)) {
    if (size < kGlyphFileSize - 2) abort();
    CheckAccepted(rects, metrics);
  }
  return 0;
}
