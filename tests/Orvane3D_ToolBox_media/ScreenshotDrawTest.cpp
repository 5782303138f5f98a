// The screenshot cross-fade on the Direct3D 8 renderer: a frame is captured from the back buffer
// and drawn over the next ones, read back at the start, the middle and the end of its fade. And a
// frame held over the capture is drawn again texel for pixel.
#include <gtest/gtest.h>

#include <vector>

#include "C3DObjectPrivateDX81.h"
#include "CScreenshot.h"
#include "DX81TestWorld.h"

namespace {

constexpr WORD kSide = 64;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;

class ScreenshotDrawTest : public DX81GLTest {
 protected:
  void SetUp() override {
    DX81GLTest::SetUp();
    DX81WorldOptions o;
    o.width = kSide;
    o.height = kSide;
    w = &Load(o);
    ASSERT_EQ(w->loadResult, RESULT_OK);
  }
  void TearDown() override {
    if (shot) {
      shot->Unload();
      delete shot;
    }
    if (quad) w->engine->DeleteObject(quad);
    DX81GLTest::TearDown();
  }

  // A frame of the clear colour; the caller draws and reads, then ends it.
  void Frame(DWORD clear) {
    w->data->clearColor = clear;
    ASSERT_EQ(w->engine->BeginScene(), RESULT_OK);
  }
  void EndFrame() { ASSERT_EQ(w->engine->EndScene(), RESULT_OK); }

  // A green square over the top-left quarter of the window.
  void DrawGreenQuarter() {
    quad = w->engine->CreateObject(0x8010, 0x400);
    ASSERT_NE(quad, nullptr);
    ASSERT_EQ(quad->Create(1, 4, 4), RESULT_OK);
    quad->Lock();
    for (UINT i = 0; i < 4; ++i)
      quad->SetVertex(i, (i & 1) ? 32.0f : 0.0f, (i & 2) ? 32.0f : 0.0f, 0.0f, kGreen, 0, 0, 0, 0, 0, 0);
    quad->FillIndices();
    quad->SetGroup(0, 0, 4, 0, 4, 2, 0, 1, -1);
    quad->Unlock(1);
    quad->Render();
  }

  DX81World* w = nullptr;
  CScreenshot* shot = nullptr;
  C3DObject* quad = nullptr;
};

TEST_F(ScreenshotDrawTest, TheCapturedFrameFadesOverTheNextScreen) {
  shot = new CScreenshot(w->data);
  ASSERT_EQ(shot->Create(0x42422), RESULT_OK);
  ASSERT_EQ(shot->GetTexture()->GetWidth(), kSide) << "the Direct3D 8 row captures at the window size";

  Frame(kRed);
  DrawGreenQuarter();
  ASSERT_TRUE(Near(Pixel(8, 8), kGreen));
  shot->Capture(0, 0, 0, 0);
  EndFrame();
  ASSERT_EQ(shot->GetAlpha(), 1.0f);

  // Start: the old picture whole over the new blue screen.
  Frame(kBlue);
  shot->Render();
  EXPECT_TRUE(Near(Pixel(8, 8), kGreen, 3)) << std::hex << Pixel(8, 8);
  EXPECT_TRUE(Near(Pixel(48, 48), kRed, 3)) << std::hex << Pixel(48, 48);
  EXPECT_TRUE(Near(Pixel(48, 8), kRed, 3)) << std::hex << Pixel(48, 8);
  EndFrame();

  // Middle: alpha 0.55 (byte 140) of the old picture over the new one.
  w->data->frameFactor = 1.0;
  for (int i = 0; i < 6; ++i) shot->Update();
  Frame(kBlue);
  shot->Render();
  EXPECT_TRUE(Near(Pixel(8, 8), 0xFF008C73, 4)) << std::hex << Pixel(8, 8);
  EXPECT_TRUE(Near(Pixel(48, 48), 0xFF8C0073, 4)) << std::hex << Pixel(48, 48);
  EndFrame();

  // End: after the 14th frame only the new screen is left.
  for (int i = 6; i < 14; ++i) shot->Update();
  ASSERT_EQ(shot->GetAlpha(), 0.0f);
  Frame(kBlue);
  shot->Render();
  EXPECT_TRUE(Near(Pixel(8, 8), kBlue)) << std::hex << Pixel(8, 8);
  EXPECT_TRUE(Near(Pixel(48, 48), kBlue)) << std::hex << Pixel(48, 48);
  EndFrame();
}

// The pixels whose colour differs between two back buffers of the same size.
size_t Differing(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
  return n;
}

TEST_F(ScreenshotDrawTest, AHeldFrameIsDrawnAgainTexelForPixelUnderItsKeyUntilTheNextCapture) {
  shot = new CScreenshot(w->data);
  ASSERT_EQ(shot->Create(0x42422), RESULT_OK);
  Frame(kRed);
  DrawGreenQuarter();
  shot->Capture(0, 0, 0, 0);
  EndFrame();

  // The capture drawn filtered over the window (its green edge a little blurred), then held.
  Frame(kBlue);
  shot->DrawWithAlpha(255);
  UINT width = 0, height = 0;
  const std::vector<DWORD> drawn = BackBuffer(&width, &height);
  ASSERT_EQ(drawn.size(), size_t(kSide) * kSide);
  ASSERT_TRUE(shot->Hold(1));
  EndFrame();

  Frame(kBlue);
  EXPECT_FALSE(shot->DrawHeld(2)) << "another key";
  ASSERT_TRUE(shot->DrawHeld(1));
  EXPECT_EQ(Differing(BackBuffer(&width, &height), drawn), 0u) << "pixels that differ";
  EndFrame();
  w->engine->GetView()->SetOrientationAngle(2);
  EXPECT_FALSE(shot->DrawHeld(1)) << "the view turned";
  w->engine->GetView()->SetOrientationAngle(1);
  w->data->realHeight = kSide / 2;
  EXPECT_FALSE(shot->DrawHeld(1)) << "the window's size changed";
  w->data->realHeight = kSide;

  Frame(kRed);
  shot->Capture(0, 0, 0, 0);
  EndFrame();
  EXPECT_FALSE(shot->IsHeld()) << "a new capture drops the held frame";
  EXPECT_FALSE(shot->DrawHeld(1));
}

}  // namespace
