// The tooltip panel every kind shares: its file head and the scaling of its layers and models, the
// slide states frame by frame, the one-open rule, the offset with and without the menubar strip,
// layer fades and the busy answer, the tab clicks, toggled parts, the text queue, the trigger reset
// and what is drawn.
#include <cmath>

#include "CParticules.h"
#include "ConstructionFile.h"
#include "ScreenFactory.h"
#include "ScreensFixture.h"
#include "ScreensProbe.h"

namespace {

// The two items differ in level as well as part, so a lookup by part alone would be caught: part 6
// belongs to level 2 and must not be found in level 0.
constexpr const char* kTwoItems =
    "tooltip simple slide=100 slidesound=3\n"
    "item layer=1 level=0 part=5 text=10\n"
    "item layer=2 level=2 part=6 text=11\n";

// Frames of f32 steps of the speed that bring an alpha from 0 to above 1.
int FramesToOne(float speed) {
  int n = 0;
  // The sum is repeated in f32 instead of dividing 1 by the speed, because rounding decides which
  // step first passes 1. The test is strict: at 0.25 the fourth step lands on 1.0 and a fifth is
  // counted, so this does not fit speeds that land exactly.
  for (float a = 0.0f; !(a > 1.0f); a += speed) ++n;
  return n;
}

// Keeps the call name and group number of each draw. The search starts at index 15, just after
// "DrawPrimitives ", so the cut falls on the space behind the number. The call log is emptied at
// the end, so each use sees only the draws since the last one.
std::vector<std::string> DrawnGroups(TestRenderer* renderer) {
  std::vector<std::string> draws;
  for (const std::string& c : renderer->Calls()) {
    if (c.rfind("DrawPrimitives", 0) == 0) draws.push_back(c.substr(0, c.find(' ', 15)));
  }
  renderer->ClearCalls();
  return draws;
}

// One unlocked panel with four layers: layers 0 and 3 start visible, the item layers 1 and 2 start
// hidden. Its slide of 100 and the menubar strip of 50 give a full offset of 150, the number the
// tab and render tests build on.
class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(w.game.loadResult, 0);
    // Despite its name this speed drives fades in both directions, as the layer fade tests show.
    w.game.state->partFadeOutSpeed = 0.05f;
    w.world->menubarWidth = 50.0f;
    a = w.Add<SimplePanel>(kTwoItems);
    ASSERT_NE(a, nullptr);
  }

  PanelWorld_ w;
  SimplePanel* a = nullptr;
};

}  // namespace

