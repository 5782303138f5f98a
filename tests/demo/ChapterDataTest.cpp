// The data check of the demo chapter: the game loads over the built pack, every screen the
// construction file and the world's parts list is made ready and shown once, and nothing it asks
// for is missing: no pack entry looked up in vain, no raw file refused (the world's load and each
// screen's models succeed), no string index without text in English or in French.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "CStringsManager.h"
#include "ChapterWalk.h"
#include "ChapterWorld.h"
#include "C3DEngine.h"
#include "COrvaneFont.h"
#include "GameState.h"
#include "LayerState.h"
#include "PartKinds.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredTooltipBase.h"

namespace {

// Lookups that may miss by design: the string files of the languages the chapter has no texts
// for (the game probes all twelve), a picture's localized form ("name.en.png", the plain name is
// asked next), and the partners' parameters, whose presence alone is asked.
bool IsProbe(const std::string& name) {
  static const char* const kTranslated[] = {"strings/_strings.en.", "strings/_strings.fr."};
  if (name.rfind("strings/_strings.", 0) == 0) {
    for (const char* prefix : kTranslated)
      if (name.rfind(prefix, 0) == 0) return false;
    return true;
  }
  static const std::regex localized("[^/]+\\.(en|fr|es|de|it|jp|ch|ko|ru|nl|pt|sv)\\.[a-z]+");
  if (std::regex_match(name, localized)) return true;
  return name == "Murloft.Partners.Win32.ini";
}

constexpr INT kEnglish = 0;
constexpr INT kFrench = 1;

TEST(ChapterData, EveryScreenFindsItsFilesAndItsTexts) {
  ChapterWorldOptions options;
  options.audio = true;
  ChapterWorld chapter(options);
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  ChapterGameWorld* world = chapter.world;
  ASSERT_NE(world->m_pStrings, nullptr);

  C3DEngine* engine = world->Get3DEngine();
  ASSERT_NE(engine, nullptr);
  std::vector<std::string> screens;
  std::set<DWORD> texts;
  WalkChapter(chapter, [&](const ChapterScreen& screen) {
    screens.push_back(screen.name);
    texts.insert(screen.texts.begin(), screen.texts.end());
    ASSERT_GE(engine->BeginScene(), 0);
    engine->ClearAll();
    screen.draw();
    engine->EndScene();
  });
  ChapterWorld::RecordStrings(false);
  EXPECT_GE(screens.size(), 2u) << "the two menu scenes at least";

  for (const PackAsk& ask : ChapterWorld::Asks()) {
    if (!IsProbe(ask.name)) {
      EXPECT_TRUE(ask.found) << "not in the pack: " << ask.name;
    }
  }

  // Every index the screens asked for or name has its text in both languages.
  std::set<DWORD> uses = ChapterWorld::StringUses();
  uses.insert(texts.begin(), texts.end());
  std::map<INT, DWORD> counts;
  for (INT language : {kEnglish, kFrench}) {
    SCOPED_TRACE(language == kEnglish ? "English" : "French");
    ASSERT_EQ(world->OnRawLanguage(language), RESULT_OK);
    CStringsManager* strings = world->m_pStrings;
    ASSERT_EQ(strings->GetLanguage(), language);
    counts[language] = strings->GetStringCount();
    for (DWORD index : uses) {
      const WCHAR* text = strings->GetString(index);
      EXPECT_TRUE(text && text[0]) << "string " << index << " has no text";
    }
  }
  EXPECT_EQ(counts[kEnglish], counts[kFrench]) << "the two tables list the same indices";
}

// A panel fills only from the parts its items name, and the scene hands a panel only the parts of
// the collection kind that it takes: each item must name such a part of a level of the chapter.
TEST(ChapterData, EveryPanelItemIsACollectionPartOfItsLevel) {
  ChapterWorld chapter;
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  ChapterGameWorld* world = chapter.world;
  for (DWORD t = 0; t < world->m_tooltipCount; ++t) {
    ScreenLayeredTooltipBase* tooltip = world->m_pTooltips[t];
    ASSERT_NE(tooltip, nullptr);
    for (DWORD k = 0; k < tooltip->GetItemCount(); ++k) {
      SCOPED_TRACE("tooltip " + std::to_string(t) + " item " + std::to_string(k));
      const TooltipItem* item = tooltip->GetItem(k);
      ASSERT_NE(item, nullptr);
      if (item->layer == kNoItemLayer) continue;
      EXPECT_NE(tooltip->GetLayer(item->layer), nullptr) << "no such panel layer " << item->layer;
      ASSERT_LT(item->level, world->m_levelCount) << "no such level";
      ScreenLayeredLevelBase* level = world->m_pLevels[item->level];
      const LayerState* part = level ? level->GetLayer(item->part) : nullptr;
      ASSERT_NE(part, nullptr) << "level " << item->level << " has no part " << item->part;
      EXPECT_EQ(part->kind, kPartKindCollection) << "level " << item->level << " part " << item->part;
    }
  }
}

// A mini-game's first tutorial page is drawn as its string stands, unwrapped, its lines broken
// only at '|' and '$': each line must fit the screen in both languages.
TEST(ChapterData, EachMiniGamesFirstTutorialPageFitsTheScreen) {
  ChapterWorld chapter;
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  ChapterGameWorld* world = chapter.world;
  COrvaneFont* font = world->GetFont();
  const GameState* state = world->GetGameState();
  ASSERT_TRUE(font && state);
  // The tutorial table's entries of the first pages: the picture grid, the shooting gallery, the
  // sliding blocks and the match-three (demo/raw/menu_tuto.txt).
  for (DWORD entry : {18u, 28u, 35u, 40u}) {
    for (INT language : {kEnglish, kFrench}) {
      ASSERT_EQ(world->OnRawLanguage(language), RESULT_OK);
      const WCHAR* text = world->m_pStrings->GetString(state->tutorialTable[entry]);
      ASSERT_TRUE(text && text[0]) << "entry " << entry;
      std::u16string page;
      for (const WCHAR* c = text; *c; ++c) {
        if (*c == u'%' && c[1]) {
          page += u'9';  // a count of hints
          ++c;
        } else {
          page += (*c == u'|' || *c == u'$') ? u'\n' : *c;
        }
      }
      const Vector3 size = font->Measure(page.c_str(), state->gameTextSize[0], state->gameTextSize[1]);
      EXPECT_LE(size.x, float(ChapterWorldOptions().width))
          << "entry " << entry << " in language " << language << " is wider than the screen";
    }
  }
}

}  // namespace
