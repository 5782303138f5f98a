// Reads arbitrary bytes as a match-three level file (layer block, level-base block, the kind's
// block). A taken file leaves every param with a board the rules can deal: sides of 1 to 64, at
// least two kinds within the atlas, finite hint and popup times, an ended atlas name, and a board
// layer among the layers whose box is a finite rectangle with area; whatever was read, the level
// unloads without a leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CStreamMemory.h"
#include "LevelFieldLimits.h"
#include "ScreenLayeredLevelMatch3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;

  ScreenLayeredLevelMatch3 level(nullptr, 0);
  if (level.ReadReleaseData(&stream) == 0) {
    if (level.GetParamCount() > 0 && (level.GetBoardLayer() >= level.GetLayerCount() ||
                                      BoardBoxRefusal(level.GetLayer(level.GetBoardLayer())->box)))
      abort();
    for (DWORD i = 0; i < level.GetParamCount(); ++i) {
      const Match3Param* p = level.GetGameParam(i);
      if (!p || BoardSideRefusal("", p->columns) || BoardSideRefusal("", p->rows) ||
          BoardSideRefusal("", p->atlasColumns) || BoardSideRefusal("", p->atlasRows) || p->kindCount < 2 ||
          !IsFiniteNumber(p->hintDelay) || !IsFiniteNumber(p->popupSeconds) ||
          int(p->firstKind) + p->kindCount > int(p->atlasColumns) * p->atlasRows ||
          p->piecesTextureName[kLevelNameBytes - 1] != 0)
        abort();
    }
  }
  level.Unload();
  return 0;
}
