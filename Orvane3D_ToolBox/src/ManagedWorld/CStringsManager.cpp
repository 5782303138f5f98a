/*
 * Keeps the game's texts for one language at a time: a text block with its offsets, merged from a
 * language file and a commons file, and a symbol table that recodes characters for the indexed
 * font. Paths are built from folder, language code and font type, and opened through the world.
 * OnRawSymbols has to run before SetPunctuation, and before GetBreakCharacter in indexed mode,
 * since both read the symbol table. ScanLanguages settles which language is current and
 * OnRawLanguage then loads it. New tables are built in locals and moved in at the end, so a failed
 * load leaves the old ones in place.
 */
#include "CStringsManager.h"

#include <string>
#include <utility>

#include "CManagedWorld.h"
#include "CStream.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "SourceKinds.h"
#include "StringsRaw.h"
#include "WorldData.h"
#include "win32/Win32.h"

// The position in this table is the language index used everywhere else, so the order has to agree
// with kLangIdRows and m_available: 1036 maps to 1, which is "fr" here.
const LanguageInfo kLanguageTable[kLanguageCount] = {
    {0x1, u"en", 0},  {0x1, u"fr", 0}, {0x1, u"es", 0}, {0x1, u"de", 0}, {0x1, u"it", 0}, {0x4, u"jp", 1},
    {0x8, u"ch", 1},  {0x10, u"ko", 1}, {0x2, u"ru", 0}, {0x1, u"nl", 0}, {0x1, u"pt", 0}, {0x1, u"sv", 0},
};

namespace {

constexpr const WCHAR* kPlainExtension = u".utf8.ucs2.raw";
constexpr const WCHAR* kIndexedExtension = u".utf8.indexed.ucs2.raw";
// String files are looked up in the external pack alone when it is open; the symbol file falls
// back to the main pack.
constexpr DWORD kStringFileMode = 2;
constexpr DWORD kSymbolFileMode = 0;

constexpr WCHAR kNoBreakAfter[] = u"\u00AB";
// These twelve characters and the terminator exactly fill m_noBreakBefore; adding one here means
// enlarging that array too.
constexpr WCHAR kNoBreakBefore[] = u"!?:;,.\"')]}\u00BB";

struct LangIdRow {
  WORD id;
  INT language;
};

// Several identifiers may share one language, such as 1031 and 2055, both 3. The search is linear
// and takes the first match, so the rows need no order but an identifier should appear once.
const LangIdRow kLangIdRows[] = {
    {4, 6},      {1028, 6},   {2052, 6},   {3076, 6},   {4100, 6},   {7, 3},      {1031, 3},   {2055, 3},
    {3079, 3},   {4103, 3},   {5127, 3},   {10, 2},     {1034, 2},   {2058, 2},   {3082, 2},   {4106, 2},
    {5130, 2},   {6154, 2},   {7178, 2},   {8202, 2},   {9226, 2},   {10250, 2},  {11274, 2},  {12298, 2},
    {13322, 2},  {14346, 2},  {15370, 2},  {16394, 2},  {17418, 2},  {18442, 2},  {19466, 2},  {20490, 2},
    {12, 1},     {1036, 1},   {2060, 1},   {3084, 1},   {4108, 1},   {5132, 1},   {16, 4},     {1040, 4},
    {2064, 4},   {17, 5},     {1041, 5},   {18, 7},     {1042, 7},   {25, 8},     {1049, 8},   {1043, 9},
    {1046, 10},  {2070, 10},  {1053, 11},  {2077, 11},
};

bool IsTableLanguage(INT language) { return language >= 0 && language < kLanguageCount; }

// Takes ownership: the stream is closed and deleted, and null is accepted so that callers can pass
// the result of a failed open.
void CloseStream(CStream* stream) {
  if (!stream) return;
  stream->Close();
  delete stream;
}

// Reads one string file and closes it; 0 or 0x80000001.
HRESULT ReadAndClose(CStream* stream, StringFileContent* content) {
  // The result is kept until the stream is closed, so a file that fails to parse is closed as
  // well.
  HRESULT r = ReadStringFile(stream, content);
  CloseStream(stream);
  return r;
}

}  // namespace

INT LanguageFromLangId(WORD langId) {
  for (const LangIdRow& row : kLangIdRows) {
    if (row.id == langId) return row.language;
  }
  return 0;
}

