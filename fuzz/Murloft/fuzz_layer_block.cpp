// Reads arbitrary bytes as the layer block of a screen's raw file, then walks what was read the
// way the screens do: the layers, the parameter tables, the progress block written back.
#include <cstdint>

#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "fuzz_layered_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLayeredScreen screen(FuzzWorldData());
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
  if (stream.Open() < 0) return 0;
  if (screen.ReadReleaseData(&stream) >= 0) {
    DWORD sum = 0;
    for (DWORD i = 0; i < screen.GetLayerCount(); ++i) sum += screen.GetLayer(i)->flags + screen.GetLayerWords()[i];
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
