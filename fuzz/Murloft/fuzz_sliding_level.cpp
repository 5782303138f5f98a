// Reads arbitrary bytes as a sliding-block level file (layer block, level-base block, the kind's
// block). A taken file leaves every param with sides and counts within their bounds, layouts of
// its board's size whose non-empty cells name a tile of the map, a block type of the param and an
// anchor on the board, an ended picture name, and a board layer among the layers whose box is a
// finite rectangle with area; whatever was read, the level unloads without a leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CStreamMemory.h"
#include "LevelFieldLimits.h"
#include "ScreenLayeredLevelSliding.h"

namespace {

bool LayoutFits(const std::vector<SlidingCell>& cells, const SlidingParam& p, const SlidingLayout& l) {
  if (cells.size() != size_t(p.columns) * p.rows) return false;
  for (const SlidingCell& c : cells) {
    if (!SlidingBoard::IsCellValid(c, p.columns, p.rows, l.tileMap.size(), l.types.size())) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;

  ScreenLayeredLevelSliding level(nullptr, 0);
  if (level.ReadReleaseData(&stream) == 0) {
    if (level.GetParamCount() > 0 && (level.GetBoardLayer() >= level.GetLayerCount() ||
                                      BoardBoxRefusal(level.GetLayer(level.GetBoardLayer())->box)))
      abort();
    for (DWORD i = 0; i < level.GetParamCount(); ++i) {
      const SlidingParam* p = level.GetGameParam(i);
      const SlidingLayout* l = level.GetLayout(i);
      if (!p || !l || p->columns == 0 || p->rows == 0 || p->columns > kSlidingMaxSide || p->rows > kSlidingMaxSide ||
          p->tileColumns > kSlidingMaxSide || p->tileRows > kSlidingMaxSide ||
          l->tileMap.size() != size_t(p->tileColumns) * p->tileRows || l->types.size() > kSlidingMaxBlockTypes ||
          !LayoutFits(l->layoutA, *p, *l) || !LayoutFits(l->layoutB, *p, *l) ||
          p->tilesTextureName[kLevelNameBytes - 1] != 0)
        abort();
      for (const SlidingBlockType& t : l->types) {
        if (t.cells.size() > kSlidingMaxTypeCells) abort();
      }
    }
  }
  level.Unload();
  return 0;
}
