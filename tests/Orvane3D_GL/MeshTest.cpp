// The OpenGL meshes and index arrays: the converted vertex storage, display lists and client
// arrays, the cull modes, the range checks that skip a group, and the states of the render options.
#include <gtest/gtest.h>

#include <cstring>

#include "C3DObjectIndexGL.h"
#include "GlWorld.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

constexpr DWORD kScreenKind = 0x8010;
constexpr DWORD kScreenObjectColor = 0x28010;
constexpr DWORD kDepth = 0x8000;
constexpr DWORD kClear = 0xFF000000;

// Reaches the draw result that the OpenGL meshes keep. A null object or one of another class gives
// null, so the tests check the mesh itself first.
C3DObjectPrivateGL* GL(C3DObject* object) { return dynamic_cast<C3DObjectPrivateGL*>(object); }

// Dereferences the object before the cast, so the mesh must not be null.
C3DObjectIndexGL* IndexOf(C3DObject* object) { return dynamic_cast<C3DObjectIndexGL*>(object->GetObjectIndex()); }

// GoogleTest builds a new fixture for each test, so every test gets its own world, window and
// renderer, and no state carries over from one test to the next. The window has the default 128 x
// 96 pixels, which the coordinates in the tests count on.
class GlMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running; without a loaded world the renderer
    // would be null in ClearTo.
    ASSERT_EQ(w.loadResult, RESULT_OK);
    w.ClearTo(kClear);
  }
  // The colour in the middle of the window after clearing and drawing the mesh.
  DWORD Drawn(C3DObject* mesh, int x = 64, int y = 48) {
    w.ClearTo(kClear);
    mesh->Render();
    // The alpha is masked off, so the clear colour 0xFF000000 reads as 0, and 0 means that nothing
    // was drawn at that pixel.
    return w.Pixel(x, y) & 0xFFFFFF;
  }
  // A committed screen mesh of two groups: group 0 fills the left half in the first colour, group 1
  // the right half in the second; the draw passes name the groups given.
  C3DObject* Halves(DWORD left, DWORD right, INT firstPass = 0, INT secondPass = 1) {
    C3DObject* mesh = w.renderer->CreateObject(kScreenKind, kDepth);
    // On failure the result is null or a mesh without storage; it is not locked then, as there is
    // nothing to fill.
    if (!mesh || mesh->Create(2, 8, 8) < 0) return mesh;
    mesh->Lock();
    const DWORD colors[2] = {left, right};
    const INT passes[2] = {firstPass, secondPass};
    for (UINT g = 0; g < 2; ++g) {
      // Group 1 starts at x = 64 and takes vertices and indices 4 to 7, so the two halves share
      // neither vertices nor indices.
      float x = 64.0f * g;
      mesh->SetVertex(4 * g + 0, x, 0, 0, colors[g], 0, 0, 0, 0, 0, 0);
      mesh->SetVertex(4 * g + 1, x + 64, 0, 0, colors[g], 0, 0, 0, 0, 0, 0);
      mesh->SetVertex(4 * g + 2, x, 96, 0, colors[g], 0, 0, 0, 0, 0, 0);
      mesh->SetVertex(4 * g + 3, x + 64, 96, 0, colors[g], 0, 0, 0, 0, 0, 0);
      mesh->FillIndexRange(4 * g, 4);
      // The last argument does not describe group g itself: it is the group that pass g draws.
      // With passes 1 and 0, pass 0 draws group 1 and pass 1 draws group 0.
      mesh->SetGroup(g, 4 * g, 4, 4 * g, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, passes[g]);
    }
    mesh->Unlock(1);
    return mesh;
  }
  GlWorld w;
};

}  // namespace

