// The shooting gallery's objects and files: its target texture, the kind's part of the level file,
// the board (grid positions and the shared target picture) and its state block in the profile.
#include "ScreenLayeredLevelShoot.h"

#include <cstring>
#include <new>

#include "AutoLoad.h"
#include "C3DObject.h"
#include "C3DObjectModifier.h"
#include "C3DTexture.h"
#include "CGameWorld.h"
#include "CStream.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "LevelFieldLimits.h"
#include "MiniGameCommon.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "SaveFields.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr const char* kReader = "ScreenLayeredLevelShoot::ReadReleaseData";

// A slot takes 16 bytes in the stream: target 1, padding 3, phase 4, lifetime 1, padding 3, state
// 4. That sum is kShootSlotBytes, so the two must change together. Ranges are not checked here;
// ReadBoardState does that.
bool ReadSlot(CStream* s, ShootSlot* slot) {
  BYTE spare[3];
  return ReadByte(s, &slot->target) && s->Read(spare, 1, 3) && ReadFloat(s, &slot->phase) &&
         ReadByte(s, &slot->lifetime) && s->Read(spare, 1, 3) && ReadInt(s, &slot->state);
}

// Mirrors ReadSlot field for field. The padding is written as zeros, so equal slots give equal
// bytes.
bool WriteSlot(CStream* s, const ShootSlot& slot) {
  const BYTE zero[3] = {0, 0, 0};
  return WriteByte(s, slot.target) && s->Write(zero, 1, 3) && WriteFloat(s, slot.phase) &&
         WriteByte(s, slot.lifetime) && s->Write(zero, 1, 3) && WriteInt(s, slot.state);
}

// Unlike a slot, a type has no padding between its fields, so the reads must stay in exactly this
// order.
bool ReadType(CStream* s, ShootTargetType* t) {
  return ReadInt(s, &t->escapePoints) && ReadInt(s, &t->hitPoints) && ReadByte(s, &t->hitParticle) &&
         ReadWord(s, &t->hitSound) && ReadFloat(s, &t->fadeInSeconds) && ReadFloat(s, &t->fadeOutSeconds) &&
         ReadTextItem(s, &t->tutorialText) && ReadByte(s, &t->tutorialTarget);
}

// The tutorial's fixed pages: page p's text at entry p + 3, the stars on page 27, then restart,
// SOLVE and SKIP (the timer page 26 and the target types' pages are the gallery's own).
constexpr MiniGameTutorial kShootTutorial = {
    kShootTutorialContext, kShootFirstPage, kShootLastFixedPage, kShootPageEntryOffset, 27, 28, kShootSolvePage, 30,
    nullptr, 0};

}  // namespace

