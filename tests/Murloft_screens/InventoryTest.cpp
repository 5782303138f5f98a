// The inventory panel: an item used on the selected target (texts, sounds, visibility, selection,
// the scene's take) by the table of its uses and texts, items of two panels sharing a key, a
// combo firing once, the walk of a click over the panel's layers, the hint, its sounds and its
// file's combos.
#include "CHint.h"
#include "InterfaceProbe.h"
#include "ScreensFixture.h"
#include "ScreensProbe.h"

namespace {

// The panel layers with both items shown; item b lies at (30, 40) with a depth of 5.
constexpr const char* kShownItems =
    "layers\n"
    "layer kind=BG flags=visible|active\n"
    "layer kind=CO flags=visible|active\n"
    "layer kind=CO flags=visible|active draw=30,40,0 depth=5\n"
    "layer kind=BT flags=visible|active\n"
    "param\n";

// Screen points of the open panel (offset 150): item a, item b, the background alone, the tab,
// and a point off the panel.
constexpr float kItemA[2] = {190, 40};
// Less the offset of 150 this is x = 120, inside item b's 100 to 150 in the mesh. The draw offset
// of 30 in its layer plays no part in where a click hits.
constexpr float kItemB[2] = {270, 40};
// Less the offset, (50, 200): inside the background's 200 x 300 but below both items, which end at
// y = 70.
constexpr float kBackground[2] = {200, 200};
// Less the offset, x = 220, within the tab's 200 to 240.
constexpr float kTab[2] = {370, 40};
constexpr float kOutside[2] = {600, 600};

// The high word is the level and the low word the part, so 0x00020007 is part 7 of level 2.
constexpr DWORD kKey = 0x00000007;  // part 7 of level 0

// Tests open panels through Opened, set the pointer with Click, and then compare the world's
// recorded calls and the panel's recorded sounds.
class Inventory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(w.game.loadResult, 0);
    // Part of the open offset: the strip's 50 plus a slide of 100 gives the 150 that the click
    // points above are based on.
    w.world->menubarWidth = 50.0f;
    // Level 0 is current. Level 2 is a scene too, so a key of that level is refused for its level
    // and not for its type.
    w.SetLevels({kScreenTypeScene, kScreenTypeMatchThree, kScreenTypeScene}, 0);
  }
  // The panel opened with a target and slid fully open.
  InventoryPanel* Opened(const std::string& data, DWORD key = kKey) {
    InventoryPanel* p = w.Add<InventoryPanel>(data, kShownItems);
    if (!p) return nullptr;
    EXPECT_TRUE(p->Open(key));
    // A large factor finishes the whole slide in one Animate; it goes back to 1 afterwards so that
    // later steps have their normal size.
    w.wd->frameFactor = 20.0;
    p->Animate();
    w.wd->frameFactor = 1.0;
    EXPECT_EQ(Probe(p).GetSlideOffset(), 150.0f);
    // Take clears the whole record, so a test sees only the calls made after the panel was opened.
    w.Take("");
    return p;
  }

  PanelWorld_ w;
};

}  // namespace

