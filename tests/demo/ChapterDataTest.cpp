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
#include "LayerState.h"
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

}  // namespace
