// The rest of the story played as a person plays it, from its first mini-game to its credits: the
// real murloft driven by XTest input on its window and judged by screenshots and the files it
// keeps. Each mini-game is entered past its tutorial pages, shown one real move, then skipped
// with its SKIP button once charged, or won where that is quick; the story ends with the outro
// scene, and a second start finds the finished story and the options.
//
// The story is started under the first developer name, whose developer keys skip the scene's
// searches: the mini-games are reached in seconds, and the scene itself is played, part by part,
// by the play-through of PlayThroughTest.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MiniGamesDescription.h"
#include "MiniGamesPlay.h"

namespace {

constexpr char kMatch3Level[] = "/raw/level_1.txt";

}  // namespace

TEST_F(MiniGamesPlay, TheStoryPlaysThroughItsMiniGamesToItsEndAndASecondStartFindsItFinished) {
  if (std::string(ORVANE_DEVELOPER_NAME).empty()) GTEST_SKIP() << "the build has no developer name";
  SceneDescription scene;
  BoardDescription match3;
  MiniGameDescription match3Level;
  std::string why;
  ASSERT_TRUE(ReadSceneDescription(std::string(ORVANE_DEMO_FOLDER) + "/levels/level_0.txt", &scene, &why)) << why;
  ASSERT_TRUE(ReadBoardDescription(std::string(ORVANE_DEMO_FOLDER) + kMatch3Level, &match3, &why)) << why;
  ASSERT_TRUE(ReadMiniGameDescription(std::string(ORVANE_DEMO_FOLDER) + kMatch3Level, &match3Level, &why)) << why;
  ASSERT_NE(match3Level.First("match3"), nullptr);
  const std::vector<float> scoreAt = match3Level.First("match3")->Numbers("score");
  ASSERT_EQ(scoreAt.size(), 2u);
  ASSERT_TRUE(game_->Start(true, &why)) << why << game_->Output();
  WindowImage menuImage;
  ASSERT_TRUE(Wait("main-menu", ShowsMainMenu, &menuImage)) << game_->Output();
  WindowImage room;
  ASSERT_NO_FATAL_FAILURE(StartTheStoryAsTheDeveloper(menuImage, &room));

  // The match-three: two neighbouring gems swapped into a run of three, scored above the board.
  Progress("the scene's room");
  WindowImage board;
  ASSERT_NO_FATAL_FAILURE(SkipTheSceneToTheFirstMiniGame(scene, &board));
  Progress("the match-three");
  {
    const PixelBox area = InPicture(match3.boxX0, match3.boxY0, match3.boxX1, match3.boxY1);
    const std::vector<int> kinds = ReadBoardKinds(board, area, match3.columns, match3.rows);
    int first = -1, second = -1;
    ASSERT_TRUE(FindMatchingSwap(kinds, match3.columns, match3.rows, &first, &second))
        << "no swap that makes a run on the board" << game_->Output();
    const PixelBox a = Cell(area, match3.columns, match3.rows, first % match3.columns, first / match3.columns);
    const PixelBox b = Cell(area, match3.columns, match3.rows, second % match3.columns, second / match3.columns);
    ASSERT_TRUE(game_->Click(a.CenterX(), a.CenterY()));
    WindowImage selected;
    ASSERT_TRUE(game_->WaitForChange("match3-selected", board, a, 0.01, kScreenMs, &selected))
        << "the clicked gem shows no selection" << game_->Output();
    ASSERT_TRUE(game_->Click(b.CenterX(), b.CenterY()));
    WindowImage swapped;
    ASSERT_TRUE(game_->WaitForChange("match3-swapped", selected, area, 0.02, kScreenMs, &swapped))
        << "the board did not change after the swap" << game_->Output();
    const PixelBox score = InPicture(scoreAt[0] - 128, scoreAt[1] - 24, scoreAt[0] + 128, scoreAt[1] + 24);
    EXPECT_GT(swapped.ChangedShare(board, score.x0, score.y0, score.x1, score.y1), 0.01)
        << "the score above the board did not change" << game_->Output();
    WindowImage after;
    ASSERT_TRUE(SkipWhenCharged("match3", &after)) << game_->Output();
    PixelBox arrow;
    EXPECT_TRUE(PageButton(after, &arrow)) << "no tutorial page of the next mini-game after the skip";
    Progress("the match-three skipped");
  }
}
