/*
 * Checks how a mesh is filled from a list of source meshes, either as one merged copy or as a line
 * mesh that shows the sources' normals. The tests build small quads with known numbers, run the
 * call on a target mesh and read back its vertices, indices, groups and textures. Sources are
 * concatenated in list order, so the second quad's data starts at vertex 4, index 6 and group 1.
 * Failure comes in two forms: a bad source list leaves the target alone, while a texture that
 * cannot be loaded returns a failure with the geometry already merged.
 */
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "BuilderFixture.h"
#include "C3DObjectPrivate.h"
#include "C3DTexture.h"

namespace {

// The vertex values are all derived from the vertex number, so a merged vertex shows by its
// numbers which source vertex it came from.
class Merge : public MeshFixture {
 protected:
  // One group of two list triangles over four vertices: vertex i at (i, 10 i, 100 i) + offset,
  // colour 0xFF000000 + i, texture (i / 4, 1 - i / 4), normal (0, 0, 1), specular 0x10 + i.
  TestObject* Quad(DWORD kindFlags, float offset = 0, DWORD renderOptions = 0, INT cull = 1) {
    // The offset is added to x alone: with offset 50, vertex 2 lies at (52, 20, 200). The four
    // points are collinear, so both triangles have zero area, which the flat normal test relies
    // on.
    TestObject* o = Created(kindFlags, 1, 4, 6, renderOptions);
    o->Lock();
    for (UINT i = 0; i < 4; ++i)
      o->SetVertex(i, float(i) + offset, 10.f * i, 100.f * i, 0xFF000000 + i, i / 4.f, 1 - i / 4.f, 0, 0, 1,
                   0x10 + i);
    // The two triangles share the edge between vertices 1 and 2, so six indices cover four
    // vertices.
    const DWORD indices[6] = {0, 1, 2, 2, 1, 3};
    for (UINT k = 0; k < 6; ++k) o->SetIndex(k, indices[k]);
    o->SetGroup(0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, cull, -1);
    o->Unlock(0);
    return o;
  }

  // The name doubles as the pixel bytes, four of them, so it must have at least four characters.
  // Widening goes character by character, which suits plain ASCII names.
  C3DTexture* Texture(const char* name) {
    std::u16string wide(name, name + std::char_traits<char>::length(name));
    return renderer->MakeTextureFromAddress(1, 0x52, name, 4, wide.c_str());
  }
};

}  // namespace

TEST_F(Merge, TwoQuadsGiveEightVerticesTwelveIndicesAndTwoGroupsWithOffsetRanges) {
  C3DObject* sources[2] = {Quad(kObjectVertexLit), Quad(kObjectVertexLit, 50)};
  TestObject* merged = Mesh(kObjectVertexLit);
  // Clearing the log here, after the quads and the target are made, makes the count of one at the
  // end belong to the merge alone.
  renderer->ClearCalls();
  ASSERT_EQ(merged->MergeObjects(sources, 2, nullptr), RESULT_OK);
  EXPECT_EQ(merged->GetVertexCount(), 8u);
  EXPECT_EQ(IndexCountOf(merged), 12u);
  ASSERT_EQ(merged->GetGroupCount(), 2u);
  ExpectGroup(GroupOf(merged, 0), 0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1);
  ExpectGroup(GroupOf(merged, 1), 1, 4, 4, 6, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1);
  // Indices stay local to their group: the second six start at 0 again, and the group's first
  // vertex of 4 says where they apply.
  const INT expected[12] = {0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3};
  for (UINT k = 0; k < 12; ++k) EXPECT_EQ(merged->GetIndex(k), expected[k]) << k;
  // Merged vertex 6 is vertex 2 of the second quad: 2 + 50 = 52 in x, with y = 20 and z = 200.
  ExpectVector(PositionOf(merged, 6), 52, 20, 200);
  EXPECT_EQ(merged->GetVertexColor(6), 0xFF000002u);
  EXPECT_EQ(merged->GetVertexSpecular(6), 0x12u);
  EXPECT_FLOAT_EQ(TexCoordOf(merged, 5).x, 0.25f);
  EXPECT_FLOAT_EQ(TexCoordOf(merged, 5).y, 0.75f);
  ExpectVector(NormalOf(merged, 7), 0, 0, 1);
  EXPECT_EQ(renderer->CountCalls("RecordStates"), 1);
  // Materials are the defaults of a new mesh.
  EXPECT_FLOAT_EQ(merged->GetMaterial(1)[16], 20.0f);
}

