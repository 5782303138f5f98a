// The layered screen's files: the layer block of its raw file, its .ani.3dx channels and its two
// profile blocks.
#include <new>

#include "C3DObject.h"
#include "C3DObjectModifier.h"
#include "CManagedWorld.h"
#include "CStreamFile.h"
#include "CStreamMemory.h"
#include "CStreamPacker.h"
#include "GameState.h"
#include "LevelFieldLimits.h"
#include "OrvaneFormat.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "ScreenLayeredBase.h"
#include "SourceKinds.h"
#include "WorldData.h"

namespace {

// One little-endian field of the stream (the stream swaps when its flags say so).
template <class T>
bool ReadField(CStream* stream, T* value) {
  // The width of T is the width of the field in the file, so changing the type of a member read
  // this way changes the format. Size and count go in separately, which lets the stream treat the
  // field as one element.
  return stream->Read(value, sizeof(T), 1);
}

template <class T>
bool WriteField(CStream* stream, const T& value) {
  return stream->Write(&value, sizeof(T), 1);
}

// Reads stop at the first failure, which leaves the earlier components already overwritten.
bool ReadVector3(CStream* stream, Vector3* v) {
  return ReadField(stream, &v->x) && ReadField(stream, &v->y) && ReadField(stream, &v->z);
}

// The stream closed and deleted.
void Drop(CStream* stream) {
  // For streams that did open; LoadAnimations deletes one whose Open failed without coming here.
  stream->Close();
  delete stream;
}

// Returns the code it stores so that callers can fail in one statement. Some callers turn it into
// RESULT_FAIL on the way up; the world's last result still tells that memory ran out.
HRESULT StoreOutOfMemory(WorldData* wd) {
  if (wd) wd->lastResult = RESULT_OUT_OF_MEMORY;
  return RESULT_OUT_OF_MEMORY;
}

}  // namespace

// Reads in file order: base block, reference size, parameter count, layer records, parameter
// tables, layer words. The tables have one entry per layer, so the layer records must come before
// them. Call it on an empty screen, since the member pointers are overwritten without freeing what
// they held.
HRESULT ScreenLayeredBase::ReadReleaseData(CStream* stream) {
  if (CScreenBase::ReadReleaseData(stream) < 0) return RESULT_FAIL;
  DWORD paramCount;
  if (!ReadField(stream, &m_refWidth) || !ReadField(stream, &m_refHeight) || !ReadField(stream, &paramCount))
    return RESULT_FAIL;
  // The camera divides by the reference size and fits the screen to it.
  if (!IsModelCoordinate(m_refWidth) || !IsModelCoordinate(m_refHeight)) {
    return RefuseField(m_pWorldData, FieldPlace{"ScreenLayeredBase::ReadReleaseData", "screen", m_screenIndex, nullptr, 0},
                       "the reference size", kNotModelCoordinate);
  }
  // Each parameter takes bytes of the file; a count beyond them is refused before the kind
  // allocates its records.
  if (!BytesFit(paramCount, 1, StreamBytesLeft(stream))) return RESULT_FAIL;
  // Set before AllocateParamRecords, which sizes its records by this member.
  m_paramCount = paramCount;
  if (m_paramCount > 0) {
    if (AllocateParamRecords() < 0) return RESULT_FAIL;
    // Zeroed, so that FreeLayerData can skip parameters whose table was absent or not reached.
    m_pLayerTables = static_cast<LayerTableEntry**>(ENGINE_CALLOC(m_paramCount, sizeof(LayerTableEntry*)));
    if (!m_pLayerTables) return StoreOutOfMemory(m_pWorldData);
  }
  if (ReadLayerRecords(stream) < 0 || ReadParamTables(stream) < 0) return RESULT_FAIL;
  // A screen without layers has no word array, so nothing more is read.
  if (m_layerCount == 0) return RESULT_OK;
  if (!BytesFit(m_layerCount, sizeof(WORD), StreamBytesLeft(stream))) return RESULT_FAIL;
  m_pLayerWords = static_cast<WORD*>(ENGINE_CALLOC(m_layerCount, sizeof(WORD)));
  if (!m_pLayerWords) return StoreOutOfMemory(m_pWorldData);
  return stream->Read(m_pLayerWords, sizeof(WORD), m_layerCount) ? RESULT_OK : RESULT_FAIL;
}

