// A collection panel: each item comes into view when its scene part is found and queues its text;
// once every item is collected the panel fires its completion: a text, five scripted action lists
// and a sound.
#pragma once

#include <vector>

#include "ScreenLayeredTooltipBase.h"

class CParamActionListBase;

// The completion lists in the order they are applied.
enum TooltipCompletionList {
  kCompletionShowObjects = 0,
  kCompletionHideObjects = 1,
  kCompletionLockObjects = 2,
  kCompletionUnlockObjects = 3,
  kCompletionUnlockParams = 4,
  kCompletionListCount = 5,
};

struct SimpleParamRecord {
  TooltipParamRecord base;
  INT completionText;  // -1 none
  // Owned; indexed by TooltipCompletionList.
  CParamActionListBase* lists[kCompletionListCount];
  WORD completionSound;
};

struct SimpleItem {
  TooltipItem base;
  INT text;  // queued when the item is toggled; -1 none
};

class ScreenLayeredTooltipSimple : public ScreenLayeredTooltipBase {
 public:
  // Type 0x2001.
  ScreenLayeredTooltipSimple(WorldData* worldData, WORD screenIndex);
  ~ScreenLayeredTooltipSimple() override;

  // The items and the completion lists, then the panel's release; 0.
  HRESULT Unload() override;
  // The shared head, then per item its text, the completion text, the five lists (UnlockParams,
  // ShowObjects, HideObjects, LockObjects, UnlockObjects) and the completion sound. 0 or
  // 0x80000001.
  HRESULT ReadReleaseData(CStream* stream) override;
  // Unless locked the slide sound, then the completion sound.
  void PreloadSounds() override;
  HRESULT AllocateParamRecords() override;
  HRESULT AllocateItems() override;
  TooltipItem* GetItem(DWORD index) override;
  // The panel's toggle; when it found a layer, the first item of that layer queues its text
  // whether the layer now shows or hides.
  INT TogglePart(WORD level, WORD part, bool fade) override;
  // With every item collected: the completion text, the lists ShowObjects, HideObjects,
  // LockObjects, UnlockObjects (-1) and UnlockParams (the current level), the completion sound;
  // completed. True when complete; a completed panel fires nothing again.
  bool CheckCompletion() override;
  // The panel, then the developer overlay in white.
  void Render() override;

  // Items (but empty ones) whose layer is not collected yet.
  DWORD CountLockedItems();
  SimpleParamRecord* GetSimpleRecord();
  const SimpleItem* GetSimpleItem(DWORD index) const;

 protected:
  // The completion text.
  HRESULT SaveKindProgress(CStream* stream) override;
  HRESULT LoadKindProgress(CStream* stream) override;

 private:
  void DeleteLists();

  std::vector<SimpleItem> m_items;
};
