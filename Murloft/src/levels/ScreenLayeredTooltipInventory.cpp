/*
 * Lets the player use carried items on a chosen part of a scene. Open stores the target as one
 * key, level in the high 16 bits and part in the low 16, and OnClick compares it with the keys of
 * the item that was hit. A fit goes to UseItemOn, which counts down matching items in every
 * inventory panel and then fires this panel's finished combos; a misfit goes to ShowItemText. The
 * selection outlives a close and is saved with the uses left and the combos' pending marks. Items
 * must be read before combos, whose indices are checked against them.
 */
#include "ScreenLayeredTooltipInventory.h"

#include "C3DObject.h"
#include "C3DObjectModifier.h"
#include "CGameWorld.h"
#include "CHint.h"
#include "GameWorldAccess.h"
#include "ParamActionLists.h"
#include "CStream.h"
#include "GameSounds.h"
#include "OrvaneResult.h"
#include "SaveFields.h"
#include "WorldData.h"

namespace {

constexpr DWORD kItemColor = 0xFFC8C800;
constexpr DWORD kTabColor = 0xFFFFFFFF;
constexpr DWORD kOtherColor = 0xFF808080;
constexpr DWORD kFittingColor = 0xFF00FF00;
// The least bytes an item and a combo take in the file.
constexpr DWORD kItemDataSize = 2 + 2 + 4 + 2 + 4 + 2 + 4;
// What a combo takes with no items and each list at one byte. It serves to turn down an impossible
// count before the combos are allocated.
constexpr DWORD kComboDataSize = 2 + 4 + kComboListCount + 2;
// The scene's take of a part the player used an item on: not silent, from no other part.
constexpr BYTE kNotSilent = 0;
constexpr WORD kNoSourcePart = 0xFFFF;

// The combo's lists in their file order.
constexpr ItemListKind kComboKinds[kComboListCount] = {
    ItemListKind::kUnlockParams, ItemListKind::kShowObjects,   ItemListKind::kHideObjects,
    ItemListKind::kLockObjects,  ItemListKind::kUnlockObjects,
};

}  // namespace