// Stored normals are copied unrotated, so a turned source keeps its old normals beside its new
// positions.
TEST_F(Merge, PositionsGoThroughEachSourcesMatrixAndNormalsDoNot) {
  TestObject* moved = Quad(kObjectVertexLit);
  world.data->math->Translate(moved->GetMatrix(), 10, 0, 0);
  TestObject* turned = Quad(kObjectVertexLit);
  world.data->math->RotateY(turned->GetMatrix(), 1.5707964f);
  C3DObject* sources[2] = {moved, turned};
  TestObject* merged = Mesh(kObjectVertexLit);
  ASSERT_EQ(merged->MergeObjects(sources, 2, nullptr), RESULT_OK);
  ExpectVector(PositionOf(merged, 1), 11, 10, 100);
  // A quarter turn about y takes (1, 10, 100) to (100, 10, -1); the normal stays (0, 0, 1).
  ExpectVector(PositionOf(merged, 5), 100, 10, -1, 1e-4f);
  ExpectVector(NormalOf(merged, 5), 0, 0, 1);
}

// The source group starts with cull mode 3, a value none of the flags produces, so a kept mode can
// be told from a forced one. 0x40 wins over the others and gives 0, 0x100 wins over 0x80 and gives
// 2, and 0x80 alone gives 1.
TEST_F(Merge, RenderFlagsOfASourceForceTheCullModeOfItsGroups) {
  struct Case {
    DWORD options;
    INT cull;
  } cases[] = {{0, 3}, {0x40, 0}, {0x40 | 0x100, 0}, {0x100, 2}, {0x100 | 0x80, 2}, {0x80, 1}};
  for (const Case& c : cases) {
    C3DObject* source = Quad(kObjectVertexLit, 0, c.options, 3);
    TestObject* merged = Mesh(kObjectVertexLit);
    ASSERT_EQ(merged->MergeObjects(&source, 1, nullptr), RESULT_OK);
    EXPECT_EQ(GroupOf(merged, 0).cullMode, c.cull) << std::hex << c.options;
  }
}

TEST_F(Merge, AnyVertexKindMergesIntoAnyOtherAndMissingFieldsAreZero) {
  // Vertices 0 to 3 of the result come from the point sprite quad and 4 to 7 from the two-texture
  // quad, so vertex 7 has u = 3 / 4.
  C3DObject* sources[2] = {Quad(kObjectVertexPointSprite), Quad(kObjectVertexTwoTexture)};
  TestObject* merged = Mesh(kObjectVertexLit);
  ASSERT_EQ(merged->MergeObjects(sources, 2, nullptr), RESULT_OK);
  // The point sprite has a position and a colour only.
  ExpectVector(PositionOf(merged, 3), 3, 30, 300);
  EXPECT_EQ(merged->GetVertexColor(3), 0xFF000003u);
  EXPECT_EQ(merged->GetVertexSpecular(3), 0u);
  ExpectVector(NormalOf(merged, 3), 0, 0, 0);
  EXPECT_FLOAT_EQ(TexCoordOf(merged, 3).x, 0);
  EXPECT_FLOAT_EQ(TexCoordOf(merged, 7).x, 0.75f);

  TestObject* screen = Mesh(kObjectVertexScreen);
  ASSERT_EQ(screen->MergeObjects(sources, 2, nullptr), RESULT_OK);
  ExpectVector(PositionOf(screen, 5), 1, 10, 100);
  EXPECT_FLOAT_EQ(TexCoordOf(screen, 5).y, 0.75f);
}

TEST_F(Merge, WithoutPrefixTheTexturesAreSharedOneUsePerGroupAndStage) {
  C3DTexture* a = Texture("a.png");
  C3DTexture* b = Texture("b.png");
  ASSERT_TRUE(a && b);
  TestObject* first = Quad(kObjectVertexLit);
  TestObject* second = Quad(kObjectVertexLit);
  first->SetTexture(a, 0, 0);
  first->SetTexture(b, 0, 1);
  second->SetTexture(a, 0, 0);
  // Making a texture adds no use; the two counted here come from the two SetTexture calls that put
  // it on the quads.
  ASSERT_EQ(a->GetRef(), 2);
  C3DObject* sources[2] = {first, second};
  TestObject* merged = Mesh(kObjectVertexLit);
  ASSERT_EQ(merged->MergeObjects(sources, 2, nullptr), RESULT_OK);
  EXPECT_EQ(merged->GetTexture(0, 0), a);
  EXPECT_EQ(merged->GetTexture(0, 1), b);
  EXPECT_EQ(merged->GetTexture(1, 0), a);
  EXPECT_EQ(merged->GetTexture(1, 1), nullptr);
  // Texture a had two uses and gains one for each merged group, which makes 4. Texture b had one
  // and gains one, for group 0 at stage 1.
  EXPECT_EQ(a->GetRef(), 4);
  EXPECT_EQ(b->GetRef(), 2);
  // Merging again gives the first merge's uses back.
  ASSERT_EQ(merged->MergeObjects(sources, 1, nullptr), RESULT_OK);
  EXPECT_EQ(a->GetRef(), 3);
  EXPECT_EQ(b->GetRef(), 2);
}

