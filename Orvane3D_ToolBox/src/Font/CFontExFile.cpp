/*
 * Loads a multi-page font file into three tables that this object owns until a caller takes them.
 * Read goes in file order: version, counts, the page records with their character lists, then the
 * glyph rectangles of all pages, then all metrics. A failed Read leaves partial tables for the
 * destructor to free, and the same object then refuses another Read if it holds any.
 */
#include "CFontExFile.h"

#include "CStream.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"

void FreeFontPages(FontPage* pages, UINT count) {
  if (!pages) return;
  for (UINT p = 0; p < count; ++p) ENGINE_FREE(pages[p].characters);
  ENGINE_FREE(pages);
}

CFontExFile::~CFontExFile() {
  FreeFontPages(m_pages, m_pageCount);
  ENGINE_FREE(m_glyphs);
  ENGINE_FREE(m_metrics);
}

// Clearing the member passes ownership on, so the destructor no longer frees the table. The page
// count stays, as the new owner needs it for FreeFontPages.
FontPage* CFontExFile::TakePages() {
  FontPage* pages = m_pages;
  m_pages = nullptr;
  return pages;
}

FontRect* CFontExFile::TakeGlyphs() {
  FontRect* glyphs = m_glyphs;
  m_glyphs = nullptr;
  return glyphs;
}

FontMetrics* CFontExFile::TakeMetrics() {
  FontMetrics* metrics = m_metrics;
  m_metrics = nullptr;
  return metrics;
}

HRESULT CFontExFile::ReadPage(CStream* stream, FontPage* page) {
  if (!ReadFontDword(stream, &page->languageMask) || !ReadFontDword(stream, &page->reserved) ||
      !ReadFontDword(stream, &page->characterCount)) {
    return RESULT_FAIL;
  }
  // A page has one character per glyph at most.
  if (page->characterCount > kGlyphsPerPage) return RESULT_FAIL;
  BYTE raw[2 * kGlyphsPerPage];
  if (page->characterCount && !stream->Read(raw, 1, 2 * size_t(page->characterCount))) return RESULT_FAIL;
  // An empty list still gets one slot, so a null pointer here means that memory ran out.
  page->characters =
      static_cast<WORD*>(ENGINE_CALLOC(page->characterCount ? page->characterCount : 1, sizeof(WORD)));
  if (!page->characters) return RESULT_OUT_OF_MEMORY;
  // Characters are stored low byte first: bytes 0x34 0x12 give 0x1234.
  for (DWORD i = 0; i < page->characterCount; ++i)
    page->characters[i] = WORD(raw[2 * i] | (raw[2 * i + 1] << 8));
  return RESULT_OK;
}

HRESULT CFontExFile::Read(CStream* stream) {
  if (!stream || m_pages || m_glyphs || m_metrics) return RESULT_FAIL;
  WORD version;
  if (!ReadFontWord(stream, &version) || version != kFontExVersion) return RESULT_FAIL;
  DWORD pages, textures;
  if (!ReadFontDword(stream, &pages) || !ReadFontDword(stream, &textures)) return RESULT_FAIL;
  // Checked before the counts size any allocation.
  if (pages == 0 || pages > kFontExMaxPages || textures > pages) return RESULT_FAIL;
  m_pages = static_cast<FontPage*>(ENGINE_CALLOC(pages, sizeof(FontPage)));
  m_glyphs = static_cast<FontRect*>(ENGINE_CALLOC(size_t(pages) * kGlyphsPerPage, sizeof(FontRect)));
  m_metrics = static_cast<FontMetrics*>(ENGINE_CALLOC(pages, sizeof(FontMetrics)));
  // Set before the pages are read, so that after a failure halfway the destructor still frees the
  // lists already made.
  m_pageCount = pages;
  m_textureCount = textures;
  if (!m_pages || !m_glyphs || !m_metrics) return RESULT_OUT_OF_MEMORY;

  for (UINT p = 0; p < m_pageCount; ++p) {
    HRESULT r = ReadPage(stream, &m_pages[p]);
    if (r < 0) return r;
  }
  for (size_t i = 0; i < size_t(m_pageCount) * kGlyphsPerPage; ++i)
    if (!ReadFontRect(stream, &m_glyphs[i]) || !IsValidRect(m_glyphs[i])) return RESULT_FAIL;
  for (UINT p = 0; p < m_pageCount; ++p) {
    if (!ReadFontMetrics(stream, &m_metrics[p])) return RESULT_FAIL;
    bool empty = true;
    for (DWORD i = 0; i < kGlyphsPerPage && empty; ++i)
      empty = IsAbsentRect(m_glyphs[p * kGlyphsPerPage + i]);
    // Only a page that draws something needs an atlas to scale its glyphs by.
    if (!empty && !IsValidMetrics(m_metrics[p])) return RESULT_FAIL;
  }
  return RESULT_OK;
}
