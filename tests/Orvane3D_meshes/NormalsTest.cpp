#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "C3DObjectPrivate.h"
#include "MeshFixture.h"

namespace {

class Normals : public MeshFixture {
 protected:
  // A mesh over the positions with every normal set to a marker, locked for writing.
  TestObject* Positions(DWORD kindFlags, const Vector3* positions, UINT vertices, UINT groups, UINT indices) {
    TestObject* o = Created(kindFlags, groups, vertices, indices);
    EXPECT_EQ(o->Lock(), RESULT_OK);
    for (UINT i = 0; i < vertices; ++i) {
      o->SetVertex(i, positions[i].x, positions[i].y, positions[i].z, 0xFFFFFFFF, 0, 0, 7, 7, 7, 0);
    }
    return o;
  }
  void Indices(C3DObject* o, std::initializer_list<DWORD> values, UINT first = 0) {
    for (DWORD v : values) o->SetIndex(first++, v);
  }
  static void Rebuild(C3DObject* o, bool smooth) {
    if (smooth)
      o->ComputeNormals();
    else
      o->ComputeFlatNormals();
  }
  // The three triangles of kFan3 as one list group.
  TestObject* ThreeFaces(DWORD kindFlags = kObjectVertexLit);
};

const float kThird = 1.0f / std::sqrt(3.0f);

// A cube of half size 1 with four vertices per face, corners repeated, each face wound so that its
// face normal points outwards; faces in the order +X, -X, +Y, -Y, +Z, -Z.
struct Cube {
  Vector3 positions[24];
  Vector3 faceNormals[6];
  Cube() {
    const Vector3 axes[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int f = 0; f < 6; ++f) {
      const Vector3& n = axes[f][0];
      const Vector3& u = axes[f][1];
      const Vector3& v = axes[f][2];
      faceNormals[f] = n;
      for (int c = 0; c < 4; ++c) {
        float a = corners[c][0], b = corners[c][1];
        positions[4 * f + c] = {n.x + a * u.x + b * v.x, n.y + a * u.y + b * v.y, n.z + a * u.z + b * v.z};
      }
    }
  }
};

// Three triangles around vertex 0 facing +z, +x and +y in that order; their other corners are all
// apart, so that no coincident merge takes part.
const Vector3 kFan3[7] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 3, 0}, {0, 0, 4}, {0, 0, 5}, {6, 0, 0}};

