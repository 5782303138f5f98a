/*
 * Adds item texts and a one-time completion to the layered panel of the base class. The texts live
 * in m_items, while the completion text, sound and action lists live in the param record reached
 * through m_pParams. Both must be in place when the base's ReadReleaseData returns, because the
 * rest of the read fills them. After that TogglePart queues texts as parts are found, and
 * CheckCompletion watches the armed flags of the item layers until it can fire.
 */
#include "ScreenLayeredTooltipSimple.h"

#include "CGameWorld.h"
#include "GameColors.h"
#include "GameWorldAccess.h"
#include "ParamActionLists.h"
#include "CStream.h"
#include "GameSounds.h"
#include "OrvaneResult.h"
#include "SaveFields.h"
#include "WorldData.h"

namespace {

// The lists in the order the file holds them, each with its kind.
struct CompletionListEntry {
  TooltipCompletionList which;
  ItemListKind kind;
};
// The file puts UnlockParams first although the enum numbers it last, so each entry names its own
// slot; reordering this table would make the lists read each other's data.
constexpr CompletionListEntry kFileOrder[kCompletionListCount] = {
    {kCompletionUnlockParams, ItemListKind::kUnlockParams},
    {kCompletionShowObjects, ItemListKind::kShowObjects},
    {kCompletionHideObjects, ItemListKind::kHideObjects},
    {kCompletionLockObjects, ItemListKind::kLockObjects},
    {kCompletionUnlockObjects, ItemListKind::kUnlockObjects},
};

}  // namespace

