// Reads arbitrary bytes as a level file's layer block and level-base block into a level with
// records of the common size. A taken file leaves a current parameter within the parameters, every
// list of every record made, link sounds exactly where there are links, and finite zooms and
// ambient delays; whatever was read, the level unloads without a leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CStreamMemory.h"
#include "LevelFieldLimits.h"
#include "ParamActionLists.h"
#include "ScreenLayeredLevelBase.h"

namespace {

class FuzzLevel : public ScreenLayeredLevelBase {
 public:
  FuzzLevel() : ScreenLayeredLevelBase(nullptr, 0) {}
  HRESULT AllocateParamRecords() override { return AllocateLevelParams(sizeof(LevelParam)); }
};

bool RecordComplete(const LevelParam* p, bool links) {
  const CParamActionListBase* lists[] = {
      p->startShowObjects,  p->startHideObjects,    p->startLockObjects,  p->startUnlockObjects,
      p->startLockTooltips, p->startUnlockTooltips, p->resetLockTooltips, p->resetUnlockTooltips,
      p->resetUnlockParams, p->resetShowObjects,    p->resetHideObjects,  p->resetLockObjects,
      p->resetUnlockObjects};
  for (const CParamActionListBase* list : lists) {
    if (!list) return false;
  }
  for (const AmbientChannel& channel : p->ambient) {
    if (!IsFiniteNumber(channel.minTicks) || !IsFiniteNumber(channel.maxTicks)) return false;
  }
  return IsFiniteNumber(p->extraZoom) && IsFiniteNumber(p->zoomRatio) && (p->linkSounds != nullptr) == links &&
         p->musicFile[kLevelNameBytes - 1] == 0 &&
         p->waitingBackground[kLevelNameBytes - 1] == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;

  FuzzLevel level;
  if (level.ReadReleaseData(&stream) == 0) {
    if (level.GetParamCount() > 0 && level.GetCurrentParam() >= level.GetParamCount()) abort();
    for (DWORD i = 0; i < level.GetParamCount(); ++i) {
      const LevelParam* p = level.GetLevelParam(i);
      if (!p || !RecordComplete(p, level.GetLinkCount() > 0)) abort();
    }
  }
  level.Unload();
  return 0;
}