ScreenLayeredLevelShoot::ScreenLayeredLevelShoot(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredLevelMiniGameOf(worldData, screenIndex, kShootButtonCount, kShootTutorial) {
  m_typeCode = kScreenTypeGallery;
  // The base gets the address of the member, so it can set and clear the pointer itself.
  // BuildBoard only loads a picture into the object and copes with a null pointer.
  KeepBoardTexture(&m_pTargetTexture);
}

// The param records hold raw arrays and have no destructor of their own. They are freed here
// because the records are still reachable before the base is destroyed.
ScreenLayeredLevelShoot::~ScreenLayeredLevelShoot() { FreeParamArrays(); }

// Drops everything that came from the level file, where ReleaseBoard forgets only what BuildBoard
// and play can make again.
void ScreenLayeredLevelShoot::UnloadBoard() {
  m_slots.clear();
  m_targets.clear();
  FreeParamArrays();
  m_scorePopups.clear();
  m_boardParam = -1;
}

// Safe to repeat: the pointers are set to null after the delete, so the destructor may run after
// UnloadBoard, and a second level read may follow a first.
void ScreenLayeredLevelShoot::FreeParamArrays() {
  for (DWORD i = 0; i < m_paramCount; ++i) {
    ShootParam* p = GetGameParam(i);
    if (!p) continue;
    delete[] p->types;
    delete[] p->typeOfTarget;
    delete[] p->slotPositions;
    p->types = nullptr;
    p->typeOfTarget = nullptr;
    p->slotPositions = nullptr;
  }
}

void ScreenLayeredLevelShoot::ReleaseBoard() {
  m_scorePopups.clear();
  // -1 matches no param index, so the next StartBoard calls BuildBoard again. The old
  // slotPositions stay until that call replaces them.
  m_boardParam = -1;
}

// The list is not filtered: a type shared by three enabled targets gives its hit sound three
// times, and a sound of 0xFFFF stays in.
std::vector<WORD> ScreenLayeredLevelShoot::BoardSounds() {
  const ShootParam* p = GetCurrentGameParam();
  if (!p) return {};
  std::vector<WORD> sounds;
  for (DWORD t = 0; t < m_targets.size(); ++t) {
    const ShootTargetType* type = m_targets[t].enabled ? TypeOfTarget(t) : nullptr;
    if (type) sounds.push_back(type->hitSound);
  }
  sounds.insert(sounds.end(), {p->buttonSound, p->missSound, p->winSound});
  return sounds;
}

// Touches neither the score, the slots nor m_solved, so a timeout does not count as a win.
void ScreenLayeredLevelShoot::OnTimeOut() {
  m_paramFinished = 1;
  m_timedOut = 1;
}

// This count sizes m_slots in ResetBoard and fixes the length of the state block. A grid of 4 x 3
// has 12 slots even when the level has only 5 targets.
DWORD ScreenLayeredLevelShoot::SlotCount() {
  const ShootParam* p = GetCurrentGameParam();
  if (!p) return 0;
  return p->gridLayout ? DWORD(p->gridColumns) * DWORD(p->gridRows) : DWORD(m_targets.size());
}

// The pointer leads into the current param's types array, so it must not be kept past
// FreeParamArrays.
const ShootTargetType* ScreenLayeredLevelShoot::TypeOfTarget(DWORD target) {
  const ShootParam* p = GetCurrentGameParam();
  if (!p || target >= m_targets.size() || !p->typeOfTarget || !p->types) return nullptr;
  const BYTE type = p->typeOfTarget[target];
  return type < p->typeCount ? &p->types[type] : nullptr;
}

// In grid mode every slot is at (0, 0, 0) until BuildBoard has filled slotPositions for the
// current param.
Vector3 ScreenLayeredLevelShoot::SlotPosition(DWORD index) {
  const ShootParam* p = GetCurrentGameParam();
  if (!p || index >= SlotCount()) return Vector3{0.0f, 0.0f, 0.0f};
  if (p->gridLayout) return p->slotPositions ? p->slotPositions[index] : Vector3{0.0f, 0.0f, 0.0f};
  // Without a grid a slot stands where the target it holds stands.
  const BYTE target = index < m_slots.size() ? m_slots[index].target : kShootEmptySlot;
  const LayerState* layer = target < m_targets.size() ? GetLayer(m_targets[target].layer) : nullptr;
  return layer ? layer->drawPos : Vector3{0.0f, 0.0f, 0.0f};
}

// ---- The level file ----

HRESULT ScreenLayeredLevelShoot::ReadReleaseData(CStream* stream) {
  // Arrays of a level read before go with the records the base replaces.
  FreeParamArrays();
  // Cleared before the base reads, so a failure there leaves no targets whose layers belong to the
  // previous level.
  m_targets.clear();
  if (ScreenLayeredLevelBase::ReadReleaseData(stream) < 0) return RESULT_FAIL;
  const WCHAR* log = m_pWorldData ? m_pWorldData->logPath : nullptr;
  DWORD count = 0;
  if (!ReadDword(stream, &count)) return RESULT_FAIL;
  if (count > m_layerCount) {
    LogMessage(log, 1, u"# ScreenLayeredLevelShoot::ReadReleaseData failed! level %d: %d targets for %d layers\n",
               INT(m_screenIndex), INT(count), INT(m_layerCount));
    return RESULT_FAIL;
  }
  // The count is compared with the bytes left before the resize, so a damaged count fails here and
  // does not cause a huge allocation.
  if (!BytesFit(count, kShootTargetBytes, StreamBytesLeft(stream))) return RESULT_FAIL;
  m_targets.resize(count);
  bool anyEnabled = false;
  for (ShootTarget& t : m_targets) {
    BYTE spare[3];
    if (!ReadDword(stream, &t.layer) || !ReadByte(stream, &t.enabled) || !stream->Read(spare, 1, 3))
      return RESULT_FAIL;
    // This check must come before the radius test, which indexes m_pLayers with the layer.
    if (t.layer >= m_layerCount) {
      LogMessage(log, 1, u"# ScreenLayeredLevelShoot::ReadReleaseData failed! level %d: target layer %d is not a layer\n",
                 INT(m_screenIndex), INT(t.layer));
      return RESULT_FAIL;
    }
    // The clearance between targets is their layers' radius.
    if (!IsModelCoordinate(m_pLayers[t.layer].depthOrRadius)) {
      return RefuseField(m_pWorldData, FieldPlace{kReader, "level", m_screenIndex, "layer", t.layer}, "radius",
                         kNotModelCoordinate);
    }
    // One enabled target is enough for all params. It matters only from spawnMaxCount 2 upwards:
    // the bound is exclusive, so 1 never places a target.
    anyEnabled = anyEnabled || t.enabled;
  }
  float x, y;
  if (!ReadFloat(stream, &x) || !ReadFloat(stream, &y)) return RESULT_FAIL;
  m_scoreTextPos = Vector3{x, y, 0.0f};
  if (!IsModelCoordinate(x) || !IsModelCoordinate(y)) {
    return RefuseField(m_pWorldData, FieldPlace{kReader, "level", m_screenIndex, nullptr, 0}, "scoreTextPos",
                       kNotModelCoordinate);
  }
  // A param takes at least its fixed bytes plus one type index per target; its types come on top.
  // With 10 targets, 2 params need at least 2 x 333 = 666 bytes.
  if (!BytesFit(m_paramCount, kShootParamBytes + count, StreamBytesLeft(stream))) return RESULT_FAIL;
  for (DWORD i = 0; i < m_paramCount; ++i) {
    ShootParam* p = GetGameParam(i);
    // The targets have to be complete by now, because ReadParam sizes and reads typeOfTarget by
    // their number. Arrays of a param that fails stay on its record and go with FreeParamArrays.
    if (!p || ReadParam(stream, p) < 0) return RESULT_FAIL;
    FieldRefusal refusal = Refusal(*p);
    // The draw of a target to spawn would never end.
    if (!refusal && p->spawnMaxCount >= 2 && !anyEnabled)
      refusal = FieldRefusal{"spawnMaxCount", "spawns without an enabled target"};
    if (refusal) return RefuseField(m_pWorldData, FieldPlace{kReader, "level", m_screenIndex, "param", i}, refusal);
  }
  return RESULT_OK;
}

// Returns the first field that fails, and an empty refusal when none does. It indexes typeOfTarget
// by target, so it may run only after ReadParam has succeeded.
FieldRefusal ScreenLayeredLevelShoot::Refusal(const ShootParam& p) const {
  for (DWORD t = 0; t < m_targets.size(); ++t) {
    if (p.typeOfTarget[t] >= p.typeCount) return FieldRefusal{"typeOfTarget", "names a type the param lacks"};
  }
  for (DWORD k = 0; k < p.typeCount; ++k) {
    // Checked even for a type without a tutorial text, so a level with types but no targets is
    // refused.
    if (p.types[k].tutorialTarget >= m_targets.size()) return FieldRefusal{"tutorialTarget", "is not a target"};
  }
  if (p.gridLayout) {
    // A grid without slots never shows a target.
    for (const FieldRefusal& side :
         {BoardSideRefusal("gridColumns", p.gridColumns), BoardSideRefusal("gridRows", p.gridRows)}) {
      if (side) return side;
    }
  }
  if (!IsModelCoordinate(p.gridTop)) return FieldRefusal{"gridTop", kNotModelCoordinate};
  if (!IsFiniteNumber(p.solvePopupSeconds)) return FieldRefusal{"solvePopupSeconds", kNotFinite};
  for (DWORD k = 0; k < p.typeCount; ++k) {
    // A target whose fade never ends never shows, or never leaves its slot.
    if (!IsFiniteNumber(p.types[k].fadeInSeconds)) return FieldRefusal{"fadeInSeconds", kNotFinite};
    if (!IsFiniteNumber(p.types[k].fadeOutSeconds)) return FieldRefusal{"fadeOutSeconds", kNotFinite};
  }
  return FieldRefusal{};
}

HRESULT ScreenLayeredLevelShoot::ReadParam(CStream* s, ShootParam* p) {
  if (!ReadByte(s, &p->gridLayout) || !ReadByte(s, &p->gridColumns) || !ReadByte(s, &p->gridRows) ||
      !ReadFloat(s, &p->gridTop) || !s->Read(p->targetTextureName, 1, kLevelNameBytes))
    return RESULT_FAIL;
  // A name that fills the whole field would have no end, and BuildBoard reads it as a C string.
  p->targetTextureName[kLevelNameBytes - 1] = 0;
  if (!ReadByte(s, &p->spawnMinSeconds) || !ReadByte(s, &p->spawnMaxSeconds) || !ReadByte(s, &p->spawnMaxCount) ||
      !ReadByte(s, &p->lifeMinSeconds) || !ReadByte(s, &p->lifeMaxSeconds) || !ReadDword(s, &p->spareWord2) ||
      !ReadInt(s, &p->nextParam) || !ReadInt(s, &p->nextLevel) || !ReadDword(s, &p->spareWord) ||
      !ReadInt(s, &p->goalScore) || !ReadInt(s, &p->solvePoints) || !ReadInt(s, &p->loseScore) ||
      !ReadFloat(s, &p->solvePopupSeconds) || !ReadWord(s, &p->buttonSound) || !ReadWord(s, &p->missSound) ||
      !ReadWord(s, &p->winSound) || !ReadByte(s, &p->typeCount))
    return RESULT_FAIL;
  if (!BytesFit(p->typeCount, kShootTypeBytes, StreamBytesLeft(s))) return RESULT_FAIL;
  // At least one element is allocated, so a param without types still gets a non-null pointer and
  // null means only that memory ran out. The trailing () zeroes the elements.
  p->types = new (std::nothrow) ShootTargetType[p->typeCount ? p->typeCount : 1]();
  p->typeOfTarget = new (std::nothrow) BYTE[m_targets.empty() ? 1 : m_targets.size()]();
  if (!p->types || !p->typeOfTarget) return RESULT_OUT_OF_MEMORY;
  for (DWORD k = 0; k < p->typeCount; ++k) {
    if (!ReadType(s, &p->types[k])) return RESULT_FAIL;
  }
  // The map has no count of its own in the file; its length is the number of targets.
  if (!m_targets.empty() && !s->Read(p->typeOfTarget, 1, m_targets.size())) return RESULT_FAIL;
  return ReadTextItem(s, &p->loseText) && ReadWord(s, &p->hintReward) ? RESULT_OK : RESULT_FAIL;
}

// ---- The board ----

HRESULT ScreenLayeredLevelShoot::BuildBoard() {
  // Works on the current param only, so the param must be selected first. Positions of other
  // params stay on their own records.
  ShootParam* p = GetCurrentGameParam();
  if (!p) return RESULT_FAIL;
  if (p->gridLayout) {
    const DWORD count = DWORD(p->gridColumns) * DWORD(p->gridRows);
    // A param can be built more than once, for instance after ReleaseBoard, so its earlier
    // positions are freed first.
    delete[] p->slotPositions;
    p->slotPositions = new (std::nothrow) Vector3[count ? count : 1]();
    if (!p->slotPositions) return RESULT_OUT_OF_MEMORY;
    CGameWorld* world = GameWorldOf(m_pWorldData);
    const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
    const float W = state ? state->backgroundObjectSize[0] : 1024.0f;
    const float H = state ? state->backgroundObjectSize[1] : 1024.0f;
    const float zx = world ? world->ComputeFitZoomX(W, IsMenubarSuppressed()) : 1.0f;
    const float zy = world ? world->ComputeFitZoomY(H, IsToolbarSuppressed()) : 1.0f;
    // The menubar's width is added after the zoom, as an offset that is not scaled. gridTop, in
    // contrast, is scaled by zy.
    const float left = world && !IsMenubarSuppressed() ? world->GetMenubarWidth() : 0.0f;
    // Dividing by columns + 1 leaves a full cell of margin on both sides. With W = 1024, 3
    // columns, zoom 1 and no menubar, the cell is 256 wide and the slots stand at x = 256, 512 and
    // 768.
    const float cellWidth = W / float(p->gridColumns + 1) * zx;
    const float cellHeight = H / float(p->gridRows + 1) * zy;
    for (DWORD r = 0; r < p->gridRows; ++r) {
      for (DWORD c = 0; c < p->gridColumns; ++c) {
        p->slotPositions[c + r * p->gridColumns] =
            Vector3{float(c + 1) * cellWidth + left, zy * p->gridTop + float(r + 1) * cellHeight, 0.0f};
      }
    }
  }
  if (p->targetTextureName[0] && m_pTargetTexture) {
    // One texture object serves all params, so the previous picture is released before the next is
    // loaded into it.
    m_pTargetTexture->Release();
    WCHAR name[kLevelNameBytes];
    NarrowToWide(p->targetTextureName, name, kLevelNameBytes);
    if (AutoLoadTexture(TextureSourceKind(m_pWorldData), m_pTargetTexture, name, m_pWorldData) < 0) return RESULT_FAIL;
    for (const ShootTarget& t : m_targets) {
      // A target whose layer has no group in the scene object is passed over and does not fail the
      // build.
      if (!m_pSceneObject || t.layer >= m_pSceneObject->GetGroupCount()) continue;
      m_pSceneObject->ReleaseTexture(t.layer, 0);
      m_pSceneObject->SetTexture(m_pTargetTexture, t.layer, 0);
    }
  }
  // Set only once positions and texture are in place. StartBoard compares it with m_currentParam
  // to decide whether to build.
  m_boardParam = INT(m_currentParam);
  return RESULT_OK;
}

// ---- The state block ----

bool ScreenLayeredLevelShoot::WriteBoardState(CStream* stream) {
  const ShootParam* p = GetCurrentGameParam();
  const DWORD count = SlotCount();
  // The block holds no slot count: reader and writer both take it from SlotCount, so the same
  // param must be current for both. Slots m_slots does not have are written as fresh, empty ones.
  for (DWORD i = 0; i < count; ++i) {
    if (!WriteSlot(stream, i < m_slots.size() ? m_slots[i] : ShootSlot())) return false;
  }
  // The lose text is saved because CheckScore marks it used during play.
  const TextItem lose = p ? p->loseText : TextItem{kNoText, 0, 0, 0};
  return WriteInt(stream, m_score) && WriteByte(stream, m_solved) && WriteTextItem(stream, lose);
}

// Reads in two steps: everything goes into locals first, and the returned function puts it on the
// board. An empty function means refusal, with the board left as it was.
std::function<void()> ScreenLayeredLevelShoot::ReadBoardState(CStream* stream) {
  ShootParam* p = GetCurrentGameParam();
  const DWORD count = SlotCount();
  const DWORD targets = DWORD(m_targets.size());
  std::vector<ShootSlot> slots;
  INT score = 0;
  BYTE solved = 0;
  TextItem lose = {};
  bool ok = BytesFit(count, kShootSlotBytes, StreamBytesLeft(stream));
  if (ok) {
    slots.resize(count);
    for (ShootSlot& slot : slots) {
      ok = ReadSlot(stream, &slot) && (slot.target == kShootEmptySlot || slot.target < targets) &&
           slot.state >= kShootAppearing && slot.state <= kShootHit;
      if (!ok) break;
    }
  }
  ok = ok && ReadInt(stream, &score) && ReadByte(stream, &solved) && ReadTextItem(stream, &lose);
  if (!ok) return {};
  // The function captures this and the param record, so it must be called while both exist. It is
  // meant for one call: the swap leaves the old slots in the captured vector.
  return [this, p, slots, score, solved, lose]() mutable {
    m_slots.swap(slots);
    m_score = score;
    m_solved = solved;
    if (p) p->loseText = lose;
    // Popups on their way are not kept.
    m_scorePopups.clear();
  };
}