HRESULT ScreenLayeredBase::ReadLayerRecords(CStream* stream) {
  DWORD count;
  // The test uses the record's size in the file, not sizeof(LayerState), because fields are read
  // one at a time and the struct may be laid out differently.
  if (!ReadField(stream, &count) || !BytesFit(count, kLayerRecordSize, StreamBytesLeft(stream))) return RESULT_FAIL;
  // Added, not assigned: the game state keeps a sum over the screens that share it.
  if (m_pWorldData && m_pWorldData->gameState) m_pWorldData->gameState->layerCount += count;
  if (count == 0) return RESULT_OK;
  m_pLayers = static_cast<LayerState*>(ENGINE_CALLOC(count, sizeof(LayerState)));
  if (!m_pLayers) return StoreOutOfMemory(m_pWorldData);
  // Set once the array exists, so the count does not promise layers that are not there. Records
  // after a failed read stay zeroed.
  m_layerCount = count;
  for (DWORD i = 0; i < count; ++i) {
    LayerState& l = m_pLayers[i];
    // The order of this chain is the order of the fields in the file. The first short read ends
    // it.
    if (!ReadField(stream, &l.header) || !ReadField(stream, &l.kind) || !ReadField(stream, &l.flags) ||
        !ReadField(stream, &l.id) || !ReadVector3(stream, &l.drawPos) || !ReadVector3(stream, &l.pickPos) ||
        !ReadField(stream, &l.blockFlag) || !ReadField(stream, &l.depthOrRadius) || !ReadField(stream, &l.tooltipRef) ||
        !ReadField(stream, &l.parallax.x) || !ReadField(stream, &l.parallax.y) || !ReadField(stream, &l.blockFlag2) ||
        !ReadField(stream, &l.extraByte) || !ReadField(stream, &l.maskIndex) || !stream->Read(l.box, 4, 4))
      return RESULT_FAIL;
    // Every kind draws and picks its layers at these points; the box and the depth or radius are
    // the kinds' own to check.
    const char* field = nullptr;
    // The groups are tested in turn and the first bad one is named in the refusal, together with
    // the layer's index.
    if (!IsModelCoordinate(l.drawPos.x) || !IsModelCoordinate(l.drawPos.y) || !IsModelCoordinate(l.drawPos.z)) {
      field = "drawPos";
    } else if (!IsModelCoordinate(l.pickPos.x) || !IsModelCoordinate(l.pickPos.y) ||
               !IsModelCoordinate(l.pickPos.z)) {
      field = "pickPos";
    } else if (!IsModelCoordinate(l.parallax.x) || !IsModelCoordinate(l.parallax.y)) {
      field = "parallax";
    }
    if (field) {
      return RefuseField(m_pWorldData, FieldPlace{"ScreenLayeredBase::ReadReleaseData", "screen", m_screenIndex, "layer", i},
                         field, kNotModelCoordinate);
    }
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredBase::ReadParamTables(CStream* stream) {
  for (DWORD j = 0; j < m_paramCount; ++j) {
    ParamRecord* record = GetParamRecord(j);
    // A parameter without a record takes no bytes from the file, not even the presence word, so
    // what GetParamRecord answers decides how the rest of the stream is read.
    if (!record) continue;
    DWORD present;
    if (!ReadField(stream, &present)) return RESULT_FAIL;
    // The presence word has been consumed by now, even for a screen with no layers.
    if (present == 0 || m_layerCount == 0) continue;
    // An entry takes at least its flag and its count.
    if (!BytesFit(m_layerCount, 3, StreamBytesLeft(stream))) return RESULT_FAIL;
    LayerTableEntry* table = static_cast<LayerTableEntry*>(ENGINE_CALLOC(m_layerCount, sizeof(LayerTableEntry)));
    if (!table) return StoreOutOfMemory(m_pWorldData);
    // Stored before the entries are read, so a failure in the loop below leaves the table where
    // FreeLayerData finds it. This array owns the table; the record just borrows the pointer.
    m_pLayerTables[j] = table;
    record->layerTable = table;
    for (DWORD l = 0; l < m_layerCount; ++l) {
      LayerTableEntry& e = table[l];
      if (!ReadField(stream, &e.flag) || !ReadField(stream, &e.count)) return RESULT_FAIL;
      // An empty entry keeps the null values pointer from the zeroed allocation.
      if (e.count == 0) continue;
      // Checked before allocating, so a false count cannot ask for more memory than the file could
      // fill: 6 values need 24 bytes left.
      if (!BytesFit(e.count, sizeof(DWORD), StreamBytesLeft(stream))) return RESULT_FAIL;
      e.values = static_cast<DWORD*>(ENGINE_ALLOC(size_t(e.count) * sizeof(DWORD)));
      if (!e.values) return StoreOutOfMemory(m_pWorldData);
      if (!stream->Read(e.values, sizeof(DWORD), e.count)) return RESULT_FAIL;
    }
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredBase::LoadAnimations(const WCHAR* name) {
  WorldData* wd = m_pWorldData;
  // The source kind is asked of a CManagedWorld, so a world of another type fails here.
  CManagedWorld* world = wd ? dynamic_cast<CManagedWorld*>(wd->world) : nullptr;
  if (!name || !world) return RESULT_FAIL;
  const DWORD source = world->GetSourceKind(kSourceFieldScreenModels);
  CStream* stream = nullptr;
  switch (source) {
    case kSourceMemory:
      // The lookup writes into a slot of the world that all callers share, so the stream is made
      // from it at once.
      if (!wd->staticLookup || wd->staticLookup(name, &wd->staticLookupResult) < 0) return RESULT_FAIL;
      stream = new (std::nothrow)
          CStreamMemory(STREAM_READ, wd->staticLookupResult.address, size_t(wd->staticLookupResult.size));
      break;
    case kSourcePack:
      if (!wd->packLookup || wd->packLookup(name, &wd->mainPack) < 0) return RESULT_FAIL;
      stream = new (std::nothrow) CStreamPacker(STREAM_READ, &wd->mainPack);
      break;
    case kSourceFile: {
      WCHAR path[kWorldPathLength];
      // The terminator needs a place as well: a data path of 10 characters and a name of 20 need a
      // length of at least 31.
      if (StrLenW(wd->dataPath) + StrLenW(name) >= kWorldPathLength) return RESULT_FAIL;
      FormatString(path, kWorldPathLength, u"%s%s", wd->dataPath, name);
      stream = new (std::nothrow) CStreamFile(STREAM_READ, path);
      break;
    }
    default:
      break;
  }
  // An unknown source leaves the stream null and ends here with the same result as a failed
  // allocation.
  if (!stream) return StoreOutOfMemory(wd);
  if (stream->Open() < 0) {
    delete stream;
    // Only a plain file may be missing: the screen then has no animations.
    return source == kSourceFile ? RESULT_OK : RESULT_FAIL;
  }

  DWORD count;
  // The file must match the layers already read, so ReadReleaseData has to run first. Each channel
  // takes at least four bytes: 3 layers make 21 channels, or 84 bytes.
  if (!ReadField(stream, &count) || count != m_layerCount ||
      !BytesFit(size_t(count) * kModifierKindCount, sizeof(DWORD), StreamBytesLeft(stream))) {
    Drop(stream);
    return RESULT_FAIL;
  }
  // The old channels go once the header has been accepted; a refusal before this point keeps them.
  FreeAnimations();
  if (count > 0) {
    m_pAnimations =
        static_cast<C3DObjectModifier**>(ENGINE_CALLOC(size_t(count) * kModifierKindCount, sizeof(C3DObjectModifier*)));
    if (!m_pAnimations) {
      Drop(stream);
      return StoreOutOfMemory(wd);
    }
    m_animationLayers = count;
  }
  HRESULT hr = ReadAnimationChannels(stream, wd, count, m_pAnimations);
  // Runs even after a failed read, so channels made before the failure also get their target. They
  // stay with the screen until FreeAnimations.
  for (size_t slot = 0; slot < size_t(count) * kModifierKindCount; ++slot) {
    if (m_pAnimations[slot]) m_pAnimations[slot]->SetTarget(m_pSceneObject);
  }
  Drop(stream);
  return hr < 0 ? RESULT_FAIL : RESULT_OK;
}

// The block takes 4 bytes for the count and 8 for each layer, so 3 layers make 28 bytes.
HRESULT ScreenLayeredBase::SaveProgress(CStream* stream) {
  if (!stream || !WriteField(stream, m_layerCount)) return RESULT_FAIL;
  for (DWORD i = 0; i < m_layerCount; ++i) {
    if (!WriteField(stream, m_pLayers[i].flags) || !WriteField(stream, m_pLayers[i].alpha)) return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredBase::LoadProgress(CStream* stream, DWORD) {
  DWORD count;
  if (!stream || !ReadField(stream, &count) || count != m_layerCount) return RESULT_FAIL;
  if (count == 0) return RESULT_OK;
  if (!BytesFit(count, 2 * sizeof(DWORD), StreamBytesLeft(stream))) return RESULT_FAIL;
  struct Saved {
    DWORD flags;
    float alpha;
  };
  // The values are read into a side buffer first and copied to the layers after the last read
  // succeeds, which is what leaves the layers untouched by a short block.
  Saved* saved = static_cast<Saved*>(ENGINE_ALLOC(size_t(count) * sizeof(Saved)));
  if (!saved) return StoreOutOfMemory(m_pWorldData);
  for (DWORD i = 0; i < count; ++i) {
    if (!ReadField(stream, &saved[i].flags) || !ReadField(stream, &saved[i].alpha)) {
      ENGINE_FREE(saved);
      return RESULT_FAIL;
    }
  }
  for (DWORD i = 0; i < count; ++i) {
    m_pLayers[i].flags = saved[i].flags;
    m_pLayers[i].alpha = saved[i].alpha;
  }
  ENGINE_FREE(saved);
  return RESULT_OK;
}

HRESULT ScreenLayeredBase::SaveState(CStream* stream) {
  if (!stream) return RESULT_FAIL;
  const bool snapshot = m_pSceneObject && m_pSceneObject->GetGroupCount() > 0 && m_pFlagSnapshot;
  // The snapshot's own length, so that a snapshot loaded from another build is written back whole.
  const DWORD n = snapshot ? m_snapshotLength : 0;
  if (!WriteField(stream, n)) return RESULT_FAIL;
  // With n = 0 the count is the whole block and no array follows.
  return n == 0 || stream->Write(m_pFlagSnapshot, sizeof(DWORD), n) ? RESULT_OK : RESULT_FAIL;
}

// The length is not compared with the scene's groups; UpdateTriggers and SaveState work with
// m_snapshotLength for that reason.
HRESULT ScreenLayeredBase::LoadState(CStream* stream, DWORD) {
  DWORD n;
  if (!stream || !ReadField(stream, &n)) return RESULT_FAIL;
  DWORD* snapshot = nullptr;
  if (n > 0) {
    if (!BytesFit(n, sizeof(DWORD), StreamBytesLeft(stream))) return RESULT_FAIL;
    snapshot = static_cast<DWORD*>(ENGINE_ALLOC(size_t(n) * sizeof(DWORD)));
    if (!snapshot) return StoreOutOfMemory(m_pWorldData);
    if (!stream->Read(snapshot, sizeof(DWORD), n)) {
      ENGINE_FREE(snapshot);
      return RESULT_FAIL;
    }
  }
  // Past this point nothing can fail, so the old snapshot may go. With n = 0 the pointer becomes
  // null, and UpdateTriggers then returns false until a new snapshot is taken or loaded.
  ENGINE_FREE(m_pFlagSnapshot);
  m_pFlagSnapshot = snapshot;
  m_snapshotLength = n;
  return RESULT_OK;
}
