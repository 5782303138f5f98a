// A tooltip's raw file after its header, read by the kind its first byte chooses (even: simple,
// odd: inventory). A file that is taken leaves every item on a layer of the panel (or on none)
// and every combo on items of the panel.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "CStreamMemory.h"
#include "ScreenLayeredTooltipInventory.h"
#include "ScreenLayeredTooltipSimple.h"
#include "WorldData.h"

namespace {

void CheckItems(ScreenLayeredTooltipBase* panel) {
  for (DWORD i = 0; i < panel->GetItemCount(); ++i) {
    const TooltipItem* item = panel->GetItem(i);
    if (!item || (item->layer != kNoItemLayer && item->layer >= panel->GetLayerCount())) abort();
  }
  if (panel->GetState() < kTooltipOpen || panel->GetState() > kTooltipClosing) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  std::unique_ptr<WorldData> wd(new WorldData());
  CStreamMemory in(STREAM_READ, static_cast<const void*>(data + 1), size - 1);
  if (in.Open() < 0) return 0;
  if (data[0] & 1) {
    ScreenLayeredTooltipInventory panel(wd.get(), 0);
    if (panel.ReadReleaseData(&in) == 0) {
      CheckItems(&panel);
      for (DWORD c = 0; c < panel.GetComboCount(); ++c) {
        for (WORD index : panel.GetCombo(c)->itemIndices) {
          if (index >= panel.GetItemCount()) abort();
        }
      }
    }
    panel.Unload();
  } else {
    ScreenLayeredTooltipSimple panel(wd.get(), 0);
    if (panel.ReadReleaseData(&in) == 0) {
      CheckItems(&panel);
      panel.CountLockedItems();
    }
    panel.Unload();
  }
  return 0;
}
