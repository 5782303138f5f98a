// The geometric queries of a mesh: position and texture-coordinate bounds and the ray pick.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "C3DEngine.h"
#include "OrvaneResult.h"
#include "TestRenderer.h"
#include "TestWorld.h"
#include "WorldData.h"

namespace {

struct Corner {
  float x, y, z;
};

class MeshQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(t.loadResult, RESULT_OK);
    r = t.renderer;
  }
  void TearDown() override {
    for (C3DObject* o : meshes) EXPECT_EQ(r->DeleteObject(o), RESULT_OK);
  }

  // A mesh of these vertices (u = x / 10, v = y / 10, second set the opposite), indices and group
  // records {first vertex, vertex count, first index, index count, type, id}.
  C3DObject* Build(const std::vector<Corner>& vertices, const std::vector<DWORD>& indices,
                   const std::vector<std::vector<INT>>& groups, DWORD kind = kObjectVertexLit) {
    C3DObject* o = r->CreateObject(kind, 0);
    EXPECT_NE(o, nullptr);
    if (!o) return nullptr;
    meshes.push_back(o);
    EXPECT_EQ(o->Create(UINT(groups.size()), UINT(vertices.size()), UINT(indices.size())), RESULT_OK);
    o->Lock();
    for (UINT i = 0; i < vertices.size(); ++i) {
      const Corner& c = vertices[i];
      o->SetVertex(i, c.x, c.y, c.z, 0xFFFFFFFF, c.x / 10, c.y / 10, 0, 0, 1, 0);
      o->SetTexCoord2(i, -c.x / 10, -c.y / 10);
    }
    for (UINT i = 0; i < indices.size(); ++i) o->SetIndex(i, indices[i]);
    for (UINT g = 0; g < groups.size(); ++g) {
      const std::vector<INT>& k = groups[g];
      INT primitives = k[4] == PRIMITIVE_TRIANGLE_LIST ? k[3] / 3 : k[3] - 2;
      o->SetGroup(g, k[0], k[1], k[2], k[3], primitives, k[4], 0, k[5]);
    }
    o->Unlock(0);
    return o;
  }

  // Two triangles of a list: one facing the ray at z = 0 around (0, 0), one at z = 5 around (10, 0).
  C3DObject* TwoTriangles() {
    return Build({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {9, -1, 5}, {11, -1, 5}, {10, 1, 5}}, {0, 1, 2, 0, 1, 2},
                 {{0, 3, 0, 3, PRIMITIVE_TRIANGLE_LIST, 0}, {3, 3, 3, 3, PRIMITIVE_TRIANGLE_LIST, 1}});
  }

  static std::vector<float> Of(const Vector3& a, const Vector3& b) { return {a.x, a.y, a.z, b.x, b.y, b.z}; }
  static std::vector<float> Of(const Vector2& a, const Vector2& b) { return {a.x, a.y, b.x, b.y}; }

  TestWorld t;
  TestRenderer* r = nullptr;
  std::vector<C3DObject*> meshes;
};

// ---- bounds ----

TEST_F(MeshQuery, AMeshWithoutVerticesReportsTheStartValues) {
  C3DObject* o = Build({}, {}, {});
  Vector3 min, max;
  EXPECT_EQ(o->GetBoundingBox(&min, &max, 0), RESULT_OK);
  EXPECT_EQ(Of(min, max), (std::vector<float>{FLT_MAX, FLT_MAX, FLT_MAX, FLT_MIN, FLT_MIN, FLT_MIN}));
  Vector2 lo, hi;
  EXPECT_EQ(o->GetTexCoordBounds(&lo, &hi), RESULT_OK);
  EXPECT_EQ(Of(lo, hi), (std::vector<float>{FLT_MAX, FLT_MAX, FLT_MIN, FLT_MIN}));
  EXPECT_EQ(o->GetGroupBoundingBox(0, &min, &max, 0), RESULT_FAIL);
  EXPECT_EQ(Of(min, max), (std::vector<float>{FLT_MAX, FLT_MAX, FLT_MAX, FLT_MIN, FLT_MIN, FLT_MIN}));
}

