// The .ani.3dx channels of a layered screen, from each screen-model source: what a file gives, the
// framing of absent channels, and the files it refuses.
#include "C3DObjectModifier.h"
#include "LayeredFixture.h"

namespace {

constexpr const char* kTwoLayers = "layers\nlayer\nlayer\n";
// Layer a has no channels and layer b has two kinds, so a test can tell an absent channel from one
// read into the wrong layer.
constexpr const char* kMeshWithChannels =
    "layer a 0 0 1 1\n"
    "layer b 0 0 1 1\n"
    "animation position\nkey 4 1 1 0\nkey 4 3 5 0\n"
    "animation alpha\nkey 10 0\nkey 10 1\n";
// The same path twice: narrow for pack entries and files written to disk, wide for LoadAnimations
// and the static blocks. The two must stay equal or the lookups miss.
constexpr const char* kName = "_raw.full.Win32/_level_0.ani.3dx";
constexpr const WCHAR* kWideName = u"_raw.full.Win32/_level_0.ani.3dx";

GameWorldOptions WithSource(DWORD modelSource, std::vector<PackEntry> pack = {}) {
  GameWorldOptions o;
  // The model source fills the second hex digit, which is 0 in the base: source 2 gives 0x42422. A
  // value above 15 would spill into the next digit.
  o.sourceKinds = 0x42402 | (modelSource << 4);
  o.pack = std::move(pack);
  return o;
}

}  // namespace

TEST(Animations, AFileOfThePackGivesEachLayerItsChannelsOnTheSceneMesh) {
  GameTestWorld w(WithSource(2, {{kName, AnimationBytesOf(kMeshWithChannels)}}));
  ASSERT_EQ(w.loadResult, RESULT_OK);
  LoadedScreen s(w.data, kTwoLayers);
  ASSERT_EQ(s.readResult, RESULT_OK);
  ASSERT_EQ(s.screen.LoadAnimations(kWideName), RESULT_OK);
  // Going through every kind on both layers also catches a channel stored under a neighbouring
  // kind or layer.
  for (INT kind = 0; kind < kModifierKindCount; ++kind) {
    EXPECT_EQ(s.screen.GetAnimation(0, kind), nullptr) << kind;
    bool present = kind == MODIFIER_POSITION || kind == MODIFIER_DIRECT_ALPHA;
    EXPECT_EQ(s.screen.GetAnimation(1, kind) != nullptr, present) << kind;
  }
  C3DObjectModifier* position = s.screen.GetAnimation(1, MODIFIER_POSITION);
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->GetKeyCount(), 2u);
  EXPECT_EQ(position->GetTarget(), s.screen.GetSceneObject());
  // Layers count from 0, so index 2 is one past the last and must give null.
  EXPECT_EQ(s.screen.GetAnimation(2, MODIFIER_POSITION), nullptr);

  EXPECT_EQ(s.screen.FreeAnimations(), RESULT_OK);
  EXPECT_EQ(s.screen.GetAnimation(1, MODIFIER_POSITION), nullptr);
  // Freeing again with no channels left still succeeds, so callers need not track whether any were
  // loaded.
  EXPECT_EQ(s.screen.FreeAnimations(), RESULT_OK);
}

