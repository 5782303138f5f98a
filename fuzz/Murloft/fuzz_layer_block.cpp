// Reads arbitrary bytes as the layer block of a screen's raw file, then walks what was read the
// way the screens do: the layers, the parameter tables, the progress block written back. A taken
// block holds a reference size and layer points and parallaxes within 1e6 of 0.
#include <cstdint>
#include <cstdlib>

#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "LevelFieldLimits.h"
#include "fuzz_layered_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLayeredScreen screen(FuzzWorldData());
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
  if (stream.Open() < 0) return 0;
  if (screen.ReadReleaseData(&stream) >= 0) {
    if (!IsModelCoordinate(screen.GetRefWidth()) || !IsModelCoordinate(screen.GetRefHeight())) abort();
    DWORD sum = 0;
    for (DWORD i = 0; i < screen.GetLayerCount(); ++i) {
      const LayerState* l = screen.GetLayer(i);
      const float points[8] = {l->drawPos.x, l->drawPos.y, l->drawPos.z, l->pickPos.x,
                               l->pickPos.y, l->pickPos.z, l->parallax.x, l->parallax.y};
      if (!AreModelCoordinates(points, 8)) abort();
      sum += l->flags + screen.GetLayerWords()[i];
    }
    for (DWORD j = 0; j < screen.GetParamCount(); ++j) {
      ParamRecord* record = screen.GetParamRecord(j);
      if (!record || !record->layerTable) continue;
      for (DWORD i = 0; i < screen.GetLayerCount(); ++i) {
        const LayerTableEntry& e = record->layerTable[i];
        for (WORD k = 0; k < e.count; ++k) sum += e.values[k];
      }
    }
    C3DObjectRawBuffer out;
    screen.SaveProgress(&out);
    screen.SnapshotLayerFlags();
    screen.UpdateTriggers(int(sum & 7), -1);
  }
  screen.Unload();
  return 0;
}