// At 512 x 384 the mean scale is 0.5. Slide distance, x and y of both positions, the depth and the
// model vertices are halved, while z and the parallax keep the file's values.
TEST(PanelFile, TheHeadIsReadAndLayersAndModelsTakeTheUniformScale) {
  PanelWorld_ w(PanelWorld(512, 384));
  ASSERT_EQ(w.game.state->meanScale, 0.5f);
  const DWORD before = w.game.state->layerCount;
  SimplePanel* p = w.Add<SimplePanel>(
      "tooltip simple locked=1 state=3 slide=100 slidesound=9\n"
      "item layer=1 level=4 part=7\nitem\n",
      "layers\nlayer kind=BG draw=10,20,5 pick=2,4,3 depth=4 parallax=3,4\n"
      "layer kind=CO\nlayer kind=CO\nlayer kind=BT\nparam\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetTypeCode(), kScreenTypeTooltipSimple);
  // The world's layer counter grows by the four layers this panel read, not by its two items.
  EXPECT_EQ(w.game.state->layerCount, before + 4);
  EXPECT_EQ(p->IsLocked(), 1);
  EXPECT_EQ(p->GetState(), kTooltipClosing);
  // 100 from the file x 0.5.
  EXPECT_EQ(p->GetSlideDistance(), 50.0f);
  EXPECT_EQ(p->GetSlideSound(), 9);
  ASSERT_EQ(p->GetItemCount(), 2u);
  EXPECT_EQ(p->GetItem(0)->layer, 1);
  EXPECT_EQ(p->GetItem(0)->level, 4);
  EXPECT_EQ(p->GetItem(0)->part, 7);
  EXPECT_EQ(p->GetItem(1)->layer, kNoItemLayer);
  const LayerState* l = p->GetLayer(0);
  EXPECT_EQ(l->drawPos.x, 5.0f);
  EXPECT_EQ(l->drawPos.y, 10.0f);
  EXPECT_EQ(l->drawPos.z, 5.0f);
  EXPECT_EQ(l->pickPos.x, 1.0f);
  EXPECT_EQ(l->pickPos.y, 2.0f);
  EXPECT_EQ(l->pickPos.z, 3.0f);
  EXPECT_EQ(l->depthOrRadius, 2.0f);
  EXPECT_EQ(l->parallax.x, 3.0f) << "only positions and the depth scale";
  for (C3DObject* mesh : {p->GetSceneObject(), p->GetCollisionObject()}) {
    Vector3 v;
    mesh->GetPosition(&v, 6);  // the first vertex of group 1, at (20, 20) in the file
    EXPECT_EQ(v.x, 10.0f);
    EXPECT_EQ(v.y, 10.0f);
    EXPECT_EQ(v.z, 0.0f);
  }
  EXPECT_TRUE(p->IsModelLoaded());
}

// Covers both edges of the layer check: with four layers, 3 is the last valid index and 4 is
// refused, while 0xFFFF passes as an item with no layer. An unknown state, unlike a bad index,
// does not fail the read.
TEST(PanelFile, BadItemsAMissingRecordAndCutFilesFailAndAStateOutsideTheFourReadsAsClosed) {
  PanelWorld_ w;
  struct Case {
    const char* what;
    std::string layers;
    std::string data;
    size_t cut;  // bytes taken off the end
    bool reads;
  } cases[] = {
      {"an item layer beyond the layers", kPanelLayers, "tooltip simple\nitem layer=4\n", 0, false},
      {"the last layer and an empty record", kPanelLayers,
       "tooltip simple\nitem layer=3\nitem layer=0xFFFF\n", 0, true},
      {"no parameter record", "layers\nlayer\n", "tooltip simple\n", 0, false},
      {"an item count beyond the file", kPanelLayers, "tooltip simple count=100000\nitem layer=1\n", 0,
       false},
      {"the completion sound cut", kPanelLayers, "tooltip simple\nitem layer=1\n", 1, false},
      {"the items cut", kPanelLayers, "tooltip simple\nitem layer=1\n", 4 + 4 + 5 + 2 + 1, false},
  };
  // Every case gets its own panel, loaded before the read and unloaded after it even when the read
  // failed. The largest cut, 4 + 4 + 5 + 2 + 1 = 16 bytes, takes the whole completion record and
  // one byte of the items.
  for (const Case& c : cases) {
    Bytes bytes = RawOf(c.layers + c.data);
    bytes.resize(bytes.size() - c.cut);
    SimplePanel panel(w.wd, 0);
    ASSERT_EQ(panel.Load(), 0);
    BytesStream s(bytes);
    // Only success or failure is compared, so any non-zero result counts as a refusal.
    EXPECT_EQ(panel.ReadReleaseData(s.get()) == 0, c.reads) << c.what;
    panel.Unload();
  }
  SimplePanel* odd = w.Add<SimplePanel>("tooltip simple state=7\n");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->GetState(), kTooltipClosed);
}

