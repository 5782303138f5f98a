// A string file: UCS-2 strings addressed by index, one file per language and part. StringsRaw is
// the plain reader of one such file for the screens that bring their own texts; the strings
// manager reads its language and common files through the same checked reader.
//
// Layout, little-endian: u8 character size (2), u32 text characters T, u8 index width W (1, 2 or
// 4), u32 string count N, T UCS-2 characters, N offsets of W bytes (string i starts at character
// offset i of the text).
#pragma once

#include <vector>

#include "CBaseObject.h"
#include "win32/Win32Types.h"

class CStream;
struct WorldData;

// One string file as read.
struct StringFileContent {
  BYTE indexWidth = 0;
  std::vector<WCHAR> text;     // T characters ending with 0, or empty
  std::vector<DWORD> offsets;  // N offsets, each below T, or empty
};

// Reads a whole string file from the stream's position. A file whose T or N is 0 gives neither
// text nor strings. Refused (0x80000001, content left empty): a short read, a character size
// other than 2, an index width other than 1, 2 or 4, a text that does not end with 0, an offset
// that is not below T.
HRESULT ReadStringFile(CStream* stream, StringFileContent* content);

// Reads a symbol file: the string-file header with character size 2 and index width 2, then T
// u16 entries (entry c is the font code of character c); the string count is not used and nothing
// after the entries is read. 0, or 0x80000001 with symbols left empty.
HRESULT ReadSymbolFile(CStream* stream, std::vector<WORD>* symbols);

class StringsRaw : public CBaseObject {
 public:
  explicit StringsRaw(WorldData* worldData);
  ~StringsRaw() override;

  // Reads one string file (see ReadStringFile), replacing what the object held; 0, or 0x80000001
  // with the object left empty.
  virtual HRESULT Load(CStream* stream);
  // Forgets the strings; 0.
  virtual HRESULT Clear();
  // String index, or an empty string when index is not below the count.
  virtual const WCHAR* Get(DWORD index) const;

  DWORD GetCount() const { return m_count; }
  WorldData* GetWorldData() const { return m_pWorldData; }

 private:
  WorldData* m_pWorldData;
  std::vector<WCHAR> m_text;
  std::vector<DWORD> m_offsets;
  DWORD m_count = 0;
};
