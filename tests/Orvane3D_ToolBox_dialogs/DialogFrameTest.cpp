/*
 * Checks the geometry and drawing of a dialog frame built from nine textured quads in one mesh.
 * Create makes the mesh with one group for each piece, Layout then places the vertices, colours
 * and texture coordinates for a given size and border, and Release gives the mesh back. The tests
 * read the vertices back from the mesh to compare them with edges worked out by hand, and count
 * the draw calls when a container object shows the frame.
 */
#include <string>
#include <vector>

#include "C3DContainerObject.h"
#include "C3DObject.h"
#include "CDialogFrame.h"
#include "DialogsFixture.h"

namespace {

// Two opposite corners of a piece: x0, y0 from its first vertex and x1, y1 from its fourth.
struct Span {
  float x0, y0, x1, y1;
};

class Frames : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    // Upper edge 16 texels wide and, on the test renderer, one texel high.
    for (UINT g = 0; g < kDialogFramePieces; ++g) {
      // The other pieces get widths of 4 + g, none of them 16, so a repeat count taken from the
      // wrong texture shows up in the tiling test.
      textures[g] = r->MakeTextureFromAddress(0, 82, block, g == FRAME_UPPER ? 16 : 4 + g,
                                              (u"piece" + std::u16string(1, char16_t(u'0' + g))).c_str());
      ASSERT_NE(textures[g], nullptr);
    }
  }
  // The mesh uses the textures, so the frame lets go of it before they are deleted.
  void TearDown() override {
    frame.Release();
    for (C3DTexture* texture : textures) r->DeleteTexture(texture, 1);
    DialogsTest::TearDown();
  }

  // Each piece owns four vertices in a row, starting at 4 * piece: piece 4 has 16 to 19, and its
  // corners are read from 16 and 19.
  Span PieceSpan(UINT piece) {
    Vector3 a, b;
    frame.GetMesh()->GetPosition(&a, 4 * piece);
    frame.GetMesh()->GetPosition(&b, 4 * piece + 3);
    return Span{a.x, a.y, b.x, b.y};
  }
  // The coordinate at the far corner equals the number of times the texture repeats across the
  // piece: 1 when stretched, 5 for five tiles.
  Vector2 FarTexCoord(UINT piece) {
    Vector2 uv;
    frame.GetMesh()->GetTexCoord(&uv, 4 * piece + 3);
    return uv;
  }

  BYTE block[64] = {};
  C3DTexture* textures[kDialogFramePieces] = {};
  CDialogFrame frame{t.data};
};

void ExpectSpan(const Span& s, float x0, float y0, float x1, float y1, const char* what) {
  EXPECT_FLOAT_EQ(s.x0, x0) << what;
  EXPECT_FLOAT_EQ(s.y0, y0) << what;
  EXPECT_FLOAT_EQ(s.x1, x1) << what;
  EXPECT_FLOAT_EQ(s.y1, y1) << what;
}

TEST_F(Frames, CreateMakesNineStripQuadsWithTheirTextures) {
  ASSERT_EQ(frame.Create(textures), RESULT_OK);
  C3DObject* mesh = frame.GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetGroupCount(), kDialogFramePieces);
  EXPECT_EQ(mesh->GetVertexCount(), 36u);
  for (UINT g = 0; g < kDialogFramePieces; ++g) {
    INT first, count, firstIndex, indexCount, primitives, type, cull, id;
    // The groups lie without gaps: group g starts at vertex and index 4 * g, and its four vertices
    // make a strip of two triangles.
    mesh->GetGroup(g, &first, &count, &firstIndex, &indexCount, &primitives, &type, &cull, &id);
    EXPECT_EQ(first, INT(4 * g));
    EXPECT_EQ(firstIndex, INT(4 * g));
    EXPECT_EQ(primitives, 2);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(cull, 1);
    EXPECT_EQ(mesh->GetTexture(g, 0), textures[g]);
  }
  // The frame itself shows no group: a container object must draw it whole.
  EXPECT_EQ(frame.GetGroupCount(), 0u);
}

TEST_F(Frames, CreateFailsWithoutAMesh) {
  // Makes the renderer fail to set up the mesh object. Create must then report it and leave no
  // mesh behind.
  r->failInit = TestKindBit(TEST_OBJECT);
  EXPECT_EQ(frame.Create(textures), RESULT_FAIL);
  EXPECT_EQ(frame.GetMesh(), nullptr);
}

