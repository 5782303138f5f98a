// The flashlight: its meshes at the reference background, the states of the light and the time
// shown after a release tick by tick, the free play area beside the menubar strip and above the
// bar, the jump distance, the camera pan, no time shown, and the placement on the camera.
#include "CFlashlight.h"
#include "InterfaceProbe.h"
#include "ScreensFixture.h"

namespace {

// Updates of f32 steps of the speed that bring 0 above 1, and 1 below 0.
int StepsUp(float speed) {
  // Adds up in f32 just as the light does, so the rounding matches too. The comparison is strict:
  // with a speed of 0.25 the fourth step gives exactly 1, which does not count, and the result is
  // 5. The speed must be above 0 or the loop does not end.
  int n = 0;
  for (float v = 0.0f; !(v > 1.0f); v += speed) ++n;
  return n;
}
int StepsDown(float speed) {
  // The same count downwards: with a speed of 0.25 the fourth step gives exactly 0, the fifth
  // falls below it, and the result is 5.
  int n = 0;
  for (float v = 1.0f; !(v < 0.0f); v -= speed) ++n;
  return n;
}

// Each test gets its own world and a light that has been loaded and reset. Tests drive it through
// pointer events, the held button and ticks, and read its inner values through Probe.
class Flashlight : public ::testing::Test {
 protected:
  void SetUp() override {
    GameWorldOptions o;
    o.pack = {{"flashlight.png", Bytes(4)}};
    // Stays empty unless a derived fixture fills it before this runs; the world takes its settings
    // here, so a later change has no effect.
    o.gameSettings = settings;
    game.reset(new GameTestWorld(o));
    ASSERT_EQ(game->loadResult, 0);
    wd = game->data;
    // A factor of 1 makes one Update move the light by exactly one speed step, which the counts of
    // StepsUp and StepsDown rely on.
    wd->frameFactor = 1.0;
    light.reset(new CFlashlight(wd));
    ASSERT_EQ(light->Load(), 0);
    light->Reset();
  }
  void TearDown() override {
    // The light was built on the world data of the game, so it has to go before the game does.
    light.reset();
    game.reset();
  }
  // Sets only the button state that Update looks at; the press itself is a separate call to
  // OnPointerDown.
  void Hold(bool down) { wd->buttonsDown[0] = down ? 1 : 0; }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) light->Update();
  }

  std::string settings;
  std::unique_ptr<GameTestWorld> game;
  WorldData* wd = nullptr;
  std::unique_ptr<CFlashlight> light;
};

class FlashlightNoTime : public Flashlight {
 protected:
  // The settings text must be in place before the base SetUp builds the world from it.
  void SetUp() override {
    settings = "[FLASHLIGHT]\nFLASHLIGHT_SECONDS_SHOWED = 0\n";
    Flashlight::SetUp();
  }
};

}  // namespace

TEST_F(Flashlight, TheDarknessRingsTheSpotOutToTwoAndAHalfBackgroundsAndTheCoverExceedsIt) {
  C3DObject* dark = Probe(light.get()).GetDarknessMesh();
  ASSERT_EQ(dark->GetVertexCount(), 14u);
  ASSERT_EQ(dark->GetGroupCount(), 2u);
  // The corners alternate between the spot's edge (64 from the centre) and the outer edge, and the
  // first pair is repeated to close the ring. The outer edge spans 2 * 1280 = 2560, which is 2.5 *
  // 1024, and 2 * 960 = 1920, which is 2.5 * 768.
  const float ring[10][2] = {{-64, -64},  {-1280, -960}, {64, -64},    {1280, -960}, {64, 64},
                             {1280, 960}, {-64, 64},     {-1280, 960}, {-64, -64},   {-1280, -960}};
  for (UINT v = 0; v < 10; ++v) {
    Vector3 p;
    dark->GetPosition(&p, v);
    EXPECT_EQ(p.x, ring[v][0]) << v;
    EXPECT_EQ(p.y, ring[v][1]) << v;
    EXPECT_EQ(dark->GetVertexColor(v), 0xFF000000u) << v;
  }
  Vector3 p;
  // Ten ring vertices come first, then the four of the spot, so 13 is the spot's last corner.
  dark->GetPosition(&p, 13);
  EXPECT_EQ(p.x, 64.0f);
  EXPECT_EQ(dark->GetVertexColor(13), 0xFFFFFFFFu);
  EXPECT_NE(dark->GetStageTexture(kFlashlightSpotGroup, 0), nullptr);
  EXPECT_EQ(dark->GetStageTexture(kFlashlightRingGroup, 0), nullptr);
  Probe(light.get()).GetCoverQuad()->GetPosition(&p, 3);
  // The cover reaches 70.4 where the spot ends at 64, so no edge of the spot shows around it.
  EXPECT_FLOAT_EQ(p.x, 1.1f * 64.0f);
  EXPECT_EQ(Probe(light.get()).GetJumpDistance(), 32.0f);
  EXPECT_FLOAT_EQ(Probe(light.get()).GetTimerRate(), 1.0f / 90.0f);
  EXPECT_EQ(Probe(light.get()).GetSpotPosition().x, 512.0f);
  EXPECT_EQ(Probe(light.get()).GetSpotPosition().y, 384.0f);
}