TEST_F(Merge, WithPrefixTexturesLoadAgainAndAMissingFileFailsWithTheRestInPlace) {
  TempFolder folder;
  folder.Write("a.png", std::string("pixels"));
  TestObject* first = Quad(kObjectVertexLit);
  TestObject* second = Quad(kObjectVertexLit);
  // Not shareable, so that the load from the file makes a texture of its own.
  ASSERT_EQ(first->MakeOneTextureFromAddress(kTextureRepeatU, 0x52, "a", 1, 0, 0, u"a.png"), RESULT_OK);
  ASSERT_EQ(second->MakeOneTextureFromAddress(0, 0x52, "m", 1, 0, 0, u"missing.png"), RESULT_OK);
  C3DObject* sources[2] = {first, second};
  TestObject* merged = Mesh(kObjectVertexLit);
  // The prefix is joined to the texture's name as it stands, so it has to end with the separator.
  std::u16string prefix = Utf8ToWide((folder.path() + "/").c_str());
  // The second texture is the one that fails, yet the vertices, both groups and the first texture
  // are in the target afterwards. A failure result therefore does not mean an untouched mesh here.
  EXPECT_EQ(merged->MergeObjects(sources, 2, prefix.c_str()), RESULT_FAIL);
  EXPECT_EQ(merged->GetVertexCount(), 8u);
  EXPECT_EQ(merged->GetGroupCount(), 2u);
  C3DTexture* loaded = merged->GetTexture(0, 0);
  ASSERT_NE(loaded, nullptr);
  // The loaded texture is a separate object, but takes its flags and format from the source's
  // texture.
  EXPECT_NE(loaded, first->GetTexture(0, 0));
  EXPECT_EQ(loaded->GetWidth(), 6);  // the file's six bytes, by the test renderer's decoding
  EXPECT_EQ(loaded->GetFlags(), kTextureRepeatU);
  EXPECT_EQ(loaded->GetFormat(), 0x52u);
  EXPECT_EQ(merged->GetTexture(1, 0), nullptr);
}

TEST_F(Merge, APathLongerThanTheBufferIsAFailedTextureNotACutPath) {
  TempFolder folder;
  folder.Write("a.png", std::string("pixels"));
  TestObject* source = Quad(kObjectVertexLit);
  ASSERT_EQ(source->MakeOneTextureFromAddress(0, 0, "a", 1, 0, 0, u"a.png"), RESULT_OK);
  // The prefix with the name is 260 characters: one too many with the terminator.
  std::string longPrefix = folder.path() + "/" + std::string(260 - 5 - folder.path().size() - 1, '.');
  longPrefix.back() = '/';
  std::u16string prefix = Utf8ToWide(longPrefix.c_str());
  C3DObject* sources[1] = {source};
  TestObject* merged = Mesh(kObjectVertexLit);
  EXPECT_EQ(merged->MergeObjects(sources, 1, prefix.c_str()), RESULT_FAIL);
  EXPECT_EQ(merged->GetTexture(0, 0), nullptr);
  EXPECT_EQ(merged->GetVertexCount(), 4u);
}

TEST_F(Merge, BadSourceListsAreRefusedAndLeaveTheMeshAlone) {
  TestObject* merged = Quad(kObjectVertexLit);
  // The bad entry stands last in both lists, so the whole list has to be checked before the target
  // is changed.
  C3DObject* self[2] = {Quad(kObjectVertexLit), merged};
  C3DObject* holes[2] = {Quad(kObjectVertexLit), nullptr};
  EXPECT_EQ(merged->MergeObjects(self, 2, nullptr), RESULT_FAIL);
  EXPECT_EQ(merged->MergeObjects(holes, 2, nullptr), RESULT_FAIL);
  // A null list is refused because the count is 1; with a count of 0 it is accepted.
  EXPECT_EQ(merged->MergeObjects(nullptr, 1, nullptr), RESULT_FAIL);
  EXPECT_EQ(merged->CreateNormalsLines(self, 2, 1, 0), RESULT_FAIL);
  EXPECT_EQ(merged->CreateNormalsLines(holes, 2, 1, 0), RESULT_FAIL);
  EXPECT_EQ(merged->GetVertexCount(), 4u);
  EXPECT_EQ(merged->GetGroupCount(), 1u);
  ExpectVector(PositionOf(merged, 3), 3, 30, 300);
}

TEST_F(Merge, AnEmptySourceListGivesAnEmptyMesh) {
  // The target starts as a full quad, so the zero counts show that its old contents were dropped.
  TestObject* merged = Quad(kObjectVertexLit);
  ASSERT_EQ(merged->MergeObjects(nullptr, 0, nullptr), RESULT_OK);
  EXPECT_EQ(merged->GetVertexCount(), 0u);
  EXPECT_EQ(merged->GetGroupCount(), 0u);
  EXPECT_EQ(IndexCountOf(merged), 0u);
}

