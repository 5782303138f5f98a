// The construction file through the world: what it keeps, the codes it refuses, and the tutorial
// file after it; the data set's raw files lie as plain files in a temporary data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CStreamMemory.h"
#include "ConstructionFile.h"
#include "OrvaneResult.h"
#include "SaveWorldFixture.h"
#include "ScreenFactory.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredLevelMatch3.h"
#include "ScreenLayeredTooltipBase.h"

namespace {

// The game's identity with raw data files read as plain files from the temporary folder.
class PlainRawWorld : public SaveWorld {
 public:
  // The path goes in through LoadOptions first, because SetIdentity is then handed the world's own
  // m_dataPath and not the argument. The caller ends dataPath with a slash.
  void UseDataFolder(const std::u16string& dataPath) {
    LoadOptions(u"Murloft", dataPath.c_str(), 0, 0);
    SetIdentity(0x44422, u"Murloft", u"Murloft", m_dataPath, 0);
  }
  using CMurloftWorld::OnPrepareGame;
  DWORD LevelCount() const { return m_levelCount; }

 protected:
  // A match-three level that needs no renderer to be made.
  class PlainLevel : public ScreenLayeredLevelMatch3 {
   public:
    using ScreenLayeredLevelMatch3::ScreenLayeredLevelMatch3;
    HRESULT Load() override { return RESULT_OK; }
  };
  // The construction alone: no labels or countdown layer is made, and the match-three levels are
  // plain ones.
  class NoLayersFactory : public ScreenFactory {
   public:
    // A null layer is accepted by the world: the preparation in the first test succeeds with
    // neither labels nor countdown made.
    ScreenLayeredLabels* CreateLabels(WorldData*, DWORD) override { return nullptr; }
    CScreenLayeredTimer* CreateCountdown(WorldData*, DWORD) override { return nullptr; }
    // Only the match-three code is answered here. The others go on to the real table, so a code
    // such as 0xC006 is still refused by the game's own lookup.
    const LevelFactoryEntry* FindLevel(DWORD code) const override {
      // Static because callers get a pointer to the entry, which has to outlive this call.
      static const LevelFactoryEntry plain = {
          kScreenTypeMatchThree,
          [](WorldData* wd, DWORD index) -> ScreenLayeredLevelBase* { return new PlainLevel(wd, WORD(index)); },
          [](ScreenLayeredLevelBase* level) { delete level; }};
      return code == kScreenTypeMatchThree ? &plain : ScreenFactory::FindLevel(code);
    }
  };
  ScreenFactory* GetScreenFactory() const override {
    static NoLayersFactory factory;
    return &factory;
  }
};

class Construction : public SaveTest {
 protected:
  // The base set-up runs first, as the temporary folder is used right after it. The raw folder
  // must exist before WriteRaw puts files in it.
  void SetUp() override {
    SaveTest::SetUp();
    std::filesystem::create_directories(folder.File("_raw.full.Win32"));
    world.UseDataFolder(Utf8ToWide((folder.path() + "/").c_str()));
  }
  // The bytes put before each raw body: 13 from the literal and a closing zero, 14 in all.
  static std::string Header() {
    // The length is given because the literal holds zero bytes; without it the string would end
    // after its first three. A name beginning with a hex digit, A to F included, would be
    // swallowed by the escape before it.
    std::string h("\x43\x01\x08\x00\x00\x00Murloft", 13);
    h.push_back('\0');
    return h;
  }
  void WriteRaw(const std::string& name, const std::vector<BYTE>& body) {
    folder.Write("_raw.full.Win32/" + name, Header() + std::string(body.begin(), body.end()));
  }
  // Serializes through the game's own writer, so the tests follow the format without spelling it
  // out. The ASSERT leaves only this helper, not the calling test.
  void WriteConstruction(const ConstructionFile& file) {
    std::vector<BYTE> body(4096);
    CStreamMemory stream(STREAM_WRITE, static_cast<void*>(body.data()), body.size());
    stream.Open();
    ASSERT_TRUE(WriteConstructionFile(&stream, file));
    // Cuts the buffer to what was written; otherwise the file would carry zeros up to 4096 bytes.
    body.resize(size_t(stream.Tell()));
    WriteRaw("_construct.raw", body);
  }
  // Each entry is its index plus 7, so a shifted or unread table shows up: entry 0 is 7 and entry
  // 49 is 56. The body is sized exactly, so it needs no cut.
  void WriteTutorial() {
    DWORD table[kTutorialTableSize];
    for (int i = 0; i < kTutorialTableSize; ++i) table[i] = DWORD(i + 7);
    std::vector<BYTE> body(4 * kTutorialTableSize);
    CStreamMemory stream(STREAM_WRITE, static_cast<void*>(body.data()), body.size());
    stream.Open();
    ASSERT_TRUE(WriteTutorialFile(&stream, table));
    WriteRaw("_menu_tuto.raw", body);
  }

