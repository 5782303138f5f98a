// The scripted action lists: how an element addresses a tooltip or a level, what each kind does to
// the layers, parameters and tooltips it names, what it leaves alone, and the list format.
#include "LevelFixture.h"

namespace {

// Valid layer numbers run from 0 to 0x1F, so the tests use 0x30 and 0x40 for layers that do not
// exist.
constexpr DWORD kLayers = 0x20;
// Levels, like the tooltips below, are numbered 0 to 3, so an element with index 9 points past
// both lists.
constexpr int kLevels = 4;
constexpr int kTooltips = 4;

// Four levels (level 1 a match-three board, the others find-the-objects scenes) of 32 layers and
// two parameters, and four tooltips of 32 layers.
class ActionListsTest : public testing::Test {
 protected:
  // The world gets plain pointers while the two vectors keep ownership of the screens. The pointer
  // and type code arrays are made with new[] because they are left for the world to free.
  void SetUp() override {
    ASSERT_EQ(game.loadResult, RESULT_OK);
    wd = game.data;
    RecordingGameWorld* world = game.world;
    std::string layers;
    for (DWORD i = 0; i < kLayers; ++i) layers += "layer\n";
    file_ = RawBytes(LevelDescription(layers, {"", ""}));
    world->m_levelCount = kLevels;
    world->m_pLevels = new ScreenLayeredLevelBase*[kLevels];
    world->m_pLevelTypeCodes = new DWORD[kLevels];
    for (int i = 0; i < kLevels; ++i) {
      const DWORD type = i == 1 ? kScreenTypeMatchThree : kScreenTypeScene;
      levels.emplace_back(new TestLevel(wd, WORD(i), type));
      // Each level needs its own stream, because reading moves through the bytes and every level
      // has to start at the first one.
      ByteStream s(file_);
      ASSERT_EQ(levels.back()->ReadReleaseData(s.get()), RESULT_OK);
      world->m_pLevels[i] = levels.back().get();
      world->m_pLevelTypeCodes[i] = type;
    }
    world->m_tooltipCount = kTooltips;
    world->m_pTooltips = new ScreenLayeredTooltipBase*[kTooltips];
    world->m_pTooltipTypeCodes = new DWORD[kTooltips];
    for (int i = 0; i < kTooltips; ++i) {
      tooltips.emplace_back(new TestTooltip(wd, WORD(i), kLayers));
      world->m_pTooltips[i] = tooltips.back().get();
      world->m_pTooltipTypeCodes[i] = kScreenTypeTooltipSimple;
    }
  }
  // The world's slots are emptied first, so that its release does not take screens that belong to
  // the test. Unload then runs while the world still exists.
  void TearDown() override {
    DetachScreens(game.world);
    for (auto& l : levels) l->Unload();
    for (auto& t : tooltips) t->Unload();
  }

  // Makes a fresh list of the given kind for each call, so no elements carry over. The target is a
  // level index, which the AddinTooltips list needs; -1 names no level.
  template <class List>
  HRESULT Apply(const std::vector<DWORD>& elements, INT target = -1) {
    List list(wd);
    list.SetElements(elements);
    return list.Apply(target);
  }
  // Returns a reference, so a test can set flags as well as check them. The layer is not tested
  // for null: it must be below kLayers.
  DWORD& LevelFlags(int level, DWORD layer) { return levels[size_t(level)]->GetLayer(layer)->flags; }
  DWORD& TooltipFlags(int tooltip, DWORD layer) { return tooltips[size_t(tooltip)]->GetLayer(layer)->flags; }

  // Declared before the screens, so it is destroyed after them; they hold its world data.
  GameTestWorld game;
  WorldData* wd = nullptr;
  std::vector<std::unique_ptr<TestLevel>> levels;
  std::vector<std::unique_ptr<TestTooltip>> tooltips;

 private:
  Bytes file_;
};

}  // namespace

TEST_F(ActionListsTest, TheHighBitOfAnObjectElementChoosesATooltipOverALevel) {
  // 0x8312 splits into the tooltip bit 0x8000, index 3 and layer 0x12. 0x0312 is the same index
  // and layer without the bit, so it means level 3.
  ASSERT_EQ(Apply<ParamActionList_UnlockObjects>({0x8312, 0x0312}), RESULT_OK);
  EXPECT_EQ(TooltipFlags(3, 0x12), LAYER_ARMED) << "unlocked in tooltip 3";
  EXPECT_EQ(LevelFlags(3, 0x12), LAYER_ACTIVE) << "made active in level 3";
  // The neighbouring layers and screens are combined with OR, so one stray bit in any of them
  // makes the result nonzero.
  EXPECT_EQ(TooltipFlags(3, 0x11) | LevelFlags(3, 0x13) | TooltipFlags(2, 0x12) | LevelFlags(2, 0x12), 0u);
}

