#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "BuilderFixture.h"
#include "C3DStencilShadow.h"

namespace {

using Edge = std::pair<UINT, UINT>;

class StencilShadow : public MeshFixture {
 protected:
  void SetUp() override {
    MeshFixture::SetUp();
    shadow = renderer->CreateStencilShadow(2, 0x80000000);
    ASSERT_NE(shadow, nullptr);
    world.data->math->Identity(&transform);
  }
  void TearDown() override {
    EXPECT_EQ(renderer->DeleteStencilShadow(shadow), RESULT_OK);
    MeshFixture::TearDown();
  }

  void SetLight(float x, float y, float z) {
    world.data->lights[0].position[0] = x;
    world.data->lights[0].position[1] = y;
    world.data->lights[0].position[2] = z;
  }

  // A mesh of one group over the positions and the indices.
  TestObject* Triangles(const std::vector<Vector3>& positions, const std::vector<DWORD>& indices,
                   INT type = PRIMITIVE_TRIANGLE_LIST) {
    TestObject* o = Created(kObjectVertexLit, 1, UINT(positions.size()), UINT(indices.size()));
    o->Lock();
    for (UINT i = 0; i < positions.size(); ++i)
      o->SetVertex(i, positions[i].x, positions[i].y, positions[i].z, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
    for (UINT i = 0; i < indices.size(); ++i) o->SetIndex(i, indices[i]);
    INT primitives = type == PRIMITIVE_TRIANGLE_LIST ? INT(indices.size() / 3) : INT(indices.size()) - 2;
    o->SetGroup(0, 0, INT(positions.size()), 0, INT(indices.size()), primitives, type, 1, -1);
    o->Unlock(0);
    return o;
  }

  const ShadowCaster* Cast(C3DObject* o, UINT index = 0) {
    EXPECT_EQ(shadow->SetCaster(index, o, &transform, nullptr, nullptr), RESULT_OK);
    shadow->Build(index);
    return shadow->GetCaster(index);
  }

  C3DStencilShadow* shadow = nullptr;
  Matrix4 transform;
};

// The triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) faces the world's default first light
// (-5000, 0, -2000).
const std::vector<Vector3> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// A cube of half size 1 over eight shared corners; corner (x, y, z) is vertex 4 [x > 0] + 2 [y > 0]
// + [z > 0]. Every face is two triangles wound clockwise seen from outside.
UINT Corner(int x, int y, int z) { return (x > 0 ? 4 : 0) + (y > 0 ? 2 : 0) + (z > 0 ? 1 : 0); }

struct Cube {
  std::vector<Vector3> positions;
  std::vector<DWORD> indices;
  explicit Cube(bool shareCorners) {
    if (shareCorners)
      for (UINT v = 0; v < 8; ++v) positions.push_back({v & 4 ? 1.f : -1.f, v & 2 ? 1.f : -1.f, v & 1 ? 1.f : -1.f});
    // Outward axis n and two axes u, v with u x v = n.
    const int axes[6][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    // Clockwise seen from outside: the reverse of the (u, v) turn.
    const int quad[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& f : axes) {
      DWORD corner[4];
      for (int c = 0; c < 4; ++c) {
        int p[3];
        for (int k = 0; k < 3; ++k) p[k] = f[0][k] + quad[c][0] * f[1][k] + quad[c][1] * f[2][k];
        if (shareCorners) {
          corner[c] = Corner(p[0], p[1], p[2]);
        } else {
          corner[c] = DWORD(positions.size());
          positions.push_back({float(p[0]), float(p[1]), float(p[2])});
        }
      }
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(corner[k]);
    }
  }
};

// The silhouette edges of a built volume as unordered pairs of corner numbers, read from the first
// two points of every other side triangle.
std::set<Edge> SilhouetteCorners(const ShadowCaster* c) {
  std::set<Edge> edges;
  for (UINT t = 0; t + 6 <= c->sideVertexCount; t += 6) {
    const Vector3& a = c->sideVertices[t];
    const Vector3& b = c->sideVertices[t + 1];
    UINT ca = Corner(int(a.x), int(a.y), int(a.z));
    UINT cb = Corner(int(b.x), int(b.y), int(b.z));
    edges.insert({std::min(ca, cb), std::max(ca, cb)});
  }
  return edges;
}

}  // namespace

TEST_F(StencilShadow, SingleTriangleGivesThreeEdgesOfSidesAndCapsFromTheFirstLight) {
  const ShadowCaster* c = Cast(Triangles(kTriangle, {0, 1, 2}));
  ASSERT_EQ(c->sideVertexCount, 18u);
  ASSERT_EQ(c->capVertexCount, 18u);
  // Edge (0, 1) first: (A, B, A2) and (B, B2, A2), swept by 10 times the light's position.
  const Vector3 sweep = {50000, 0, 20000};
  ExpectVector(c->sideVertices[0], 0, 0, 0);
  ExpectVector(c->sideVertices[1], 1, 0, 0);
  ExpectVector(c->sideVertices[2], sweep.x, 0, sweep.z);
  ExpectVector(c->sideVertices[3], 1, 0, 0);
  ExpectVector(c->sideVertices[4], 1 + sweep.x, 0, sweep.z);
  ExpectVector(c->sideVertices[5], sweep.x, 0, sweep.z);
  // Then (1, 2) and (2, 0).
  ExpectVector(c->sideVertices[6], 1, 0, 0);
  ExpectVector(c->sideVertices[7], 0, 1, 0);
  ExpectVector(c->sideVertices[12], 0, 1, 0);
  ExpectVector(c->sideVertices[13], 0, 0, 0);
  // Caps: (C1, A, B) then (C2, A2, B2) per edge; the centres are the means of the edge ends.
  ExpectVector(c->capVertices[0], 1.f / 3, 1.f / 3, 0);
  ExpectVector(c->capVertices[1], 0, 0, 0);
  ExpectVector(c->capVertices[2], 1, 0, 0);
  ExpectVector(c->capVertices[3], 1.f / 3 + sweep.x, 1.f / 3, sweep.z, 1e-2f);
  ExpectVector(c->capVertices[4], sweep.x, 0, sweep.z);
  ExpectVector(c->capVertices[5], 1 + sweep.x, 0, sweep.z);
}

TEST_F(StencilShadow, TrianglesFacingAwayCastNothing) {
  const ShadowCaster* c = Cast(Triangles(kTriangle, {0, 2, 1}));
  EXPECT_EQ(c->sideVertexCount, 0u);
  EXPECT_EQ(c->capVertexCount, 0u);
}

TEST_F(StencilShadow, EdgeSharedByTwoLitTrianglesCancels) {
  const ShadowCaster* c = Cast(Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3}));
  EXPECT_EQ(c->sideVertexCount, 24u);
  EXPECT_EQ(c->capVertexCount, 24u);
  for (UINT t = 0; t < c->sideVertexCount; t += 6) {
    // The diagonal from (1, 0, 0) to (0, 1, 0) is not among the four edges.
    const Vector3& a = c->sideVertices[t];
    const Vector3& b = c->sideVertices[t + 1];
    EXPECT_FALSE(a.x + a.y == 1 && b.x + b.y == 1) << t;
  }
}

