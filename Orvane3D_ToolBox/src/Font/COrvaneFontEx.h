// The multi-page font: pages of 256 glyphs, each with its own texture, metrics and language mask,
// so that large alphabets and several scripts draw through one object. A character code c is glyph
// c mod 256 of page c / 256; each page fills its own vertex range and group of the one mesh.
#pragma once

#include "CFontExFile.h"
#include "COrvaneFont.h"

class COrvaneFontEx : public COrvaneFont {
 public:
  explicit COrvaneFontEx(WorldData* worldData);
  ~COrvaneFontEx() override;

  // The other font must be a multi-page font.
  HRESULT CreateFrom(COrvaneFont* other, UINT capacity) override;
  // Only the mesh object: its groups come with the font file.
  HRESULT Create(DWORD flags, UINT capacity) override;
  HRESULT Release() override;
  // Every page's characters into its own range; a pointer on the text brightens it.
  Vector3 BuildText(const WCHAR* text, float lineStartX, const Vector3* position, DWORD flags, DWORD color,
                    float sx, float sy, const Vector2* pointer, const void* extra,
                    DWORD extraStride) override;

  // As WordWrap with every glyph measured by its page; a break character that ends the text is
  // always dropped.
  virtual DWORD WordWrapPaged(float sx, float sy, const WCHAR* source, WCHAR* destination, size_t capacity,
                              WORD width, WCHAR breakChar, const WCHAR* noBreakAfter,
                              const WCHAR* noBreakBefore);
  // The font file from memory, a pack entry or a plain file.
  virtual HRESULT MakeFontCharsetFromAddress(const void* address, DWORD size);
  virtual HRESULT LoadFontCharsetFromPacker(PackHandle* entry);
  virtual HRESULT LoadFontCharsetFromFile(const WCHAR* path);
  // Texture i on page i, stage 0 (a use each); 0x80000001, nothing set, for more than the file's
  // texture count.
  virtual HRESULT SetPageTextures(C3DTexture** textures, UINT count);
  virtual void Reserved(DWORD_PTR unused);
  // Font codes to the characters their glyphs stand for, in place.
  virtual void RemapChars(WCHAR* text);
  // Reads and checks the whole file first; only a complete, valid file replaces the pages, the
  // tables and the mesh's groups (which lose their textures).
  virtual HRESULT ReadFontEx(CStream* stream);

  UINT GetPageCount() const { return m_pageCount; }
  UINT GetTextureCount() const { return m_textureCount; }
  const FontPage* GetPage(UINT page) const { return page < m_pageRecordCount ? &m_pPages[page] : nullptr; }

 private:
  void FreePages();
  HRESULT ReadFromStream(CStream* stream);
  // Takes over page records made with ENGINE_CALLOC, character lists included.
  void SetPages(FontPage* pages, UINT count, UINT textures);

  FontPage* m_pPages = nullptr;
  UINT m_pageRecordCount = 0;
  UINT m_textureCount = 0;
};
