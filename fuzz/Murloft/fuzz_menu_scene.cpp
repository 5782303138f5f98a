// Menu scene files of any content through the menu scene's reader: the layer block and the menu
// block. Every record it keeps must name a layer, there are never more layer records than layers,
// and a scene without its model draws nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CMurloftWorld.h"
#include "CScreenLayeredMenu.h"
#include "CStreamMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CMurloftWorld* world = new CMurloftWorld();
  WorldData* wd = world->GetWorldData();
  wd->virtualWidth = 1024;
  wd->virtualHeight = 768;
  wd->frameFactor = 1.0;
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
  stream.Open();
  CScreenLayeredMenu menu(wd, 0);
  if (menu.ReadReleaseData(&stream) >= 0) {
    const DWORD layers = menu.GetLayerCount();
    if (menu.GetLayerRecordCount() > layers) std::abort();
    for (DWORD i = 0; i < menu.GetLayerRecordCount(); ++i) {
      if (menu.GetLayerRecord(i)->layer >= layers) std::abort();
    }
    for (DWORD j = 0; j < menu.GetFixedRecordCount(); ++j) {
      if (menu.GetFixedRecord(j)->layer >= layers) std::abort();
    }
    menu.AdvanceSlow();
    menu.RenderAtCamera(false, false);
    menu.RenderZoomIn();
  }
  menu.Unload();
  return 0;
}
