// The labels layer: its labels read from the raw file and checked, their points, the bottom bar,
// the placement of each label group on a scaled screen, and the highlight drawing (slides, the
// bottom band, the layers drawn with a label, animation channels and the developer tint).
#include <string>
#include <vector>

#include "C3DObject.h"
#include "PopupsFixture.h"
#include "ScreenLayeredLabels.h"
#include "ScreensProbe.h"
#include "WorldAccess.h"

namespace {

// Five layers, each the artwork of one label; the first parameter draws layers 3 and 1 (in that
// order) with layer 0.
const char* const kLayers =
    "layers\n"
    "layer draw=100,600,0 box=10,500,210,700\n"
    "layer draw=50,650,0 box=0,600,100,700\n"
    "layer draw=900,50,0 box=800,0,1000,100\n"
    "layer draw=400,300,0 box=300,200,500,400\n"
    "layer draw=700,700,0 box=650,650,750,750\n";
// One entry for each of the five labels. Only the first lists further layers; the others draw
// their own layer alone.
const char* const kTable =
    "param table\n"
    "entry 0 3 1\n"
    "entry 0\nentry 0\nentry 0\nentry 0\n";
// Each label's group equals its index, so the tests can use one number for both. Labels 1 and 3
// slide, from opposite sides, only label 1 is bottom anchored, and only label 2 has a z.
const char* const kLabels =
    "labels\n"
    "label layer=0 at=100,600,0 group=0\n"
    "label layer=1 bottom=1 slide=40 at=50,650,0 group=1\n"
    "label layer=2 at=900,50,5 group=2\n"
    "label layer=3 slide=40 at=400,300,0 group=3\n"
    "label layer=4 at=700,700,0 group=4\n";
// The colour animation belongs to the last layer, l4, so the other layers are drawn in plain
// white.
const char* const kModel =
    "layer l0 0 0 10 10\nlayer l1 0 0 10 10\nlayer l2 0 0 10 10\nlayer l3 0 0 10 10\n"
    "layer l4 0 0 10 10\nanimation color\nkey 10 0xFF00FF00\n";

// Unlike a fixture with a ready object, this one leaves labels empty until a test calls Make, so
// that the screen scale can be set first.
class Labels : public PopupsTest {
 protected:
  void SetUp() override { LoadWorld(); }
  void TearDown() override {
    if (labels) labels->Unload();
    labels.reset();
    PopupsTest::TearDown();
  }

  // A labels layer read from the description, its model loaded when asked.
  HRESULT Make(const std::string& description, bool withModel = true) {
    labels.reset(new ScreenLayeredLabels(wd, 0));
    EXPECT_EQ(labels->Load(), RESULT_OK);
    bytes = Raw(description);
    auto stream = Stream(bytes);
    HRESULT r = labels->ReadReleaseData(stream.get());
    // A failed read returns before any model is added, so the caller sees the read's own result.
    // Here r is that result and hides the fixture's renderer of the same name.
    if (r < 0 || !withModel) return r;
    AddModel(u"_raw.full.Win32/_labels_0", kModel);
    return labels->LoadReleaseModel();
  }

  // Takes a point in layer units through the group's matrix to where it lands on the screen. The
  // group must be 0 to 4, since GetGroupMatrix gives null past that.
  Vector3 Corner(DWORD group, float x, float y) {
    Vector3 out;
    WorldMath(wd)->TransformCoordXYZ(&out, x, y, 0.0f, labels->GetGroupMatrix(group));
    return out;
  }

  Bytes bytes;
  std::unique_ptr<ScreenLayeredLabels> labels;
};

TEST_F(Labels, LabelsAreReadWithTheirPointsScaledToTheScreen) {
  // Set before Make because the points are scaled while they are read: label 1 at 50,650 becomes
  // 50 x 2 = 100 and 650 x 0.5 = 325.
  state->scaleX = 2.0f;
  state->scaleY = 0.5f;
  ASSERT_EQ(Make(std::string(kLayers) + kTable + kLabels, false), RESULT_OK);
  EXPECT_EQ(labels->GetTypeCode(), 0x8003u);
  ASSERT_EQ(labels->GetLabelCount(), 5u);
  const LabelRecord* l = labels->GetLabel(1);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->layer, 1u);
  EXPECT_EQ(l->bottomAnchored, 1);
  EXPECT_EQ(l->slideDistance, 40);
  EXPECT_FLOAT_EQ(l->x, 100.0f);
  EXPECT_FLOAT_EQ(l->y, 325.0f);
  EXPECT_EQ(l->group, 1u);
  EXPECT_FLOAT_EQ(labels->GetLabel(2)->z, 5.0f) << "z is not scaled";
  // The index is checked at both ends: five labels make 4 the last valid one, and a negative index
  // gives null too.
  EXPECT_EQ(labels->GetLabel(5), nullptr);
  EXPECT_EQ(labels->GetLabel(-1), nullptr);
  EXPECT_FALSE(labels->IsModelLoaded());
}

