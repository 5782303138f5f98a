// The match-three screen's drawing in every board state, the overlay of the solved dialog and the
// tutorial pages 39 to 47 that show and page 40's text.
#include <cmath>

#include "C3DObject.h"
#include "C3DTexture.h"
#include "GameColors.h"
#include "GameState.h"
#include "MiniGameCommon.h"
#include "OrvaneFormat.h"
#include "ScreenLayeredLevelMatch3.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The bounce ease-out of a falling piece, p held to 0 .. 1.
float Bounce(float p) {
  // The clamp matters because the fall passes progress above 1 for cells away from the upper left
  // corner; those pieces then stay at rest.
  p = p < 0.0f ? 0.0f : p > 1.0f ? 1.0f : p;
  // Four parabolas of one steepness, 7.5625 = 2.75 squared, meet at height 1: p = 1/2.75 gives 1,
  // and the next arc dips to 0.75 at p = 1.5/2.75 before it is back at 1 for p = 2/2.75. The later
  // arcs dip to 0.9375 and 0.984375.
  if (p < 1.0f / 2.75f) return 7.5625f * p * p;
  if (p < 2.0f / 2.75f) {
    p -= 1.5f / 2.75f;
    return 7.5625f * p * p + 0.75f;
  }
  if (p < 2.5f / 2.75f) {
    p -= 2.25f / 2.75f;
    return 7.5625f * p * p + 0.9375f;
  }
  p -= 2.625f / 2.75f;
  return 7.5625f * p * p + 0.984375f;
}

}  // namespace

DWORD ScreenLayeredLevelMatch3::CellColor(DWORD index) {
  // Without a param there is no selection colour to take, so even the selected cell is white.
  const Match3Param* p = GetCurrentGameParam();
  return p && index == m_selectedCell ? p->selectionColor : kOpaqueWhite;
}

// Sets the shared mesh's matrix, scale, texture and colour, then lets RenderPieceCopy place and
// draw it. The kind is also the mesh group, so a kind the atlas has no tile for draws nothing and
// leaves the mesh as it was.
void ScreenLayeredLevelMatch3::RenderPiece(WORD kind, const Vector3& at, float scale, DWORD color) {
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  if (!m_pPiecesMesh || !camera || kind >= m_atlasTiles) return;
  m_pPiecesMesh->UseOwnMatrix();
  m_pPiecesMesh->SetMatrix(camera);
  m_pPiecesMesh->ScaleUniform(scale);
  // Without an atlas the pieces are drawn without a picture.
  m_pPiecesMesh->SetTextureAll(m_pPiecesTexture && m_pPiecesTexture->IsCreated() ? m_pPiecesTexture : nullptr, 0);
  m_pPiecesMesh->SetColor(color);
  RenderPieceCopy(kind, at);
}

// Sets only the position, so matrix, scale, texture and colour are those of the last RenderPiece;
// call it right after one whose look the copy shares.
void ScreenLayeredLevelMatch3::RenderPieceCopy(WORD kind, const Vector3& at) {
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  if (!m_pPiecesMesh || !camera || kind >= m_atlasTiles) return;
  Vector3 placed;
  // The board point goes through the camera to become the translation; at.z is ignored and taken
  // as 0.
  WorldMath(m_pWorldData)->TransformCoordXYZ(&placed, at.x, at.y, 0.0f, camera);
  m_pPiecesMesh->SetTranslation(&placed);
  m_pPiecesMesh->RenderGroup(kind);
}