// The system's language is taken before it is known whether its files exist; ScanLanguages
// corrects the choice later.
CStringsManager::CStringsManager(WorldData* worldData)
    : m_pWorldData(worldData), m_language(LanguageFromSystem()) {}

CStringsManager::~CStringsManager() { Unload(); }

HRESULT CStringsManager::Load() { return RESULT_OK; }

HRESULT CStringsManager::Unload() {
  // Swapping with an empty vector gives the memory back, which clear() would not. The current
  // language and the availability flags survive an Unload.
  std::vector<WCHAR>().swap(m_text);
  std::vector<DWORD>().swap(m_offsets);
  std::vector<WORD>().swap(m_symbols);
  m_total = 0;
  m_commonCount = 0;
  return RESULT_OK;
}

INT CStringsManager::LanguageFromSystem() { return LanguageFromLangId(GetSystemDefaultLangID()); }

CManagedWorld* CStringsManager::World() const {
  // The world is looked up at each call, not stored. When there is none, or it is of another
  // class, OpenRaw answers null and every file counts as missing.
  return m_pWorldData ? dynamic_cast<CManagedWorld*>(m_pWorldData->world) : nullptr;
}

CStream* CStringsManager::OpenRaw(const WCHAR* path, DWORD mode) const {
  CManagedWorld* world = World();
  return world ? world->OpenRawStream(path, mode) : nullptr;
}

std::u16string CStringsManager::FolderPath(const WCHAR* folder) const {
  CManagedWorld* world = World();
  DWORD kind = world ? world->GetSourceKind(kSourceFieldRawData) : 0;
  // Names in the program's blocks and in the packs are relative; plain files live under the data path.
  std::u16string path;
  if (kind != kSourceMemory && kind != kSourcePack && m_pWorldData) path = m_pWorldData->dataPath;
  path += folder ? folder : u"";
  return path;
}

HRESULT CStringsManager::MakeStringFilePath(INT fontType, const WCHAR* folder, INT language, const WCHAR* part,
                                            WCHAR* path, size_t capacity) const {
  if (!path || !capacity) return RESULT_FAIL;
  // Emptied before any check can fail, so a caller that ignores the result finds an empty path and
  // not an old one.
  path[0] = 0;
  if (!IsTableLanguage(language)) return RESULT_FAIL;
  std::u16string full = FolderPath(folder);
  full += u"_strings.";
  full += kLanguageTable[language].code;
  full += part ? part : u"";
  // With folder "strings/", language 1, part ".commons" and a font type other than 2, a pack
  // source gives "strings/_strings.fr.commons.utf8.ucs2.raw".
  full += fontType == kIndexedFontType ? kIndexedExtension : kPlainExtension;
  // A length equal to the capacity is refused too, because the terminator needs one more place.
  if (full.size() >= capacity) return RESULT_FAIL;
  StrCopy(path, capacity, full.c_str());
  return RESULT_OK;
}

CStream* CStringsManager::OpenStringFile(INT fontType, const WCHAR* folder, INT language, const WCHAR* part) const {
  WCHAR path[kWorldPathLength];
  if (MakeStringFilePath(fontType, folder, language, part, path, kWorldPathLength) < 0) return nullptr;
  return OpenRaw(path, kStringFileMode);
}

void CStringsManager::SetIdentitySymbols() {
  std::vector<WORD> identity(kIdentitySymbolCount);
  // The entries run from 0 to 0xFFFE. Character 0xFFFF lies past the table and DecodeSymbols
  // leaves it alone, so the result is still an identity.
  for (DWORD c = 0; c < kIdentitySymbolCount; ++c) identity[c] = WORD(c);
  m_symbols = std::move(identity);
}

