// The main menu as the player sees it: the dialog box loaded with real pictures and drawn through
// the Direct3D 8 renderer, its three buttons in their frames over the cleared screen.
#include <gtest/gtest.h>

#include "C3DEngine.h"
#include "DialogFixture.h"
#include "ImageFiles.h"
#include "RendererWorld.h"

namespace {

constexpr WORD kWidth = 320;
constexpr WORD kHeight = 240;
constexpr DWORD kClear = 0xFF202020;
constexpr DWORD kBody = 0xFFC03010;
constexpr DWORD kEdge = 0xFF10A040;
constexpr DWORD kCorner = 0xFF2040E0;

// A 2 x 2 opaque picture of one colour, as a PNG file.
std::vector<BYTE> SolidPng(DWORD argb) {
  Bytes pixels;
  for (int i = 0; i < 4; ++i) {
    pixels.push_back(BYTE(argb >> 16));
    pixels.push_back(BYTE(argb >> 8));
    pixels.push_back(BYTE(argb));
    pixels.push_back(0xFF);
  }
  Bytes png = MakePng8(2, 2, 4, pixels);
  return std::vector<BYTE>(png.begin(), png.end());
}

bool Near(DWORD a, DWORD b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > 3 || d < -3) return false;
  }
  return true;
}

TEST(MainMenuPicture, ThreeFramedButtonsOverTheClearedScreen) {
  Blocks::All().clear();
  for (const std::u16string& name : AlwaysLoadedTextures()) Blocks::Add(name, SolidPng(kEdge));
  Blocks::Add(u"dlg_body.png", SolidPng(kBody));
  for (const char16_t* corner :
       {u"dlg_up_left.png", u"dlg_up_right.png", u"dlg_bottom_left.png", u"dlg_bottom_right.png"})
    Blocks::Add(corner, SolidPng(kCorner));

  auto* world = new DialogWorld();
  WorldData* wd = world->GetWorldData();
  wd->staticLookup = &Blocks::Lookup;
  world->SetIdentity(0x41411, u"Murloft", u"Murloft", u"", 0);
  world->SetPlatformIndex(0);
  std::unique_ptr<RendererWorld> screen =
      RendererWorld::Load(RendererKind::kDirect3D8, kWidth, kHeight, world);
  ASSERT_EQ(screen->LoadResult(), RESULT_OK);
  GameState* gs = world->GetGameState();
  ReadScaleSettings(gs, nullptr, kWidth, kHeight);
  world->SetTextSizes(10.0f, 20.0f, 10.0f, 20.0f, 24);

  {
    TestMenuDialog dialog(wd);
    std::vector<BYTE> file = DialogDataFile(8.0f, 0xFFFF, kDialogLineCount, IdentityIndices());
    CStreamMemory stream(STREAM_READ, file.data() + 14, file.size() - 14);
    ASSERT_EQ(stream.Open(), RESULT_OK);
    ASSERT_EQ(dialog.ReadReleaseData(&stream), RESULT_OK);
    ASSERT_EQ(dialog.Load(), RESULT_OK);
    ASSERT_EQ(dialog.BuildDialog(kKindMainMenu), RESULT_OK);

    std::vector<float> rows;
    for (DWORD id : {DWORD(kLinePlay), DWORD(kLineOptions), DWORD(kLineQuit)}) {
      C3DContainer* node = dialog.GetDialogContainer()->FindById(id);
      ASSERT_NE(node, nullptr) << id;
      float p[3];
      node->GetPosition(p);
      EXPECT_FLOAT_EQ(p[0], kWidth / 2.0f);
      rows.push_back(p[1]);
    }

    C3DEngine* engine = screen->Engine();
    wd->clearColor = kClear;
    ASSERT_GE(engine->BeginScene(), 0);
    engine->ClearAll();
    dialog.Update();
    dialog.Render();
    const Frame frame = screen->ReadFrame();
    engine->EndScene();
    ASSERT_EQ(frame.width, kWidth);

    // Each button: its body in the middle, its upper edge above it, the screen between the rows.
    const UINT x = kWidth / 2;
    for (float y : rows) {
      SCOPED_TRACE(y);
      EXPECT_TRUE(Near(frame.At(x, UINT(y)), kBody)) << std::hex << frame.At(x, UINT(y));
      EXPECT_TRUE(Near(frame.At(x + 10, UINT(y) + 5), kBody));
    }
    const float gap = (rows[0] + rows[1]) / 2.0f;
    EXPECT_TRUE(Near(frame.At(x, UINT(gap)), kClear)) << std::hex << frame.At(x, UINT(gap));
    EXPECT_TRUE(Near(frame.At(10, 10), kClear));
    EXPECT_TRUE(Near(frame.At(x + 100, UINT(rows[1])), kClear))
        << "the frames are only as wide as the margin";
    // A button frame is 30 x 36 (the margin of 3 font widths, 1.8 font heights) with corners of
    // 2 (the dialog scale 8 times the uniform scale): a body of 26 x 32 each.
    int corners = 0, bodies = 0;
    for (DWORD p : frame.pixels) {
      corners += Near(p, kCorner) ? 1 : 0;
      bodies += Near(p, kBody) ? 1 : 0;
    }
    EXPECT_NEAR(bodies, 3 * 26 * 32, 3 * 60);
    EXPECT_NEAR(corners, 3 * 4 * 2 * 2, 3 * 8);
    dialog.Unload();
  }
  world->ForgetModules();
  screen.reset();
  Blocks::All().clear();
}

}  // namespace
