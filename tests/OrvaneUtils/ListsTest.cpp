/*
 * Drives FIFOList and its reference-counting descendant CRefList, checking answers, links and the
 * list's single cursor. That cursor is shared state: GetFirst, GetLast, Find and insertions place
 * it, GetNext and GetPrev step it, removals move it on, and GetCount leaves it null. The order of
 * calls inside a test therefore matters. ExpectContents walks the list both ways and loses the
 * cursor, so cursor checks come before it. The CRefList tests mostly start from a fixture of three
 * tagged entries and follow how their counts decide whether a removal unlinks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CRefList.h"
#include "FIFOList.h"
#include "OrvaneResult.h"

namespace {

// Values are addresses of these slots, as the engine stores resource pointers.
int slots[8];
// Takes 0 to 7. The result is never null, so a value cannot be mistaken for the null that ends a
// walk.
void* V(int i) { return &slots[i]; }

// Reads the list both ways, so a broken prev or next link shows as a mismatch.
std::vector<void*> Forward(FIFOList& list) {
  // A null answer can end the loop because the list refuses null values; the walk leaves the
  // cursor null.
  std::vector<void*> out;
  for (void* v = list.GetFirst(); v; v = list.GetNext()) out.push_back(v);
  return out;
}

std::vector<void*> Backward(FIFOList& list) {
  std::vector<void*> out;
  // Inserting at the front turns the tail-to-head walk back into head-to-tail order, so both walks
  // compare with the same expected vector.
  for (void* v = list.GetLast(); v; v = list.GetPrev()) out.insert(out.begin(), v);
  return out;
}

// Moves the cursor off the list, so check the cursor before calling this.
void ExpectContents(FIFOList& list, const std::vector<void*>& expected) {
  EXPECT_EQ(Forward(list), expected);
  EXPECT_EQ(Backward(list), expected);
}

// Find(nullptr) answers the cursor's own node without moving it, which lets a test look at the
// position and then carry on from it.
void* CursorValue(FIFOList& list) {
  FIFOListNode* node = list.Find(nullptr);
  return node ? node->value : nullptr;
}

// Stores V(0) to V(count - 1) in order and leaves the cursor on the last one. A failed ASSERT
// returns from this helper only, and the calling test goes on.
void Fill(FIFOList& list, int count) {
  for (int i = 0; i < count; ++i) ASSERT_EQ(list.AddTail(V(i)), RESULT_OK);
}

}  // namespace

TEST(FIFOList, AddHeadThenAddTailOnEmptyList) {
  FIFOList list;
  EXPECT_EQ(list.AddHead(V(0)), RESULT_OK);
  // An insertion at either end puts the cursor on the new node, as the checks after the next two
  // insertions confirm.
  EXPECT_EQ(CursorValue(list), V(0));
  EXPECT_EQ(list.AddTail(V(1)), RESULT_OK);
  EXPECT_EQ(CursorValue(list), V(1));
  // The cursor is on the tail, so this step takes it off the list; GetFirst and GetLast do not
  // depend on it and recover.
  EXPECT_EQ(list.GetNext(), nullptr);
  EXPECT_EQ(list.GetFirst(), V(0));
  EXPECT_EQ(list.GetLast(), V(1));
  EXPECT_EQ(list.AddHead(V(2)), RESULT_OK);
  EXPECT_EQ(CursorValue(list), V(2));
  ExpectContents(list, {V(2), V(0), V(1)});
}

TEST(FIFOList, EmptyListAnswersZeroEverywhere) {
  FIFOList list;
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetLast(), nullptr);
  EXPECT_EQ(list.GetNext(), nullptr);
  EXPECT_EQ(list.GetPrev(), nullptr);
  EXPECT_EQ(list.RemoveCurrent(), nullptr);
  EXPECT_EQ(list.RemoveCurrentBackward(), nullptr);
  // A null argument names the cursor's entry, and with no cursor there is none to remove, so it
  // fails just as an absent value does.
  EXPECT_EQ(list.Remove(nullptr), RESULT_FAIL);
  EXPECT_EQ(list.Remove(V(0)), RESULT_FAIL);
  EXPECT_EQ(list.Find(nullptr), nullptr);
  EXPECT_EQ(list.Find(V(0)), nullptr);
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST(FIFOList, ZeroValueIsRefusedAndLeavesTheListAsItWas) {
  FIFOList list;
  Fill(list, 2);
  // Fill left the cursor on V(1). Moving it to V(0) first shows that the refused insertions keep
  // the position as well as the contents.
  list.GetFirst();
  EXPECT_EQ(list.AddHead(nullptr), RESULT_FAIL);
  EXPECT_EQ(list.AddTail(nullptr), RESULT_FAIL);
  EXPECT_EQ(list.InsertBeforeCurrent(nullptr), RESULT_FAIL);
  EXPECT_EQ(list.InsertAfterCurrent(nullptr), RESULT_FAIL);
  EXPECT_EQ(CursorValue(list), V(0));
  ExpectContents(list, {V(0), V(1)});
}

TEST(FIFOList, CursorOffTheEndStaysNull) {
  FIFOList list;
  Fill(list, 2);
  list.GetLast();
  EXPECT_EQ(list.GetNext(), nullptr);
  EXPECT_EQ(list.GetNext(), nullptr);
  // A null cursor does not remember which end it left by, so stepping back does not return to the
  // tail; GetFirst, GetLast or Find must place it again.
  EXPECT_EQ(list.GetPrev(), nullptr);
  EXPECT_EQ(list.RemoveCurrent(), nullptr);
  EXPECT_EQ(list.RemoveCurrentBackward(), nullptr);
  EXPECT_EQ(list.Remove(nullptr), RESULT_FAIL);
  ExpectContents(list, {V(0), V(1)});
}

TEST(FIFOList, RemoveCurrentOnOnlyNodeEmptiesTheList) {
  // Both removal directions must clear head and tail when the only node goes, and both answer null
  // since no neighbour is left.
  for (bool backward : {false, true}) {
    FIFOList list;
    ASSERT_EQ(list.AddTail(V(0)), RESULT_OK);
    EXPECT_EQ(backward ? list.RemoveCurrentBackward() : list.RemoveCurrent(), nullptr);
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetLast(), nullptr);
    EXPECT_EQ(list.GetCount(), 0u);
    // The emptied list takes new entries as head and tail again.
    EXPECT_EQ(list.AddHead(V(1)), RESULT_OK);
    ExpectContents(list, {V(1)});
  }
}

TEST(FIFOList, RemoveCurrentMovesTheCursorAndRelinks) {
  // The entry at index "at" is removed from V(0) to V(3); "answer" is both the returned value and
  // the new cursor, and "left" is what remains.
  struct Case {
    int at;
    bool backward;
    void* answer;
    std::vector<void*> left;
  };
  // Forward removal answers the next entry and backward removal the previous one: taking out V(1)
  // forward gives V(2), taking out V(2) backward gives V(1). The tail forward and the head
  // backward have no such neighbour and give null.
  const Case cases[] = {
      {0, false, V(1), {V(1), V(2), V(3)}},  {1, false, V(2), {V(0), V(2), V(3)}},
      {3, false, nullptr, {V(0), V(1), V(2)}}, {0, true, nullptr, {V(1), V(2), V(3)}},
      {2, true, V(1), {V(0), V(1), V(3)}},   {3, true, V(2), {V(0), V(1), V(2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at << (c.backward ? " backward" : " forward"));
    FIFOList list;
    Fill(list, 4);
    // This also places the cursor on the entry that the next call removes.
    ASSERT_NE(list.Find(V(c.at)), nullptr);
    EXPECT_EQ(c.backward ? list.RemoveCurrentBackward() : list.RemoveCurrent(), c.answer);
    EXPECT_EQ(CursorValue(list), c.answer);
    ExpectContents(list, c.left);
  }
}

TEST(FIFOList, WalkThatRemovesContinuesWithTheResult) {
  FIFOList list;
  Fill(list, 6);
  void* v = list.GetFirst();
  while (v) {
    // The distance from the start of slots gives back the number that V was called with.
    int index = static_cast<int>(static_cast<int*>(v) - slots);
    // RemoveCurrent already moves to the following entry, so a GetNext after it would skip one.
    // Here V(0) is removed and answers V(1), GetNext then gives V(2), which is removed in turn.
    v = (index % 2 == 0) ? list.RemoveCurrent() : list.GetNext();
  }
  ExpectContents(list, {V(1), V(3), V(5)});
}

TEST(FIFOList, InsertBeforeCurrent) {
  {
    FIFOList list;
    // With no node to stand before, the new entry becomes both head and tail.
    EXPECT_EQ(list.InsertBeforeCurrent(V(0)), RESULT_OK);
    ExpectContents(list, {V(0)});
  }
  {
    FIFOList list;
    Fill(list, 3);
    list.GetFirst();
    EXPECT_EQ(list.InsertBeforeCurrent(V(5)), RESULT_OK);
    // Inserting before the head must also move the head, which the forward walk below checks.
    EXPECT_EQ(CursorValue(list), V(5));
    ExpectContents(list, {V(5), V(0), V(1), V(2)});
  }
  {
    FIFOList list;
    Fill(list, 3);
    list.Find(V(2));
    EXPECT_EQ(list.InsertBeforeCurrent(V(5)), RESULT_OK);
    EXPECT_EQ(CursorValue(list), V(5));
    // Stepping from the new node reaches the old cursor entry, so the new node's next link is
    // right.
    EXPECT_EQ(list.GetNext(), V(2));
    ExpectContents(list, {V(0), V(1), V(5), V(2)});
  }
  {
    FIFOList list;
    Fill(list, 2);
    // Drops the cursor that Fill left on V(1). Without a cursor the entry is appended, giving 0,
    // 1, 5; with it the order would be 0, 5, 1.
    list.GetCount();
    EXPECT_EQ(list.InsertBeforeCurrent(V(5)), RESULT_OK);
    ExpectContents(list, {V(0), V(1), V(5)});
  }
}

TEST(FIFOList, InsertAfterCurrent) {
  {
    FIFOList list;
    EXPECT_EQ(list.InsertAfterCurrent(V(0)), RESULT_OK);
    ExpectContents(list, {V(0)});
  }
  {
    FIFOList list;
    Fill(list, 3);
    list.GetFirst();
    EXPECT_EQ(list.InsertAfterCurrent(V(5)), RESULT_OK);
    EXPECT_EQ(CursorValue(list), V(5));
    // Stepping back from the new node must reach the entry it was inserted after.
    EXPECT_EQ(list.GetPrev(), V(0));
    ExpectContents(list, {V(0), V(5), V(1), V(2)});
  }
  {
    FIFOList list;
    Fill(list, 3);
    // Inserting after the tail has to move the tail, which the backward walk relies on.
    list.GetLast();
    EXPECT_EQ(list.InsertAfterCurrent(V(5)), RESULT_OK);
    ExpectContents(list, {V(0), V(1), V(2), V(5)});
  }
  {
    FIFOList list;
    Fill(list, 2);
    // Without a cursor this insertion appends too, so both insert calls agree on the tail as the
    // place to use.
    list.GetCount();
    EXPECT_EQ(list.InsertAfterCurrent(V(5)), RESULT_OK);
    EXPECT_EQ(CursorValue(list), V(5));
    ExpectContents(list, {V(0), V(1), V(5)});
  }
}

TEST(FIFOList, RemoveByValueAndByCursor) {
  FIFOList list;
  Fill(list, 4);
  EXPECT_EQ(list.Remove(V(2)), RESULT_OK);
  // A removal by value leaves the cursor on the entry that followed the removed one.
  EXPECT_EQ(CursorValue(list), V(3));
  EXPECT_EQ(list.Remove(V(2)), RESULT_FAIL);
  EXPECT_EQ(CursorValue(list), nullptr);  // the failed walk ran to the end
  list.Find(V(1));
  // The list is now 0, 1, 3 with the cursor on V(1), so the null argument removes V(1) and the
  // cursor moves to V(3).
  EXPECT_EQ(list.Remove(nullptr), RESULT_OK);
  EXPECT_EQ(CursorValue(list), V(3));
  ExpectContents(list, {V(0), V(3)});
}

TEST(FIFOList, RemoveTakesTheFirstOfEqualValues) {
  FIFOList list;
  ASSERT_EQ(list.AddTail(V(0)), RESULT_OK);
  ASSERT_EQ(list.AddTail(V(1)), RESULT_OK);
  ASSERT_EQ(list.AddTail(V(0)), RESULT_OK);
  EXPECT_EQ(list.Remove(V(0)), RESULT_OK);
  // From 0, 1, 0 the earlier duplicate goes, leaving 1, 0; removing the later one would have left
  // 0, 1.
  ExpectContents(list, {V(1), V(0)});
}

TEST(FIFOList, FindMovesTheCursor) {
  FIFOList list;
  Fill(list, 3);
  FIFOListNode* node = list.Find(V(1));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->value, V(1));
  // Asking for the cursor gives the same node, and the GetNext that follows shows the position was
  // kept.
  EXPECT_EQ(list.Find(nullptr), node);
  EXPECT_EQ(list.GetNext(), V(2));
  EXPECT_EQ(list.Find(V(7)), nullptr);
  // The failed search ended past the tail, so the former cursor on V(2) is gone.
  EXPECT_EQ(list.Find(nullptr), nullptr);
}

TEST(FIFOList, GetCountLeavesTheCursorNull) {
  FIFOList list;
  Fill(list, 3);
  list.GetFirst();
  // Counting costs the caller its position, so a walk must not call GetCount between its steps.
  EXPECT_EQ(list.GetCount(), 3u);
  EXPECT_EQ(list.Find(nullptr), nullptr);
  EXPECT_EQ(list.GetNext(), nullptr);
  EXPECT_EQ(list.RemoveCurrent(), nullptr);
  EXPECT_EQ(list.GetCount(), 3u);
}

TEST(FIFOList, DestructorFreesNodesButNeverTheValues) {
  // Heap values: the leak checker reports nodes left behind, a freed value fails the delete below.
  std::vector<std::unique_ptr<int>> values;
  {
    // Deletion goes through the root type, so the nodes are freed only if destruction is
    // dispatched to FIFOList.
    std::unique_ptr<CBaseObject> owner(new FIFOList);
    FIFOList* list = static_cast<FIFOList*>(owner.get());
    for (int i = 0; i < 5; ++i) {
      values.push_back(std::make_unique<int>(i));
      ASSERT_EQ(list->AddTail(values.back().get()), RESULT_OK);
    }
  }
  // The list is gone by now and the values must still be readable and unchanged.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(*values[i], i);
}

TEST(FIFOList, NodeSizeCoversTheDerivedFields) {
  FIFOList plain;
  CRefList counted;
  EXPECT_EQ(plain.GetNodeSize(), sizeof(FIFOListNode));
  EXPECT_EQ(counted.GetNodeSize(), sizeof(CRefListNode));
  // Asked through the base type, the list must still report the larger derived node, since base
  // code that relied on the smaller size would leave no room for the added fields.
  EXPECT_EQ(static_cast<FIFOList&>(counted).GetNodeSize(), sizeof(CRefListNode));
  // The value field must hold a full pointer on the platform being built for.
  EXPECT_GE(sizeof(FIFOListNode::value), sizeof(void*));
}

// The renderer's shape of use: tagged entries, shared by lookup and released by name.
class RefListTest : public testing::Test {
 protected:
  // The result is V(2), V(0), V(1) from head to tail with tags 0xFF, 1 and 0, and one reference on
  // each. A fatal failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_EQ(list.InsertTailTagged(V(0), 1), RESULT_OK);
    ASSERT_EQ(list.InsertTailTagged(V(1), 0), RESULT_OK);
    ASSERT_EQ(list.InsertHeadTagged(V(2), 0xFF), RESULT_OK);
  }
  CRefList list;
};

TEST_F(RefListTest, InsertionSetsTagAndCounts) {
  ExpectContents(list, {V(2), V(0), V(1)});
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(list.GetRef(V(i)), 1u);
    EXPECT_EQ(list.GetManaged(V(i)), 0u);
  }
  // GetTag takes no value and reads the cursor's entry, so Find has to come first.
  list.Find(V(0));
  EXPECT_EQ(list.GetTag(), 1);
  list.Find(V(1));
  EXPECT_EQ(list.GetTag(), 0);
  list.Find(V(2));
  EXPECT_EQ(list.GetTag(), 0xFF);
  // An entry tagged 0 and a missing cursor give the same answer, so GetTag alone cannot tell them
  // apart.
  list.GetCount();
  EXPECT_EQ(list.GetTag(), 0);  // no cursor
}

TEST_F(RefListTest, ReferencedEntrySurvivesOneRemove) {
  EXPECT_EQ(list.AddRef(V(0)), 2u);
  // The count falls from 2 to 1 and the entry stays, so this failure means "still listed", while
  // the last one in this test means "not found".
  EXPECT_EQ(list.Remove(V(0)), RESULT_FAIL);
  EXPECT_EQ(list.GetRef(V(0)), 1u);
  ExpectContents(list, {V(2), V(0), V(1)});
  EXPECT_EQ(list.Remove(V(0)), RESULT_OK);
  ExpectContents(list, {V(2), V(1)});
  EXPECT_EQ(list.Remove(V(0)), RESULT_FAIL);
}

TEST_F(RefListTest, RemoveOfTheCursorEntry) {
  list.Find(V(1));
  // V(1) holds a single reference, so one call is enough to unlink it.
  EXPECT_EQ(list.Remove(nullptr), RESULT_OK);
  ExpectContents(list, {V(2), V(0)});
  list.GetCount();
  EXPECT_EQ(list.Remove(nullptr), RESULT_FAIL);
  ExpectContents(list, {V(2), V(0)});
}

TEST_F(RefListTest, ForcedRemoveCurrentIgnoresTheCount) {
  list.AddRef(V(0));
  list.AddRef(V(0));
  list.Find(V(0));
  // The count is 3, yet force unlinks the entry in one call and answers its successor.
  EXPECT_EQ(list.RemoveCurrent(true), V(1));
  ExpectContents(list, {V(2), V(1)});
}

TEST_F(RefListTest, UnforcedRemoveCurrentStepsOverReferencedEntries) {
  list.AddRef(V(0));
  list.Find(V(0));
  // The count falls from 2 to 1, the entry is kept and the cursor moves on as if it had been
  // removed.
  EXPECT_EQ(list.RemoveCurrent(false), V(1));
  EXPECT_EQ(CursorValue(list), V(1));
  EXPECT_EQ(list.GetRef(V(0)), 1u);
  ExpectContents(list, {V(2), V(0), V(1)});
  list.Find(V(0));
  // The count is 1 now, so the same call unlinks the entry. Its answer is V(1) both times and does
  // not tell whether the entry went.
  EXPECT_EQ(list.RemoveCurrent(false), V(1));
  ExpectContents(list, {V(2), V(1)});
}

TEST_F(RefListTest, RemoveCurrentThroughTheBaseDropsOneReference) {
  list.AddRef(V(1));
  // The base call has no force argument and must still honour the counts, so code that knows only
  // FIFOList cannot drop a shared entry early.
  FIFOList& base = list;
  base.Find(V(1));
  EXPECT_EQ(base.RemoveCurrent(), nullptr);  // stepped past the tail, entry kept
  EXPECT_EQ(list.GetRef(V(1)), 1u);
  base.Find(V(1));
  EXPECT_EQ(base.RemoveCurrent(), nullptr);
  ExpectContents(list, {V(2), V(0)});
}

TEST_F(RefListTest, SweepWithForceEmptiesTheList) {
  list.AddRef(V(2));
  int seen = 0;
  // Forced removal unlinks and advances in one call. V(2) has two references and still takes one
  // step, so three entries give three rounds.
  for (void* v = list.GetFirst(); v; v = list.RemoveCurrent(true)) ++seen;
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(RefListTest, ReleaseAndManagedCountsStopAtZero) {
  EXPECT_EQ(list.Release(V(1)), 0u);
  // The count is unsigned and stays at 0 here rather than wrapping to a huge value.
  EXPECT_EQ(list.Release(V(1)), 0u);
  EXPECT_EQ(list.GetRef(V(1)), 0u);
  ExpectContents(list, {V(2), V(0), V(1)});  // Release never unlinks
  EXPECT_EQ(list.Remove(V(1)), RESULT_OK);  // nothing left to drop: it goes

  EXPECT_EQ(list.AddManaged(V(0)), 1u);
  EXPECT_EQ(list.AddManaged(V(0)), 2u);
  EXPECT_EQ(list.GetManaged(V(0)), 2u);
  EXPECT_EQ(list.ReleaseManaged(V(0)), 1u);
  EXPECT_EQ(list.ReleaseManaged(V(0)), 0u);
  EXPECT_EQ(list.ReleaseManaged(V(0)), 0u);
  EXPECT_EQ(list.GetRef(V(0)), 1u);  // managed and reference counts are apart
}

TEST_F(RefListTest, CountsOfTheCursorEntry) {
  list.Find(V(2));
  // Null names the cursor's entry again and again in these calls, so they leave the cursor in
  // place.
  EXPECT_EQ(list.AddRef(nullptr), 2u);
  EXPECT_EQ(list.GetRef(nullptr), 2u);
  EXPECT_EQ(list.AddManaged(nullptr), 1u);
  EXPECT_EQ(list.Release(nullptr), 1u);
  EXPECT_EQ(list.GetRef(V(2)), 1u);
  EXPECT_EQ(list.GetManaged(V(2)), 1u);
}

TEST_F(RefListTest, AbsentValuesAndNoCursorAnswerZero) {
  // The second reference makes V(0) a witness: a count changed by mistake would show in the check
  // after the loop.
  list.AddRef(V(0));
  // Null counts as absent only without a cursor; with one it would name that entry.
  for (void* absent : {V(7), static_cast<void*>(nullptr)}) {
    list.GetCount();  // leaves no cursor, so 0 names nothing
    EXPECT_EQ(list.AddRef(absent), 0u);
    list.GetCount();
    EXPECT_EQ(list.Release(absent), 0u);
    list.GetCount();
    EXPECT_EQ(list.GetRef(absent), 0u);
    list.GetCount();
    EXPECT_EQ(list.AddManaged(absent), 0u);
    list.GetCount();
    EXPECT_EQ(list.ReleaseManaged(absent), 0u);
    list.GetCount();
    EXPECT_EQ(list.GetManaged(absent), 0u);
    list.GetCount();
    EXPECT_EQ(list.Remove(absent), RESULT_FAIL);
    list.GetCount();
    EXPECT_EQ(list.RemoveCurrent(false), nullptr);
    EXPECT_EQ(list.RemoveCurrent(true), nullptr);
  }
  EXPECT_EQ(list.GetRef(V(0)), 2u);
  ExpectContents(list, {V(2), V(0), V(1)});
}

TEST_F(RefListTest, ShareableLookupByTag) {
  // Find the first shareable entry the way the texture search walks its list.
  void* shared = nullptr;
  for (void* v = list.GetFirst(); v; v = list.GetNext()) {
    // Bit 0 marks a shareable entry. V(2) with 0xFF and V(0) with 1 both qualify, and V(2) is
    // nearer the head. GetTag reads the entry the loop is standing on.
    if (list.GetTag() & 1) {
      shared = v;
      break;
    }
  }
  EXPECT_EQ(shared, V(2));
  EXPECT_EQ(list.AddRef(shared), 2u);
}

TEST(CRefList, PlainInsertionStartsWithNoReference) {
  CRefList list;
  ASSERT_EQ(list.AddTail(V(0)), RESULT_OK);
  // Plain insertion starts at 0 where the tagged calls start at 1; a single Remove unlinks the
  // entry in either case.
  EXPECT_EQ(list.GetRef(V(0)), 0u);
  EXPECT_EQ(list.GetTag(), 0);
  EXPECT_EQ(list.Remove(V(0)), RESULT_OK);
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(list.InsertTailTagged(nullptr, 1), RESULT_FAIL);
  EXPECT_EQ(list.InsertHeadTagged(nullptr, 1), RESULT_FAIL);
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST(CRefList, DeletedThroughTheRootWithEntriesLeft) {
  std::unique_ptr<CBaseObject> owner(new CRefList);
  CRefList* list = static_cast<CRefList*>(owner.get());
  for (int i = 0; i < 4; ++i) ASSERT_EQ(list->InsertTailTagged(V(i), 0), RESULT_OK);
  // Leaves an entry with two references, since counts must not keep nodes alive once the list is
  // destroyed.
  list->AddRef(V(1));
}
