// Reads arbitrary bytes as a multi-page font file from memory; whatever it accepts must hold 1 to
// 256 pages, no more textures than pages, at most 256 characters a page, every rectangle inside
// its page and usable metrics on every page that draws. The accepted tables are walked as a font
// would: every character list, and the advance of every glyph.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CFontExFile.h"
#include "CStreamMemory.h"
#include "FontRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 21)) return 0;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
  if (size) memcpy(block.get(), data, size);

  CStreamMemory stream(STREAM_READ, static_cast<const void*>(block.get()), size);
  if (stream.Open() != 0) return 0;
  CFontExFile file;
  if (file.Read(&stream) != 0) return 0;

  const UINT pages = file.PageCount();
  if (pages < 1 || pages > kFontExMaxPages || file.TextureCount() > pages) abort();
  volatile uint32_t touch = 0;
  for (UINT p = 0; p < pages; ++p) {
    const FontPage& page = file.Pages()[p];
    if (page.characterCount > kGlyphsPerPage || !page.characters) abort();
    for (DWORD i = 0; i < page.characterCount; ++i) touch = touch + page.characters[i];
    const FontMetrics& m = file.Metrics()[p];
    for (DWORD i = 0; i < kGlyphsPerPage; ++i) {
      const FontRect& r = file.Glyphs()[p * kGlyphsPerPage + i];
      if (!IsValidRect(r)) abort();
      if (IsAbsentRect(r)) continue;
      if (!IsValidMetrics(m)) abort();
      float advance = (r.right - r.left) * m.atlasWidth / float(m.referenceSize);
      if (!std::isfinite(advance)) abort();
    }
  }
  // A reader is used once.
  CStreamMemory again(STREAM_READ, static_cast<const void*>(block.get()), size);
  again.Open();
  if (file.Read(&again) == 0) abort();
  return 0;
}