TEST_F(StencilShadow, CubeLitAlongADiagonalHasTheSixEdgesBetweenLitAndDarkFaces) {
  SetLight(1, 2, 3);
  Cube cube(true);
  const ShadowCaster* c = Cast(Triangles(cube.positions, cube.indices));
  EXPECT_EQ(c->sideVertexCount, 36u);
  EXPECT_EQ(c->capVertexCount, 36u);
  // Faces +x, +y and +z face the light; the edges between one of them and a face of the other three.
  std::set<Edge> expected = {
      {Corner(1, -1, -1), Corner(1, -1, 1)}, {Corner(1, -1, -1), Corner(1, 1, -1)},
      {Corner(-1, 1, -1), Corner(-1, 1, 1)}, {Corner(-1, 1, -1), Corner(1, 1, -1)},
      {Corner(-1, -1, 1), Corner(-1, 1, 1)}, {Corner(-1, -1, 1), Corner(1, -1, 1)},
  };
  EXPECT_EQ(SilhouetteCorners(c), expected);
  // The near cap closes the hexagon around its centre.
  ExpectVector(c->capVertices[0], 0, 0, 0);
}

TEST_F(StencilShadow, CubeLitAlongAnAxisCountsFacesEdgeOnAsLit) {
  SetLight(0, 0, 1);
  Cube cube(true);
  const ShadowCaster* c = Cast(Triangles(cube.positions, cube.indices));
  // +z and the four faces edge-on to the light are lit: only the far face's rim remains.
  EXPECT_EQ(c->sideVertexCount, 24u);
  for (UINT t = 0; t < c->sideVertexCount; t += 6) {
    EXPECT_FLOAT_EQ(c->sideVertices[t].z, -1);
    EXPECT_FLOAT_EQ(c->sideVertices[t + 1].z, -1);
    EXPECT_FLOAT_EQ(c->sideVertices[t + 2].z, -11);
    EXPECT_FLOAT_EQ(c->sideVertices[t + 4].z, -11);
  }
  ExpectVector(c->capVertices[0], 0, 0, -1);
  ExpectVector(c->capVertices[3], 0, 0, -11);
}

