// The level's two profile blocks: what they carry back, the blocks they refuse without changing
// the level, and a text's use travelling in the profile across an intro entry, a save, a reload and
// the next entry.
#include "LevelFixture.h"

namespace {

// Fixture with a level of two layers and two parameters whose model is loaded. Progress and State
// turn the two profile blocks into byte vectors, so whole blocks can be compared, cut and patched.
class LevelProfileTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelWorldOptions o;
    o.meshLayers = LayerQuads(2);
    MakeWorld(o);
    ASSERT_EQ(ReadLevel(LevelDescription(DefaultLayers(2).substr(7), {"", ""})), RESULT_OK);
    ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
  }

  // The failure check is an EXPECT because an ASSERT may only be used in a function that returns
  // void. Taking the base class lets the helper serve both the fixture's level and a second one
  // built in a test.
  Bytes Progress(ScreenLayeredLevelBase* l) {
    C3DObjectRawBuffer out;
    EXPECT_EQ(l->SaveProgress(&out), RESULT_OK);
    return Written(out);
  }
  Bytes State(ScreenLayeredLevelBase* l) {
    C3DObjectRawBuffer out;
    EXPECT_EQ(l->SaveState(&out), RESULT_OK);
    return Written(out);
  }
};

}  // namespace

TEST_F(LevelProfileTest, TheProgressBlockCarriesTheModeParameterTextsAndQueue) {
  level->GetLayer(1)->flags = 0x33;
  level->SetMode(3);
  level->SetCurrentParam(1);
  level->SetWaitingTextIndex(40);
  level->PushPopupText(7);
  level->PushPopupText(8);
  level->OnTimeOut();
  // The numbers in the text items all differ within an item's value and spare, so fields or items
  // read in the wrong order would show up in the checks below.
  LevelParam* p = level->GetLevelParam(1);
  p->waitingText = TextItem{1, 0, 2, 1};
  p->startText = TextItem{3, 1, 4, 0};
  p->entryObjective = TextItem{5, 0, 6, 1};
  p->doneText = TextItem{7, 1, 8, 1};
  p->leaveObjective = TextItem{9, 1, 10, 0};
  p->timeOutText.done = 1;
  const Bytes block = Progress(level.get());
  // In order: the layer count and 8 bytes per layer, then mode, current parameter, waiting text
  // and pending count, the two queued texts, two single bytes, the parameter count, and five texts
  // of 10 bytes for each of the two parameters. That makes 150 bytes.
  EXPECT_EQ(block.size(), 4u + 2 * 8 + 4 + 4 + 4 + 4 + 2 * 4 + 1 + 1 + 4 + 2 * 5 * 10);

  TestLevel other(wd, 0);
  ASSERT_EQ(other.Load(), RESULT_OK);
  const Bytes file = RawBytes(LevelDescription(DefaultLayers(2).substr(7), {"", ""}));
  ByteStream f(file);
  // The description has to be read before the progress, because a block is accepted only when its
  // layer and parameter counts match those of the level.
  ASSERT_EQ(other.ReadReleaseData(f.get()), RESULT_OK);
  ByteStream in(block);
  ASSERT_EQ(other.LoadProgress(in.get(), 0), RESULT_OK);
  EXPECT_EQ(other.GetLayer(1)->flags, 0x33u);
  EXPECT_EQ(other.GetMode(), 3u);
  EXPECT_EQ(other.GetCurrentParam(), 1u);
  EXPECT_EQ(other.GetWaitingTextIndex(), 40);
  EXPECT_EQ(other.PeekPopupText(), 7);
  EXPECT_EQ(other.GetPendingTextCount(), 2u);
  EXPECT_EQ(other.IsParamFinished(), 1);
  EXPECT_EQ(other.IsTimedOut(), 1);
  const LevelParam* q = other.GetLevelParam(1);
  EXPECT_EQ(q->startText.spare, 4u);
  EXPECT_EQ(q->entryObjective.value, 5);
  EXPECT_EQ(q->doneText.done, 1);
  EXPECT_EQ(q->leaveObjective.repeat, 1);
  EXPECT_EQ(q->timeOutText.done, 0) << "the time-out text is not saved";
  // Saving the loaded level again must give the same bytes, which also covers the fields that are
  // not checked one by one.
  EXPECT_EQ(Progress(&other), block);
  other.Unload();
}