  PlainRawWorld world;
};

}  // namespace

// One world is prepared twice: the first try stops at the absent tutorial file, and the second
// must succeed despite that earlier failure.
TEST_F(Construction, NoLevelsAndNoTooltipsStillReadTheTutorialFile) {
  ConstructionFile file;
  file.buildNumber = 77;
  file.bytes[0] = 0;
  file.moreGamesCell[0] = 64;
  WriteConstruction(file);
  EXPECT_EQ(world.OnPrepareGame(0), RESULT_FAIL) << "no tutorial file yet";
  WriteTutorial();
  ASSERT_EQ(world.OnPrepareGame(0), RESULT_OK);
  GameState* gs = world.GetGameState();
  EXPECT_EQ(gs->buildNumber, 77u);
  EXPECT_EQ(gs->constructionBytes[0], 0);
  // The test sets only byte 0, so this 1 is ConstructionFile's default carried through the file.
  EXPECT_EQ(gs->constructionBytes[1], 1);
  EXPECT_EQ(gs->moreGamesCellWidth, 64u);
  EXPECT_EQ(gs->tutorialTable[0], 7u);
  EXPECT_EQ(gs->tutorialTable[49], 56u);
  EXPECT_EQ(world.LevelCount(), 0u);
}

// The tutorial file is written first, so that each failure below can come only from the
// construction file.
TEST_F(Construction, UnknownCodesAndDamagedFilesFailBeforeAnythingIsMade) {
  WriteTutorial();
  EXPECT_EQ(world.OnPrepareGame(0), RESULT_FAIL) << "no construction file";
  struct Case {
    const char* what;
    std::vector<DWORD> levels, tooltips;
  } cases[] = {
      {"a mini-game code beyond the table", {0xC006}, {}},
      {"a tooltip code of another kind", {}, {0x2003}},
      {"a level code in the tooltip list", {}, {0x4001}},
  };
  for (const Case& c : cases) {
    ConstructionFile file;
    file.levelCodes = c.levels;
    file.tooltipCodes = c.tooltips;
    WriteConstruction(file);
    EXPECT_EQ(world.OnPrepareGame(0), RESULT_FAIL) << c.what;
    // The count stays 0 even for the mini-game case, whose list names one level: codes are checked
    // before the levels are counted in.
    EXPECT_EQ(world.LevelCount(), 0u) << c.what;
  }
  // The second group of four bytes claims 0xFFFFFFFF levels while only four bytes follow, so the
  // count has to be refused against the file's size.
  std::vector<BYTE> huge = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  WriteRaw("_construct.raw", huge);
  EXPECT_EQ(world.OnPrepareGame(0), RESULT_FAIL) << "a level count beyond the file";
  // Written directly, since WriteRaw would put the Murloft header in front.
  folder.Write("_raw.full.Win32/_construct.raw", std::string("\x43\x01\x05\x00\x00\x00Other", 11) + '\0');
  EXPECT_EQ(world.OnPrepareGame(0), RESULT_FAIL) << "another game's file";
}

