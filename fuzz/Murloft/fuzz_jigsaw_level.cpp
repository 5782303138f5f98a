// Reads arbitrary bytes as a picture-grid level file (layer block, level-base block, the kind's
// block). A taken file leaves every param with a grid of 1 to 64 cells a side, a blank that is
// -1 or one of its pieces, ended picture names and its four masks, and a picture layer among the
// layers whose box is a finite rectangle with area; whatever was read, the level unloads without a
// leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CStreamMemory.h"
#include "LevelFieldLimits.h"
#include "ScreenLayeredLevelJigsaw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);

  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;

  ScreenLayeredLevelJigsaw level(nullptr, 0);
  if (level.ReadReleaseData(&stream) == 0) {
    if (level.GetParamCount() > 0 && (level.GetPictureLayer() >= level.GetLayerCount() ||
                                      BoardBoxRefusal(level.GetLayer(level.GetPictureLayer())->box)))
      abort();
    for (DWORD i = 0; i < level.GetParamCount(); ++i) {
      const JigsawParam* p = level.GetGameParam(i);
      if (!p || BoardSideRefusal("", p->columns) || BoardSideRefusal("", p->rows) ||
          (p->blankPiece != -1 && (p->blankPiece < 0 || p->blankPiece >= int(p->columns) * p->rows)) ||
          p->pictureTextureName[kLevelNameBytes - 1] != 0 || p->backTextureName[kLevelNameBytes - 1] != 0 ||
          !p->overlaySkipColumns || !p->overlaySkipRows || !p->overlaySkipCellsA || !p->overlaySkipCellsB)
        abort();
      // The overlay reads every mask over the whole grid.
      if (JigsawOverlayCells(*p).size() > size_t(p->columns) * p->rows) abort();
    }
  }
  level.Unload();
  return 0;
}