TEST_F(MeshQuery, BoundsOfTheMeshAndOfAGroupThroughItsId) {
  // Group 0 names the record of group 1 as its id; negative coordinates only, so that a maximum
  // left at its start value would show.
  C3DObject* o = Build({{-1, -2, -3}, {-4, -5, -6}, {-7, -1, -9}, {-2, -8, -1}, {-3, -3, -3}, {-9, -9, -9}},
                       {0, 1, 2, 0, 1, 2}, {{0, 3, 0, 3, PRIMITIVE_TRIANGLE_LIST, 1}, {3, 3, 3, 3, 1, 1}});
  Vector3 min, max;
  ASSERT_EQ(o->GetBoundingBox(&min, &max, 0), RESULT_OK);
  EXPECT_EQ(Of(min, max), (std::vector<float>{-9, -9, -9, -1, -1, -1}));
  ASSERT_EQ(o->GetGroupBoundingBox(0, &min, &max, 0), RESULT_OK);
  EXPECT_EQ(Of(min, max), (std::vector<float>{-9, -9, -9, -2, -3, -1}));

  // Only the two corners go through the placement.
  Vector3 move = {100, 0, 0};
  o->SetTranslation(&move);
  o->ScaleUniform(2.0f);
  ASSERT_EQ(o->GetGroupBoundingBox(1, &min, &max, 1), RESULT_OK);
  EXPECT_EQ(Of(min, max), (std::vector<float>{82, -18, -18, 96, -6, -2}));
  ASSERT_EQ(o->GetGroupBoundingBox(1, &min, &max, 0), RESULT_OK);
  EXPECT_EQ(Of(min, max), (std::vector<float>{-9, -9, -9, -2, -3, -1}));
  EXPECT_EQ(o->GetGroupBoundingBox(2, &min, &max, 0), RESULT_FAIL);
}

TEST_F(MeshQuery, TexCoordBoundsOfBothSets) {
  C3DObject* o = Build({{1, 2, 0}, {5, -3, 0}, {-2, 4, 0}, {8, 8, 0}}, {0, 1, 2, 0}, {{0, 3, 0, 3, 1, 0}, {3, 1, 3, 1, 5, 1}},
                       kObjectVertexTwoTexture);
  Vector2 lo, hi;
  ASSERT_EQ(o->GetTexCoordBounds(&lo, &hi), RESULT_OK);
  EXPECT_EQ(Of(lo, hi), (std::vector<float>{-0.2f, -0.3f, 0.8f, 0.8f}));
  ASSERT_EQ(o->GetGroupTexCoordBounds(0, &lo, &hi), RESULT_OK);
  EXPECT_EQ(Of(lo, hi), (std::vector<float>{-0.2f, -0.3f, 0.5f, 0.4f}));
  ASSERT_EQ(o->GetTexCoord2Bounds(&lo, &hi), RESULT_OK);
  EXPECT_EQ(Of(lo, hi), (std::vector<float>{-0.8f, -0.8f, 0.2f, 0.3f}));
  ASSERT_EQ(o->GetGroupTexCoord2Bounds(1, &lo, &hi), RESULT_OK);
  EXPECT_EQ(Of(lo, hi), (std::vector<float>{-0.8f, -0.8f, -0.8f, -0.8f}));
  EXPECT_EQ(o->GetGroupTexCoord2Bounds(5, &lo, &hi), RESULT_FAIL);
}

