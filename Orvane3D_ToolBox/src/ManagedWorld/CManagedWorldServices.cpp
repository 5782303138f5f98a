// The managed world's services and raw data files: where each resource class is read from, the
// raw-file opener and its header check, the external pack and parameters, the main font and the
// creation of the services.
#include <new>

#include "CManagedWorld.h"
#include "CParameters.h"
#include "CParametersFile.h"
#include "CParametersPacker.h"
#include "CParametersStatic.h"
#include "CStreamFile.h"
#include "CStreamMemory.h"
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
constexpr INT kFontMultiPage = 2;

void CloseAndDelete(CStream* stream) {
  if (!stream) return;
  stream->Close();
  delete stream;
}

// Replaces a service: the old one is unloaded and deleted, a new one made by create and loaded.
// 0, 0x80000001 when its Load fails (it stays, for the world's Unload), or 0x80000002 (also the
// last result) when nothing could be made.
template <class Service, class Create>
HRESULT ReplaceService(WorldData* wd, Service*& slot, Create create) {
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
  return slot->Load() < 0 ? RESULT_FAIL : RESULT_OK;
}

}  // namespace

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
  if (check == RawHeaderCheck::kVersionMismatch) StrCopy(wd->errorText, kWorldPathLength, kRawVersionText);
  CloseAndDelete(stream);
  return nullptr;
}

HRESULT CManagedWorld::SetExternalPacker(const WCHAR* path, DWORD directoryOffset, FILE* file) {
  WorldData* wd = m_pWorldData;
  if (m_externalPack.file && m_externalPack.file != wd->mainPack.file && m_externalPack.file != file)
    std::fclose(m_externalPack.file);
  m_externalPack.file = nullptr;
  StrCopy(m_externalPack.path, MAX_PATH, path ? path : u"");
  m_externalPack.directoryOffset = directoryOffset;
  m_externalPack.entrySize = 0;
  m_externalPack.entryName[0] = 0;
  m_externalPack.file = file ? file : (path && path[0] ? _wfopen(path, u"rb") : nullptr);
  return RESULT_OK;
}

HRESULT CManagedWorld::LoadExternalParam_FromPacker(const WCHAR* entryName) {
  WorldData* wd = m_pWorldData;
  if (GetSourceKind(kSourceFieldRawData) != kSourcePack) return RESULT_FAIL;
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
  delete m_pExternalParameters;
  m_pExternalParameters =
      new (std::nothrow) CParametersStatic(wd->staticLookupResult.address, size_t(wd->staticLookupResult.size));
  return m_pExternalParameters ? RESULT_OK : RESULT_OUT_OF_MEMORY;
}

HRESULT CManagedWorld::LoadExternalParam_FromFile(const WCHAR* path) {
  delete m_pExternalParameters;
  m_pExternalParameters = new (std::nothrow) CParametersFile(path ? path : u"", kBuildScrambleKey);
  return m_pExternalParameters ? RESULT_OK : RESULT_OUT_OF_MEMORY;
}

HRESULT CManagedWorld::LoadFont(BYTE forceMultiPage) {
  WorldData* wd = m_pWorldData;
  CParameters* game = wd->gameSettings;
  m_fontType = forceMultiPage ? kFontMultiPage : (game ? game->GetInt(u"MAIN_FONT", u"LOAD_FONT_TYPE", kFontTrueType) : kFontTrueType);
  // The font classes are not part of this build yet: no font can be made.
  LogMessage(wd->logPath, 0, u"# CManagedWorld::LoadFont failed! COrvaneFont error\n");
  return RESULT_FAIL;
}

// Only the multi-page font has page textures, and no font is made in this build yet.
HRESULT CManagedWorld::LoadFontTextures(INT) { return RESULT_FAIL; }

HRESULT CManagedWorld::LoadScreenshot() { return RESULT_FAIL; }

HRESULT CManagedWorld::LoadBrightnessManager() { return RESULT_FAIL; }

HRESULT CManagedWorld::LoadStringsManager() {
  WorldData* wd = m_pWorldData;
  return ReplaceService(wd, m_pStrings, [wd] { return new (std::nothrow) CStringsManager(wd); });
}

HRESULT CManagedWorld::LoadSoundsManager() {
  if (!m_pAudioEngine) return RESULT_OK;
  return RESULT_FAIL;
}

HRESULT CManagedWorld::LoadMusicManager() {
  if (!m_pAudioEngine) return RESULT_OK;
  return RESULT_FAIL;
}

HRESULT CManagedWorld::LoadMouseCursor(DWORD) { return RESULT_FAIL; }

// This program has no input module, so no handle can be opened.
HRESULT CManagedWorld::OpenInputHandle1() { return RESULT_FAIL; }

HRESULT CManagedWorld::OpenInputHandle2() { return RESULT_FAIL; }