TEST_F(GlMesh, VerticesAreStoredConvertedAndReadBackUnchanged) {
  struct Kind {
    DWORD flags;
    BYTE stride;
    int colorOffset;
    int texOffset;
    int tex2Offset;
    int specularOffset;
  };
  // Offsets are in bytes from the start of a vertex, and -1 marks a part the kind lacks. Kind 0x8
  // has its colour at 12 and ends after those four bytes, hence the stride of 16; kind 0x4 adds a
  // second coordinate pair at 40 to the 40 bytes of kind 0x2.
  const Kind kinds[] = {{0x2, 40, 24, 32, -1, 28}, {0x4, 48, 24, 32, 40, 28}, {0x8, 16, 12, -1, -1, -1},
                        {0x10, 24, 12, 16, -1, -1}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.flags);
    C3DObject* mesh = w.renderer->CreateObject(k.flags, 0);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->Create(1, 2, 2), RESULT_OK);
    mesh->Lock();
    // Vertex 0 is written in one call and vertex 1 through the single setters below, so both ways
    // of writing must convert alike.
    mesh->SetVertex(0, 1, 2, 3, 0x11223344, 0.25f, 0.25f, 0, 0, 1, 0xAABBCCDD);
    mesh->SetVertexColor(1, 0x11223344);
    mesh->SetTexCoord(1, 0.5f, 0.125f);
    BYTE stride = 0;
    const BYTE* bytes = static_cast<const BYTE*>(mesh->GetVertexBuffer(&stride));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(stride, k.stride);
    // The colour 0x11223344 has alpha 0x11 and red 0x22; the array lists the bytes in the order
    // OpenGL reads them, with alpha last.
    const BYTE rgba[4] = {0x22, 0x33, 0x44, 0x11};
    EXPECT_EQ(std::memcmp(bytes + k.colorOffset, rgba, 4), 0) << "R, G, B, A in memory";
    // One stride further on lies the colour of vertex 1, the one set by SetVertexColor.
    EXPECT_EQ(std::memcmp(bytes + stride + k.colorOffset, rgba, 4), 0);
    EXPECT_EQ(mesh->GetVertexColor(0), 0x11223344u);
    EXPECT_EQ(mesh->GetVertexColor(1), 0x11223344u);
    // The 9s are markers: a kind without coordinates has to overwrite them with zeros here, while
    // GetVertex further down has to leave them as they are.
    Vector2 t = {9, 9};
    mesh->GetTexCoord(&t, 0);
    if (k.texOffset >= 0) {
      float stored[2];
      std::memcpy(stored, bytes + k.texOffset, sizeof stored);
      EXPECT_FLOAT_EQ(stored[0], 0.25f);
      EXPECT_FLOAT_EQ(stored[1], 0.75f) << "v kept as 1 - v";
      EXPECT_FLOAT_EQ(t.x, 0.25f);
      EXPECT_FLOAT_EQ(t.y, 0.25f);
      mesh->GetTexCoord(&t, 1);
      // The flip is undone on reading: 0.125 set through SetTexCoord comes back as 0.125, just as
      // 0.25 does for vertex 0, although that one lies in memory as 0.75.
      EXPECT_FLOAT_EQ(t.y, 0.125f);
    } else {
      EXPECT_EQ(t.x, 0.0f);
      EXPECT_EQ(t.y, 0.0f) << "a kind without coordinates reads zeros";
    }
    if (k.tex2Offset >= 0) {
      float stored[2];
      std::memcpy(stored, bytes + k.tex2Offset, sizeof stored);
      EXPECT_FLOAT_EQ(stored[1], 0.75f) << "SetVertex writes both sets";
      // Until now both sets of vertex 0 were equal. Changing the second alone shows that the two
      // are stored apart.
      mesh->SetTexCoord2(0, 0.5f, 0.5f);
      mesh->GetTexCoord(&t, 0);
      EXPECT_FLOAT_EQ(t.y, 0.25f) << "the first set stays";
      mesh->GetTexCoord2(&t, 0);
      EXPECT_FLOAT_EQ(t.x, 0.5f);
      EXPECT_FLOAT_EQ(t.y, 0.5f);
    }
    if (k.specularOffset >= 0) {
      DWORD specular;
      std::memcpy(&specular, bytes + k.specularOffset, 4);
      // Compared as a whole DWORD: unlike the vertex colour, this one is not reordered into R, G,
      // B, A bytes.
      EXPECT_EQ(specular, 0xAABBCCDDu) << "the specular colour is kept as given";
      EXPECT_EQ(mesh->GetVertexSpecular(0), 0xAABBCCDDu);
    }
    DWORD color = 0;
    Vector2 coords = {9, 9};
    // Outputs the caller does not want are passed as null and skipped.
    mesh->GetVertex(0, nullptr, &color, &coords, nullptr, nullptr);
    EXPECT_EQ(color, 0x11223344u);
    if (k.texOffset >= 0) {
      EXPECT_FLOAT_EQ(coords.y, 0.25f);
    } else {
      EXPECT_EQ(coords.x, 9.0f) << "outputs the kind lacks are left alone";
    }
    mesh->Unlock(1);
    EXPECT_EQ(w.renderer->DeleteObject(mesh), RESULT_OK);
  }
}

// Needs no world or window, since the count comes from the group record alone.
TEST(GlIndexArray, ElementCountsByPrimitiveType) {
  struct Case {
    INT type;
    INT primitives;
    int64_t elements;
  };
  // Strips and fans need two elements more than primitives, a line strip one more, lists three or
  // two for each primitive, points one. A strip of 0 primitives therefore still counts 2. An
  // unknown type or a negative count gives -1, as the null record below does.
  const Case cases[] = {{PRIMITIVE_TRIANGLE_STRIP, 2, 4}, {PRIMITIVE_TRIANGLE_LIST, 2, 6},
                        {PRIMITIVE_TRIANGLE_FAN, 4, 6},   {PRIMITIVE_LINE_LIST, 3, 6},
                        {PRIMITIVE_LINE_STRIP, 4, 5},     {PRIMITIVE_POINT_LIST, 7, 7},
                        {PRIMITIVE_TRIANGLE_STRIP, 0, 2}, {6, 1, -1},
                        {-1, 1, -1},                      {PRIMITIVE_TRIANGLE_LIST, -1, -1}};
  for (const Case& c : cases) {
    GroupRecord r = {};
    r.primitiveType = c.type;
    r.primitiveCount = c.primitives;
    EXPECT_EQ(C3DObjectIndexGL::ElementCount(&r), c.elements) << c.type << " " << c.primitives;
  }
  EXPECT_EQ(C3DObjectIndexGL::ElementCount(nullptr), -1);
}

