// The find-the-objects scene: construction, loading and releasing, its sounds, and the helpers its
// rules share.
#include "ScreenLayeredLevelKvo.h"

#include "C3DEngine.h"
#include "C3DObject.h"
#include "CGameWorld.h"
#include "CToolbar.h"
#include "GameSounds.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "OrvaneFormat.h"
#include "OrvaneMemory.h"
#include "OrvaneStrings.h"
#include "ParamActionLists.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"

namespace {

// The silhouette mesh: one quad group per layer, drawn by the toolbar.
constexpr DWORD kSilhouetteMeshKind = 0x8010;
constexpr DWORD kSilhouetteMeshOptions = 0xC29;

// The pointer comes by reference and is nulled after the delete, so a field never keeps the
// address of a freed list when FreeSceneParams runs in Unload and again in the destructor.
template <class List>
void DeleteList(List*& list) {
  delete list;
  list = nullptr;
}

// The counterpart of DeleteList for blocks that came from ENGINE_CALLOC, which have to go back
// through ENGINE_FREE and not through delete.
template <class T>
void FreeArray(T*& array) {
  ENGINE_FREE(array);
  array = nullptr;
}

// Works for both outcomes of an answer: the right outcome of an answer that is not right was never
// given lists, so its fields are still null from the zeroed record and deleting them does nothing.
void DeleteOutcomeLists(QuizOutcome* o) {
  DeleteList(o->addinTooltips);
  DeleteList(o->showObjects);
  DeleteList(o->hideObjects);
  DeleteList(o->lockObjects);
  DeleteList(o->unlockObjects);
  DeleteList(o->unlockParams);
}

}  // namespace