TEST_F(StencilShadow, CornersRepeatedPerFaceDoNotCancelAcrossFaces) {
  SetLight(1, 2, 3);
  Cube cube(false);
  const ShadowCaster* c = Cast(Triangles(cube.positions, cube.indices));
  // Each of the three lit faces keeps its own four rim edges; only its diagonal cancels.
  EXPECT_EQ(c->sideVertexCount, 12u * 6);
  EXPECT_EQ(c->capVertexCount, 12u * 6);
}

TEST_F(StencilShadow, FanTrianglesGiveOnlyTheirRim) {
  // Centre 0 and a rim of five vertices: four light-facing triangles.
  const ShadowCaster* c =
      Cast(Triangles({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}}, {0, 1, 2, 3, 4, 5},
                PRIMITIVE_TRIANGLE_FAN));
  ASSERT_EQ(c->sideVertexCount, 4u * 6);
  ExpectVector(c->sideVertices[0], 1, 0, 0);
  ExpectVector(c->sideVertices[1], 1, 1, 0);
  ExpectVector(c->sideVertices[18], -1, 1, 0);
  ExpectVector(c->sideVertices[19], -1, 0, 0);
}

TEST_F(StencilShadow, StripsLinesAndPointsCastNothing) {
  for (INT type : {PRIMITIVE_TRIANGLE_STRIP, PRIMITIVE_LINE_LIST, PRIMITIVE_LINE_STRIP, PRIMITIVE_POINT_LIST}) {
    TestObject* o = Triangles(kTriangle, {0, 1, 2});
    o->SetPrimitiveType(0, type);
    const ShadowCaster* c = Cast(o);
    EXPECT_EQ(c->sideVertexCount, 0u) << type;
    EXPECT_EQ(c->capVertexCount, 0u) << type;
  }
}

TEST_F(StencilShadow, TransformPlacesTheVolumeAndBecomesTheObjectsMatrix) {
  TestObject* o = Triangles(kTriangle, {0, 1, 2});
  world.data->math->Translate(&transform, 5, 0, 0);
  const ShadowCaster* c = Cast(o);
  EXPECT_EQ(o->GetMatrix(), &transform);
  ExpectVector(c->sideVertices[0], 5, 0, 0);
  ExpectVector(c->sideVertices[1], 6, 0, 0);
}

TEST_F(StencilShadow, PointsAreClampedIntoTheCastersBox) {
  TestObject* o = Triangles(kTriangle, {0, 1, 2});
  const Vector3 upper = {100, 100, 100}, lower = {-100, -100, 0.5f};
  ASSERT_EQ(shadow->SetCaster(0, o, &transform, &upper, &lower), RESULT_OK);
  shadow->Build(0);
  const ShadowCaster* c = shadow->GetCaster(0);
  ASSERT_EQ(c->sideVertexCount, 18u);
  ExpectVector(c->sideVertices[0], 0, 0, 0.5f);
  ExpectVector(c->sideVertices[2], 100, 0, 100);
  ExpectVector(c->sideVertices[4], 100, 0, 100);
}

TEST_F(StencilShadow, InitLeavesBoundsOpenAndTheModelMatrixIdentity) {
  const ShadowCaster* c = shadow->GetCaster(1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->object, nullptr);
  EXPECT_FLOAT_EQ(c->upperBound.x, 3.4028235e38f);
  EXPECT_FLOAT_EQ(c->lowerBound.z, -3.4028235e38f);
  EXPECT_TRUE(world.data->math->IsIdentity(shadow->GetModelMatrix()));
  EXPECT_EQ(shadow->GetShadowColor(), 0x80000000u);
  EXPECT_FALSE(shadow->ShowsConstruction());
}

