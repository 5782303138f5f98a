// The collection panel: toggled items queue their texts either way, the completion fires once
// every item is collected (a panel of empty records at once), its lists in their order, and its
// sounds.
#include "ScreensFixture.h"
#include "ScreensProbe.h"

namespace {

// Part 5 carries text 10 and part 6 carries none, so the tests can tell a queued text from a
// missing one. The completion names no objects to show, which is why that list must read back
// empty.
constexpr const char* kCollection =
    "tooltip simple slidesound=3\n"
    "item layer=1 level=0 part=5 text=10\n"
    "item layer=2 level=0 part=6\n"
    "completion text=30 sound=9 unlockparams=0x0102 unlock=0x8001,0x8002\n";

class Simple : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(w.game.loadResult, 0);
    w.SetLevels({kScreenTypeScene, kScreenTypeScene, kScreenTypeScene}, 2);
    p = w.Add<SimplePanel>(kCollection);
    ASSERT_NE(p, nullptr);
    SimpleParamRecord* record = p->GetSimpleRecord();
    // The lists read from the panel's file are checked here, before the loop below deletes them.
    // After the loop only the recorded calls are left to look at.
    ASSERT_EQ(record->lists[kCompletionUnlockParams]->GetCount(), 1);
    EXPECT_EQ(record->lists[kCompletionUnlockParams]->GetElement(0), 0x0102u);
    EXPECT_EQ(record->lists[kCompletionUnlockObjects]->GetCount(), 2);
    EXPECT_EQ(record->lists[kCompletionShowObjects]->GetCount(), 0);
    const char* names[kCompletionListCount] = {"ShowObjects", "HideObjects", "LockObjects", "UnlockObjects",
                                               "UnlockParams"};
    // Each list is deleted before its slot is overwritten, since the record holds plain pointers.
    // The replacements write their name and argument into applied, which makes the order of the
    // lists visible.
    for (int k = 0; k < kCompletionListCount; ++k) {
      delete record->lists[k];
      record->lists[k] = new RecordingList(&applied, names[k]);
    }
  }

  PanelWorld_ w;
  SimplePanel* p = nullptr;
  std::vector<std::string> applied;
};

}  // namespace

TEST_F(Simple, AToggledItemQueuesItsTextWhetherItShowsOrHides) {
  EXPECT_EQ(p->TogglePart(0, 5, false), 1);
  EXPECT_EQ(Probe(p).GetPendingTexts(), std::vector<DWORD>{10});
  EXPECT_EQ(p->TogglePart(0, 5, true), 1);
  EXPECT_NE(p->GetLayer(1)->flags & LAYER_FADE_OUT, 0u) << "the item fades out";
  EXPECT_EQ(Probe(p).GetPendingTexts(), (std::vector<DWORD>{10, 10}));
  // The answer is the item's layer, 2 for part 6, and -1 when no item matches the level and part.
  EXPECT_EQ(p->TogglePart(0, 6, true), 2);
  EXPECT_EQ(Probe(p).GetPendingTexts().size(), 2u) << "an item without a text queues none";
  EXPECT_EQ(p->TogglePart(0, 7, true), -1);
  EXPECT_EQ(Probe(p).GetPendingTexts().size(), 2u);
}

TEST_F(Simple, TheCompletionFiresOnceWhenEveryItemIsCollected) {
  EXPECT_EQ(p->CountLockedItems(), 2u);
  EXPECT_FALSE(p->CheckCompletion());
  p->TogglePart(0, 5, true);
  EXPECT_EQ(p->CountLockedItems(), 1u);
  EXPECT_FALSE(p->CheckCompletion());
  EXPECT_TRUE(applied.empty());
  p->TogglePart(0, 6, true);
  EXPECT_EQ(p->CountLockedItems(), 0u);
  EXPECT_TRUE(p->CheckCompletion());
  EXPECT_EQ(p->IsCompleted(), 1);
  EXPECT_EQ(applied, (std::vector<std::string>{"ShowObjects -1", "HideObjects -1", "LockObjects -1",
                                               "UnlockObjects -1", "UnlockParams 2"}));
  // Part 5 queued 10, part 6 queued nothing and the completion added 30 behind them.
  EXPECT_EQ(Probe(p).GetPendingTexts(), (std::vector<DWORD>{10, 30}));
  EXPECT_EQ(p->played, std::vector<WORD>{9});
  // A completed panel still answers true, so the single firing shows only in the unchanged counts
  // of applied lists and played sounds.
  EXPECT_TRUE(p->CheckCompletion());
  EXPECT_EQ(applied.size(), 5u) << "it fires once";
  EXPECT_EQ(p->played.size(), 1u);
}

TEST_F(Simple, APanelOfEmptyRecordsCompletesAtOnceAndTheSoundsArePreloaded) {
  // Both items name no layer and so do not count as locked. The count is 0 without any toggle, and
  // the first check completes the panel.
  SimplePanel* empty = w.Add<SimplePanel>("tooltip simple\nitem\nitem\ncompletion sound=4\n");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->CountLockedItems(), 0u);
  EXPECT_TRUE(empty->CheckCompletion());
  EXPECT_TRUE(Probe(empty).GetPendingTexts().empty()) << "completion text -1";
  EXPECT_EQ(empty->played, std::vector<WORD>{4});

  p->PreloadSounds();
  // An unlocked panel preloads its slide sound 3 and its completion sound 9. Once locked it leaves
  // out the slide sound.
  EXPECT_EQ(p->loaded, (std::vector<WORD>{3, 9}));
  p->loaded.clear();
  p->Lock();
  p->PreloadSounds();
  EXPECT_EQ(p->loaded, std::vector<WORD>{9});
}