// With the default frame factor one Animate moves the progress by 0.1. From 0.95 it would reach
// 1.05 and is held at 1 as the panel becomes open; from 0.05 it would go below 0 and is held there
// as it becomes closed.
TEST_F(Panel, SlideStatesFollowTheTableFrameByFrame) {
  enum Op { kOpen, kClose, kAnimate, kReset, kLock, kUnlock };
  // A starting state and progress, one operation, and what must be left afterwards. Opening and
  // closing change only the direction and keep the progress, so a reversed slide does not jump.
  struct Row {
    INT state;
    float t;
    Op op;
    INT expectedState;
    float expectedT;
  } rows[] = {
      {kTooltipClosed, 0.0f, kOpen, kTooltipOpening, 0.0f},
      {kTooltipOpening, 0.3f, kOpen, kTooltipOpening, 0.3f},
      {kTooltipOpen, 1.0f, kOpen, kTooltipOpen, 1.0f},
      {kTooltipClosing, 0.4f, kOpen, kTooltipOpening, 0.4f},
      {kTooltipClosed, 0.0f, kClose, kTooltipClosed, 0.0f},
      {kTooltipClosing, 0.4f, kClose, kTooltipClosing, 0.4f},
      {kTooltipOpen, 1.0f, kClose, kTooltipClosing, 1.0f},
      {kTooltipOpening, 0.3f, kClose, kTooltipClosing, 0.3f},
      {kTooltipOpening, 0.3f, kAnimate, kTooltipOpening, 0.3f + 0.1f},
      {kTooltipOpening, 0.95f, kAnimate, kTooltipOpen, 1.0f},
      {kTooltipClosing, 0.4f, kAnimate, kTooltipClosing, 0.4f - 0.1f},
      {kTooltipClosing, 0.05f, kAnimate, kTooltipClosed, 0.0f},
      {kTooltipOpen, 1.0f, kAnimate, kTooltipOpen, 1.0f},
      {kTooltipClosed, 0.0f, kAnimate, kTooltipClosed, 0.0f},
      {kTooltipOpening, 0.6f, kReset, kTooltipClosed, 0.0f},
      {kTooltipOpen, 1.0f, kLock, kTooltipClosing, 1.0f},
      {kTooltipClosed, 0.0f, kLock, kTooltipClosed, 0.0f},
      {kTooltipClosing, 0.4f, kUnlock, kTooltipOpening, 0.4f},
      {kTooltipOpen, 1.0f, kUnlock, kTooltipOpen, 1.0f},
  };
  // State and progress are written directly, so a row does not depend on the one before. The lock
  // flag does carry over: the lock rows stand behind the open, close and animate rows, and the
  // unlock rows end the table, which leaves the panel unlocked for the steps after the loop.
  for (const Row& r : rows) {
    a->m_state = r.state;
    a->m_progress = r.t;
    switch (r.op) {
      case kOpen:
        EXPECT_FALSE(a->Open(kNoTooltipText)) << "the base answers false";
        break;
      case kClose:
        a->Close();
        break;
      case kAnimate:
        a->Animate();
        break;
      case kReset:
        a->Reset();
        break;
      case kLock:
        a->Lock();
        EXPECT_EQ(a->IsLocked(), 1);
        break;
      case kUnlock:
        a->Unlock();
        EXPECT_EQ(a->IsLocked(), 0);
        break;
    }
    EXPECT_EQ(a->GetState(), r.expectedState) << r.state << " " << r.t << " op " << r.op;
    EXPECT_FLOAT_EQ(a->GetProgress(), r.expectedT) << r.state << " " << r.t << " op " << r.op;
    // A panel counts as open from the moment it starts to open, and no longer once it starts to
    // close.
    EXPECT_EQ(a->IsOpen(), r.expectedState == kTooltipOpen || r.expectedState == kTooltipOpening);
  }
  // A panel closing at 0.4 that opens again rises from there.
  a->m_state = kTooltipClosing;
  a->m_progress = 0.4f;
  a->Open(kNoTooltipText);
  EXPECT_EQ(a->Animate(), kTooltipBusy);
  EXPECT_FLOAT_EQ(a->GetProgress(), 0.5f);
}

