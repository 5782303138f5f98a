// The touch markers (two points, their fade and their places) and the borders around the
// background picture; the factory makes both, with the flashlight and the background.
#include <memory>

#include "CBackground.h"
#include "CBorders.h"
#include "CFlashlight.h"
#include "CTouchScreen.h"
#include "ScreenFactory.h"
#include "ScreensFixture.h"

namespace {

// The two pictures have different sizes, 4 and 6 bytes, so a test can tell by the texture's width
// which one was loaded.
GameWorldOptions WithTouch(const std::string& settings = "") {
  GameWorldOptions o;
  o.pack = {{"touch.png", Bytes(4)}, {"finger.png", Bytes(6)}};
  o.gameSettings = settings;
  return o;
}

// Ticks of f32 steps of the speed until an alpha of 1 falls below 0.
int TicksToZero(float speed) {
  // The f32 sum repeats the marker's own rounding, and an alpha of exactly 0 does not count yet: a
  // speed of 0.25 gives 5, not 4. A speed of 0 would loop without end.
  int n = 0;
  for (float a = 1.0f; !(a < 0.0f); a -= speed) ++n;
  return n;
}

}  // namespace

TEST(Markers, TheQuadTakesItsSizeColourAndTextureFromTheSettings) {
  GameTestWorld w(WithTouch(
      "[TOUCH_SCREEN]\nTOUCH_WIDTH = 40\nTOUCH_COLOR_B = 127\nTOUCH_TEXTURE_FILE_NAME = finger.png\n"));
  ASSERT_EQ(w.loadResult, 0);
  CTouchScreen touch(w.data);
  ASSERT_EQ(touch.CreateFromSettings(), 0);
  C3DObject* quad = touch.GetQuad();
  Vector3 a, d;
  quad->GetPosition(&a, 0);
  quad->GetPosition(&d, 3);
  // The quad is centred on its origin: a width of 40 reaches from -20 to 20, and the height
  // follows the width.
  EXPECT_EQ(a.x, -20.0f);
  EXPECT_EQ(d.y, 20.0f);
  // Only blue is set: 127 is 0x7F in the lowest byte.
  EXPECT_EQ(quad->GetColor(), 0xFFFFFF7Fu) << "A, R and G at their defaults";
  EXPECT_EQ(quad->GetStageTexture(0, 0)->GetWidth(), 6) << "finger.png";

  // A second world with nothing in its pack, where the picture cannot be found.
  GameTestWorld bare(GameWorldOptions{});
  ASSERT_EQ(bare.loadResult, 0);
  CTouchScreen none(bare.data);
  EXPECT_EQ(none.Create(16.0f, 0xFFFFFFFF, u"TOUCH_SCREEN", u"TOUCH_TEXTURE_FILE_NAME"), RESULT_FAIL)
      << "no touch.png";
}

TEST(Markers, APinchShowsTwoMarkersThatFadeAndAPointerIdAboveOneUsesTheSecond) {
  GameTestWorld w(WithTouch());
  ASSERT_EQ(w.loadResult, 0);
  // With a factor of 1 each Update takes one full fade step off the alpha, as TicksToZero counts.
  w.data->frameFactor = 1.0;
  CTouchScreen touch(w.data);
  ASSERT_EQ(touch.Create(16.0f, 0xFFFFFF00, u"TOUCH_SCREEN", u"TOUCH_TEXTURE_FILE_NAME"), 0);
  touch.ShowMarker(10, 20, 0);
  // Pointer id 7 lands in marker 1, so a large id does not reach past the two markers.
  touch.ShowMarker(30, 40, 7);
  for (int i = 0; i < kTouchMarkerCount; ++i) {
    EXPECT_EQ(touch.GetMarker(i).active, 1);
    EXPECT_EQ(touch.GetMarker(i).alpha, 1.0f);
  }
  EXPECT_EQ(touch.GetMarker(1).position.x, 30.0f);
  EXPECT_EQ(touch.GetMarker(1).position.y, 40.0f);

  TestRenderer* r = w.renderer;
  r->ClearCalls();
  touch.Render();
  EXPECT_EQ(r->CountCalls("DrawPrimitives"), 2);
  // Both markers share one quad that is moved before each drawing, so after Render it keeps the
  // place of the last one.
  EXPECT_EQ(touch.GetQuad()->GetMatrix()->m[12], 30.0f) << "the quad left at the later marker";

  touch.Update();
  EXPECT_FLOAT_EQ(touch.GetMarker(0).alpha, 1.0f - kTouchFadeSpeed);
  // The quad's alpha byte follows the marker's alpha, cut to a whole number.
  EXPECT_EQ(touch.GetQuad()->GetColor() >> 24, DWORD((1.0f - kTouchFadeSpeed) * 255.0f));
  const int ticks = TicksToZero(kTouchFadeSpeed);
  // Starts at 2 because one Update has already run: with 10 ticks in all, this loop adds 8, which
  // makes 9 and leaves one.
  for (int t = 2; t < ticks; ++t) touch.Update();
  EXPECT_EQ(touch.GetMarker(0).active, 1) << "one tick left";
  touch.Update();
  for (int i = 0; i < kTouchMarkerCount; ++i) {
    EXPECT_EQ(touch.GetMarker(i).active, 0) << ticks << " ticks";
    // The alpha that fell below 0 is set to exactly 0 when the marker ends.
    EXPECT_EQ(touch.GetMarker(i).alpha, 0.0f);
  }
  r->ClearCalls();
  touch.Render();
  EXPECT_EQ(r->CountCalls("DrawPrimitives"), 0);
}