TEST_F(GlMesh, AScreenQuadDrawsItsColourFromItsDisplayList) {
  C3DObject* quad = MakeScreenQuad(w.renderer, kScreenKind, kDepth, {32, 24, 96, 72}, 0xFF40C080);
  ASSERT_NE(quad, nullptr);
  C3DObjectIndexGL* index = IndexOf(quad);
  ASSERT_NE(index, nullptr);
  EXPECT_NE(index->GetList(0), 0u);
  // A nonzero number alone could be stale, so OpenGL is asked whether the list exists.
  EXPECT_TRUE(glIsList(index->GetList(0)));
  EXPECT_EQ(Drawn(quad), 0x40C080u);
  EXPECT_EQ(GL(quad)->GetLastDrawResult(), RESULT_OK);
  // The quad covers x from 32 to 96 and y from 24 to 72. The samples lie just inside one corner
  // and just outside two, so a shifted or vertically flipped quad would show.
  EXPECT_EQ(w.Pixel(33, 25) & 0xFFFFFF, 0x40C080u) << "inside the top left corner";
  EXPECT_EQ(w.Pixel(30, 22) & 0xFFFFFF, 0u) << "outside";
  EXPECT_EQ(w.Pixel(97, 74) & 0xFFFFFF, 0u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(w.renderer->DeleteObject(quad), RESULT_OK);
}

TEST_F(GlMesh, AnObjectColourMeshDrawsWithoutAListInTheMeshColour) {
  // The vertices are grey on purpose: if the colour array were still in use, the quad would come
  // out as 0x808080 instead of the mesh colour.
  C3DObject* quad = MakeScreenQuad(w.renderer, kScreenObjectColor, kDepth | 0x20000, {0, 0, 128, 96}, 0xFF808080);
  ASSERT_NE(quad, nullptr);
  EXPECT_TRUE(quad->GetKindFlags() & kObjectColorInUse);
  EXPECT_EQ(IndexOf(quad)->GetList(0), 0u) << "never a display list";
  // The colour array is off: the mesh colour stands for every vertex colour.
  quad->SetColor(0xFFFF0000);
  EXPECT_EQ(Drawn(quad), 0xFF0000u);
  quad->SetColor(0xFF00FF00);
  EXPECT_EQ(Drawn(quad), 0x00FF00u) << "the colour of each draw";
  EXPECT_EQ(GL(quad)->GetLastDrawResult(), RESULT_OK);
  EXPECT_EQ(w.renderer->DeleteObject(quad), RESULT_OK);

  // The same kind without option 0x20000: the kind loses its bit on creation, gets a list again
  // and draws in the grey of its vertices.
  C3DObject* plain = MakeScreenQuad(w.renderer, kScreenObjectColor, kDepth, {0, 0, 128, 96}, 0xFF808080);
  EXPECT_FALSE(plain->GetKindFlags() & kObjectColorInUse) << "the kind bit follows the render option";
  EXPECT_NE(IndexOf(plain)->GetList(0), 0u);
  EXPECT_EQ(Drawn(plain), 0x808080u);
  EXPECT_EQ(w.renderer->DeleteObject(plain), RESULT_OK);
}

TEST_F(GlMesh, ARunOfObjectColourQuadsInOneFrameDrawsEachInItsOwnColour) {
  // Small groups in the mesh colour go vertex by vertex, which the driver may gather into one
  // draw: each quad of the run keeps its own colour.
  const DWORD colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  std::vector<C3DObject*> quads;
  for (int i = 0; i < 3; ++i) {
    // The quads start at x = 8, 48 and 88 and are 32 wide, so a gap of 8 pixels stays between
    // them. The sample at x = 44 lies in the gap from 40 to 48.
    const float x = float(8 + 40 * i);
    quads.push_back(MakeScreenQuad(w.renderer, kScreenObjectColor, kDepth | 0x20000, {x, 16, x + 32, 80}, 0xFF808080));
    ASSERT_NE(quads.back(), nullptr);
    quads.back()->SetColor(colours[i]);
  }
  // Cleared once for the whole run, not through Drawn, which would wipe the earlier quads before
  // each new one.
  w.renderer->ClearAll();
  for (C3DObject* quad : quads) {
    quad->Render();
    EXPECT_EQ(GL(quad)->GetLastDrawResult(), RESULT_OK);
  }
  EXPECT_EQ(w.Pixel(20, 48) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(w.Pixel(60, 48) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(w.Pixel(100, 48) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(w.Pixel(44, 48) & 0xFFFFFF, 0u) << "between two of them";
  EXPECT_EQ(w.Pixel(60, 90) & 0xFFFFFF, 0u) << "below them";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  for (C3DObject* quad : quads) EXPECT_EQ(w.renderer->DeleteObject(quad), RESULT_OK);
}

TEST_F(GlMesh, AlphaOptionBlendsTheVertexAlpha) {
  // Set directly, without a clear; the ClearAll calls below pick it up, so both quads are drawn
  // over blue.
  w.data->clearColor = 0xFF0000FF;
  // Option 0x400 sets the mesh's states before each draw, not only when it is committed.
  C3DObject* blended = MakeScreenQuad(w.renderer, kScreenKind, kDepth | 0x408, {0, 0, 128, 96}, 0x80FF0000);
  // The same half-transparent red without option 0x8. It is drawn after the blended quad, so it
  // also has to switch blending off again.
  C3DObject* opaque = MakeScreenQuad(w.renderer, kScreenKind, kDepth | 0x400, {0, 0, 128, 96}, 0x80FF0000);
  ASSERT_NE(blended, nullptr);
  ASSERT_NE(opaque, nullptr);
  w.renderer->ClearAll();
  blended->Render();
  // Alpha 0x80 is 128 of 255: red becomes 255 * 128 / 255 = 128 (0x80) and the blue behind it 255
  // * 127 / 255 = 127 (0x7F). Near allows for the driver's rounding.
  EXPECT_TRUE(Near(w.Pixel(64, 48) & 0xFFFFFF, 0x80007Fu)) << Hex(w.Pixel(64, 48));
  w.renderer->ClearAll();
  opaque->Render();
  EXPECT_EQ(w.Pixel(64, 48) & 0xFFFFFF, 0xFF0000u) << Hex(w.Pixel(64, 48));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  w.renderer->DeleteObject(blended);
  w.renderer->DeleteObject(opaque);
}

TEST_F(GlMesh, CullModes) {
  struct Case {
    INT cull;
    bool clockwiseShown;
    bool counterClockwiseShown;
  };
  // 1 and 3 cull counter-clockwise faces, 2 clockwise ones, every other value neither.
  const Case cases[] = {{0, true, true},  {1, true, false}, {2, false, true}, {3, true, false},
                        {-1, true, true}, {7, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cull);
    // Both windings get the same cull mode, so a mode that swapped its faces would fail on one of
    // them.
    C3DObject* cw = MakeScreenQuad(w.renderer, kScreenKind, kDepth, {0, 0, 128, 96}, 0xFFFFFFFF, c.cull);
    C3DObject* ccw = MakeReversedScreenQuad(w.renderer, kDepth, {0, 0, 128, 96}, 0xFFFFFFFF, c.cull);
    ASSERT_NE(cw, nullptr);
    ASSERT_NE(ccw, nullptr);
    EXPECT_EQ(Drawn(cw) != 0, c.clockwiseShown);
    // Read right after a draw, as the state stays in the context. Modes outside 1 to 3 have to
    // switch culling off, even when the case before left it on.
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE) != 0, c.cull >= 1 && c.cull <= 3);
    EXPECT_EQ(Drawn(ccw) != 0, c.counterClockwiseShown);
    w.renderer->DeleteObject(cw);
    w.renderer->DeleteObject(ccw);
  }
}

TEST_F(GlMesh, GroupsOutsideTheTablesOrArraysAreSkipped) {
  enum Scope {
    kEveryDraw,       // refused from the list and from the arrays
    kPassOnly,        // the pass's id: a draw of group 0 by number still draws
    kArraysOnly,      // the primitive count: a list draws the group's indices whatever it says
  };
  struct Change {
    const char* what;
    INT firstVertex, vertexCount, firstIndex, indexCount, primitiveCount, type, id;
    UINT badIndexAt;
    DWORD badIndexValue;
    Scope scope;
  };
  // A position no row uses: it stands for leaving the indices as they are.
  const UINT kNone = ~0u;
  // Each row spoils one thing in a sound quad of four vertices, four indices and one group. Four
  // indices from 2 on would end at 6, past the four there are, and so would four vertices from 2
  // on. Five primitives need more than four elements in any primitive type.
  const Change changes[] = {
      {"group id beyond the table", 0, 4, 0, 4, 2, 0, 5, kNone, 0, kPassOnly},
      {"negative group id", 0, 4, 0, 4, 2, 0, -2, kNone, 0, kPassOnly},
      {"unknown primitive type", 0, 4, 0, 4, 2, 9, 0, kNone, 0, kEveryDraw},
      {"indices past the array", 0, 4, 2, 4, 2, 0, 0, kNone, 0, kEveryDraw},
      {"negative first index", 0, 4, -1, 4, 2, 0, 0, kNone, 0, kEveryDraw},
      {"negative first vertex", -1, 4, 0, 4, 2, 0, 0, kNone, 0, kEveryDraw},
      {"vertex range past the mesh", 2, 4, 0, 4, 2, 0, 0, kNone, 0, kEveryDraw},
      {"an index naming no vertex", 0, 4, 0, 4, 2, 0, 0, 2, 100, kEveryDraw},
      {"primitives past the array", 0, 4, 0, 4, 5, 0, 0, kNone, 0, kArraysOnly},
      {"negative primitive count", 0, 4, 0, 4, -3, 0, 0, kNone, 0, kArraysOnly},
  };
  struct Path {
    DWORD kind;
    DWORD options;
    bool lists;
  };
  // Every change runs twice, once on a mesh that compiles lists and once on one that draws in the
  // mesh colour from its arrays, because the two do not refuse the same things.
  const Path paths[] = {{kScreenKind, kDepth, true}, {kScreenObjectColor, kDepth | 0x20000, false}};
  for (const Path& path : paths) {
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(c.what) + (path.lists ? " (display list)" : " (arrays)"));
      C3DObject* quad = MakeScreenQuad(w.renderer, path.kind, path.options, {0, 0, 128, 96}, 0xFFFFFFFF);
      ASSERT_NE(quad, nullptr);
      quad->Lock();
      // Overwrites the group MakeScreenQuad has set up. The lists are built again by the commit
      // below, so the checks on the record happen there as well as on drawing.
      quad->SetGroup(0, c.firstVertex, c.vertexCount, c.firstIndex, c.indexCount, c.primitiveCount, c.type, 0, c.id);
      if (c.badIndexAt != kNone) quad->SetIndex(c.badIndexAt, c.badIndexValue);
      quad->Unlock(1);
      // The one case that still draws through a pass is a wrong primitive count on a mesh with a
      // list, because the list goes by the number of indices.
      bool drawn = path.lists && c.scope == kArraysOnly;
      EXPECT_EQ(IndexOf(quad)->GetList(0) != 0, drawn) << "a list only for what it can draw";
      EXPECT_EQ(Drawn(quad) != 0, drawn);
      EXPECT_EQ(GL(quad)->GetLastDrawResult(), drawn ? RESULT_OK : RESULT_FAIL);
      // The raw variant has to reach the same verdict as Render.
      quad->RenderRaw();
      EXPECT_EQ(GL(quad)->GetLastDrawResult(), drawn ? RESULT_OK : RESULT_FAIL);
      w.ClearTo(kClear);
      // Names group 0 directly and so goes past the pass table: a wrong id leaves the mesh without
      // a list, yet this call still draws the group.
      quad->DrawPrimitives(0, 0, 0, 0, 0);
      bool byNumber = drawn || c.scope == kPassOnly;
      EXPECT_EQ(GL(quad)->GetLastDrawResult(), byNumber ? RESULT_OK : RESULT_FAIL);
      EXPECT_EQ(w.Pixel(64, 48) != kClear, byNumber);
      // A refused group must not have reached OpenGL with bad arguments, which would leave an
      // error behind.
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
      w.renderer->DeleteObject(quad);
    }
  }
}