TEST_F(Flashlight, TheLightComesUpStaysWhileHeldAndForTheTimeShownThenGoesDark) {
  // The button has to be down as well as pressed: while it is held the timer stays at 1, and once
  // it is up each tick takes the timer down.
  Hold(true);
  EXPECT_EQ(light->OnPointerDown(500, 300), RESULT_FAIL) << "a press is never taken";
  EXPECT_EQ(light->GetState(), FlashlightState::kLightingUp);
  EXPECT_EQ(Probe(light.get()).GetTimer(), 1.0f);
  const int up = StepsUp(kFlashlightRiseSpeed);
  Tick(up - 1);
  EXPECT_EQ(light->GetState(), FlashlightState::kLightingUp);
  // The cover's alpha is the missing light, cut to a whole byte: a light of 0.25 would give 0.75 *
  // 255 = 191.25, stored as 191.
  EXPECT_EQ(Probe(light.get()).GetCoverQuad()->GetColor() >> 24,
            DWORD(BYTE((1.0f - Probe(light.get()).GetLight()) * 255.0f)));
  Tick();
  EXPECT_EQ(light->GetState(), FlashlightState::kLit);
  EXPECT_EQ(Probe(light.get()).GetLight(), 1.0f);
  EXPECT_EQ(Probe(light.get()).GetCoverQuad()->GetColor(), 0u) << "the cover is transparent while lit";
  Tick(1000);
  EXPECT_EQ(light->GetState(), FlashlightState::kLit) << "held: lit for ever";
  EXPECT_EQ(Probe(light.get()).GetTimer(), 1.0f);

  Hold(false);
  // Counted rather than written as 90, since 1/90 is not exact in f32 and the rounding decides on
  // which tick the timer falls below 0.
  const int shown = StepsDown(1.0f / 90.0f);
  Tick(shown - 1);
  EXPECT_EQ(light->GetState(), FlashlightState::kLit);
  Tick();
  EXPECT_EQ(light->GetState(), FlashlightState::kGoingDark);
  EXPECT_EQ(Probe(light.get()).GetTimer(), 0.0f);
  // The tick that ends the time shown only changes the state; the fall starts with the next one,
  // so a full count of StepsDown follows.
  EXPECT_EQ(Probe(light.get()).GetLight(), 1.0f);
  const int down = StepsDown(kFlashlightFallSpeed);
  Tick(down - 1);
  EXPECT_EQ(light->GetState(), FlashlightState::kGoingDark);
  const float dimmed = Probe(light.get()).GetLight();
  EXPECT_GT(dimmed, 0.0f);
  // A press while it goes dark lights it up from where it is.
  light->OnPointerDown(500, 300);
  EXPECT_EQ(light->GetState(), FlashlightState::kLightingUp);
  // The press is at the same point as the first one, thus within the jump distance, and the light
  // is kept instead of starting from 0.
  EXPECT_EQ(Probe(light.get()).GetLight(), dimmed);
  // Released while lighting up, it goes dark once the time shown is out.
  Tick(shown);
  EXPECT_EQ(light->GetState(), FlashlightState::kGoingDark);
  // One tick more than a fall from full light needs, so the result does not hang on the level the
  // light had reached.
  Tick(down + 1);
  EXPECT_EQ(light->GetState(), FlashlightState::kDark);
  EXPECT_EQ(Probe(light.get()).GetLight(), 0.0f);
  EXPECT_EQ(Probe(light.get()).GetCoverQuad()->GetColor(), 0xFF000000u);
}

