// The picture-grid screen's drawing: the board with the drag and the move animations, the
// solution overlay of the solved dialog and which tutorial pages 15 to 24 show.
#include <cmath>

#include "C3DObject.h"
#include "C3DTexture.h"
#include "GameColors.h"
#include "GameState.h"
#include "MiniGameCommon.h"
#include "ScreenLayeredLevelJigsaw.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr float kQuarterTurn = 1.57079632679489661923f;

}  // namespace

// Draws one piece centred on a board-space point, whose z is taken as 0. The current camera
// carries that point to the screen.
void ScreenLayeredLevelJigsaw::RenderPiece(const JigsawCell& cell, const Vector3& at, DWORD color, float extraTurn) {
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  // The piece number is also its group in the mesh, so a number outside the groups draws nothing.
  if (!m_pPiecesObject || !camera || cell.piece < 0 || UINT(cell.piece) >= m_pPiecesObject->GetGroupCount()) return;
  m_pPiecesObject->UseOwnMatrix();
  m_pPiecesObject->SetMatrix(camera);
  Vector3 placed;
  WorldMath(m_pWorldData)->TransformCoordXYZ(&placed, at.x, at.y, 0.0f, camera);
  m_pPiecesObject->SetTranslation(&placed);
  // The stored rotation counts quarter turns, so 3 gives about 4.71 radians; extraTurn adds the
  // part an animation still has to show.
  const float turn = float(cell.rotation) * kQuarterTurn + extraTurn;
  if (turn != 0.0f) m_pPiecesObject->RotateZLocal(turn);
  C3DTexture* texture = cell.flipped ? m_pBackTexture : m_pPictureTexture;
  // A picture without an image draws the pieces without one.
  m_pPiecesObject->SetTextureAll(texture && texture->IsCreated() ? texture : nullptr, 0);
  m_pPiecesObject->SetColor(color);
  m_pPiecesObject->RenderGroup(UINT(cell.piece));
}