TEST_F(GlMesh, ABrokenGroupDoesNotStopTheOthers) {
  C3DObject* mesh = Halves(0xFF00FF00, 0xFF00FF00);
  ASSERT_NE(mesh, nullptr);
  mesh->Lock();
  // Index 5 belongs to group 1, which uses indices 4 to 7, and 60000 names none of the eight
  // vertices.
  mesh->SetIndex(5, 60000);
  mesh->Unlock(1);
  EXPECT_NE(IndexOf(mesh)->GetList(0), 0u);
  EXPECT_EQ(IndexOf(mesh)->GetList(1), 0u);
  EXPECT_EQ(Drawn(mesh, 32, 48), 0x00FF00u);
  // Reads the frame Drawn has just left: the right half stayed black.
  EXPECT_EQ(w.Pixel(96, 48) & 0xFFFFFF, 0u);
  // The draw counts as failed although group 0 reached the screen, so this result does not tell
  // whether anything was drawn.
  EXPECT_EQ(GL(mesh)->GetLastDrawResult(), RESULT_FAIL);
  w.renderer->DeleteObject(mesh);
}

TEST_F(GlMesh, ListsAreNamedByGroupAndDeletedFromTheirBase) {
  C3DObject* mesh = w.renderer->CreateObject(kScreenKind, kDepth);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->Create(3, 12, 12), RESULT_OK);
  mesh->Lock();
  // The positions do not matter here, since the test compiles the lists but draws nothing.
  for (UINT i = 0; i < 12; ++i) mesh->SetVertex(i, float(i), float(i % 4), 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
  for (UINT g = 0; g < 3; ++g) mesh->FillIndexRange(4 * g, 4);
  // Pass 0 draws group 1, passes 1 and 2 group 2: group 0 is never drawn and gets no list.
  const INT ids[3] = {1, 2, 2};
  for (UINT g = 0; g < 3; ++g) mesh->SetGroup(g, 4 * g, 4, 4 * g, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, ids[g]);
  mesh->Unlock(1);
  C3DObjectIndexGL* index = IndexOf(mesh);
  ASSERT_NE(index, nullptr);
  // Group 1 has the lowest list in use, so the base is this number minus one. Group 2 is named by
  // two passes but has one list.
  UINT first = index->GetList(1);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(index->GetList(0), 0u);
  EXPECT_EQ(index->GetList(2), first + 1) << "group g's list is base + g";
  EXPECT_TRUE(glIsList(first));
  EXPECT_TRUE(glIsList(first + 1));
  EXPECT_TRUE(glIsList(first - 1)) << "the base itself, reserved for group 0";
  EXPECT_EQ(w.renderer->DeleteObject(mesh), RESULT_OK);
  // Deleting the mesh has to free the whole range, including the number of group 0, which GetList
  // reported as 0.
  EXPECT_FALSE(glIsList(first - 1));
  EXPECT_FALSE(glIsList(first));
  EXPECT_FALSE(glIsList(first + 1));
}

