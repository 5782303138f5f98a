// The demo chapter played through by the game's own frames (ChapterFlow): it plays to its end and
// back to the main menu, and between two searches of the scene stands one page at most (a
// search's end text or the next one's start text), whichever language the chapter is played in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChapterFlow.h"
#include "ChapterWorld.h"

namespace {

class ChapterFlow : public ::testing::TestWithParam<INT> {};

TEST_P(ChapterFlow, OnePageAtMostStandsBetweenTwoSearchesOfTheScene) {
  ChapterWorld chapter;
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  ASSERT_EQ(chapter.world->OnRawLanguage(GetParam()), RESULT_OK);
  std::vector<FlowScreen> screens;
  PlayChapter(chapter, [&](const FlowScreen& screen) { screens.push_back(screen); });
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back().state, ScreenState::kLegals) << "the chapter was not played to its end and its pages";

  const FlowScreen* search = nullptr;
  std::vector<std::string> pages;
  int searches = 0;
  for (const FlowScreen& screen : screens) {
    if (screen.level != 0) continue;
    if (screen.state == ScreenState::kLevelPlay) {
      if (search && search->mode != screen.mode)
        EXPECT_LE(pages.size(), 1u) << "between " << search->name << " and " << screen.name << ": "
                                    << ::testing::PrintToString(pages);
      if (!search || search->mode != screen.mode) ++searches;
      search = &screen;
      pages.clear();
    } else if (search && (screen.state == ScreenState::kInGameText || screen.state == ScreenState::kWaiting)) {
      pages.push_back(screen.name);
    }
  }
  EXPECT_GE(searches, 5) << "the scene's four searches and its quiz";
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ChapterFlow, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<INT>& info) {
                           return info.param == 1 ? std::string("French") : std::string("English");
                         });

}  // namespace