TEST_F(ActionListsTest, EachObjectActionChangesItsBitsOnTooltipsAndScenes) {
  // All four bits start set, so each case shows which ones an action clears. A bit that it sets
  // shows no change here: unlocking a tooltip layer leaves the flags equal to start.
  const DWORD start = LAYER_VISIBLE | LAYER_ACTIVE | LAYER_ARMED | LAYER_FADE_IN;
  struct Case {
    const char* kind;
    HRESULT (ActionListsTest::*apply)(const std::vector<DWORD>&, INT);
    DWORD tooltip;  // flags of the tooltip layer afterwards
    DWORD scene;    // flags of the scene layer afterwards
  };
  const Case cases[] = {
      {"unlock", &ActionListsTest::Apply<ParamActionList_UnlockObjects>, start, start & ~LAYER_ARMED},
      {"lock", &ActionListsTest::Apply<ParamActionList_LockObjects>, start & ~LAYER_ARMED,
       start & ~(LAYER_ARMED | LAYER_ACTIVE)},
      {"hide", &ActionListsTest::Apply<ParamActionList_HideObjects>, LAYER_ACTIVE | LAYER_ARMED,
       LAYER_ACTIVE | LAYER_ARMED},
      {"show", &ActionListsTest::Apply<ParamActionList_ShowObjects>, start & ~LAYER_FADE_IN,
       start & ~LAYER_FADE_IN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The flags are set again for each case, or the bits cleared by one action would carry into
    // the next.
    TooltipFlags(0, 4) = start;
    LevelFlags(0, 4) = start;
    LevelFlags(1, 4) = start;
    // The elements name layer 4 of tooltip 0, of level 0 and of level 1. The target is written out
    // because a call through a member pointer cannot use the default argument.
    ASSERT_EQ((this->*c.apply)({0x8004, 0x0004, 0x0104}, -1), RESULT_OK);
    EXPECT_EQ(TooltipFlags(0, 4), c.tooltip);
    EXPECT_EQ(LevelFlags(0, 4), c.scene);
    EXPECT_EQ(LevelFlags(1, 4), start) << "a match-three level keeps its layers";
  }
}

TEST_F(ActionListsTest, HidingALayerThatFadesInStopsTheFadeAndLeavesItInvisible) {
  LevelFlags(0, 7) = LAYER_ACTIVE | LAYER_FADE_IN;
  levels[0]->GetLayer(7)->alpha = 0.4f;
  ASSERT_EQ(Apply<ParamActionList_HideObjects>({0x0007}), RESULT_OK);
  EXPECT_EQ(LevelFlags(0, 7), LAYER_ACTIVE);
  // Hiding touches the flags alone; the alpha stays where the fade had brought it.
  EXPECT_EQ(levels[0]->GetLayer(7)->alpha, 0.4f);
}

TEST_F(ActionListsTest, ParametersAndLayerFlagsChangeOnEveryLevelKind) {
  // For parameter lists the low byte is a parameter number: 0x0101 is parameter 1 of level 1, and
  // 0x0201 is parameter 1 of level 2.
  ASSERT_EQ(Apply<ParamActionList_UnlockParams>({0x0101, 0x0201}), RESULT_OK);
  EXPECT_EQ(levels[1]->GetCurrentParam(), 1u) << "the match-three level changes parameter";
  EXPECT_EQ(levels[2]->GetCurrentParam(), 1u);
  ASSERT_EQ(Apply<ParamActionList_InterfaceObjects>({0x0105}), RESULT_OK);
  // Layer 5 of level 1 is named by both lists, so the check below also shows that the second flag
  // is added to the first.
  ASSERT_EQ(Apply<ParamActionList_NegativeObjects>({0x0105, 0x0006}), RESULT_OK);
  EXPECT_EQ(LevelFlags(1, 5), LAYER_INTERFACE | LAYER_NEGATIVE);
  EXPECT_EQ(LevelFlags(0, 6), LAYER_NEGATIVE);
}

TEST_F(ActionListsTest, ElementsNamingWhatDoesNotExistNameNothing) {
  // Only the world's slot is emptied. The level itself lives on in the vector, so the test can
  // still check that it was left alone.
  game.world->m_pLevels[2] = nullptr;
  // In order: level 9, tooltip 9, layer 0x30 of level 0, layer 0x30 of tooltip 0, the emptied
  // level 2, and at last a real layer, 1 of level 0.
  ASSERT_EQ(Apply<ParamActionList_ShowObjects>({0x0930, 0x8930, 0x0030, 0x8030, 0x0201, 0x0001}), RESULT_OK);
  EXPECT_EQ(LevelFlags(0, 1), LAYER_VISIBLE) << "the last element still counts";
  ASSERT_EQ(Apply<ParamActionList_UnlockParams>({0x0002, 0x0901, 0x0201}), RESULT_OK);
  EXPECT_EQ(levels[0]->GetCurrentParam(), 0u) << "level 0 has two parameters";
  EXPECT_EQ(levels[2]->GetCurrentParam(), 0u);
  ASSERT_EQ(Apply<ParamActionList_NegativeObjects>({0x0940, 0x0040}), RESULT_OK);
  // Index 9 is dropped before it reaches the world, so just the call for tooltip 2 is recorded.
  ASSERT_EQ(Apply<ParamActionList_LockTooltips>({9, 2}), RESULT_OK);
  EXPECT_EQ(game.world->calls, std::vector<std::string>{"LockTooltip 2"});
  // The target level 0 is valid here; it is tooltip 9, in the high word, that does not exist.
  ASSERT_EQ(Apply<ParamActionList_AddinTooltips>({0x00090001}, 0), RESULT_OK);
  for (auto& t : tooltips) EXPECT_TRUE(t->toggles.empty());
}

TEST_F(ActionListsTest, TooltipListsGoThroughTheWorldAndAddinTooltipsNeedsALevel) {
  ASSERT_EQ(Apply<ParamActionList_UnlockTooltips>({3, 1}), RESULT_OK);
  ASSERT_EQ(Apply<ParamActionList_LockTooltips>({0}), RESULT_OK);
  EXPECT_EQ(game.world->calls,
            (std::vector<std::string>{"UnlockTooltip 3", "UnlockTooltip 1", "LockTooltip 0"}));
  // Without a target level the whole list fails before any part is toggled.
  EXPECT_EQ(Apply<ParamActionList_AddinTooltips>({0x00020011}, -1), RESULT_FAIL);
  EXPECT_TRUE(tooltips[2]->toggles.empty());
  // The high word is the tooltip and the low word the part: 0x00020011 toggles part 17 of tooltip
  // 2 for level 2, recorded as level, part and fade.
  EXPECT_EQ(Apply<ParamActionList_AddinTooltips>({0x00020011, 0x00030004}, 2), RESULT_OK);
  EXPECT_EQ(tooltips[2]->toggles, std::vector<std::string>{"2 17 1"});
  EXPECT_EQ(tooltips[3]->toggles, std::vector<std::string>{"2 4 1"});
}

TEST_F(ActionListsTest, AnEmptyListTakesOneByteAndDoesNothing) {
  const Bytes empty = {0};
  ParamActionList_ShowObjects list(wd);
  // These elements would show layers 1 and 2 of level 0. Loading the empty list must drop them,
  // which the flags checked after Apply confirm.
  list.SetElements({1, 2});
  ByteStream in(empty);
  ASSERT_EQ(list.Load(in.get()), RESULT_OK);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.Apply(-1), RESULT_OK);
  for (DWORD i = 0; i < kLayers; ++i) EXPECT_EQ(LevelFlags(0, i), 0u);
  C3DObjectRawBuffer out;
  ASSERT_EQ(list.Save(&out), RESULT_OK);
  EXPECT_EQ(Written(out), empty);
}

