// The trigger rule and the fade completion rule over the layers whose flags moved since the last
// snapshot.
#include "LayeredFixture.h"

namespace {

// Moves layer flags away from the snapshot taken in SetUp, runs UpdateTriggers with a key and a
// layer to skip (-1 for none), and checks which layers start to fade. In the fixture, layers 0 and
// 3 are of kind MU and answer key 1, layer 1 answers key 2, and layer 2 is the ghost. The snapshot
// must come after the model is loaded, because a screen without scene groups gets none.
// CompleteFade and StepFade are also tried on single layers without a screen.
class TriggersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(s.readResult, RESULT_OK);
    ASSERT_EQ(s.screen.LoadObjectFile(s.screen.GetSceneObject(), u"scene.obj.3dx"), RESULT_OK);
    s.screen.SnapshotLayerFlags();
  }
  LayerState& L(DWORD i) { return *s.screen.GetLayer(i); }

  // Four scene groups for four layers, so neither count cuts the loops short unless a test changes
  // the snapshot.
  GameTestWorld w{WorldWithScene(4)};
  LoadedScreen s{w.data,
                 "layers\nlayer kind=MU\nlayer kind=CO\nlayer kind=GO\nlayer kind=MU flags=visible\n"};
};

}  // namespace

TEST_F(TriggersTest, ArmedLayersOfTheKeysKindAndGhostsFadeTheOtherWay) {
  L(0).flags = LAYER_ARMED;
  L(1).flags = LAYER_ARMED;
  L(2).flags = LAYER_ARMED;
  L(3).flags = LAYER_VISIBLE | LAYER_ARMED;
  EXPECT_TRUE(s.screen.UpdateTriggers(1, -1));
  // A hidden layer starts its fade in at alpha 0. The armed bit gives way to the active bit, so
  // the layer does not fire again on the next key.
  EXPECT_EQ(L(0).flags, LAYER_ACTIVE | LAYER_FADE_IN);
  EXPECT_EQ(L(0).alpha, 0.0f);
  EXPECT_EQ(L(1).flags, LAYER_ARMED) << "another kind waits for its own key";
  EXPECT_EQ(L(2).flags, LAYER_ACTIVE | LAYER_FADE_IN) << "a ghost answers every key";
  // The visible bit stays while the layer fades out; StepFade clears it when alpha reaches 0.
  EXPECT_EQ(L(3).flags, LAYER_VISIBLE | LAYER_ACTIVE | LAYER_FADE_OUT);
  EXPECT_EQ(L(3).alpha, 1.0f);
}

TEST_F(TriggersTest, TheSkippedLayerAndUnchangedLayersAreLeftAlone) {
  L(0).flags = LAYER_ARMED;
  L(2).flags = LAYER_ARMED;
  s.screen.SnapshotLayerFlags();
  EXPECT_FALSE(s.screen.UpdateTriggers(1, -1)) << "flags equal to the snapshot: nothing runs";
  EXPECT_EQ(L(0).flags, LAYER_ARMED);

  // One extra bit is enough to make the flags differ from the snapshot, so the armed layers are
  // looked at again.
  L(0).flags |= LAYER_NEGATIVE;
  L(2).flags |= LAYER_NEGATIVE;
  EXPECT_TRUE(s.screen.UpdateTriggers(1, 0));
  EXPECT_EQ(L(0).flags, LAYER_ARMED | LAYER_NEGATIVE) << "the skip index is untouched though armed for the key";
  EXPECT_EQ(L(2).flags, LAYER_ACTIVE | LAYER_NEGATIVE | LAYER_FADE_IN);
  // Layer 0 is still armed, but key 5 is not its key, and layer 2 is no longer armed after the
  // call before, so nothing fires.
  EXPECT_FALSE(s.screen.UpdateTriggers(5, 3));
}

TEST_F(TriggersTest, UnfinishedFadesAreCompletedFirst) {
  L(0).flags = LAYER_FADE_IN;
  L(0).alpha = 0.4f;
  L(1).flags = LAYER_VISIBLE | LAYER_FADE_OUT;
  L(1).alpha = 0.6f;
  L(2).flags = LAYER_FADE_IN;
  L(2).alpha = 1.0f;  // finished: the per-frame step makes it visible, not this rule
  L(3).flags = LAYER_FADE_OUT;
  L(3).alpha = 0.0f;
  // Completing a fade is not a trigger: flags change here, yet the result is false because no
  // layer was armed.
  EXPECT_FALSE(s.screen.UpdateTriggers(1, -1));
  EXPECT_EQ(L(0).flags, LAYER_VISIBLE);
  EXPECT_EQ(L(0).alpha, 0.4f) << "the alpha is kept";
  EXPECT_EQ(L(1).flags, 0u);
  EXPECT_EQ(L(2).flags, 0u);
  EXPECT_EQ(L(3).flags, 0u);

  LayerState lone = {};
  lone.flags = LAYER_FADE_IN | LAYER_FADE_OUT;
  lone.alpha = 0.5f;
  ScreenLayeredBase::CompleteFade(&lone);
  // Becoming visible through the fade in also ends the matter for the fade out, which would
  // otherwise hide the layer again.
  EXPECT_EQ(lone.flags, LAYER_VISIBLE) << "a fade in is completed before a fade out";
}

