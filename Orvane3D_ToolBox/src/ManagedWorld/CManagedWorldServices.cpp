// The managed world's services and raw data files: where each resource class is read from, the
// raw-file opener and its header check, the external pack and parameters, the main font and the
// creation of the services.
#include <new>
#include <string>
#include <vector>

#include "AutoLoad.h"
#include "C3DEngine.h"
#include "C3DTexture.h"
#include "CBrightnessManager.h"
#include "CManagedWorld.h"
#include "CMouseCursor.h"
#include "CMusicManager.h"
#include "COrvaneFont.h"
#include "COrvaneFontEx.h"
#include "CParameters.h"
#include "CParametersFile.h"
#include "CParametersPacker.h"
#include "CParametersStatic.h"
#include "CStreamFile.h"
#include "CStreamMemory.h"
#include "CScreenshot.h"
#include "CSoundsManager.h"
#include "CStreamPacker.h"
#include "CStringsManager.h"
#include "OrvaneBytes.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "RawFileHeader.h"
#include "SourceKinds.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

constexpr const WCHAR* kInvalidConstructionText = u"Invalid construction,\na new construction must be made";
constexpr const WCHAR* kRawVersionText = u"The raw version files changed,\na new construction must be made";

// The font types of MAIN_FONT LOAD_FONT_TYPE.
constexpr INT kFontTrueType = 0;
constexpr INT kFontGlyphFile = 1;
constexpr INT kFontMultiPage = 2;
// Page textures are shareable and managed.
constexpr DWORD kPageTextureFlags = 0x10000001;

// Also used on a stream whose Open failed, so Close has to cope with that state.
void CloseAndDelete(CStream* stream) {
  if (!stream) return;
  stream->Close();
  delete stream;
}

// Replaces a service: the old one is unloaded and deleted, a new one made by create and started
// (its Load, or its Create). 0, 0x80000001 when the start fails (the service stays, for the
// world's Unload), or 0x80000002 (also the last result) when nothing could be made.
template <class Service, class Create, class Start>
HRESULT ReplaceService(WorldData* wd, Service*& slot, Create create, Start start) {
  // The slot is the world's own pointer, taken by reference. It is cleared right after the delete,
  // so a create that fails leaves null there and not a dangling pointer.
  if (slot) {
    slot->Unload();
    delete slot;
    slot = nullptr;
  }
  slot = create();
  if (!slot) {
    wd->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  // The new object is already in the slot while it starts. Any negative result becomes
  // RESULT_FAIL, and lastResult is left alone on this path.
  return start(slot) < 0 ? RESULT_FAIL : RESULT_OK;
}

template <class Service>
HRESULT LoadIt(Service* service) {
  return service->Load();
}

// The page texture name: the format with the page number in place of its one "%d" ("%%" gives a
// percent sign). The format comes from the settings, so it is never handed to a formatter: any
// other "%" stands as it is.
std::u16string PageTextureName(const WCHAR* format, UINT page) {
  // With page 12, "charset.%d.png" gives "charset.12.png" and "a%%b%d_%d" gives "a%b12_%d": the
  // second "%d" is copied as it stands.
  std::u16string name;
  bool numbered = false;
  for (const WCHAR* p = format; *p; ++p) {
    // Tested before "%d", so "%%d" comes out as "%d" and is not numbered. Reading p[1] stays in
    // range because p[0] is not the terminator.
    if (p[0] == u'%' && p[1] == u'%') {
      name += u'%';
      ++p;
    } else if (p[0] == u'%' && p[1] == u'd' && !numbered) {
      for (char c : std::to_string(page)) name += WCHAR(c);
      numbered = true;
      ++p;
    } else {
      name += *p;
    }
  }
  return name;
}

}  // namespace