TEST(Borders, TheStripReachesHalfThePictureBeyondEachEdgeInItsColour) {
  GameWorldOptions o;
  // Green is 288, or 0x120, on purpose too large for a byte: only its low byte 0x20 reaches the
  // colour, and the result is 0xFF102030.
  o.gameSettings = "[BORDER]\nBORDER_COLOR_R = 16\nBORDER_COLOR_G = 288\nBORDER_COLOR_B = 48\n";
  GameTestWorld w(o);
  ASSERT_EQ(w.loadResult, 0);
  CBorders borders(w.data);
  ASSERT_EQ(borders.Load(), 0);
  C3DObject* mesh = borders.GetMesh();
  ASSERT_EQ(mesh->GetVertexCount(), 10u);
  // Corners of the picture alternate with points 512 and 384 further out, half of 1024 and 768,
  // and the first pair is repeated to close the strip. Ten vertices in a strip make 10 - 2 = 8
  // triangles.
  const float expected[10][2] = {{0, 0},       {-512, -384}, {1024, 0},    {1536, -384}, {1024, 768},
                                 {1536, 1152}, {0, 768},     {-512, 1152}, {0, 0},       {-512, -384}};
  for (UINT v = 0; v < 10; ++v) {
    Vector3 p;
    mesh->GetPosition(&p, v);
    EXPECT_EQ(p.x, expected[v][0]) << v;
    EXPECT_EQ(p.y, expected[v][1]) << v;
    EXPECT_EQ(mesh->GetVertexColor(v), 0xFF102030u) << v;
  }
  w.state->sceneMatrix[0] = 2.0f;
  w.state->sceneMatrix[12] = 40.0f;
  borders.Update();
  // The borders take the camera's scale and translation as they are, so they stay fixed to the
  // picture.
  EXPECT_EQ(mesh->GetMatrix()->m[0], 2.0f);
  EXPECT_EQ(mesh->GetMatrix()->m[12], 40.0f);
  TestRenderer* r = w.renderer;
  r->ClearCalls();
  borders.Render();
  EXPECT_EQ(r->CountCalls("DrawPrimitives 0 0 8 0"), 1) << "one strip of eight triangles";
  EXPECT_EQ(borders.Unload(), 0);
  // Unload also drops the mesh, so a pointer taken from GetMesh earlier must not be used after it.
  EXPECT_EQ(borders.GetMesh(), nullptr);
}

TEST(Factory, TheBackgroundBordersFlashlightAndMarkersAreMadeByTheFactory) {
  ScreenFactory* factory = GameScreenFactory();
  // The caller owns what the factory returns. A null world is enough here, as the objects are only
  // made and asked for their first state, not loaded.
  std::unique_ptr<CBackground> background(factory->CreateBackground(nullptr));
  std::unique_ptr<CBorders> borders(factory->CreateBorders(nullptr));
  std::unique_ptr<CFlashlight> flashlight(factory->CreateFlashlight(nullptr));
  std::unique_ptr<CTouchScreen> touch(factory->CreateTouchScreen(nullptr));
  EXPECT_TRUE(background && borders && flashlight && touch);
  // These states hold straight after construction, before any Load or Reset.
  EXPECT_EQ(background->GetCurrentLogo(), kNoLogo);
  EXPECT_EQ(flashlight->GetState(), FlashlightState::kDark);
}