TEST_F(Inventory, AnItemUsedOnItsTargetFollowsTheTableOfItsUsesAndTexts) {
  struct Row {
    const char* what;
    const char* item;
    DWORD key;
    HRESULT result;
    std::vector<std::string> calls;
    std::vector<WORD> sounds;
    bool itemShown;
    // A use that succeeds drops the selection, while a target that does not fit stays selected for
    // another try.
    DWORD selectedAfter;
    INT stateAfter;
  } rows[] = {
      {"the last use with a used-up text",
       "uses=1 usetext=10 usesound=4 usedup=12",
       kKey,
       0,
       {"PushLevelPopupText 12", "TakeScenePart 0 7 0 65535"},
       {4},
       false,
       kNoTooltipText,
       kTooltipClosing},
      {"the last use without one",
       "uses=1 usetext=10 usesound=4",
       kKey,
       0,
       {"PushLevelPopupText 10", "TakeScenePart 0 7 0 65535"},
       {4},
       false,
       kNoTooltipText,
       kTooltipClosing},
      {"a use with one left",
       "uses=2 usetext=10 usesound=4 usedup=12",
       kKey,
       0,
       {"PushLevelPopupText 10", "TakeScenePart 0 7 0 65535"},
       {4},
       true,
       kNoTooltipText,
       kTooltipClosing},
      {"no texts",
       "uses=1",
       kKey,
       0,
       {"TakeScenePart 0 7 0 65535"},
       {},
       false,
       kNoTooltipText,
       kTooltipClosing},
      {"a target it does not fit",
       "uses=1 usetext=10 usesound=4",
       0x00000009,
       RESULT_FAIL,
       {"PushLevelPopupText 11"},
       {6},
       true,
       0x00000009,
       kTooltipClosing},
      {"the target of another level",
       "uses=1 usetext=10 usesound=4",
       0x00020007,
       RESULT_FAIL,
       {"PushLevelPopupText 11"},
       {6},
       true,
       0x00020007,
       kTooltipClosing},
  };
  for (const Row& r : rows) {
    PanelWorld_& world = w;
    // Each row adds one more panel to the same world, and the earlier ones stay in its list. The
    // six rows take indices 0 to 5, and the pack holds models for 0 to 7, so more than eight rows
    // would need more models.
    InventoryPanel* p =
        Opened(std::string("tooltip inventory slide=100\nitem layer=1 keys=7,0x20007 wrongtext=11 "
                           "wrongsound=6 ") +
                   r.item + "\n",
               r.key);
    ASSERT_NE(p, nullptr) << r.what;
    world.Click(kItemA[0], kItemA[1]);
    // The arguments play no part in the hit here: the panel finds the layer from the press and
    // pointer points that Click stored in the world data.
    EXPECT_EQ(p->OnClick(0, 0), r.result) << r.what;
    // The order counts as well: the text is pushed before the scene takes the part.
    EXPECT_EQ(world.Take(""), r.calls) << r.what;
    EXPECT_EQ(p->played, r.sounds) << r.what;
    EXPECT_EQ((p->GetLayer(1)->flags & LAYER_VISIBLE) != 0, r.itemShown) << r.what;
    EXPECT_EQ(p->GetSelectedKey(), r.selectedAfter) << r.what;
    EXPECT_EQ(p->GetState(), r.stateAfter) << r.what;
  }
}

TEST_F(Inventory, OutsideAFindTheObjectsSceneNothingIsUsedOrSaid) {
  // The current level becomes the match-three one. The item's key fits the target exactly, so the
  // type of the level is the only reason left to refuse.
  w.SetLevels({kScreenTypeScene, kScreenTypeMatchThree}, 1);
  InventoryPanel* p =
      Opened("tooltip inventory slide=100\nitem layer=1 keys=0x10007 uses=1 wrongtext=11 wrongsound=6\n",
             0x00010007);
  ASSERT_NE(p, nullptr);
  w.Click(kItemA[0], kItemA[1]);
  EXPECT_EQ(p->OnClick(0, 0), RESULT_FAIL);
  EXPECT_TRUE(w.Take("").empty());
  EXPECT_TRUE(p->played.empty());
  // A refused use must not cost one.
  EXPECT_EQ(p->GetInventoryItem(0)->usesLeft, 1);
  // Called directly, past the click handling, both methods check the level type for themselves.
  EXPECT_EQ(p->UseItemOn(1, 0, 1, 7, 0x00010007), RESULT_FAIL);
  EXPECT_EQ(p->ShowItemText(1, 0), RESULT_FAIL);
  w.SetLevels({kScreenTypeScene}, 0);
  EXPECT_EQ(p->UseItemOn(1, 5, 0, 7, kKey), RESULT_FAIL) << "an item index beyond the items";
}

