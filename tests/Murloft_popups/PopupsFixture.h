// What the popup, bubble, labels and countdown tests share: the game world on the test renderer,
// without its game parts, whose textures and screen models are blocks found through the world's
// static lookup, with game settings from a text and the fixed-advance font.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Orvane3D_ToolBox_dialogs/DialogsFixture.h"
#include "CMurloftWorld.h"
#include "CParametersStatic.h"
#include "CStreamMemory.h"
#include "CStringsManager.h"
#include "GameState.h"
#include "MeshWriter.h"
#include "ModuleRegistry.h"
#include "RawWriter.h"

// Textures and screen models from blocks of the program, raw data and the rest from the pack.
constexpr DWORD kPopupsSourceKinds = 0x42411;

// One text the font was asked to print.
struct PrintedText {
  std::u16string text;
  float x, y, z;
  DWORD flags;
  DWORD color;
  float sx, sy;
};

// The fixed-advance font that also records every text it prints.
class PrintRecordingFont : public COrvaneFont {
 public:
  explicit PrintRecordingFont(WorldData* worldData) : COrvaneFont(worldData) {}
  Vector3 Print(const WCHAR* text, const Vector3* position, DWORD flags, DWORD color, float sx, float sy,
                const Vector2* pointer, const void* extra, DWORD stride) override {
    printed.push_back(PrintedText{text, position->x, position->y, position->z, flags, color, sx, sy});
    return COrvaneFont::Print(text, position, flags, color, sx, sy, pointer, extra, stride);
  }
  std::vector<PrintedText> printed;
};

// The game world with its services and components handed over by the test; it unloads and
// deletes the services itself, the test keeps the components.
class PopupsWorld : public CMurloftWorld {
 public:
  HRESULT LoadWorld(DWORD) override { return RESULT_OK; }
  HRESULT UnloadWorld() override { return RESULT_OK; }
  void ReplayDialogClick() override { ++clicks; }

  void GiveFont(COrvaneFont* font, INT type) {
    m_pFont = font;
    m_fontType = type;
  }
  void GiveStrings(CStringsManager* strings) { m_pStrings = strings; }
  void SetFontType(INT type) { m_fontType = type; }
  void SetPopupBorder(WORD border) { SetPopupTextBorder(border); }
  void SetTextColor(DWORD color) { m_textColor = color; }
  using CMurloftWorld::m_pBackground;
  using CMurloftWorld::m_pBubbleText;
  using CMurloftWorld::m_pCountdown;
  using CMurloftWorld::m_pLabels;

  int clicks = 0;
};

class PopupsTest : public ::testing::Test {
 protected:
  // The world at the size, with the settings text as its game settings.
  void LoadWorld(const std::string& settings = std::string(), WORD width = 1024, WORD height = 768) {
    settingsText_ = settings;
    settings_.reset(new CParametersStatic(settingsText_.data(), settingsText_.size()));
    wd->gameSettings = settings_.get();
    TextureBlocks::Reset();
    wd->staticLookup = &TextureBlocks::Lookup;
    world.SetIdentity(kPopupsSourceKinds, u"Popups", u"Popups", u"", 0);
    TestRenderer::Register(wd);
    ASSERT_EQ(ValidPlatform(2, 0, 0, 0, wd), RESULT_OK);
    ASSERT_EQ(world.Load(nullptr, width, height, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF), RESULT_OK);
    r = static_cast<TestRenderer*>(world.Get3DEngine());
    ASSERT_NE(r, nullptr);
    state = world.GetGameState();
    ASSERT_NE(state, nullptr);
    ReadScaleSettings(state, settings_.get(), width, height);
    state->popupTextFlags = kPopupTextFlags;
    WriteRawFolderPrefix(state);
    wd->frameFactor = 1.0;
    loaded_ = true;
  }

  // The fixed-advance font, recording its prints, as the world's main font in the string mode
  // given (2: indexed).
  PrintRecordingFont* GiveFont(INT fontType = 1) {
    auto* font = new PrintRecordingFont(wd);
    EXPECT_EQ(font->Create(kFontScreenMesh, kFontDefaultCapacity), RESULT_OK);
    LoadFixedAdvanceGlyphs(font);
    world.GiveFont(font, fontType);
    return font;
  }

  // A strings manager of the plain mode (identity symbols) with the given strings, as the world's.
  CStringsManager* GiveStrings() {
    auto* strings = new CStringsManager(wd);
    EXPECT_EQ(strings->OnRawSymbols(1, u"strings/"), RESULT_OK);
    EXPECT_EQ(strings->SetPunctuation(1), RESULT_OK);
    world.GiveStrings(strings);
    return strings;
  }

  // The bytes of a raw writer description (the test fails when it is refused).
  static Bytes Raw(const std::string& description) {
    RawWriter writer;
    std::string error;
    EXPECT_TRUE(writer.Parse(description, &error)) << error;
    return writer.GetBytes();
  }

  // A screen model and its channels as blocks of the program, "<stem>.obj.3dx" and
  // "<stem>.ani.3dx", from a mesh writer description.
  static void AddModel(const std::u16string& stem, const std::string& description) {
    MeshWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Parse(description, &error)) << error;
    Bytes mesh, animations;
    ASSERT_TRUE(writer.MeshBytes(&mesh, &error)) << error;
    ASSERT_TRUE(writer.AnimationBytes(&animations, &error)) << error;
    TextureBlocks::Blocks()[stem + u".obj.3dx"] = std::vector<BYTE>(mesh.begin(), mesh.end());
    TextureBlocks::Blocks()[stem + u".ani.3dx"] = std::vector<BYTE>(animations.begin(), animations.end());
  }

  // An open read stream over bytes the caller keeps.
  static std::unique_ptr<CStreamMemory> Stream(const Bytes& bytes) {
    std::unique_ptr<CStreamMemory> stream(
        new CStreamMemory(STREAM_READ, static_cast<const void*>(bytes.data()), bytes.size()));
    EXPECT_EQ(stream->Open(), RESULT_OK);
    return stream;
  }

  // The draws the renderer recorded since the last call, with their placements when those are
  // recorded.
  std::vector<std::string> TakeDraws() {
    std::vector<std::string> draws;
    for (const std::string& c : r->Calls()) {
      if (c.rfind("Place ", 0) == 0 || c.rfind("Render ", 0) == 0 || c.rfind("Background ", 0) == 0)
        draws.push_back(c);
    }
    r->ClearCalls();
    return draws;
  }

  void TearDown() override {
    world.m_pLabels = nullptr;
    world.m_pBubbleText = nullptr;
    world.m_pBackground = nullptr;
    world.m_pCountdown = nullptr;
    if (loaded_) world.Unload();
    TextureBlocks::Reset();
  }

  PopupsWorld world;
  WorldData* wd = world.GetWorldData();
  TestRenderer* r = nullptr;
  GameState* state = nullptr;

 private:
  bool loaded_ = false;
  std::string settingsText_;
  std::unique_ptr<CParameters> settings_;
};