TEST_F(TriggersTest, LoopsStopAtTheShortestOfGroupsLayersAndSnapshot) {
  // Replaces the snapshot of four words with one of two zeros, which makes the snapshot the
  // shortest of the three.
  Bytes bytes = RawBytes("u32 2 0 0\n");
  ByteStream in(bytes);
  ASSERT_EQ(s.screen.LoadState(in.get(), 0), RESULT_OK);
  for (DWORD i = 0; i < 4; ++i) L(i).flags = LAYER_ARMED;
  EXPECT_TRUE(s.screen.UpdateTriggers(2, -1));
  // Key 2 reaches layer 1, the last one covered by the snapshot.
  EXPECT_EQ(L(1).flags, LAYER_ACTIVE | LAYER_FADE_IN);
  EXPECT_EQ(L(2).flags, LAYER_ARMED) << "a ghost beyond the two snapshot words";

  TestLayeredScreen noModel(w.data, 1);
  EXPECT_FALSE(noModel.UpdateTriggers(1, -1));
  noModel.SnapshotLayerFlags();
  EXPECT_EQ(noModel.GetFlagSnapshot(), nullptr) << "no scene groups: no snapshot";
}

TEST(LayerFadeStep, AFadeEndsWhenItReachesItsEndAndNotOnlyPastIt) {
  constexpr DWORD kFades = LAYER_FADE_IN | LAYER_FADE_OUT;
  struct Case {
    const char* what;
    DWORD flags;
    float alpha, step;
    // The result of StepFade: true if a fade moved in this step, including the step that finishes
    // it.
    bool fading;
    DWORD flagsAfter;
    float alphaAfter;
  };
  // Alpha is held to 0 and 1: 0.25 - 0.5 ends at 0 and 0.75 + 0.5 at 1. Finishing sets or clears
  // the visible bit and drops the fade bit, while the armed and active bits stay. With both fade
  // bits set the fade out runs here, whereas CompleteFade takes the fade in first.
  const Case cases[] = {
      {"a fade out on its way", LAYER_VISIBLE | LAYER_FADE_OUT, 0.75f, 0.25f, true, LAYER_VISIBLE | LAYER_FADE_OUT,
       0.5f},
      {"a fade out landing on 0", LAYER_VISIBLE | LAYER_FADE_OUT, 0.5f, 0.5f, true, 0u, 0.0f},
      {"a fade out going past 0", LAYER_VISIBLE | LAYER_FADE_OUT | LAYER_ACTIVE, 0.25f, 0.5f, true, LAYER_ACTIVE,
       0.0f},
      {"a fade in on its way", LAYER_FADE_IN, 0.25f, 0.25f, true, LAYER_FADE_IN, 0.5f},
      {"a fade in landing on 1", LAYER_FADE_IN, 0.5f, 0.5f, true, LAYER_VISIBLE, 1.0f},
      {"a fade in going past 1", LAYER_FADE_IN | LAYER_ARMED, 0.75f, 0.5f, true, LAYER_VISIBLE | LAYER_ARMED, 1.0f},
      {"both bits: the fade out runs", kFades, 0.5f, 0.25f, true, kFades, 0.25f},
      {"a fade out already at 0 waits for the trigger rule", LAYER_FADE_OUT, 0.0f, 0.25f, false, LAYER_FADE_OUT,
       0.0f},
      {"no fade", LAYER_VISIBLE, 0.5f, 0.25f, false, LAYER_VISIBLE, 0.5f},
  };
  for (const Case& c : cases) {
    LayerState layer = {};
    layer.flags = c.flags;
    layer.alpha = c.alpha;
    EXPECT_EQ(ScreenLayeredBase::StepFade(&layer, c.step), c.fading) << c.what;
    EXPECT_EQ(layer.flags, c.flagsAfter) << c.what;
    EXPECT_EQ(layer.alpha, c.alphaAfter) << c.what;
  }
}