// The cases share one folder and depend on their order: each starts with the files the earlier
// ones left. No tutorial file is ever written, which the last check relies on.
TEST_F(Construction, TheFileThatStopsThePreparationIsNamedForTheLoadingErrorBox) {
  const std::string raw = folder.path() + "/_raw.full.Win32/";
  // Rewrites the construction file whole. With one level the only valid first level is 0, so a
  // first of 1 is refused as damage.
  auto construction = [this](std::vector<DWORD> levels, DWORD first) {
    ConstructionFile file;
    file.levelCodes = levels;
    file.firstLevel = first;
    WriteConstruction(file);
  };
  struct Case {
    const char* what;
    std::function<void()> write;
    std::string text;
  } cases[] = {
      {"no construction file", [] {}, "Missing file: " + raw + "_construct.raw"},
      {"an unknown level code", [&] { construction({0xC006}, 0); }, "Damaged file: " + raw + "_construct.raw"},
      {"a first level past the list", [&] { construction({kScreenTypeMatchThree}, 1); },
       "Damaged file: " + raw + "_construct.raw"},
      {"a construction cut short", [&] { WriteRaw("_construct.raw", {1, 0, 0}); },
       "Damaged file: " + raw + "_construct.raw"},
      {"a missing level file", [&] { construction({kScreenTypeMatchThree}, 0); },
       "Missing file: " + raw + "_level_0.raw"},
      {"a damaged level file", [&] { WriteRaw("_level_0.raw", {9, 9, 9}); },
       "Damaged file: " + raw + "_level_0.raw"},
      {"another game's level file",
       [&] { folder.Write("_raw.full.Win32/_level_0.raw", std::string("\x43\x01\x05\x00\x00\x00Other", 11) + '\0'); },
       "Damaged file: " + raw + "_level_0.raw"},
  };
  // From "a missing level file" on, the construction stays valid with one match-three level; the
  // two cases after it replace only _level_0.raw.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.write();
    // A warning of the modules' load is still in the text: the file's name replaces it.
    StrCopyTest(world.GetWorldData()->errorText, u"No compatible audio was found");
    EXPECT_EQ(world.OnPrepareGame(0), RESULT_FAIL);
    EXPECT_EQ(WideToUtf8(world.GetWorldData()->errorText), c.text);
  }
  // With an empty list a first level of 0 passes and no level file is needed, so the tutorial file
  // is the first one found missing.
  construction({}, 0);
  EXPECT_EQ(world.OnPrepareGame(0), RESULT_FAIL);
  EXPECT_EQ(WideToUtf8(world.GetWorldData()->errorText), "Missing file: " + raw + "_menu_tuto.raw");
}

TEST(ScreenFactory, CodesWithoutAnEntryAreUnknown) {
  ScreenFactory* factory = GameScreenFactory();
  for (DWORD code : {0xC001u, 0xC006u, 0u}) EXPECT_EQ(factory->FindLevel(code), nullptr) << code;
  // ---- The scene and the mini-games the factory makes ----
  for (DWORD code : {0x4001u, 0xC005u, 0xC002u, 0xC004u, 0xC003u}) {
    const LevelFactoryEntry* entry = factory->FindLevel(code);
    ASSERT_NE(entry, nullptr) << code;
    // Created with no world data, so the constructors must not reach through that pointer. Index 2
    // is read back below to show it was passed on.
    ScreenLayeredLevelBase* level = entry->create(nullptr, 2);
    ASSERT_NE(level, nullptr) << code;
    EXPECT_EQ(level->GetTypeCode(), code);
    EXPECT_EQ(level->GetScreenIndex(), 2);
    // The entry that created the screen also releases it, which exercises both halves of the pair.
    entry->release(level);
  }
  // 0x2000 and 0x2003 lie just outside the two known codes, and 0x4001 is a level code: the level
  // and tooltip tables do not answer for each other.
  for (DWORD code : {0x2000u, 0x2003u, 0x4001u}) EXPECT_EQ(factory->FindTooltip(code), nullptr) << code;
  for (DWORD code : {0x2001u, 0x2002u}) {
    const TooltipFactoryEntry* entry = factory->FindTooltip(code);
    ASSERT_NE(entry, nullptr) << code;
    ScreenLayeredTooltipBase* tooltip = entry->create(nullptr, 3);
    ASSERT_NE(tooltip, nullptr) << code;
    EXPECT_EQ(tooltip->GetTypeCode(), code);
    EXPECT_EQ(tooltip->GetScreenIndex(), 3);
    entry->release(tooltip);
  }
}