TEST_F(Panel, OpeningOnePanelClosesTheOthers) {
  SimplePanel* b = w.Add<SimplePanel>(kTwoItems);
  InventoryPanel* c = w.Add<InventoryPanel>("tooltip inventory\n");
  ASSERT_TRUE(b && c);
  // The states are set directly to have two panels up at once, which Open itself would prevent.
  // Both the fully open one and the one still opening must turn to closing.
  a->m_state = kTooltipOpen;
  c->m_state = kTooltipOpening;
  b->Open(kNoTooltipText);
  EXPECT_EQ(b->GetState(), kTooltipOpening);
  EXPECT_EQ(a->GetState(), kTooltipClosing);
  EXPECT_EQ(c->GetState(), kTooltipClosing);
  // Opened by a part: the key selects the inventory's target.
  EXPECT_TRUE(c->Open(0x00020005));
  EXPECT_EQ(c->GetSelectedKey(), 0x00020005u);
  EXPECT_EQ(b->GetState(), kTooltipClosing);
  EXPECT_FALSE(c->Open(kNoTooltipText));
  EXPECT_EQ(c->GetSelectedKey(), 0x00020005u) << "no key keeps the target";
}

TEST_F(Panel, TheOffsetIsTheEasedSlideOverTheMenubarStripUnlessTheLevelSuppressesIt) {
  // A frame factor of 0 freezes the progress at 0.5, so Animate only works out the offset again.
  w.wd->frameFactor = 0.0;
  a->m_state = kTooltipOpening;
  a->m_progress = 0.5f;
  EXPECT_EQ(a->Animate(), kTooltipBusy);
  // The full way is the slide of 100 plus the strip of 50. The easing turns a progress of 0.5 into
  // about 0.707, so the offset is about 106.07 here and about 70.71 once the strip is suppressed.
  EXPECT_NEAR(Probe(a).GetSlideOffset(), 0.70710678f * 150.0f, 1e-3f);
  w.world->menubarSuppressed = true;
  a->Animate();
  EXPECT_NEAR(Probe(a).GetSlideOffset(), 0.70710678f * 100.0f, 1e-3f);
  // The test leaves the progress at 0.5 and changes only the state. An open panel must still stand
  // at the full distance and a closed one at 0, without the easing.
  a->m_state = kTooltipOpen;
  EXPECT_EQ(a->Animate(), 0);
  EXPECT_EQ(Probe(a).GetSlideOffset(), 100.0f);
  a->m_state = kTooltipClosed;
  a->Animate();
  EXPECT_EQ(Probe(a).GetSlideOffset(), 0.0f);
}

TEST_F(Panel, LayerFadesRunAtThePartFadeSpeedAndKeepThePanelBusy) {
  // A locked, closed panel does not slide when a part is toggled, so any busy answer below comes
  // from the layer fade alone.
  a->Lock();
  a->Reset();
  ASSERT_EQ(a->TogglePart(0, 5, true), 1);
  const LayerState* item = a->GetLayer(1);
  // A fading layer is armed and not yet visible; the visible flag comes only when the fade ends.
  EXPECT_EQ(item->flags & (LAYER_FADE_IN | LAYER_ARMED), LAYER_FADE_IN | LAYER_ARMED);
  const int frames = FramesToOne(0.05f);
  // The flag is looked at before each Animate. The call that finishes the fade still answers busy,
  // and only the next one answers 0.
  for (int f = 0; f < frames; ++f) {
    EXPECT_FALSE(item->flags & LAYER_VISIBLE) << f;
    EXPECT_EQ(a->Animate(), kTooltipBusy) << f;
  }
  EXPECT_EQ(item->flags & (LAYER_VISIBLE | LAYER_FADE_IN | LAYER_FADE_OUT), LAYER_VISIBLE);
  EXPECT_EQ(item->alpha, 1.0f);
  EXPECT_EQ(a->Animate(), 0);
  // And out again.
  ASSERT_EQ(a->TogglePart(0, 5, true), 1);
  EXPECT_EQ(item->alpha, 1.0f);
  // The limit of 100 turns a fade that never ends into a failed count instead of an endless loop.
  int n = 0;
  while (a->Animate() == kTooltipBusy && n < 100) ++n;
  EXPECT_EQ(n, FramesToOne(0.05f)) << "the same number of frames down";
  EXPECT_EQ(item->flags & (LAYER_VISIBLE | LAYER_FADE_IN | LAYER_FADE_OUT), 0u);
  EXPECT_EQ(item->alpha, 0.0f);
}

