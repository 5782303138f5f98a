// The picture-grid screen's objects and files: its meshes and pictures, the kind's part of the
// level file, the board's geometry and meshes, and its state block in the profile.
#include "ScreenLayeredLevelJigsaw.h"

#include <cstring>
#include <iterator>

#include "C3DObject.h"
#include "C3DObjectModifier.h"
#include "C3DTexture.h"
#include "CStream.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "LevelFieldLimits.h"
#include "OrvaneLog.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "SaveFields.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// The fixed bytes of a param's record in the level file, besides its masks.
constexpr size_t kJigsawFixedParamBytes = 550;
constexpr const char* kReader = "ScreenLayeredLevelJigsaw::ReadReleaseData";

// The stored piece number is read as a WORD and cast back to SHORT, so 0xFFFF comes out as -1. No
// range is tested here; ReadBoardState does that.
bool ReadCell(CStream* s, JigsawCell* cell) {
  WORD piece;
  if (!ReadWord(s, &piece)) return false;
  cell->piece = SHORT(piece);
  return ReadByte(s, &cell->flipped) && ReadByte(s, &cell->rotation) && ReadByte(s, &cell->dragFlags) &&
         ReadByte(s, &cell->spare);
}

// The field order must match ReadCell. A cell takes six bytes, the size ReadBoardState counts on
// when it checks the bytes left.
bool WriteCell(CStream* s, const JigsawCell& cell) {
  return WriteWord(s, WORD(cell.piece)) && WriteByte(s, cell.flipped) && WriteByte(s, cell.rotation) &&
         WriteByte(s, cell.dragFlags) && WriteByte(s, cell.spare);
}

// A mask of count bytes read into a new array (null for 0 bytes).
bool ReadMask(CStream* s, size_t count, BYTE** mask) {
  *mask = nullptr;
  // An empty mask is a success with a null pointer, which Masked takes as nothing left out.
  if (count == 0) return true;
  *mask = static_cast<BYTE*>(ENGINE_CALLOC(count, 1));
  // The array is already stored in the record when the read fails, so a later FreeMasks can still
  // release it.
  return *mask && s->Read(*mask, 1, count);
}

// The index is not checked against the mask's length, so callers must stay within the grid the
// mask was read for.
bool Masked(const BYTE* mask, INT index) { return mask && mask[index] != 0; }

// The tutorial: page p's text at entry p + 3, the stars on page 16, the mode pages 17 to 21, then
// restart, SOLVE and SKIP.
constexpr MiniGameModePage kJigsawModePages[] = {
    {17, kMiniGamePageSwap, JIGSAW_SWAP, 0},     {18, kMiniGamePageSlide, JIGSAW_SLIDE, JIGSAW_SHIFT},
    {19, kMiniGamePageSlide, JIGSAW_SHIFT, 0},   {20, kMiniGamePageRotate, JIGSAW_ROTATE, 0},
    {21, kMiniGamePageFlip, JIGSAW_FLIP, 0},
};
constexpr MiniGameTutorial kJigsawTutorial = {
    kJigsawTutorialContext, kJigsawFirstPage, kJigsawLastPage, 3, 16, 22, 23, 24, kJigsawModePages,
    std::size(kJigsawModePages)};

}  // namespace

std::vector<JigsawOverlayCell> JigsawOverlayCells(const JigsawParam& p) {
  std::vector<JigsawOverlayCell> cells;
  const INT columns = p.columns, rows = p.rows;
  for (INT c = 0; c < columns; ++c) {
    for (INT r = 0; r < rows; ++r) {
      const INT index = c + r * columns;
      // The two cell masks count in different orders. On a grid of 4 columns and 3 rows, column 2
      // row 1 is entry 2 * 3 + 1 = 7 of mask A but entry 2 + 1 * 4 = 6 of mask B. A blankPiece of
      // -1 matches no index, so no cell is dropped for it.
      if (index == p.blankPiece || Masked(p.overlaySkipColumns, c) || Masked(p.overlaySkipRows, r) ||
          Masked(p.overlaySkipCellsA, c * rows + r) || Masked(p.overlaySkipCellsB, index))
        continue;
      cells.push_back(JigsawOverlayCell{c, r});
    }
  }
  return cells;
}

