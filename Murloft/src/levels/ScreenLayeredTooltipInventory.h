// An inventory panel: its items are tools the player collected. A click on a scene part that needs
// a tool opens the panel with that part as the selected target; an item that fits it is used (its
// uses count down, its text and sound follow, the scene takes the part), one that does not shows
// its wrong-target text. Combinations of used-up items fire scripted actions once.
#pragma once

#include <memory>
#include <vector>

#include "ScreenLayeredTooltipBase.h"

class CParamActionListBase;

// The combo lists in the order they are read and applied.
enum TooltipComboList {
  kComboUnlockParams = 0,
  kComboShowObjects = 1,
  kComboHideObjects = 2,
  kComboLockObjects = 3,
  kComboUnlockObjects = 4,
  kComboListCount = 5,
};

// A target key: the level screen in the high 16 bits, the part's layer in the low 16 bits.
constexpr DWORD MakeTargetKey(WORD level, WORD part) { return DWORD(level) << 16 | part; }

struct InventoryItem {
  TooltipItem base;
  std::vector<DWORD> targetKeys;  // the scene parts it can be used on
  WORD usesLeft;                  // 0: used up
  INT useText;                    // -1 none
  WORD useSound;
  INT wrongText;  // queued when tried on a part it does not fit; -1 none
  WORD wrongSound;
  INT usedUpText;  // in place of useText on the last use; -1 keeps useText
};

struct InventoryCombo {
  std::vector<WORD> itemIndices;  // items of this panel
  WORD pending;                   // not 0 until the combo fired
  INT text;                       // -1 none
  std::unique_ptr<CParamActionListBase> lists[kComboListCount];
  WORD sound;
};

class ScreenLayeredTooltipInventory : public ScreenLayeredTooltipBase {
 public:
  // Type 0x2002, no target selected.
  ScreenLayeredTooltipInventory(WorldData* worldData, WORD screenIndex);
  ~ScreenLayeredTooltipInventory() override;

  // The items, their keys, the combos and their lists, then the panel's release; 0.
  HRESULT Unload() override;
  // With a target selected, the pick of an item (below); without, the tab click of the panel.
  HRESULT OnClick(float x, float y) override;
  // The shared head, then per item its keys, uses, texts and sounds, then the combos. An item
  // index of a combo outside the items, or a short read, fails with 0x80000001. Every combo
  // starts pending; the profile block gives its state.
  HRESULT ReadReleaseData(CStream* stream) override;
  // Unless locked each item's use and wrong sound; then every combo's sound.
  void PreloadSounds() override;
  HRESULT AllocateParamRecords() override;
  HRESULT AllocateItems() override;
  TooltipItem* GetItem(DWORD index) override;
  // The panel's Open; a key other than -1 becomes the selected target and the answer is true.
  bool Open(DWORD key) override;
  // The hint at the first item (in layer order) that fits the target.
  void ShowItemHint() override;
  // The panel, then the developer overlay: items, tab and the rest in their colours, the items
  // that fit the target in green; nothing at all while locked.
  void Render() override;

  // In a find-the-objects scene: every item of every inventory that lists the key loses a use
  // (one at 0 is hidden at once); this panel's item of that index queues its text (the used-up one
  // on its last use) and plays its use sound; then each pending combo whose items are all used up
  // fires once. 0; 0x80000001 outside a scene or for an item index outside the items.
  virtual HRESULT UseItemOn(WORD layer, DWORD itemIndex, WORD level, WORD part, DWORD key);
  // In a find-the-objects scene the item's wrong-target text and sound: 0; else, or for an index
  // outside the items, 0x80000001.
  virtual HRESULT ShowItemText(WORD layer, DWORD itemIndex);
  void PlayItemSound(WORD index);

  DWORD GetSelectedKey() const { return m_selectedKey; }
  // No part waits for an item any more (the world's skip command took it).
  void ClearSelectedKey() { m_selectedKey = kNoTooltipText; }
  const InventoryItem* GetInventoryItem(DWORD index) const;
  DWORD GetComboCount() const { return DWORD(m_combos.size()); }
  InventoryCombo* GetCombo(DWORD index);

 protected:
  // The selected key, each item's uses left and each combo's pending word.
  HRESULT SaveKindProgress(CStream* stream) override;
  HRESULT LoadKindProgress(CStream* stream) override;

 private:
  // Whether the item lists the selected target.
  bool FitsSelection(const InventoryItem& item) const;
  // The first item of the layer, or -1.
  INT FirstItemOfLayer(DWORD layer) const;
  HRESULT ReadItems(CStream* stream);
  HRESULT ReadCombos(CStream* stream);
  void QueueLevelText(INT text);

  DWORD m_selectedKey = kNoTooltipText;
  std::vector<InventoryItem> m_items;
  std::vector<InventoryCombo> m_combos;
};
