// The raw mesh record: creation, the group-by-group builder, group copies and bounding boxes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "C3DObjectRaw.h"
#include "MeshBytes.h"
#include "OrvaneResult.h"

namespace {

class RawRecordTest : public ::testing::Test {
 protected:
  // Must stay declared before raw, which is given its address: members are built in this order and
  // destroyed in reverse, so the world outlives the record.
  std::unique_ptr<WorldData> world = MakeWorldData();
  C3DObjectRaw raw{world.get()};

  const C3DObjectRawData& Data() const { return *raw.GetData(); }

  // A group of n vertices at (base + i, 2 (base + i), -i).
  void AddLine(UINT group, UINT n, float base) {
    for (UINT i = 0; i < n; ++i) {
      float x = base + float(i);
      // The low bits of the color hold the vertex's number within its group, which lets a test see
      // which vertex landed where.
      ASSERT_EQ(raw.AddVertex(group, x, 2 * x, -float(i), 0xFF000000 | i, 0.5f, 0.25f, 0, 1, 0, 0x11223344), 0);
    }
  }
};

TEST_F(RawRecordTest, CreateMakesZeroedArraysAndDefaultMaterials) {
  ASSERT_EQ(raw.Create(3, 4, 6), 0);
  const C3DObjectRawData& d = Data();
  EXPECT_EQ(d.groupCount, 3u);
  EXPECT_EQ(d.vertexCount, 4u);
  EXPECT_EQ(d.indexCount, 6u);
  EXPECT_EQ(d.indexWidth, 0u);
  EXPECT_EQ(d.modifiers, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.indices[i], 0u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(d.positions[i], 0.0f);
  const float expected[17] = {1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 20};
  for (int g = 0; g < 3; ++g) {
    // Each group has 17 material floats in one shared array, so the last value of group 2 is at 2
    // * 17 + 16 = 50.
    for (int k = 0; k < 17; ++k) EXPECT_EQ(d.materials[g * 17 + k], expected[k]) << g << " " << k;
    EXPECT_EQ(d.textureNames[g][0], 0);
    EXPECT_EQ(d.textureFlags[g], 0u);
  }
}

TEST_F(RawRecordTest, CreateWithoutGroupsHasNoGroupArraysAndReplacesAnEarlierRecord) {
  ASSERT_EQ(raw.Create(2, 10, 10), 0);
  // The first record is freed here; the leak checker would report it otherwise.
  ASSERT_EQ(raw.Create(0, 1, 0), 0);
  // A count of 0 leaves the matching arrays null instead of allocating empty ones, so code that
  // walks them has to look at the count first.
  EXPECT_EQ(Data().groups, nullptr);
  EXPECT_EQ(Data().materials, nullptr);
  EXPECT_EQ(Data().indices, nullptr);
  EXPECT_NE(Data().positions, nullptr);
  EXPECT_EQ(raw.Release(), 0);
  EXPECT_EQ(raw.GetData(), nullptr);
  // Releasing twice is allowed: the first call clears the data pointer and the second finds
  // nothing to free.
  EXPECT_EQ(raw.Release(), 0);
}

TEST_F(RawRecordTest, AddGroupsGivesEveryNewGroupItsDefaults) {
  // Adding no groups succeeds without creating a record, so the data pointer stays null until the
  // next call.
  EXPECT_EQ(raw.AddGroups(0, 1, 0, 0, 0, 0, "none"), 0);
  EXPECT_EQ(raw.GetData(), nullptr);
  ASSERT_EQ(raw.AddGroups(2, PRIMITIVE_TRIANGLE_FAN, 2, 1.5f, 2.5f, 3.5f, "wheel"), 0);
  ASSERT_EQ(raw.AddGroups(1, PRIMITIVE_POINT_LIST, 0, 0, 0, 0, ""), 0);
  const C3DObjectRawData& d = Data();
  ASSERT_EQ(d.groupCount, 3u);
  EXPECT_EQ(d.groups[1].primitiveType, PRIMITIVE_TRIANGLE_FAN);
  EXPECT_EQ(d.groups[1].cullMode, 2);
  EXPECT_EQ(d.groups[1].vertexCount, 0);
  EXPECT_STREQ(d.groupNames[1], "wheel");
  EXPECT_STREQ(d.groupNames[2], "");
  // Three floats per group: index 4 is the second value of group 1. Both groups added by one call
  // get the same values.
  EXPECT_EQ(d.groupVectors[4], 2.5f);
  EXPECT_EQ(d.materials[17 * 2 + 16], 20.0f);
}

TEST_F(RawRecordTest, FinishGroupsAssignsRangesAndFillsIndices) {
  ASSERT_EQ(raw.AddGroups(1, PRIMITIVE_TRIANGLE_STRIP, 1, 0, 0, 0, "a"), 0);
  // Vertices can be added as soon as their group exists. The first vertex and first index of each
  // group are checked after FinishGroups, once all counts are known.
  AddLine(0, 4, 0);
  ASSERT_EQ(raw.AddGroups(1, PRIMITIVE_TRIANGLE_LIST, 0, 0, 0, 0, "b"), 0);
  AddLine(1, 6, 10);
  ASSERT_EQ(raw.SetGroupTexture(1, "b.png", 1, 82), 0);
  ASSERT_EQ(raw.FinishGroups(), 0);
  const C3DObjectRawData& d = Data();
  EXPECT_EQ(d.vertexCount, 10u);
  EXPECT_EQ(d.indexCount, 10u);
  const GroupRecord& a = d.groups[0];
  const GroupRecord& b = d.groups[1];
  EXPECT_EQ(a.id, 0);
  EXPECT_EQ(a.order, 0);
  EXPECT_EQ(a.primitiveCount, 2);
  EXPECT_EQ(b.id, 1);
  EXPECT_EQ(b.order, 1);
  // Group b follows the 4 vertices and 4 indices of group a.
  EXPECT_EQ(b.firstVertex, 4);
  EXPECT_EQ(b.firstIndex, 4);
  EXPECT_EQ(b.vertexCount, 6);
  EXPECT_EQ(b.primitiveCount, 2);
  // The indices start again at 0 in every group; they count from the group's first vertex and not
  // from the start of the record.
  const DWORD indices[10] = {0, 1, 2, 3, 0, 1, 2, 3, 4, 5};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(d.indices[i], indices[i]) << i;
  // Vertex 5 is the second one of group b, at x = 10 + 1 and y = 2 * 11 = 22.
  EXPECT_EQ(d.positions[3 * 5 + 1], 22.0f);
  EXPECT_EQ(d.colors[5], 0xFF000001u);
  EXPECT_EQ(d.speculars[5], 0x11223344u);
  EXPECT_EQ(d.texCoords[2 * 5 + 1], 0.25f);
  EXPECT_EQ(d.normals[3 * 5 + 1], 1.0f);
  EXPECT_STREQ(d.textureNames[1], "b.png");
  EXPECT_EQ(C3DObjectRaw::CheckRecord(&d), 0);
}

TEST_F(RawRecordTest, PrimitiveCountsFollowTheType) {
  // Strips and fans have n - 2 primitives, triangle lists n / 3, line lists n / 2, line strips n -
  // 1 and point lists n. Division drops the rest, 7 / 3 = 2, and too few indices give 0 and not a
  // negative count.
  struct Case {
    INT type;
    UINT indices;
    INT primitives;
  } cases[] = {
      {PRIMITIVE_TRIANGLE_STRIP, 2, 0}, {PRIMITIVE_TRIANGLE_STRIP, 5, 3}, {PRIMITIVE_TRIANGLE_FAN, 6, 4},
      {PRIMITIVE_TRIANGLE_LIST, 2, 0},  {PRIMITIVE_TRIANGLE_LIST, 7, 2},  {PRIMITIVE_LINE_LIST, 5, 2},
      {PRIMITIVE_LINE_STRIP, 1, 0},     {PRIMITIVE_LINE_STRIP, 4, 3},     {PRIMITIVE_POINT_LIST, 3, 3},
  };
  for (const Case& c : cases) {
    C3DObjectRaw one(world.get());
    ASSERT_EQ(one.AddGroups(1, c.type, 0, 0, 0, 0, nullptr), 0);
    for (UINT i = 0; i < c.indices; ++i) ASSERT_EQ(one.AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(one.FinishGroups(), 0);
    EXPECT_EQ(one.GetData()->groups[0].primitiveCount, c.primitives) << "type " << c.type << " n " << c.indices;
  }
  // A type outside the six keeps its count.
  C3DObjectRaw other(world.get());
  ASSERT_EQ(other.AddGroups(1, 9, 0, 0, 0, 0, nullptr), 0);
  // A marker value: if it's still there afterwards, FinishGroups has left the count alone.
  other.GetData()->groups[0].primitiveCount = 77;
  ASSERT_EQ(other.FinishGroups(), 0);
  EXPECT_EQ(other.GetData()->groups[0].primitiveCount, 77);
}

TEST_F(RawRecordTest, BuilderRefusesGroupsThatDoNotExist) {
  // There is no record at all yet, which is refused like a group number that is too high.
  EXPECT_EQ(raw.AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), RESULT_FAIL);
  ASSERT_EQ(raw.AddGroups(1, 1, 0, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(raw.AddVertex(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), RESULT_FAIL);
  EXPECT_EQ(raw.SetGroupTexture(1, "x", 0, 0), RESULT_FAIL);
  // Longer than a texture name can be. It is cut to 259 characters plus the closing zero, and the
  // call still succeeds.
  std::string longName(300, 'n');
  ASSERT_EQ(raw.SetGroupTexture(0, longName.c_str(), 5, 6), 0);
  EXPECT_EQ(std::strlen(Data().textureNames[0]), 259u);
  EXPECT_EQ(Data().textureFlags[0], 5u);
}

TEST_F(RawRecordTest, CopyGroupFromAppendsTheSourceGroup) {
  C3DObjectRaw source(world.get());
  ASSERT_EQ(source.AddGroups(1, PRIMITIVE_TRIANGLE_LIST, 0, 0, 0, 0, "first"), 0);
  // Three vertices at 9 stand before the group that is copied, so a copy that started at the wrong
  // vertex would show in the positions.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(source.AddVertex(0, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(source.AddGroups(1, PRIMITIVE_TRIANGLE_STRIP, 2, 7, 8, 9, "second"), 0);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(source.AddVertex(1, float(i), 1, 2, 0xFF0000FF, 0.5f, 1, 0, 0, 1, 7), 0);
  ASSERT_EQ(source.SetGroupTexture(1, "second.png", 1, 82), 0);
  ASSERT_EQ(source.FinishGroups(), 0);

  ASSERT_EQ(raw.CopyGroupFrom(1, &source), 0);
  ASSERT_EQ(raw.FinishGroups(), 0);
  const C3DObjectRawData& d = Data();
  ASSERT_EQ(d.groupCount, 1u);
  EXPECT_EQ(d.vertexCount, 4u);
  EXPECT_EQ(d.groups[0].primitiveType, PRIMITIVE_TRIANGLE_STRIP);
  EXPECT_EQ(d.groups[0].cullMode, 2);
  EXPECT_EQ(d.groups[0].primitiveCount, 2);
  EXPECT_STREQ(d.groupNames[0], "second");
  EXPECT_STREQ(d.textureNames[0], "second.png");
  EXPECT_EQ(d.groupVectors[2], 9.0f);
  EXPECT_EQ(d.positions[3 * 3], 3.0f);
  EXPECT_EQ(d.colors[3], 0xFF0000FFu);

  // From itself: the arrays move while the copy grows them.
  ASSERT_EQ(raw.CopyGroupFrom(0, &raw), 0);
  ASSERT_EQ(raw.FinishGroups(), 0);
  EXPECT_EQ(Data().groupCount, 2u);
  EXPECT_EQ(Data().groups[1].firstVertex, 4);
  // The second copy starts at vertex 4, so vertex 7 repeats vertex 3 with x = 3.
  EXPECT_EQ(Data().positions[3 * 7], 3.0f);
  EXPECT_STREQ(Data().textureNames[1], "second.png");

  // A group number outside the source and a missing source are both refused.
  EXPECT_EQ(raw.CopyGroupFrom(5, &source), RESULT_FAIL);
  EXPECT_EQ(raw.CopyGroupFrom(0, nullptr), RESULT_FAIL);
}

TEST_F(RawRecordTest, BoundingBoxes) {
  Vector3 min, max;
  ASSERT_EQ(raw.GetBoundingBox(&min, &max), 0);
  // Without vertices the call succeeds and the minimum stays above the maximum, as with the
  // texture bounds of the modifiers.
  EXPECT_EQ(min.x, 3.4028235e38f);
  EXPECT_EQ(max.z, 1.1754944e-38f);

  ASSERT_EQ(raw.AddGroups(1, PRIMITIVE_TRIANGLE_LIST, 0, 0, 0, 0, nullptr), 0);
  AddLine(0, 3, 0);
  ASSERT_EQ(raw.AddGroups(1, PRIMITIVE_TRIANGLE_LIST, 0, 0, 0, 0, nullptr), 0);
  AddLine(1, 3, -5);
  ASSERT_EQ(raw.FinishGroups(), 0);
  ASSERT_EQ(raw.GetBoundingBox(&min, &max), 0);
  // The box spans both groups: x runs from -5 in the second to 2 in the first, y is twice x, and z
  // goes from 0 down to -2 in each.
  EXPECT_EQ(min.x, -5.0f);
  EXPECT_EQ(min.y, -10.0f);
  EXPECT_EQ(min.z, -2.0f);
  EXPECT_EQ(max.x, 2.0f);
  EXPECT_EQ(max.y, 4.0f);
  EXPECT_EQ(max.z, 0.0f);

  ASSERT_EQ(raw.GetGroupBoundingBox(0, &min, &max), 0);
  EXPECT_EQ(min.x, 0.0f);
  EXPECT_EQ(max.x, 2.0f);
  // The range used is the one of the group that the record's id names.
  raw.GetData()->groups[0].id = 1;
  ASSERT_EQ(raw.GetGroupBoundingBox(0, &min, &max), 0);
  // Group 0 now names group 1, whose x values are -5, -4 and -3.
  EXPECT_EQ(min.x, -5.0f);
  EXPECT_EQ(max.x, -3.0f);
  EXPECT_EQ(raw.GetGroupBoundingBox(2, &min, &max), RESULT_FAIL);
}

TEST_F(RawRecordTest, CheckRecordFindsWhatLeavesTheRecord) {
  ASSERT_EQ(raw.AddGroups(1, PRIMITIVE_TRIANGLE_LIST, 0, 0, 0, 0, nullptr), 0);
  AddLine(0, 3, 0);
  ASSERT_EQ(raw.FinishGroups(), 0);
  C3DObjectRawData* d = raw.GetData();
  ASSERT_EQ(C3DObjectRaw::CheckRecord(d), 0);
  // Three vertices allow indices 0 to 2, so 3 is the first one outside.
  d->indices[2] = 3;
  EXPECT_EQ(C3DObjectRaw::CheckRecord(d), RESULT_FAIL);
  // Each change is undone before the next, so that every refusal has a single cause.
  d->indices[2] = 2;
  // Two triangles would need 6 indices and the group has 3.
  d->groups[0].primitiveCount = 2;
  EXPECT_EQ(C3DObjectRaw::CheckRecord(d), RESULT_FAIL);
  d->groups[0].primitiveCount = 1;
  // With one group, 0 is the one id that stays inside the record.
  d->groups[0].id = 1;
  EXPECT_EQ(C3DObjectRaw::CheckRecord(d), RESULT_FAIL);
  d->groups[0].id = 0;
  d->groups[0].primitiveType = 6;
  EXPECT_EQ(C3DObjectRaw::CheckRecord(d), RESULT_FAIL);
}

}  // namespace
