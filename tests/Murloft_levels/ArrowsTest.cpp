// The arrow layers drawn by the level base on the test renderer: only arrows, at their draw
// position with their parallax (or swept with wobble), moved, scaled and tinted by their channels,
// at the alpha of their fade.
#include "LevelFixture.h"
#include "TestRenderer.h"
#include "WorldAccess.h"

namespace {

// Groups 0 and 1 with channels that, two frames in, give a move of 2 along x, a scale of 1.5, an
// alpha of 191 and a green tint.
constexpr const char* kChannels =
    "animation scale\nkey 4 2\nkey 4 4\nanimation position\nkey 4 5 0 0\nkey 4 9 0 0\n"
    "animation alpha\nkey 4 0.5\nkey 4 1\nanimation color\nkey 4 0xFF00FF00\n";

class ArrowsTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelWorldOptions o;
    o.meshLayers = std::string("layer a 0 0 10 10 list\n") + kChannels + "layer b 20 0 10 10 list\n" +
                   kChannels + "layer c 40 0 10 10 list\nlayer d 60 0 10 10 list\n";
    MakeWorld(o);
    ASSERT_EQ(ReadLevel(LevelDescription("layer kind=AO flags=visible draw=100,50,0 parallax=40,10\n"
                                         "layer kind=AO flags=fadein draw=200,50,0\n"
                                         "layer kind=MU flags=visible\nlayer kind=AO\n",
                                         {""})),
              RESULT_OK);
    ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
    WorldMath(wd)->Identity(AsMatrix(state->sceneMatrix));
    level->GetLayer(1)->alpha = 0.5f;
    game->renderer->recordPlacements = true;
    game->renderer->ClearCalls();
  }

  std::vector<std::string> Placed() {
    std::vector<std::string> placed;
    for (const std::string& c : game->renderer->Calls())
      if (c.rfind("Place", 0) == 0) placed.push_back(c);
    game->renderer->ClearCalls();
    return placed;
  }
};

}  // namespace

TEST_F(ArrowsTest, ArrowsAreDrawnByTheirChannelsAtTheAlphaOfTheirFade) {
  wd->frameFactor = 2.0;
  state->viewOffset[0] = 0.5f;
  state->viewOffset[1] = -1.0f;
  level->RenderArrows(false, 0.0f);
  EXPECT_EQ(Placed(), (std::vector<std::string>{
                          "Place 0 of 0x28010/0x20C29 at 122 40 0 scale 1.5 1.5 color 0xBF00FF00",
                          "Place 1 of 0x28010/0x20C29 at 202 50 0 scale 1.5 1.5 color 0x5F00FF00",
                      }));
}

TEST_F(ArrowsTest, AWobbleSweepsTheParallaxAlongXOnlyAndLayersWithoutChannelsAreWhite) {
  wd->frameFactor = 0.0;
  state->viewOffset[0] = 0.5f;
  state->viewOffset[1] = -1.0f;
  level->GetLayer(3)->flags = LAYER_VISIBLE;
  level->GetLayer(3)->drawPos = Vector3{7, 8, 9};
  level->RenderArrows(true, 0.5f);
  EXPECT_EQ(Placed(), (std::vector<std::string>{
                          "Place 0 of 0x28010/0x20C29 at 140 50 0 scale 1 1 color 0x7F00FF00",
                          "Place 1 of 0x28010/0x20C29 at 200 50 0 scale 1 1 color 0x3F00FF00",
                          "Place 3 of 0x28010/0x20C29 at 7 8 9 scale 1 1 color 0xFFFFFFFF",
                      }));
}

TEST_F(ArrowsTest, AnArrowThatIsNeitherShownNorFadingIsNotDrawn) {
  level->GetLayer(0)->flags = LAYER_FADE_OUT;
  level->GetLayer(0)->alpha = 0.0f;
  level->GetLayer(1)->flags = 0;
  level->RenderArrows(false, 0.0f);
  EXPECT_TRUE(Placed().empty());
}
