/*
 * Checks how an index object stores indices and group records, first on its own and then through
 * the mesh that owns one. Storage builds an index object without a renderer, so width, bounds and
 * refilling can be tested directly. The group tests write through a mesh's SetGroup and read back
 * both from the mesh and from its index object, which share one table. Expectations lean on two
 * rules: a fill returns the position after its range, and an access outside the table or storage
 * changes nothing.
 */
#include <gtest/gtest.h>

#include "C3DObjectIndexMemory.h"
#include "MeshFixture.h"

namespace {

class ObjectIndex : public MeshFixture {};

// An index object of the given kind made and sized outside any renderer.
struct Storage {
  // The type is set before Create, so the index width is already chosen when the storage is sized.
  // The result is kept in a member because the ASSERT macros return from their function and cannot
  // be used in a constructor.
  Storage(WorldData* data, INT type, UINT groups, UINT indices) : index(data) {
    index.SetType(type);
    result = index.Create(groups, indices);
  }
  C3DObjectIndexMemory index;
  HRESULT result;
};

// A group record for every primitive type, with the primitive count that its index count gives.
struct GroupCase {
  INT type;
  INT indices;
  INT primitives;
};
// Six indices give 6 - 2 = 4 triangles as a strip or fan, 6 / 3 = 2 as a list, 6 / 2 = 3 separate
// lines, 6 - 1 = 5 joined lines and 6 points.
const GroupCase kGroups[] = {
    {PRIMITIVE_TRIANGLE_STRIP, 6, 4}, {PRIMITIVE_TRIANGLE_LIST, 6, 2}, {PRIMITIVE_TRIANGLE_FAN, 6, 4},
    {PRIMITIVE_LINE_LIST, 6, 3},      {PRIMITIVE_LINE_STRIP, 6, 5},    {PRIMITIVE_POINT_LIST, 6, 6},
};

}  // namespace

TEST_F(ObjectIndex, SixteenAndThirtyTwoBitStorage) {
  Storage narrow(world.data, kIndex16, 1, 4);
  Storage wide(world.data, kIndex32, 1, 4);
  ASSERT_EQ(narrow.result, RESULT_OK);
  ASSERT_EQ(wide.result, RESULT_OK);
  // 0x12345 needs 17 bits, so the narrow storage keeps the low 16, 0x2345, while the wide one
  // keeps the whole value.
  narrow.index.SetIndex(1, 0x12345);
  wide.index.SetIndex(1, 0x12345);
  EXPECT_EQ(narrow.index.GetIndex(1), 0x2345);
  EXPECT_EQ(wide.index.GetIndex(1), 0x12345);
  // The largest 16-bit index must read back as 65535. Widened as a signed value it would become
  // -1, the answer for a position outside the storage.
  narrow.index.SetIndex(3, 0xFFFF);
  EXPECT_EQ(narrow.index.GetIndex(3), 0xFFFF);
  BYTE size = 0;
  const auto* words = static_cast<const WORD*>(narrow.index.GetBuffer(&size));
  EXPECT_EQ(size, 2);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words[1], 0x2345);
  const auto* dwords = static_cast<const DWORD*>(wide.index.GetBuffer(&size));
  EXPECT_EQ(size, 4);
  ASSERT_NE(dwords, nullptr);
  EXPECT_EQ(dwords[1], 0x12345u);
}