// Draws in passes: settled pieces, the wrapped copies of a dragged line, the pieces the board
// state animates, then the frame. A piece that the last piece pass draws has to be skipped in the
// first, or it would appear twice.
void ScreenLayeredLevelMatch3::RenderBoard() {
  const Match3Param* p = GetCurrentGameParam();
  if (p->drawBoardLayer) RenderLayer(m_boardLayer);

  const INT columns = m_board.Columns();
  const INT rows = m_board.Rows();
  const MiniGameGrid& g = m_board.Grid();
  const bool slide = (PlayFlags() & MATCH3_SLIDE) != 0;
  const float t = m_progress;
  if (m_board.HasCells()) {
    // Settled pieces, the slid line following the pointer.
    for (INT c = 0; c < columns; ++c) {
      for (INT r = 0; r < rows; ++r) {
        const DWORD index = m_board.Index(c, r);
        const Match3Cell* cell = m_board.Cell(index);
        if (cell->state != kMatch3Settled) continue;
        // In a snap back m_cellA is a column number and m_cellB a row number, while in the two
        // swap states both are cell indices.
        if (m_boardState == kMatch3SnapBack && (DWORD(c) == m_cellA || DWORD(r) == m_cellB)) continue;
        if ((m_boardState == kMatch3Swap || m_boardState == kMatch3SwapBack) && (index == m_cellA || index == m_cellB))
          continue;
        Vector3 at = m_board.Centre(c, r);
        if (slide) {
          // The column is tested first, so a piece takes one of the two offsets and never both.
          if (c == m_dragColumn) {
            at.y += m_dragOffset.y;
          } else if (r == m_dragRow) {
            at.x += m_dragOffset.x;
          }
        }
        RenderPiece(cell->kind, at, 1.0f, CellColor(index));
      }
    }
    // The pieces that leave one end of the slid line come in at the other.
    const bool column = m_dragColumn != -1;
    if (slide && (column || m_dragRow != -1)) {
      const float offset = column ? m_dragOffset.y : m_dragOffset.x;
      const float span = column ? rows * g.cellHeight : columns * g.cellWidth;
      // The copy lies one whole line against the drag. With 8 rows of 40 from top 0, a drag of 50
      // moves the last piece from 300 to 350, past the edge at 320, and its copy appears at 300 -
      // 320 + 50 = 30. One copy per piece is enough while the drag is no longer than the line.
      const float shift = offset < 0.0f ? span : offset > 0.0f ? -span : 0.0f;
      for (INT i = 0; shift != 0.0f && i < (column ? rows : columns); ++i) {
        const INT c = column ? m_dragColumn : i;
        const INT r = column ? i : m_dragRow;
        const Match3Cell* cell = m_board.At(c, r);
        if (!cell || cell->state != kMatch3Settled) continue;
        Vector3 at = m_board.Centre(c, r);
        (column ? at.y : at.x) += shift + offset;
        // The copies are white even for the selected cell, unlike the pieces they repeat.
        RenderPiece(cell->kind, at, 1.0f, kOpaqueWhite);
      }
    }
    // The pieces the board's state moves.
    for (INT c = 0; m_boardState != kMatch3Idle && c < columns; ++c) {
      for (INT r = 0; r < rows; ++r) {
        const DWORD index = m_board.Index(c, r);
        const Match3Cell* cell = m_board.Cell(index);
        Vector3 at = m_board.Centre(c, r);
        switch (m_boardState) {
          case kMatch3SnapBack: {
            const bool inColumn = DWORD(c) == m_cellA;
            const bool inRow = DWORD(r) == m_cellB;
            if (!inColumn && !inRow) break;
            // The distance still to go: the whole release offset at t = 0, nothing at t = 1.
            const float back = (1.0f - t) * m_snapOffset;
            if (inColumn) {
              at.y += back;
            } else {
              at.x += back;
            }
            RenderPiece(cell->kind, at, 1.0f, CellColor(index));
            if (m_snapOffset == 0.0f) break;
            // The copy again sits one line away against the offset, so the line stays filled while
            // it slides home; an offset of 0 needs no copy.
            const float wrap = m_snapOffset > 0.0f ? -1.0f : 1.0f;
            if (inColumn) {
              at.y += wrap * rows * g.cellHeight;
            } else {
              at.x += wrap * columns * g.cellWidth;
            }
            RenderPieceCopy(cell->kind, at);
            break;
          }
          case kMatch3Swap:
          case kMatch3SwapBack: {
            if (index != m_cellA && index != m_cellB) break;
            // A swap starts with each piece at the other cell (f = 1) and ends at its own, so the
            // cells must hold the exchanged kinds before it begins. A swap back goes out and
            // returns: f is 0 at t = 0, 1 at t = 0.5 and 0 again at t = 1.
            const float f = m_boardState == kMatch3Swap ? 1.0f - t : (1.0f - std::cos(2.0f * kPi * t)) / 2.0f;
            const Vector3 other = m_board.CentreOf(index == m_cellA ? m_cellB : m_cellA);
            at.x += f * (other.x - at.x);
            at.y += f * (other.y - at.y);
            RenderPiece(cell->kind, at, 1.0f, CellColor(index));
            break;
          }
          case kMatch3Fall: {
            // A piece that has not dropped has no offset and is left to the settled pass.
            if (cell->fallOffset == 0.0f) break;
            // Cells further right and down run faster. On an 8 x 8 board the first cell has factor
            // 1 and lands at t = 1, the last has 1 + (7/8 + 7/8) / 2 = 1.875 and lands at about t
            // = 0.53, so all have landed by t = 1.
            const float progress = t * (1.0f + (float(r) / rows + float(c) / columns) / 2.0f);
            // Board y points down, so the piece starts fallOffset above its cell and comes to rest
            // on its centre.
            at.y -= (1.0f - Bounce(progress)) * cell->fallOffset;
            RenderPiece(cell->kind, at, 1.0f, CellColor(index));
            break;
          }
          case kMatch3Vanish:
            // Matched pieces shrink about their centres from full size to nothing; the others were
            // drawn as settled.
            if (cell->state == kMatch3Matched) RenderPiece(cell->kind, at, 1.0f - t, CellColor(index));
            break;
          default:
            break;
        }
      }
    }
  }

  RenderOnCamera(m_pFrameMesh);
}