TEST_F(GlMesh, CommittingAgainReplacesTheLists) {
  C3DObject* quad = MakeScreenQuad(w.renderer, kScreenKind, kDepth, {0, 0, 128, 96}, 0xFFFF0000);
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(Drawn(quad), 0xFF0000u);
  quad->Lock();
  for (UINT i = 0; i < 4; ++i) quad->SetVertexColor(i, 0xFF0000FF);
  // Drawn while the mesh is still locked: the vertices are blue already, but the compiled list
  // holds the red ones until the commit.
  EXPECT_EQ(Drawn(quad), 0xFF0000u) << "the list keeps what was committed";
  quad->Unlock(1);
  EXPECT_EQ(Drawn(quad), 0x0000FFu);
  UINT list = IndexOf(quad)->GetList(0);
  quad->Lock();
  quad->Unlock(0);
  EXPECT_EQ(IndexOf(quad)->GetList(0), list) << "an unlock without commit compiles nothing";
  w.renderer->DeleteObject(quad);
}

TEST_F(GlMesh, RenderGroupDrawsTheGroupItsPassNames) {
  C3DObject* mesh = Halves(0xFFFF0000, 0xFF00FF00, 1, 0);
  ASSERT_NE(mesh, nullptr);
  w.ClearTo(kClear);
  // The argument is a pass, not a group: pass 0 names group 1, the green right half.
  mesh->RenderGroup(0);
  EXPECT_EQ(w.Pixel(32, 48) & 0xFFFFFF, 0u);
  EXPECT_EQ(w.Pixel(96, 48) & 0xFFFFFF, 0x00FF00u);
  w.ClearTo(kClear);
  mesh->RenderGroupRaw(1);
  EXPECT_EQ(w.Pixel(32, 48) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(w.Pixel(96, 48) & 0xFFFFFF, 0u);
  // A mesh of two groups has passes 0 and 1, so 2 is refused.
  mesh->RenderGroup(2);
  EXPECT_EQ(GL(mesh)->GetLastDrawResult(), RESULT_FAIL) << "no such pass";
  w.renderer->DeleteObject(mesh);
}

TEST_F(GlMesh, DrawPrimitivesDrawsTheWholeGroupWhateverItsOtherArguments) {
  for (DWORD kind : {kScreenKind, kScreenObjectColor}) {
    C3DObject* quad = MakeScreenQuad(w.renderer, kind, kDepth, {0, 0, 128, 96}, 0xFFFFFFFF);
    ASSERT_NE(quad, nullptr);
    w.ClearTo(kClear);
    quad->BeginGroup(0);
    // Only the group number counts. If the start of 99, the single primitive or the point type
    // were obeyed, the quad would not be filled.
    quad->DrawPrimitives(0, 99, 1, PRIMITIVE_POINT_LIST, 5);
    quad->EndGroup(0);
    EXPECT_EQ(GL(quad)->GetLastDrawResult(), RESULT_OK);
    // The two samples lie in different triangles of the strip, one on each side of the diagonal
    // from top right to bottom left, so drawing just one triangle would fail.
    EXPECT_EQ(w.Pixel(10, 80) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(w.Pixel(120, 10) & 0xFFFFFF, 0xFFFFFFu);
    w.ClearTo(kClear);
    quad->BeginGroup(0);
    quad->DrawGroup(0);
    quad->EndGroup(0);
    EXPECT_EQ(w.Pixel(64, 48) & 0xFFFFFF, 0xFFFFFFu);
    // The mesh has one group, so group 3 does not exist.
    quad->DrawPrimitives(3, 0, 2, 0, 0);
    EXPECT_EQ(GL(quad)->GetLastDrawResult(), RESULT_FAIL);
    w.renderer->DeleteObject(quad);
  }
  GLint depth = 0;
  // The modelview stack starts at depth 1; more than that after both kinds and the refused draws
  // would mean a matrix was left behind.
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1) << "every push is popped";
}

TEST_F(GlMesh, RenderOptionsSetTheirStates) {
  struct Case {
    DWORD options;
    bool fog, blend, colorMaterial, light0, lighting, depthTest;
    GLint depthFunc;
    GLboolean depthMask;
    GLint polygon;
  };
  // Option 0x8000 tests the depth and 0x10000 writes it. OpenGL writes depth only while the test
  // is enabled, so 0x10000 alone turns the test on with GL_ALWAYS. Option 0x8 brings the alpha
  // test along with blending.
  const Case cases[] = {
      {0x0, false, false, false, false, false, false, GL_NEVER, GL_TRUE, GL_FILL},
      {0x4, true, false, false, false, false, false, GL_NEVER, GL_TRUE, GL_FILL},
      {0x8, false, true, false, false, false, false, GL_NEVER, GL_TRUE, GL_FILL},
      {0x20, false, false, true, false, false, false, GL_NEVER, GL_TRUE, GL_FILL},
      {0x3, false, false, false, true, true, false, GL_NEVER, GL_TRUE, GL_FILL},
      {0x8000, false, false, false, false, false, true, GL_LESS, GL_FALSE, GL_FILL},
      {0x18000, false, false, false, false, false, true, GL_LESS, GL_TRUE, GL_FILL},
      {0x10000, false, false, false, false, false, true, GL_ALWAYS, GL_TRUE, GL_FILL},
      {0x4000, false, false, false, false, false, false, GL_NEVER, GL_TRUE, GL_LINE},
  };
  // The world's own switches are on during the loop, so the mesh options alone decide what each
  // case enables.
  w.data->fog.enabledInUse = 1;
  w.data->lights[0].enabledInUse = 1;
  w.data->depthTestInUse = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    C3DObject* mesh = w.renderer->CreateObject(0x2, c.options);
    ASSERT_NE(mesh, nullptr);
    // The mesh was never given vertices: setting the states needs none. They stay in the context
    // after it is deleted, so each case also has to clear what the one before it set.
    EXPECT_EQ(mesh->RecordStates(), RESULT_OK);
    EXPECT_EQ(glIsEnabled(GL_FOG) != 0, c.fog);
    EXPECT_EQ(glIsEnabled(GL_BLEND) != 0, c.blend);
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) != 0, c.blend);
    EXPECT_EQ(glIsEnabled(GL_COLOR_MATERIAL) != 0, c.colorMaterial);
    EXPECT_EQ(glIsEnabled(GL_LIGHT0) != 0, c.light0);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING) != 0, c.lighting);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) != 0, c.depthTest);
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, c.depthFunc);
    // 9 is neither GL_TRUE nor GL_FALSE, so a query that wrote nothing would be noticed.
    GLboolean mask = 9;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, c.depthMask);
    // OpenGL returns two values for this query, front and back, so the array needs room for both.
    GLint polygon[2];
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    EXPECT_EQ(polygon[0], c.polygon);
    w.renderer->DeleteObject(mesh);
  }
  // The world's switches take part.
  w.data->fog.enabledInUse = 0;
  w.data->depthTestInUse = 0;
  w.data->wireframe = 1;
  // Asks for fog (0x4), depth test and depth write (0x18000), but not for lines. The world now
  // refuses fog and depth and demands wireframe, and its word has to win each time.
  C3DObject* mesh = w.renderer->CreateObject(0x2, 0x18004);
  mesh->ApplyStates();
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  GLboolean mask = 9;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  EXPECT_EQ(mask, GL_FALSE);
  GLint polygon[2];
  glGetIntegerv(GL_POLYGON_MODE, polygon);
  EXPECT_EQ(polygon[0], GL_LINE);
  w.renderer->DeleteObject(mesh);
  // Reset so that the sprite checks below run without wireframe.
  w.data->wireframe = 0;

  C3DObject* sprites = w.renderer->CreateObject(0x8, 0);
  sprites->SetPointSize(0.25f);
  sprites->RecordStates();
  EXPECT_TRUE(glIsEnabled(GL_POINT_SPRITE));
  float size = 0;
  glGetFloatv(GL_POINT_SIZE, &size);
  // A size of 0.25 in the mesh becomes 25 pixels here, a factor of 100.
  EXPECT_FLOAT_EQ(size, 25.0f);
  w.renderer->DeleteObject(sprites);
}