// Returns an opened stream that the caller must close and delete, or null. In the pack case the
// name goes only to the lookup and the stream is built from the pack handle alone, so the lookup
// has to succeed on that same handle before the stream is made.
CStream* CManagedWorld::OpenRawStream(const WCHAR* name, DWORD mode) {
  WorldData* wd = m_pWorldData;
  if (!name) return nullptr;
  CStream* stream = nullptr;
  switch (GetSourceKind(kSourceFieldRawData)) {
    case kSourcePack: {
      PackLookupFunction lookup = wd->packLookup;
      if (!lookup) return nullptr;
      if (m_externalPack.file && lookup(name, &m_externalPack) >= 0)
        stream = new (std::nothrow) CStreamPacker(STREAM_READ, &m_externalPack);
      if (!stream) {
        // In external-only mode an entry missing from an open external pack ends the search. With
        // no external pack open, the same mode still goes on to the main pack.
        if (mode == kRawStreamExternalOnly && m_externalPack.file) return nullptr;
        if (lookup(name, &wd->mainPack) < 0) return nullptr;
        stream = new (std::nothrow) CStreamPacker(STREAM_READ, &wd->mainPack);
      }
      break;
    }
    case kSourceMemory:
      // No static lookup is installed in this program: kind 1 then finds nothing.
      if (!wd->staticLookup || wd->staticLookup(name, &wd->staticLookupResult) < 0) return nullptr;
      stream = new (std::nothrow)
          CStreamMemory(STREAM_READ, wd->staticLookupResult.address, size_t(wd->staticLookupResult.size));
      break;
    case kSourceFile:
      stream = new (std::nothrow) CStreamFile(STREAM_READ, name);
      break;
    default:
      return nullptr;
  }
  if (!stream) return nullptr;
  if (stream->Open() < 0) {
    CloseAndDelete(stream);
    return nullptr;
  }
  return stream;
}

// An accepted stream comes back with its header already read by the check, and it belongs to the
// caller. A rejected one is closed and deleted here.
CStream* CManagedWorld::OpenRawChecked(const WCHAR* name, WORD version, const char* applicationId, DWORD mode) {
  WorldData* wd = m_pWorldData;
  CStream* stream = OpenRawStream(name, mode);
  if (!stream) {
    StrCopy(wd->errorText, kWorldPathLength, kInvalidConstructionText);
    return nullptr;
  }
  RawFileHeader header;
  RawHeaderCheck check = ReadRawFileHeader(stream, version, applicationId, &header);
  if (check == RawHeaderCheck::kAccepted) return stream;
  // A header refused for another reason leaves errorText as it was, so the null result, not the
  // text, tells that the call failed.
  if (check == RawHeaderCheck::kVersionMismatch) StrCopy(wd->errorText, kWorldPathLength, kRawVersionText);
  CloseAndDelete(stream);
  return nullptr;
}

// Searches the external pack before the main one, as OpenRawStream does, but without looking at
// the raw data source kind. The new object belongs to the caller; null means no name, no lookup,
// no entry or no memory.
CParameters* CManagedWorld::ReadPackParameters(const WCHAR* entryName) {
  WorldData* wd = m_pWorldData;
  PackLookupFunction lookup = wd->packLookup;
  if (!entryName || !lookup) return nullptr;
  PackHandle* pack = nullptr;
  if (m_externalPack.file && lookup(entryName, &m_externalPack) >= 0) {
    pack = &m_externalPack;
  } else if (lookup(entryName, &wd->mainPack) >= 0) {
    pack = &wd->mainPack;
  }
  return pack ? new (std::nothrow) CParametersPacker(entryName, lookup, pack, kBuildScrambleKey) : nullptr;
}

HRESULT CManagedWorld::SetExternalPacker(const WCHAR* path, DWORD directoryOffset, FILE* file) {
  WorldData* wd = m_pWorldData;
  // The old file is closed only when it is not needed elsewhere: the main pack may share its FILE,
  // and the caller may pass the same FILE again, for instance with another directory offset.
  // Closing it in either case would leave a dead handle in use.
  if (m_externalPack.file && m_externalPack.file != wd->mainPack.file && m_externalPack.file != file)
    std::fclose(m_externalPack.file);
  m_externalPack.file = nullptr;
  StrCopy(m_externalPack.path, MAX_PATH, path ? path : u"");
  m_externalPack.directoryOffset = directoryOffset;
  m_externalPack.entrySize = 0;
  m_externalPack.entryName[0] = 0;
  // A file opened anew gets a directory index of its own from the lookup.
  m_externalPack.indexKey = 0;
  // A given file wins over the path, which is then only stored, and a later call with a different
  // file closes it. Without a file and a path the external pack is switched off. A path that
  // cannot be opened has the same effect and still returns RESULT_OK, so m_externalPack.file is
  // what tells whether a pack is in use.
  m_externalPack.file = file ? file : (path && path[0] ? _wfopen(path, u"rb") : nullptr);
  return RESULT_OK;
}