HRESULT CStringsManager::OnRawSymbols(INT fontType, const WCHAR* folder) {
  if (fontType != kIndexedFontType) {
    SetIdentitySymbols();
    return RESULT_OK;
  }
  std::u16string path = FolderPath(folder) + kSymbolFileName;
  const WCHAR* logPath = m_pWorldData ? m_pWorldData->logPath : nullptr;
  // A path that is too long is not opened and is handled like a missing file.
  CStream* stream = path.size() < kWorldPathLength ? OpenRaw(path.c_str(), kSymbolFileMode) : nullptr;
  if (!stream) {
    LogMessage(logPath, 0, u"# CStringsManager::OnRawSymbols failed! \"%s\" is missing !!!\n", path.c_str());
    return RESULT_FAIL;
  }
  std::vector<WORD> symbols;
  HRESULT r = ReadSymbolFile(stream, &symbols);
  CloseStream(stream);
  if (r < 0) return RESULT_FAIL;
  // Replaced only after a complete read, so the earlier table survives a missing or broken file.
  m_symbols = std::move(symbols);
  return RESULT_OK;
}

HRESULT CStringsManager::SetPunctuation(INT fontType) {
  // Both sets are copied afresh from the plain constants at each call. Decoding what an earlier
  // call left would translate the codes a second time.
  StrCopy(m_noBreakAfter, sizeof m_noBreakAfter / sizeof m_noBreakAfter[0], kNoBreakAfter);
  StrCopy(m_noBreakBefore, sizeof m_noBreakBefore / sizeof m_noBreakBefore[0], kNoBreakBefore);
  if (fontType == kIndexedFontType) {
    DecodeSymbols(m_noBreakAfter);
    DecodeSymbols(m_noBreakBefore);
  }
  return RESULT_OK;
}

HRESULT CStringsManager::ScanLanguages(INT fontType, const WCHAR* folder, BYTE accept) {
  for (BYTE& flag : m_available) flag = 0;
  m_availableCount = 0;
  for (INT language = 0; language < kLanguageCount; ++language) {
    CStream* languageFile = OpenStringFile(fontType, folder, language, u"");
    CStream* commonFile = OpenStringFile(fontType, folder, language, kCommonsPart);
    // The common file is needed in every case; accept only waives the language file. Both streams
    // were opened just to see whether they exist and are closed unread.
    if ((languageFile || accept) && commonFile) SetAvailable(language, 1);
    CloseStream(languageFile);
    CloseStream(commonFile);
  }
  if (IsAvailable(m_language)) return RESULT_OK;
  INT system = LanguageFromSystem();
  if (IsAvailable(system)) {
    m_language = system;
    return RESULT_OK;
  }
  // Reached when neither the current nor the system's language is available. The lowest available
  // index wins, and with none at all m_language stays as it was.
  for (INT language = 0; language < kLanguageCount; ++language) {
    if (m_available[language]) {
      m_language = language;
      break;
    }
  }
  return RESULT_OK;
}

HRESULT CStringsManager::OnRawLanguage(INT fontType, const WCHAR* folder, INT language, BYTE commonOnly) {
  if (language != kKeepCurrentLanguage && !IsTableLanguage(language)) return RESULT_FAIL;
  // Set before any file is opened, so a later failure leaves the new language current beside the
  // old texts.
  if (language != kKeepCurrentLanguage) m_language = language;
  if (!IsTableLanguage(m_language)) return RESULT_FAIL;
  const WCHAR* logPath = m_pWorldData ? m_pWorldData->logPath : nullptr;
  WCHAR path[kWorldPathLength];

  StringFileContent own;
  if (!commonOnly) {
    if (MakeStringFilePath(fontType, folder, m_language, u"", path, kWorldPathLength) < 0) return RESULT_FAIL;
    CStream* stream = OpenRaw(path, kStringFileMode);
    if (!stream) {
      LogMessage(logPath, 0, u"# CStringsManager::OnRawLanguage failed! \"%s\" is missing !!!\n", path);
      return RESULT_FAIL;
    }
    if (ReadAndClose(stream, &own) < 0) return RESULT_FAIL;
  }

  StringFileContent common;
  if (MakeStringFilePath(fontType, folder, m_language, kCommonsPart, path, kWorldPathLength) < 0) return RESULT_FAIL;
  CStream* stream = OpenRaw(path, kStringFileMode);
  if (!stream) {
    LogMessage(logPath, 0, u"# CMurloftWorld::OnRawLanguage failed! \"%s\" is missing !!!\n", path);
    return RESULT_FAIL;
  }
  if (ReadAndClose(stream, &common) < 0) return RESULT_FAIL;
  // Both files must use the same index width to be merged. With commonOnly there is no language
  // file to compare.
  if (!commonOnly && own.indexWidth != common.indexWidth) return RESULT_FAIL;

  // The common text follows the language text, so its offsets move by the language text's length.
  const DWORD shift = DWORD(own.text.size());
  // With commonOnly the language part is empty: the shift is 0 and GetGameStringCount becomes 0.
  const size_t total = own.offsets.size() + common.offsets.size();
  // Offsets and counts are kept as DWORD, so a merged text or table beyond 32 bits is refused
  // before any offset is moved.
  if (own.text.size() + common.text.size() > 0xFFFFFFFFu || total > 0xFFFFFFFFu) return RESULT_FAIL;
  std::vector<WCHAR> text = std::move(own.text);
  text.insert(text.end(), common.text.begin(), common.text.end());
  std::vector<DWORD> offsets = std::move(own.offsets);
  offsets.reserve(total);
  // If the language text holds 100 characters, a common string at offset 5 is found at 105 in the
  // merged text.
  for (DWORD offset : common.offsets) offsets.push_back(offset + shift);

  m_text = std::move(text);
  m_offsets = std::move(offsets);
  m_total = DWORD(total);
  m_commonCount = DWORD(common.offsets.size());
  return RESULT_OK;
}

