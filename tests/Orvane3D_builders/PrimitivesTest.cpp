/*
 * Checks the geometry that CreatePrimitive generates from a type number and that type's parameter
 * record. The tests build small shapes whose vertex counts, positions, normals, texture
 * coordinates and indices can be worked out by hand, then compare the mesh with those numbers. The
 * record is both input and output, because corrected counts are written back into it. Later tests
 * run over many types at once to check cull modes, vertex kinds, refused records and a failed
 * creation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BuilderFixture.h"
#include "C3DObjectPrimitives.h"
#include "C3DObjectPrivate.h"

namespace {

// This is the root of one half, about 0.7071, the sine and cosine of an eighth of a turn. A radius
// of 2 at that angle gives 1.4142.
const float kRoot2 = std::sqrt(0.5f);

class Primitives : public MeshFixture {
 protected:
  // Makes a new mesh on each call, so shapes in one test do not affect one another. The result
  // check is an EXPECT, so the mesh is returned even when the build failed and the caller's checks
  // still run.
  TestObject* Built(UINT type, void* parameters, DWORD renderOptions = 0, DWORD kindFlags = kObjectVertexLit) {
    TestObject* o = Mesh(kindFlags, renderOptions);
    EXPECT_EQ(o->CreatePrimitive(type, parameters), RESULT_OK) << type;
    return o;
  }
};

float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// One record of every type, small and valid.
struct AllRecords {
  // Builders may write into their record, so tests that loop over the types make a new set for
  // each build.
  SphereParameters sphere = {1, 4, 0xFFFFFFFF, 0};
  SphereParameters half = {1, 4, 0xFFFFFFFF, 0};
  DiscParameters disc = {2, 4, 0, 0, 0, 0xFFFFFFFF, 0, 1, 1};
  GridParameters grid = {2, 2, 2, 2, 0, 0xFFFFFFFF, 0, 1, 1};
  BoxParameters box = {1, 1, 1, 0, 0xFFFFFFFF, 0, 0, 1};
  AxesParameters axes = {1, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  ViewPyramidParameters pyramid = {4, 1, 10, 0.5f, 0xFFFFFFFF, 0xFFFFFFFF};
  TerrainParameters terrain = {10, 2, 0, 10, 1, 0, 0, 1, 1};
  TubeParameters tube = {1, 1, 1, 0, 4, 0, 0, 0xFFFFFFFF, 0, 1, 1};
  RingDiscParameters ring = {4, 4, 1, 0.5f, 2, 0, 0xFFFFFFFF, 0};
  // Type numbers start at 1, so type 1 takes slot 0; a type outside 1 to 10 would read past the
  // array. The pointer leads into this object, which must outlive the build.
  void* Of(UINT type) {
    // The order has to follow the type numbers, because the untyped pointer gives the builder no
    // means to notice a wrong record.
    void* records[] = {&sphere, &half, &disc, &grid, &box, &axes, &pyramid, &terrain, &tube, &ring};
    return records[type - 1];
  }
};

}  // namespace

TEST_F(Primitives, SphereSegmentsAreKeptBetweenThreeAnd255AndWrittenBack) {
  SphereParameters few = {1, 2, 0, 0};
  TestObject* o = Built(PRIMITIVE_SPHERE, &few);
  EXPECT_EQ(few.segments, 3u);
  // With n segments there are n copies of each pole and n - 1 rings of n + 1 vertices. For n = 3
  // that is 3 + 2 x 4 + 3 = 14, and the 6n(n - 1) indices come to 36.
  EXPECT_EQ(o->GetVertexCount(), 14u);
  EXPECT_EQ(IndexCountOf(o), 36u);

  SphereParameters many = {1, 1000, 0, 0};
  o = Built(PRIMITIVE_SPHERE, &many);
  EXPECT_EQ(many.segments, 255u);
  // The formula gives 255 + 254 x 256 + 255 = 65534, which a 16-bit index can still address. With
  // 256 segments it would be 66047.
  EXPECT_EQ(o->GetVertexCount(), 65534u);
  EXPECT_EQ(IndexCountOf(o), 6u * 255 * 254);
}

TEST_F(Primitives, SpherePolesRingsAndIndices) {
  SphereParameters p = {2, 4, 0xFF112233, 0xFF445566};
  TestObject* o = Mesh(kObjectVertexLit);
  // Both normal requests are pending before the build. The builder writes its own normals, so it
  // has to clear them.
  o->SetWords(o->GetKindFlags() | kObjectSmoothNormals | kObjectFlatNormals, 0);
  ASSERT_EQ(o->CreatePrimitive(PRIMITIVE_SPHERE, &p), RESULT_OK);
  EXPECT_FALSE(o->GetKindFlags() & (kObjectSmoothNormals | kObjectFlatNormals));
  ASSERT_EQ(o->GetVertexCount(), 23u);
  ExpectGroup(GroupOf(o, 0), 0, 0, 23, 0, 72, 24, PRIMITIVE_TRIANGLE_LIST, 0);
  // Top pole copies 0 to 3, rings of five from 4, bottom pole copies from 19.
  ExpectVector(PositionOf(o, 2), 0, 2, 0);
  // Pole copies differ only in u: copy 2 of 4 has u = 2 / 4. One shared pole vertex could not hold
  // a separate u for each triangle.
  EXPECT_FLOAT_EQ(TexCoordOf(o, 2).x, 0.5f);
  ExpectVector(PositionOf(o, 20), 0, -2, 0);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 20).y, 1);
  ExpectVector(NormalOf(o, 20), 0, -1, 0);
  // Ring 1 lies a quarter of the way down, at latitude 3 pi / 4; its first vertex at longitude 0.
  ExpectVector(PositionOf(o, 4), -2 * kRoot2, 2 * kRoot2, 0);
  // Ring 1 vertex 1 at longitude pi / 2; the ring's last vertex closes it with u = 1.
  ExpectVector(PositionOf(o, 5), 0, 2 * kRoot2, -2 * kRoot2);
  // The same place as vertex 4, kept as a separate vertex because the texture seam needs u = 0 on
  // one side and 1 on the other.
  ExpectVector(PositionOf(o, 8), -2 * kRoot2, 2 * kRoot2, 0);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 8).x, 1);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 8).y, 0.25f);
  EXPECT_EQ(o->GetVertexColor(8), 0xFF112233u);
  EXPECT_EQ(o->GetVertexSpecular(8), 0xFF445566u);
  for (UINT i = 0; i < 23; ++i) {
    EXPECT_NEAR(Length(PositionOf(o, i)), 2, 1e-5f) << i;
    Vector3 n = NormalOf(o, i), p2 = PositionOf(o, i);
    // On a sphere about the origin the unit normal is the position divided by the radius, here 2.
    ExpectVector(n, p2.x / 2, p2.y / 2, p2.z / 2);
  }
  // First top triangle (T(0), R(1, 1), R(1, 0)); first band pair after the four top triangles;
  // last bottom triangle.
  EXPECT_EQ(o->GetIndex(0), 0);
  EXPECT_EQ(o->GetIndex(1), 5);
  EXPECT_EQ(o->GetIndex(2), 4);
  // Ring 1 starts at vertex 4 and ring 2 at 9, so the first cell has corners 4, 5, 9 and 10, split
  // along the diagonal from 4 to 10.
  const INT band[6] = {4, 10, 9, 4, 5, 10};
  for (UINT k = 0; k < 6; ++k) EXPECT_EQ(o->GetIndex(12 + k), band[k]) << k;
  // Triangle 23 of the 24 starts at index 69. It joins the last two vertices of ring 3, 17 and 18,
  // to the last bottom pole copy, 22.
  EXPECT_EQ(o->GetIndex(69), 17);
  EXPECT_EQ(o->GetIndex(70), 18);
  EXPECT_EQ(o->GetIndex(71), 22);
}

TEST_F(Primitives, HalfSphereSpansHalfATurnWithNormalsOutwards) {
  SphereParameters p = {1, 4, 0, 0};
  TestObject* o = Built(PRIMITIVE_HALF_SPHERE, &p);
  ASSERT_EQ(o->GetVertexCount(), 23u);
  // Ring 1 runs from longitude 0 to pi with x and z negated.
  ExpectVector(PositionOf(o, 4), kRoot2, kRoot2, 0);
  // Unlike the full sphere's ring, this one does not end where it began: its last vertex lies
  // opposite the first.
  ExpectVector(PositionOf(o, 8), -kRoot2, kRoot2, 0, 1e-5f);
  for (UINT i = 0; i < 23; ++i) {
    EXPECT_NEAR(Length(PositionOf(o, i)), 1, 1e-5f) << i;
    // Position and normal both have length 1, so a product near 1 means that they point the same
    // way; an inward normal would give -1.
    EXPECT_GT(Dot(NormalOf(o, i), PositionOf(o, i)), 0.99f) << i;
  }
}

TEST_F(Primitives, DiscOfThreeSegmentsIsAFanClosedAfterOneTurn) {
  DiscParameters p = {2, 2, 0, PRIMITIVE_AXIS_XY, 0, 0xFFFFFFFF, 7, 1, 1};
  TestObject* o = Built(PRIMITIVE_DISC, &p);
  EXPECT_EQ(p.segments, 3u);
  // The centre, three rim vertices and a repeat of the first rim vertex make five. The fan needs
  // the repeat to close.
  ASSERT_EQ(o->GetVertexCount(), 5u);
  ExpectGroup(GroupOf(o, 0), 0, 0, 5, 0, 5, 3, PRIMITIVE_TRIANGLE_FAN, 0);
  for (UINT k = 0; k < 5; ++k) EXPECT_EQ(o->GetIndex(k), INT(k));
  ExpectVector(PositionOf(o, 4), PositionOf(o, 1).x, PositionOf(o, 1).y, PositionOf(o, 1).z, 1e-5f);
  // Vertex 1 at a third of a turn: (sin, cos) of 2 pi / 3.
  ExpectVector(PositionOf(o, 1), std::sin(2.0943952f), -0.5f, 0);
  // The rim's texture angle is a quarter turn behind its position angle: cos(120 - 90 degrees) is
  // about 0.866, so u is about 0.933.
  EXPECT_NEAR(TexCoordOf(o, 1).x, 0.5f * std::cos(2.0943952f - 1.5707964f) + 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 0).x, 0.5f);
  EXPECT_EQ(o->GetVertexSpecular(3), 7u);
}

TEST_F(Primitives, FlatDiscLiesInItsAxisPlaneWithTheAxisNormalAndConeTipStandsOnY) {
  struct Case {
    UINT axis;
    Vector3 normal;
    int flat;  // the component that stays 0
  } cases[] = {{PRIMITIVE_AXIS_XY, {0, 0, -1}, 2}, {PRIMITIVE_AXIS_YZ, {1, 0, 0}, 0}, {PRIMITIVE_AXIS_XZ, {0, 1, 0}, 1}};
  for (const Case& c : cases) {
    DiscParameters p = {3, 8, 0, c.axis, 0, 0, 0, 1, 1};
    TestObject* o = Built(PRIMITIVE_DISC, &p);
    for (UINT i = 0; i < o->GetVertexCount(); ++i) {
      Vector3 v = PositionOf(o, i);
      const float component[3] = {v.x, v.y, v.z};
      EXPECT_FLOAT_EQ(component[c.flat], 0) << c.axis << " " << i;
      // Vertex 0 is the centre, at distance 0. The others lie at half the diameter of 3.
      if (i) {
        EXPECT_NEAR(Length(v), 1.5f, 1e-5f);
      }
      ExpectVector(NormalOf(o, i), c.normal.x, c.normal.y, c.normal.z);
    }
  }
  DiscParameters cone = {2, 4, 6, PRIMITIVE_AXIS_XZ, 2, 0, 0, 1, 1};
  TestObject* o = Built(PRIMITIVE_DISC, &cone);
  // A height of 6 is centred on the origin, which puts the tip at y = 3 and the rim at y = -3.
  ExpectVector(PositionOf(o, 0), 0, 3, 0);
  EXPECT_FLOAT_EQ(PositionOf(o, 2).y, -3);
  // Texture mode 2 maps nothing.
  EXPECT_FLOAT_EQ(TexCoordOf(o, 2).x, 0);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 2).y, 0);
}

TEST_F(Primitives, GridTwoByOneHasSixVerticesAndRowsMeasuredInColumns) {
  GridParameters p = {4, 2, 2, 1, PRIMITIVE_AXIS_XY, 0xFFFFFFFF, 0, 1, 3};
  TestObject* o = Built(PRIMITIVE_GRID, &p);
  // Two columns and one row need (2 + 1) x (1 + 1) = 6 vertices, and two cells of two triangles
  // need 12 indices.
  ASSERT_EQ(o->GetVertexCount(), 6u);
  ExpectGroup(GroupOf(o, 0), 0, 0, 6, 0, 12, 4, PRIMITIVE_TRIANGLE_LIST, 0);
  ExpectVector(PositionOf(o, 0), -2, 1, 0);
  ExpectVector(PositionOf(o, 5), 2, -1, 0);
  ExpectVector(NormalOf(o, 5), 0, 0, -1);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 5).x, 1);
  // v is the row divided by the number of columns, not rows, times the v scale: 1 / 2 x 3 = 1.5.
  EXPECT_FLOAT_EQ(TexCoordOf(o, 5).y, 1.5f);  // half the v scale at the last row
  // A row holds three vertices, so vertex 3 lies directly below vertex 0. The first cell is split
  // into (3, 0, 1) and (3, 1, 4).
  const INT indices[12] = {3, 0, 1, 3, 1, 4, 4, 1, 2, 4, 2, 5};
  for (UINT k = 0; k < 12; ++k) EXPECT_EQ(o->GetIndex(k), indices[k]) << k;

  // In this plane the grid's width runs along z, so the first corner's -2 moves from x to z.
  p.axis = PRIMITIVE_AXIS_YZ;
  o = Built(PRIMITIVE_GRID, &p);
  ExpectVector(PositionOf(o, 0), 0, 1, -2);
  p.axis = PRIMITIVE_AXIS_XZ;
  o = Built(PRIMITIVE_GRID, &p);
  ExpectVector(PositionOf(o, 0), -2, 0, 1);
  ExpectVector(NormalOf(o, 0), 0, 1, 0);
  // An axis outside the list leaves positions and normals zero.
  p.axis = 3;
  o = Built(PRIMITIVE_GRID, &p);
  ExpectVector(PositionOf(o, 5), 0, 0, 0);
  ExpectVector(NormalOf(o, 5), 0, 0, 0);
}

TEST_F(Primitives, BoxHasSixStripGroupsOverLocalIndices) {
  BoxParameters p = {1, 2, 3, 0, 0xFFFFFFFF, 0, 0.25f, 0.75f};
  TestObject* o = Built(PRIMITIVE_BOX, &p, 0x80);
  ASSERT_EQ(o->GetGroupCount(), 6u);
  EXPECT_EQ(o->GetVertexCount(), 24u);
  for (UINT g = 0; g < 6; ++g) ExpectGroup(GroupOf(o, g), INT(g), INT(4 * g), 4, INT(4 * g), 4, 2, 0, 1);
  // All six faces number their vertices 0 to 3, and the group's first vertex, 4 x g, selects the
  // face.
  for (UINT k = 0; k < 24; ++k) EXPECT_EQ(o->GetIndex(k), INT(k % 4));
  // The sizes are half extents, so a box of 1, 2, 3 reaches from -1 to 1 in x, and likewise from
  // -2 to 2 and from -3 to 3.
  ExpectVector(PositionOf(o, 0), -1, 2, 3);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 0).x, 0.75f);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 0).y, 0.25f);
  // Mode 1 exchanges the two texture values at vertex 0, from (0.75, 0.25) to (0.25, 0.75).
  p.mode = 1;
  o = Built(PRIMITIVE_BOX, &p);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 0).x, 0.25f);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 0).y, 0.75f);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 9).x, 0.75f);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 9).y, 0.25f);
  p.mode = 2;
  o = Built(PRIMITIVE_BOX, &p);
  // Mode 2 turns the box inwards: vertex 0 lies on the plane x = 1 while its normal points to -x,
  // towards the centre.
  ExpectVector(PositionOf(o, 0), 1, 2, -3);
  ExpectVector(NormalOf(o, 0), -1, 0, 0);
}

TEST_F(Primitives, BoxFacesLieOnTheirPlanesAndAreWoundAlike) {
  // Outward modes put every face on the plane its normal names; the inward box faces its centre.
  for (UINT mode : {0u, 1u, 2u}) {
    BoxParameters p = {1, 2, 3, mode, 0, 0, 0, 1};
    TestObject* o = Built(PRIMITIVE_BOX, &p);
    const float half[3] = {1, 2, 3};
    float winding = 0;
    o->Lock();
    for (UINT g = 0; g < 6; ++g) {
      Vector3 n = NormalOf(o, 4 * g);
      // The normals run along the axes, so this sum picks the half size in the normal's direction:
      // (0, 1, 0) gives 2. With inward normals the faces lie at minus that distance.
      float extent = std::fabs(n.x) * half[0] + std::fabs(n.y) * half[1] + std::fabs(n.z) * half[2];
      for (UINT i = 4 * g; i < 4 * g + 4; ++i) {
        ExpectVector(NormalOf(o, i), n.x, n.y, n.z);
        EXPECT_FLOAT_EQ(Dot(PositionOf(o, i), n), mode == 2 ? -extent : extent) << mode << " " << i;
      }
    }
    // The strips' own face normals agree with the stored normals on one side for every face.
    std::vector<Vector3> stored;
    // The normals are copied out first because ComputeFlatNormals overwrites them with those of
    // the triangles.
    for (UINT i = 0; i < 24; ++i) stored.push_back(NormalOf(o, i));
    o->ComputeFlatNormals();
    for (UINT g = 0; g < 6; ++g) {
      float d = Dot(NormalOf(o, 4 * g), stored[4 * g]);
      EXPECT_NEAR(std::fabs(d), 1, 1e-5f) << mode << " " << g;
      // The first face sets the expected sign and the other five must match it. A single face
      // wound the other way would be culled differently from the rest.
      if (g == 0) winding = d;
      EXPECT_EQ(d > 0, winding > 0) << mode << " " << g;
    }
    o->Unlock(0);
  }
}

TEST_F(Primitives, BoxOfAnUnknownModeKeepsItsGroupsAndZeroVertices) {
  BoxParameters p = {1, 1, 1, 3, 0xFFFFFFFF, 0xFFFFFFFF, 1, 1};
  TestObject* o = Built(PRIMITIVE_BOX, &p);
  EXPECT_EQ(o->GetGroupCount(), 6u);
  for (UINT i = 0; i < 24; ++i) {
    ExpectVector(PositionOf(o, i), 0, 0, 0);
    // The record asks for white, so a colour of zero shows that the vertices were not written at
    // all for this mode.
    EXPECT_EQ(o->GetVertexColor(i), 0u);
    EXPECT_FLOAT_EQ(TexCoordOf(o, i).x, 0);
  }
}

TEST_F(Primitives, AxesAreThreeColouredLines) {
  AxesParameters p = {5, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  TestObject* o = Built(PRIMITIVE_AXES, &p, 0x40);
  ASSERT_EQ(o->GetVertexCount(), 6u);
  // The cull word is -1 although the mesh was made with 0x40: lines do not take a cull mode from
  // the render flags.
  ExpectGroup(GroupOf(o, 0), 0, 0, 6, 0, 6, 3, PRIMITIVE_LINE_LIST, -1);
  ExpectVector(PositionOf(o, 0), 0, 0, 0);
  ExpectVector(PositionOf(o, 1), 5, 0, 0);
  ExpectVector(PositionOf(o, 3), 0, 5, 0);
  ExpectVector(PositionOf(o, 5), 0, 0, 5);
  // Vertices 0 and 1 form the x line, 2 and 3 the y line, 4 and 5 the z line, so these three
  // checks touch one end of each.
  EXPECT_EQ(o->GetVertexColor(1), 0xFFFF0000u);
  EXPECT_EQ(o->GetVertexColor(2), 0xFF00FF00u);
  EXPECT_EQ(o->GetVertexColor(4), 0xFF0000FFu);
}

TEST_F(Primitives, ViewPyramidOfFourSidesFollowsTheVirtualScreensAspect) {
  // The virtual size is set before the build because the four-sided pyramid takes its proportions
  // from it.
  world.data->virtualWidth = 800;
  world.data->virtualHeight = 600;
  ViewPyramidParameters p = {4, 1, 10, 0.7853982f, 0xFF0000FF, 0xFFFF0000};
  TestObject* o = Built(PRIMITIVE_VIEW_PYRAMID, &p);
  ASSERT_EQ(o->GetVertexCount(), 6u);
  ExpectGroup(GroupOf(o, 0), 0, 0, 6, 0, 6, 4, PRIMITIVE_TRIANGLE_FAN, -1);
  // The tip lies at z = -1 and the base 10 further on, at z = 9. The base then has four corners
  // and a repeat of the first to close the fan.
  ExpectVector(PositionOf(o, 0), 0, 0, -1);
  EXPECT_EQ(o->GetVertexColor(0), 0xFF0000FFu);
  // h = tan(pi / 4) x 10; corners at 3 pi / 4 and onwards, y stretched by 4 / 3.
  ExpectVector(PositionOf(o, 1), -10 * kRoot2, 10 * kRoot2 * 4 / 3, 9, 1e-4f);
  for (UINT k = 1; k <= 5; ++k) {
    Vector3 v = PositionOf(o, k);
    EXPECT_NEAR(std::fabs(v.y) / std::fabs(v.x), 4.0f / 3, 1e-4f) << k;
    EXPECT_EQ(o->GetVertexColor(k), 0xFFFF0000u);
  }
  ExpectVector(PositionOf(o, 5), PositionOf(o, 1).x, PositionOf(o, 1).y, 9, 1e-4f);

  ViewPyramidParameters three = {3, 1, 10, 0.5f, 0, 0};
  o = Built(PRIMITIVE_VIEW_PYRAMID, &three);
  ASSERT_EQ(o->GetVertexCount(), 5u);
  // rho = 0.5 x 10 x 0.5 with no tangent; vertex 1 at 2 pi / 3 + pi / 2.
  float b = 2.0943952f + 1.5707964f;
  // The radius is 2.5 and the angle 210 degrees, so the corner is at about (-2.165, -1.25). The 4
  // / 3 stretch does not apply to three sides.
  ExpectVector(PositionOf(o, 1), 2.5f * std::cos(b), 2.5f * std::sin(b), 9, 1e-5f);
}

TEST_F(Primitives, TubeOfThreeSegmentsClosesOnItsFirstPair) {
  TubeParameters p = {2, 4, 6, 0, 1, 0, 0, 0xFFFFFFFF, 0, 2, 3};
  TestObject* o = Built(PRIMITIVE_TUBE, &p);
  EXPECT_EQ(p.segments, 3u);
  EXPECT_EQ(p.forcedOne, 1u);
  // Three segments give three pairs spread over a whole turn with both ends included, at 0, 180
  // and 360 degrees. The last pair repeats the first one's place with a different u.
  ASSERT_EQ(o->GetVertexCount(), 6u);
  ExpectGroup(GroupOf(o, 0), 0, 0, 6, 0, 6, 4, PRIMITIVE_TRIANGLE_STRIP, 0);
  // Diameters 2 and 4 give radii 1 and 2, and the height of 6 puts the ends at y = 3 and y = -3.
  // Even vertices belong to the first end, odd ones to the second.
  ExpectVector(PositionOf(o, 0), 0, 3, 1);
  ExpectVector(PositionOf(o, 1), 0, -3, 2);
  ExpectVector(PositionOf(o, 2), 0, 3, -1, 1e-5f);  // half a turn
  ExpectVector(PositionOf(o, 4), 0, 3, 1, 1e-5f);   // a full turn
  // u falls from its scale of 2 to 0 over the turn, passing 1 halfway.
  EXPECT_FLOAT_EQ(TexCoordOf(o, 0).x, 2);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 2).x, 1);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 5).x, 0);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 1).y, 3);
  // The normal runs along the tube's axis, not outwards from its wall.
  ExpectVector(NormalOf(o, 3), 0, 1, 0);

  p.axis = 2;
  p.textureMode = 1;
  o = Built(PRIMITIVE_TUBE, &p);
  ExpectVector(PositionOf(o, 0), 1, 0, 3);
  ExpectVector(PositionOf(o, 1), 2, 0, -3);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 0).x, 1);
  EXPECT_FLOAT_EQ(TexCoordOf(o, 1).x, 0);
}

TEST_F(Primitives, RingDiscWithOneRingIsAFanWrittenAsAList) {
  RingDiscParameters p = {2, 4, 1, 0.5f, 1, PRIMITIVE_AXIS_XY, 0xFFFFFFFF, 0};
  TestObject* o = Built(PRIMITIVE_RING_DISC, &p);
  // The count is 1 + segments x (rings + 1) = 1 + 4 x 2, one ring more than the triangles use.
  ASSERT_EQ(o->GetVertexCount(), 9u);
  ExpectGroup(GroupOf(o, 0), 0, 0, 9, 0, 12, 4, PRIMITIVE_TRIANGLE_LIST, 0);
  // The last triangle goes back to vertex 1, so this shape closes without a repeated rim vertex.
  const INT indices[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
  for (UINT k = 0; k < 12; ++k) EXPECT_EQ(o->GetIndex(k), indices[k]) << k;
  ExpectVector(PositionOf(o, 0), 0, 0, 0);
  ExpectVector(PositionOf(o, 1), 1, 0, 0, 1e-6f);  // a quarter turn
  EXPECT_NEAR(TexCoordOf(o, 1).x, 1.0f, 1e-6f);
  EXPECT_NEAR(TexCoordOf(o, 1).y, 0.5f, 1e-6f);
  // The four vertices past the last ring are there and zero.
  for (UINT i = 5; i < 9; ++i) {
    ExpectVector(PositionOf(o, i), 0, 0, 0);
    EXPECT_EQ(o->GetVertexColor(i), 0u);
  }
}

TEST_F(Primitives, RingDiscOuterRingsGrowBetweenTheirNeighboursAndSinkAgainstTheNormal) {
  struct Case {
    UINT axis;
    Vector3 normal;
  } cases[] = {{PRIMITIVE_AXIS_XY, {0, 0, -1}}, {PRIMITIVE_AXIS_YZ, {1, 0, 0}}, {PRIMITIVE_AXIS_XZ, {0, 1, 0}}};
  for (const Case& c : cases) {
    RingDiscParameters p = {8, 4, 2, 0.5f, 3, c.axis, 0, 0};
    TestObject* o = Built(PRIMITIVE_RING_DISC, &p);
    ASSERT_EQ(o->GetVertexCount(), 17u);
    // The centre fan has 4 triangles and the two bands between the three rings have 8 each: 20
    // triangles, 60 indices.
    EXPECT_EQ(IndexCountOf(o), 3u * 4 * 5);
    // Diameters 8 / 3, then d + (8 - d) / 2 twice; depths 0, 2 - 2 x 0.5, 2 - 2 x 0.25.
    const float diameters[3] = {8.f / 3, 8.f / 3 + (8 - 8.f / 3) / 2, 0};
    // The diameters come to about 2.667, 5.333 and 6.667. Each step covers half of what is left to
    // 8, so the outermost ring stays short of the full diameter.
    const float second = diameters[1] + (8 - diameters[1]) / 2;
    const float depths[3] = {0, 1, 1.5f};
    for (UINT k = 1; k <= 3; ++k) {
      float d = k == 3 ? second : diameters[k - 1];
      for (UINT j = 0; j < 4; ++j) {
        Vector3 v = PositionOf(o, 1 + (k - 1) * 4 + j);
        float along = Dot(v, c.normal);
        EXPECT_NEAR(along, -depths[k - 1], 1e-5f) << c.axis << " " << k;
        // Taking away the part along the normal leaves the distance from the axis, which is
        // compared with the ring's radius whatever the plane.
        Vector3 inPlane = {v.x - along * c.normal.x, v.y - along * c.normal.y, v.z - along * c.normal.z};
        EXPECT_NEAR(Length(inPlane), d / 2, 1e-4f) << c.axis << " " << k;
      }
    }
    // The second band's first pair: (R(1, 0), R(2, 0), R(2, 1)) and (R(1, 1), R(1, 0), R(2, 1)).
    EXPECT_EQ(o->GetIndex(12), 1);
    EXPECT_EQ(o->GetIndex(13), 5);
    EXPECT_EQ(o->GetIndex(14), 6);
    EXPECT_EQ(o->GetIndex(15), 2);
    EXPECT_EQ(o->GetIndex(16), 1);
    EXPECT_EQ(o->GetIndex(17), 6);
  }
}

TEST_F(Primitives, CullModeComesFromTheRenderFlags) {
  struct Case {
    DWORD options;
    INT cull;
  } cases[] = {{0, 0}, {0x40, 0}, {0x40 | 0x80 | 0x100, 0}, {0x100, 2}, {0x80 | 0x100, 2}, {0x80, 1}};
  // With no flag set the cull mode is 0. 0x40 beats both other flags, and 0x100 beats 0x80.
  for (UINT type : {1u, 2u, 3u, 4u, 5u, 9u, 10u}) {
    for (const Case& c : cases) {
      AllRecords records;
      TestObject* o = Built(type, records.Of(type), c.options);
      EXPECT_EQ(GroupOf(o, 0).cullMode, c.cull) << type << " " << std::hex << c.options;
    }
  }
  // Axes and view pyramid keep -1 even with 0x80 set, which gives 1 on the types above.
  for (UINT type : {6u, 7u}) {
    AllRecords records;
    EXPECT_EQ(GroupOf(Built(type, records.Of(type), 0x80), 0).cullMode, -1) << type;
  }
}

TEST_F(Primitives, EveryTypeBuildsOnEveryVertexKind) {
  // A kind that lacks some of the fields a shape supplies must still accept the build.
  for (DWORD kind : {kObjectVertexLit, kObjectVertexTwoTexture, kObjectVertexPointSprite, kObjectVertexScreen}) {
    for (UINT type = 1; type <= 10; ++type) {
      AllRecords records;
      TestObject* o = Built(type, records.Of(type), 0, kind);
      EXPECT_GT(o->GetVertexCount(), 0u) << kind << " " << type;
      EXPECT_GT(o->GetGroupCount(), 0u) << kind << " " << type;
    }
  }
}

TEST_F(Primitives, UnknownTypesBadRecordsAndZeroCountsAreRefusedWithTheMeshAsItWas) {
  AxesParameters axes = {1, 0, 0, 0};
  // A valid axes mesh is built first, so the checks at the end can tell whether any refused call
  // altered it.
  TestObject* o = Built(PRIMITIVE_AXES, &axes);
  // Zero counts are refused here, whereas too few segments on a sphere, disc or tube are raised to
  // three.
  GridParameters noColumns = {1, 1, 0, 1, 0, 0, 0, 1, 1};
  GridParameters noRows = {1, 1, 1, 0, 0, 0, 0, 1, 1};
  RingDiscParameters noSegments = {1, 0, 0, 0.5f, 1, 0, 0, 0};
  RingDiscParameters noRings = {1, 4, 0, 0.5f, 0, 0, 0, 0};
  ViewPyramidParameters noSides = {0, 1, 10, 1, 0, 0};
  TerrainParameters noCells = {10, 0, 0, 1, 0, 0, 0, 1, 1};
  // The terrain's cell count can be negative, so a test against zero alone would let this record
  // through.
  TerrainParameters negativeCells = {10, -3, 0, 1, 0, 0, 0, 1, 1};
  EXPECT_EQ(o->CreatePrimitive(0, &axes), RESULT_FAIL);
  EXPECT_EQ(o->CreatePrimitive(11, &axes), RESULT_FAIL);
  EXPECT_EQ(o->CreatePrimitive(PRIMITIVE_SPHERE, nullptr), RESULT_FAIL);
  EXPECT_EQ(o->CreatePrimitive(PRIMITIVE_GRID, &noColumns), RESULT_FAIL);
  EXPECT_EQ(o->CreatePrimitive(PRIMITIVE_GRID, &noRows), RESULT_FAIL);
  EXPECT_EQ(o->CreatePrimitive(PRIMITIVE_RING_DISC, &noSegments), RESULT_FAIL);
  EXPECT_EQ(o->CreatePrimitive(PRIMITIVE_RING_DISC, &noRings), RESULT_FAIL);
  EXPECT_EQ(o->CreatePrimitive(PRIMITIVE_VIEW_PYRAMID, &noSides), RESULT_FAIL);
  EXPECT_EQ(o->CreatePrimitive(PRIMITIVE_TERRAIN, &noCells), RESULT_FAIL);
  EXPECT_EQ(o->CreatePrimitive(PRIMITIVE_TERRAIN, &negativeCells), RESULT_FAIL);
  EXPECT_EQ(o->GetVertexCount(), 6u);
  ExpectVector(PositionOf(o, 1), 1, 0, 0);
  EXPECT_EQ(GroupOf(o, 0).primitiveType, PRIMITIVE_LINE_LIST);
}

TEST_F(Primitives, AFailedCreateEndsEveryType) {
  for (UINT type = 1; type <= 10; ++type) {
    TestObject* o = Mesh(kObjectVertexLit);
    // Set after the mesh is made, so that the failure strikes during CreatePrimitive.
    renderer->failInit = TestKindBit(TEST_INDEX);
    AllRecords records;
    EXPECT_EQ(o->CreatePrimitive(type, records.Of(type)), RESULT_FAIL) << type;
    // Put back before the next round makes its mesh. The check above is an EXPECT, so this line is
    // reached even when a type does not fail as expected.
    renderer->failInit = 0;
  }
}