TEST_F(Flashlight, ANearPressMovesTheLitSpotAndAFarOneLightsTheNewPlaceFromDark) {
  Hold(true);
  light->OnPointerDown(500, 300);
  Tick(StepsUp(kFlashlightRiseSpeed));
  ASSERT_EQ(light->GetState(), FlashlightState::kLit);
  // Exactly 32 from (500, 300), so the limit itself still counts as near.
  light->OnPointerDown(532, 300);
  EXPECT_EQ(light->GetState(), FlashlightState::kLit) << "32 units: within the jump distance";
  EXPECT_EQ(Probe(light.get()).GetSpotPosition().x, 532.0f);
  // Measured from the moved spot at (532, 300), not from the first press: the root of 23 * 23 + 23
  // * 23 = 1058 is about 32.5, just over the limit.
  light->OnPointerDown(532 + 23, 300 + 23);
  EXPECT_EQ(light->GetState(), FlashlightState::kLightingUp) << "32.5 units away";
  EXPECT_EQ(Probe(light.get()).GetLight(), 0.0f);
  // A move follows without changing the state.
  Tick(StepsUp(kFlashlightRiseSpeed));
  Hold(false);
  // Ten ticks after the release bring the timer to about 0.89, so the check below can tell that
  // the move set it back to 1.
  Tick(10);
  EXPECT_EQ(light->OnPointerMove(900, 100, nullptr), RESULT_FAIL);
  EXPECT_EQ(light->GetState(), FlashlightState::kLit);
  EXPECT_EQ(Probe(light.get()).GetTimer(), 1.0f) << "the time shown restarts";
  EXPECT_EQ(Probe(light.get()).GetSpotPosition().x, 900.0f);
  EXPECT_EQ(light->OnPointerUp(900, 100), RESULT_FAIL);
}

TEST_F(Flashlight, PressesOnTheMenubarStripOrBelowTheBarTopAreIgnoredUnlessTheLevelHidesThem) {
  RecordingGameWorld* world = game->world;
  // With a strip of 100 and a bar of 80 the free area begins at x = 100 and ends at y = 768 - 80 =
  // 688; both edges belong to it, as the cases on either side of them show.
  world->menubarWidth = 100.0f;
  world->barHeight = 80.0f;
  struct Case {
    bool menubarSuppressed, toolbarSuppressed;
    float x, y;
    bool taken;
  } cases[] = {
      {false, false, 99.0f, 300.0f, false}, {false, false, 100.0f, 300.0f, true},
      {false, false, 500.0f, 688.0f, true}, {false, false, 500.0f, 689.0f, false},
      {true, false, 10.0f, 300.0f, true},   {false, true, 500.0f, 760.0f, true},
      {true, true, 0.0f, 768.0f, true},
  };
  for (const Case& c : cases) {
    world->menubarSuppressed = c.menubarSuppressed;
    world->toolbarSuppressed = c.toolbarSuppressed;
    for (bool move : {false, true}) {
      // Without the reset a timer left at 1 by an accepted case would make the next ignored one
      // look accepted.
      light->Reset();
      if (move) {
        light->OnPointerMove(c.x, c.y, nullptr);
      } else {
        light->OnPointerDown(c.x, c.y);
      }
      // None of the cases has an x of 512, the centre where the spot rests, so an equal x means
      // that the point was accepted.
      EXPECT_EQ(Probe(light.get()).GetSpotPosition().x == c.x, c.taken)
          << c.x << " " << c.y << " move " << move;
      EXPECT_EQ(Probe(light.get()).GetTimer() == 1.0f, c.taken) << c.x << " " << c.y << " move " << move;
    }
  }
}

