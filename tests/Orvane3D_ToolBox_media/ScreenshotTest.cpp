/*
 * Checks CScreenshot through a test renderer that records draw calls and counts live textures and
 * objects. The fixture loads a world, makes the shot from it, and reads back its texture, its mesh
 * of four quads and the calls it causes. The tests follow the shot from creation through capture,
 * fade and held quad to unloading, with resizes, turned screens and failed resources on the way. A
 * world must be loaded before the shot is made, and the shot must go before that world does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C3DEngine.h"
#include "CScreenshot.h"
#include "CTimerFactor.h"
#include "MediaFixture.h"
#include "Win32TestDoubles.h"

namespace {

const HRESULT kFail = HRESULT(0x80000001);

struct Corner {
  float x, y, u, v;
};

class ShotTest : public MediaTest {
 protected:
  void LoadWith(WORD width = 1024, WORD height = 768, DWORD orientation = 1,
                const ModuleDescriptor* renderer = nullptr, const std::string& settings = "") {
    MediaOptions o;
    o.width = width;
    o.height = height;
    o.orientation = orientation;
    o.renderer = renderer;
    o.gameSettings = settings;
    LoadWorld(o);
  }

  void TearDown() override {
    // The shot was made from wd, so it goes before the base fixture's teardown. Some tests call
    // TearDown at the top of a loop, the first time with no shot; the null check and the reset
    // below allow that and keep a second call from deleting twice.
    if (shot) {
      shot->Unload();
      delete shot;
    }
    shot = nullptr;
    MediaTest::TearDown();
  }

  HRESULT Make() {
    // The pointer is stored before Create runs, so a shot whose Create failed can still be tested
    // and is still deleted by TearDown. A second Make without a TearDown between would lose the
    // first shot.
    shot = new CScreenshot(wd);
    return shot->Create(world->SourceKinds());
  }

  C3DObject* Mesh() { return shot->GetMesh(); }
  TestTexture* Texture() { return static_cast<TestTexture*>(shot->GetTexture()); }

  // The four corners of a group as stored.
  std::vector<Corner> Group(UINT g) {
    std::vector<Corner> out;
    // Each group owns four consecutive vertices, so group 3 reads vertices 12 to 15.
    for (UINT i = 4 * g; i < 4 * g + 4; ++i) {
      Vector3 p{};
      Vector2 t{};
      Mesh()->GetPosition(&p, i);
      Mesh()->GetTexCoord(&t, i);
      out.push_back({p.x, p.y, t.x, t.y});
    }
    return out;
  }

  static void ExpectCorners(const std::vector<Corner>& got, const std::vector<Corner>& want) {
    // A failed ASSERT leaves only this helper, which is enough to keep the loop from reading past
    // the shorter list. Positions are compared exactly because half sizes such as 384 and 250 have
    // exact float values.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].x, want[i].x);
      EXPECT_EQ(got[i].y, want[i].y);
      EXPECT_NEAR(got[i].u, want[i].u, 1e-6f);
      EXPECT_NEAR(got[i].v, want[i].v, 1e-6f);
    }
  }

  std::vector<std::string> RenderedCalls() {
    // Older calls are cleared first, so an empty result means that this Render drew nothing.
    Renderer()->ClearCalls();
    shot->Render();
    return Renderer()->Calls();
  }
  BYTE MeshAlpha() { return BYTE(Mesh()->GetColor() >> 24); }

  CScreenshot* shot = nullptr;
};

TEST_F(ShotTest, CreateMakesABlankCaptureAndFourStripQuads) {
  LoadWith();
  ASSERT_EQ(Make(), 0);
  ASSERT_NE(Texture(), nullptr);
  EXPECT_EQ(Texture()->GetFlags(), 1u);
  EXPECT_EQ(Texture()->GetFormat(), 82u);
  EXPECT_EQ(Texture()->GetWidth(), 1024);
  EXPECT_EQ(Texture()->GetHeight(), 768);
  EXPECT_EQ(Texture()->GetBitsPerPixel(), 24);
  // 24 bits are 3 bytes a pixel, so a blank capture is 1024 * 768 * 3 = 2,359,296 zero bytes.
  EXPECT_EQ(Texture()->Pixels(), std::vector<BYTE>(size_t(1024) * 768 * 3, 0));
  EXPECT_EQ(shot->GetCapturedWidth(), 1024);
  EXPECT_EQ(shot->GetCapturedHeight(), 768);
  EXPECT_EQ(shot->GetFadeSpeed(), 0.075f);
  EXPECT_EQ(shot->GetAlpha(), 0.0f);

  ASSERT_NE(Mesh(), nullptr);
  EXPECT_EQ(Mesh()->GetKindFlags(), 0x28010u);
  EXPECT_EQ(Mesh()->GetRenderOptions(), 0x20C29u);
  ASSERT_EQ(Mesh()->GetGroupCount(), 4u);
  for (UINT g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    GroupRecord r = {};
    Mesh()->GetGroupRecord(g, &r);
    EXPECT_EQ(r.firstVertex, INT(4 * g));
    EXPECT_EQ(r.vertexCount, 4);
    EXPECT_EQ(r.firstIndex, INT(4 * g));
    EXPECT_EQ(r.indexCount, 4);
    EXPECT_EQ(r.primitiveCount, 2);
    EXPECT_EQ(r.primitiveType, 0);
    EXPECT_EQ(r.cullMode, 1);
    // Indices count from the group's own first vertex: group 2 stores 0 to 3 again, although its
    // vertices start at 8.
    for (UINT i = 0; i < 4; ++i) EXPECT_EQ(Mesh()->GetIndex(4 * g + i), INT(i));
    EXPECT_EQ(Mesh()->GetStageTexture(g, 0), shot->GetTexture());
  }
  const Matrix4* m = Mesh()->GetMatrix();
  // Elements 12 and 13 move the mesh by half the screen. Corners at -512 and 512 then land on 0
  // and 1024.
  EXPECT_EQ((*m)[12], 512.0f);
  EXPECT_EQ((*m)[13], 384.0f);
  EXPECT_EQ((*m)[14], 0.0f);
}

TEST_F(ShotTest, TheFadeSpeedComesFromTheSettings) {
  LoadWith(1024, 768, 1, nullptr, "[TEXTURES]\nSCREENSHOT_FADE_RATIO_SPEED = 0.25\n");
  ASSERT_EQ(Make(), 0);
  EXPECT_EQ(shot->GetFadeSpeed(), 0.25f);
}

TEST_F(ShotTest, UprightGroupsCoverTheVirtualScreenAroundItsCentre) {
  LoadWith();
  ASSERT_EQ(Make(), 0);
  const float hw = 512, hh = 384;
  ExpectCorners(Group(0), {{-hw, -hh, 0, 0}, {hw, -hh, 1, 0}, {-hw, hh, 0, 1}, {hw, hh, 1, 1}});
  // Group 1 is the picture turned by 180 degrees: the positions stay and both coordinates are
  // reversed, so the first corner takes (1, 1) instead of (0, 0).
  ExpectCorners(Group(1), {{-hw, -hh, 1, 1}, {hw, -hh, 0, 1}, {-hw, hh, 1, 0}, {hw, hh, 0, 0}});
  ExpectCorners(Group(2), Group(0));
  // A quarter turn also exchanges the half sides, so x runs to 384 and y to 512.
  ExpectCorners(Group(3), {{-hh, -hw, 1, 0}, {hh, -hw, 1, 1}, {-hh, hw, 0, 0}, {hh, hw, 0, 1}});
  for (UINT i = 0; i < 16; ++i) EXPECT_EQ(Mesh()->GetVertexColor(i), 0xFFFFFFFFu);
}

// 800 x 500 in a 1024 x 512 texture: U = 800 / 1024, V = 1 - 500 / 512.
TEST_F(ShotTest, TheOpenGLRowCapturesIntoAPowerOfTwoTexture) {
  LoadWith(800, 500, 1, &g_RendererDescriptors[4]);
  ASSERT_EQ(Make(), 0);
  EXPECT_EQ(Texture()->GetWidth(), 1024);
  EXPECT_EQ(Texture()->GetHeight(), 512);
  // The 500 picture rows fill the end of the 512 texture rows. The 12 spare rows come first, which
  // makes V = 12 / 512.
  const float U = 0.78125f, V = 0.0234375f, hw = 400, hh = 250;
  ExpectCorners(Group(0), {{-hw, -hh, 0, V}, {hw, -hh, U, V}, {-hw, hh, 0, 1}, {hw, hh, U, 1}});
  ExpectCorners(Group(1), {{-hw, -hh, U, 1}, {hw, -hh, 0, 1}, {-hw, hh, U, V}, {hw, hh, 0, V}});
  ExpectCorners(Group(3), {{-hh, -hw, U, V}, {hh, -hw, U, 1}, {-hh, hw, 0, V}, {hh, hw, 0, 1}});
}

TEST_F(ShotTest, TheDirect3DRowCapturesAtTheWindowSize) {
  LoadWith(800, 500);
  ASSERT_EQ(Make(), 0);
  EXPECT_EQ(Texture()->GetWidth(), 800);
  EXPECT_EQ(Texture()->GetHeight(), 500);
  // The texture has no spare columns or rows here, so the coordinates run over the full 0 to 1.
  ExpectCorners(Group(0), {{-400, -250, 0, 0}, {400, -250, 1, 0}, {-400, 250, 0, 1}, {400, 250, 1, 1}});
}

// A quarter turn exchanges the real sides: 500 x 800 in 512 x 1024, U = 800 / 1024, V = 1 - 500 / 512.
TEST_F(ShotTest, QuarterTurnsTakeTheTurnedTable) {
  LoadWith(800, 500, 3, &g_RendererDescriptors[4]);
  ASSERT_EQ(Make(), 0);
  EXPECT_EQ(shot->GetCapturedWidth(), 500);
  EXPECT_EQ(shot->GetCapturedHeight(), 800);
  EXPECT_EQ(Texture()->GetWidth(), 512);
  EXPECT_EQ(Texture()->GetHeight(), 1024);
  // The half sides still come from the 800 x 500 asked for; only the captured size and the texture
  // are exchanged.
  const float U = 0.78125f, V = 0.0234375f, hw = 400, hh = 250;
  ExpectCorners(Group(0), {{-hw, -hh, 0, 1}, {hw, -hh, 0, V}, {-hw, hh, U, 1}, {hw, hh, U, V}});
  ExpectCorners(Group(1), {{-hw, -hh, U, V}, {hw, -hh, U, 1}, {-hw, hh, 0, V}, {hw, hh, 0, 1}});
  ExpectCorners(Group(2), {{-hh, -hw, 0, 1}, {hh, -hw, 0, V}, {-hh, hw, U, 1}, {hh, hw, U, V}});
  ExpectCorners(Group(3), {{-hh, -hw, U, V}, {hh, -hw, U, 1}, {-hh, hw, 0, V}, {hh, hw, 0, 1}});
}

TEST_F(ShotTest, TheViewOrientationChoosesTheGroupDrawn) {
  LoadWith();
  ASSERT_EQ(Make(), 0);
  struct Case {
    DWORD orientation;
    std::vector<std::string> calls;
  };
  // The first three numbers of a call are the group, its first index and the primitive count, so
  // group 3 starts at index 12. Orientations 3 and 4 take groups 3 and 2, in that crossed order,
  // and values outside 1 to 4 draw nothing.
  const Case cases[] = {
      {1, {"DrawPrimitives 0 0 2 0 1"}}, {2, {"DrawPrimitives 1 4 2 0 1"}}, {3, {"DrawPrimitives 3 12 2 0 1"}},
      {4, {"DrawPrimitives 2 8 2 0 1"}}, {0, {}},                           {5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    Renderer()->GetView()->SetOrientationAngle(c.orientation);
    Renderer()->ClearCalls();
    shot->DrawWithAlpha(255);
    EXPECT_EQ(Renderer()->Calls(), c.calls);
  }
  EXPECT_EQ(CScreenshot::GroupForOrientation(3), 3);
  EXPECT_EQ(CScreenshot::GroupForOrientation(4), 2);
}

// With a frame factor of 1.0 the default speed takes alpha to 0 on the 14th update.
TEST_F(ShotTest, ACaptureFadesOutOverFourteenFrames) {
  LoadWith();
  ASSERT_EQ(Make(), 0);
  EXPECT_TRUE(RenderedCalls().empty()) << "nothing is shown before a capture";
  shot->Capture(0, 0, 0, 0);
  EXPECT_EQ(shot->GetAlpha(), 1.0f);
  EXPECT_EQ(RenderedCalls(), std::vector<std::string>{"DrawPrimitives 0 0 2 0 1"});
  EXPECT_EQ(MeshAlpha(), 255) << "start of the fade";

  // Set after the capture, because Capture ticks the timer and so writes frameFactor itself.
  wd->frameFactor = 1.0;
  for (int frame = 1; frame <= 6; ++frame) shot->Update();
  // Six steps leave 1 - 6 * 0.075 = 0.55, and 0.55 * 255 = 140.25 is cut to 140.
  EXPECT_NEAR(shot->GetAlpha(), 0.55f, 1e-5f);
  EXPECT_EQ(RenderedCalls().size(), 1u);
  EXPECT_EQ(MeshAlpha(), 140) << "middle of the fade";

  for (int frame = 7; frame <= 13; ++frame) shot->Update();
  // After 13 steps 0.025 is left, which still draws with alpha 6. The next step would give -0.05
  // and is held at 0.
  EXPECT_NEAR(shot->GetAlpha(), 0.025f, 1e-5f);
  EXPECT_EQ(RenderedCalls().size(), 1u);
  EXPECT_EQ(MeshAlpha(), 6);

  shot->Update();
  EXPECT_EQ(shot->GetAlpha(), 0.0f) << "end of the fade";
  EXPECT_TRUE(RenderedCalls().empty());
  shot->Update();
  EXPECT_EQ(shot->GetAlpha(), 0.0f);
}

TEST_F(ShotTest, FullAlphaDrawsTheLastCaptureWhateverTheFade) {
  LoadWith();
  ASSERT_EQ(Make(), 0);
  ASSERT_EQ(shot->GetAlpha(), 0.0f);
  Renderer()->ClearCalls();
  // DrawWithAlpha takes its alpha from the argument and neither reads nor changes the fade. Render
  // would draw nothing at this point.
  shot->DrawWithAlpha(255);
  EXPECT_EQ(Renderer()->Calls(), std::vector<std::string>{"DrawPrimitives 0 0 2 0 1"});
  EXPECT_EQ(MeshAlpha(), 255);
  EXPECT_EQ(shot->GetAlpha(), 0.0f);
}

TEST_F(ShotTest, TheCaptureKeepsItsOwnTimeOutOfTheFrameFactor) {
  Win32TestClock().active = true;
  Win32TestClock().counter = 1000000000;
  LoadWith();
  ASSERT_EQ(Make(), 0);
  wd->timerFactor->Tick();
  // A tenth of a second passes before the capture: three ticks of 1/30 s.
  Win32TestClock().counter += 100000000;
  shot->Capture(0, 0, 0, 0);
  // The first tick inside Capture takes up the tenth of a second. The second finds the test clock
  // unmoved and leaves 0, so the next Update does not jump the fade ahead.
  EXPECT_EQ(wd->frameFactor, 0.0) << "the timer ticked twice";
}

// The held quad lies a quarter of a pixel up and left of the capture's upright one: 800 x 500 in a
// 1024 x 512 texture, U = 800 / 1024, V = 1 - 500 / 512. The test renderer cannot copy the screen:
// the quad is made, nothing is held and nothing drawn.
TEST_F(ShotTest, TheHeldQuadSamplesInsideEachTexel) {
  LoadWith(800, 500, 1, &g_RendererDescriptors[4]);
  ASSERT_EQ(Make(), 0);
  EXPECT_FALSE(shot->Hold(1));
  EXPECT_FALSE(shot->IsHeld());
  Renderer()->ClearCalls();
  EXPECT_FALSE(shot->DrawHeld(1));
  EXPECT_TRUE(Renderer()->Calls().empty());
  C3DObject* held = shot->GetHeldMesh();
  ASSERT_NE(held, nullptr);
  ASSERT_NE(shot->GetHeldTexture(), nullptr);
  EXPECT_EQ(shot->GetHeldTexture()->GetFormat(), 82u | 0x9u) << "sampled at the nearest texel";
  EXPECT_EQ(shot->GetHeldTexture()->GetWidth(), 1024);
  EXPECT_EQ(shot->GetHeldTexture()->GetHeight(), 512);
  ASSERT_EQ(held->GetGroupCount(), 1u);
  EXPECT_EQ(held->GetStageTexture(0, 0), shot->GetHeldTexture());
  // Each edge moves by -0.25, so the quad keeps its 800 x 500 size. A point at whole coordinate x
  // then samples texel position x + 0.25, inside a texel instead of on the edge between two.
  const float U = 0.78125f, V = 0.0234375f, l = -400.25f, r = 399.75f, t = -250.25f, b = 249.75f;
  const Corner want[] = {{l, t, 0, V}, {r, t, U, V}, {l, b, 0, 1}, {r, b, U, 1}};
  for (UINT i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Vector3 p{};
    Vector2 uv{};
    held->GetPosition(&p, i);
    held->GetTexCoord(&uv, i);
    EXPECT_EQ(p.x, want[i].x);
    EXPECT_EQ(p.y, want[i].y);
    EXPECT_NEAR(uv.x, want[i].u, 1e-6f);
    EXPECT_NEAR(uv.y, want[i].v, 1e-6f);
  }
  const Matrix4* m = held->GetMatrix();
  EXPECT_EQ((*m)[12], 400.0f);
  EXPECT_EQ((*m)[13], 250.0f);
  // One texture is the capture and one belongs to the held quad.
  EXPECT_EQ(Renderer()->Live(TEST_TEXTURE), 2);
  shot->Capture(0, 0, 0, 0);
  EXPECT_EQ(shot->GetHeldMesh(), nullptr) << "a new capture gives the held quad back";
  EXPECT_EQ(Renderer()->Live(TEST_TEXTURE), 1);
}

// Only an upright capture of the window's own size is drawn texel for pixel: nothing else makes a
// held texture.
TEST_F(ShotTest, OnlyAnUprightCaptureOfTheWindowsSizeIsHeld) {
  struct Case {
    const char* what;
    DWORD screenOrientation, viewOrientation;
    WORD realWidth;
  };
  const Case cases[] = {
      {"a turned screen", 3, 3, 1024},
      {"a view upside down", 1, 2, 1024},
      {"a window resized since the capture", 1, 1, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    LoadWith(1024, 768, c.screenOrientation);
    ASSERT_EQ(Make(), 0);
    Renderer()->GetView()->SetOrientationAngle(c.viewOrientation);
    // Changed only after Make, so the capture keeps its width of 1024 and no longer matches the
    // window.
    wd->realWidth = c.realWidth;
    EXPECT_FALSE(shot->Hold(1));
    // Hold returns false on the test renderer in any case. The missing texture is what shows that
    // the request was turned down before anything was made.
    EXPECT_EQ(shot->GetHeldTexture(), nullptr);
  }
}

TEST_F(ShotTest, ACaptureAfterAResizeMakesTheTextureAgainFirst) {
  LoadWith();
  ASSERT_EQ(Make(), 0);
  wd->realWidth = 640;
  wd->realHeight = 480;
  shot->Capture(0, 0, 0, 0);
  EXPECT_EQ(shot->GetCapturedWidth(), 640);
  EXPECT_EQ(shot->GetCapturedHeight(), 480);
  ASSERT_NE(Texture(), nullptr);
  EXPECT_EQ(Texture()->GetWidth(), 640);
  EXPECT_EQ(Texture()->GetHeight(), 480);
  // The new texture has to reach every group, the last one included, or a turned view would draw
  // with the texture that was given back.
  EXPECT_EQ(Mesh()->GetStageTexture(3, 0), shot->GetTexture());
  EXPECT_EQ(shot->GetAlpha(), 1.0f);
  EXPECT_EQ(Renderer()->Live(TEST_TEXTURE), 1) << "the old capture went";
}

TEST_F(ShotTest, WithoutATextureOrAMeshNothingIsCapturedOrDrawn) {
  for (TestResourceKind kind : {TEST_TEXTURE, TEST_OBJECT}) {
    SCOPED_TRACE(kind);
    TearDown();
    LoadWith();
    // Set after the world is loaded, so that the failure meets the shot's own texture or mesh and
    // not the world's.
    Renderer()->failInit = TestKindBit(kind);
    EXPECT_EQ(Make(), kFail);
    shot->Capture(0, 0, 0, 0);
    EXPECT_EQ(shot->GetAlpha(), 0.0f);
    Renderer()->ClearCalls();
    // This call does not depend on the fade, so alpha 0 cannot keep it from drawing; it has to
    // notice the missing resource itself.
    shot->DrawWithAlpha(255);
    shot->Render();
    EXPECT_TRUE(Renderer()->Calls().empty());
  }
}

TEST_F(ShotTest, UnloadGivesBothBackAndCreateWorksAgain) {
  LoadWith();
  ASSERT_EQ(Make(), 0);
  EXPECT_EQ(Renderer()->Live(TEST_TEXTURE), 1);
  // The world may own objects too, so the count is compared with this one and not with a fixed
  // number.
  const int objects = Renderer()->Live(TEST_OBJECT);
  EXPECT_EQ(shot->Unload(), 0);
  EXPECT_EQ(shot->GetMesh(), nullptr);
  EXPECT_EQ(shot->GetTexture(), nullptr);
  EXPECT_EQ(Renderer()->Live(TEST_TEXTURE), 0);
  EXPECT_EQ(Renderer()->Live(TEST_OBJECT), objects - 1);
  // A repeated Unload must succeed with nothing left to give back; TearDown also calls it on shots
  // already unloaded.
  EXPECT_EQ(shot->Unload(), 0);
  ASSERT_EQ(shot->Create(0x42422), 0);
  EXPECT_EQ(Renderer()->Live(TEST_TEXTURE), 1);
}

}  // namespace
