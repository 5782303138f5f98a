// The two profile blocks of a layered screen: progress (flags and alpha of every layer) and state
// (the flag snapshot), written and read back, and the blocks they refuse without changing the
// screen.
#include "LayeredFixture.h"

namespace {

// Saves a screen's progress or state into a memory buffer, reads the bytes back through a stream,
// and compares the layers or the snapshot. SetUp loads a scene of three groups, since a flag
// snapshot can only be taken once the scene mesh has groups. For refusals, the tests first put
// recognisable values into the screen and then check that these survive the failed load.
class ProfileBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(w.loadResult, RESULT_OK);
    ASSERT_EQ(s.readResult, RESULT_OK);
    ASSERT_EQ(s.screen.LoadObjectFile(s.screen.GetSceneObject(), u"scene.obj.3dx"), RESULT_OK);
  }

  // The order matters: the screen is built on this world and unloads in its destructor, and
  // members are destroyed in reverse, so the world is still there.
  GameTestWorld w{WorldWithScene(3)};
  LoadedScreen s{w.data, DefaultLayers(3)};
};

}  // namespace

TEST_F(ProfileBlocksTest, ProgressRoundTripsFlagsAndAlpha) {
  TestLayeredScreen& screen = s.screen;
  for (DWORD i = 0; i < 3; ++i) {
    // Flags become 0x10, 0x11, 0x12 and alphas 0, 0.25, 0.5, which a float holds exactly, so they
    // can be compared for equality.
    screen.GetLayer(i)->flags = 0x10 + i;
    screen.GetLayer(i)->alpha = 0.25f * float(i);
  }
  C3DObjectRawBuffer out;
  ASSERT_EQ(screen.SaveProgress(&out), RESULT_OK);
  const Bytes block = Written(out);
  // A count of four bytes, then four bytes of flags and four of alpha for each of three layers: 28
  // bytes.
  EXPECT_EQ(block.size(), 4u + 3 * 8);
  // Overwrites the layers with values the block does not contain, so the checks below can pass
  // only if LoadProgress restores them.
  for (DWORD i = 0; i < 3; ++i) {
    screen.GetLayer(i)->flags = 0;
    screen.GetLayer(i)->alpha = 9.0f;
  }
  ByteStream in(block);
  ASSERT_EQ(screen.LoadProgress(in.get(), 7), RESULT_OK);
  EXPECT_EQ(screen.GetLayer(2)->flags, 0x12u);
  EXPECT_EQ(screen.GetLayer(2)->alpha, 0.5f);
  EXPECT_EQ(screen.GetLayer(0)->alpha, 0.0f);
}

TEST_F(ProfileBlocksTest, AProgressBlockOfAnotherBuildOrCutShortChangesNothing) {
  TestLayeredScreen& screen = s.screen;
  screen.GetLayer(0)->flags = 0x55;
  struct Case {
    const char* what;
    std::string block;
  };
  // The first two blocks begin with a layer whose flags are 1. If layers were stored while
  // reading, layer 0 would lose its 0x55 before the error is noticed.
  const Case cases[] = {
      {"another layer count", "u32 2\nu32 1\nf32 1\nu32 1\nf32 1\n"},
      {"cut in the last layer", "u32 3\nu32 1\nf32 1\nu32 1\nf32 1\nu32 1\n"},
      {"no count", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = c.block.empty() ? Bytes() : RawBytes(c.block);
    ByteStream in(bytes);
    EXPECT_EQ(screen.LoadProgress(in.get(), 0), RESULT_FAIL);
    EXPECT_EQ(screen.GetLayer(0)->flags, 0x55u) << "no layer changes";
  }
  TestLayeredScreen empty(w.data, 1);
  Bytes zero = RawBytes("u32 0\n");
  ByteStream in(zero);
  EXPECT_EQ(empty.LoadProgress(in.get(), 0), RESULT_OK) << "a screen of no layers reads a count of 0";
}

TEST_F(ProfileBlocksTest, StateBeforeAnySnapshotIsASingleZeroAndReadsBackAsNoSnapshot) {
  TestLayeredScreen& screen = s.screen;
  C3DObjectRawBuffer out;
  ASSERT_EQ(screen.SaveState(&out), RESULT_OK);
  EXPECT_EQ(Written(out), RawBytes("u32 0\n"));

  // Gives LoadState a snapshot to drop; without it, the null check further down would pass even if
  // nothing happened.
  screen.SnapshotLayerFlags();
  ASSERT_NE(screen.GetFlagSnapshot(), nullptr);
  const Bytes zero = Written(out);
  ByteStream in(zero);
  ASSERT_EQ(screen.LoadState(in.get(), 0), RESULT_OK);
  EXPECT_EQ(screen.GetFlagSnapshot(), nullptr);
  screen.GetLayer(0)->flags = LAYER_ARMED;
  EXPECT_FALSE(screen.UpdateTriggers(0, -1)) << "nothing changes until the next snapshot";
  EXPECT_EQ(screen.GetLayer(0)->flags, LAYER_ARMED);
}

TEST_F(ProfileBlocksTest, StateRoundTripsTheSnapshotAndRefusesAShortOne) {
  TestLayeredScreen& screen = s.screen;
  for (DWORD i = 0; i < 3; ++i) screen.GetLayer(i)->flags = 1u << i;
  screen.SnapshotLayerFlags();
  C3DObjectRawBuffer out;
  ASSERT_EQ(screen.SaveState(&out), RESULT_OK);
  EXPECT_EQ(Written(out), RawBytes("u32 3 1 2 4\n")) << "the group count, then the snapshot";

  // Two words for a scene of three groups: the length in the block need not match the group count.
  Bytes other = RawBytes("u32 2 9 8\n");
  ByteStream in(other);
  ASSERT_EQ(screen.LoadState(in.get(), 0), RESULT_OK);
  ASSERT_EQ(screen.GetSnapshotLength(), 2u) << "the snapshot keeps its own length";
  EXPECT_EQ(screen.GetFlagSnapshot()[1], 8u);
  C3DObjectRawBuffer again;
  ASSERT_EQ(screen.SaveState(&again), RESULT_OK);
  EXPECT_EQ(Written(again), other) << "and is written back whole";

  // The first block promises three words and has two; the second promises four billion and has
  // none.
  for (const char* cut : {"u32 3 1 2\n", "u32 4000000000\n"}) {
    SCOPED_TRACE(cut);
    Bytes bytes = RawBytes(cut);
    ByteStream shortBlock(bytes);
    EXPECT_EQ(screen.LoadState(shortBlock.get(), 0), RESULT_FAIL);
    ASSERT_EQ(screen.GetSnapshotLength(), 2u) << "a refused block keeps the snapshot";
    EXPECT_EQ(screen.GetFlagSnapshot()[0], 9u);
  }
}
