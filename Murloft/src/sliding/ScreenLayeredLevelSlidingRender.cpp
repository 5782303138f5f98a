// The sliding-block screen's drawing: the layers, the pieces (the dragged block following the
// pointer, the solved key blocks sliding out and fading), the buttons and the solved overlay.
#include "C3DObject.h"
#include "GameColors.h"
#include "GameState.h"
#include "MiniGameCommon.h"
#include "ScreenLayeredLevelSliding.h"
#include "WorldAccess.h"
#include "WorldData.h"

void ScreenLayeredLevelSliding::RenderBoard() {
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  if (!m_pPiecesObject || !camera || m_tileGroups == 0) return;
  const INT columns = m_board.Columns(), rows = m_board.Rows();
  const INT dragCell = m_dragCellH != -1 ? m_dragCellH : m_dragCellV;
  // The drag cell is an index kept between frames, so it is checked against the present cell count
  // before use; -1, no drag, fails the first test.
  const SlidingCell* dragged = dragCell >= 0 && DWORD(dragCell) < m_board.CellCount() ? &m_board.Cells()[size_t(dragCell)] : nullptr;
  const MiniGameGrid grid = Grid();
  // One value from 0 to 1 drives both the slide and the fade: at 0.25 the key blocks stand a
  // quarter of a cell width along their exit and are drawn with MiniGameWhite(0.75).
  const float t = m_progress;
  float exitX = 0.0f, exitY = 0.0f;
  switch (ExitInUse()) {
    case kSlidingExitUp:
      exitY = -t * m_cellWidth;
      break;
    case kSlidingExitDown:
      exitY = t * m_cellWidth;
      break;
    case kSlidingExitLeft:
      exitX = -t * m_cellWidth;
      break;
    case kSlidingExitRight:
      exitX = t * m_cellWidth;
      break;
    default:
      break;
  }
  const DWORD exitColor = MiniGameWhite(1.0f - t);
  m_pPiecesObject->UseOwnMatrix();
  m_pPiecesObject->SetMatrix(camera);
  for (INT c = 0; c < columns; ++c) {
    for (INT r = 0; r < rows; ++r) {
      const SlidingCell& cell = *m_board.At(c, r);
      // The tile number doubles as the group index in RenderGroup below, so a number past the
      // loaded groups is skipped.
      if (cell.tile == -1 || UINT(cell.tile) >= m_tileGroups) continue;
      const bool key = (cell.cellFlags & SLIDING_KEY) != 0;
      // UpdateGame sets m_progress back to 0 as it finishes, which would show the key blocks
      // opaque and back in place; they are left out instead.
      if (m_finished && key) continue;
      Vector3 at = MiniGameCellCentre(grid, c, r);
      // Matched by block id and not by cell, so the whole block follows the pointer and not just
      // the pressed cell.
      if (dragged && cell.blockId == dragged->blockId) {
        at.x += m_dragOffset.x;
        at.y += m_dragOffset.y;
      }
      DWORD color = kOpaqueWhite;
      if (m_solved && key) {
        at.x += exitX;
        at.y += exitY;
        color = exitColor;
      }
      Vector3 placed;
      // The camera matrix is applied to the cell's centre here, and the result is handed over as
      // the piece's translation.
      WorldMath(m_pWorldData)->TransformCoordXYZ(&placed, at.x, at.y, 0.0f, camera);
      m_pPiecesObject->SetColor(color);
      m_pPiecesObject->SetTranslation(&placed);
      m_pPiecesObject->RenderGroup(UINT(cell.tile));
    }
  }
}

void ScreenLayeredLevelSliding::RenderSolvedOverlay() { RenderOnCamera(m_pBoardObject); }