TEST_F(Inventory, ItemsOfTwoPanelsSharingAKeyBothCountDownButOnlyTheUsedOneSpeaks) {
  InventoryPanel* a =
      Opened("tooltip inventory slide=100\nitem layer=1 keys=7 uses=1 usetext=10 usesound=4\n");
  // This panel is not opened, yet its items count too. Its item 0 sits on layer 2 and its item 1
  // on layer 1: items are numbered in the order of the description, not by layer.
  InventoryPanel* b = w.Add<InventoryPanel>(
      "tooltip inventory\nitem layer=2 keys=7 uses=1 usetext=40 usesound=5\nitem layer=1 keys=8 uses=1\n",
      kShownItems);
  ASSERT_TRUE(a && b);
  w.Click(kItemA[0], kItemA[1]);
  EXPECT_EQ(a->OnClick(0, 0), 0);
  // Only the pushed texts are compared, but Take clears all the calls, so the check at the end
  // sees just those of the second use.
  EXPECT_EQ(w.Take("PushLevelPopupText"), std::vector<std::string>{"PushLevelPopupText 10"});
  EXPECT_EQ(a->played, std::vector<WORD>{4});
  EXPECT_TRUE(b->played.empty());
  EXPECT_EQ(b->GetInventoryItem(0)->usesLeft, 0);
  EXPECT_EQ(b->GetLayer(2)->flags & LAYER_VISIBLE, 0u) << "hidden at once in its own panel";
  // Key 8 does not match the target, so this item keeps its use and its layer stays visible.
  EXPECT_EQ(b->GetInventoryItem(1)->usesLeft, 1);
  EXPECT_NE(b->GetLayer(1)->flags & LAYER_VISIBLE, 0u);
  // A used-up item does nothing more.
  EXPECT_EQ(a->UseItemOn(1, 0, 0, 7, kKey), 0);
  EXPECT_TRUE(w.Take("PushLevelPopupText").empty());
  EXPECT_EQ(a->played.size(), 1u);
}

TEST_F(Inventory, AComboFiresOnceWhenTheLastOfItsItemsIsUsedUp) {
  // The combo names items 0 and 2. Item 1 shares layer 1 with item 0 but is not part of it, and
  // item 2 needs two uses before it is used up.
  InventoryPanel* p = Opened(
      "tooltip inventory slide=100\n"
      "item layer=1 keys=7 uses=1\nitem layer=1 keys=8 uses=1\nitem layer=2 keys=9 uses=2\n"
      "combo items=0,2 text=30 sound=9 show=0x8001\n");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetComboCount(), 1u);
  InventoryCombo* combo = p->GetCombo(0);
  EXPECT_EQ(combo->pending, 1) << "a combo starts pending";
  EXPECT_EQ(combo->lists[kComboShowObjects]->GetCount(), 1);
  // Read before the lists are replaced below, as the replacements do not hold the values from the
  // file.
  EXPECT_EQ(combo->lists[kComboShowObjects]->GetElement(0), 0x8001u);
  std::vector<std::string> applied;
  const char* names[kComboListCount] = {"UnlockParams", "ShowObjects", "HideObjects", "LockObjects",
                                        "UnlockObjects"};
  // Swaps the lists for ones that only log, so both the fact and the order of their use can be
  // checked. They point to the local log, so they may be applied only while this test's body runs.
  for (int k = 0; k < kComboListCount; ++k) combo->lists[k].reset(new RecordingList(&applied, names[k]));

  // Item 0 is used up here, which alone does not fire the combo.
  EXPECT_EQ(p->UseItemOn(1, 0, 0, 7, 7), 0);
  EXPECT_EQ(p->UseItemOn(2, 2, 0, 9, 9), 0);
  EXPECT_TRUE(applied.empty()) << "item 2 has a use left";
  EXPECT_EQ(p->UseItemOn(2, 2, 0, 9, 9), 0);
  // All five lists are applied in the order of their indices, each with a target of -1.
  EXPECT_EQ(applied, (std::vector<std::string>{"UnlockParams -1", "ShowObjects -1", "HideObjects -1",
                                               "LockObjects -1", "UnlockObjects -1"}));
  EXPECT_EQ(w.Take("PushLevelPopupText"), std::vector<std::string>{"PushLevelPopupText 30"});
  EXPECT_EQ(p->played, std::vector<WORD>{9});
  EXPECT_EQ(combo->pending, 0);
  // Using up an item outside the combo, after it has fired, must not apply the lists again; its
  // pending mark is already 0.
  EXPECT_EQ(p->UseItemOn(1, 1, 0, 8, 8), 0);
  EXPECT_EQ(applied.size(), 5u) << "never again";
}