TEST_F(Flashlight, ALevelThatPansWithThePointerHasTheCameraFollowThePress) {
  RecordingGameWorld* world = game->world;
  world->menubarWidth = 100.0f;
  world->barHeight = 80.0f;
  // With panning off the press moves the spot but not the camera.
  light->OnPointerDown(562, 344);
  EXPECT_EQ(world->CountCalls("SetCameraPan"), 0);
  world->pointerPanning = true;
  // The pan is the point's share of the free area: (562 - 100) / (1024 - 100) = 0.5 and 344 / 688
  // = 0.5. The move after it, to the area's corner, gives 0 and 0.
  light->OnPointerDown(562, 344);
  light->OnPointerMove(100, 0, nullptr);
  // With both hidden the whole picture counts, so (256, 768) gives 256 / 1024 = 0.25 and 768 / 768
  // = 1. The press at y = 900 lies below the picture and adds no pan, which leaves three calls.
  world->menubarSuppressed = world->toolbarSuppressed = true;
  light->OnPointerMove(256, 768, nullptr);
  light->OnPointerDown(50, 900);
  std::vector<std::string> pans;
  for (const std::string& c : world->calls) {
    if (c.rfind("SetCameraPan", 0) == 0) pans.push_back(c);
  }
  EXPECT_EQ(pans, (std::vector<std::string>{"SetCameraPan 0.5 0.5 0", "SetCameraPan 0 0 0",
                                            "SetCameraPan 0.25 1 0"}));
}

TEST_F(Flashlight, TheMeshesFollowTheCameraAtTheSpotAndRenderAtShowsThePointLit) {
  float* m = game->state->sceneMatrix;
  // Builds a camera that scales by 2 and shifts by (10, 20), so scale and shift can be told apart
  // in the placed matrix.
  for (int i = 0; i < 16; ++i) m[i] = 0.0f;
  m[0] = m[5] = 2.0f;
  m[10] = m[15] = 1.0f;
  m[12] = 10.0f;
  m[13] = 20.0f;
  light->OnPointerDown(300, 200);
  Tick();
  const Matrix4* placed = Probe(light.get()).GetDarknessMesh()->GetMatrix();
  // The scale comes from the camera but the translation is the spot's own: 300 and 200, not the
  // camera's 10 and 20.
  EXPECT_EQ(placed->m[0], 2.0f);
  EXPECT_EQ(placed->m[12], 300.0f);
  EXPECT_EQ(placed->m[13], 200.0f);
  EXPECT_EQ(Probe(light.get()).GetCoverQuad()->GetMatrix()->m[12], 300.0f);
  TestRenderer* r = game->renderer;
  r->ClearCalls();
  light->Render();
  EXPECT_EQ(r->CountCalls("DrawPrimitives"), 3) << "the ring, the spot and the cover";
  const Vector3 at = {40, 50, 0};
  // Draws at the given point with a transparent cover, so the spot shows fully lit whatever the
  // light's real level is.
  light->RenderAt(&at);
  EXPECT_EQ(Probe(light.get()).GetDarknessMesh()->GetMatrix()->m[12], 40.0f);
  EXPECT_EQ(Probe(light.get()).GetCoverQuad()->GetColor(), 0u);
  EXPECT_EQ(light->GetState(), FlashlightState::kLightingUp) << "the tutorial drawing changes no state";
}

TEST_F(FlashlightNoTime, WithNoTimeShownTheLightGoesAtTheRelease) {
  // A rate of 0 means the timer would not run down by steps, so the release has to be handled
  // apart; StepsDown cannot be used with it either, as it would not end.
  EXPECT_EQ(Probe(light.get()).GetTimerRate(), 0.0f);
  Hold(true);
  light->OnPointerDown(500, 300);
  Tick(20);
  ASSERT_EQ(light->GetState(), FlashlightState::kLit);
  Hold(false);
  // A single tick takes the light from lit to dark, without the going-dark state in between.
  Tick();
  EXPECT_EQ(light->GetState(), FlashlightState::kDark);
  EXPECT_EQ(Probe(light.get()).GetLight(), 0.0f);
  EXPECT_EQ(Probe(light.get()).GetTimer(), 0.0f);
}