TEST(Animations, AbsentChannelsTakeOnlyTheirKeyCountAndTheLayerCountMustMatch) {
  std::string absent = "u32 2\nu32";
  // One zero key count per kind and layer, 2 x 7 = 14, with no other fields after a zero.
  for (int i = 0; i < 2 * kModifierKindCount; ++i) absent += " 0";
  const Bytes complete = AnimationBytesOf(kMeshWithChannels);
  // Three bytes short, the file still has a valid layer count and a whole position channel, so
  // loading fails only after it has made something.
  const Bytes cut(complete.begin(), complete.end() - 3);
  GameTestWorld w(WithSource(2, {{"absent.ani.3dx", RawBytes(absent + "\n")},
                                 {"three.ani.3dx", RawBytes("u32 3\n")},
                                 {"cut.ani.3dx", cut},
                                 {"empty.ani.3dx", Bytes()}}));
  ASSERT_EQ(w.loadResult, RESULT_OK);
  LoadedScreen s(w.data, kTwoLayers);
  ASSERT_EQ(s.screen.LoadAnimations(u"absent.ani.3dx"), RESULT_OK) << "60 bytes: a count and 14 zeros";
  EXPECT_EQ(s.screen.GetAnimation(1, MODIFIER_SCALE), nullptr);
  EXPECT_EQ(s.screen.LoadAnimations(u"three.ani.3dx"), RESULT_FAIL) << "a file for another model";
  EXPECT_EQ(s.screen.LoadAnimations(u"empty.ani.3dx"), RESULT_FAIL);
  // The channels made before the cut stay for FreeAnimations (the sanitizer sees them go).
  EXPECT_EQ(s.screen.LoadAnimations(u"cut.ani.3dx"), RESULT_FAIL);
  EXPECT_NE(s.screen.GetAnimation(1, MODIFIER_POSITION), nullptr);
  ASSERT_EQ(s.screen.LoadReleaseModel(), RESULT_FAIL) << "no models in this pack";
  // Unloading works after a failed model load too, and takes the leftover channels with it.
  EXPECT_EQ(s.screen.UnloadReleaseModel(), RESULT_OK);
  EXPECT_EQ(s.screen.GetAnimation(1, MODIFIER_POSITION), nullptr);
}

TEST(Animations, AMissingFileFailsExceptAPlainFile) {
  const Bytes channels = AnimationBytesOf(kMeshWithChannels);
  {
    SCOPED_TRACE("pack");
    GameTestWorld w(WithSource(2));
    LoadedScreen s(w.data, kTwoLayers);
    EXPECT_EQ(s.screen.LoadAnimations(kWideName), RESULT_FAIL);
  }
  {
    SCOPED_TRACE("memory");
    GameTestWorld w(WithSource(1));
    LoadedScreen s(w.data, kTwoLayers);
    // The blocks are shared beyond this world, so they are emptied before the miss is tested and
    // again at the end, to keep entries from leaking into other tests.
    GameStaticBlocks().clear();
    EXPECT_EQ(s.screen.LoadAnimations(kWideName), RESULT_FAIL);
    // Built from iterators, the string keeps the zero bytes of the binary data; a C string would
    // end at the first one.
    GameStaticBlocks()[kWideName] = std::string(channels.begin(), channels.end());
    EXPECT_EQ(s.screen.LoadAnimations(kWideName), RESULT_OK);
    EXPECT_NE(s.screen.GetAnimation(1, MODIFIER_DIRECT_ALPHA), nullptr);
    GameStaticBlocks().clear();
  }
  {
    SCOPED_TRACE("plain file");
    GameTestWorld w(WithSource(4));
    LoadedScreen s(w.data, kTwoLayers);
    EXPECT_EQ(s.screen.LoadAnimations(kWideName), RESULT_OK) << "a missing plain file: no animations";
    EXPECT_EQ(s.screen.GetAnimation(1, MODIFIER_POSITION), nullptr);
    // Written only after the first load, so the second shows that an earlier miss is not
    // remembered.
    w.WriteDataFile(kName, channels);
    EXPECT_EQ(s.screen.LoadAnimations(kWideName), RESULT_OK);
    EXPECT_NE(s.screen.GetAnimation(1, MODIFIER_POSITION), nullptr);
  }
  {
    SCOPED_TRACE("another source");
    GameTestWorld w(WithSource(3));
    LoadedScreen s(w.data, kTwoLayers);
    // A source that LoadAnimations does not serve gets its own code, distinct from the RESULT_FAIL
    // of a missing file, and the world's lastResult keeps it.
    EXPECT_EQ(s.screen.LoadAnimations(kWideName), RESULT_OUT_OF_MEMORY);
    EXPECT_EQ(w.data->lastResult, RESULT_OUT_OF_MEMORY);
  }
}