TEST_F(Merge, ASourcesPendingNormalRequestRunsAndTheTargetsOwnIsDropped) {
  TestObject* source = Quad(kObjectVertexLit);
  // SetWords replaces both words, so the current flags are read and passed back to keep the vertex
  // kind.
  source->SetWords(source->GetKindFlags() | kObjectFlatNormals, source->GetRenderOptions());
  TestObject* merged = Mesh(kObjectVertexLit);
  // The target's request must go, since its normals are to be the ones copied from the sources.
  merged->SetWords(merged->GetKindFlags() | kObjectSmoothNormals, 0);
  C3DObject* sources[1] = {source};
  ASSERT_EQ(merged->MergeObjects(sources, 1, nullptr), RESULT_OK);
  EXPECT_FALSE(source->GetKindFlags() & kObjectFlatNormals);
  EXPECT_FALSE(merged->GetKindFlags() & (kObjectSmoothNormals | kObjectFlatNormals));
  // The quad's faces rebuilt flat: the normal of (0,0,0), (1,10,100), (2,20,200) is degenerate, so
  // vertex 0 keeps the zero vector and the merge copies it as it stands.
  ExpectVector(NormalOf(merged, 0), 0, 0, 0);
}

TEST_F(Merge, NormalLinesOfThreeVerticesAreSixVerticesAndThreeLines) {
  TestObject* source = Created(kObjectVertexLit, 1, 3, 3);
  source->Lock();
  source->SetVertex(0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0);
  source->SetVertex(1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0);
  source->SetVertex(2, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0);
  source->Unlock(0);
  // The matrix turns vertex 1 from (1, 0, 0) to (0, 0, -1) and then lifts it to (0, 5, -1).
  world.data->math->RotateY(source->GetMatrix(), 1.5707964f);
  world.data->math->Translate(source->GetMatrix(), 0, 5, 0);
  C3DObject* sources[1] = {source};
  TestObject* lines = Mesh(kObjectVertexLit);
  // Even vertices are the line starts and odd ones the ends, at start + length x normal. Source
  // vertex 0 lands at (0, 5, 0) with normal (0, 1, 0), so its line ends at (0, 7, 0).
  ASSERT_EQ(lines->CreateNormalsLines(sources, 1, 2.0f, 0xFF00FF00), RESULT_OK);
  EXPECT_EQ(lines->GetVertexCount(), 6u);
  EXPECT_EQ(IndexCountOf(lines), 6u);
  ExpectGroup(GroupOf(lines, 0), 0, 0, 6, 0, 6, 3, PRIMITIVE_LINE_LIST, 0);
  for (UINT k = 0; k < 6; ++k) EXPECT_EQ(lines->GetIndex(k), INT(k));
  // Vertex 1 (1, 0, 0) lands at (0, 5, -1); its line runs along the stored normal (1, 0, 0).
  ExpectVector(PositionOf(lines, 2), 0, 5, -1, 1e-5f);
  ExpectVector(PositionOf(lines, 3), 2, 5, -1, 1e-5f);
  ExpectVector(PositionOf(lines, 1), 0, 7, 0, 1e-5f);
  EXPECT_EQ(lines->GetVertexColor(3), 0xFF00FF00u);
  EXPECT_EQ(lines->GetVertexSpecular(3), 0u);
  ExpectVector(NormalOf(lines, 3), 0, 0, 0);
  EXPECT_FLOAT_EQ(TexCoordOf(lines, 3).x, 0);
}

TEST_F(Merge, NormalLinesOfLengthZeroAndOfSeveralSources) {
  C3DObject* sources[2] = {Quad(kObjectVertexLit), Quad(kObjectVertexTwoTexture, 7)};
  TestObject* lines = Mesh(kObjectVertexLit);
  // Length zero is accepted: the eight source vertices still give eight lines, with both ends at
  // the same point.
  ASSERT_EQ(lines->CreateNormalsLines(sources, 2, 0.0f, 0), RESULT_OK);
  EXPECT_EQ(lines->GetVertexCount(), 16u);
  EXPECT_EQ(GroupOf(lines, 0).primitiveCount, 8);
  for (UINT k = 0; k < 16; k += 2) {
    Vector3 a = PositionOf(lines, k), b = PositionOf(lines, k + 1);
    ExpectVector(b, a.x, a.y, a.z);
  }
  // Line vertices 0 to 7 belong to the first quad, so 8 is the start for vertex 0 of the second,
  // moved by 7 in x.
  ExpectVector(PositionOf(lines, 8), 7, 0, 0);
}
