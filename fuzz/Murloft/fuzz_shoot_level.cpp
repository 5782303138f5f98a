// Reads arbitrary bytes as a shooting-gallery level file (layer block, level-base block, the kind's
// block). A taken file leaves no more targets than layers, every target on a layer, every param's
// target types and tutorial targets in range, an enabled target wherever a param can spawn, a grid
// of 1 to 64 slots a side in grid mode, finite times, grid top and target radii, and an ended
// texture name; whatever was read, the level unloads without a leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CStreamMemory.h"
#include "LevelFieldLimits.h"
#include "ScreenLayeredLevelShoot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;

  ScreenLayeredLevelShoot level(nullptr, 0);
  if (level.ReadReleaseData(&stream) == 0) {
    const DWORD n = level.GetTargetCount();
    if (n > level.GetLayerCount()) abort();
    bool enabled = false;
    for (DWORD t = 0; t < n; ++t) {
      if (level.GetTarget(t)->layer >= level.GetLayerCount()) abort();
      if (!IsModelCoordinate(level.GetLayer(level.GetTarget(t)->layer)->depthOrRadius)) abort();
      enabled = enabled || level.GetTarget(t)->enabled;
    }
    for (DWORD i = 0; i < level.GetParamCount(); ++i) {
      const ShootParam* p = level.GetGameParam(i);
      if (!p || p->targetTextureName[kLevelNameBytes - 1] != 0 || (p->spawnMaxCount >= 2 && !enabled)) abort();
      if ((p->gridLayout && (BoardSideRefusal("", p->gridColumns) || BoardSideRefusal("", p->gridRows))) ||
          !IsModelCoordinate(p->gridTop) || !IsFiniteNumber(p->solvePopupSeconds))
        abort();
      for (DWORD t = 0; t < n; ++t) {
        if (p->typeOfTarget[t] >= p->typeCount) abort();
      }
      for (DWORD k = 0; k < p->typeCount; ++k) {
        if (p->types[k].tutorialTarget >= n || !IsFiniteNumber(p->types[k].fadeInSeconds) ||
            !IsFiniteNumber(p->types[k].fadeOutSeconds))
          abort();
      }
    }
  }
  level.Unload();
  return 0;
}