TEST_F(MeshQuery, GroupBoundsSkipIndicesThatLeaveTheMesh) {
  C3DObject* o = Build({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {0, 1, 7}, {{1, 2, 0, 3, PRIMITIVE_POINT_LIST, 0}});
  Vector3 min, max;
  ASSERT_EQ(o->GetGroupBoundingBox(0, &min, &max, 0), RESULT_OK);
  // Values 0 and 1 name vertices 1 and 2; 7 + 1 lies outside.
  EXPECT_EQ(Of(min, max), (std::vector<float>{2, 2, 2, 3, 3, 3}));
}

// ---- picking ----

TEST_F(MeshQuery, IntersectRayFindsTheTriangleOnTheStartSideOfTheEnd) {
  C3DObject* o = TwoTriangles();
  struct Case {
    Vector3 start, end;
    float expected;
    std::vector<INT> cache;
  } cases[] = {
      {{0, 0, -10}, {0, 0, 10}, -10.0f, {0, 1, 2}},   // through the first triangle
      {{10, 0, -10}, {10, 0, 10}, -5.0f, {3, 4, 5}},  // through the second
      {{0, 0, -10}, {0, 0, -2}, 0.0f, {-1, 7, 7}},    // the triangle lies beyond the end
      {{5, 5, -10}, {5, 5, 10}, 0.0f, {-1, 7, 7}},    // nothing on the line
      {{0, 0, 10}, {0, 0, -1}, -1.0f, {0, 1, 2}},     // from the other side
  };
  for (const Case& c : cases) {
    INT cache[3] = {-1, 7, 7};
    EXPECT_FLOAT_EQ(o->IntersectRay(&c.start, &c.end, cache), c.expected) << c.start.x << " " << c.end.z;
    EXPECT_EQ(std::vector<INT>(cache, cache + 3), c.cache) << c.start.x << " " << c.end.z;
    EXPECT_FLOAT_EQ(o->IntersectRay(&c.start, &c.end, nullptr), c.expected);
  }
}

TEST_F(MeshQuery, ACacheOfTheHitTriangleGivesTheSameValueAndStays) {
  C3DObject* o = TwoTriangles();
  Vector3 start = {10, 0, -10};
  Vector3 end = {10, 0, 20};
  INT cache[3] = {-1, 0, 0};
  float first = o->IntersectRay(&start, &end, cache);
  ASSERT_LT(first, 0.0f);
  EXPECT_EQ(std::vector<INT>(cache, cache + 3), (std::vector<INT>{3, 4, 5}));
  EXPECT_EQ(o->IntersectRay(&start, &end, cache), first);
  EXPECT_EQ(std::vector<INT>(cache, cache + 3), (std::vector<INT>{3, 4, 5}));

  // A cached triangle that misses is dropped and the groups are searched again.
  INT stale[3] = {0, 1, 2};
  EXPECT_EQ(o->IntersectRay(&start, &end, stale), first);
  EXPECT_EQ(std::vector<INT>(stale, stale + 3), (std::vector<INT>{3, 4, 5}));
}

TEST_F(MeshQuery, ACacheNamingVerticesOutsideTheMeshCountsAsEmpty) {
  C3DObject* o = TwoTriangles();
  Vector3 start = {0, 0, -10};
  Vector3 end = {0, 0, 10};
  const std::vector<std::vector<INT>> caches = {{6, 7, 8}, {0, 1, 600}, {0, -5, 2}, {0x7FFFFFFF, 0, 0}};
  for (const std::vector<INT>& c : caches) {
    INT cache[3] = {c[0], c[1], c[2]};
    EXPECT_FLOAT_EQ(o->IntersectRay(&start, &end, cache), -10.0f) << c[0] << " " << c[1] << " " << c[2];
    EXPECT_EQ(std::vector<INT>(cache, cache + 3), (std::vector<INT>{0, 1, 2}));
  }
  Vector3 away = {50, 50, -10};
  Vector3 awayEnd = {50, 50, 10};
  INT cache[3] = {6, 7, 8};
  EXPECT_EQ(o->IntersectRay(&away, &awayEnd, cache), 0.0f);
  EXPECT_EQ(cache[0], -1);
}

TEST_F(MeshQuery, OnlyWholeTrianglesOfListGroupsAreTested) {
  // Group 0 is a list of four indices: its one whole triangle is far off, and the positions 3 to 5
  // after it belong to group 1, a strip whose first triangle is on the ray.
  C3DObject* o = Build({{40, 40, 0}, {41, 40, 0}, {40, 41, 0}, {-1, -1, 0}, {1, -1, 0}, {0, 1, 0}},
                       {0, 1, 2, 3, 4, 5, 3}, {{0, 6, 0, 4, PRIMITIVE_TRIANGLE_LIST, 0}, {0, 6, 4, 3, PRIMITIVE_TRIANGLE_STRIP, 1}});
  Vector3 start = {0, 0, -10};
  Vector3 end = {0, 0, 10};
  EXPECT_EQ(o->IntersectRay(&start, &end, nullptr), 0.0f);

  // The same triangle as a strip alone is never picked; as a list it is.
  C3DObject* strip = Build({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {0, 1, 2}, {{0, 3, 0, 3, PRIMITIVE_TRIANGLE_STRIP, 0}});
  EXPECT_EQ(strip->IntersectRay(&start, &end, nullptr), 0.0f);
  strip->SetPrimitiveType(0, PRIMITIVE_TRIANGLE_LIST);
  EXPECT_FLOAT_EQ(strip->IntersectRay(&start, &end, nullptr), -10.0f);
}

TEST_F(MeshQuery, IndicesLeadingOutsideTheMeshAreSkipped) {
  C3DObject* o = Build({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {0, 1, 9, 0, 1, 2}, {{0, 3, 0, 6, PRIMITIVE_TRIANGLE_LIST, 0}});
  Vector3 start = {0, 0, -10};
  Vector3 end = {0, 0, 10};
  INT cache[3] = {-1, 0, 0};
  EXPECT_FLOAT_EQ(o->IntersectRay(&start, &end, cache), -10.0f);
  EXPECT_EQ(std::vector<INT>(cache, cache + 3), (std::vector<INT>{0, 1, 2}));
}

TEST_F(MeshQuery, PickingFollowsThePlacement) {
  C3DObject* o = TwoTriangles();
  Vector3 move = {0, 100, 0};
  o->SetTranslation(&move);
  Vector3 start = {0, 0, -10};
  Vector3 end = {0, 0, 10};
  EXPECT_EQ(o->IntersectRay(&start, &end, nullptr), 0.0f);
  Vector3 movedStart = {0, 100, -10};
  Vector3 movedEnd = {0, 100, 10};
  EXPECT_FLOAT_EQ(o->IntersectRay(&movedStart, &movedEnd, nullptr), -10.0f);
}

}  // namespace
