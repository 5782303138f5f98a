// The contents of a multi-page font file, read field by field and checked as a whole (version,
// page and texture counts, character lists, every rectangle within its page, the metrics) before a
// font takes them over.
#pragma once

#include "FontRecords.h"
#include "win32/Win32Types.h"

class CStream;

// One page of the multi-page font file.
struct FontPage {
  DWORD languageMask;
  DWORD reserved;
  WORD* characters;  // in glyph order, the character each glyph stands for
  DWORD characterCount;
};

// Frees page records made with ENGINE_CALLOC, their character lists included.
void FreeFontPages(FontPage* pages, UINT count);

class CFontExFile {
 public:
  CFontExFile() = default;
  ~CFontExFile();
  CFontExFile(const CFontExFile&) = delete;
  CFontExFile& operator=(const CFontExFile&) = delete;

  // 0 for a whole valid file; 0x80000001 for a short read or a value that fails its check,
  // 0x80000002 when memory runs out. Pages without a glyph may carry zero metrics.
  HRESULT Read(CStream* stream);

  UINT PageCount() const { return m_pageCount; }
  UINT TextureCount() const { return m_textureCount; }
  const FontPage* Pages() const { return m_pages; }
  const FontRect* Glyphs() const { return m_glyphs; }
  const FontMetrics* Metrics() const { return m_metrics; }

  // Hand the tables over (free them with ENGINE_FREE, the pages with FreeFontPages).
  FontPage* TakePages();
  FontRect* TakeGlyphs();
  FontMetrics* TakeMetrics();

 private:
  HRESULT ReadPage(CStream* stream, FontPage* page);

  UINT m_pageCount = 0;
  UINT m_textureCount = 0;
  FontPage* m_pages = nullptr;
  FontRect* m_glyphs = nullptr;
  FontMetrics* m_metrics = nullptr;
};