TestObject* Normals::ThreeFaces(DWORD kindFlags) {
  TestObject* o = Positions(kindFlags, kFan3, 7, 1, 9);
  Indices(o, {0, 1, 2, 0, 3, 4, 0, 5, 6});
  o->SetGroup(0, 0, 7, 0, 9, 3, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  return o;
}

// A unit quad in the z = 0 plane, drawn as the strip 0, 1, 2, 3: both triangles face +z.
const Vector3 kQuad[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

}  // namespace

TEST_F(Normals, FlatNormalsOfSeparateTrianglesAreTheirFaceNormals) {
  const Vector3 p[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  TestObject* o = Positions(kObjectVertexLit, p, 6, 1, 6);
  o->FillIndices();
  o->SetGroup(0, 0, 6, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  o->ComputeFlatNormals();
  for (UINT i = 0; i < 3; ++i) ExpectVector(NormalOf(o, i), 0, 0, 1);
  for (UINT i = 3; i < 6; ++i) ExpectVector(NormalOf(o, i), 1, 0, 0);
}

TEST_F(Normals, ADegenerateTriangleGivesZero) {
  const Vector3 p[6] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (bool smooth : {false, true}) {
    TestObject* o = Positions(kObjectVertexLit, p, 6, 1, 6);
    o->FillIndices();
    o->SetGroup(0, 0, 6, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    Rebuild(o, smooth);
    ExpectVector(NormalOf(o, 1), 0, 0, 0);
    ExpectVector(NormalOf(o, 2), 0, 0, 0);
    ExpectVector(NormalOf(o, 4), 0, 0, 1);
  }
}

// Flat normals renormalise after each face: later faces weigh more.
TEST_F(Normals, FlatNormalsOfASharedVertexAreARunningBlend) {
  TestObject* o = ThreeFaces();
  o->ComputeFlatNormals();
  // normalize(normalize(z + x) + y)
  ExpectVector(NormalOf(o, 0), 0.5f, std::sqrt(0.5f), 0.5f);
  ExpectVector(NormalOf(o, 1), 0, 0, 1);
  ExpectVector(NormalOf(o, 3), 1, 0, 0);
  ExpectVector(NormalOf(o, 6), 0, 1, 0);
}

// Each face scales the running sum by 1 / uses: ((z / 3 + x) / 3 + y) / 3 = (3, 9, 1) / 27.
TEST_F(Normals, SmoothNormalsWeighAVertexsFacesByTheirOrder) {
  TestObject* o = ThreeFaces();
  o->ComputeNormals();
  const float length = std::sqrt(91.0f);
  ExpectVector(NormalOf(o, 0), 3 / length, 9 / length, 1 / length);
  ExpectVector(NormalOf(o, 2), 0, 0, 1);
  ExpectVector(NormalOf(o, 4), 1, 0, 0);
  ExpectVector(NormalOf(o, 5), 0, 1, 0);
}

// One group: the three vertices at each corner share the mean of the three faces. The same for
// every kind with normals and both index sizes.
TEST_F(Normals, ASmoothCubeInOneGroupSharesItsCorners) {
  const Cube cube;
  for (DWORD kind : {0x2u, 0x4u, 0x10002u}) {
    SCOPED_TRACE(kind);
    TestObject* o = Positions(kind, cube.positions, 24, 1, 36);
    for (UINT f = 0; f < 6; ++f) Indices(o, {4 * f, 4 * f + 1, 4 * f + 2, 4 * f, 4 * f + 2, 4 * f + 3}, 6 * f);
    o->SetGroup(0, 0, 24, 0, 36, 12, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    o->ComputeNormals();
    for (UINT i = 0; i < 24; ++i) {
      const Vector3& p = cube.positions[i];
      ExpectVector(NormalOf(o, i), p.x * kThird, p.y * kThird, p.z * kThird);
    }
    o->ComputeFlatNormals();
    for (UINT i = 0; i < 24; ++i) {
      const Vector3& n = cube.faceNormals[i / 4];
      ExpectVector(NormalOf(o, i), n.x, n.y, n.z);
    }
  }
}

// The merge works within one group: a cube of six groups keeps its hard edges.
TEST_F(Normals, ASmoothCubeInSixGroupsKeepsItsEdges) {
  const Cube cube;
  TestObject* o = Positions(kObjectVertexLit, cube.positions, 24, 6, 36);
  for (UINT f = 0; f < 6; ++f) {
    Indices(o, {0, 1, 2, 0, 2, 3}, 6 * f);
    o->SetGroup(f, 4 * f, 4, 6 * f, 6, 2, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  }
  o->ComputeNormals();
  for (UINT i = 0; i < 24; ++i) {
    const Vector3& n = cube.faceNormals[i / 4];
    ExpectVector(NormalOf(o, i), n.x, n.y, n.z);
  }
}

// The strip 0, 1, 2, 3 makes (0, 1, 2) and (2, 1, 3): both face the same side. A primitive count
// beyond what four indices hold is cut to two triangles.
TEST_F(Normals, AStripsOddTrianglesFaceTheSameSide) {
  for (INT primitives : {2, 5, 1000}) {
    for (bool smooth : {false, true}) {
      SCOPED_TRACE(primitives);
      TestObject* o = Positions(kObjectVertexLit, kQuad, 4, 1, 4);
      o->FillIndices();
      o->SetGroup(0, 0, 4, 0, 4, primitives, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
      Rebuild(o, smooth);
      for (UINT i = 0; i < 4; ++i) ExpectVector(NormalOf(o, i), 0, 0, 1);
    }
  }
}

// A strip with fewer primitives than its indices hold stops where it is told.
TEST_F(Normals, AShortStripStopsAtItsPrimitiveCount) {
  TestObject* o = Positions(kObjectVertexLit, kQuad, 4, 1, 4);
  o->FillIndices();
  o->SetGroup(0, 0, 4, 0, 4, 1, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
  o->ComputeFlatNormals();
  ExpectVector(NormalOf(o, 2), 0, 0, 1);
  ExpectVector(NormalOf(o, 3), 0, 0, 0);
}

// The fan's centre is its own first index, here position 1, which names vertex 0.
TEST_F(Normals, AFanUsesItsOwnFirstIndexAsTheCentre) {
  const Vector3 p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
  TestObject* o = Positions(kObjectVertexLit, p, 4, 1, 5);
  Indices(o, {3, 0, 1, 2, 3});
  o->SetGroup(0, 0, 4, 1, 4, 2, PRIMITIVE_TRIANGLE_FAN, 1, -1);
  o->ComputeFlatNormals();
  ExpectVector(NormalOf(o, 1), 0, 0, 1);
  ExpectVector(NormalOf(o, 3), kThird, -kThird, kThird);
}

TEST_F(Normals, LinesAndPointsGiveNoNormals) {
  for (INT type : {PRIMITIVE_LINE_LIST, PRIMITIVE_LINE_STRIP, PRIMITIVE_POINT_LIST}) {
    for (bool smooth : {false, true}) {
      TestObject* o = Positions(kObjectVertexLit, kQuad, 4, 1, 4);
      o->FillIndices();
      o->SetGroup(0, 0, 4, 0, 4, 3, type, 1, -1);
      Rebuild(o, smooth);
      for (UINT i = 0; i < 4; ++i) ExpectVector(NormalOf(o, i), 0, 0, 0);
    }
  }
}

// The first vertex of a group is added to every index value.
TEST_F(Normals, IndicesAreLocalToTheirGroup) {
  const Vector3 p[7] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  TestObject* o = Positions(kObjectVertexLit, p, 7, 1, 4);
  o->FillIndices();
  o->SetGroup(0, 3, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
  o->ComputeNormals();
  for (UINT i = 3; i < 7; ++i) ExpectVector(NormalOf(o, i), 0, 0, 1);
  ExpectVector(NormalOf(o, 0), 0, 0, 0);
}

// Triangles that name a vertex outside the mesh are left out; the others are still counted.
TEST_F(Normals, TrianglesOutsideTheMeshAreSkipped) {
  for (bool smooth : {false, true}) {
    TestObject* o = Positions(kObjectVertexLit, kQuad, 4, 2, 11);
    Indices(o, {0, 1, 2, 1, 3, 40, 2, 1, 3, 0, 1});  // the second triangle names vertex 40
    // The list's last two indices make no whole triangle; the second group starts beyond the mesh.
    o->SetGroup(0, 0, 4, 0, 11, 3, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    o->SetGroup(1, 3, 4, 9, 2, 0, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
    Rebuild(o, smooth);
    for (UINT i = 0; i < 4; ++i) ExpectVector(NormalOf(o, i), 0, 0, 1);
  }
}

// A group that claims more vertices than the mesh has is merged over those it really has.
TEST_F(Normals, TheCoincidentMergeStaysInsideTheMesh) {
  const Vector3 p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  TestObject* o = Positions(kObjectVertexLit, p, 4, 1, 3);
  o->FillIndices();
  o->SetGroup(0, 0, 1000, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  o->ComputeNormals();
  // Vertex 3 lies on vertex 0 and takes its share of the mean: (z + 0) / 2, normalised.
  ExpectVector(NormalOf(o, 0), 0, 0, 1);
  ExpectVector(NormalOf(o, 3), 0, 0, 1);

  GroupRecord beyond = {0, 0, 4, 2, 0, 0, 0, PRIMITIVE_TRIANGLE_LIST, 1};
  o->SmoothCoincidentNormals(&beyond);
  o->SmoothCoincidentNormals(nullptr);
  ExpectVector(NormalOf(o, 3), 0, 0, 1);
}

TEST_F(Normals, SmoothCoincidentNormalsAveragesEachClass) {
  const Vector3 p[5] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  TestObject* o = Positions(kObjectVertexLit, p, 5, 1, 1);
  o->SetNormal(0, 1, 0, 0);
  o->SetNormal(1, 0, 0, 2);
  o->SetNormal(2, 0, 1, 0);
  o->SetNormal(3, 0, 0, 1);
  o->SetNormal(4, 0, 0, 0);
  GroupRecord r = {0, 0, 0, 5, 0, 1, 0, PRIMITIVE_POINT_LIST, 0};
  o->SmoothCoincidentNormals(&r);
  for (UINT i : {0u, 2u, 3u}) ExpectVector(NormalOf(o, i), kThird, kThird, kThird);
  for (UINT i : {1u, 4u}) ExpectVector(NormalOf(o, i), 0, 0, 1);

  // A vertex alone in its class is not touched.
  o->SetNormal(1, 0, 0, 5);
  o->SetPosition(4, 2, 0, 0);
  o->SmoothCoincidentNormals(&r);
  ExpectVector(NormalOf(o, 1), 0, 0, 5);
}

// ---- the rebuild requests of Unlock ----

TEST_F(Normals, UnlockRebuildsWhatTheKindBitsAsk) {
  struct Case {
    DWORD bits;
    Vector3 expected;  // vertex 0 of the three-face mesh
  };
  const float length = std::sqrt(91.0f);
  const Case cases[] = {
      {kObjectFlatNormals, {0.5f, std::sqrt(0.5f), 0.5f}},
      {kObjectSmoothNormals, {3 / length, 9 / length, 1 / length}},
      {kObjectFlatNormals | kObjectSmoothNormals, {3 / length, 9 / length, 1 / length}},  // smooth wins
      {0, {7, 7, 7}},  // no request: normals as written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    TestObject* o = ThreeFaces(kObjectVertexLit | c.bits);
    EXPECT_EQ(o->Unlock(0), RESULT_OK);
    ExpectVector(NormalOf(o, 0), c.expected.x, c.expected.y, c.expected.z);
    EXPECT_EQ(o->GetKindFlags() & (kObjectFlatNormals | kObjectSmoothNormals), 0u);
  }
}

TEST_F(Normals, SpritesAndScreenMeshesKeepTheirRequests) {
  const DWORD requests = kObjectFlatNormals | kObjectSmoothNormals;
  for (DWORD kind : {kObjectVertexPointSprite, kObjectVertexScreen}) {
    TestObject* o = Positions(kind | requests, kQuad, 4, 1, 4);
    o->FillIndices();
    o->SetGroup(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
    renderer->ClearCalls();
    EXPECT_EQ(o->Unlock(1), RESULT_OK);
    EXPECT_EQ(o->GetKindFlags() & requests, requests);
    EXPECT_EQ(renderer->CountCalls("RecordStates"), 1);
    ExpectVector(PositionOf(o, 3), 1, 1, 0);
  }
}

TEST_F(Normals, AMeshWithoutGroupsGetsZeroNormals) {
  TestObject* o = Positions(kObjectVertexLit, kQuad, 4, 0, 0);
  o->ComputeNormals();
  ExpectVector(NormalOf(o, 2), 0, 0, 0);
  o->SetNormal(2, 1, 0, 0);
  o->ComputeFlatNormals();
  ExpectVector(NormalOf(o, 2), 0, 0, 0);
}

// ---- the triangle walk ----

TEST_F(Normals, TheTriangleWalk) {
  TestObject* o = Positions(kObjectVertexLit, kFan3, 7, 1, 8);
  Indices(o, {0, 1, 2, 3, 4, 5, 6, 0});
  struct Case {
    GroupRecord group;
    std::vector<std::array<UINT, 3>> triangles;
  };
  const Case cases[] = {
      {{0, 0, 0, 7, 0, 5, 3, PRIMITIVE_TRIANGLE_STRIP, 0}, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
      {{0, 0, 0, 7, 0, 7, 0, PRIMITIVE_TRIANGLE_LIST, 0}, {{0, 1, 2}, {3, 4, 5}}},
      {{0, 0, 0, 7, 2, 4, 0, PRIMITIVE_TRIANGLE_FAN, 0}, {{2, 3, 4}, {2, 4, 5}}},
      {{0, 0, 0, 7, 5, 3, 1, PRIMITIVE_TRIANGLE_STRIP, 0}, {{5, 6, 0}}},
      {{0, 0, 1, 6, 0, 3, 1, PRIMITIVE_TRIANGLE_STRIP, 0}, {{1, 2, 3}}},  // local values plus the first vertex
      {{0, 0, 1, 6, 5, 3, 1, PRIMITIVE_TRIANGLE_STRIP, 0}, {}},           // 6 + 1 lies outside the mesh
      {{0, 0, 0, 7, 0, 8, 8, PRIMITIVE_LINE_LIST, 0}, {}},
      {{0, 0, 0, 7, -3, 8, 8, PRIMITIVE_TRIANGLE_LIST, 0}, {{0, 1, 2}}},  // positions before 0 name nothing
  };
  for (const Case& c : cases) {
    C3DObjectPrivate::TriangleWalk walk(o, &c.group);
    UINT v[3], values[3];
    std::vector<std::array<UINT, 3>> seen;
    while (walk.Next(v, values)) seen.push_back({v[0], v[1], v[2]});
    EXPECT_EQ(seen, c.triangles) << "type " << c.group.primitiveType << " first " << c.group.firstIndex;
  }
}
