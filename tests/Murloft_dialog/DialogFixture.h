// The dialog box on a game world of the test renderer: textures and string files are blocks found
// through the world's static lookup, the world's operations are recorded, and the click sound is
// counted instead of played.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "C3DContainer.h"
#include "C3DContainerText.h"
#include "C3DEngine.h"
#include "CBrightnessManager.h"
#include "CMenuDialog.h"
#include "CMurloftWorld.h"
#include "CNetworkEngineOS.h"
#include "COrvaneFont.h"
#include "CParametersStatic.h"
#include "CStreamMemory.h"
#include "CStringsManager.h"
#include "FontRecords.h"
#include "GameState.h"
#include "ModuleRegistry.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "RawWriter.h"
#include "StringsWriter.h"
#include "CWebScoring.h"
#include "TestRenderer.h"
#include "WorldData.h"

inline std::u16string U(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// Files as blocks in the program, by name: the test renderer makes a texture as wide as its block.
class Blocks {
 public:
  static std::map<std::u16string, std::vector<BYTE>>& All() {
    static std::map<std::u16string, std::vector<BYTE>> blocks;
    return blocks;
  }
  static HRESULT Lookup(const WCHAR* name, StaticLookupResult* result) {
    auto it = All().find(name);
    if (it == All().end()) return RESULT_FAIL;
    result->address = it->second.data();
    result->size = DWORD(it->second.size());
    return RESULT_OK;
  }
  static void AddTexture(const std::u16string& name, size_t width) {
    All()[name] = std::vector<BYTE>(width, 0x7F);
  }
  static void Add(const std::u16string& name, const std::vector<BYTE>& bytes) { All()[name] = bytes; }
  static void Remove(const std::u16string& name) { All().erase(name); }
};

// The textures the dialog box always loads, each a different width.
inline const std::vector<std::u16string>& AlwaysLoadedTextures() {
  static const std::vector<std::u16string> names = {
      u"dlg_up_left.png",      u"dlg_up.png",         u"dlg_up_right.png",    u"dlg_left.png",
      u"dlg_body.png",         u"dlg_right.png",      u"dlg_bottom_left.png", u"dlg_bottom.png",
      u"dlg_bottom_right.png", u"buttons.slider.png", u"buttons.nav.png",     u"extended.edition.png",
      u"buttons.profiles.png", u"buttons.modes.png",  u"buttons.langs.png",   u"logo_platform.png"};
  return names;
}

// A data file of the dialog box, written by the raw writer: the raw header, then scale, sound,
// count and the indices.
inline std::vector<BYTE> DialogDataFile(float scale, WORD sound, DWORD count,
                                        const std::vector<DWORD>& indices,
                                        const char* applicationId = "Murloft") {
  std::string text = std::string("header id=") + applicationId + "\n";
  text += "f32 " + std::to_string(scale) + "\nu16 " + std::to_string(sound) + "\nu32 " +
          std::to_string(count) + "\n";
  for (DWORD index : indices) text += "u32 " + std::to_string(index) + "\n";
  RawWriter writer;
  std::string error;
  EXPECT_TRUE(writer.Parse(text, &error)) << error;
  return std::vector<BYTE>(writer.GetBytes().begin(), writer.GetBytes().end());
}

// The indices 0 to 107: line i shows string i.
inline std::vector<DWORD> IdentityIndices(DWORD count = kDialogLineCount) {
  std::vector<DWORD> indices(count);
  for (DWORD i = 0; i < count; ++i) indices[i] = i;
  return indices;
}

// A module that only stands for the audio or network module being there.
class PresentModule : public CEngineModule {};

// The game world with its game parts left out; what the dialog asks of it is recorded.
class DialogWorld : public CMurloftWorld {
 public:
  HRESULT LoadWorld(DWORD) override { return RESULT_OK; }
  HRESULT UnloadWorld() override { return RESULT_OK; }

  void ReturnToMainMenu() override { calls.push_back("ReturnToMainMenu"); }
  void ResumeLevel() override { calls.push_back("ResumeLevel"); }
  HRESULT ShowTutorial(DWORD page) override {
    calls.push_back("ShowTutorial " + std::to_string(page));
    return RESULT_OK;
  }
  void OpenUrl(const WCHAR* address) override { calls.push_back("OpenUrl " + Narrow(address)); }
  void OpenUrlAndQuit() override { calls.push_back("OpenUrlAndQuit"); }
  void RequestLanguage(INT language) override {
    calls.push_back("RequestLanguage " + std::to_string(language));
  }
  void EraseProfileSlot(BYTE slot, BYTE clearName) override {
    calls.push_back("EraseProfileSlot " + std::to_string(slot) + " " + std::to_string(clearName));
  }
  void SetMusicVolume(float value, BYTE apply) override {
    calls.push_back("SetMusicVolume " + std::to_string(value) + " " + std::to_string(apply));
  }
  void SetSoundVolume(float value) override { calls.push_back("SetSoundVolume " + std::to_string(value)); }
  HRESULT SaveOptions() override {
    calls.push_back("SaveOptions");
    return RESULT_OK;
  }
  void ComputeBackgroundSize(float* size, bool, bool) override {
    size[0] = background[0];
    size[1] = background[1];
  }
  HRESULT RecreateWindow(const WCHAR* className, const WCHAR* applicationName, BYTE fullscreen,
                         HMENU) override {
    calls.push_back("RecreateWindow " + Narrow(className) + " " + Narrow(applicationName) + " " +
                    std::to_string(fullscreen));
    // A window made again is in the mode asked for, as the renderer leaves it.
    if (recreateResult >= 0) GetWorldData()->fullscreen = fullscreen;
    return recreateResult;
  }

  // The world takes these and unloads and deletes them with itself.
  void GiveFont(COrvaneFont* font, INT type) {
    m_pFont = font;
    m_fontType = type;
  }
  void GiveBrightness(CBrightnessManager* brightness) { m_pBrightness = brightness; }
  void SetTextSizes(float menuWidth, float menuHeight, float gameWidth, float gameHeight, WORD border) {
    SetMenuTextSize(menuWidth, menuHeight, 0xFFFFFFFF);
    SetGameTextSize(gameWidth, gameHeight, 0xFFFFFFFF);
    SetPopupTextBorder(border);
  }
  void SetAudioPresent(bool present) { m_pAudioEngine = present ? &audio_ : nullptr; }
  void SetNetworkPresent(bool present) { m_pNetworkEngine = present ? &network_ : nullptr; }
  // A scoring client without an HTTP client, for the lines that only ask whether it is there.
  void SetWebScoringPresent(bool present) {
    idleScoring_.reset(present ? new CWebScoring(m_pWorldData, ScoringKey{}) : nullptr);
    m_pWebScoring = idleScoring_.get();
  }
  void ForgetModules() {
    SetAudioPresent(false);
    SetNetworkPresent(false);
    SetWebScoringPresent(false);
    m_pMenuDialog = nullptr;
    m_pNetworkEngine = nullptr;
    realNetwork_.reset();
  }

  // ---- The online scores: a real network module, the scoring client and the dialog box the
  // scoring client reaches, the level times of the slots ----
  // The network module over the platform's internet client, the world's own until ForgetModules.
  CNetworkEngine* UseNetworkEngine() {
    realNetwork_.reset(new CNetworkEngineOS(m_pWorldData));
    m_pNetworkEngine = realNetwork_.get();
    return realNetwork_.get();
  }
  // The world without its network module for a while (the module stays, for the client's sake).
  void HideNetworkEngine(bool hidden) { m_pNetworkEngine = hidden ? nullptr : realNetwork_.get(); }
  // The test keeps ownership of both.
  void SetWebScoring(CWebScoring* scoring) { m_pWebScoring = scoring; }
  void SetMenuDialog(CMenuDialog* dialog) { m_pMenuDialog = dialog; }
  // The level count and the slots' level times (every one none).
  HRESULT SetLevelCount(DWORD count) {
    m_levelCount = count;
    return AllocateLevelTimes(count);
  }
  // Recorded; the slot's profile is written too when saveProfiles is set.
  HRESULT SaveGameProgress(BYTE slot) override {
    calls.push_back("SaveGameProgress " + std::to_string(slot));
    return saveProfiles ? CMurloftWorld::SaveGameProgress(slot) : RESULT_OK;
  }
  bool saveProfiles = false;
  // Without components a profile is its header and the world's values.
  HRESULT SaveProfileBlocks(CStream*) override { return RESULT_OK; }
  HRESULT LoadProfileBlocks(CStream*, WORD) override { return RESULT_OK; }

  static std::string Narrow(const WCHAR* text) {
    std::string out;
    for (const WCHAR* c = text; c && *c; ++c) out += char(*c);
    return out;
  }

  std::vector<std::string> calls;
  float background[2] = {1024.0f, 768.0f};
  HRESULT recreateResult = RESULT_OK;

 private:
  PresentModule audio_;
  PresentModule network_;
  std::unique_ptr<CWebScoring> idleScoring_;
  std::unique_ptr<CNetworkEngineOS> realNetwork_;
};

// The dialog box with its click sound counted.
class TestMenuDialog : public CMenuDialog {
 public:
  using CMenuDialog::CMenuDialog;
  void ReplaySound() override { ++clicks; }
  using CMenuDialog::m_layout;
  int clicks = 0;
};

// The strings of a language: line i of the dialog reads "<prefix> i".
inline std::vector<std::u16string> LineStrings(const std::string& prefix) {
  std::vector<std::u16string> strings;
  for (UINT i = 0; i < kDialogLineCount; ++i) {
    const std::string text = prefix + " " + std::to_string(i);
    strings.push_back(std::u16string(text.begin(), text.end()));
  }
  return strings;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Blocks::All().clear();
    wd = world.GetWorldData();
    wd->staticLookup = &Blocks::Lookup;
    // Textures and raw data files from blocks in the program.
    world.SetIdentity(0x41411, u"Murloft", u"Murloft", u"", 0);
    world.SetPlatformIndex(0);
    TestRenderer::Register(wd);
    ASSERT_EQ(ValidPlatform(2, 0, 0, 0, wd), RESULT_OK);
    ASSERT_EQ(world.Load(nullptr, 1024, 768, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF), RESULT_OK);
    gs = world.GetGameState();
    ASSERT_NE(gs, nullptr);
    ReadScaleSettings(gs, nullptr, 1024, 768);
    gs->links = 1;
    world.SetTextSizes(10.0f, 20.0f, 10.0f, 20.0f, 24);
    for (const std::u16string& name : AlwaysLoadedTextures()) Blocks::AddTexture(name, 2 + name.size());
  }
  void TearDown() override {
    if (dialog) {
      dialog->Unload();
      delete dialog;
    }
    world.ForgetModules();
    world.Unload();
    delete settings;
    Blocks::All().clear();
  }

  // String files of en and fr (and more codes) whose line i reads "<code> i"; in indexed mode the
  // strings are coded with the test's symbol table.
  void UseStrings(const std::vector<std::string>& codes, INT fontType = 3, INT language = 0) {
    for (const std::string& code : codes) {
      std::vector<std::u16string> lines = LineStrings(code);
      if (fontType == kIndexedFontType) {
        for (std::u16string& line : lines)
          for (char16_t& c : line) c = Code(c);
      }
      const std::string ext = fontType == kIndexedFontType ? ".utf8.indexed.ucs2.raw" : ".utf8.ucs2.raw";
      const std::u16string base = u"strings/_strings." + std::u16string(code.begin(), code.end());
      const std::u16string extension(ext.begin(), ext.end());
      Bytes own = BuildStringFile(lines, 4);
      Bytes common = BuildStringFile({u"common"}, 4);
      Blocks::Add(base + extension, std::vector<BYTE>(own.begin(), own.end()));
      Blocks::Add(base + u".commons" + extension, std::vector<BYTE>(common.begin(), common.end()));
    }
    if (fontType == kIndexedFontType) {
      std::vector<uint16_t> table(256);
      for (uint16_t c = 0; c < 256; ++c) table[c] = Code(c);
      Bytes symbols = BuildSymbolFile(table);
      Blocks::Add(u"strings/_symbols.utf8.indexed.ucs2.raw",
                  std::vector<BYTE>(symbols.begin(), symbols.end()));
    }
    ASSERT_EQ(world.LoadStringsManager(), RESULT_OK);
    strings = world.GetStringsManager();
    ASSERT_EQ(strings->OnRawSymbols(fontType, kStringsFolder), RESULT_OK);
    ASSERT_EQ(strings->SetPunctuation(fontType), RESULT_OK);
    ASSERT_EQ(strings->ScanLanguages(fontType, kStringsFolder, 0), RESULT_OK);
    ASSERT_EQ(strings->OnRawLanguage(fontType, kStringsFolder, language, 0), RESULT_OK);
  }
  // The coded form of a character in the test's indexed mode.
  static char16_t Code(char16_t c) { return c == 0 || c > 255 ? c : char16_t(c + 0x100); }
  static std::u16string Coded(const std::u16string& text) {
    std::u16string out = text;
    for (char16_t& c : out) c = Code(c);
    return out;
  }

  // A font of every code from 32 to 255 whose glyphs advance by the horizontal size, given to the
  // world (indexed mode: the font type 2).
  void UseFont(INT fontType = 3) {
    std::vector<BYTE> file;
    AppendFontWord(&file, kGlyphFileVersion);
    for (DWORD k = 0; k < kGlyphFileRecords; ++k) AppendFontRect(&file, FontRect{0.0f, 0.0f, 0.1f, 0.1f});
    AppendFontMetrics(&file, FontMetrics{10, {0, 0, 0}, 100.0f, 100.0f});
    auto* font = new COrvaneFont(wd);
    ASSERT_EQ(font->Create(kFontScreenMesh, kFontDefaultCapacity), RESULT_OK);
    ASSERT_EQ(font->MakeGlyphDataFromAddress(file.data(), DWORD(file.size())), RESULT_OK);
    world.GiveFont(font, fontType);
  }

  void UseSettings(const std::string& text) {
    settingsText = text;
    delete settings;
    settings = new CParametersStatic(settingsText.data(), settingsText.size());
    wd->gameSettings = settings;
  }

  // The dialog made, its data file read (line i shows string i) and loaded.
  void MakeDialog(HRESULT expectedLoad = RESULT_OK) {
    dialog = new TestMenuDialog(wd);
    std::vector<BYTE> file = DialogDataFile(4.0f, 3, kDialogLineCount, IdentityIndices());
    CStreamMemory stream(STREAM_READ, file.data() + 14, file.size() - 14);
    ASSERT_EQ(stream.Open(), RESULT_OK);
    ASSERT_EQ(dialog->ReadReleaseData(&stream), RESULT_OK);
    ASSERT_EQ(dialog->Load(), expectedLoad);
  }

  // The node of the open dialog with that id, or null.
  C3DContainer* Node(DWORD id) const {
    return dialog->GetDialogContainer() ? dialog->GetDialogContainer()->FindById(id) : nullptr;
  }
  static void PositionOf(C3DContainer* node, float* out) {
    float p[3];
    node->GetPosition(p);
    out[0] = p[0];
    out[1] = p[1];
  }
  // One frame in which the pointer was pressed on one node and released on another.
  void ReleaseOn(C3DContainer* pressed, C3DContainer* released) {
    ASSERT_NE(pressed, nullptr);
    ASSERT_NE(released, nullptr);
    PositionOf(pressed, wd->pressPosition);
    PositionOf(released, wd->pointerPosition);
    wd->buttonsDown[0] = 0;
    wd->buttonsReleased[0] = 1;
    dialog->Render();
    wd->buttonsReleased[0] = 0;
  }
  void ClickOn(DWORD id) {
    C3DContainer* node = Node(id);
    ReleaseOn(node, node);
  }
  // One frame in which the character was typed.
  void Type(WCHAR c) {
    wd->lastCharacter = c;
    dialog->Render();
    wd->lastCharacter = 0;
  }
  void TypeText(const std::u16string& text) {
    for (char16_t c : text) Type(c);
  }
  std::u16string EntryShown() const {
    C3DContainerText* entry = dialog->GetEntryContainer();
    return entry && entry->GetText() ? std::u16string(entry->GetText()) : std::u16string();
  }

  DialogWorld world;
  WorldData* wd = nullptr;
  GameState* gs = nullptr;
  CStringsManager* strings = nullptr;
  TestMenuDialog* dialog = nullptr;
  std::string settingsText;
  CParametersStatic* settings = nullptr;
};
