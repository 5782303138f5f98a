// The sliding-block screen's objects and files: its meshes and tiles picture, the kind's part of
// the level file, the board's meshes, and its state block in the profile.
#include "ScreenLayeredLevelSliding.h"

#include <cstring>

#include "C3DObject.h"
#include "C3DObjectModifier.h"
#include "C3DTexture.h"
#include "CStream.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "LevelFieldLimits.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "SaveFields.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr INT kCullBack = 1;

// Keeps the 16 bits and reads them as signed, so 0xFFFF becomes -1. On a short read the value is
// left untouched.
bool ReadShort(CStream* s, SHORT* value) {
  WORD w;
  if (!ReadWord(s, &w)) return false;
  *value = SHORT(w);
  return true;
}

// The order of the six 16-bit fields is the stored format, shared by the level file and the
// profile. WriteCell must keep the same order, or saved boards no longer read back.
bool ReadCell(CStream* s, SlidingCell* cell) {
  return ReadShort(s, &cell->anchorColumn) && ReadShort(s, &cell->anchorRow) && ReadShort(s, &cell->tile) &&
         ReadWord(s, &cell->blockType) && ReadShort(s, &cell->blockId) && ReadWord(s, &cell->cellFlags);
}

bool WriteCell(CStream* s, const SlidingCell& cell) {
  return WriteWord(s, WORD(cell.anchorColumn)) && WriteWord(s, WORD(cell.anchorRow)) && WriteWord(s, WORD(cell.tile)) &&
         WriteWord(s, cell.blockType) && WriteWord(s, WORD(cell.blockId)) && WriteWord(s, cell.cellFlags);
}

// count cells that must stand on a board of that size; false on a short read or a refused cell.
bool ReadCells(CStream* s, DWORD count, INT columns, INT rows, UINT tiles, UINT types, std::vector<SlidingCell>* out,
               bool* refused) {
  *refused = false;
  // Checked before the resize, so a count larger than the stream can hold never leads to an
  // allocation.
  if (!BytesFit(count, kSlidingCellBytes, StreamBytesLeft(s))) return false;
  out->resize(count);
  for (SlidingCell& cell : *out) {
    if (!ReadCell(s, &cell)) return false;
    // The refused flag tells a bad cell from a short read, and callers log only the former. After
    // either failure the vector is partly filled and must not be used.
    if (!SlidingBoard::IsCellValid(cell, columns, rows, tiles, types)) {
      *refused = true;
      return false;
    }
  }
  return true;
}

// The tutorial: page p's text at entry p + 3, the stars on page 33, then restart, SOLVE and SKIP.
constexpr MiniGameTutorial kSlidingTutorial = {
    kSlidingTutorialContext, kSlidingFirstPage, kSlidingLastPage, kSlidingTutorialEntryOffset, 33, 34, 35, 36,
    nullptr, 0};

}  // namespace