TEST_F(LevelProfileTest, AProgressBlockThatDoesNotFitTheLevelChangesNothing) {
  level->GetLayer(0)->flags = 0x11;
  // Exactly one queued text fixes the offsets used below. The parameter count follows the 20 bytes
  // of the layer part, four fields of 4 bytes, the text and two single bytes: 20 + 16 + 4 + 2 =
  // 42.
  level->PushPopupText(5);
  const Bytes before = Progress(level.get());
  // The block of this level with one field changed at the given offset (the layer part is 4 + 2 x
  // 8 bytes; then mode, current parameter, waiting text, pending count and one text).
  auto patched = [&](size_t at, DWORD value) {
    Bytes b = before;
    for (int i = 0; i < 4; ++i) b[at + i] = BYTE(value >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    Bytes block;
  };
  // The huge pending count is chosen for its size in bytes: 0x40000000 texts of 4 bytes are 2 to
  // the power 32, which is 0 in 32-bit arithmetic. A size check that multiplied in 32 bits would
  // let it through.
  const Case cases[] = {
      {"a current parameter past the parameters", patched(24, 2)},
      {"more pending texts than bytes", patched(32, 0x40000000)},
      {"another parameter count", patched(42, 3)},
      {"another layer count", patched(0, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteStream in(c.block);
    EXPECT_EQ(level->LoadProgress(in.get(), 0), RESULT_FAIL);
    EXPECT_EQ(Progress(level.get()), before);
  }
  for (size_t length = 0; length < before.size(); ++length) {
    SCOPED_TRACE(length);
    Bytes cut(before.begin(), before.begin() + long(length));
    level->GetLayer(0)->flags = 0x11;
    Bytes changed = cut;
    // Flags of the cut block differ, so that a layer change would show.
    if (length > 4) changed[4] ^= 0x80;
    ByteStream in(changed);
    EXPECT_EQ(level->LoadProgress(in.get(), 0), RESULT_FAIL);
    // Comparing the whole block after each length shows that nothing is applied before the block
    // has been read to its end. The ASSERT stops at the first length that fails.
    ASSERT_EQ(Progress(level.get()), before);
  }
}

TEST_F(LevelProfileTest, TheStateBlockCarriesTimersStarsAndDoneBytesAndFitsTheStarsToIt) {
  level->SnapshotLayerFlags();
  level->m_ambientTimers[0] = AmbientTimer{3.0f, 9.0f};
  level->m_ambientTimers[1] = AmbientTimer{1.0f, 2.0f};
  level->GetLevelParam(0)->ambient[1].done = 1;
  const Bytes none = State(level.get());
  // The snapshot takes its count and 4 bytes for each of two layers, and the two ambient channels
  // take 9 bytes each. The last 4 bytes are the star count and the current star, 16 bits each.
  EXPECT_EQ(none.size(), 4u + 2 * 4 + 2 * 9 + 2 + 2) << "no stars in this world";

  // Three stars in the block, the second current.
  Bytes block(none.begin(), none.end() - 4);
  // This replaces the 4 star bytes cut off above. The count is 3 and the current star 1, then each
  // star takes 24 bytes: three position values, the flags, one float and the anchor layer.
  const Bytes stars = RawBytes(
      "u16 3 1\n"
      "f32 10 20 0\nu32 2\nf32 0.5\ns32 1\n"
      "f32 30 40 0\nu32 9\nf32 0.25\ns32 -1\n"
      "f32 50 60 0\nu32 0\nf32 0\ns32 0\n");
  block.insert(block.end(), stars.begin(), stars.end());

  TestLevel other(wd, 0);
  ASSERT_EQ(other.Load(), RESULT_OK);
  const Bytes file = RawBytes(LevelDescription(DefaultLayers(2).substr(7), {"", ""}));
  ByteStream f(file);
  ASSERT_EQ(other.ReadReleaseData(f.get()), RESULT_OK);
  ASSERT_EQ(other.LoadReleaseModel(), RESULT_OK);
  ByteStream in(block);
  ASSERT_EQ(other.LoadState(in.get(), 0), RESULT_OK);
  EXPECT_EQ(other.GetSnapshotLength(), 2u);
  EXPECT_EQ(other.GetAmbientTimer(0).elapsed, 3.0f);
  EXPECT_EQ(other.GetAmbientTimer(1).threshold, 2.0f);
  EXPECT_EQ(other.GetLevelParam(0)->ambient[1].done, 1);
  ASSERT_EQ(other.GetStarCount(), 3);
  EXPECT_EQ(other.GetCurrentStar(), 1);
  EXPECT_EQ(other.GetStar(1)->flags, 9u);
  EXPECT_EQ(other.GetStar(2)->y, 60.0f);
  EXPECT_EQ(other.GetStar(0)->anchorLayer, 1);
  EXPECT_EQ(State(&other), block);

  // A current star past the stars of the block is none.
  Bytes past = none;
  // With no stars in the block even index 0 is past the end. The block goes into the level that
  // already holds three stars, so loading must also remove those.
  past[past.size() - 2] = 0;
  past[past.size() - 1] = 0;
  ByteStream in2(past);
  ASSERT_EQ(other.LoadState(in2.get(), 0), RESULT_OK);
  EXPECT_EQ(other.GetStarCount(), 0);
  EXPECT_EQ(other.GetCurrentStar(), kNoStar);
  other.Unload();
}

TEST_F(LevelProfileTest, AStateBlockCutShortOrHoldingMoreStarsThanBytesChangesNothing) {
  level->SnapshotLayerFlags();
  level->GetLayer(0)->flags = 0x7;
  level->m_ambientTimers[0] = AmbientTimer{3.0f, 9.0f};
  const Bytes before = State(level.get());
  Bytes many = before;
  // The low and high byte of the star count become 0xFF, which claims 65535 stars of 24 bytes
  // while only the 2 bytes of the current star follow.
  many[many.size() - 4] = 0xFF;
  many[many.size() - 3] = 0xFF;
  ByteStream in(many);
  EXPECT_EQ(level->LoadState(in.get(), 0), RESULT_FAIL);
  EXPECT_EQ(State(level.get()), before);
  for (size_t length = 0; length < before.size(); ++length) {
    SCOPED_TRACE(length);
    Bytes cut(before.begin(), before.begin() + long(length));
    // Byte 4 is the first one after the snapshot's length. Flipping a bit in it makes a snapshot
    // copied from a cut block visible in the comparison.
    if (length > 4) cut[4] ^= 0x40;
    ByteStream c(cut);
    EXPECT_EQ(level->LoadState(c.get(), 0), RESULT_FAIL);
    ASSERT_EQ(State(level.get()), before);
  }
}

TEST(LevelTexts, AStartTextIsQueuedOnceUnlessItRepeatsAlsoAcrossASaveAndReload) {
  struct Case {
    const char* item;  // value, repeat, spare, done
    int firstQueued;   // texts queued by the first intro entry
    int laterQueued;   // by the entry after the profile was saved and read into a new level
  };
  // Fields left out of an item count as 0. A text that repeats is queued at both entries, one that
  // doesn't only at the first, and a value of -1 queues nothing. A done byte of 1 in the
  // description wins even over the repeat byte, as the last case shows.
  const Case cases[] = {
      {"5", 1, 0}, {"5,1", 1, 1}, {"-1,1", 0, 0}, {"5,0,0,1", 0, 0}, {"5,1,0,1", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    GameTestWorld w;
    ASSERT_EQ(w.loadResult, RESULT_OK);
    const Bytes file = RawBytes(LevelDescription("layer\n", {std::string("starttext=") + c.item}));
    auto read = [&](TestLevel* l) {
      ASSERT_EQ(l->Load(), RESULT_OK);
      ByteStream s(file);
      ASSERT_EQ(l->ReadReleaseData(s.get()), RESULT_OK);
    };
    TestLevel first(w.data, 0);
    read(&first);
    ASSERT_EQ(first.EnterMode(kLevelModeIntro), RESULT_OK);
    EXPECT_EQ(int(first.GetPendingTextCount()), c.firstQueued);
    while (first.PeekPopupText() != -1) first.PopPopupText();
    // The queue was emptied before this save because the progress block carries the pending texts.
    // Left in, the first entry's text would be counted again in the second level.
    C3DObjectRawBuffer out;
    ASSERT_EQ(first.SaveProgress(&out), RESULT_OK);
    const Bytes block = Written(out);
    first.Unload();

    TestLevel later(w.data, 0);
    read(&later);
    ByteStream in(block);
    // The profile is loaded after the description, so the done byte it carries replaces the one
    // from the description. That is what keeps a used text from being queued again.
    ASSERT_EQ(later.LoadProgress(in.get(), 0), RESULT_OK);
    ASSERT_EQ(later.EnterMode(kLevelModeIntro), RESULT_OK);
    EXPECT_EQ(int(later.GetPendingTextCount()), c.laterQueued);
    if (c.laterQueued) {
      EXPECT_EQ(later.PeekPopupText(), 5);
    }
    later.Unload();
  }
}