TEST_F(GlMesh, WireframeShowsNoTexture) {
  C3DTexture* texture = w.renderer->CreateTexture(0, 0);
  ASSERT_NE(texture, nullptr);
  // Red texels on the green quad: if the texture were applied, the lines could not come out as
  // pure green.
  std::vector<BYTE> red = SolidImage(2, 2, {255, 0, 0});
  ASSERT_EQ(texture->Create(2, 2, 24, red.data(), nullptr), RESULT_OK);
  C3DObject* quad = MakeScreenQuad(w.renderer, kScreenKind, kDepth | 0x800 | 0x4000 | 0x400, {8, 8, 120, 88},
                                   0xFF00FF00);
  ASSERT_NE(quad, nullptr);
  quad->SetTexture(texture, 0, 0);
  w.ClearTo(kClear);
  quad->Render();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(w.Pixel(100, 70) & 0xFFFFFF, 0u) << "inside the lines";
  int edge = 0;
  // Row 48 crosses the left edge near x = 8, the diagonal near x = 64 and the right edge near x =
  // 120. The slanted line may light more than one pixel in a row, so the count has just a lower
  // bound.
  for (int x = 0; x < 128; ++x)
    if ((w.Pixel(x, 48) & 0xFFFFFF) == 0x00FF00u) ++edge;
  EXPECT_GE(edge, 2) << "the left edge and the diagonal, in the vertex colour";
  w.renderer->DeleteObject(quad);
  EXPECT_EQ(w.renderer->DeleteTexture(texture, 1), RESULT_OK);
}