ScreenLayeredLevelKvo::ScreenLayeredLevelKvo(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredLevelBase(worldData, screenIndex) {
  m_typeCode = kScreenTypeScene;
}

// This body runs before the level base's destructor, while the records can still be walked.
ScreenLayeredLevelKvo::~ScreenLayeredLevelKvo() { FreeSceneParams(); }

HRESULT ScreenLayeredLevelKvo::Load() {
  if (ScreenLayeredLevelBase::Load() < 0) return RESULT_FAIL;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  // The mesh object is created once and kept, so a second Load without an Unload between them
  // reuses it instead of losing the first one.
  if (!m_pSilhouetteObject)
    m_pSilhouetteObject = engine->CreateObject(kSilhouetteMeshKind, kSilhouetteMeshOptions);
  return m_pSilhouetteObject ? RESULT_OK : RESULT_FAIL;
}

// Frees what the records own but not the records themselves. It relies on m_paramCount and
// m_layerCount still being the values the arrays were allocated with. A param whose reading
// stopped halfway is fine, because the fields not reached are null.
void ScreenLayeredLevelKvo::FreeSceneParams() {
  if (!m_pParams) return;
  for (DWORD i = 0; i < m_paramCount; ++i) {
    KvoParam* p = GetKvoParam(i);
    if (!p) continue;
    DeleteList(p->negativeObjects);
    DeleteList(p->interfaceObjects);
    for (SearchMode& mode : p->modes) {
      DeleteList(mode.lockTooltips);
      DeleteList(mode.unlockTooltips);
      FreeArray(mode.parts);
      mode.partCount = 0;
    }
    FreeArray(p->noBurst);
    FreeArray(p->sparkleDone);
    FreeArray(p->sparkles);
    FreeArray(p->sparkleHandles);
    // The dependents arrays hang from the entries, so they go before the entry array: once that is
    // freed their addresses are lost. The array is null for a level without layers or after a
    // failed allocation.
    if (p->dependencies) {
      for (DWORD l = 0; l < m_layerCount; ++l) FreeArray(p->dependencies[l].dependents);
    }
    FreeArray(p->dependencies);
    FreeArray(p->dependencyCounts);
    for (QuizAnswer& answer : p->answers) {
      DeleteOutcomeLists(&answer.rightOutcome);
      DeleteOutcomeLists(&answer.wrongOutcome);
    }
  }
}

HRESULT ScreenLayeredLevelKvo::Unload() {
  // Has to come before the level base's Unload, since it still needs the records and the layer
  // count.
  FreeSceneParams();
  if (ScreenLayeredLevelBase::Unload() < 0) return RESULT_FAIL;
  DeleteWorldObject(m_pWorldData, m_pSilhouetteObject);
  m_pictureSizes.clear();
  m_pickMasks.clear();
  // The tooltip is looked up in the world and not owned by the scene, so the pointer is forgotten
  // and nothing is deleted.
  m_pActiveInventory = nullptr;
  m_inventorySparklePart = -1;
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelKvo::LoadReleaseModel() {
  WCHAR stem[kWorldPathLength];
  FormatModelStem(u"level", stem);
  if (LoadLayeredModels(stem) < 0) return RESULT_FAIL;
  WCHAR name[kWorldPathLength];
  // The suffix has 8 characters and the buffer must also hold the terminator, hence >= and not >.
  // A stem of 12 characters, for example, needs 21 places. Load must have created the silhouette
  // object before this method fills it.
  if (StrLenW(stem) + StrLenW(u".sil.3dx") >= kWorldPathLength) return RESULT_FAIL;
  FormatString(name, kWorldPathLength, u"%s.sil.3dx", stem);
  return LoadObjectFile(m_pSilhouetteObject, name) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT ScreenLayeredLevelKvo::UnloadReleaseModel() {
  if (ScreenLayeredLevelBase::UnloadReleaseModel() < 0) return RESULT_FAIL;
  // The pointer is kept, so LoadReleaseModel can fill the same object again; the object itself
  // goes in Unload.
  if (m_pSilhouetteObject) m_pSilhouetteObject->Release();
  return RESULT_OK;
}

// The size must be that of KvoParam and not of LevelParam: GetKvoParam casts the base's records
// down, and with smaller records the scene fields would lie past the end of each one.
HRESULT ScreenLayeredLevelKvo::AllocateParamRecords() { return AllocateLevelParams(sizeof(KvoParam)); }

void ScreenLayeredLevelKvo::PreloadSounds() {
  ScreenLayeredLevelBase::PreloadSounds();
  // Covers the current param alone, so another param's sounds need a new call once m_currentParam
  // has changed.
  const KvoParam* p = GetCurrentKvoParam();
  if (!p) return;
  for (const QuizAnswer& answer : p->answers) {
    LoadGameSound(m_pWorldData, answer.rightOutcome.sound);
    LoadGameSound(m_pWorldData, answer.wrongOutcome.sound);
  }
  for (int k = 0; k < kSearchModeCount; ++k) {
    LoadGameSound(m_pWorldData, p->foundSounds[k]);
    LoadGameSound(m_pWorldData, p->listDoneSounds[k]);
  }
  LoadGameSound(m_pWorldData, p->ghostSound);
}

// ---- What the rules share ----

SearchMode* ScreenLayeredLevelKvo::GetSearchMode(INT mode) {
  KvoParam* p = GetCurrentKvoParam();
  // The free mode (6) and the quiz (7) have no record in the four-entry array, so they give null
  // here and callers use that as the test for being in a search.
  if (!p || mode < 0 || mode >= kSearchModeCount) return nullptr;
  return &p->modes[mode];
}

ModeFollowUp ScreenLayeredLevelKvo::GetModeFollowUp() {
  const SearchMode* mode = GetSearchMode(INT(m_mode));
  if (!mode) return ModeFollowUp{-1, -1};
  return ModeFollowUp{mode->nextParam, mode->nextLevel};
}

bool ScreenLayeredLevelKvo::IsPartWanted(DWORD layer) const {
  const LayerState* l = GetLayer(layer);
  // The armed flag is what counts as taken here.
  return l && (l->flags & LAYER_ACTIVE) && !(l->flags & LAYER_ARMED) && !(l->flags & LAYER_NEGATIVE);
}

bool ScreenLayeredLevelKvo::IsFlashlightSearch() {
  const SearchMode* mode = GetSearchMode(INT(m_mode));
  return mode && mode->flashlight;
}

const float* ScreenLayeredLevelKvo::GetPictureSize(DWORD layer) const {
  // Sizes lie in pairs: layer 3 has its width at 6 and its height at 7, so the vector needs at
  // least 8 floats. The second test covers the time before ReadTail has filled the vector and
  // after Unload has cleared it.
  if (layer >= m_layerCount || size_t(layer) * 2 + 1 >= m_pictureSizes.size()) return nullptr;
  return &m_pictureSizes[size_t(layer) * 2];
}

const LayerTableEntry* ScreenLayeredLevelKvo::TableEntry(DWORD layer) {
  const KvoParam* p = GetCurrentKvoParam();
  if (!p || !p->layerTable || layer >= m_layerCount) return nullptr;
  return &p->layerTable[layer];
}

bool ScreenLayeredLevelKvo::IsListed(DWORD layer) {
  const LayerTableEntry* entry = TableEntry(layer);
  // A param without a table lists its layers by default; an entry hides its layer from the list
  // when its flag is not 0.
  return !entry || entry->flag == 0;
}

void ScreenLayeredLevelKvo::ToggleLayer(DWORD layer) {
  LayerState* l = GetLayer(layer);
  if (!l) return;
  // Only the fade is started here. The visible flag is left alone, so a second call before it
  // changes restarts the same fade instead of reversing it. Clearing the opposite fade flag keeps
  // a layer from fading both ways at once.
  if (l->flags & LAYER_VISIBLE) {
    l->flags = (l->flags | LAYER_FADE_OUT) & ~LAYER_FADE_IN;
    l->alpha = 1.0f;
  } else {
    l->flags = (l->flags | LAYER_FADE_IN) & ~LAYER_FADE_OUT;
    l->alpha = 0.0f;
  }
}

void ScreenLayeredLevelKvo::QueueText(TextItem* item, bool onlyWhenUsable) {
  if (!item || item->value == kNoText) return;
  // With onlyWhenUsable false the text is queued even if it is already done.
  if (onlyWhenUsable && item->done) return;
  PushPopupText(item->value);
  MarkTextUsed(item);
}

CToolbar* ScreenLayeredLevelKvo::Toolbar() const {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  return world ? world->GetToolbar() : nullptr;
}

bool ScreenLayeredLevelKvo::ToolbarEmpty(bool allowLastFading) const {
  // Without a toolbar no list is shown: it counts as empty, as the toolbar's own empty list does.
  CToolbar* toolbar = Toolbar();
  return !toolbar || toolbar->IsEmpty(allowLastFading);
}

void ScreenLayeredLevelKvo::CloseTooltips(bool inventoryOnly) {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (!world) return;
  for (DWORD i = 0; i < world->GetTooltipCount(); ++i) {
    ScreenLayeredTooltipBase* tooltip = world->GetTooltip(INT(i));
    if (!tooltip || (inventoryOnly && tooltip->GetTypeCode() != kScreenTypeTooltipInventory)) continue;
    tooltip->Close();
  }
}

ScreenLayeredTooltipBase* ScreenLayeredLevelKvo::InventoryTooltipOf(DWORD layer) {
  const LayerState* l = GetLayer(layer);
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (!l || !l->tooltipRef || !world) return nullptr;
  // The reference is one-based so that 0 can mean no tooltip: a reference of 3 is the world's
  // tooltip 2.
  ScreenLayeredTooltipBase* tooltip = world->GetTooltip(INT(l->tooltipRef) - 1);
  if (!tooltip || tooltip->IsLocked() || tooltip->GetTypeCode() != kScreenTypeTooltipInventory)
    return nullptr;
  return tooltip;
}

void ScreenLayeredLevelKvo::PlayLinkSoundTo(INT level) {
  const LevelParam* p = GetCurrentLevelParam();
  // -1 has to be turned away before the loop, where the cast to DWORD would make it 0xFFFFFFFF and
  // compare it with the links' targets.
  if (!p || !p->linkSounds || level == -1) return;
  for (size_t l = 0; l < m_links.size(); ++l) {
    if (m_links[l].targetLevel != DWORD(level)) continue;
    // linkSounds runs parallel to m_links, so the link's index is also the sound's. When several
    // links lead to the same level, the first one decides.
    PlayGameSound(m_pWorldData, p->linkSounds[l], SoundForm::kMarking);
    return;
  }
}

Vector3 ScreenLayeredLevelKvo::PositionWithParallax(DWORD layer) const {
  const LayerState* l = GetLayer(layer);
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!l) return Vector3{0.0f, 0.0f, 0.0f};
  if (!state) return l->drawPos;
  // A drawPos.x of 100 with a parallax of 0.5 and a view offset of 20 gives 110. The depth is not
  // moved, and without a game state the plain drawPos is returned.
  return Vector3{l->drawPos.x + l->parallax.x * state->viewOffset[0],
                 l->drawPos.y + l->parallax.y * state->viewOffset[1], l->drawPos.z};
}

bool ScreenLayeredLevelKvo::DeveloperSwitch(int which) const {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state || !state->developer) return false;
  if (which == 2) return state->allLevels != 0;
  if (which == 3) return state->developerDrawing != 0;
  // Any number other than 2 and 3 asks for the developer flag alone.
  return true;
}