// Positions outside the storage are ignored on write and read as -1, like the base class.
TEST_F(ObjectIndex, PositionsOutsideTheStorageAreIgnored) {
  for (INT type : {kIndex16, kIndex32}) {
    Storage s(world.data, type, 1, 3);
    s.index.FillIndices();
    // Position 3 is the first one past the end, and 0xFFFFFFFF would look like -1 to a signed
    // bounds check.
    for (UINT position : {3u, 4u, 0xFFFFFFFFu}) {
      s.index.SetIndex(position, 7);
      EXPECT_EQ(s.index.GetIndex(position), -1);
    }
    EXPECT_EQ(s.index.GetIndex(2), 2);
    // The result is 2 + 4 = 6 although the storage ends at 3. Values restart at 0 for the range,
    // so position 2 changes from 2 to 0.
    EXPECT_EQ(s.index.FillIndexRange(2, 4), 6u);  // the tail that does not fit is dropped
    EXPECT_EQ(s.index.GetIndex(2), 0);
  }
  C3DObjectIndex base(world.data);
  EXPECT_EQ(base.GetIndex(0), -1);
  // Starts at 9 so that the zero below proves GetBuffer writes the size even when it returns null.
  BYTE size = 9;
  EXPECT_EQ(base.GetBuffer(&size), nullptr);
  EXPECT_EQ(size, 0);
}

TEST_F(ObjectIndex, FillingIndices) {
  Storage s(world.data, kIndex16, 1, 12);
  EXPECT_EQ(s.index.FillIndices(), 12u);
  EXPECT_EQ(s.index.GetIndex(11), 11);
  // Positions 8 to 11 receive 0 to 3, and the result 12 is where a following range would start.
  EXPECT_EQ(s.index.FillIndexRange(8, 4), 12u);
  for (UINT i = 0; i < 4; ++i) EXPECT_EQ(s.index.GetIndex(8 + i), INT(i));
  EXPECT_EQ(s.index.GetIndex(7), 7);
  // An empty range returns its start and writes nothing: position 10 still holds the 2 from the
  // range before.
  EXPECT_EQ(s.index.FillIndexRange(10, 0), 10u);
  EXPECT_EQ(s.index.GetIndex(10), 2);

  Storage none(world.data, kIndex16, 1, 0);
  EXPECT_EQ(none.index.FillIndices(), 0u);
}

TEST_F(ObjectIndex, GroupRecordsOfEveryPrimitiveType) {
  const UINT groups = sizeof kGroups / sizeof kGroups[0];
  TestObject* o = Created(kObjectVertexLit, groups, 6 * groups, 6 * groups);
  UINT next = 0;
  for (UINT g = 0; g < groups; ++g) {
    // The id of -1 asks for the group's own number, which is why r.id is expected to equal g. The
    // cull mode runs through 0, 1 and 2.
    o->SetGroup(g, 6 * g, 6, next, kGroups[g].indices, kGroups[g].primitives, kGroups[g].type, INT(g % 3), -1);
    // The returned position becomes the next group's first index, giving 0, 6, 12 and so on up to
    // 36.
    next = o->FillIndexRange(next, 6);
  }
  EXPECT_EQ(next, 6 * groups);
  for (UINT g = 0; g < groups; ++g) {
    SCOPED_TRACE(g);
    GroupRecord r;
    r.order = 77;
    o->GetGroupRecord(g, &r);
    EXPECT_EQ(r.id, INT(g));
    EXPECT_EQ(r.order, 77);  // left as it was
    EXPECT_EQ(r.firstVertex, INT(6 * g));
    EXPECT_EQ(r.vertexCount, 6);
    EXPECT_EQ(r.firstIndex, INT(6 * g));
    EXPECT_EQ(r.indexCount, kGroups[g].indices);
    EXPECT_EQ(r.primitiveCount, kGroups[g].primitives);
    EXPECT_EQ(r.primitiveType, kGroups[g].type);
    EXPECT_EQ(r.cullMode, INT(g % 3));
    EXPECT_EQ(o->GetPrimitiveType(g), kGroups[g].type);
    EXPECT_EQ(o->GetCullMode(g), INT(g % 3));
    // Indices count from 0 within each group, so the sixth index of each group is 5 and not 6 * g
    // + 5.
    EXPECT_EQ(o->GetIndex(6 * g + 5), 5);
    // The index object's record carries the order word too, zero until someone sets it.
    const GroupRecord* stored = o->GetObjectIndex()->GetGroupRecord(g);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->order, 0);
  }
  // The setters for all groups return how many groups they changed.
  EXPECT_EQ(o->SetPrimitiveTypeAll(PRIMITIVE_POINT_LIST), groups);
  EXPECT_EQ(o->SetCullModeAll(2), groups);
  for (UINT g = 0; g < groups; ++g) {
    EXPECT_EQ(o->GetPrimitiveType(g), PRIMITIVE_POINT_LIST);
    EXPECT_EQ(o->GetCullMode(g), 2);
  }
}

