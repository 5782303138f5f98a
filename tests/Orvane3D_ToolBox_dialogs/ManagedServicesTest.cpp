#include "../Orvane3D_ToolBox_media/MediaFixture.h"
#include "C3DObject.h"
#include "CManagedWorld.h"
#include "CParticulesBase.h"
#include "CStringsManager.h"
#include "ModuleRegistry.h"
#include "TestDialog.h"

namespace {

// A managed world on the test renderer whose services the test hands over; it unloads and
// deletes them with itself.
class ServicesWorld : public MediaWorld {
 public:
  void GiveFont(COrvaneFont* font, INT type) {
    m_pFont = font;
    m_fontType = type;
  }
  void GiveStrings(CStringsManager* strings) { m_pStrings = strings; }
};

class ManagedServices : public ::testing::Test {
 protected:
  void SetUp() override {
    wd = world.GetWorldData();
    TextureBlocks::Reset();
    wd->staticLookup = &TextureBlocks::Lookup;
    // Textures from blocks in the program, everything else from the pack.
    world.SetIdentity(0x42421, u"Dialogs", u"Dialogs", u"", 0);
    TestRenderer::Register(wd);
    ASSERT_EQ(ValidPlatform(2, 0, 0, 0, wd), RESULT_OK);
    ASSERT_EQ(world.Load(nullptr, 1024, 768, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF), RESULT_OK);
    wd->frameFactor = 1.0;
  }
  void TearDown() override {
    world.Unload();
    TextureBlocks::Reset();
  }

  ServicesWorld world;
  WorldData* wd = nullptr;
};

TEST_F(ManagedServices, TheDialogReadsTheWorldsFontStringsAndSourceKind) {
  auto* font = new COrvaneFont(wd);
  ASSERT_EQ(font->Create(kFontScreenMesh, kFontDefaultCapacity), RESULT_OK);
  world.GiveFont(font, 1);
  auto* strings = new CStringsManager(wd);
  ASSERT_EQ(strings->OnRawSymbols(1, u"strings/"), RESULT_OK);
  ASSERT_EQ(strings->SetPunctuation(1), RESULT_OK);
  world.GiveStrings(strings);

  TestDialog dialog(wd);
  dialog.worldServices = true;
  const MenuServices s = dialog.Services();
  EXPECT_EQ(s.font, font);
  EXPECT_EQ(s.fontKind, 1);
  EXPECT_EQ(s.textureSourceKind, 1u);
  EXPECT_EQ(s.symbols, strings->GetSymbols());
  EXPECT_EQ(s.symbolCount, strings->GetSymbolCount());
  EXPECT_EQ(s.breakCharacter, strings->GetBreakCharacter(strings->GetLanguage()));
  EXPECT_EQ(Text(s.noBreakAfter), Text(strings->GetNoBreakAfter()));
  EXPECT_EQ(Text(s.noBreakBefore), Text(strings->GetNoBreakBefore()));
  // No audio module: no click sound, whatever the index.
  EXPECT_EQ(s.audio, nullptr);
  EXPECT_EQ(s.sounds, nullptr);
  // The text sizes and border are the game world's: the settings' defaults until it gives them.
  EXPECT_FLOAT_EQ(s.menuFontSize[1], 30.0f);
  EXPECT_EQ(s.textBorder, 100);

  // The slider texture comes from where the world's source kinds say.
  TextureBlocks::Add(u"buttons.slider.png", 6);
  EXPECT_EQ(dialog.Load(), RESULT_OK);
  ASSERT_NE(dialog.GetTickMesh()->GetTexture(0, 0), nullptr);
  EXPECT_EQ(dialog.GetTickMesh()->GetTexture(0, 0)->GetWidth(), 6);
  dialog.Unload();
}

TEST_F(ManagedServices, WithoutServicesTextsAreMeasuredAsEmptyLines) {
  TestDialog dialog(wd);
  dialog.worldServices = true;
  dialog.Configure(4.0f, 1.0f, 1.0f, 0.0f);
  ASSERT_EQ(dialog.MakeFrames(), RESULT_OK);
  dialog.Add(1, kMenuText, u"two|lines");
  dialog.Add(2, kMenuParagraph, u"a paragraph that no font wraps");
  ASSERT_EQ(dialog.BuildDialog(0), RESULT_OK);
  // Without a font every text is 0 wide; a line is the menu text height of 30.
  EXPECT_FLOAT_EQ(dialog.ItemFrame()->GetWidth(), 30.0f);
  EXPECT_FLOAT_EQ(dialog.ItemFrame()->GetHeight(), 15.0f + 60.0f);
  dialog.Unload();
}

class WorldParticles : public CParticulesBase {
 public:
  using CParticulesBase::CParticulesBase;
  DWORD SourceKind() { return GetTextureSourceKind(); }
};

TEST_F(ManagedServices, ParticlesLoadTheirTexturesFromTheWorldsSourceKind) {
  WorldParticles particles(wd);
  EXPECT_EQ(particles.SourceKind(), 1u);
  for (const char16_t* name : {u"firework.png", u"star.png", u"pulse.png"}) TextureBlocks::Add(name, 2);
  ParticleCell cells[kParticleQuads] = {};
  EXPECT_EQ(particles.Create(cells, 0), RESULT_OK);
  EXPECT_NE(particles.GetTexture(kParticleTexturePulse), nullptr);
  particles.Unload();

  // A world without source kinds (not a managed one) names no source: nothing can load.
  TestWorld plain;
  WorldParticles orphan(plain.data);
  EXPECT_EQ(orphan.SourceKind(), 0u);
  EXPECT_EQ(orphan.Create(cells, 0), RESULT_FAIL);
  orphan.Unload();
}

}  // namespace
