/*
 * Gives screens their default answers and one real service, loading a model file into a mesh.
 * LoadObjectFile reads the file into a temporary raw model from memory, the pack or the disk, lets
 * LocalizeTextures rename its textures when the mesh asks for it, and then builds the mesh from
 * it. LocalizeTextures has MakeLocalizedFileName form each candidate name. Lookups leave their
 * answer in the shared WorldData, so LoadObjectFile uses a result at once, before another lookup
 * can replace it.
 */
#include "CScreenBase.h"

#include <cstring>

#include "C3DObject.h"
#include "C3DObjectRaw.h"
#include "CManagedWorld.h"
#include "CStream.h"
#include "CStringsManager.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "SourceKinds.h"
#include "WorldData.h"

namespace {

// Null both without world data and when the world is of another kind, so callers need a single
// test.
CManagedWorld* ManagedWorldOf(const WorldData* wd) { return wd ? dynamic_cast<CManagedWorld*>(wd->world) : nullptr; }

// "<data path><name>" into path; false when it does not fit (a cut path is never opened).
bool DataFilePath(const WorldData* wd, const WCHAR* name, WCHAR* path, size_t capacity) {
  // An equal length is refused too, because the terminator needs a place: 4 + 5 characters fit a
  // capacity of 10, 4 + 6 do not.
  if (StrLenW(wd->dataPath) + StrLenW(name) >= capacity) return false;
  FormatString(path, capacity, u"%s%s", wd->dataPath, name);
  return true;
}

}  // namespace

CScreenBase::CScreenBase(WorldData* worldData, WORD screenIndex) : m_pWorldData(worldData), m_screenIndex(screenIndex) {}

CScreenBase::~CScreenBase() = default;

HRESULT CScreenBase::Load() { return RESULT_OK; }
HRESULT CScreenBase::Unload() { return RESULT_OK; }
void CScreenBase::Update() {}
void CScreenBase::Render() {}
HRESULT CScreenBase::OnMouseDown(float, float) { return RESULT_FAIL; }
HRESULT CScreenBase::OnMouseMove(float, float, const float*) { return RESULT_FAIL; }
HRESULT CScreenBase::OnMouseUp(float, float) { return RESULT_FAIL; }
HRESULT CScreenBase::OnClick(float, float) { return RESULT_FAIL; }

HRESULT CScreenBase::LoadReleaseModel() {
  m_modelLoaded = 1;
  return RESULT_OK;
}

HRESULT CScreenBase::UnloadReleaseModel() {
  m_modelLoaded = 0;
  return RESULT_OK;
}

// These four succeed without touching the stream, so saving and loading stay in step for a screen
// that keeps nothing.
HRESULT CScreenBase::SaveProgress(CStream*) { return RESULT_OK; }
HRESULT CScreenBase::SaveState(CStream*) { return RESULT_OK; }
HRESULT CScreenBase::LoadProgress(CStream*, DWORD) { return RESULT_OK; }
HRESULT CScreenBase::LoadState(CStream*, DWORD) { return RESULT_OK; }

HRESULT CScreenBase::ReadReleaseData(CStream* stream) {
  BYTE header;
  // Read into a local first, so a failed read leaves m_headerByte as it was.
  if (!stream || !stream->Read(&header, 1, 1)) return RESULT_FAIL;
  m_headerByte = header;
  return RESULT_OK;
}

INT CScreenBase::GetZoomMode() { return 0; }
bool CScreenBase::IsCameraLocked() { return false; }
float CScreenBase::GetMaxZoom() { return 1.0f; }
float CScreenBase::GetZoomRatio() { return 1.0f; }
bool CScreenBase::IsOverClickIgnored() { return false; }
bool CScreenBase::IsCameraFixed() { return false; }
bool CScreenBase::UsesFlashlight() { return false; }
bool CScreenBase::IsPanInverted() { return false; }
bool CScreenBase::IsMenubarSuppressed() { return false; }
bool CScreenBase::IsToolbarSuppressed() { return false; }
bool CScreenBase::IsHintTimerPaused() { return false; }
bool CScreenBase::AreHintsBlocked() { return false; }