TEST_F(Labels, ABottomAnchoredLabelStandsTheBandHigher) {
  ASSERT_EQ(Make(std::string(kLayers) + kTable + kLabels), RESULT_OK);
  EXPECT_FLOAT_EQ(labels->GetBottomBand(), 80.0f) << "768 less the navigation line at 688";
  Vector3 p = {-1.0f, -1.0f, -1.0f};
  ASSERT_TRUE(labels->GetLabelPosition(&p, 1));
  EXPECT_FLOAT_EQ(p.x, 50.0f);
  // Raised by one band here; the highlight drawing raises the layer by two.
  EXPECT_FLOAT_EQ(p.y, 650.0f - 80.0f);
  ASSERT_TRUE(labels->GetLabelPosition(&p, 2));
  EXPECT_FLOAT_EQ(p.y, 50.0f);
  EXPECT_FLOAT_EQ(p.z, 5.0f);
  const Vector3 before = p;
  EXPECT_FALSE(labels->GetLabelPosition(&p, 5));
  EXPECT_FALSE(labels->GetLabelPosition(&p, -1));
  EXPECT_FLOAT_EQ(p.x, before.x) << "past the labels: untouched";

  // The bar covers twice the band at the bottom of the screen, in black.
  C3DObject* bar = Probe(labels.get()).GetBottomBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetKindFlags(), 0x8010u);
  EXPECT_EQ(bar->GetRenderOptions(), 0x421u);
  // x, y, u and v of each corner. The top edge is 768 - 2 x 80 = 608, and the corners run left to
  // right, upper pair first.
  const float corners[4][4] = {{0, 608, 0, 0}, {1024, 608, 1, 0}, {0, 768, 0, 1}, {1024, 768, 1, 1}};
  for (UINT i = 0; i < 4; ++i) {
    Vector3 v;
    Vector2 uv;
    bar->GetPosition(&v, i);
    bar->GetTexCoord(&uv, i);
    EXPECT_FLOAT_EQ(v.x, corners[i][0]) << i;
    EXPECT_FLOAT_EQ(v.y, corners[i][1]) << i;
    EXPECT_FLOAT_EQ(uv.x, corners[i][2]) << i;
    EXPECT_FLOAT_EQ(uv.y, corners[i][3]) << i;
    EXPECT_EQ(bar->GetVertexColor(i), 0xFF000000u) << i;
  }
}

TEST_F(Labels, EachGroupKeepsItsAnchorCornerOnTheScaledScreen) {
  // Unequal scales with a different mean, so that a matrix scaling about the origin would miss the
  // anchors.
  state->scaleX = 1.5f;
  state->scaleY = 1.2f;
  state->meanScale = 1.35f;
  ASSERT_EQ(Make(std::string(kLayers) + kTable + kLabels), RESULT_OK);
  struct Anchor {
    DWORD group;
    float x, y;
  };
  // Bottom right for 0, 3 and 4, bottom left for 1, top right for 2.
  const Anchor anchors[] = {{0, 210, 700}, {1, 0, 700}, {2, 1000, 0}, {3, 500, 400}, {4, 750, 750}};
  for (const Anchor& a : anchors) {
    const Vector3 at = Corner(a.group, a.x, a.y);
    // The artwork grows by the mean scale and is then shifted so that its anchor lands where the
    // stretched screen has it. For group 0, 210 x 1.35 = 283.5 needs a shift of 31.5 to reach 210
    // x 1.5 = 315.
    EXPECT_NEAR(at.x, a.x * 1.5f, 1e-3f) << "group " << a.group;
    EXPECT_NEAR(at.y, a.y * 1.2f, 1e-3f) << "group " << a.group;
    const Matrix4* m = labels->GetGroupMatrix(a.group);
    EXPECT_FLOAT_EQ(m->m[0], 1.35f) << "drawn at the uniform scale";
    EXPECT_FLOAT_EQ(m->m[5], 1.35f);
    EXPECT_FLOAT_EQ(m->m[10], 1.0f);
  }
  EXPECT_EQ(labels->GetGroupMatrix(5), nullptr);
}

