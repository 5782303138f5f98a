// Labels files of any content through the labels layer's reader: the layer block, the labels and
// their checks. Every label it keeps must name a layer and a group that exist, and every layer the
// first parameter lists with one must exist too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CMurloftWorld.h"
#include "CStreamMemory.h"
#include "ScreenLayeredLabels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CMurloftWorld* world = new CMurloftWorld();
  WorldData* wd = world->GetWorldData();
  wd->virtualWidth = 1024;
  wd->virtualHeight = 768;
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
  stream.Open();
  ScreenLayeredLabels labels(wd, 0);
  if (labels.ReadReleaseData(&stream) >= 0) {
    for (DWORD i = 0; i < labels.GetLabelCount(); ++i) {
      const LabelRecord* l = labels.GetLabel(INT(i));
      if (!l || l->layer >= labels.GetLayerCount() || l->group >= kLabelGroupCount) std::abort();
      Vector3 p;
      if (!labels.GetLabelPosition(&p, INT(i))) std::abort();
      labels.RenderProgress(INT(i), 0.5f);
    }
  }
  labels.Unload();
  return 0;
}