TEST_F(GlMesh, PointSpritesAndSceneMeshesUseTheSceneCamera) {
  C3DObject* sprite = w.renderer->CreateObject(0x8, 0x18000);
  ASSERT_NE(sprite, nullptr);
  ASSERT_EQ(sprite->Create(1, 1, 1), RESULT_OK);
  sprite->Lock();
  // The point lies on the axis of the camera, so it has to land in the middle of the window, where
  // Drawn looks.
  sprite->SetVertex(0, 0, 0, 100, 0xFFFFFF00, 0, 0, 0, 0, 0, 0);
  sprite->FillIndices();
  sprite->SetGroup(0, 0, 1, 0, 1, 1, PRIMITIVE_POINT_LIST, 0, -1);
  sprite->Unlock(1);
  EXPECT_EQ(Drawn(sprite), 0xFFFF00u);
  // The corner stays black, so the sprite has not simply filled the window.
  EXPECT_EQ(w.Pixel(5, 5) & 0xFFFFFF, 0u);

  C3DObject* triangle = w.renderer->CreateObject(0x2, 0x18000);
  ASSERT_NE(triangle, nullptr);
  ASSERT_EQ(triangle->Create(1, 3, 3), RESULT_OK);
  triangle->Lock();
  // The triangle surrounds the axis at z = 100, with its wide side at y = 50 and its tip at y =
  // -50, so it covers the middle pixel.
  triangle->SetVertex(0, -50, 50, 100, 0xFF0000FF, 0, 0, 0, 0, -1, 0);
  triangle->SetVertex(1, 50, 50, 100, 0xFF0000FF, 0, 0, 0, 0, -1, 0);
  triangle->SetVertex(2, 0, -50, 100, 0xFF0000FF, 0, 0, 0, 0, -1, 0);
  triangle->FillIndices();
  triangle->SetGroup(0, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 0, -1);
  triangle->Unlock(1);
  EXPECT_EQ(Drawn(triangle), 0x0000FFu);
  // Moved by its own matrix, out of the view.
  Vector3 away = {0, 0, -500};
  // Moves the vertices from z = 100 to z = -400. Nothing is committed again, so the matrix has to
  // take effect on drawing.
  triangle->SetTranslation(&away);
  EXPECT_EQ(Drawn(triangle), 0u);
  w.renderer->DeleteObject(sprite);
  w.renderer->DeleteObject(triangle);
}