void ScreenLayeredLevelMatch3::Render() {
  ScreenLayeredLevelMiniGame::Render();
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  const Match3Param* p = GetCurrentGameParam();
  if (!camera || !p) return;
  Vector3 at;
  // The score's origin is a board point and needs the camera, while popup.at is handed on
  // unchanged as a screen point.
  WorldMath(m_pWorldData)->TransformCoordXYZ(&at, m_scoreOrigin.x, m_scoreOrigin.y, 0.0f, camera);
  MiniGameRenderScore(m_pWorldData, at, m_score, p->goalScore, kOpaqueWhite);
  for (const Match3ScorePopup& popup : m_scorePopups) {
    MiniGameRenderScorePopup(m_pWorldData, popup.at, popup.life, popup.value);
  }
}

// Ignores the cells' kinds and states: the cell index itself serves as the kind, which puts the
// picture together in order. The backdrop comes first so that the tiles lie over it.
void ScreenLayeredLevelMatch3::RenderSolvedOverlay() {
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  if (!camera) return;
  RenderOnCamera(m_pBackdropMesh);
  // Tile n at cell n, as far as the atlas has tiles.
  for (INT c = 0; c < m_board.Columns(); ++c) {
    for (INT r = 0; r < m_board.Rows(); ++r) {
      const DWORD n = m_board.Index(c, r);
      if (n < m_atlasTiles) RenderPiece(WORD(n), m_board.Centre(c, r), 1.0f, kOpaqueWhite);
    }
  }
}

// ---- Tutorial pages ----

bool ScreenLayeredLevelMatch3::IsTutorialPageLocked(INT page) {
  return page == kMatch3NumberPage || ScreenLayeredLevelMiniGame::IsTutorialPageLocked(page);
}

void ScreenLayeredLevelMatch3::ShowTutorialPageText() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  // Without a game state the page is unknown, and the base handles it like any other page.
  if (!state || state->currentTutorialPage != kMatch3NumberPage) {
    ScreenLayeredLevelMiniGame::ShowTutorialPageText();
    return;
  }
  const Match3Param* p = GetCurrentGameParam();
  const INT number = p ? p->page40Number : 0;
  // The single argument makes the text go through the popup's formatting; without a param the
  // number shown is 0.
  MiniGameShowTutorialText(m_pWorldData, kMatch3NumberPage + kMatch3PageEntryOffset, &number, 1);
}