HRESULT CScreenBase::LoadObjectFile(C3DObject* mesh, const WCHAR* name) {
  WorldData* wd = m_pWorldData;
  CManagedWorld* world = ManagedWorldOf(wd);
  if (!mesh || !name || !world) return RESULT_FAIL;
  C3DObjectRaw* raw = new (std::nothrow) C3DObjectRaw(wd);
  if (!raw) return RESULT_FAIL;

  // Starts as a failure, so an unknown source, a missing lookup or a name that is not found needs
  // no handling of its own.
  HRESULT hr = RESULT_FAIL;
  switch (world->GetSourceKind(kSourceFieldScreenModels)) {
    case kSourceMemory:
      if (wd->staticLookup && wd->staticLookup(name, &wd->staticLookupResult) >= 0)
        hr = raw->LoadFromAddress(wd->staticLookupResult.address, wd->staticLookupResult.size, name);
      break;
    case kSourcePack:
      if (wd->packLookup && wd->packLookup(name, &wd->mainPack) >= 0) hr = raw->LoadFromPacker(&wd->mainPack);
      break;
    case kSourceFile: {
      WCHAR path[kWorldPathLength];
      if (DataFilePath(wd, name, path, kWorldPathLength)) hr = raw->LoadFromFile(path);
      break;
    }
    default:
      break;
  }

  if (hr >= 0) {
    // The names must change between reading the raw model and building the mesh, because
    // LoadFromRaw is what takes the textures from them.
    if (mesh->GetRenderOptions() & kLocalizedTexturesOption) LocalizeTextures(raw);
    // Textures have a source setting of their own, so a model from the pack may take its pictures
    // from files. Just one of the three source arguments is filled in each case.
    switch (world->GetSourceKind(kSourceFieldTextures)) {
      case kSourceMemory: hr = mesh->LoadFromRaw(raw, wd->staticLookup, nullptr, nullptr); break;
      case kSourcePack: hr = mesh->LoadFromRaw(raw, nullptr, wd->packLookup, nullptr); break;
      case kSourceFile: hr = mesh->LoadFromRaw(raw, nullptr, nullptr, wd->dataPath); break;
      default: hr = RESULT_FAIL; break;
    }
  }
  // Reached on success and failure alike; the raw model never outlives this call.
  raw->Release();
  delete raw;
  return hr < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT CScreenBase::MakeLocalizedFileName(const WCHAR* name, INT language, WCHAR* out, size_t capacity) {
  if (!name || !out || !capacity || language < 0 || language >= kLanguageCount) return RESULT_FAIL;
  const WCHAR* dot = nullptr;
  for (const WCHAR* c = name; *c; ++c) {
    // Keeps the last dot, so "door.big.png" is split before ".png".
    if (*c == u'.') dot = c;
  }
  if (!dot || StrLenW(dot) >= kLocalizedExtensionLength) return RESULT_FAIL;
  const WCHAR* code = kLanguageTable[language].code;
  const size_t stem = size_t(dot - name);
  // For "door.png" and "fr" the result has 8 + 1 + 2 = 11 characters, so a capacity of 12 is the
  // least that passes.
  if (StrLenW(name) + 1 + StrLenW(code) >= capacity) return RESULT_FAIL;
  for (size_t i = 0; i < stem; ++i) out[i] = name[i];
  out[stem] = 0;
  // The extension still carries its own dot, so the format adds just the one before the language
  // code.
  FormatString(out + stem, capacity - stem, u".%s%s", code, dot);
  return RESULT_OK;
}

// Works on the names in place, one per group. A name that cannot be localized is skipped and the
// others still get their turn.
void CScreenBase::LocalizeTextures(C3DObjectRaw* raw) {
  WorldData* wd = m_pWorldData;
  CManagedWorld* world = ManagedWorldOf(wd);
  C3DObjectRawData* d = raw ? raw->GetData() : nullptr;
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  if (!d || !d->textureNames || !strings) return;
  const INT language = strings->GetLanguage();

  // Consecutive textures of one name (the groups of one picture) cost one lookup.
  RawName remembered = {};
  bool haveRemembered = false;
  bool exists = false;
  for (UINT g = 0; g < d->groupCount; ++g) {
    char* name = d->textureNames[g];
    if (!name[0]) continue;
    WCHAR wide[kRawNameSize];
    NarrowToWide(name, wide, kRawNameSize);
    WCHAR localized[kWorldPathLength];
    if (MakeLocalizedFileName(wide, language, localized, kWorldPathLength) < 0) continue;
    // The comparison uses the name as it was before replacement. Two groups named "door.png"
    // therefore share one lookup although the first already reads "door.fr.png".
    if (!haveRemembered || std::strcmp(remembered, name) != 0) {
      std::memcpy(remembered, name, kRawNameSize);
      haveRemembered = true;
      exists = wd->packLookup && wd->packLookup(localized, &wd->mainPack) >= 0;
    }
    // A name field has a fixed size that includes the terminator, so a longer variant would be cut
    // to a name that does not exist.
    if (!exists || StrLenW(localized) >= kRawNameSize) continue;
    WideToNarrow(localized, name, kRawNameSize);
  }
}
