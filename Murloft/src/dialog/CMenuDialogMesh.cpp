// The one mesh of 44 quads that draws every picture of the dialog box: a drawn button names its
// quad (its frame), which fixes both its size on screen and the cell of its texture it shows.
#include "C3DObject.h"
#include "CMenuDialog.h"
#include "GameColors.h"

namespace {

struct TextureRect {
  float u0, v0, u1, v1;
};

constexpr TextureRect kWhole = {0.0f, 0.0f, 1.0f, 1.0f};

// Cell k of an atlas of c x c cells, read in row order.
TextureRect Cell(UINT k, UINT c) {
  const float col = float(k % c);
  const float row = float(k / c);
  const float side = float(c);
  return TextureRect{col / side, row / side, (col + 1.0f) / side, (row + 1.0f) / side};
}

void WriteQuad(C3DObject* mesh, UINT quad, float a, float b, const TextureRect& t) {
  const UINT i = 4 * quad;
  mesh->SetVertex(i, -a, -b, 0.0f, kOpaqueWhite, t.u0, t.v0, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetVertex(i + 1, a, -b, 0.0f, kOpaqueWhite, t.u1, t.v0, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetVertex(i + 2, -a, b, 0.0f, kOpaqueWhite, t.u0, t.v1, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetVertex(i + 3, a, b, 0.0f, kOpaqueWhite, t.u1, t.v1, 0.0f, 0.0f, 0.0f, 0);
}

}  // namespace

void CMenuDialog::BuildDialogMesh() {
  C3DObject* mesh = m_pItemsMesh;
  if (!mesh) return;
  const DialogLayout& l = m_layout;
  const float n = l.normalHalf;
  const float s = l.smallHalf;
  const float b = l.bigHalf;
  UINT q = 0;
  WriteQuad(mesh, q++, n, n, kWhole);
  for (UINT k = 0; k < 4; ++k) WriteQuad(mesh, q++, n, n, Cell(k, 2));   // 1-4: navigation, profiles, social
  for (UINT k = 0; k < 16; ++k) WriteQuad(mesh, q++, n, n, Cell(k, 4));  // 5-20: language flags
  for (UINT k = 0; k < 16; ++k) WriteQuad(mesh, q++, b, b, Cell(k, 4));  // 21-36: game buttons
  WriteQuad(mesh, q++, s, s, Cell(10, 4));
  WriteQuad(mesh, q++, s, s, Cell(11, 4));
  WriteQuad(mesh, q++, s, s, Cell(15, 4));
  WriteQuad(mesh, q++, l.collection[0], l.collection[1], kWhole);
  WriteQuad(mesh, q++, l.edition[0], l.edition[1], kWhole);
  WriteQuad(mesh, q++, l.creditsHalf, l.creditsHalf, kWhole);
  WriteQuad(mesh, q++, l.platform[0], l.platform[1], kWhole);
}