ScreenLayeredLevelSliding::ScreenLayeredLevelSliding(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredLevelMiniGameOf(worldData, screenIndex, kSlidingButtonCount, kSlidingTutorial) {
  m_typeCode = kScreenTypeSlidingBlocks;
  // The addresses of the members are handed over, not their values, which are still null here.
  KeepBoardMesh(&m_pPiecesObject, BoardMesh::kPieces);
  KeepBoardMesh(&m_pBoardObject, BoardMesh::kFlat);
  KeepBoardTexture(&m_pTilesTexture);
}

ScreenLayeredLevelSliding::~ScreenLayeredLevelSliding() = default;

HRESULT ScreenLayeredLevelSliding::AllocateParamRecords() {
  const HRESULT r = ScreenLayeredLevelMiniGameOf::AllocateParamRecords();
  if (r < 0) return r;
  // The board refers to the block types of the layouts it replaces.
  m_board.Configure(0, 0, nullptr);
  // One layout for each param record, so that a param's index also finds its layout.
  m_layouts.assign(m_paramCount, SlidingLayout());
  return RESULT_OK;
}

void ScreenLayeredLevelSliding::UnloadBoard() {
  // The board lets go of the block types before the layouts that own them are cleared.
  m_board.Configure(0, 0, nullptr);
  m_layouts.clear();
  m_tileGroups = 0;
}

// Only the group count is dropped. The layouts and the cells on the board stay, so BuildBoard can
// make the meshes again without reading the level.
void ScreenLayeredLevelSliding::ReleaseBoard() { m_tileGroups = 0; }

std::vector<WORD> ScreenLayeredLevelSliding::BoardSounds() {
  const SlidingParam* p = GetCurrentGameParam();
  if (!p) return {};
  return {p->clickSound, p->solvedSound};
}

// Returns the failure code itself, so a caller can log and fail in one return statement.
HRESULT ScreenLayeredLevelSliding::Refuse(const char* where, DWORD param, const char* reason) {
  WCHAR w[32], r[96];
  NarrowToWide(where, w, 32);
  NarrowToWide(reason, r, 96);
  LogMessage(m_pWorldData ? m_pWorldData->logPath : nullptr, 1,
             u"# ScreenLayeredLevelSliding::%s failed! level %d, param %d: %s\n", w, INT(m_screenIndex), INT(param), r);
  return RESULT_FAIL;
}

// ---- The level file ----

HRESULT ScreenLayeredLevelSliding::ReadReleaseData(CStream* stream) {
  // The base's part comes first in the stream, so it must be read before the fields of this kind.
  if (ScreenLayeredLevelBase::ReadReleaseData(stream) < 0) return RESULT_FAIL;
  if (!ReadDword(stream, &m_frameGroup) || !ReadDword(stream, &m_boardLayer)) return RESULT_FAIL;
  if (CheckBoardLayer("ScreenLayeredLevelSliding::ReadReleaseData", m_boardLayer, "boardLayer",
                      "the board layer's box") < 0)
    return RESULT_FAIL;
  // A count that no longer matches is made anew, again with the board let go first. Otherwise
  // ReadParam fills the existing entries in place.
  if (m_layouts.size() != m_paramCount) {
    m_board.Configure(0, 0, nullptr);
    m_layouts.assign(m_paramCount, SlidingLayout());
  }
  for (DWORD i = 0; i < m_paramCount; ++i) {
    SlidingParam* p = GetGameParam(i);
    // The first param that fails ends the whole load.
    if (!p || ReadParam(stream, i, p, &m_layouts[i]) < 0) return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelSliding::ReadParam(CStream* s, DWORD index, SlidingParam* p, SlidingLayout* layout) {
  const char* kWhere = "ReadReleaseData";
  if (!ReadWord(s, &p->tileColumns) || !ReadWord(s, &p->tileRows)) return RESULT_FAIL;
  // A side of 0 passes here, unlike a board side: the map is then empty and BuildBoard makes no
  // tiles mesh.
  if (p->tileColumns > kSlidingMaxSide || p->tileRows > kSlidingMaxSide)
    return Refuse(kWhere, index, "a tile map side past its bound");
  const DWORD tiles = DWORD(p->tileColumns) * DWORD(p->tileRows);
  if (!BytesFit(tiles, 2, StreamBytesLeft(s))) return RESULT_FAIL;
  layout->tileMap.resize(tiles);
  for (WORD& entry : layout->tileMap) {
    if (!ReadWord(s, &entry)) return RESULT_FAIL;
  }

  WORD typeCount;
  if (!ReadWord(s, &typeCount)) return RESULT_FAIL;
  if (typeCount > kSlidingMaxBlockTypes) return Refuse(kWhere, index, "more block types than the bound");
  // Each type takes at least its count and its moves byte.
  if (!BytesFit(typeCount, 3, StreamBytesLeft(s))) return RESULT_FAIL;
  layout->types.assign(typeCount, SlidingBlockType());
  for (SlidingBlockType& type : layout->types) {
    WORD n;
    if (!ReadWord(s, &n)) return RESULT_FAIL;
    // A type without cells is accepted; only the upper bound is tested.
    if (n > kSlidingMaxTypeCells) return Refuse(kWhere, index, "a block type of more cells than the bound");
    if (!BytesFit(n, kSlidingTypeCellBytes, StreamBytesLeft(s))) return RESULT_FAIL;
    type.cells.resize(n);
    for (SlidingBlockCell& cell : type.cells) {
      // dx at byte 0 and dy at byte 4; the other bytes are not used.
      WORD dx, dy;
      // Two bytes taken, two skipped, two taken and six skipped make 12 for each cell.
      if (!ReadWord(s, &dx) || !SkipBytes(s, 2) || !ReadWord(s, &dy) || !SkipBytes(s, 6)) return RESULT_FAIL;
      // The offsets are signed, so a cell may lie left of or above its origin.
      cell.dx = SHORT(dx);
      cell.dy = SHORT(dy);
    }
    if (!ReadByte(s, &type.moves)) return RESULT_FAIL;
  }

  if (!ReadWord(s, &p->columns) || !ReadWord(s, &p->rows)) return RESULT_FAIL;
  // BuildBoard divides the board's box by both sides, so neither may be 0.
  if (p->columns == 0 || p->rows == 0 || p->columns > kSlidingMaxSide || p->rows > kSlidingMaxSide)
    return Refuse(kWhere, index, "a board side of 0 or past its bound");
  const DWORD cells = DWORD(p->columns) * DWORD(p->rows);
  bool refused = false;
  // The chain stops at the first failure, and each ReadCells call resets the flag. A short read of
  // an exit after a good layout therefore fails without a log line, while a refused cell is
  // logged.
  if (!ReadCells(s, cells, p->columns, p->rows, tiles, typeCount, &layout->layoutA, &refused) ||
      !ReadDword(s, &p->exitA) ||
      !ReadCells(s, cells, p->columns, p->rows, tiles, typeCount, &layout->layoutB, &refused) ||
      !ReadDword(s, &p->exitB))
    return refused ? Refuse(kWhere, index, "a cell with a tile, block type or anchor off the board") : RESULT_FAIL;
  if (!s->Read(p->tilesTextureName, 1, kLevelNameBytes)) return RESULT_FAIL;
  // A name that fills the whole field loses its last character, but the string is always ended.
  p->tilesTextureName[kLevelNameBytes - 1] = 0;
  // The next param, next level and hint reward belong to the common mini-game record, yet they are
  // stored among this kind's fields and so are read here.
  if (!ReadInt(s, &p->nextParam) || !ReadInt(s, &p->nextLevel) || !ReadDword(s, &p->reserved) ||
      !ReadWord(s, &p->clickSound) || !ReadWord(s, &p->solvedSound) || !ReadWord(s, &p->hintReward))
    return RESULT_FAIL;
  return RESULT_OK;
}

// ---- The board and its meshes ----

MiniGameGrid ScreenLayeredLevelSliding::Grid() const {
  // Joins the place and cell size set by BuildBoard with the side counts set by ConfigureBoard, so
  // it is right only once both have run for the same param.
  return MiniGameGrid{m_boardLeft, m_boardTop, m_cellWidth, m_cellHeight, m_board.Columns(), m_board.Rows()};
}

void ScreenLayeredLevelSliding::ConfigureBoard() {
  const SlidingParam* p = GetGameParam(m_currentParam);
  const SlidingLayout* layout = GetLayout(m_currentParam);
  if (!p || !layout) {
    m_board.Configure(0, 0, nullptr);
    return;
  }
  // The board is given the address of the layout's types, so the layouts must not be replaced or
  // resized while it is configured with them.
  m_board.Configure(p->columns, p->rows, &layout->types);
}

HRESULT ScreenLayeredLevelSliding::BuildBoard() {
  // Can run again for another param: each mesh is released before it is rebuilt. A failure part
  // way leaves the steps already done in place.
  const SlidingParam* p = GetCurrentGameParam();
  const SlidingLayout* layout = GetLayout(m_currentParam);
  const LayerState* boardLayer = GetLayer(m_boardLayer);
  if (!p || !layout || !boardLayer || !m_pSceneObject || !m_pPiecesObject || !m_pBoardObject || !m_pTilesTexture)
    return RESULT_FAIL;
  const float xMin = boardLayer->box[0], yMin = boardLayer->box[1];
  // The tests that follow are written as "not greater", so an edge that is not a number is refused
  // as well.
  const float xMax = boardLayer->box[2], yMax = boardLayer->box[3];
  // A box without area gives cells of no size, in which no drag ever snaps.
  if (!(xMax > xMin) || !(yMax > yMin)) return Refuse("BuildBoard", m_currentParam, "a board box without area");
  if (m_frameGroup >= m_pSceneObject->GetGroupCount()) return RESULT_FAIL;
  Vector2 uvMin, uvMax;
  // The tiles picture is laid over the same texture range that the board layer has in the scene
  // mesh.
  if (m_pSceneObject->GetGroupTexCoordBounds(m_boardLayer, &uvMin, &uvMax) < 0) return RESULT_FAIL;

  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  const float W = state ? state->backgroundObjectSize[0] : 1024.0f;
  const float H = state ? state->backgroundObjectSize[1] : 1024.0f;
  // Top left, top right, bottom left, bottom right: the order a strip needs to form the rectangle
  // from two triangles.
  const float quad[4][2] = {{xMin, yMin}, {xMax, yMin}, {xMin, yMax}, {xMax, yMax}};
  m_pBoardObject->Release();
  if (MiniGameBuildStrip(m_pBoardObject, quad, 4, W, H) < 0) return RESULT_FAIL;
  m_pBoardObject->SetTextureAll(m_pSceneObject->GetTexture(m_frameGroup, 0), 0);

  if (LoadBoardPicture(m_pTilesTexture, p->tilesTextureName) < 0) return RESULT_FAIL;

  // A cell's size comes from the board's sides, not from the tile map's. A box from 100 to 500
  // with 8 columns gives cells 50 wide.
  m_cellWidth = (xMax - xMin) / float(p->columns);
  m_cellHeight = (yMax - yMin) / float(p->rows);
  m_boardLeft = xMin;
  m_boardTop = yMin;
  const UINT tileColumns = p->tileColumns, tileRows = p->tileRows;
  const UINT groups = tileColumns * tileRows;
  m_pPiecesObject->Release();
  // Cleared before the steps that can fail and set again only at the end, so a failed build never
  // leaves a count without its mesh.
  m_tileGroups = 0;
  if (groups > 0) {
    // Each tile is a strip of its own, with four vertices and four indices.
    if (m_pPiecesObject->Create(groups, 4 * groups, 4 * groups) < 0 || m_pPiecesObject->Lock() < 0) return RESULT_FAIL;
    for (UINT j = 0; j < tileRows; ++j) {
      for (UINT i = 0; i < tileColumns; ++i) {
        // Tiles are numbered row by row, and the number is also the group's. With 5 tile columns,
        // column 2 of row 1 is tile 7, with vertices 28 to 31.
        const UINT k = i + j * tileColumns;
        const UINT v = 4 * k;
        if (layout->tileMap[k] != 0) {
          MiniGameSetTile(m_pPiecesObject, i, j, tileColumns, tileRows, uvMin, uvMax, m_cellWidth, m_cellHeight);
          continue;
        }
        // A tile the map lacks draws nothing: its quad has no area.
        for (UINT n = 0; n < 4; ++n) m_pPiecesObject->SetVertex(v + n, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        // The missing tile still gets its group, so the tile numbers after it keep matching their
        // groups.
        m_pPiecesObject->SetGroup(k, INT(v), 4, INT(v), 4, 2, PRIMITIVE_TRIANGLE_STRIP, kCullBack, -1);
        m_pPiecesObject->FillIndexRange(v, 4);
      }
    }
    if (m_pPiecesObject->Unlock(1) < 0) return RESULT_FAIL;
    m_pPiecesObject->SetTextureAll(m_pTilesTexture, 0);
    m_tileGroups = groups;
  }
  return RESULT_OK;
}

// ---- The state block ----

bool ScreenLayeredLevelSliding::WriteBoardState(CStream* stream) {
  const SlidingParam* p = GetCurrentGameParam();
  // Without a param no cells are written, only the two closing bytes; ReadBoardState expects the
  // same.
  const DWORD count = p ? DWORD(p->columns) * DWORD(p->rows) : 0;
  for (DWORD i = 0; i < count; ++i) {
    // A board with fewer cells than the param asks for is filled up with empty ones, because the
    // reader takes the count from the param and not from the stream.
    const SlidingCell cell = i < m_board.CellCount() ? m_board.Cells()[i] : kSlidingEmptyCell;
    if (!WriteCell(stream, cell)) return false;
  }
  // A skip is not kept: the file holds finished only for a solved board; play goes on as it was.
  const BYTE finished = m_finished && m_solved ? 1 : 0;
  return WriteByte(stream, m_usedSolve) && WriteByte(stream, finished);
}

// Reads and checks everything first and changes nothing on the screen. The returned function puts
// the state in place; an empty one means the block was refused.
std::function<void()> ScreenLayeredLevelSliding::ReadBoardState(CStream* stream) {
  const SlidingParam* p = GetCurrentGameParam();
  const SlidingLayout* layout = GetLayout(m_currentParam);
  const INT columns = p ? p->columns : 0, rows = p ? p->rows : 0;
  const UINT tiles = p ? UINT(p->tileColumns) * UINT(p->tileRows) : 0;
  const UINT types = layout ? UINT(layout->types.size()) : 0;
  std::vector<SlidingCell> cells;
  BYTE usedSolve = 0, finished = 0;
  bool refused = false;
  const bool ok = ReadCells(stream, DWORD(columns) * DWORD(rows), columns, rows, tiles, types, &cells, &refused) &&
                  ReadByte(stream, &usedSolve) && ReadByte(stream, &finished);
  if (!ok) {
    // A short block fails without a log line; only a bad cell is reported.
    if (refused) Refuse("LoadState", m_currentParam, "a cell with a tile, block type or anchor off the board");
    return {};
  }
  // The cells are captured by copy, since the local vector is gone when this runs. The screen is
  // captured by pointer and must still exist then, with the same current param.
  return [this, cells, usedSolve, finished]() {
    // Must come before SetCells, because configuring empties the board.
    ConfigureBoard();
    m_board.SetCells(cells);
    // Restored before the solved test below, because the goals tested are those of the layout in
    // use, which depends on whether SOLVE was used.
    m_usedSolve = usedSolve;
    m_finished = finished;
    // solved is not stored; the board tells it, so that a board saved during its exit neither
    // takes drags nor pays its hints twice.
    m_solved = IsBoardSolved() ? 1 : 0;
    // The exit's progress is not stored either, so a board saved during its exit starts that exit
    // from the beginning.
    m_progress = 0.0f;
    ClearDrag();
  };
}
