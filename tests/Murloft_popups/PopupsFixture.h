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
#include "CStringsManager.h"
#include "GameState.h"
#include "ModuleRegistry.h"

// Textures and screen models from blocks of the program, raw data and the rest from the pack.
constexpr DWORD kPopupsSourceKinds = 0x42411;

// The game world with its services handed over by the test; it unloads and deletes them itself.
class PopupsWorld : public CMurloftWorld {
 public:
  HRESULT LoadWorld(DWORD) override { return RESULT_OK; }
  HRESULT UnloadWorld() override { return RESULT_OK; }
  void GiveFont(COrvaneFont* font, INT type) {
    m_pFont = font;
    m_fontType = type;
  }
  void GiveStrings(CStringsManager* strings) { m_pStrings = strings; }
  void SetFontType(INT type) { m_fontType = type; }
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
    wd->frameFactor = 1.0;
    loaded_ = true;
  }

  // The fixed-advance font as the world's main font, in the string mode given (2: indexed).
  COrvaneFont* GiveFont(INT fontType = 1) {
    COrvaneFont* font = MakeFixedAdvanceFont(wd).release();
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

  void TearDown() override {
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