// Four steps of 0.25 make exactly 1.0 without rounding, so a fade that waited to pass its end
// would need a fifth frame. The fifth Animate after the fade out must already answer 0.
TEST_F(Panel, AFadeThatLandsOnItsEndEndsThere) {
  // Quarter steps land on 1.0 and on 0.0 exactly: the part must end visible, then hidden.
  w.game.state->partFadeOutSpeed = 0.25f;
  a->Lock();
  a->Reset();
  ASSERT_EQ(a->TogglePart(0, 5, true), 1);
  const LayerState* item = a->GetLayer(1);
  for (int f = 0; f < 4; ++f) EXPECT_EQ(a->Animate(), kTooltipBusy) << f;
  EXPECT_EQ(item->flags & (LAYER_VISIBLE | LAYER_FADE_IN | LAYER_FADE_OUT), LAYER_VISIBLE);
  EXPECT_EQ(item->alpha, 1.0f);
  ASSERT_EQ(a->TogglePart(0, 5, true), 1);
  for (int f = 0; f < 4; ++f) EXPECT_EQ(a->Animate(), kTooltipBusy) << f;
  EXPECT_EQ(item->flags & (LAYER_VISIBLE | LAYER_FADE_IN | LAYER_FADE_OUT), 0u);
  EXPECT_EQ(item->alpha, 0.0f);
  EXPECT_EQ(a->Animate(), 0);
}

// OnClick serves the open panel and OnClickClosed the closed one, and each refuses in the other's
// state. Both the press and the release must fall on the tab where it currently stands.
TEST_F(Panel, TheTabOpensAndClosesOnlyWhenPressedAndReleasedOnItInItsState) {
  // Closed: the tab at 200..240 x 0..80.
  w.Pointer(220, 40, 220, 40);
  EXPECT_EQ(a->OnClick(0, 0), RESULT_FAIL) << "not open";
  EXPECT_EQ(a->OnClickClosed(0, 0), 0);
  EXPECT_EQ(a->GetState(), kTooltipOpening);
  EXPECT_EQ(a->played, std::vector<WORD>{3});
  EXPECT_EQ(a->OnClickClosed(0, 0), RESULT_FAIL) << "open already";

  // At 20 times the frame factor one Animate carries the progress from 0 past 1, so the panel is
  // open at once.
  w.wd->frameFactor = 20.0;
  a->Animate();
  ASSERT_EQ(a->GetState(), kTooltipOpen);
  ASSERT_EQ(Probe(a).GetSlideOffset(), 150.0f);
  EXPECT_EQ(a->OnClick(0, 0), RESULT_FAIL) << "the tab moved with the panel";
  // The tab has moved by the full offset: 220 + 150 = 370.
  w.Pointer(370, 40, 370, 40);
  CParticules particles(w.wd);
  // The world only borrows this local object, so the pointer has to be cleared again before the
  // test ends.
  w.world->m_pParticules = &particles;
  const float start[3] = {0, 0, 0}, end[3] = {100, 100, 0};
  particles.AddTrail(start, end, 1, 4, 2, 1.0f, 0xFFFFFFFF, nullptr);
  EXPECT_EQ(a->OnClick(0, 0), RESULT_FAIL) << "a trail flies";
  particles.ClearAll();
  EXPECT_EQ(a->OnClick(0, 0), 0);
  EXPECT_EQ(a->GetState(), kTooltipClosing);
  EXPECT_EQ(a->played, (std::vector<WORD>{3, 3}));
  w.world->m_pParticules = nullptr;

  // Each row breaks one condition for a click on the closed tab and keeps the others. The first
  // shows that an armed layer refuses even when it is visible and active.
  struct Case {
    const char* what;
    DWORD tabFlags;
    float press[2], release[2];
    BYTE locked;
  } cases[] = {
      {"armed", LAYER_VISIBLE | LAYER_ACTIVE | LAYER_ARMED, {220, 40}, {220, 40}, 0},
      {"inactive", LAYER_VISIBLE, {220, 40}, {220, 40}, 0},
      {"pressed on the tab, released beside it", LAYER_ACTIVE, {220, 40}, {250, 40}, 0},
      {"pressed beside it, released on it", LAYER_ACTIVE, {190, 40}, {220, 40}, 0},
      {"locked", LAYER_ACTIVE, {220, 40}, {220, 40}, 1},
  };
  for (const Case& c : cases) {
    // The Animate after the Reset brings the offset back to 0, so the tab is at 200..240 again and
    // a refusal cannot come from a moved tab.
    a->Reset();
    a->Animate();
    a->GetLayer(3)->flags = c.tabFlags;
    if (c.locked)
      a->Lock();
    else
      a->Unlock();
    // Lock and Unlock can change the slide state, so the panel is closed once more before the
    // click is tried.
    a->Reset();
    w.Pointer(c.press[0], c.press[1], c.release[0], c.release[1]);
    EXPECT_EQ(a->OnClickClosed(0, 0), RESULT_FAIL) << c.what;
    EXPECT_EQ(a->GetState(), kTooltipClosed) << c.what;
  }
}

