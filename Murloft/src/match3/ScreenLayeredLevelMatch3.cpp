// The match-three screen's objects and files: its meshes and atlas, the kind's part of the level
// file, the board's meshes, and its state block in the profile.
#include "ScreenLayeredLevelMatch3.h"

#include <cstring>
#include <iterator>

#include "C3DObject.h"
#include "C3DObjectModifier.h"
#include "C3DTexture.h"
#include "CStream.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "LevelFieldLimits.h"
#include "MiniGameCommon.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "SaveFields.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr const char* kReader = "ScreenLayeredLevelMatch3::ReadReleaseData";

// The first field of a param that cannot make the board, or none.
FieldRefusal ParamRefusal(const Match3Param& p) {
  // The four refusals are all worked out before the loop starts; the first that tests true wins,
  // so columns is reported before rows and the board before the atlas. The sides must pass here
  // before their product is used below.
  for (const FieldRefusal& side : {BoardSideRefusal("columns", p.columns), BoardSideRefusal("rows", p.rows),
                                   BoardSideRefusal("atlasColumns", p.atlasColumns),
                                   BoardSideRefusal("atlasRows", p.atlasRows)}) {
    if (side) return side;
  }
  // With a single kind each cell would hold the same piece, so there would be nothing to match.
  if (p.kindCount < 2) return FieldRefusal{"kindCount", "is below two kinds"};
  // Kinds are atlas tile numbers from firstKind up to firstKind + kindCount - 1. On a 4 x 4 atlas
  // with firstKind 10, six kinds end at tile 15 and pass (10 + 6 = 16), while seven are refused.
  if (INT(p.firstKind) + INT(p.kindCount) > INT(p.atlasColumns) * INT(p.atlasRows))
    return FieldRefusal{"kindCount", "runs past the atlas's tiles"};
  // UpdateHintMarker waits until the idle ticks exceed this value; against a NaN that comparison
  // is always false and no marker would come.
  if (!IsFiniteNumber(p.hintDelay)) return FieldRefusal{"hintDelay", kNotFinite};
  // A popup that never lands never adds its points, and the goal is never reached.
  if (!IsFiniteNumber(p.popupSeconds)) return FieldRefusal{"popupSeconds", kNotFinite};
  // An empty refusal tests false, which is what lets the param through in ReadReleaseData.
  return FieldRefusal{};
}

// Reads the 16 bytes of kMatch3CellBytes: 4 for the offset, 2 + 2 for the words, 4 for the state,
// 1 for the hint and 3 spare. Ranges are not checked here; ReadBoardState does that against the
// param.
bool ReadCell(CStream* s, Match3Cell* cell) {
  BYTE spare[3];
  return ReadFloat(s, &cell->fallOffset) && ReadWord(s, &cell->kind) && ReadWord(s, &cell->reserved) &&
         ReadDword(s, &cell->state) && ReadByte(s, &cell->hint) && s->Read(spare, 1, 3);
}

// Must keep the order and length of ReadCell; the three zero bytes fill the spare ones that it
// reads past.
bool WriteCell(CStream* s, const Match3Cell& cell) {
  return WriteFloat(s, cell.fallOffset) && WriteWord(s, cell.kind) && WriteWord(s, cell.reserved) &&
         WriteDword(s, cell.state) && WriteByte(s, cell.hint) && WriteByte(s, 0) && WriteByte(s, 0) &&
         WriteByte(s, 0);
}

// The tutorial: page p's text at entry p + 1, page 40 drawing nothing, the stars on page 41, the
// mode pages 42 to 44, then restart, SOLVE and SKIP.
constexpr MiniGameModePage kMatch3ModePages[] = {
    {42, kMiniGamePageSwap, MATCH3_SWAP_CELLS, 0},
    {43, kMiniGamePageSlide, MATCH3_SLIDE, MATCH3_SLIDE_ONE_CELL},
    {44, kMiniGamePageSlide, MATCH3_SLIDE_ONE_CELL, 0}};
constexpr MiniGameTutorial kMatch3Tutorial = {
    kMatch3TutorialContext, kMatch3FirstPage, kMatch3LastPage, kMatch3PageEntryOffset, 41, 45, 46, 47, kMatch3ModePages,
    std::size(kMatch3ModePages)};

}  // namespace

