// The texts of the current language: finds which of the twelve languages have their string
// files, chooses the current one, loads and merges its language file with its common file, and
// keeps the symbol table that turns run-time text into font codes when the multi-page font is in
// use (indexed mode), with the two no-break character sets of the word wrap.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CBaseObject.h"
#include "win32/Win32Types.h"

class CManagedWorld;
class CStream;
struct WorldData;

constexpr INT kLanguageCount = 12;
// Given where a language is asked for, keeps the current one.
constexpr INT kKeepCurrentLanguage = 12;
// The font type whose strings hold font codes.
constexpr INT kIndexedFontType = 2;
// Entries of the symbol table outside indexed mode (the identity).
constexpr DWORD kIdentitySymbolCount = 0xFFFF;

struct LanguageInfo {
  DWORD charsetMask;  // the pages of the multi-page font the language needs
  const WCHAR* code;
  DWORD wide;  // texts without break characters: the word wrap breaks anywhere
};

// By language index: en, fr, es, de, it, jp, ch, ko, ru, nl, pt, sv.
extern const LanguageInfo kLanguageTable[kLanguageCount];

// The language index of a platform language identifier (English for any the game has no texts for).
INT LanguageFromLangId(WORD langId);

// Where the string files and the symbol file are looked up, under the world's raw-data source kind.
constexpr const WCHAR* kStringsFolder = u"strings/";
constexpr const WCHAR* kCommonsPart = u".commons";
constexpr const WCHAR* kSymbolFileName = u"_symbols.utf8.indexed.ucs2.raw";

// Told of every index a string is asked for by, whatever the answer: the demo data's checks list
// the indices the screens use. Null (the default) tells no one.
typedef void (*StringUseRecorder)(DWORD index);
void SetStringUseRecorder(StringUseRecorder recorder);

class CStringsManager : public CBaseObject {
 public:
  // Starts with the system's language and no table.
  explicit CStringsManager(WorldData* worldData);
  ~CStringsManager() override;

  // Nothing to do; 0.
  virtual HRESULT Load();
  // Frees the table and the symbols; 0.
  virtual HRESULT Unload();

  // Indexed mode: reads the symbol file; otherwise the identity table. 0 or 0x80000001 (the
  // previous table kept).
  HRESULT OnRawSymbols(INT fontType, const WCHAR* folder);
  // The no-break sets, decoded in indexed mode; call after OnRawSymbols. 0.
  HRESULT SetPunctuation(INT fontType);
  // Marks the languages whose language file (unless accept is set) and common file open, then
  // keeps the current language when available, else takes the system's, else the first one; 0.
  HRESULT ScanLanguages(INT fontType, const WCHAR* folder, BYTE accept);
  // Makes language (kKeepCurrentLanguage: the current one) current, then reads its language file
  // (unless commonOnly) and its common file and merges them into the table. 0, or 0x80000001 with
  // the previous table kept (the current language may have changed already); a language above
  // kKeepCurrentLanguage fails with nothing changed.
  HRESULT OnRawLanguage(INT fontType, const WCHAR* folder, INT language, BYTE commonOnly);

  // Every character below the table's entry count becomes its entry, in place; returns the
  // text's terminator.
  WCHAR* DecodeSymbols(WCHAR* text) const;
  // Every character becomes the first index whose entry it is; others stay. Returns the
  // terminator.
  WCHAR* EncodeSymbols(WCHAR* text) const;

  // The language index of the platform's default language.
  static INT LanguageFromSystem();

  // The path of a string file: "_strings.<code><part><extension>" under folder, the data path in
  // front for the plain-file source kind. 0, or 0x80000001 for a language outside the table or a
  // path that does not fit.
  HRESULT MakeStringFilePath(INT fontType, const WCHAR* folder, INT language, const WCHAR* part, WCHAR* path,
                             size_t capacity) const;
  // Opens a string file through the world's raw-stream opener (only the external pack when it is
  // open); null when it is missing.
  CStream* OpenStringFile(INT fontType, const WCHAR* folder, INT language, const WCHAR* part) const;

  // The merged table: the language file's strings first, then the common file's.
  DWORD GetStringCount() const { return m_total; }
  // String index of the merged table, or null when index is not below the count.
  const WCHAR* GetString(DWORD index) const;
  DWORD GetGameStringCount() const { return m_total - m_commonCount; }
  // String index of the language file, or null when there is no such one.
  const WCHAR* GetGameString(DWORD index) const;
  DWORD GetCommonCount() const { return m_commonCount; }
  // String index of the common file, or null when there is no such one.
  const WCHAR* GetCommonString(DWORD index) const;
  const WCHAR* GetText() const { return m_text.empty() ? nullptr : m_text.data(); }
  const DWORD* GetOffsets() const { return m_offsets.empty() ? nullptr : m_offsets.data(); }

  INT GetLanguage() const { return m_language; }
  // Makes a language of the table current without loading anything; others are ignored.
  void SetLanguage(INT language);
  BYTE IsAvailable(INT language) const;
  void SetAvailable(INT language, BYTE available);
  BYTE GetAvailableCount() const { return m_availableCount; }

  const WORD* GetSymbols() const { return m_symbols.empty() ? nullptr : m_symbols.data(); }
  DWORD GetSymbolCount() const { return DWORD(m_symbols.size()); }
  const WCHAR* GetNoBreakAfter() const { return m_noBreakAfter; }
  const WCHAR* GetNoBreakBefore() const { return m_noBreakBefore; }
  // The break character of the word wrap for a language: 0 for the wide ones, else the blank
  // as the table codes it.
  WCHAR GetBreakCharacter(INT language) const;

  WorldData* GetWorldData() const { return m_pWorldData; }

 private:
  CManagedWorld* World() const;
  // The folder as the raw-stream opener wants it: the data path in front for plain files.
  std::u16string FolderPath(const WCHAR* folder) const;
  CStream* OpenRaw(const WCHAR* path, DWORD mode) const;
  void SetIdentitySymbols();

  WorldData* m_pWorldData;
  std::vector<WCHAR> m_text;
  std::vector<DWORD> m_offsets;
  DWORD m_total = 0;
  DWORD m_commonCount = 0;
  INT m_language;
  BYTE m_available[kLanguageCount] = {};
  BYTE m_availableCount = 0;
  std::vector<WORD> m_symbols;
  WCHAR m_noBreakAfter[2] = {};
  WCHAR m_noBreakBefore[13] = {};
};