// The fade argument chooses between a fade and an immediate flip. An unlocked panel opens with the
// toggle, a locked one changes its layer but stays closed, and an unknown part changes nothing.
TEST_F(Panel, TogglingAPartFadesOrFlipsItsItemMarksItCollectedAndOpensAnUnlockedPanel) {
  EXPECT_EQ(a->TogglePart(0, 6, true), -1) << "part 6 of level 0 names no item";
  EXPECT_EQ(a->GetState(), kTooltipClosed);
  // The answer is the item's layer, not its index in the item list, where this item is number 1.
  EXPECT_EQ(a->FindItem(2, 6), 2);

  EXPECT_EQ(a->TogglePart(2, 6, true), 2);
  EXPECT_EQ(a->GetLayer(2)->flags & (LAYER_FADE_IN | LAYER_ARMED | LAYER_VISIBLE),
            LAYER_FADE_IN | LAYER_ARMED);
  EXPECT_EQ(a->GetLayer(2)->alpha, 0.0f);
  EXPECT_EQ(a->GetState(), kTooltipOpening);

  a->Reset();
  a->Lock();
  EXPECT_EQ(a->TogglePart(0, 5, true), 1);
  EXPECT_EQ(a->GetLayer(1)->flags & (LAYER_FADE_IN | LAYER_ARMED), LAYER_FADE_IN | LAYER_ARMED);
  EXPECT_EQ(a->GetState(), kTooltipClosed) << "a locked panel stays closed";

  a->Unlock();
  a->m_state = kTooltipOpen;
  // The layer was still fading in from the toggle above. A toggle without a fade ends that at
  // once, leaving the layer visible with neither fade flag set, and the next one hides it.
  EXPECT_EQ(a->TogglePart(0, 5, false), 1);
  EXPECT_EQ(a->GetLayer(1)->flags & (LAYER_VISIBLE | LAYER_FADE_IN | LAYER_FADE_OUT), LAYER_VISIBLE);
  EXPECT_EQ(a->TogglePart(0, 5, false), 1);
  EXPECT_EQ(a->GetLayer(1)->flags & LAYER_VISIBLE, 0u);
  EXPECT_EQ(a->GetState(), kTooltipOpen);
}

TEST_F(Panel, PendingTextsQueueOldestFirst) {
  EXPECT_EQ(a->PeekPopupText(), kNoTooltipText);
  // Popping an empty queue must do no harm: the three texts pushed next are all there, and the pop
  // after them removes 4.
  a->PopPopupText();
  a->PushPopupText(4);
  a->PushPopupText(5);
  a->PushPopupText(6);
  a->PopPopupText();
  EXPECT_EQ(a->PeekPopupText(), 5u);
  EXPECT_EQ(Probe(a).GetPendingTexts().size(), 2u);
}