TEST_F(ActionListsTest, ListsRoundTripAtTheirWidthAndAShortListKeepsTheElements) {
  struct Case {
    const char* what;
    std::unique_ptr<CParamActionListBase> list;
    std::vector<DWORD> elements;
    Bytes file;
    DWORD first;  // the first element as read back
  };
  Case cases[3];
  // 0x1FF does not fit in one byte and is saved as 0xFF, so the value read back differs from the
  // one set.
  cases[0] = {
      "one byte", std::make_unique<ParamActionList_UnlockTooltips>(wd), {0x1FF, 2}, {2, 0xFF, 2}, 0xFF};
  // 0x18312 loses its top bit and becomes 0x8312, written low byte first as 0x12, 0x83.
  cases[1] = {"two bytes",
              std::make_unique<ParamActionList_HideObjects>(wd),
              {0x18312, 5},
              {2, 0x12, 0x83, 5, 0},
              0x8312};
  cases[2] = {"four bytes",
              std::make_unique<ParamActionList_AddinTooltips>(wd),
              {0x00030004},
              {1, 4, 0, 3, 0},
              0x00030004};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.list->SetElements(c.elements);
    C3DObjectRawBuffer out;
    ASSERT_EQ(c.list->Save(&out), RESULT_OK);
    EXPECT_EQ(Written(out), c.file) << "elements are cut to the width, little-endian";
    // Every shorter length is tried, from no count byte at all to one byte missing from the last
    // element.
    for (size_t length = 0; length < c.file.size(); ++length) {
      Bytes cut(c.file.begin(), c.file.begin() + long(length));
      ByteStream in(cut);
      EXPECT_EQ(c.list->Load(in.get()), RESULT_FAIL);
      EXPECT_EQ(c.list->GetCount(), BYTE(c.elements.size())) << "a refused list keeps its elements";
    }
    // The list is emptied first, so the element checked below can only come from the file and not
    // from SetElements.
    c.list->Clear();
    ByteStream in(c.file);
    ASSERT_EQ(c.list->Load(in.get()), RESULT_OK);
    EXPECT_EQ(c.list->GetElement(0), c.first);
  }
}