TEST_F(StencilShadow, EmptySlotAndSlotsOutsideTheTableAreLeftAlone) {
  shadow->Build(1);
  shadow->Build(2);
  EXPECT_EQ(shadow->GetCaster(1)->sideVertexCount, 0u);
  EXPECT_EQ(shadow->GetCaster(2), nullptr);
  EXPECT_EQ(shadow->SetCaster(2, Triangles(kTriangle, {0, 1, 2}), &transform, nullptr, nullptr), RESULT_FAIL);
}

TEST_F(StencilShadow, SetCasterAgainReplacesTheArraysAndANullObjectHasNone) {
  TestObject* o = Triangles(kTriangle, {0, 1, 2});
  const ShadowCaster* c = Cast(o);
  EXPECT_EQ(c->vertexCapacity, 600u);
  Cast(o);  // the first arrays go back: the leak checker watches
  EXPECT_EQ(c->sideVertexCount, 18u);
  ASSERT_EQ(shadow->SetCaster(0, nullptr, nullptr, nullptr, nullptr), RESULT_OK);
  EXPECT_EQ(c->sideVertices, nullptr);
  EXPECT_EQ(c->vertexCapacity, 0u);
  shadow->Build(0);
  EXPECT_EQ(c->sideVertexCount, 0u);
}

TEST_F(StencilShadow, VolumeStopsAtTheCapacityGivenWhenTheCasterWasSet) {
  TestObject* o = Triangles(kTriangle, {0, 1, 2});
  ASSERT_EQ(shadow->SetCaster(0, o, &transform, nullptr, nullptr), RESULT_OK);
  // The mesh grows afterwards to 40 separate lit triangles: 120 edges want 720 points of 600.
  std::vector<Vector3> positions;
  std::vector<DWORD> indices;
  for (int t = 0; t < 40; ++t) {
    for (const Vector3& p : kTriangle) {
      indices.push_back(DWORD(positions.size()));
      positions.push_back({p.x + 2 * t, p.y, p.z});
    }
  }
  TestObject* grown = Triangles(positions, indices);
  ASSERT_EQ(shadow->SetCaster(1, grown, &transform, nullptr, nullptr), RESULT_OK);
  ASSERT_EQ(shadow->GetCaster(1)->vertexCapacity, 200u * 120);
  // Caster 0 keeps its first object's capacity but is pointed at the grown mesh.
  ASSERT_EQ(o->Create(1, 120, 120), RESULT_OK);
  o->Lock();
  for (UINT i = 0; i < 120; ++i) o->SetVertex(i, positions[i].x, positions[i].y, positions[i].z, 0, 0, 0, 0, 0, 0, 0);
  for (UINT i = 0; i < 120; ++i) o->SetIndex(i, i);
  o->SetGroup(0, 0, 120, 0, 120, 40, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  o->Unlock(0);
  shadow->Build(0);
  shadow->Build(1);
  EXPECT_EQ(shadow->GetCaster(0)->sideVertexCount, 600u);
  EXPECT_EQ(shadow->GetCaster(0)->capVertexCount, 600u);
  EXPECT_EQ(shadow->GetCaster(1)->sideVertexCount, 720u);
}

TEST_F(StencilShadow, GroupsAreReadThroughTheirIdAndBadRangesAreSkipped) {
  // Group 0 names group 1 through its id; group 1 holds a triangle whose corner lies outside the
  // mesh; group 2 names a group that does not exist.
  TestObject* o = Created(kObjectVertexLit, 3, 3, 6);
  o->Lock();
  for (UINT i = 0; i < 3; ++i) o->SetVertex(i, kTriangle[i].x, kTriangle[i].y, kTriangle[i].z, 0, 0, 0, 0, 0, 0, 0);
  for (UINT i = 0; i < 6; ++i) o->SetIndex(i, i < 3 ? i : 7);
  o->SetGroup(0, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 1, 1);
  o->SetGroup(1, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  o->SetGroup(2, 0, 3, 3, 3, 1, PRIMITIVE_TRIANGLE_LIST, 1, 9);
  o->Unlock(0);
  const ShadowCaster* c = Cast(o);
  // Groups 0 and 1 both read group 1's range: two volumes of three edges each.
  EXPECT_EQ(c->sideVertexCount, 36u);

  o->SetGroup(1, 0, 3, 3, 3, 1, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  shadow->Build(0);
  EXPECT_EQ(c->sideVertexCount, 0u);
}