TEST_F(ObjectIndex, GivenIdsAndPartialReads) {
  TestObject* o = Created(kObjectVertexScreen, 4, 16, 16);
  // Group 3 is set before group 1, so records need not be filled in order. Its id of -1 becomes 3,
  // and group 1 is then given 3 explicitly: two groups may carry the same id.
  o->SetGroup(3, 12, 4, 12, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
  o->SetGroup(1, 4, 4, 4, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, 3);
  INT id = -5, first = -5, type = -5;
  o->GetGroup(3, nullptr, nullptr, &first, nullptr, nullptr, &type, nullptr, &id);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(first, 12);
  EXPECT_EQ(type, PRIMITIVE_TRIANGLE_STRIP);
  o->GetGroup(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &id);
  EXPECT_EQ(id, 3);
  o->GetGroup(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  INT order = -5;
  // The index object's GetGroup has one more output than the mesh's, the order word, which the
  // mesh's SetGroup leaves at zero.
  o->GetObjectIndex()->GetGroup(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &order);
  EXPECT_EQ(order, 0);
}

// A group outside the table has no record: setters ignore it and readers leave their outputs.
TEST_F(ObjectIndex, GroupsOutsideTheTable) {
  TestObject* o = Created(kObjectVertexLit, 2, 8, 8);
  EXPECT_EQ(o->GetObjectIndex()->GetGroupRecord(2), nullptr);
  EXPECT_EQ(o->GetObjectIndex()->GetGroupRecord(0xFFFFFFFFu), nullptr);
  o->SetGroup(2, 0, 4, 0, 4, 2, 0, 1, -1);
  o->SetPrimitiveType(2, 1);
  o->SetCullMode(2, 1);
  EXPECT_EQ(o->GetPrimitiveType(2), 0);
  EXPECT_EQ(o->GetCullMode(2), 0);
  // Filled with nines so that a reader writing to the record of a missing group would show.
  GroupRecord r = {9, 9, 9, 9, 9, 9, 9, 9, 9};
  o->GetGroupRecord(2, &r);
  EXPECT_EQ(r.id, 9);
  EXPECT_EQ(r.cullMode, 9);
  o->GetGroupRecord(0, nullptr);
}

// Sizing an index object again replaces its table (the leak check sees the first one go).
TEST_F(ObjectIndex, CreatingAgainReplacesTheTableAndTheStorage) {
  Storage s(world.data, kIndex32, 2, 4);
  // Marks group 1 in the first table. If Create kept old records, firstVertex would read 1 below
  // instead of 0.
  s.index.SetGroup(1, 1, 1, 1, 1, 1, 1, 1, -1);
  ASSERT_EQ(s.index.Create(3, 6), RESULT_OK);
  EXPECT_EQ(s.index.GetGroupCount(), 3u);
  EXPECT_EQ(s.index.GetIndexCount(), 6u);
  ASSERT_NE(s.index.GetGroupRecord(2), nullptr);
  EXPECT_EQ(s.index.GetGroupRecord(1)->firstVertex, 0);
  s.index.SetIndex(5, 5);
  EXPECT_EQ(s.index.GetIndex(5), 5);

  C3DObjectIndex base(world.data);
  // The base class keeps a group table although it stores no indices, so it too must replace the
  // table on a second Create and drop it on Release.
  ASSERT_EQ(base.Create(2, 0), RESULT_OK);
  ASSERT_EQ(base.Create(5, 0), RESULT_OK);
  EXPECT_NE(base.GetGroupRecord(4), nullptr);
  ASSERT_EQ(base.Release(), RESULT_OK);
  EXPECT_EQ(base.GetGroupRecord(0), nullptr);
}
