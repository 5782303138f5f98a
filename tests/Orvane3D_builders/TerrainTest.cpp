/*
 * Builds square terrain patches through CreatePrimitive and checks the resulting mesh: grid
 * layout, indices, texture coordinates, border handling, cull mode and normals. Heights come from
 * the world's CRandom sequence, which the tests share with the builder, so a test that compares
 * two patches seeds the sequence again right before each build. The helpers build a patch, number
 * its vertices by column and row, and read its heights back in that same numbering.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BuilderFixture.h"
#include "C3DObjectPrimitives.h"
#include "C3DObjectPrivate.h"
#include "CRandom.h"

namespace {

class Terrain : public MeshFixture {
 protected:
  // Each call makes a new mesh, so patches built earlier in a test stay readable. The result is
  // checked with EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
  TestObject* Patch(TerrainParameters p, DWORD renderOptions = 0) {
    TestObject* o = Mesh(kObjectVertexLit, renderOptions);
    EXPECT_EQ(o->CreatePrimitive(PRIMITIVE_TERRAIN, &p), RESULT_OK);
    return o;
  }
  // Side 12 is fixed, and the trailing 2 and 3 are the texture repeats across the columns and
  // rows.
  static TerrainParameters Parameters(INT cells, BYTE keepBorder, float low = 0, float high = 10) {
    return {12, cells, low, high, keepBorder, 0, 0, 2, 3};
  }
  // Vertices run along a row first, with n + 1 to a row: for n = 3, column 1 of row 2 is 1 + 4 * 2
  // = 9.
  static UINT At(INT n, INT a, INT b) { return UINT(a + (n + 1) * b); }
  // Entry t is the height of vertex t, so At() indexes this vector as well as the mesh.
  static std::vector<float> Heights(C3DObject* o) {
    std::vector<float> h;
    for (UINT i = 0; i < o->GetVertexCount(); ++i) h.push_back(PositionOf(o, i).y);
    return h;
  }
};

}  // namespace

TEST_F(Terrain, OneCellIsFourCornersOfTwoTriangles) {
  TestObject* o = Patch(Parameters(1, 0));
  ASSERT_EQ(o->GetVertexCount(), 4u);
  EXPECT_EQ(IndexCountOf(o), 6u);
  ExpectGroup(GroupOf(o, 0), 0, 0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1);
  // Every vertex is on the border: pinned to 0, the patch is flat and faces up.
  for (UINT i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(PositionOf(o, i).y, 0) << i;
    ExpectVector(NormalOf(o, i), 0, 1, 0);
  }
  const INT indices[6] = {2, 1, 0, 3, 1, 2};
  for (UINT k = 0; k < 6; ++k) EXPECT_EQ(o->GetIndex(k), indices[k]) << k;

  // Kept, the four corners all carry the value written last.
  o = Patch(Parameters(1, 1));
  std::vector<float> h = Heights(o);
  for (float y : h) EXPECT_FLOAT_EQ(y, h[0]);
}

TEST_F(Terrain, GridPositionsTexturesColoursAndMaterial) {
  TestObject* o = Patch(Parameters(3, 0));
  ASSERT_EQ(o->GetVertexCount(), 16u);
  // 3 x 3 cells give 4 * 4 = 16 vertices and 9 * 2 = 18 triangles, hence 54 indices.
  ExpectGroup(GroupOf(o, 0), 0, 0, 16, 0, 54, 18, PRIMITIVE_TRIANGLE_LIST, 1);
  // Side 12 over 3 cells: vertex (1, 2) at x = 4 - 6, z = 8 - 6.
  Vector3 p = PositionOf(o, At(3, 1, 2));
  EXPECT_FLOAT_EQ(p.x, -2);
  EXPECT_FLOAT_EQ(p.z, 2);
  // The first coordinate rises with the column, 2 * 1 / 3; the second falls with the row, 3 * (1 -
  // 2 / 3) = 1, so row 0 holds 3 and the last row 0.
  EXPECT_FLOAT_EQ(TexCoordOf(o, At(3, 1, 2)).x, 2.f / 3);
  EXPECT_FLOAT_EQ(TexCoordOf(o, At(3, 1, 2)).y, 1);
  EXPECT_FLOAT_EQ(TexCoordOf(o, At(3, 0, 0)).x, 0);
  EXPECT_FLOAT_EQ(TexCoordOf(o, At(3, 0, 0)).y, 3);
  EXPECT_FLOAT_EQ(TexCoordOf(o, At(3, 3, 3)).y, 0);
  EXPECT_EQ(o->GetVertexColor(5), 0xFFFFFFFFu);
  EXPECT_EQ(o->GetVertexSpecular(5), 0xFFFFFFFFu);
  // Column 1, row 0: (t(0, 1), t(1, 0), t(0, 0)) and (t(1, 1), t(1, 0), t(0, 1)).
  const INT first[6] = {4, 1, 0, 5, 1, 4};
  for (UINT k = 0; k < 6; ++k) EXPECT_EQ(o->GetIndex(k), first[k]) << k;
  // Column 3, last row, last pair.
  EXPECT_EQ(o->GetIndex(53), INT(At(3, 2, 3)));
  const float* material = o->GetMaterial(0);
  EXPECT_FLOAT_EQ(material[0], 1);
  EXPECT_FLOAT_EQ(material[3], 0);
  EXPECT_FLOAT_EQ(material[16], 20);
  // A smoothed level of 0 is the high height; levels only grow from there (above 50 they fall
  // below the low height).
  for (UINT i = 0; i < 16; ++i) EXPECT_LE(PositionOf(o, i).y, 10) << i;
}

TEST_F(Terrain, KeptBordersMatchTheirOppositesInHeightAndNormal) {
  const INT n = 6;
  CRandom::Seed(world.data, 77);
  TestObject* o = Patch(Parameters(n, 1));
  std::vector<float> h = Heights(o);
  bool hilly = false;
  for (INT k = 0; k <= n; ++k) {
    EXPECT_FLOAT_EQ(h[At(n, 0, k)], h[At(n, n, k)]) << k;
    EXPECT_FLOAT_EQ(h[At(n, k, 0)], h[At(n, k, n)]) << k;
    Vector3 a = NormalOf(o, At(n, 0, k)), b = NormalOf(o, At(n, n, k));
    ExpectVector(a, b.x, b.y, b.z);
    a = NormalOf(o, At(n, k, 0));
    b = NormalOf(o, At(n, k, n));
    ExpectVector(a, b.x, b.y, b.z);
    EXPECT_NEAR(std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), 1, 1e-5f);
    // Guards against an empty pass: on a flat patch every comparison above would hold.
    if (h[At(n, k, 0)] != h[0]) hilly = true;
  }
  EXPECT_TRUE(hilly);
  Vector3 corner = NormalOf(o, At(n, 0, 0));
  for (UINT i : {At(n, n, 0), At(n, 0, n), At(n, n, n)}) ExpectVector(NormalOf(o, i), corner.x, corner.y, corner.z);
}

TEST_F(Terrain, PinnedBorderIsZeroAndTheInsideKeepsItsHills) {
  const INT n = 5;
  CRandom::Seed(world.data, 5);
  std::vector<float> kept = Heights(Patch(Parameters(n, 1)));
  CRandom::Seed(world.data, 5);
  // Only the low byte of the border word counts.
  TestObject* o = Patch(Parameters(n, 0));
  TerrainParameters highByte = Parameters(n, 0);
  // Written straight into the field, since the BYTE argument of Parameters() would cut 0x100 to 0
  // before the builder saw it.
  highByte.keepBorder = 0x100;
  CRandom::Seed(world.data, 5);
  std::vector<float> pinnedHighByte = Heights(Patch(highByte));
  std::vector<float> pinned = Heights(o);
  EXPECT_EQ(pinned, pinnedHighByte);
  for (INT a = 0; a <= n; ++a) {
    for (INT b = 0; b <= n; ++b) {
      UINT t = At(n, a, b);
      bool border = a == 0 || b == 0 || a == n || b == n;
      // Inner heights must equal the kept patch's, so pinning the border may not feed into the
      // smoothing of its neighbours.
      EXPECT_FLOAT_EQ(pinned[t], border ? 0 : kept[t]) << a << " " << b;
    }
  }
}

TEST_F(Terrain, TheSameSeedGivesTheSameTerrainAndTheDrawsMoveTheSequence) {
  CRandom::Seed(world.data, 1234);
  std::vector<float> first = Heights(Patch(Parameters(4, 1)));
  // Must directly follow the build: this is the 26th draw after the seed, compared below with the
  // one after 25 manual draws.
  DWORD after = CRandom::Next(world.data);
  CRandom::Seed(world.data, 1234);
  std::vector<float> second = Heights(Patch(Parameters(4, 1)));
  EXPECT_EQ(first, second);
  // One draw per vertex: 25 of them.
  CRandom::Seed(world.data, 1234);
  for (int k = 0; k < 25; ++k) CRandom::Next(world.data);
  EXPECT_EQ(CRandom::Next(world.data), after);
}

TEST_F(Terrain, EqualLowAndHighGiveAFlatPatch) {
  // The border is kept because a pinned one would be 0 instead of 3.5.
  std::vector<float> h = Heights(Patch(Parameters(4, 1, 3.5f, 3.5f)));
  for (float y : h) EXPECT_FLOAT_EQ(y, 3.5f);
}

TEST_F(Terrain, RenderFlagsForceTheCullModeAsALoadedMeshWould) {
  // The cases fix a precedence: 0x40 wins over 0x80, and 0x80 over 0x100; with none of them set
  // the cull mode is 1.
  struct Case {
    DWORD options;
    INT cull;
  } cases[] = {{0, 1}, {0x40, 0}, {0x40 | 0x80, 0}, {0x80, 1}, {0x80 | 0x100, 1}, {0x100, 2}};
  for (const Case& c : cases) EXPECT_EQ(GroupOf(Patch(Parameters(1, 1), c.options), 0).cullMode, c.cull) << c.options;
}

TEST_F(Terrain, APendingNormalRequestRunsAtTheBuildsOwnUnlock) {
  TestObject* o = Mesh(kObjectVertexLit);
  // The request bit has to be set before CreatePrimitive, whose unlock consumes it; the check
  // after the build expects it cleared.
  o->SetWords(o->GetKindFlags() | kObjectSmoothNormals, 0);
  TerrainParameters p = Parameters(2, 0);
  ASSERT_EQ(o->CreatePrimitive(PRIMITIVE_TERRAIN, &p), RESULT_OK);
  EXPECT_FALSE(o->GetKindFlags() & kObjectSmoothNormals);
  // The flat normals and the border means stand over whatever the request computed.
  for (UINT i = 0; i < o->GetVertexCount(); ++i) {
    Vector3 v = NormalOf(o, i);
    EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1, 1e-5f) << i;
  }
}