ScreenLayeredTooltipSimple::ScreenLayeredTooltipSimple(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredTooltipBase(worldData, screenIndex) {
  m_typeCode = kScreenTypeTooltipSimple;
}

ScreenLayeredTooltipSimple::~ScreenLayeredTooltipSimple() { DeleteLists(); }

SimpleParamRecord* ScreenLayeredTooltipSimple::GetSimpleRecord() {
  return static_cast<SimpleParamRecord*>(m_pParams);
}

const SimpleItem* ScreenLayeredTooltipSimple::GetSimpleItem(DWORD index) const {
  return index < m_items.size() ? &m_items[index] : nullptr;
}

void ScreenLayeredTooltipSimple::DeleteLists() {
  SimpleParamRecord* record = GetSimpleRecord();
  if (!record) return;
  for (CParamActionListBase*& list : record->lists) {
    delete list;
    // Cleared so that another call on the same record deletes nothing twice.
    list = nullptr;
  }
}

HRESULT ScreenLayeredTooltipSimple::Unload() {
  // The record holds the owning pointers to the lists, so they are deleted before the base
  // releases the panel.
  DeleteLists();
  m_items.clear();
  m_items.shrink_to_fit();
  m_itemCount = 0;
  return ScreenLayeredTooltipBase::Unload();
}

HRESULT ScreenLayeredTooltipSimple::AllocateParamRecords() {
  DeleteLists();
  // The size is that of the derived record, not the base's; the cast in GetSimpleRecord relies on
  // it.
  HRESULT r = AllocateTooltipRecord(sizeof(SimpleParamRecord));
  if (r < 0) return r;
  SimpleParamRecord* record = GetSimpleRecord();
  record->completionText = -1;
  record->completionSound = kNoSoundIndex;
  return RESULT_OK;
}

HRESULT ScreenLayeredTooltipSimple::AllocateItems() {
  // Takes its size from m_itemCount, which must be set before. An item starts without a layer, and
  // CountLockedItems passes over it in that state.
  m_items.assign(m_itemCount, SimpleItem{{kNoItemLayer, 0, 0}, -1});
  return RESULT_OK;
}

TooltipItem* ScreenLayeredTooltipSimple::GetItem(DWORD index) {
  return index < m_items.size() ? &m_items[index].base : nullptr;
}

HRESULT ScreenLayeredTooltipSimple::ReadReleaseData(CStream* stream) {
  if (ScreenLayeredTooltipBase::ReadReleaseData(stream) < 0) return RESULT_FAIL;
  for (SimpleItem& item : m_items) {
    if (!ReadInt(stream, &item.text)) return RESULT_FAIL;
  }
  SimpleParamRecord* record = GetSimpleRecord();
  if (!ReadInt(stream, &record->completionText)) return RESULT_FAIL;
  for (const CompletionListEntry& entry : kFileOrder) {
    CParamActionListBase* list = NewItemList(entry.kind, m_pWorldData);
    if (!list) return RESULT_OUT_OF_MEMORY;
    // Stored before Load so that DeleteLists still finds and frees the list when its load fails.
    record->lists[entry.which] = list;
    if (list->Load(stream) < 0) return RESULT_FAIL;
  }
  return ReadWord(stream, &record->completionSound) ? RESULT_OK : RESULT_FAIL;
}

void ScreenLayeredTooltipSimple::PreloadSounds() {
  if (!m_locked) LoadScreenSound(GetSlideSound());
  if (const SimpleParamRecord* record = GetSimpleRecord()) LoadScreenSound(record->completionSound);
}

INT ScreenLayeredTooltipSimple::TogglePart(WORD level, WORD part, bool fade) {
  const INT layer = ScreenLayeredTooltipBase::TogglePart(level, part, fade);
  // Leaves before the cast below, which would turn -1 into 0xFFFF and compare it as a real layer.
  if (layer < 0) return layer;
  for (const SimpleItem& item : m_items) {
    if (item.base.layer != WORD(layer)) continue;
    if (item.text != -1) PushPopupText(DWORD(item.text));
    break;
  }
  return layer;
}

DWORD ScreenLayeredTooltipSimple::CountLockedItems() {
  DWORD locked = 0;
  for (const SimpleItem& item : m_items) {
    if (item.base.layer == kNoItemLayer) continue;
    const LayerState* layer = GetLayer(item.base.layer);
    // An item whose layer cannot be found is not counted and so cannot hold back completion. With
    // items on layers 3 and 5 and only 3 armed the count is 1; a panel without items counts 0 and
    // completes at its first check.
    if (layer && !(layer->flags & LAYER_ARMED)) ++locked;
  }
  return locked;
}

bool ScreenLayeredTooltipSimple::CheckCompletion() {
  if (m_completed) return true;
  SimpleParamRecord* record = GetSimpleRecord();
  if (!record || CountLockedItems() > 0) return false;
  if (record->completionText != -1) PushPopupText(DWORD(record->completionText));
  for (TooltipCompletionList which :
       {kCompletionShowObjects, kCompletionHideObjects, kCompletionLockObjects, kCompletionUnlockObjects}) {
    if (record->lists[which]) record->lists[which]->Apply(-1);
  }
  CGameWorld* world = GameWorldOf(m_pWorldData);
  // Applied apart from the other four because it takes the current level instead of -1; without a
  // world it gets -1 too.
  if (record->lists[kCompletionUnlockParams])
    record->lists[kCompletionUnlockParams]->Apply(world ? world->GetCurrentLevel() : -1);
  PlayScreenSound(record->completionSound);
  m_completed = 1;
  return true;
}

void ScreenLayeredTooltipSimple::Render() {
  ScreenLayeredTooltipBase::Render();
  if (!IsDeveloperDrawing()) return;
  const DWORD n = CollisionGroupCount();
  for (DWORD i = 0; i < n; ++i) RenderCollisionGroup(i, kOpaqueWhite);
}

HRESULT ScreenLayeredTooltipSimple::SaveKindProgress(CStream* stream) {
  const SimpleParamRecord* record = GetSimpleRecord();
  // Without a record -1 is still written, so the stream holds the one INT that LoadKindProgress
  // reads.
  return WriteInt(stream, record ? record->completionText : -1) ? RESULT_OK : RESULT_FAIL;
}

HRESULT ScreenLayeredTooltipSimple::LoadKindProgress(CStream* stream) {
  INT text;
  // Read before the record is looked up, so the stream moves on by the same amount with or without
  // one.
  if (!ReadInt(stream, &text)) return RESULT_FAIL;
  if (SimpleParamRecord* record = GetSimpleRecord()) record->completionText = text;
  return RESULT_OK;
}