// Works in place and must run once per text: a second pass would take the codes for characters and
// translate them again. With an empty table the text stays unchanged.
WCHAR* CStringsManager::DecodeSymbols(WCHAR* text) const {
  if (!text) return nullptr;
  const size_t count = m_symbols.size();
  for (; *text; ++text) {
    if (*text < count) *text = m_symbols[*text];
  }
  return text;
}

// The reverse search walks the table for each character, up to 65,535 entries with the identity
// table, so it suits short texts. With entries {5, 9, 9} the character 9 becomes index 1.
WCHAR* CStringsManager::EncodeSymbols(WCHAR* text) const {
  if (!text) return nullptr;
  const size_t count = m_symbols.size();
  for (; *text; ++text) {
    for (size_t i = 0; i < count; ++i) {
      if (m_symbols[i] == *text) {
        *text = WCHAR(i);
        break;
      }
    }
  }
  return text;
}

namespace {
StringUseRecorder g_stringUseRecorder = nullptr;
}  // namespace

void SetStringUseRecorder(StringUseRecorder recorder) { g_stringUseRecorder = recorder; }

// The pointer leads into m_text and is valid only until the next successful OnRawLanguage or
// Unload.
const WCHAR* CStringsManager::GetString(DWORD index) const {
  if (g_stringUseRecorder) g_stringUseRecorder(index);
  if (index >= m_total || index >= m_offsets.size()) return nullptr;
  return m_text.data() + m_offsets[index];
}

const WCHAR* CStringsManager::GetGameString(DWORD index) const {
  if (index < GetGameStringCount()) return GetString(index);
  // GetString is not reached on this path, so the recorder is told here; otherwise a request past
  // the language strings would go unrecorded.
  if (g_stringUseRecorder) g_stringUseRecorder(index);
  return nullptr;
}

const WCHAR* CStringsManager::GetCommonString(DWORD index) const {
  // Common strings lie behind the language strings: with 300 of those, common index 2 is merged
  // index 302. The recorder sees the merged index.
  return index < m_commonCount ? GetString(GetGameStringCount() + index) : nullptr;
}

void CStringsManager::SetLanguage(INT language) {
  if (IsTableLanguage(language)) m_language = language;
}

BYTE CStringsManager::IsAvailable(INT language) const { return IsTableLanguage(language) ? m_available[language] : 0; }

void CStringsManager::SetAvailable(INT language, BYTE available) {
  if (!IsTableLanguage(language)) return;
  BYTE flag = available ? 1 : 0;
  // The count moves only when the flag really changes, so marking a language twice does not count
  // it twice.
  if (m_available[language] == flag) return;
  m_available[language] = flag;
  m_availableCount = BYTE(flag ? m_availableCount + 1 : m_availableCount - 1);
}

WCHAR CStringsManager::GetBreakCharacter(INT language) const {
  if (IsTableLanguage(language) && kLanguageTable[language].wide) return 0;
  WCHAR blank[2] = {u' ', 0};
  // DecodeSymbols returns the terminator's address, so the code is read from the buffer. In
  // indexed mode the symbols must be loaded first, or the plain blank comes back.
  DecodeSymbols(blank);
  return blank[0];
}