// Draws in layers: resting and dragged pieces, then the wrapped copies of a shifted line, then the
// animated cells, and the frame over them all.
void ScreenLayeredLevelJigsaw::RenderBoard() {
  const JigsawParam* p = GetCurrentGameParam();
  if (p->showPictureLayer) RenderLayer(m_pictureLayer);

  const INT columns = m_board.Columns(), rows = m_board.Rows();
  const float w = m_grid.cellWidth, h = m_grid.cellHeight;
  const bool shift = (Mechanics() & JIGSAW_SHIFT) != 0;
  const bool animating = m_animKind != JigsawAnimation::kNone;
  const Vector3& d = m_dragOffset;
  for (INT c = 0; c < columns; ++c) {
    for (INT r = 0; r < rows; ++r) {
      const INT index = m_board.Index(c, r);
      const JigsawCell& cell = *m_board.Cell(index);
      if (m_board.HoldsBlank(index)) continue;
      // These cells are drawn further down, on top of their neighbours; drawing them here too
      // would show them twice.
      if (animating && (index == m_animCellA || index == m_animCellB)) continue;
      Vector3 at = MiniGameCellCentre(m_grid, c, r);
      if (shift) {
        // The whole line follows the pointer, including pieces that leave the grid; their copies
        // at the other end come later.
        if (m_dragColumn != -1 && c == m_dragColumn) {
          at.y += d.y;
        } else if (m_dragRow != -1 && r == m_dragRow) {
          at.x += d.x;
        }
      } else {
        const BYTE f = cell.dragFlags;
        // A flag lets a piece move one way only: with d.x at -10 a piece flagged toward the lower
        // column follows by -10, while at +10 it stays put.
        if (((f & kJigsawTowardLowerRow) && d.y < 0.0f) || ((f & kJigsawTowardHigherRow) && d.y > 0.0f)) at.y += d.y;
        if (((f & kJigsawTowardLowerColumn) && d.x < 0.0f) || ((f & kJigsawTowardHigherColumn) && d.x > 0.0f))
          at.x += d.x;
      }
      RenderPiece(cell, at, index == m_selectedCell ? p->selectionColor : kOpaqueWhite, 0.0f);
    }
  }
  // The pieces that leave one end of a shifted line come in at the other.
  if (shift && (m_dragColumn != -1 || m_dragRow != -1)) {
    const bool column = m_dragColumn != -1;
    const float offset = column ? d.y : d.x;
    const float span = column ? float(rows) * h : float(columns) * w;
    // With 4 rows of height 50 the span is 200. At an offset of -60 each copy moves by +140, one
    // full span from its original. An offset of 0, as before the axis is chosen, draws no copies.
    const float wrap = offset < 0.0f ? span : offset > 0.0f ? -span : 0.0f;
    for (INT i = 0; wrap != 0.0f && i < (column ? rows : columns); ++i) {
      const INT c = column ? m_dragColumn : i, r = column ? i : m_dragRow;
      const INT index = m_board.Index(c, r);
      if (m_board.HoldsBlank(index)) continue;
      Vector3 at = MiniGameCellCentre(m_grid, c, r);
      (column ? at.y : at.x) += wrap + offset;
      RenderPiece(*m_board.Cell(index), at, kOpaqueWhite, 0.0f);
    }
  }
  // The animated cells last.
  const float t = m_progress;
  if (m_animKind == JigsawAnimation::kRotate) {
    if (const JigsawCell* cell = m_board.Cell(m_animCellA)) {
      const INT index = m_animCellA;
      // The board already holds the turned piece, so the drawing starts a quarter turn back at t =
      // 0 and reaches the stored rotation at t = 1.
      RenderPiece(*cell, MiniGameCellCentre(m_grid, index % columns, index / columns),
                  index == m_selectedCell ? p->selectionColor : kOpaqueWhite, (t - 1.0f) * kQuarterTurn);
    }
  } else if (m_animKind == JigsawAnimation::kSlide || m_animKind == JigsawAnimation::kSwap) {
    // The pair has already changed places on the board, so each piece is drawn on its way from the
    // other cell to its own: at t = 0.25 it is still three quarters of the way out.
    const INT pair[2] = {m_animCellA, m_animCellB};
    for (INT k = 0; k < 2; ++k) {
      const INT index = pair[k], other = pair[1 - k];
      const JigsawCell* cell = m_board.Cell(index);
      // In a slide one cell of the pair now holds the blank, so a single piece is seen moving.
      if (!cell || !m_board.Cell(other) || m_board.HoldsBlank(index)) continue;
      const Vector3 from = MiniGameCellCentre(m_grid, index % columns, index / columns);
      const Vector3 to = MiniGameCellCentre(m_grid, other % columns, other / columns);
      const Vector3 at = {from.x + (1.0f - t) * (to.x - from.x), from.y + (1.0f - t) * (to.y - from.y), 0.0f};
      RenderPiece(*cell, at, index == m_selectedCell ? p->selectionColor : kOpaqueWhite, 0.0f);
    }
  }

  RenderOnCamera(m_pFrameObject);
}

// Shows pieces at their home cells, whatever the board holds at the moment; neither the cells nor
// the solved state are touched.
void ScreenLayeredLevelJigsaw::RenderSolvedOverlay() {
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  const JigsawParam* p = GetCurrentGameParam();
  if (!camera || !p) return;
  RenderOnCamera(m_pBoardObject);
  if (m_pSceneObject) m_pSceneObject->SetColor(kOpaqueWhite);
  for (const JigsawOverlayCell& home : JigsawOverlayCells(*p)) {
    // A piece's number follows from its home, row by row: column 2, row 1 of a board 5 columns
    // wide is piece 7. The zeros leave it unturned and showing its front.
    const JigsawCell piece = {SHORT(home.column + home.row * p->columns), 0, 0, 0, 0};
    RenderPiece(piece, MiniGameCellCentre(m_grid, home.column, home.row), kOpaqueWhite, 0.0f);
  }
}

// ---- Tutorial pages ----

WORD ScreenLayeredLevelJigsaw::TutorialMechanics() {
  const JigsawParam* p = GetCurrentGameParam();
  // Without a param no mechanic is reported.
  return p ? p->mechanics : 0;
}