TEST_F(Labels, AHighlightDrawsTheLabelsLayerThenTheListedOnesInTableOrder) {
  ASSERT_EQ(Make(std::string(kLayers) + kTable + kLabels), RESULT_OK);
  r->recordPlacements = true;
  r->ClearCalls();
  // Label 0 has no slide, so a progress of 0.5 does not move it. The listed layers stand at their
  // own places: layer 1 stays at 650 although its own label is bottom anchored.
  labels->RenderProgress(0, 0.5f);
  EXPECT_EQ(TakeDraws(), (std::vector<std::string>{
                             "Place 0 of 0x28010/0x20C29 at 100 600 0 scale 1 1 color 0xFFFFFFFF",
                             "Place 3 of 0x28010/0x20C29 at 400 300 0 scale 1 1 color 0xFFFFFFFF",
                             "Place 1 of 0x28010/0x20C29 at 50 650 0 scale 1 1 color 0xFFFFFFFF",
                         }));
  // One below the first label and one past the last: both are accepted and draw nothing.
  for (INT none : {-1, 5}) {
    labels->RenderProgress(none, 1.0f);
    EXPECT_TRUE(TakeDraws().empty()) << none;
  }
  labels->Render();
  EXPECT_TRUE(TakeDraws().empty()) << "never drawn by itself";
}

TEST_F(Labels, SlidesAndTheBottomBand) {
  ASSERT_EQ(Make(std::string(kLayers) + kTable + kLabels), RESULT_OK);
  r->recordPlacements = true;
  r->ClearCalls();
  // Group 1 comes from the left and sits in the band: 2 x 80 higher, the bar drawn after it.
  labels->RenderProgress(1, 0.0f);
  // x is 50 - 40 x (1 - 0) = 10, and y is 650 - 160 = 490. The last line carries the bar's own
  // kind and options, 0x8010 and 0x421, which tells it from the layers.
  EXPECT_EQ(TakeDraws(), (std::vector<std::string>{
                             "Place 1 of 0x28010/0x20C29 at 10 490 0 scale 1 1 color 0xFFFFFFFF",
                             "Render 1",
                             "Place 0 of 0x8010/0x421 at 0 0 0 scale 1 1 color 0xFFFFFFFF",
                         }));
  labels->RenderProgress(1, 1.0f);
  EXPECT_EQ(TakeDraws()[0], "Place 1 of 0x28010/0x20C29 at 50 490 0 scale 1 1 color 0xFFFFFFFF");
  // Group 3 comes from the right.
  labels->RenderProgress(3, 0.0f);
  // The slide is added here, 400 + 40 = 440, and no bar follows because label 3 is not bottom
  // anchored.
  EXPECT_EQ(TakeDraws(),
            (std::vector<std::string>{"Place 3 of 0x28010/0x20C29 at 440 300 0 scale 1 1 color 0xFFFFFFFF"}));
  labels->RenderProgress(3, 1.0f);
  EXPECT_EQ(TakeDraws()[0], "Place 3 of 0x28010/0x20C29 at 400 300 0 scale 1 1 color 0xFFFFFFFF");
  // At a uniform scale of 0.5 the band is raised twice as far in model units.
  state->meanScale = 0.5f;
  // The mean scale is read at drawing time, so changing it after the load counts: 160 / 0.5 = 320,
  // and 650 - 320 = 330.
  labels->RenderProgress(1, 1.0f);
  EXPECT_EQ(TakeDraws()[0], "Place 1 of 0x28010/0x20C29 at 50 330 0 scale 1 1 color 0xFFFFFFFF");
  // Group 4's layer takes its colour channel.
  labels->RenderProgress(4, 1.0f);
  EXPECT_EQ(TakeDraws()[0], "Place 4 of 0x28010/0x20C29 at 700 700 0 scale 1 1 color 0xFF00FF00");
}

TEST_F(Labels, WithoutATableOnlyTheLabelsLayerIsDrawn) {
  ASSERT_EQ(Make(std::string(kLayers) + "param\n" + kLabels), RESULT_OK);
  r->recordPlacements = true;
  r->ClearCalls();
  labels->RenderProgress(0, 1.0f);
  EXPECT_EQ(TakeDraws().size(), 1u);
  // An empty parameter and a missing one both load, and both leave label 0 without its two extra
  // layers.
  ASSERT_EQ(Make(std::string(kLayers) + kLabels), RESULT_OK) << "no parameter at all";
  r->ClearCalls();
  labels->RenderProgress(0, 1.0f);
  EXPECT_EQ(TakeDraws().size(), 1u);
}