// Corners keep the border's size at every frame size; edges and body take what is left.
TEST_F(Frames, CornersStayFixedAndEdgesStretchAtEverySize) {
  ASSERT_EQ(frame.Create(textures), RESULT_OK);
  struct Case {
    float width, height, border;
    // The expected outer edges and the border after rounding; the spans of all nine pieces follow
    // from these five.
    float L, T, R, B, S;
  };
  const Case cases[] = {
      {100, 40, 10, -50, -20, 50, 20, 10},
      {101, 40, 10, -51, -20, 50, 20, 10},  // a half goes down on both sides
      {300, 200, 24, -150, -100, 150, 100, 24},
      {57, 33, 9.5f, -29, -17, 28, 16, 9},  // a border of 9.5 counts as 9
      {57, 33, 9.6f, -29, -17, 28, 16, 10},
  };
  for (const Case& c : cases) {
    FrameRect out = {};
    // The frame is centred on the origin and each edge is rounded by itself. A width of 57 gives
    // -28.5 and 28.5, which become -29 and 28, so the full 57 is kept. Layout returns the
    // rectangle it was given.
    EXPECT_EQ(frame.Layout(&out, c.width, c.height, c.border, 0xFF112233, 0), &out);
    EXPECT_FLOAT_EQ(out.left, c.L);
    EXPECT_FLOAT_EQ(out.top, c.T);
    EXPECT_FLOAT_EQ(out.right, c.R);
    EXPECT_FLOAT_EQ(out.bottom, c.B);
    EXPECT_FLOAT_EQ(frame.GetWidth(), c.width);
    EXPECT_FLOAT_EQ(frame.GetHeight(), c.height);
    const float L = c.L, T = c.T, R = c.R, B = c.B, S = c.S;
    ExpectSpan(PieceSpan(FRAME_UPPER_LEFT), L, T, L + S, T + S, "upper left");
    ExpectSpan(PieceSpan(FRAME_UPPER), L + S, T, R - S, T + S, "upper");
    ExpectSpan(PieceSpan(FRAME_UPPER_RIGHT), R - S, T, R, T + S, "upper right");
    ExpectSpan(PieceSpan(FRAME_LEFT), L, T + S, L + S, B - S, "left");
    ExpectSpan(PieceSpan(FRAME_BODY), L + S, T + S, R - S, B - S, "body");
    ExpectSpan(PieceSpan(FRAME_RIGHT), R - S, T + S, R, B - S, "right");
    ExpectSpan(PieceSpan(FRAME_LOWER_LEFT), L, B - S, L + S, B, "lower left");
    ExpectSpan(PieceSpan(FRAME_LOWER), L + S, B - S, R - S, B, "lower");
    ExpectSpan(PieceSpan(FRAME_LOWER_RIGHT), R - S, B - S, R, B, "lower right");
    for (UINT v = 0; v < 36; ++v) EXPECT_EQ(frame.GetMesh()->GetVertexColor(v), 0xFF112233u);
    // Stretched, not tiled: every piece shows its texture once.
    for (UINT g = 0; g < kDialogFramePieces; ++g) {
      EXPECT_FLOAT_EQ(FarTexCoord(g).x, 1.0f);
      EXPECT_FLOAT_EQ(FarTexCoord(g).y, 1.0f);
    }
  }
}

TEST_F(Frames, AFrameLowerThanTwoBordersJoinsItsRows) {
  ASSERT_EQ(frame.Create(textures), RESULT_OK);
  FrameRect out = {};
  // Two borders of 10 need 20, more than the height of 12. The corners keep their size, so the
  // frame grows to 20, from -10 to 10, and the upper and lower rows meet at 0.
  frame.Layout(&out, 100, 12, 10, 0xFFFFFFFF, 0);
  EXPECT_FLOAT_EQ(out.top, -10.0f);
  EXPECT_FLOAT_EQ(out.bottom, 10.0f);
  ExpectSpan(PieceSpan(FRAME_UPPER_LEFT), -50, -10, -40, 0, "upper left");
  ExpectSpan(PieceSpan(FRAME_UPPER), -40, -10, 40, 0, "upper");
  ExpectSpan(PieceSpan(FRAME_LOWER_RIGHT), 40, 0, 50, 10, "lower right");
  // Nothing is drawn in the middle row: its quads collapse onto the origin.
  for (UINT piece : {FRAME_LEFT, FRAME_BODY, FRAME_RIGHT}) {
    ExpectSpan(PieceSpan(piece), 0, 0, 0, 0, "middle row");
    EXPECT_FLOAT_EQ(FarTexCoord(piece).x, 0.0f);
  }
}