HRESULT CManagedWorld::LoadExternalParam_FromPacker(const WCHAR* entryName) {
  WorldData* wd = m_pWorldData;
  if (GetSourceKind(kSourceFieldRawData) != kSourcePack) return RESULT_FAIL;
  // Dropped before the search, so a failed lookup leaves no parameters at all. A wrong source kind
  // returns earlier and keeps the old ones.
  delete m_pExternalParameters;
  m_pExternalParameters = nullptr;

  // An open external pack that lacks the entry does not send the search on to the main pack.
  PackLookupFunction lookup = wd->packLookup;
  PackHandle* pack = m_externalPack.file ? &m_externalPack : &wd->mainPack;
  if (entryName && lookup && lookup(entryName, pack) >= 0)
    m_pExternalParameters = new (std::nothrow) CParametersPacker(entryName, lookup, pack, kBuildScrambleKey);
  if (!m_pExternalParameters) {
    LogMessage(wd->logPath, 0, u"# CManagedWorld::LoadExternalParam_FromPacker failed! \"%s\" is missing !!!\n",
               entryName ? entryName : u"");
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT CManagedWorld::LoadExternalParam_FromStatic(const WCHAR* name) {
  WorldData* wd = m_pWorldData;
  if (GetSourceKind(kSourceFieldRawData) != kSourceMemory) return RESULT_FAIL;
  if (!name || !wd->staticLookup || wd->staticLookup(name, &wd->staticLookupResult) < 0) {
    LogMessage(wd->logPath, 0, u"# CManagedWorld::LoadExternalParam_FromStatic failed! Can't retrieve external param \"%s\"\n",
               name ? name : u"");
    return RESULT_FAIL;
  }
  // Unlike in the pack version, the old parameters go only once the name has been found, so a
  // failed lookup keeps them.
  delete m_pExternalParameters;
  m_pExternalParameters =
      new (std::nothrow) CParametersStatic(wd->staticLookupResult.address, size_t(wd->staticLookupResult.size));
  return m_pExternalParameters ? RESULT_OK : RESULT_OUT_OF_MEMORY;
}

// Works whatever source kind is set. The result tells only whether the object could be allocated,
// and a null path is passed on as an empty one.
HRESULT CManagedWorld::LoadExternalParam_FromFile(const WCHAR* path) {
  delete m_pExternalParameters;
  m_pExternalParameters = new (std::nothrow) CParametersFile(path ? path : u"", kBuildScrambleKey);
  return m_pExternalParameters ? RESULT_OK : RESULT_OUT_OF_MEMORY;
}

HRESULT CManagedWorld::LoadFont(BYTE forceMultiPage) {
  WorldData* wd = m_pWorldData;
  CParameters* game = wd->gameSettings;
  const DWORD rawKind = GetSourceKind(kSourceFieldRawData);
  // forceMultiPage overrides the setting, and without settings the font is TrueType. m_fontType
  // must go on matching the class made below, because LoadFontTextures relies on it to cast
  // m_pFont.
  m_fontType = forceMultiPage ? kFontMultiPage
                              : (game ? game->GetInt(u"MAIN_FONT", u"LOAD_FONT_TYPE", kFontTrueType) : kFontTrueType);
  if (m_pFont) {
    m_pFont->Release();
    delete m_pFont;
    m_pFont = nullptr;
  }
  if (m_fontType == kFontMultiPage) {
    m_pFont = new (std::nothrow) COrvaneFontEx(wd);
  } else {
    m_pFont = new (std::nothrow) COrvaneFont(wd);
  }
  if (!m_pFont) {
    wd->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  // On a failure here or further down, m_pFont keeps the new font; the next LoadFont releases and
  // deletes it.
  if (m_pFont->Create(kFontScreenMesh, kFontDefaultCapacity) < 0) {
    LogMessage(wd->logPath, 0, u"# CManagedWorld::LoadFont failed! COrvaneFont error\n");
    return RESULT_FAIL;
  }

  switch (m_fontType) {
    case kFontTrueType: {
      INT size = game ? game->GetInt(u"MAIN_FONT", u"MAIN_FONT_TTF_CHAR_SIZE_REF", 30) : 30;
      INT space = game ? game->GetInt(u"MAIN_FONT", u"MAIN_FONT_TTF_SPACE_SIZE_REF", 3) : 3;
      if (AutoLoadFontTTFFromParam(rawKind, m_pFont, DWORD(size), space, game, u"MAIN_FONT",
                                   u"MAIN_FONT_TTF_FILE_PATH", u"MAIN_FONT_TTF_FILE_PATH", wd) < 0) {
        LogMessage(wd->logPath, 0, u"# CManagedWorld::LoadFont failed! LOAD_FONT_FROM_TTF error\n");
        return RESULT_FAIL;
      }
      return RESULT_OK;
    }
    case kFontGlyphFile:
      if (AutoLoadFontGlyphFromParam(rawKind, m_pFont, game, u"MAIN_FONT", u"MAIN_FONT_GLYPH_TEXTURE_PATH",
                                     u"MAIN_FONT_GLYPH_TEXTURE_PATH", u"MAIN_FONT", u"MAIN_FONT_GLYPH_FILE_PATH",
                                     u"MAIN_FONT_GLYPH_FILE_PATH", wd) < 0) {
        LogMessage(wd->logPath, 0, u"# CManagedWorld::LoadFont failed! LOAD_FONT_FROM_GLYPH error\n");
        return RESULT_FAIL;
      }
      return RESULT_OK;
    case kFontMultiPage:
      return LoadMultiPageFont(static_cast<COrvaneFontEx*>(m_pFont));
    default:
      return RESULT_FAIL;
  }
}

// The charset is loaded first because the number of page textures is read from the font
// afterwards. Then one texture is made and filled for each page, and the whole array is handed
// over at the end, so a page that fails means the font gets none of them from this call.
HRESULT CManagedWorld::LoadMultiPageFont(COrvaneFontEx* font) {
  WorldData* wd = m_pWorldData;
  CParameters* game = wd->gameSettings;
  PackLookupFunction lookup = wd->packLookup;
  wd->fontPath[0] = 0;
  if (game) game->GetString(u"MAIN_FONT", u"MAIN_FONT_CHARSET_FILE_PATH", u"", wd->fontPath, kWorldPathLength);

  if (GetSourceKind(kSourceFieldRawData) == kSourcePack) {
    if (m_externalPack.file && lookup && lookup(wd->fontPath, &m_externalPack) >= 0) {
      // Finding the charset in the external pack settles the choice: if it then fails to load, the
      // main pack is not tried.
      if (font->LoadFontCharsetFromPacker(&m_externalPack) < 0) {
        LogMessage(wd->logPath, 1, u"# CManagedWorld::LoadFont LoadFontCharsetFromPacker external failed! (\"%s\")\n",
                   wd->fontPath);
        return RESULT_FAIL;
      }
    } else if (!lookup || lookup(wd->fontPath, &wd->mainPack) < 0 || font->LoadFontCharsetFromPacker(&wd->mainPack) < 0) {
      LogMessage(wd->logPath, 1, u"# CManagedWorld::LoadFont LoadFontCharsetFromPacker failed! (\"%s\")\n",
                 wd->fontPath);
      return RESULT_FAIL;
    }
  } else if (AutoLoadFontCharsetFromParam(GetSourceKind(kSourceFieldRawData), font, game, u"MAIN_FONT",
                                          u"MAIN_FONT_CHARSET_FILE_PATH", u"", wd) < 0) {
    return RESULT_FAIL;
  }

  C3DEngine* engine = m_p3DEngine;
  const UINT count = font->GetTextureCount();
  if (count && !engine) return RESULT_FAIL;
  std::vector<C3DTexture*> textures(count, nullptr);
  bool fromExternal = false;
  for (UINT i = 0; i < count; ++i) {
    textures[i] = engine->CreateTexture(kPageTextureFlags, kFontTextureFormat);
    if (!textures[i] || LoadPageTexture(textures[i], i, &fromExternal) < 0) return RESULT_FAIL;
  }
  return font->SetPageTextures(textures.data(), count) < 0 ? RESULT_FAIL : RESULT_OK;
}

// Loads one page's image into an existing texture. fromExternal is both read and set, so the
// caller must start it as false and pass the same flag for each page of one run.
HRESULT CManagedWorld::LoadPageTexture(C3DTexture* texture, UINT page, bool* fromExternal) {
  WorldData* wd = m_pWorldData;
  CParameters* game = wd->gameSettings;
  WCHAR format[kWorldPathLength];
  StrCopy(format, kWorldPathLength, u"charset.%d.png");
  if (game) game->GetString(u"MAIN_FONT", u"MAIN_FONT_CHARSET_TEXTURE_PATH", u"charset.%d.png", format, kWorldPathLength);
  const std::u16string name = PageTextureName(format, page);
  const DWORD kind = GetSourceKind(kSourceFieldTextures);
  // Pages follow the texture source kind while the charset follows the raw data kind, so the two
  // may come from different places.
  if (kind != kSourcePack) return AutoLoadTexture(kind, texture, name.c_str(), wd);

  // Once a page came from the external pack, the others must come from there too.
  PackLookupFunction lookup = wd->packLookup;
  if (m_externalPack.file || *fromExternal) {
    // If page 0 is only in the main pack and page 1 is in the external one, page 0 loads from the
    // main pack and page 1 sets the flag. A page 2 missing from the external pack then fails, even
    // if the main pack has it.
    if (m_externalPack.file && lookup && lookup(name.c_str(), &m_externalPack) >= 0) {
      *fromExternal = true;
      return texture->LoadFromPacker(&m_externalPack) < 0 ? RESULT_FAIL : RESULT_OK;
    }
    if (*fromExternal) {
      LogMessage(wd->logPath, 0, u"# CManagedWorld::LoadFont failed! Can't retrieve external packer file \"%s\"\n",
                 name.c_str());
      return RESULT_FAIL;
    }
  }
  if (!lookup || lookup(name.c_str(), &wd->mainPack) < 0) {
    LogMessage(wd->logPath, 0, u"# CManagedWorld::LoadFont failed! Can't retrieve packer file \"%s\"\n", name.c_str());
    return RESULT_FAIL;
  }
  return texture->LoadFromPacker(&wd->mainPack) < 0 ? RESULT_FAIL : RESULT_OK;
}

// Brings the page textures in line with a language: the pages it needs are loaded if they are not
// yet created, and the others are released but keep their texture object, so that a later language
// can load them again. It stops at the first page that fails, and the pages handled before stay
// changed.
HRESULT CManagedWorld::LoadFontTextures(INT language) {
  // The font type is tested before the cast below, and the range check guards the index into
  // kLanguageTable.
  if (m_fontType != kFontMultiPage || !m_pFont || language < 0 || language >= kLanguageCount) return RESULT_FAIL;
  COrvaneFontEx* font = static_cast<COrvaneFontEx*>(m_pFont);
  const DWORD mask = kLanguageTable[language].charsetMask;
  bool fromExternal = false;
  for (UINT i = 0; i < font->GetPageCount(); ++i) {
    C3DTexture* texture = font->GetTexture(i);
    const FontPage* page = font->GetPage(i);
    if (!texture || !page) continue;
    // The page must have all the bits of the language's mask: with mask 0x3, a page with 0x7 is
    // kept and one with 0x1 is released.
    if ((page->languageMask & mask) == mask) {
      if (!texture->IsCreated() && LoadPageTexture(texture, i, &fromExternal) < 0) return RESULT_FAIL;
    } else {
      texture->Release();
    }
  }
  return RESULT_OK;
}

HRESULT CManagedWorld::LoadScreenshot() {
  WorldData* wd = m_pWorldData;
  const DWORD kinds = m_sourceKinds;
  return ReplaceService(
      wd, m_pScreenshot, [wd] { return new (std::nothrow) CScreenshot(wd); },
      [kinds](CScreenshot* screenshot) { return screenshot->Create(kinds); });
}

HRESULT CManagedWorld::LoadBrightnessManager() {
  WorldData* wd = m_pWorldData;
  return ReplaceService(
      wd, m_pBrightness, [wd] { return new (std::nothrow) CBrightnessManager(wd); }, LoadIt<CBrightnessManager>);
}

HRESULT CManagedWorld::LoadStringsManager() {
  WorldData* wd = m_pWorldData;
  return ReplaceService(
      wd, m_pStrings, [wd] { return new (std::nothrow) CStringsManager(wd); }, LoadIt<CStringsManager>);
}

HRESULT CManagedWorld::LoadSoundsManager() {
  WorldData* wd = m_pWorldData;
  // A world without an audio engine is not an error: the call succeeds and m_pSounds is left as it
  // is.
  if (!m_pAudioEngine) return RESULT_OK;
  const DWORD kinds = m_sourceKinds;
  // The opener holds the world's this pointer, so it must not be called once the world is gone.
  CSoundsManager::RawStreamOpener opener = [this](const WCHAR* name, DWORD mode) { return OpenRawStream(name, mode); };
  return ReplaceService(
      wd, m_pSounds, [wd, kinds, opener] { return new (std::nothrow) CSoundsManager(wd, kinds, opener); },
      LoadIt<CSoundsManager>);
}

HRESULT CManagedWorld::LoadMusicManager() {
  WorldData* wd = m_pWorldData;
  if (!m_pAudioEngine) return RESULT_OK;
  return ReplaceService(wd, m_pMusic, [wd] { return new (std::nothrow) CMusicManager(wd); }, LoadIt<CMusicManager>);
}

HRESULT CManagedWorld::LoadMouseCursor(DWORD flags) {
  WorldData* wd = m_pWorldData;
  return ReplaceService(
      wd, m_pMouseCursor, [wd] { return new (std::nothrow) CMouseCursor(wd); },
      [flags](CMouseCursor* cursor) { return cursor->Create(flags); });
}

// This program has no input module, so no handle can be opened.
HRESULT CManagedWorld::OpenInputHandle1() { return RESULT_FAIL; }

HRESULT CManagedWorld::OpenInputHandle2() { return RESULT_FAIL; }