TEST_F(Inventory, AClickWalksTheLayersFromTheTop) {
  const std::string data =
      "tooltip inventory slide=100\nitem layer=1 keys=9 wrongtext=11\nitem layer=2 keys=9 wrongtext=21\n";
  struct Case {
    const char* what;
    // Points to one of the click point constants, which outlive the table.
    const float* at;
    HRESULT result;
    std::vector<std::string> calls;
    INT state;
  } cases[] = {
      {"the background before any item", kBackground, RESULT_FAIL, {}, kTooltipOpen},
      {"the tab", kTab, 0, {}, kTooltipClosing},
      {"no layer", kOutside, RESULT_FAIL, {}, kTooltipClosing},
      {"an item that does not fit, over the background",
       kItemB,
       RESULT_FAIL,
       {"PushLevelPopupText 21"},
       kTooltipClosing},
  };
  for (const Case& c : cases) {
    // A fresh panel for each case, since most of the clicks leave the panel closing.
    InventoryPanel* p = Opened(data);
    ASSERT_NE(p, nullptr);
    w.Click(c.at[0], c.at[1]);
    EXPECT_EQ(p->OnClick(0, 0), c.result) << c.what;
    EXPECT_EQ(w.Take(""), c.calls) << c.what;
    EXPECT_EQ(p->GetState(), c.state) << c.what;
    EXPECT_EQ(p->GetSelectedKey(), kKey) << c.what << ": the selection stays";
  }
  // Pressed on one item and released on the other: neither is hit.
  InventoryPanel* p = Opened(data);
  // Press and release lie on different layers; a click counts for an item only when both points
  // are on it.
  w.Pointer(kItemA[0], kItemA[1], kItemB[0], kItemB[1]);
  EXPECT_EQ(p->OnClick(0, 0), RESULT_FAIL);
  EXPECT_TRUE(w.Take("").empty());
  // Without a target the tab click of the panel.
  InventoryPanel* plain = w.Add<InventoryPanel>(data, kShownItems);
  // Opened with no target selected, so a click on an item has nothing to be used on and fails,
  // while the tab still closes the panel.
  plain->Open(kNoTooltipText);
  w.wd->frameFactor = 20.0;
  plain->Animate();
  w.Click(kItemA[0], kItemA[1]);
  EXPECT_EQ(plain->OnClick(0, 0), RESULT_FAIL);
  w.Click(kTab[0], kTab[1]);
  EXPECT_EQ(plain->OnClick(0, 0), 0);
  EXPECT_EQ(plain->GetState(), kTooltipClosing);
  // Once locked, the panel refuses even the tab click that it accepted just before.
  plain->Lock();
  EXPECT_EQ(plain->OnClick(0, 0), RESULT_FAIL);
}

