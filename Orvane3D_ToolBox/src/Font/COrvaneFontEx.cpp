/*
 * Keeps the page records of a multi-page font and fills them from a font file or from another font
 * of this class. The three loaders wrap their source in a stream and meet in ReadFromStream, which
 * opens it, hands it to ReadFontEx and closes it. SetPages and FreePages own the page array and
 * its two counts, so those three members change together. Loading needs an existing mesh object,
 * and page textures are set after loading because the file's texture count limits them.
 */
#include "COrvaneFontEx.h"

#include <cstring>

#include "C3DObject.h"
#include "CFontExFile.h"
#include "CStreamFile.h"
#include "CStreamMemory.h"
#include "CStreamPacker.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "PackHandle.h"
#include "WorldData.h"

COrvaneFontEx::COrvaneFontEx(WorldData* worldData) : COrvaneFont(worldData) {}

COrvaneFontEx::~COrvaneFontEx() { FreePages(); }

// Release and later the destructor both come here, so the pointer and counts are reset to keep the
// same records from being freed twice.
void COrvaneFontEx::FreePages() {
  FreeFontPages(m_pPages, m_pageRecordCount);
  m_pPages = nullptr;
  m_pageRecordCount = 0;
  m_textureCount = 0;
}

// Frees the held records first, so the array passed in must not be the one already held.
void COrvaneFontEx::SetPages(FontPage* pages, UINT count, UINT textures) {
  FreePages();
  m_pPages = pages;
  m_pageRecordCount = count;
  m_textureCount = textures;
}

HRESULT COrvaneFontEx::Create(DWORD flags, UINT capacity) { return CreateEmpty(flags, capacity); }

HRESULT COrvaneFontEx::Release() {
  COrvaneFont::Release();
  FreePages();
  return RESULT_OK;
}

HRESULT COrvaneFontEx::CreateFrom(COrvaneFont* other, UINT capacity) {
  // The cast gives null for a null pointer as well as for a font of another class, so one test
  // refuses both.
  auto* source = dynamic_cast<COrvaneFontEx*>(other);
  if (!source) return RESULT_FAIL;
  UINT count = source->m_pageRecordCount;
  FontPage* pages = nullptr;
  if (count) {
    // Zeroed, so that when a copy fails halfway the records not yet reached hold null lists
    // instead of stray pointers: FreeFontPages is given the full count.
    pages = static_cast<FontPage*>(ENGINE_CALLOC(count, sizeof(FontPage)));
    bool copied = pages != nullptr;
    for (UINT p = 0; copied && p < count; ++p) {
      const FontPage& from = source->m_pPages[p];
      // This also copies the source's list pointer, which the next statement replaces with a list
      // of this font's own; otherwise both fonts would free the same one.
      pages[p] = from;
      // At least one WORD is requested, so null means that memory ran out and not that the page is
      // empty.
      pages[p].characters =
          static_cast<WORD*>(ENGINE_CALLOC(from.characterCount ? from.characterCount : 1, sizeof(WORD)));
      copied = pages[p].characters != nullptr;
      if (copied) std::memcpy(pages[p].characters, from.characters, from.characterCount * sizeof(WORD));
    }
    if (!copied) {
      FreeFontPages(pages, count);
      if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
      return RESULT_OUT_OF_MEMORY;
    }
  }
  HRESULT r = COrvaneFont::CreateFrom(other, capacity);
  if (r < 0) {
    // The copied records do not belong to the font until SetPages, so this path has to free them
    // itself.
    FreeFontPages(pages, count);
    return r;
  }
  SetPages(pages, count, source->m_textureCount);
  return RESULT_OK;
}

Vector3 COrvaneFontEx::BuildText(const WCHAR* text, float lineStartX, const Vector3* position, DWORD flags,
                                 DWORD color, float sx, float sy, const Vector2* pointer, const void* extra,
                                 DWORD extraStride) {
  return BuildPages(text, lineStartX, position, flags, color, sx, sy, pointer, extra, extraStride, false);
}

DWORD COrvaneFontEx::WordWrapPaged(float sx, float sy, const WCHAR* source, WCHAR* destination,
                                   size_t capacity, WORD width, WCHAR breakChar, const WCHAR* noBreakAfter,
                                   const WCHAR* noBreakBefore) {
  return WordWrap(sx, sy, source, destination, capacity, width, breakChar, noBreakAfter, noBreakBefore, 0);
}

HRESULT COrvaneFontEx::ReadFontEx(CStream* stream) {
  if (!stream) return RESULT_FAIL;
  if (!m_pMesh) {
    if (m_pWorldData) m_pWorldData->lastResult = RESULT_UNKNOWN_KIND;
    return RESULT_UNKNOWN_KIND;
  }
  CFontExFile file;
  HRESULT r = file.Read(stream);
  if (r < 0) {
    // Only running out of memory is also recorded in lastResult; other read failures show in the
    // return value alone.
    if (r == RESULT_OUT_OF_MEMORY && m_pWorldData) m_pWorldData->lastResult = r;
    return r;
  }
  // From here the font is replaced: a mesh that cannot take the new pages leaves it empty.
  m_pMesh->Release();
  FreePages();
  FreeTables();
  r = BuildMesh(file.PageCount());
  if (r >= 0) r = SetTables(file.TakeGlyphs(), file.TakeMetrics(), file.PageCount());
  if (r < 0) {
    m_pMesh->Release();
    return r;
  }
  UINT pages = file.PageCount();
  SetPages(file.TakePages(), pages, file.TextureCount());
  return RESULT_OK;
}

// Close runs even when Open failed. A failed Open becomes RESULT_FAIL, while the codes of
// ReadFontEx pass through unchanged.
HRESULT COrvaneFontEx::ReadFromStream(CStream* stream) {
  HRESULT r = stream->Open() < 0 ? RESULT_FAIL : ReadFontEx(stream);
  stream->Close();
  return r;
}

HRESULT COrvaneFontEx::MakeFontCharsetFromAddress(const void* address, DWORD size) {
  if (!address) return RESULT_FAIL;
  CStreamMemory stream(STREAM_READ, address, size);
  return ReadFromStream(&stream);
}

HRESULT COrvaneFontEx::LoadFontCharsetFromPacker(PackHandle* entry) {
  if (!entry) return RESULT_FAIL;
  CStreamPacker stream(STREAM_READ, entry);
  return ReadFromStream(&stream);
}

HRESULT COrvaneFontEx::LoadFontCharsetFromFile(const WCHAR* path) {
  CStreamFile stream(STREAM_READ, path);
  return ReadFromStream(&stream);
}

// A count of 0 succeeds even with null textures. A count below the texture count leaves the later
// pages' textures as they are.
HRESULT COrvaneFontEx::SetPageTextures(C3DTexture** textures, UINT count) {
  if (count > m_textureCount || (count && !textures) || !m_pMesh) return RESULT_FAIL;
  for (UINT i = 0; i < count; ++i) m_pMesh->SetTexture(textures[i], i, 0);
  return RESULT_OK;
}

void COrvaneFontEx::Reserved(DWORD_PTR) {}

// Code 321 is glyph 65 of page 1 (321 = 256 + 65) and becomes entry 65 of that page's list. Codes
// without a page, or past the end of its list, stay unchanged.
void COrvaneFontEx::RemapChars(WCHAR* text) {
  if (!text) return;
  for (; *text; ++text) {
    UINT page = *text / kGlyphsPerPage;
    UINT glyph = *text % kGlyphsPerPage;
    if (page < m_pageRecordCount && glyph < m_pPages[page].characterCount)
      *text = m_pPages[page].characters[glyph];
  }
}