TEST_F(Frames, TiledEdgesRepeatTheUpperEdgesTexture) {
  ASSERT_EQ(frame.Create(textures), RESULT_OK);
  FrameRect out;
  // Inner width 80 over a 16-texel edge: 5 repeats; inner height 20 over its 1 texel: 20.
  frame.Layout(&out, 100, 40, 10, 0xFFFFFFFF, 1);
  EXPECT_FLOAT_EQ(FarTexCoord(FRAME_UPPER).x, 5.0f);
  EXPECT_FLOAT_EQ(FarTexCoord(FRAME_UPPER).y, 1.0f);
  EXPECT_FLOAT_EQ(FarTexCoord(FRAME_LOWER).x, 5.0f);
  EXPECT_FLOAT_EQ(FarTexCoord(FRAME_LEFT).x, 1.0f);
  EXPECT_FLOAT_EQ(FarTexCoord(FRAME_LEFT).y, 20.0f);
  EXPECT_FLOAT_EQ(FarTexCoord(FRAME_RIGHT).y, 20.0f);
  // The body repeats by the upper edge's 16 texels too, not by the size of its own texture.
  EXPECT_FLOAT_EQ(FarTexCoord(FRAME_BODY).x, 5.0f);
  EXPECT_FLOAT_EQ(FarTexCoord(FRAME_BODY).y, 20.0f);
  EXPECT_FLOAT_EQ(FarTexCoord(FRAME_UPPER_LEFT).x, 1.0f);
  // 88 / 16 = 5.5: a half repeat rounds down.
  frame.Layout(&out, 108, 40, 10, 0xFFFFFFFF, 1);
  EXPECT_FLOAT_EQ(FarTexCoord(FRAME_UPPER).x, 5.0f);
  frame.Layout(&out, 110, 40, 10, 0xFFFFFFFF, 1);
  // 110 less two borders leaves 90, and 90 / 16 = 5.625 rounds up to 6.
  EXPECT_FLOAT_EQ(FarTexCoord(FRAME_UPPER).x, 6.0f);
}

TEST_F(Frames, AContainerObjectDrawsTheFrameWholeOnly) {
  ASSERT_EQ(frame.Create(textures), RESULT_OK);
  FrameRect out;
  frame.Layout(&out, 100, 40, 10, 0xFFFFFFFF, 0);
  C3DContainerObject* node = r->CreateContainerObject(7, false);
  ASSERT_NE(node, nullptr);
  // The node only refers to the frame, which stays a member of the fixture.
  node->SetObject(&frame);
  const Vector3 at = {300.0f, 200.0f, 0.0f};
  node->SetTranslation(&at);
  node->SetColor(0x80FF0000, false, 0);
  node->UpdateWorld();
  r->ClearCalls();
  node->Render();
  // One render of the mesh covers all nine groups, with one draw call for each.
  EXPECT_EQ(r->CountCalls("Render 9"), 1);
  EXPECT_EQ(r->CountCalls("DrawPrimitives"), 9);
  // The mesh drew in the container's colour at its place, then went back to its own placement.
  EXPECT_EQ(frame.GetMesh()->GetColor(), 0x80FF0000u);
  EXPECT_EQ(frame.GetMesh()->GetMatrix(), frame.GetMesh()->UseOwnMatrix());
  // The node is deleted below while the frame lives on, so the frame must not keep pointing at the
  // node's matrix.
  EXPECT_NE(frame.GetMatrix(), node->GetWorldMatrix());

  // Picking a single group draws nothing, because the frame reports a group count of 0.
  node->SetGroup(0);
  r->ClearCalls();
  node->Render();
  EXPECT_EQ(r->CountCalls("DrawPrimitives"), 0);
  r->DeleteContainer(node);
}

TEST_F(Frames, ReleaseGivesTheMeshBack) {
  ASSERT_EQ(frame.Create(textures), RESULT_OK);
  // Counted before the release, so the check holds however many other objects are alive.
  const int before = r->Live(TEST_OBJECT);
  EXPECT_EQ(frame.Release(), RESULT_OK);
  EXPECT_EQ(r->Live(TEST_OBJECT), before - 1);
  EXPECT_EQ(frame.GetMesh(), nullptr);
  // Laying out or drawing a released frame touches nothing.
  FrameRect out;
  frame.Layout(&out, 10, 10, 2, 0xFFFFFFFF, 1);
  frame.Render();
  // The rectangle is still worked out without a mesh: a width of 10 gives a right edge of 5.
  EXPECT_FLOAT_EQ(out.right, 5.0f);
}

}  // namespace