TEST_F(Inventory, TheHintPointsAtTheFirstItemThatFitsTheTarget) {
  CHint hint(w.wd);
  // The world only borrows the hint, which lives in this test's body; the fixture's destructor
  // sets the pointer back to null.
  w.world->m_pHint = &hint;
  // Key 7 is the second key of the item on layer 2, so every key of an item has to be looked at,
  // not just the first.
  InventoryPanel* p = Opened("tooltip inventory slide=100\nitem layer=1 keys=3\nitem layer=2 keys=4,7\n");
  ASSERT_NE(p, nullptr);
  p->ShowItemHint();
  EXPECT_EQ(Probe(&hint).GetSpriteState(), HintSpriteState::kFadeIn);
  const float* at = Probe(&hint).GetSpritePosition();
  // The layer's draw x of 30 plus the slide offset of 150, less the strip's 50, gives 130; y and
  // depth come straight from the layer's 40 and 5.
  EXPECT_EQ(at[0], 30.0f + 150.0f - 50.0f);
  EXPECT_EQ(at[1], 40.0f);
  EXPECT_EQ(at[2], 5.0f);
  hint.StopHint();
  w.world->menubarSuppressed = true;
  // The slide offset is worked out in Animate, so without this call the hint would still use the
  // one that includes the strip.
  p->Animate();
  p->ShowItemHint();
  // With the strip hidden the offset is 100 and nothing is taken off, so the sum is 130 again.
  EXPECT_EQ(Probe(&hint).GetSpritePosition()[0], 30.0f + 100.0f);
  hint.StopHint();
  // Opening again with another key replaces the target; the hint was stopped before, so an idle
  // sprite means that no new hint began.
  p->Open(0x00000005);
  p->ShowItemHint();
  EXPECT_EQ(Probe(&hint).GetSpriteState(), HintSpriteState::kIdle) << "no item fits part 5";
}

TEST_F(Inventory, SoundsArePreloadedAndTheCombosItemIndicesAreChecked) {
  InventoryPanel* p = w.Add<InventoryPanel>(
      "tooltip inventory slidesound=3\nitem layer=1 usesound=4 wrongsound=5\nitem layer=2 usesound=6\n"
      "combo items=1 sound=7\n",
      kShownItems);
  ASSERT_NE(p, nullptr);
  p->PreloadSounds();
  // The order is that of the items, with the use sound before the wrong sound, and then the
  // combos.
  EXPECT_EQ(p->loaded, (std::vector<WORD>{4, 5, 6, 7})) << "the inventory does not preload its slide sound";
  p->loaded.clear();
  p->Lock();
  p->PreloadSounds();
  // A locked inventory skips the sounds of its items but still loads those of its combos.
  EXPECT_EQ(p->loaded, std::vector<WORD>{7});

  // With two items the valid indices are 0 and 1. The first list is just past the end; the second
  // has a bad index after a good one, so each entry has to be checked.
  for (const char* combo : {"combo items=2\n", "combo items=0,0xFFFF\n"}) {
    // Built by hand instead of through Add, which expects the reading to succeed.
    InventoryPanel panel(w.wd, 0);
    ASSERT_EQ(panel.Load(), 0);
    Bytes bytes = RawOf(std::string(kShownItems) + "tooltip inventory\nitem layer=1\nitem layer=2\n" + combo);
    // The stream reads from the bytes without owning them, so they need a name and must outlive
    // it.
    BytesStream s(bytes);
    EXPECT_EQ(panel.ReadReleaseData(s.get()), RESULT_FAIL) << combo;
    // The fixture does not know this panel, so its destructor would not unload it.
    panel.Unload();
  }
}

TEST_F(Inventory, ALockedInventoryDrawsNothingEvenForTheDeveloper) {
  // Only the first item has the target's key 7, so it alone gets the extra green drawing.
  InventoryPanel* p = Opened("tooltip inventory slide=100\nitem layer=1 keys=7\nitem layer=2 keys=8\n");
  TestRenderer* renderer = w.game.renderer;
  w.game.state->developer = 1;
  w.game.state->developerDrawing = 1;
  renderer->ClearCalls();
  p->Render();
  // Four scene layers, four collision groups, and item a once more in green over them.
  EXPECT_EQ(renderer->CountCalls("DrawPrimitives"), 9);
  // The collision object keeps the colour of its last drawing, which was that of the fitting item.
  EXPECT_EQ(p->GetCollisionObject()->GetColor(), 0xFF00FF00u);
  renderer->ClearCalls();
  p->Lock();
  p->Render();
  EXPECT_EQ(renderer->CountCalls("DrawPrimitives"), 0);
}