TEST_F(GlMesh, TwoTextureMeshesApplyBothStagesWithTheirOwnCoordinates) {
  C3DTexture* stage0 = w.renderer->CreateTexture(0, 0x8);
  C3DTexture* stage1 = w.renderer->CreateTexture(0, 0x8);
  ASSERT_NE(stage0, nullptr);
  ASSERT_NE(stage1, nullptr);
  // Stage 0 is white, stage 1 red on its left column and green on its right one.
  std::vector<BYTE> white = SolidImage(2, 2, {255, 255, 255});
  // Two rows of red, then green. As both rows are alike, the result does not depend on which way v
  // runs.
  const BYTE halves[] = {255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0};
  ASSERT_EQ(stage0->Create(2, 2, 24, white.data(), nullptr), RESULT_OK);
  ASSERT_EQ(stage1->Create(2, 2, 24, halves, nullptr), RESULT_OK);
  C3DObject* mesh = w.renderer->CreateObject(0x4, 0x8000 | 0x1800);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->Create(1, 4, 4), RESULT_OK);
  mesh->Lock();
  // A quad in the scene filling the view at z = 100; the second set runs the other way round.
  const float corners[4][2] = {{-200, 200}, {200, 200}, {-200, -200}, {200, -200}};
  for (UINT i = 0; i < 4; ++i) {
    // Bit 0 of the corner number selects the right side and bit 1 the bottom: corner 2 gets u = 0
    // and v = 1.
    float u = (i & 1) ? 1.0f : 0.0f;
    float v = (i & 2) ? 1.0f : 0.0f;
    mesh->SetVertex(i, corners[i][0], corners[i][1], 100, 0xFFFFFFFF, u, v, 0, 0, -1, 0);
    // The left corners have u = 0 in the first set and 1 in the second. If stage 1 used the first
    // set, red and green would change sides on the screen.
    mesh->SetTexCoord2(i, 1.0f - u, v);
  }
  mesh->FillIndices();
  mesh->SetGroup(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  mesh->Unlock(1);
  mesh->SetTexture(stage0, 0, 0);
  mesh->SetTexture(stage1, 0, 1);
  w.ClearTo(kClear);
  mesh->Render();
  // White vertices and the white stage 0 leave the colour of stage 1 unchanged, so exact values
  // can be expected. The samples keep away from the middle, where the two columns meet.
  EXPECT_EQ(w.Pixel(10, 48) & 0xFFFFFF, 0x00FF00u) << "left of the screen, right of the second set";
  EXPECT_EQ(w.Pixel(118, 48) & 0xFFFFFF, 0xFF0000u);
  w.renderer->DeleteObject(mesh);
  EXPECT_EQ(w.renderer->DeleteTexture(stage0, 1), RESULT_OK);
  EXPECT_EQ(w.renderer->DeleteTexture(stage1, 1), RESULT_OK);
}