ScreenLayeredTooltipInventory::ScreenLayeredTooltipInventory(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredTooltipBase(worldData, screenIndex) {
  m_typeCode = kScreenTypeTooltipInventory;
}

ScreenLayeredTooltipInventory::~ScreenLayeredTooltipInventory() = default;

HRESULT ScreenLayeredTooltipInventory::Unload() {
  m_items.clear();
  m_items.shrink_to_fit();
  m_combos.clear();
  m_combos.shrink_to_fit();
  // Keeps the base's count in step with the emptied vector.
  m_itemCount = 0;
  return ScreenLayeredTooltipBase::Unload();
}

// Unlike the base's version this passes on the allocation's own result.
HRESULT ScreenLayeredTooltipInventory::AllocateParamRecords() {
  return AllocateTooltipRecord(sizeof(TooltipParamRecord));
}

HRESULT ScreenLayeredTooltipInventory::AllocateItems() {
  // Emptied first so that resize builds every record anew and a second load inherits no target
  // keys.
  m_items.clear();
  m_items.resize(m_itemCount);
  for (InventoryItem& item : m_items) {
    item.base = {kNoItemLayer, 0, 0};
    item.usesLeft = 0;
    // -1 stands for no text, which QueueLevelText skips.
    item.useText = item.wrongText = item.usedUpText = -1;
    item.useSound = item.wrongSound = kNoSoundIndex;
  }
  return RESULT_OK;
}

// The pointer leads into the vector, so it is good only until AllocateItems or Unload runs.
TooltipItem* ScreenLayeredTooltipInventory::GetItem(DWORD index) {
  return index < m_items.size() ? &m_items[index].base : nullptr;
}

const InventoryItem* ScreenLayeredTooltipInventory::GetInventoryItem(DWORD index) const {
  return index < m_items.size() ? &m_items[index] : nullptr;
}

InventoryCombo* ScreenLayeredTooltipInventory::GetCombo(DWORD index) {
  return index < m_combos.size() ? &m_combos[index] : nullptr;
}

HRESULT ScreenLayeredTooltipInventory::ReadReleaseData(CStream* stream) {
  if (ScreenLayeredTooltipBase::ReadReleaseData(stream) < 0) return RESULT_FAIL;
  if (ReadItems(stream) < 0) return RESULT_FAIL;
  // Passed on unchanged, so running out of memory for a combo list reaches the caller as such,
  // while the failures above become RESULT_FAIL.
  return ReadCombos(stream);
}

HRESULT ScreenLayeredTooltipInventory::ReadItems(CStream* stream) {
  // The records exist already, made by AllocateItems during the base's read. An item without
  // target keys takes 20 bytes, so ten items need at least 200 left.
  if (!BytesFit(m_items.size(), kItemDataSize, StreamBytesLeft(stream))) return RESULT_FAIL;
  for (InventoryItem& item : m_items) {
    WORD count;
    // The key count is a file value as well and is checked before the resize; three keys need 12
    // more bytes.
    if (!ReadWord(stream, &count) || !BytesFit(count, sizeof(DWORD), StreamBytesLeft(stream)))
      return RESULT_FAIL;
    item.targetKeys.resize(count);
    for (DWORD& key : item.targetKeys) {
      if (!ReadDword(stream, &key)) return RESULT_FAIL;
    }
    if (!ReadWord(stream, &item.usesLeft) || !ReadInt(stream, &item.useText) ||
        !ReadWord(stream, &item.useSound) || !ReadInt(stream, &item.wrongText) ||
        !ReadWord(stream, &item.wrongSound) || !ReadInt(stream, &item.usedUpText))
      return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredTooltipInventory::ReadCombos(CStream* stream) {
  DWORD count;
  if (!ReadDword(stream, &count) || !BytesFit(count, kComboDataSize, StreamBytesLeft(stream)))
    return RESULT_FAIL;
  m_combos.clear();
  m_combos.resize(count);
  for (InventoryCombo& combo : m_combos) {
    // Marks the combo as not yet fired; UseItemOn clears it.
    combo.pending = 1;
    WORD n;
    if (!ReadWord(stream, &n) || !BytesFit(n, sizeof(WORD), StreamBytesLeft(stream))) return RESULT_FAIL;
    combo.itemIndices.resize(n);
    for (WORD& index : combo.itemIndices) {
      // Checked once here because UseItemOn indexes the items with these values without a test.
      if (!ReadWord(stream, &index) || index >= m_items.size()) return RESULT_FAIL;
    }
    if (!ReadInt(stream, &combo.text)) return RESULT_FAIL;
    for (int which = 0; which < kComboListCount; ++which) {
      // The position in the file decides the kind of list, so the order of kComboKinds must match
      // the data.
      combo.lists[which].reset(NewItemList(kComboKinds[which], m_pWorldData));
      if (!combo.lists[which]) return RESULT_OUT_OF_MEMORY;
      if (combo.lists[which]->Load(stream) < 0) return RESULT_FAIL;
    }
    if (!ReadWord(stream, &combo.sound)) return RESULT_FAIL;
  }
  return RESULT_OK;
}

void ScreenLayeredTooltipInventory::PreloadSounds() {
  // A locked panel takes no clicks, so its item sounds are left out; the combo sounds are loaded
  // either way.
  if (!m_locked) {
    for (const InventoryItem& item : m_items) {
      LoadScreenSound(item.useSound);
      LoadScreenSound(item.wrongSound);
    }
  }
  for (const InventoryCombo& combo : m_combos) LoadScreenSound(combo.sound);
}

bool ScreenLayeredTooltipInventory::Open(DWORD key) {
  // Runs first and for every key, so the panel opens even when no target is named.
  ScreenLayeredTooltipBase::Open(key);
  // An earlier selection stays in place here; only a real key replaces it.
  if (key == kNoTooltipText) return false;
  m_selectedKey = key;
  return true;
}

bool ScreenLayeredTooltipInventory::FitsSelection(const InventoryItem& item) const {
  // Without a selection nothing fits, not even an item whose key list held the marker value.
  if (m_selectedKey == kNoTooltipText) return false;
  for (DWORD key : item.targetKeys) {
    if (key == m_selectedKey) return true;
  }
  return false;
}

// Several items may share a layer; the lowest index speaks for it.
INT ScreenLayeredTooltipInventory::FirstItemOfLayer(DWORD layer) const {
  for (size_t j = 0; j < m_items.size(); ++j) {
    if (m_items[j].base.layer == layer) return INT(j);
  }
  return -1;
}

HRESULT ScreenLayeredTooltipInventory::OnClick(float x, float y) {
  if (m_locked) return RESULT_FAIL;
  // Without a target the panel behaves like any other and reacts to its tab only.
  if (m_selectedKey == kNoTooltipText) return ScreenLayeredTooltipBase::OnClick(x, y);
  CGameWorld* world = GameWorldOf(m_pWorldData);
  // For example, 0x0003000C is part 12 of level 3.
  const WORD level = WORD(m_selectedKey >> 16);
  const WORD part = WORD(m_selectedKey);
  if (!m_pCollisionObject) return RESULT_FAIL;
  m_pCollisionObject->UseOwnMatrix();
  m_pCollisionObject->Identity();
  INT candidate = -1;
  // Walks against the order in which Render draws. The test before the decrement suits the
  // unsigned index: three layers give 2, 1, 0, and none gives no pass.
  for (DWORD i = m_layerCount; i-- > 0;) {
    const LayerState& l = m_pLayers[i];
    if (!(l.flags & LAYER_VISIBLE) || !PointerHitsLayer(i)) continue;
    if (l.kind == kTooltipItemKind) {
      // The target must lie in the level being played, and that level must be a scene; otherwise
      // even a fitting item is handled as a misfit.
      const bool inScene = world && world->GetCurrentLevel() == INT(level) && IsCurrentLevelScene();
      for (size_t j = 0; j < m_items.size() && inScene; ++j) {
        if (m_items[j].base.layer != i || !FitsSelection(m_items[j])) continue;
        const DWORD key = m_selectedKey;
        // The result can be ignored: a world, a scene and a valid index are all settled by now.
        UseItemOn(WORD(i), DWORD(j), level, part, key);
        Close();
        world->TakeScenePart(INT(level), part, kNotSilent, kNoSourcePart);
        // The target is dealt with, so the next click is a plain one again.
        m_selectedKey = kNoTooltipText;
        return RESULT_OK;
      }
      // A misfit is only remembered, since a fitting item on a lower layer may still be found.
      // With several misfits the lowest layer is kept.
      candidate = INT(i);
    } else if (l.kind == kTooltipTabKind) {
      Close();
      return RESULT_OK;
    } else if (l.kind == kTooltipBackgroundKind && candidate < 0) {
      return RESULT_FAIL;
    }
  }
  // If no item shows on the layer, the -1 becomes a huge index that ShowItemText turns down.
  if (candidate >= 0) ShowItemText(WORD(candidate), DWORD(FirstItemOfLayer(DWORD(candidate))));
  // Also reached when no layer ended the walk, so a click beside the panel closes it.
  Close();
  return RESULT_FAIL;
}

void ScreenLayeredTooltipInventory::QueueLevelText(INT text) {
  if (text == -1) return;
  if (CGameWorld* world = GameWorldOf(m_pWorldData)) world->PushLevelPopupText(text);
}

HRESULT ScreenLayeredTooltipInventory::UseItemOn(WORD, DWORD itemIndex, WORD, WORD, DWORD key) {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (!world || !IsCurrentLevelScene() || itemIndex >= m_items.size()) return RESULT_FAIL;
  const INT tooltips = INT(world->GetTooltipCount());
  // All inventory panels are visited, because items in several of them can name the same target.
  for (INT t = 0; t < tooltips; ++t) {
    auto* inventory = dynamic_cast<ScreenLayeredTooltipInventory*>(world->GetTooltip(t));
    if (!inventory) continue;
    for (size_t j = 0; j < inventory->m_items.size(); ++j) {
      InventoryItem& item = inventory->m_items[j];
      for (DWORD target : item.targetKeys) {
        // The test for 0 keeps the unsigned counter from wrapping round to 65535. It is made for
        // every matching key, so a key listed twice costs two uses.
        if (target != key || item.usesLeft == 0) continue;
        if (--item.usesLeft == 0) {
          // The fade flags go as well, or a running fade-in would bring the spent item back.
          if (LayerState* layer = inventory->GetLayer(item.base.layer))
            layer->flags &= ~(LAYER_VISIBLE | LAYER_FADE_IN | LAYER_FADE_OUT);
        }
        // Only the item the player used speaks; the others only count down.
        if (inventory != this || j != itemIndex) continue;
        // The last use prefers the used-up text if there is one: with 2 uses left the first click
        // gives the use text, the second the used-up text.
        QueueLevelText(item.usesLeft == 0 && item.usedUpText != -1 ? item.usedUpText : item.useText);
        PlayItemSound(item.useSound);
      }
    }
  }
  for (InventoryCombo& combo : m_combos) {
    if (!combo.pending) continue;
    bool usedUp = true;
    // Every listed item must be spent: uses of 0 and 1 keep the combo waiting. An empty list
    // counts as spent, so such a combo fires at the first use of any item.
    for (WORD index : combo.itemIndices) usedUp = usedUp && m_items[index].usesLeft == 0;
    if (!usedUp) continue;
    // Cleared before the effects run, so the combo fires once even if one of its lists led back
    // here.
    combo.pending = 0;
    QueueLevelText(combo.text);
    for (auto& list : combo.lists) {
      if (list) list->Apply(-1);
    }
    PlayItemSound(combo.sound);
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredTooltipInventory::ShowItemText(WORD, DWORD itemIndex) {
  if (!IsCurrentLevelScene() || itemIndex >= m_items.size()) return RESULT_FAIL;
  QueueLevelText(m_items[itemIndex].wrongText);
  PlayItemSound(m_items[itemIndex].wrongSound);
  return RESULT_OK;
}

void ScreenLayeredTooltipInventory::PlayItemSound(WORD index) { PlayScreenSound(index); }

void ScreenLayeredTooltipInventory::ShowItemHint() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  CHint* hint = world ? world->GetHint() : nullptr;
  if (!hint) return;
  // Searching by layer makes the lowest layer with a fitting item win; one hint is shown at most.
  for (DWORD i = 0; i < m_layerCount; ++i) {
    for (const InventoryItem& item : m_items) {
      if (item.base.layer != i || !FitsSelection(item)) continue;
      const LayerState& l = m_pLayers[i];
      // The slide offset includes the menubar width, which is taken off again here: a draw x of
      // 50, an offset of 300 and a menubar of 80 give 270.
      const float point[3] = {l.drawPos.x + m_slideOffset - MenubarWidth(), l.drawPos.y, l.depthOrRadius};
      hint->ShowHint(point, 0.0f, 0.0f, true);
      return;
    }
  }
}

void ScreenLayeredTooltipInventory::Render() {
  // Tested here too, since the base's own early return would not keep the overlay below from being
  // drawn.
  if (m_locked) return;
  ScreenLayeredTooltipBase::Render();
  if (!IsDeveloperDrawing()) return;
  const DWORD n = CollisionGroupCount();
  for (DWORD i = 0; i < n; ++i) {
    const LayerState& l = m_pLayers[i];
    DWORD color = kOtherColor;
    if ((l.flags & LAYER_VISIBLE) && l.kind == kTooltipItemKind) color = kItemColor;
    if ((l.flags & LAYER_VISIBLE) && l.kind == kTooltipTabKind) color = kTabColor;
    RenderCollisionGroup(i, color);
  }
  if (m_selectedKey == kNoTooltipText) return;
  // A second pass, so that the fitting colour goes over the item colour of the first. The limit n
  // also keeps out layers without a collision group.
  for (const InventoryItem& item : m_items) {
    if (item.base.layer < n && FitsSelection(item)) RenderCollisionGroup(item.base.layer, kFittingColor);
  }
}

HRESULT ScreenLayeredTooltipInventory::SaveKindProgress(CStream* stream) {
  if (!WriteDword(stream, m_selectedKey)) return RESULT_FAIL;
  // No counts are written, so a block can only be read back against the same items and combos.
  for (const InventoryItem& item : m_items) {
    if (!WriteWord(stream, item.usesLeft)) return RESULT_FAIL;
  }
  for (const InventoryCombo& combo : m_combos) {
    if (!WriteWord(stream, combo.pending)) return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredTooltipInventory::LoadKindProgress(CStream* stream) {
  DWORD selected;
  if (!ReadDword(stream, &selected) ||
      !BytesFit(m_items.size() + m_combos.size(), sizeof(WORD), StreamBytesLeft(stream)))
    return RESULT_FAIL;
  // Read into temporaries first, because on failure the base restores only the layers and would
  // not undo a half-changed item list.
  std::vector<WORD> uses(m_items.size()), pending(m_combos.size());
  for (WORD& u : uses) {
    if (!ReadWord(stream, &u)) return RESULT_FAIL;
  }
  for (WORD& p : pending) {
    if (!ReadWord(stream, &p)) return RESULT_FAIL;
  }
  // Nothing can fail from here on, so selection, uses and pending marks change together.
  m_selectedKey = selected;
  for (size_t j = 0; j < m_items.size(); ++j) m_items[j].usesLeft = uses[j];
  for (size_t c = 0; c < m_combos.size(); ++c) m_combos[c].pending = pending[c];
  return RESULT_OK;
}
