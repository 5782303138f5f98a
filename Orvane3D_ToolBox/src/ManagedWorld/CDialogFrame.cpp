/*
 * Draws a dialog frame as a grid of textured quads held in one mesh. Create builds the mesh with
 * one group and texture per piece, Layout writes the corner positions for a given size, and Render
 * draws the mesh with the frame's colour and matrix. Create comes first: until then Render does
 * nothing and Layout only computes the rectangle.
 */
#include "CDialogFrame.h"

#include <cmath>

#include "C3DEngine.h"
#include "C3DTexture.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"

namespace {

constexpr DWORD kFrameKindFlags = 0x28010;
constexpr DWORD kFrameRenderOptions = 0x20C29;
constexpr UINT kVerticesPerPiece = 4;
constexpr INT kStrip = 0;
constexpr INT kCullBack = 1;

// Halves go down: -0.5 snaps to -1 and 0.5 to 0, on both sides of the frame.
float Snap(float value) { return std::ceil(value - 0.5f); }

}  // namespace

CDialogFrame::CDialogFrame(WorldData* worldData) : C3DObject(worldData) {
  // Unlike a mesh, the frame is never initialised by the renderer: it places itself from the start.
  UseOwnMatrix();
  Identity();
}

HRESULT CDialogFrame::Init() { return RESULT_OK; }

HRESULT CDialogFrame::Release() {
  if (m_pMesh) {
    C3DEngine* engine = WorldEngine(m_pWorldData);
    if (engine) engine->DeleteObject(m_pMesh);
    m_pMesh = nullptr;
  }
  return RESULT_OK;
}

void CDialogFrame::Render() {
  if (!m_pMesh) return;
  m_pMesh->SetColor(m_color);
  // The mesh goes back to its own placement: the frame's may point into a container.
  Matrix4* before = m_pMesh->GetMatrix();
  m_pMesh->SetMatrixPointer(m_pMatrix);
  m_pMesh->Render();
  m_pMesh->SetMatrixPointer(before);
}

void CDialogFrame::RenderGroup(UINT) {}
// Textures are assigned per piece in Create; these inherited calls are deliberately without
// effect.
void CDialogFrame::SetTextureAll(C3DTexture*, UINT) {}
void CDialogFrame::SetTexture(C3DTexture*, UINT, UINT) {}

HRESULT CDialogFrame::Create(C3DTexture* const textures[kDialogFramePieces]) {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  // Drops an earlier mesh, so Create may be called again.
  Release();
  m_pMesh = engine->CreateObject(kFrameKindFlags, kFrameRenderOptions);
  if (!m_pMesh) return RESULT_FAIL;
  const UINT count = kDialogFramePieces * kVerticesPerPiece;
  if (m_pMesh->Create(kDialogFramePieces, count, count) < 0 || m_pMesh->Lock() < 0) {
    Release();
    return RESULT_FAIL;
  }
  m_pMesh->FillIndices();
  for (UINT g = 0; g < kDialogFramePieces; ++g) {
    // Each piece owns four vertices in a row: piece 2 has 8 to 11. SetQuad counts the same way.
    const INT first = INT(g * kVerticesPerPiece);
    m_pMesh->SetGroup(g, first, kVerticesPerPiece, first, kVerticesPerPiece, 2, kStrip, kCullBack, -1);
    m_pMesh->FillIndexRange(UINT(first), kVerticesPerPiece);
    if (textures) m_pMesh->SetTexture(textures[g], g, 0);
  }
  m_pMesh->Unlock(1);
  return RESULT_OK;
}

// The corners run upper left, upper right, lower left, lower right, the order a strip of two
// triangles needs. The mesh must exist and be locked.
void CDialogFrame::SetQuad(UINT piece, float x0, float y0, float x1, float y1, float u, float v, DWORD color) {
  const UINT i = piece * kVerticesPerPiece;
  m_pMesh->SetVertex(i + 0, x0, y0, 0.0f, color, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  m_pMesh->SetVertex(i + 1, x1, y0, 0.0f, color, u, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  m_pMesh->SetVertex(i + 2, x0, y1, 0.0f, color, 0.0f, v, 0.0f, 0.0f, 0.0f, 0);
  m_pMesh->SetVertex(i + 3, x1, y1, 0.0f, color, u, v, 0.0f, 0.0f, 0.0f, 0);
}

FrameRect* CDialogFrame::Layout(FrameRect* out, float width, float height, float border, DWORD color, BYTE tile) {
  m_width = width;
  m_height = height;
  // Width 101 gives L = -51 and R = 50, so an odd size keeps its full 101 pixels on whole
  // coordinates.
  const float L = Snap(-width / 2.0f);
  float T = Snap(-height / 2.0f);
  const float R = Snap(width / 2.0f);
  float B = Snap(height / 2.0f);
  const float S = Snap(border);

  float U = 1.0f;
  float V = 1.0f;
  if (tile && m_pMesh) {
    // The repeat follows the upper edge's texture; without one there is nothing to repeat.
    C3DTexture* edge = m_pMesh->GetTexture(FRAME_UPPER, 0);
    if (edge && edge->GetWidth() != 0 && edge->GetHeight() != 0) {
      // Rounds to whole repeats so that no tile is cut at the edge: 100 pixels over a 32 pixel
      // texture is 3.125 and becomes 3.
      U = std::ceil((R - S - (L + S)) / float(edge->GetWidth()) - 0.5f);
      V = std::ceil((B - S - (T + S)) / float(edge->GetHeight()) - 0.5f);
    }
  }

  const bool middleRow = T + S < B - S;
  if (!middleRow) {
    // Lower than two borders: the upper and lower rows meet in the middle.
    const float D = ((T + S) - (B - S)) / 2.0f;
    // Height 20 with border 16 gives D = 6, so T and B move from -10 and 10 to -16 and 16, and
    // both rows meet at 0.
    T -= D;
    B += D;
  }

  if (m_pMesh && m_pMesh->Lock() >= 0) {
    if (middleRow) {
      SetQuad(FRAME_LEFT, L, T + S, L + S, B - S, 1.0f, V, color);
      SetQuad(FRAME_BODY, L + S, T + S, R - S, B - S, U, V, color);
      SetQuad(FRAME_RIGHT, R - S, T + S, R, B - S, 1.0f, V, color);
    } else {
      // Collapses the middle row to a point so that nothing of an earlier layout stays visible.
      // This relies on the left, body and right pieces being numbered directly before the lower
      // left one.
      for (UINT i = FRAME_LEFT * kVerticesPerPiece; i < FRAME_LOWER_LEFT * kVerticesPerPiece; ++i)
        m_pMesh->SetVertex(i, 0.0f, 0.0f, 0.0f, color, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }
    SetQuad(FRAME_UPPER_LEFT, L, T, L + S, T + S, 1.0f, 1.0f, color);
    SetQuad(FRAME_UPPER, L + S, T, R - S, T + S, U, 1.0f, color);
    SetQuad(FRAME_UPPER_RIGHT, R - S, T, R, T + S, 1.0f, 1.0f, color);
    SetQuad(FRAME_LOWER_LEFT, L, B - S, L + S, B, 1.0f, 1.0f, color);
    SetQuad(FRAME_LOWER, L + S, B - S, R - S, B, U, 1.0f, color);
    SetQuad(FRAME_LOWER_RIGHT, R - S, B - S, R, B, 1.0f, 1.0f, color);
    m_pMesh->Unlock(1);
  }

  // The rectangle includes the growth of a low frame, while m_height keeps the requested height.
  if (out) *out = FrameRect{L, T, R, B};
  return out;
}