ScreenLayeredLevelJigsaw::ScreenLayeredLevelJigsaw(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredLevelMiniGameOf(worldData, screenIndex, kJigsawButtonCount, kJigsawTutorial) {
  m_typeCode = kScreenTypePictureGrid;
  // The base is given the addresses of the pointers, not their values, because they are still null
  // here.
  KeepBoardMesh(&m_pPiecesObject, BoardMesh::kPieces);
  KeepBoardMesh(&m_pFrameObject, BoardMesh::kFlat);
  KeepBoardMesh(&m_pBoardObject, BoardMesh::kFlat);
  KeepBoardTexture(&m_pPictureTexture);
  KeepBoardTexture(&m_pBackTexture);
}

// The masks hang off the param records, so they must go while the inherited records can still be
// reached, before the base destructor runs.
ScreenLayeredLevelJigsaw::~ScreenLayeredLevelJigsaw() { FreeMasks(); }

// Pointers are nulled after the free, so the reader, UnloadBoard and the destructor can call this
// one after another without freeing a mask twice.
void ScreenLayeredLevelJigsaw::FreeMasks() {
  for (DWORD i = 0; i < m_paramCount; ++i) {
    JigsawParam* p = GetGameParam(i);
    if (!p) continue;
    for (BYTE** mask : {&p->overlaySkipColumns, &p->overlaySkipRows, &p->overlaySkipCellsA, &p->overlaySkipCellsB}) {
      if (*mask) ENGINE_FREE(*mask);
      *mask = nullptr;
    }
  }
}

void ScreenLayeredLevelJigsaw::UnloadBoard() {
  FreeMasks();
  m_board.Reset(0, 0, -1, 0);
  m_builtParam = -1;
}

// -1 alone makes BuiltForCurrentParam answer false, so the remembered grid and picture names can
// stay as they are.
void ScreenLayeredLevelJigsaw::ReleaseBoard() { m_builtParam = -1; }

std::vector<WORD> ScreenLayeredLevelJigsaw::BoardSounds() {
  const JigsawParam* p = GetCurrentGameParam();
  if (!p) return {};
  return {p->clickSound, p->solvedSound};
}

// ---- The level file ----

HRESULT ScreenLayeredLevelJigsaw::ReadReleaseData(CStream* stream) {
  // The records of an earlier read go with their masks.
  FreeMasks();
  if (ScreenLayeredLevelBase::ReadReleaseData(stream) < 0) return RESULT_FAIL;
  if (!ReadDword(stream, &m_frameGroup) || !ReadDword(stream, &m_pictureLayer)) return RESULT_FAIL;
  if (CheckBoardLayer(kReader, m_pictureLayer, "pictureLayer", "the picture layer's box") < 0) return RESULT_FAIL;
  // A damaged param count is refused before any record is read. Three params need at least 3 * 550
  // = 1650 bytes; the masks vary with the grid, so ReadParam checks them separately.
  if (!BytesFit(m_paramCount, kJigsawFixedParamBytes, StreamBytesLeft(stream))) return RESULT_FAIL;
  for (DWORD i = 0; i < m_paramCount; ++i) {
    JigsawParam* p = GetGameParam(i);
    if (!p || ReadParam(stream, i, p) < 0) return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelJigsaw::ReadParam(CStream* s, DWORD index, JigsawParam* p) {
  if (!ReadByte(s, &p->columns) || !ReadByte(s, &p->rows)) return RESULT_FAIL;
  const size_t columns = p->columns, rows = p->rows, cells = columns * rows;
  const FieldPlace param{kReader, "level", m_screenIndex, "param", index};
  // Both sides are checked before their product sizes the masks, and the first refusal found,
  // columns before rows, is the one reported.
  for (const FieldRefusal& side : {BoardSideRefusal("columns", p->columns), BoardSideRefusal("rows", p->rows)}) {
    if (side) return RefuseField(m_pWorldData, param, side);
  }
  // One byte for each column and row, plus two masks of one byte a cell: a 4 x 3 grid needs 4 + 3
  // + 2 * 12 = 31 bytes.
  if (!BytesFit(1, columns + rows + 2 * cells, StreamBytesLeft(s))) return RESULT_FAIL;
  if (!ReadMask(s, columns, &p->overlaySkipColumns) || !ReadMask(s, rows, &p->overlaySkipRows) ||
      !ReadMask(s, cells, &p->overlaySkipCellsA) || !ReadMask(s, cells, &p->overlaySkipCellsB))
    return RESULT_FAIL;
  WORD blank;
  if (!ReadWord(s, &blank) || !ReadWord(s, &p->mechanics) || !ReadDword(s, &p->selectionColor) ||
      !ReadByte(s, &p->shuffleMoves) || !s->Read(p->pictureTextureName, 1, kLevelNameBytes) ||
      !s->Read(p->backTextureName, 1, kLevelNameBytes))
    return RESULT_FAIL;
  p->blankPiece = SHORT(blank);
  // On a 4 x 3 grid the accepted values are -1 to 11.
  if (p->blankPiece != -1 && (p->blankPiece < 0 || size_t(p->blankPiece) >= cells))
    return RefuseField(m_pWorldData, param, "blankPiece", "is neither -1 nor a piece of the grid");
  // A name that fills its whole field has no terminator of its own, and both names are later used
  // as C strings.
  p->pictureTextureName[kLevelNameBytes - 1] = 0;
  p->backTextureName[kLevelNameBytes - 1] = 0;
  if (!ReadByte(s, &p->showPictureLayer) || !ReadInt(s, &p->nextParam) || !ReadInt(s, &p->nextLevel) ||
      !ReadDword(s, &p->reserved) || !ReadWord(s, &p->clickSound) || !ReadWord(s, &p->solvedSound) ||
      !ReadWord(s, &p->hintReward))
    return RESULT_FAIL;
  return RESULT_OK;
}

// ---- The board and its meshes ----

bool ScreenLayeredLevelJigsaw::BuiltForCurrentParam() {
  const JigsawParam* p = GetCurrentGameParam();
  // m_builtParam serves here as a built-or-not mark. Its number is not compared, so params with
  // the same grid and pictures can share one build.
  if (!p || m_builtParam == -1) return false;
  // The back picture counts only with the flip mechanic, the same rule by which BuildBoard fills
  // m_builtBack. Otherwise a param without flips but with a back name would look unbuilt each
  // time.
  const std::string back = (p->mechanics & JIGSAW_FLIP) ? p->backTextureName : "";
  return m_builtColumns == p->columns && m_builtRows == p->rows && m_builtPicture == p->pictureTextureName &&
         m_builtBack == back;
}

HRESULT ScreenLayeredLevelJigsaw::ConfigureGrid() {
  const JigsawParam* p = GetCurrentGameParam();
  const LayerState* layer = GetLayer(m_pictureLayer);
  // Cleared first, so a failure leaves an empty grid and not the cells of an earlier param.
  m_grid = MiniGameGrid{0.0f, 0.0f, 0.0f, 0.0f, 0, 0};
  if (!p || !layer) return RESULT_FAIL;
  const float xMin = layer->box[0], yMin = layer->box[1], xMax = layer->box[2], yMax = layer->box[3];
  const INT columns = p->columns, rows = p->rows;
  // A box 800 wide with 4 columns gives cells 200 wide. A zero side count gives size 0 without
  // dividing, and the test below then refuses it, along with reversed boxes and NaN.
  const float w = columns ? (xMax - xMin) / float(columns) : 0.0f, h = rows ? (yMax - yMin) / float(rows) : 0.0f;
  // Cells without size hit nothing and would never let a shift drag end.
  if (!(w > 0.0f) || !(h > 0.0f)) {
    LogMessage(m_pWorldData ? m_pWorldData->logPath : nullptr, 1,
               u"# ScreenLayeredLevelJigsaw::BuildBoard failed! level %d: the picture box has no area\n",
               INT(m_screenIndex));
    return RESULT_FAIL;
  }
  m_grid = MiniGameGrid{xMin, yMin, w, h, columns, rows};
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelJigsaw::BuildBoard() {
  const JigsawParam* p = GetCurrentGameParam();
  // ConfigureGrid comes last in the test, so it runs once the objects are known to exist. Its
  // success also proves the picture layer is there, which is why GetLayer is used unchecked below.
  if (!p || !m_pSceneObject || !m_pPiecesObject || !m_pFrameObject || !m_pBoardObject || !m_pPictureTexture ||
      !m_pBackTexture || ConfigureGrid() < 0)
    return RESULT_FAIL;
  const INT columns = p->columns, rows = p->rows;
  const float w = m_grid.cellWidth, h = m_grid.cellHeight;
  const float* box = GetLayer(m_pictureLayer)->box;
  const float xMin = box[0], yMin = box[1], xMax = box[2], yMax = box[3];
  Vector2 uvMin, uvMax;
  if (m_pSceneObject->GetGroupTexCoordBounds(m_pictureLayer, &uvMin, &uvMax) < 0) return RESULT_FAIL;
  if (m_frameGroup >= m_pSceneObject->GetGroupCount()) return RESULT_FAIL;

  const UINT pieces = UINT(columns * rows);
  if (m_pPiecesObject->Create(pieces, 4 * pieces, 4 * pieces) < 0 || m_pPiecesObject->Lock() < 0) return RESULT_FAIL;
  for (INT r = 0; r < rows; ++r) {
    for (INT c = 0; c < columns; ++c) MiniGameSetTile(m_pPiecesObject, UINT(c), UINT(r), UINT(columns), UINT(rows), uvMin, uvMax, w, h);
  }
  if (m_pPiecesObject->Unlock(1) < 0) return RESULT_FAIL;

  // The pictures of another param go; an empty name leaves a picture without an image.
  const bool back = (p->mechanics & JIGSAW_FLIP) && p->backTextureName[0];
  // Released before the flip test, so a param without a back picture does not keep the previous
  // param's image.
  m_pBackTexture->Release();
  if (LoadBoardPicture(m_pPictureTexture, p->pictureTextureName) < 0) return RESULT_FAIL;
  if (back && LoadBoardPicture(m_pBackTexture, p->backTextureName) < 0) return RESULT_FAIL;

  if (BuildFrameAndBoard(m_pFrameObject, m_pBoardObject, xMin, yMin, xMax, yMax, m_frameGroup) < 0) return RESULT_FAIL;
  // The record of what was built is written after all the steps that can fail.
  m_builtParam = INT(m_currentParam);
  m_builtColumns = columns;
  m_builtRows = rows;
  m_builtPicture = p->pictureTextureName;
  m_builtBack = back ? p->backTextureName : "";
  return RESULT_OK;
}

// ---- The state block ----

bool ScreenLayeredLevelJigsaw::WriteBoardState(CStream* stream) {
  const JigsawParam* p = GetCurrentGameParam();
  const INT count = p ? INT(p->columns) * INT(p->rows) : 0;
  for (INT i = 0; i < count; ++i) {
    const JigsawCell* cell = m_board.Cell(i);
    // The param's grid sets the block's length, even where the board has no such cell: a home
    // piece is written then. A 4 x 3 grid gives 12 * 6 + 1 + 2 = 75 bytes.
    if (!WriteCell(stream, cell ? *cell : JigsawCell{SHORT(i), 0, 0, 0, 0})) return false;
  }
  return WriteByte(stream, m_solved) && WriteWord(stream, WORD(m_selectedCell));
}

std::function<void()> ScreenLayeredLevelJigsaw::ReadBoardState(CStream* stream) {
  const JigsawParam* p = GetCurrentGameParam();
  const INT count = p ? INT(p->columns) * INT(p->rows) : 0;
  std::vector<JigsawCell> cells;
  std::vector<BYTE> seen(size_t(count), 0);
  BYTE solved = 0;
  WORD selected = 0;
  // Checked before the vector is filled, so a short block is refused at once.
  bool ok = BytesFit(DWORD(count), 6, StreamBytesLeft(stream));
  if (ok) {
    cells.resize(size_t(count));
    for (JigsawCell& cell : cells) {
      // The range tests must come before the seen lookup, which uses the piece number as an index.
      // With count cells, all in range and none repeated, each piece is present exactly once.
      ok = ReadCell(stream, &cell) && cell.piece >= 0 && cell.piece < count && !seen[size_t(cell.piece)] &&
           cell.rotation <= 3;
      if (!ok) break;
      seen[size_t(cell.piece)] = 1;
    }
  }
  ok = ok && ReadByte(stream, &solved) && ReadWord(stream, &selected);
  ok = ok && (SHORT(selected) == -1 || (SHORT(selected) >= 0 && SHORT(selected) < count));
  // An empty function means refusal. Up to here only locals were filled, so the running board is
  // untouched.
  if (!ok) return {};
  // The checked values are applied when the caller runs this function. It holds the param by
  // pointer, so that record must still exist then. It is meant for one run: the swap leaves the
  // board's former cells in the capture, and mutable is what permits that swap.
  return [this, p, cells, solved, selected]() mutable {
    // Reset must come before the swap, since it sets the grid and mechanics and deals its own
    // cells. The vector swapped in has columns * rows entries, which keeps the board's index
    // checks valid.
    m_board.Reset(p ? p->columns : 0, p ? p->rows : 0, p ? p->blankPiece : -1, p ? p->mechanics : 0);
    m_board.Cells().swap(cells);
    m_solved = solved;
    m_selectedCell = SHORT(selected);
    // What the block does not hold starts afresh.
    StopAnimation();
    ClearDrag();
  };
}