TEST_F(Panel, TheTriggerResetGivesEveryLayerButTheSkippedOneItsSnapshot) {
  EXPECT_FALSE(a->UpdateTriggers(1, -1)) << "no snapshot yet";
  a->SnapshotLayerFlags();
  // Every flag is overwritten first, so whatever reads back differently must come from the
  // snapshot. Layer 1, named as the one to skip, keeps 0x7F.
  for (DWORD i = 0; i < 4; ++i) a->GetLayer(i)->flags = 0x7F;
  EXPECT_FALSE(a->UpdateTriggers(2, 1));
  EXPECT_EQ(a->GetLayer(0)->flags, DWORD(LAYER_VISIBLE | LAYER_ACTIVE));
  EXPECT_EQ(a->GetLayer(1)->flags, 0x7Fu);
  EXPECT_EQ(a->GetLayer(2)->flags, DWORD(LAYER_ACTIVE));
  EXPECT_EQ(a->GetLayer(3)->flags, DWORD(LAYER_VISIBLE | LAYER_ACTIVE));
}

// The state is set to open and the frame factor to 0, so one Animate sets the offset to 150 and
// nothing moves between the draws.
TEST_F(Panel, RenderDrawsVisibleAndFadingLayersAtTheOffsetAndNothingWhileLocked) {
  TestRenderer* renderer = w.game.renderer;
  w.wd->frameFactor = 0.0;
  a->m_state = kTooltipOpen;
  a->Animate();
  renderer->ClearCalls();
  a->Render();
  EXPECT_EQ(DrawnGroups(renderer), (std::vector<std::string>{"DrawPrimitives 0", "DrawPrimitives 3"}));
  const Matrix4* m = a->GetSceneObject()->GetMatrix();
  EXPECT_EQ(m->m[12], 150.0f) << "the last layer drawn at its place plus the offset";

  LayerState* item = a->GetLayer(1);
  // The fade flag alone is enough to have a layer drawn, without the visible flag. Layer 3 loses
  // its visible flag below and drops out, although it stays active.
  item->flags |= LAYER_FADE_IN;
  item->alpha = 0.5f;
  a->GetLayer(3)->flags = LAYER_ACTIVE;
  a->Render();
  EXPECT_EQ(DrawnGroups(renderer), (std::vector<std::string>{"DrawPrimitives 0", "DrawPrimitives 1"}));
  // 127.5 is cut to 127, or 0x7F, in the alpha byte.
  EXPECT_EQ(a->GetSceneObject()->GetColor(), 0x7FFFFFFFu) << "255 x 0.5 of opaque white";

  a->Lock();
  a->Render();
  EXPECT_TRUE(DrawnGroups(renderer).empty());
  a->RenderParts(true);
  EXPECT_EQ(DrawnGroups(renderer), (std::vector<std::string>{"DrawPrimitives 0", "DrawPrimitives 1"}))
      << "the tutorial pages draw a panel whatever its lock";
  // Locking starts the slide back, but no Animate has run since, so the offset is still the full
  // 150.
  EXPECT_EQ(a->GetSceneObject()->GetMatrix()->m[12], 150.0f);
}