ScreenLayeredLevelMatch3::ScreenLayeredLevelMatch3(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredLevelMiniGameOf(worldData, screenIndex, kMatch3ButtonCount, kMatch3Tutorial), m_board(worldData) {
  m_typeCode = kScreenTypeMatchThree;
  // The base gets the addresses of the member pointers, so what it makes later shows up in these
  // members. Until then they are null, and BuildBoard checks the three meshes before it uses them.
  KeepBoardMesh(&m_pPiecesMesh, BoardMesh::kPieces);
  KeepBoardMesh(&m_pFrameMesh, BoardMesh::kFlat);
  KeepBoardMesh(&m_pBackdropMesh, BoardMesh::kFlat);
  KeepBoardTexture(&m_pPiecesTexture);
}

ScreenLayeredLevelMatch3::~ScreenLayeredLevelMatch3() = default;

void ScreenLayeredLevelMatch3::UnloadBoard() {
  m_board.Configure(Match3Rules());
  m_scorePopups.clear();
  // No param has the number -1, so the next StartBoard with a loaded model takes the BuildBoard
  // path instead of only configuring the board.
  m_meshParam = -1;
}

// Drops only the marks of the build. The cells and popups stay, unlike in UnloadBoard, so that a
// later BuildBoard can carry the cells over.
void ScreenLayeredLevelMatch3::ReleaseBoard() {
  m_meshParam = -1;
  m_atlasTiles = 0;
}

std::vector<WORD> ScreenLayeredLevelMatch3::BoardSounds() {
  const Match3Param* p = GetCurrentGameParam();
  if (!p) return {};
  return {p->moveSound, p->winSound, p->matchSound};
}

// ---- The level file ----

HRESULT ScreenLayeredLevelMatch3::ReadReleaseData(CStream* stream) {
  // The base's fields come first in the stream, and the loop below relies on m_paramCount, which
  // this method does not set itself.
  if (ScreenLayeredLevelBase::ReadReleaseData(stream) < 0) return RESULT_FAIL;
  float x, y;
  if (!ReadDword(stream, &m_frameTextureGroup) || !ReadDword(stream, &m_boardLayer) || !ReadFloat(stream, &x) ||
      !ReadFloat(stream, &y))
    return RESULT_FAIL;
  m_scoreOrigin = Vector3{x, y, 0.0f};
  const FieldPlace level{kReader, "level", m_screenIndex, nullptr, 0};
  if (!IsModelCoordinate(x) || !IsModelCoordinate(y)) return RefuseField(m_pWorldData, level, "scoreOrigin", kNotModelCoordinate);
  if (CheckBoardLayer(kReader, m_boardLayer, "boardLayer", "the board layer's box") < 0) return RESULT_FAIL;
  // Tested before the loop, so a count too large for the stream fails before a param is read: 3
  // params need 951 bytes. The numeric fields of ReadParam take 57 bytes, which leaves 260 of the
  // 317 for the name.
  if (!BytesFit(m_paramCount, kMatch3ParamBytes, StreamBytesLeft(stream))) return RESULT_FAIL;
  for (DWORD i = 0; i < m_paramCount; ++i) {
    Match3Param* p = GetGameParam(i);
    if (!p || ReadParam(stream, p) < 0) return RESULT_FAIL;
    // Each param is checked as soon as it is read, and the first bad one fails the whole level;
    // its index goes into the place of the refusal.
    if (const FieldRefusal refusal = ParamRefusal(*p))
      return RefuseField(m_pWorldData, FieldPlace{kReader, "level", m_screenIndex, "param", i}, refusal);
  }
  return RESULT_OK;
}

// The fields are read one by one in stream order. nextParam, nextLevel and hintReward are not
// declared in Match3Param but come from its base record, so one block read over the struct would
// put values in the wrong members.
HRESULT ScreenLayeredLevelMatch3::ReadParam(CStream* s, Match3Param* p) {
  if (!ReadByte(s, &p->atlasColumns) || !ReadByte(s, &p->atlasRows) || !ReadByte(s, &p->columns) ||
      !ReadByte(s, &p->rows) || !ReadByte(s, &p->kindCount) || !ReadByte(s, &p->firstKind) ||
      !ReadByte(s, &p->playFlags) || !ReadDword(s, &p->selectionColor) ||
      !s->Read(p->piecesTextureName, 1, kLevelNameBytes))
    return RESULT_FAIL;
  // A name that fills the whole field has no terminator of its own; its last byte is given up for
  // one.
  p->piecesTextureName[kLevelNameBytes - 1] = 0;
  if (!ReadByte(s, &p->drawBoardLayer) || !ReadByte(s, &p->hintParticleKind) || !ReadFloat(s, &p->hintDelay) ||
      !ReadDword(s, &p->reserved1) || !ReadInt(s, &p->nextParam) || !ReadInt(s, &p->nextLevel) ||
      !ReadDword(s, &p->reserved2) || !ReadInt(s, &p->pointsPerCell) || !ReadInt(s, &p->goalScore) ||
      !ReadInt(s, &p->page40Number) || !ReadFloat(s, &p->popupSeconds) || !ReadWord(s, &p->moveSound) ||
      !ReadWord(s, &p->winSound) || !ReadWord(s, &p->matchSound) || !ReadWord(s, &p->hintReward))
    return RESULT_FAIL;
  return RESULT_OK;
}

// ---- The board and its meshes ----

HRESULT ScreenLayeredLevelMatch3::ConfigureBoard() {
  const Match3Param* p = GetCurrentGameParam();
  // The empty rules replace those of an earlier param, so PlayFlags and the grid do not go on
  // describing a board that is no longer current.
  if (!p) {
    m_board.Configure(Match3Rules());
    return RESULT_FAIL;
  }
  Match3Rules rules;
  rules.columns = p->columns;
  rules.rows = p->rows;
  rules.firstKind = p->firstKind;
  rules.kindCount = p->kindCount;
  rules.playFlags = p->playFlags;
  const LayerState* layer = GetLayer(m_boardLayer);
  const float* box = layer ? layer->box : nullptr;
  // A box the wrong way round gives no cells to draw or hit.
  const bool boxValid = box && box[2] > box[0] && box[3] > box[1];
  // The box holds left, top, right and bottom. When it is missing or reversed, the grid keeps its
  // defaults, but the sizes, kinds and play flags are still handed to the board below.
  if (boxValid) {
    rules.grid.left = box[0];
    rules.grid.top = box[1];
    // A box from 100 to 500 with 8 columns gives cells 50 wide. A side of zero is divided by 1
    // instead.
    rules.grid.cellWidth = (box[2] - box[0]) / float(p->columns ? p->columns : 1);
    rules.grid.cellHeight = (box[3] - box[1]) / float(p->rows ? p->rows : 1);
  }
  m_board.Configure(rules);
  return boxValid ? RESULT_OK : RESULT_FAIL;
}

HRESULT ScreenLayeredLevelMatch3::BuildBoard() {
  const Match3Param* p = GetCurrentGameParam();
  // A saved game reads the board before the model loads: the board's geometry is set again, its
  // cells stay.
  std::vector<Match3Cell> kept;
  // The cells are taken out before ConfigureBoard runs and put back after it.
  kept.swap(m_board.Cells());
  const HRESULT configured = p ? ConfigureBoard() : RESULT_FAIL;
  // Kept cells return only when their number fits the current param: 48 cells fit 8 x 6, while an
  // empty or differently sized set is dropped for what Configure left.
  if (p && kept.size() == size_t(p->columns) * size_t(p->rows)) m_board.Cells().swap(kept);
  // The result of configuring is looked at only now, so the cells are back in place even when the
  // build fails here.
  if (configured < 0 || !m_pSceneObject || !m_pPiecesMesh || !m_pFrameMesh || !m_pBackdropMesh) return RESULT_FAIL;
  Vector2 uvMin, uvMax;
  if (m_pSceneObject->GetGroupTexCoordBounds(m_boardLayer, &uvMin, &uvMax) < 0) return RESULT_FAIL;
  // The frame's group number comes straight from the level file, and only the loaded scene can
  // tell whether it exists.
  if (m_frameTextureGroup >= m_pSceneObject->GetGroupCount()) return RESULT_FAIL;
  const MiniGameGrid& g = m_board.Grid();
  const float left = g.left, top = g.top;
  // The edges are worked back from the cells, so frame and backdrop follow the grid the pieces
  // use: 100 + 50 * 8 = 500.
  const float right = g.left + g.cellWidth * float(g.columns);
  const float bottom = g.top + g.cellHeight * float(g.rows);

  // One mesh group per atlas tile, not per board cell: a 4 x 4 atlas makes 16 tiles and 64 for
  // each of the other two counts.
  const UINT tiles = UINT(p->atlasColumns) * UINT(p->atlasRows);
  if (m_pPiecesMesh->Create(tiles, 4 * tiles, 4 * tiles) < 0 || m_pPiecesMesh->Lock() < 0) return RESULT_FAIL;
  for (UINT r = 0; r < p->atlasRows; ++r) {
    for (UINT c = 0; c < p->atlasColumns; ++c) {
      // Each tile has the size of one board cell, so the mesh depends on the layer's box as well
      // as on the atlas.
      MiniGameSetTile(m_pPiecesMesh, c, r, p->atlasColumns, p->atlasRows, uvMin, uvMax, g.cellWidth, g.cellHeight);
    }
  }
  if (m_pPiecesMesh->Unlock(1) < 0) return RESULT_FAIL;
  m_atlasTiles = tiles;

  // The atlas of another param goes; an empty name leaves the pieces without a picture.
  if (LoadBoardPicture(m_pPiecesTexture, p->piecesTextureName) < 0) return RESULT_FAIL;

  // The frame hides what a slide pushes past the board.
  if (BuildFrameAndBoard(m_pFrameMesh, m_pBackdropMesh, left, top, right, bottom, m_frameTextureGroup) < 0)
    return RESULT_FAIL;
  // Set last: when StartBoard came here for another param and the build failed, the numbers still
  // differ and the next StartBoard builds again.
  m_meshParam = INT(m_currentParam);
  return RESULT_OK;
}

// ---- The state block ----

bool ScreenLayeredLevelMatch3::WriteBoardState(CStream* stream) {
  const Match3Param* p = GetCurrentGameParam();
  // The count comes from the param, as in ReadBoardState, so both agree on where the cells end. An
  // 8 x 6 board writes 48 * 16 = 768 bytes.
  const DWORD count = p ? DWORD(p->columns) * DWORD(p->rows) : 0;
  for (DWORD i = 0; i < count; ++i) {
    const Match3Cell* cell = m_board.Cell(i);
    // A cell the board lacks is written as a default one, which keeps the fields after it at their
    // place.
    if (!WriteCell(stream, cell ? *cell : Match3Cell{})) return false;
  }
  // These fields add 24 bytes after the cells, in the order ReadBoardState takes them.
  return WriteInt(stream, m_boardState) && WriteDword(stream, m_cellA) && WriteDword(stream, m_cellB) &&
         WriteFloat(stream, m_snapOffset) && WriteInt(stream, m_score) && WriteByte(stream, m_finished) &&
         WriteByte(stream, m_rebuildRequested) && WriteWord(stream, m_selectedCell);
}

// Reads and checks into locals only and returns a function that applies them, so a refused block
// leaves the screen as it was. An empty function means refused.
std::function<void()> ScreenLayeredLevelMatch3::ReadBoardState(CStream* stream) {
  const Match3Param* p = GetCurrentGameParam();
  const DWORD columns = p ? p->columns : 0;
  const DWORD rows = p ? p->rows : 0;
  const DWORD count = columns * rows;
  std::vector<Match3Cell> cells;
  INT boardState = 0, score = 0;
  DWORD cellA = 0, cellB = 0;
  float snapOffset = 0.0f;
  BYTE finished = 0, rebuild = 0;
  WORD selected = 0;
  // Checked before the resize, so no cells are allocated for a block too short to hold them.
  bool ok = BytesFit(count, kMatch3CellBytes, StreamBytesLeft(stream));
  if (ok) {
    cells.resize(count);
    for (Match3Cell& cell : cells) {
      // The bounds are those ParamRefusal holds the param to: firstKind 3 with 5 kinds admits 3 to
      // 7.
      ok = ok && ReadCell(stream, &cell) && p && cell.kind >= p->firstKind &&
           cell.kind < INT(p->firstKind) + INT(p->kindCount) && cell.state <= kMatch3Matched;
      if (!ok) break;
    }
  }
  ok = ok && ReadInt(stream, &boardState) && ReadDword(stream, &cellA) && ReadDword(stream, &cellB) &&
       ReadFloat(stream, &snapOffset) && ReadInt(stream, &score) && ReadByte(stream, &finished) &&
       ReadByte(stream, &rebuild) && ReadWord(stream, &selected);
  // 0xFFFF means no selection; otherwise the value must be a cell index, 0 to 47 on an 8 x 6
  // board.
  ok = ok && boardState >= kMatch3Idle && boardState <= kMatch3Vanish && (selected == 0xFFFF || selected < count);
  // In the two swap states cellA and cellB are cell indices; in the other states except the snap
  // back they are not checked.
  if (ok && (boardState == kMatch3Swap || boardState == kMatch3SwapBack)) ok = cellA < count && cellB < count;
  if (ok && boardState == kMatch3SnapBack) {
    // In a snap back cellA is a column or cellB a row, with 0xFFFF in the other, as ReleaseSlide
    // passes them: (3, 0xFFFF) is column 3.
    ok = (cellA < columns && cellB == 0xFFFF) || (cellA == 0xFFFF && cellB < rows);
  }
  if (!ok) return {};
  // The lambda holds copies of the values, and mutable lets it swap its cells away, so it is good
  // for one call. It also holds this, so the screen must still exist when it runs. The board is
  // configured before the cells go in, the same order as in BuildBoard.
  return [=]() mutable {
    ConfigureBoard();
    m_board.Cells().swap(cells);
    m_boardState = boardState;
    m_cellA = cellA;
    m_cellB = cellB;
    m_snapOffset = snapOffset;
    m_score = score;
    m_finished = finished;
    m_rebuildRequested = rebuild;
    m_selectedCell = selected;
    // What the block does not hold starts afresh.
    m_progress = 0.0f;
    ClearDrag();
    RemoveHintMarker();
    m_idleTicks = 0.0f;
    m_scorePopups.clear();
  };
}
