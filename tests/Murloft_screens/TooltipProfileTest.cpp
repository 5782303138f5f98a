// The tooltips' progress blocks in the profile: both kinds back whole, and blocks of another data
// set, with a count beyond their bytes, cut short or with values out of range.
#include <cmath>
#include <cstring>
#include <limits>

#include "ScreensFixture.h"
#include "ScreensProbe.h"

namespace {

// The completion text 8 differs from the 77 the test sets later, so a loaded panel shows whether
// its value came from the file or from the block.
constexpr const char* kSimple = "tooltip simple\nitem layer=1 text=3\nitem layer=2\ncompletion text=8\n";
constexpr const char* kInventory =
    "tooltip inventory\nitem layer=1 keys=7 uses=2\nitem layer=2 keys=8 uses=1\n"
    "combo items=0\ncombo items=1\n";

// Everything a progress block may change.
struct Seen {
  std::vector<DWORD> flags;
  std::vector<float> alphas;
  BYTE completed, locked;
  float t;
  INT state;
  std::vector<DWORD> pending;
  INT completionText = 0;
  DWORD selected = 0;
  std::vector<WORD> uses, combos;

  // Floats are compared exactly, since a saved block must bring back the same bits. Fields that a
  // kind of panel does not have keep their defaults on both sides and so compare equal.
  bool operator==(const Seen& o) const {
    return flags == o.flags && alphas == o.alphas && completed == o.completed && locked == o.locked &&
           t == o.t && state == o.state && pending == o.pending && completionText == o.completionText &&
           selected == o.selected && uses == o.uses && combos == o.combos;
  }
};

template <class Panel>
Seen SeenOf(Panel* p) {
  Seen s;
  for (DWORD i = 0; i < p->GetLayerCount(); ++i) {
    s.flags.push_back(p->GetLayer(i)->flags);
    s.alphas.push_back(p->GetLayer(i)->alpha);
  }
  s.completed = p->IsCompleted();
  s.locked = p->IsLocked();
  s.t = p->GetProgress();
  s.state = p->GetState();
  s.pending = Probe(p).GetPendingTexts();
  // The branch for the other kind is discarded at compile time, so each may call methods that only
  // its own panel type has.
  if constexpr (std::is_same_v<Panel, SimplePanel>) {
    s.completionText = p->GetSimpleRecord()->completionText;
  } else {
    s.selected = p->GetSelectedKey();
    for (DWORD j = 0; j < p->GetItemCount(); ++j) s.uses.push_back(p->GetInventoryItem(j)->usesLeft);
    for (DWORD c = 0; c < p->GetComboCount(); ++c) s.combos.push_back(p->GetCombo(c)->pending);
  }
  return s;
}

// A panel moved away from its file's state.
template <class Panel>
void Play(Panel* p) {
  p->GetLayer(0)->flags = 0x15;
  p->GetLayer(2)->alpha = 0.25f;
  p->PushPopupText(4);
  p->PushPopupText(5);
  p->Lock();
  // State and progress are written after the Lock, because locking may itself turn the slide to
  // closing.
  p->m_state = kTooltipOpening;
  p->m_progress = 0.3f;
}

template <class Panel>
Bytes Saved(Panel* p) {
  WrittenStream out;
  EXPECT_EQ(p->SaveProgress(out.get()), 0);
  return out.Bytes_();
}

template <class Panel>
HRESULT LoadBlock(Panel* p, const Bytes& bytes) {
  BytesStream in(bytes);
  return p->LoadProgress(in.get(), 101);
}

// Writes the value in place, lowest byte first: 5 becomes 05 00 00 00. The block must already
// reach to at + 3, since nothing is appended.
void PutU32(Bytes* b, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = BYTE(v >> (8 * i));
}
void PutF32(Bytes* b, size_t at, float f) {
  DWORD bits;
  // The bits are copied rather than converted, so a NaN reaches the block as it is.
  std::memcpy(&bits, &f, 4);
  PutU32(b, at, bits);
}

// Offsets in the block of a 4-layer panel: the layers (4 + 4 x 8), completed, locked, t, state,
// the pending count.
constexpr size_t kTAt = 4 + 4 * 8 + 2;
// With t at 4 + 32 + 2 = 38, the state lies at 42 and the pending count at 46. A change to the
// layer count of the test panels moves all three.
constexpr size_t kStateAt = kTAt + 4;
constexpr size_t kCountAt = kStateAt + 4;

class Profile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(w.game.loadResult, 0); }
  PanelWorld_ w;
};

}  // namespace