TEST_F(Labels, TheDeveloperOverlayTintsTheLabelsLayer) {
  ASSERT_EQ(Make(std::string(kLayers) + kTable + kLabels), RESULT_OK);
  state->developer = 1;
  state->developerDrawing = 1;
  r->recordPlacements = true;
  r->ClearCalls();
  labels->RenderProgress(0, 1.0f);
  const std::vector<std::string> draws = TakeDraws();
  // The three ordinary draws, then layer 0 once more with the tint and other render options.
  ASSERT_EQ(draws.size(), 4u);
  // Layer 0 of 5: the first third, so red 0 before the mapping.
  EXPECT_EQ(draws[3], "Place 0 of 0x28010/0x24429 at 100 600 0 scale 1 1 color 0xFFA66330");
  // The tint changes options on the shared scene object; left in place, they would alter every
  // later draw.
  EXPECT_EQ(labels->GetSceneObject()->GetRenderOptions(), 0x20C29u) << "the options come back";
  // The developer flag alone, still 1, brings no tint.
  state->developerDrawing = 0;
  labels->RenderProgress(0, 1.0f);
  EXPECT_EQ(TakeDraws().size(), 3u);
}

TEST_F(Labels, BadLabelsAreRefused) {
  struct Bad {
    std::string description;
    const char* what;
  };
  // Layers and groups both run from 0 to 4, so 5 is the first bad value for each. A count given by
  // hand overrides the number of labels that follow, which is how the last but two claims 1000 and
  // the last but one breaks off inside its second label.
  const Bad cases[] = {
      {std::string(kLayers) + "labels\nlabel layer=0 group=5\n", "a group past 4"},
      {std::string(kLayers) + "labels\nlabel layer=5\n", "a layer past the last"},
      {std::string(kLayers) + "param table\nentry 0 1\nentry 0 5\nentry 0\nentry 0\nentry 0\nlabels\n",
       "a listed layer past the last"},
      {std::string(kLayers) + "labels count=1000\nlabel\n", "more labels than bytes"},
      {std::string(kLayers) + "labels count=2\nlabel\nhex 01 02 03\n", "a label cut short"},
      {std::string(kLayers), "no label count"},
  };
  for (const Bad& c : cases) {
    EXPECT_EQ(Make(c.description, false), RESULT_FAIL) << c.what;
    // Nothing is kept from a refused block, not even the complete first label of the one that is
    // cut short.
    EXPECT_EQ(labels->GetLabelCount(), 0u) << c.what;
    // Must draw from the emptied layer without reaching for a label that is not there.
    labels->RenderProgress(0, 1.0f);
  }
}

TEST_F(Labels, TheModelLoadsWithTheScreenReductionAndUnloads) {
  state->zoomStepCount = 2;
  ASSERT_EQ(Make(std::string(kLayers) + kTable + kLabels), RESULT_OK);
  EXPECT_TRUE(labels->IsModelLoaded());
  EXPECT_EQ(wd->textureSizeShift, 0u) << "back to 0 after the load";
  EXPECT_EQ(labels->GetSceneObject()->GetGroupCount(), 5u);
  EXPECT_NE(labels->GetAnimation(4, 4), nullptr);
  // Dropping the model takes its animations with it, yet the labels can load a model again without
  // a new read, as the reload below tries.
  EXPECT_EQ(labels->UnloadReleaseModel(), RESULT_OK);
  EXPECT_FALSE(labels->IsModelLoaded());
  EXPECT_EQ(labels->GetAnimation(4, 4), nullptr);
  r->ClearCalls();
  labels->RenderProgress(0, 1.0f);
  EXPECT_TRUE(TakeDraws().empty()) << "nothing without the model";

  // A missing model fails the load, the shift back at 0 still.
  TextureBlocks::Blocks().erase(u"_raw.full.Win32/_labels_0.ani.3dx");
  // The stored block carries the ending .ani.3dx on top of the name given to AddModel; erasing it
  // makes the next load find no model.
  EXPECT_EQ(labels->LoadReleaseModel(), RESULT_FAIL);
  EXPECT_EQ(wd->textureSizeShift, 0u);
  EXPECT_FALSE(labels->IsModelLoaded());
}

}  // namespace
