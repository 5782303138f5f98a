// The Direct3D 8 renderer drawing through OpenGL on the offscreen driver: frames cleared to the
// world's colour, presented, and a device reset to another size.
#include "DX81TestWorld.h"

namespace {

class EngineGLTest : public DX81GLTest {};

const char kClearSettings[] =
    "[LIGHT]\nCOLOR_CLEAR_A = 255\nCOLOR_CLEAR_R = 200\nCOLOR_CLEAR_G = 40\nCOLOR_CLEAR_B = 90\n";

TEST_F(EngineGLTest, AFrameClearsToTheWorldColourAndPresents) {
  DX81WorldOptions o;
  o.width = 160;
  o.height = 120;
  o.settings = kClearSettings;
  DX81World& w = Load(o);
  ASSERT_EQ(w.loadResult, RESULT_OK) << std::hex << w.data->lastResult;
  EXPECT_GT(w.data->desktopWidth, 0);
  EXPECT_EQ(w.data->maxTextureWidth, w.engine->GetState().caps.MaxTextureWidth);
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(w.engine->BeginScene(), RESULT_OK);
    UINT width = 0, height = 0;
    std::vector<DWORD> pixels = BackBuffer(&width, &height);
    ASSERT_EQ(width, 160u);
    ASSERT_EQ(height, 120u);
    for (DWORD p : {pixels[0], pixels[160 * 60 + 80], pixels.back()})
      EXPECT_TRUE(Near(p | 0xFF000000u, 0xFFC8285Au)) << std::hex << p;
    ASSERT_EQ(w.engine->EndScene(), RESULT_OK);
  }
  // A clear of the colour alone after another colour was set.
  w.data->clearColor = 0xFF00FF00;
  ASSERT_EQ(w.engine->Clear(TRUE, FALSE, FALSE), RESULT_OK);
  EXPECT_TRUE(Near(Pixel(5, 5), 0xFF00FF00u));
}

TEST_F(EngineGLTest, ResetToAnotherSizeGivesABackBufferOfThatSize) {
  DX81WorldOptions o;
  o.width = 160;
  o.height = 120;
  o.settings = kClearSettings;
  DX81World& w = Load(o);
  ASSERT_EQ(w.loadResult, RESULT_OK);
  ASSERT_EQ(w.engine->ReleaseDisplayMode(0), RESULT_OK);
  ASSERT_EQ(w.engine->SetDisplayMode(window_, 96, 64, 0, 32, 0), RESULT_OK);
  ASSERT_EQ(w.engine->BeginScene(), RESULT_OK);
  UINT width = 0, height = 0;
  std::vector<DWORD> pixels = BackBuffer(&width, &height);
  EXPECT_EQ(width, 96u);
  EXPECT_EQ(height, 64u);
  ASSERT_FALSE(pixels.empty());
  EXPECT_TRUE(Near(pixels.back() | 0xFF000000u, 0xFFC8285Au));
  ASSERT_EQ(w.engine->EndScene(), RESULT_OK);

  // A device made lost recovers through the same reset, at the last mode.
  ASSERT_EQ(D3D8SimulateDeviceLoss(w.Device(), 0), D3D_OK);
  EXPECT_EQ(w.engine->BeginScene(), HRESULT(0x80000001));
  ASSERT_EQ(w.engine->BeginScene(), RESULT_OK);
  BackBuffer(&width, &height);
  EXPECT_EQ(width, 96u);
  EXPECT_EQ(height, 64u);
  ASSERT_EQ(w.engine->EndScene(), RESULT_OK);
}

}  // namespace