TEST_F(Profile, BothKindsComeBackWhole) {
  SimplePanel* a = w.Add<SimplePanel>(kSimple);
  ASSERT_NE(a, nullptr);
  Play(a);
  // No item has been collected, so the check completes nothing and the queue keeps just the 4 and
  // 5 from Play.
  a->CheckCompletion();
  a->GetSimpleRecord()->completionText = 77;
  const Bytes simple = Saved(a);
  // 46 bytes up to the pending count, then 4 for the count, 8 for the two texts and 4 for the
  // completion text: 62.
  EXPECT_EQ(simple.size(), kCountAt + 4 + 2 * 4 + 4);
  SimplePanel* b = w.Add<SimplePanel>(kSimple);
  ASSERT_EQ(LoadBlock(b, simple), 0);
  EXPECT_TRUE(SeenOf(a) == SeenOf(b));
  EXPECT_EQ(Probe(b).GetPendingTexts(), (std::vector<DWORD>{4, 5}));
  EXPECT_EQ(b->GetSimpleRecord()->completionText, 77);

  InventoryPanel* c = w.Add<InventoryPanel>(kInventory);
  ASSERT_NE(c, nullptr);
  Play(c);
  c->Open(0x00000007);
  w.SetLevels({kScreenTypeScene}, 0);
  // This spends the single use of the second item and settles the second combo, which gives the
  // uses 2, 0 and the combos 1, 0 expected below.
  c->UseItemOn(1, 1, 0, 8, 8);
  const Bytes inventory = Saved(c);
  // 46 + 4 + 8 as for the simple panel, then 4 for the selected key and two bytes for each of the
  // two use counts and two combos: 70.
  EXPECT_EQ(inventory.size(), kCountAt + 4 + 2 * 4 + 4 + 2 * 2 + 2 * 2);
  InventoryPanel* d = w.Add<InventoryPanel>(kInventory);
  // A new panel has both combos pending, so the 0 seen after the load can only come from the
  // block.
  EXPECT_EQ(SeenOf(d).combos, (std::vector<WORD>{1, 1}));
  ASSERT_EQ(LoadBlock(d, inventory), 0);
  EXPECT_TRUE(SeenOf(c) == SeenOf(d));
  EXPECT_EQ(d->GetSelectedKey(), 7u);
  EXPECT_EQ(SeenOf(d).uses, (std::vector<WORD>{2, 0}));
  EXPECT_EQ(SeenOf(d).combos, (std::vector<WORD>{1, 0}));

  // An empty queue comes back empty.
  SimplePanel* e = w.Add<SimplePanel>(kSimple);
  // This panel still holds 4 and 5, so the load has to replace the queue and not add to it.
  ASSERT_EQ(LoadBlock(b, Saved(e)), 0);
  EXPECT_TRUE(Probe(b).GetPendingTexts().empty());
}

// A load must check the whole block before it changes the panel. The same panel takes one bad
// block after another, so anything a refused one left behind would show in the comparison.
TEST_F(Profile, ARefusedBlockChangesNothing) {
  SimplePanel* source = w.Add<SimplePanel>(kSimple);
  InventoryPanel* inventorySource = w.Add<InventoryPanel>(kInventory);
  ASSERT_TRUE(source && inventorySource);
  Play(source);
  Play(inventorySource);
  const Bytes simple = Saved(source);
  const Bytes inventory = Saved(inventorySource);

  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  Bytes otherCount = simple;
  PutU32(&otherCount, 0, 5);
  cases.push_back({"another layer count", otherCount});
  Bytes huge = simple;
  // 0x40000000 entries of 4 bytes are 2^32 bytes, which wraps to 0 in 32 bits. A size check done
  // in 32 bits would take this block for an empty queue.
  PutU32(&huge, kCountAt, 0x40000000);
  cases.push_back({"a pending count beyond the block", huge});
  // Of the 62 bytes these leave 61, 58, 53 and 36: inside the completion text, just before it,
  // inside the first pending text, and right behind the layers.
  for (size_t cut : {size_t(1), size_t(4), size_t(9), simple.size() - 4 - 4 * 8}) {
    Bytes shortBlock(simple.begin(), simple.end() - long(cut));
    cases.push_back({"cut short", shortBlock});
  }
  SimplePanel* fresh = w.Add<SimplePanel>(kSimple);
  const Seen before = SeenOf(fresh);
  for (const Case& c : cases) {
    EXPECT_EQ(LoadBlock(fresh, c.bytes), RESULT_FAIL) << c.what << " " << c.bytes.size();
    EXPECT_TRUE(SeenOf(fresh) == before) << c.what << " " << c.bytes.size();
  }
  InventoryPanel* freshInventory = w.Add<InventoryPanel>(kInventory);
  const Seen inventoryBefore = SeenOf(freshInventory);
  // Cuts of 1 and 2 take half or all of the last word, and 5 reaches back into the second of the
  // four words at the end.
  for (size_t cut : {size_t(1), size_t(2), size_t(5)}) {
    Bytes shortBlock(inventory.begin(), inventory.end() - long(cut));
    EXPECT_EQ(LoadBlock(freshInventory, shortBlock), RESULT_FAIL) << cut;
    EXPECT_TRUE(SeenOf(freshInventory) == inventoryBefore) << cut;
  }
}

// Odd values are corrected here and not refused: the load succeeds each time. Comparisons with NaN
// are false, so a check for below 0 and above 1 alone would let it through; it must come out as 0.
TEST_F(Profile, AStateOutsideTheFourReadsAsClosedAndTIsHeldToItsRange) {
  SimplePanel* p = w.Add<SimplePanel>(kSimple);
  ASSERT_NE(p, nullptr);
  const Bytes block = Saved(p);
  struct Case {
    INT state;
    float t;
    INT expectedState;
    float expectedT;
  } cases[] = {
      {kTooltipOpening, 0.5f, kTooltipOpening, 0.5f},
      {4, 0.5f, kTooltipClosed, 0.5f},
      {-1, 0.5f, kTooltipClosed, 0.5f},
      {kTooltipOpen, 7.0f, kTooltipOpen, 1.0f},
      {kTooltipClosing, -2.0f, kTooltipClosing, 0.0f},
      {kTooltipClosing, std::numeric_limits<float>::quiet_NaN(), kTooltipClosing, 0.0f},
  };
  for (const Case& c : cases) {
    Bytes b = block;
    PutU32(&b, kStateAt, DWORD(c.state));
    PutF32(&b, kTAt, c.t);
    ASSERT_EQ(LoadBlock(p, b), 0);
    EXPECT_EQ(p->GetState(), c.expectedState) << c.state;
    EXPECT_EQ(p->GetProgress(), c.expectedT) << c.t;
  }
}