TEST(PanelPrepare, TheWorldMakesReadsAndModelsEachTooltipOfTheConstructionFile) {
  GameWorldOptions o = PanelWorld();
  // The labels and countdown layers the preparation makes after the screens.
  const std::string layerModel = "layer a 0 0 10 10\n";
  // These entries go in at the front and the tooltip, construction and tutorial files at the back,
  // which the erase from the end further down relies on.
  o.pack.insert(o.pack.begin(),
                {{"_raw.full.Win32/_labels_0.raw", RawOf("header\nlayers\nlayer\nparam table\nentry 0\nlabels\n")},
                 {"_raw.full.Win32/_labels_0.obj.3dx", MeshOf(layerModel)},
                 {"_raw.full.Win32/_labels_0.ani.3dx", AnimationsOf(layerModel)},
                 {"_raw.full.Win32/_timer_0.raw", RawOf("header\nlayers\nlayer\ntimer\n")},
                 {"_raw.full.Win32/_timer_0.obj.3dx", MeshOf(layerModel)},
                 {"_raw.full.Win32/_timer_0.ani.3dx", AnimationsOf(layerModel)}});
  auto raw = [](const std::string& body) { return RawOf("header\n" + std::string(kPanelLayers) + body); };
  o.pack.push_back({"_raw.full.Win32/_tooltip_0.raw", raw("tooltip simple slide=10\nitem layer=1\n")});
  o.pack.push_back(
      {"_raw.full.Win32/_tooltip_1.raw", raw("tooltip inventory slide=20\nitem layer=2 keys=5\n")});
  ConstructionFile file;
  // The position in this list is the number in the file name: code 0 goes with _tooltip_0.raw and
  // code 1 with _tooltip_1.raw.
  file.tooltipCodes = {kScreenTypeTooltipSimple, kScreenTypeTooltipInventory};
  WrittenStream construction;
  ASSERT_TRUE(WriteConstructionFile(construction.get(), file));
  DWORD table[kTutorialTableSize] = {};
  WrittenStream tutorial;
  ASSERT_TRUE(WriteTutorialFile(tutorial.get(), table));
  const Bytes header = RawOf("header\n");
  // The written streams hold only the body, so the header that the packed files start with is put
  // in front of them.
  auto withHeader = [&header](const Bytes& body) {
    Bytes b = header;
    b.insert(b.end(), body.begin(), body.end());
    return b;
  };
  o.pack.push_back({"_raw.full.Win32/_construct.raw", withHeader(construction.Bytes_())});
  o.pack.push_back({"_raw.full.Win32/_menu_tuto.raw", withHeader(tutorial.Bytes_())});
  GameTestWorld game(o);
  ASSERT_EQ(game.loadResult, 0);
  RecordingGameWorld* world = game.world;
  ASSERT_EQ(world->OnPrepareGame(0), 0);
  ASSERT_EQ(world->GetTooltipCount(), 2u);
  ScreenLayeredTooltipBase* simple = world->GetTooltip(0);
  ScreenLayeredTooltipBase* inventory = world->GetTooltip(1);
  ASSERT_TRUE(simple && inventory);
  EXPECT_EQ(simple->GetTypeCode(), kScreenTypeTooltipSimple);
  EXPECT_EQ(inventory->GetTypeCode(), kScreenTypeTooltipInventory);
  EXPECT_EQ(simple->GetSlideDistance(), 10.0f);
  EXPECT_EQ(inventory->GetSlideDistance(), 20.0f);
  EXPECT_TRUE(simple->IsModelLoaded() && inventory->IsModelLoaded());
  // One model group for each of the four layers.
  EXPECT_EQ(simple->GetSceneObject()->GetGroupCount(), 4u);

  // A tooltip file that is missing stops the preparation.
  GameWorldOptions broken = o;
  // The last four entries are the two tooltips, the construction file and the tutorial, so this
  // removes _tooltip_0.raw. Adding a pack entry behind them would change which file goes missing.
  broken.pack.erase(broken.pack.end() - 4);
  GameTestWorld second(broken);
  ASSERT_EQ(second.loadResult, 0);
  EXPECT_EQ(second.world->OnPrepareGame(0), RESULT_FAIL);

  // The screens go back through their factory entries while the renderer still lives.
  for (RecordingGameWorld* each : {world, second.world}) {
    for (DWORD i = 0; i < each->m_tooltipCount; ++i) {
      if (!each->m_pTooltips[i]) continue;
      // Each screen is released by the factory entry of its own type code. The slot is cleared
      // afterwards so that the world is not left with a pointer to a released screen.
      GameScreenFactory()->FindTooltip(each->m_pTooltipTypeCodes[i])->release(each->m_pTooltips[i]);
      each->m_pTooltips[i] = nullptr;
    }
  }
}
