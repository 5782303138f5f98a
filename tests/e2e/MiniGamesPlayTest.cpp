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

#include <algorithm>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MiniGamesDescription.h"
#include "MiniGamesPlay.h"

namespace {

constexpr char kMatch3Level[] = "/raw/level_1.txt";
constexpr char kGridLevel[] = "/raw/level_2.txt";
constexpr char kSlidingLevel[] = "/raw/level_3.txt";
constexpr char kGalleryLevel[] = "/raw/level_4.txt";

// A way out for the sliding puzzle's key block: each block by its id, moved by whole cells.
struct BlockMove {
  int id, columns, rows;
};
// How long a hit takes to show in the score, at most.
constexpr int kShotMs = 5000;

constexpr BlockMove kSlidingSolution[] = {{4, 2, 0}, {1, 0, 3}, {2, -1, 0}, {3, 0, -1}, {0, 4, 0}};

MiniGameDescription Read(const char* level) {
  MiniGameDescription d;
  std::string why;
  EXPECT_TRUE(ReadMiniGameDescription(std::string(ORVANE_DEMO_FOLDER) + level, &d, &why)) << why;
  return d;
}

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
    ASSERT_TRUE(WaitForAreaChange("match3-selected", board, a, 0.01, &selected))
        << "the clicked gem shows no selection" << game_->Output();
    ASSERT_TRUE(game_->Click(b.CenterX(), b.CenterY()));
    // The board's hint marker may pulse on it: the swap is judged by the score above it, still
    // once counted, and the board that picture shows.
    const PixelBox score = InPicture(scoreAt[0] - 128, scoreAt[1] - 24, scoreAt[0] + 128, scoreAt[1] + 24);
    WindowImage swapped;
    ASSERT_TRUE(WaitForAreaChange("match3-scored", selected, score, 0.01, &swapped))
        << "the score above the board did not change after the swap" << game_->Output();
    EXPECT_GT(swapped.ChangedShare(board, area.x0, area.y0, area.x1, area.y1), 0.005)
        << "the board did not change after the swap" << game_->Output();
    WindowImage after;
    ASSERT_TRUE(SkipWhenCharged("match3", &after, true)) << game_->Output();
    Progress("the match-three skipped");
  }

  // The picture grid: two pieces swapped (the swap mode is the first); its SKIP shows the
  // finished picture under the solved dialog, whose next button leads on.
  {
    const MiniGameDescription grid = Read(kGridLevel);
    ASSERT_TRUE(grid.First("jigsawparam") && grid.First("jigsaw"));
    const std::vector<float> size = grid.First("jigsawparam")->Numbers("size");
    const std::vector<float> box = grid.LayerBoxes()[size_t(std::atoi(grid.First("jigsaw")->keys.at("picture").c_str()))];
    ASSERT_EQ(size.size(), 2u);
    ASSERT_EQ(box.size(), 4u);
    const int columns = int(size[0]), rows = int(size[1]);
    int pages = 0;
    ASSERT_TRUE(PassPages(&board, &pages)) << "no picture grid" << game_->Output();
    EXPECT_GE(pages, 1) << "no tutorial page before the picture grid";
    Progress("the picture grid");
    // The swap of the brightest piece and the darkest one shows best.
    const PixelBox area = InPicture(box[0], box[1], box[2], box[3]);
    PixelBox a = Cell(area, columns, rows, 0, 0), b = a;
    for (int c = 0; c < columns; ++c)
      for (int r = 0; r < rows; ++r) {
        const PixelBox cell = Cell(area, columns, rows, c, r);
        const double bright = board.MeanBrightness(cell.x0, cell.y0, cell.x1, cell.y1);
        if (bright > board.MeanBrightness(a.x0, a.y0, a.x1, a.y1)) a = cell;
        if (bright < board.MeanBrightness(b.x0, b.y0, b.x1, b.y1)) b = cell;
      }
    ASSERT_TRUE(game_->Click(a.CenterX(), a.CenterY()));
    WindowImage selected;
    ASSERT_TRUE(WaitForAreaChange("grid-selected", board, a, 0.01, &selected))
        << "the clicked piece shows no selection" << game_->Output();
    ASSERT_TRUE(game_->Click(b.CenterX(), b.CenterY()));
    WindowImage swapped;
    ASSERT_TRUE(WaitForAreaChange("grid-swapped", selected, b, 0.2, &swapped))
        << "the second piece did not change places" << game_->Output();
    EXPECT_GT(swapped.ChangedShare(board, a.x0, a.y0, a.x1, a.y1), 0.2) << "the first piece did not change places";
    WindowImage solved;
    ASSERT_TRUE(SkipWhenCharged("grid", &solved)) << game_->Output();
    PixelBox next;
    ASSERT_TRUE(WaitForAreaChange("grid-solved-dialog", board, area, 0.05, &solved) && NavigationButton(solved, &next))
        << "no solved dialog after the skip" << game_->Output();
    // The finished picture fills the board, lit, over the dark dialog.
    EXPECT_GT(solved.MeanBrightness(area.x0, area.y0, area.x1, area.y1),
              2 * solved.MeanBrightness(0, 0, area.x0, solved.Height()) + 20)
        << "no finished picture under the solved dialog";
    ASSERT_TRUE(game_->Click(next.CenterX(), next.CenterY()));
    Progress("the picture grid skipped");
  }

  // The sliding blocks: the key block led out by the way the chapter gives, a drag a block.
  {
    const MiniGameDescription sliding = Read(kSlidingLevel);
    ASSERT_TRUE(sliding.First("slidingparam") && sliding.First("sliding"));
    const std::vector<float> size = sliding.First("slidingparam")->Numbers("size");
    const std::vector<float> box = sliding.LayerBoxes()[size_t(std::atoi(sliding.First("sliding")->keys.at("board").c_str()))];
    ASSERT_EQ(size.size(), 2u);
    ASSERT_EQ(box.size(), 4u);
    const int columns = int(size[0]), rows = int(size[1]);
    int pages = 0;
    ASSERT_TRUE(PassPages(&board, &pages)) << "no sliding blocks" << game_->Output();
    EXPECT_GE(pages, 1) << "no tutorial page before the sliding blocks";
    Progress("the sliding blocks");
    const PixelBox area = InPicture(box[0], box[1], box[2], box[3]);
    for (const BlockMove& move : kSlidingSolution) {
      const DescriptionLine* block = nullptr;
      for (const DescriptionLine* line : sliding.All("slidingblock"))
        if (!line->keys.count("layout") && std::atoi(line->keys.at("id").c_str()) == move.id) block = line;
      ASSERT_NE(block, nullptr) << "no block " << move.id;
      const std::vector<float> at = block->Numbers("at");
      const size_t type = size_t(std::atoi(block->keys.at("type").c_str()));
      ASSERT_EQ(at.size(), 2u);
      ASSERT_LT(type, sliding.All("slidingtype").size());
      // The block's extent from its type's cells; none of the moves takes a block twice, so each
      // starts from the chapter's own place.
      int right = 0, down = 0;
      const std::vector<float> cells = sliding.All("slidingtype")[type]->Numbers("cells");
      for (size_t i = 0; i + 1 < cells.size(); i += 2)
        right = std::max(right, int(cells[i])), down = std::max(down, int(cells[i + 1]));
      const int column = int(at[0]), row = int(at[1]);
      const PixelBox from = Cell(area, columns, rows, column, row);
      const PixelBox to = Cell(area, columns, rows, column + move.columns, row + move.rows);
      // Where the block was and where it goes.
      const PixelBox first = Cell(area, columns, rows, column + std::min(0, move.columns), row + std::min(0, move.rows));
      const PixelBox last =
          Cell(area, columns, rows, column + right + std::max(0, move.columns), row + down + std::max(0, move.rows));
      const PixelBox span{first.x0, first.y0, last.x1, last.y1};
      WindowImage before;
      ASSERT_TRUE(game_->Capture(&before));
      ASSERT_TRUE(Drag(from.CenterX(), from.CenterY(), to.CenterX(), to.CenterY(), before, from, span))
          << "block " << move.id << " did not follow the drag" << game_->Output();
      WindowImage moved;
      ASSERT_TRUE(WaitForAreaChange("sliding-moved-" + std::to_string(move.id), before, span, 0.1, &moved))
          << game_->Output();
    }
    Progress("the sliding blocks solved");
  }

  // The shooting gallery.
  {
    int pages = 0;
    ASSERT_TRUE(PassPages(&board, &pages)) << "no shooting gallery" << game_->Output();
    EXPECT_GE(pages, 1) << "no tutorial page before the shooting gallery";
    Progress("the shooting gallery");
    const MiniGameDescription gallery = Read(kGalleryLevel);
    ASSERT_TRUE(gallery.First("shoot") && gallery.First("shootparam"));
    const std::vector<float> scoreAt = gallery.First("shoot")->Numbers("score");
    const std::vector<float> types = gallery.First("shootparam")->Numbers("types");
    ASSERT_EQ(scoreAt.size(), 2u);
    const std::vector<const DescriptionLine*> layers = gallery.All("layer");
    // The bullseyes (type 0, the targets that score) at their places in the first round.
    std::vector<PixelBox> bullseyes;
    const std::vector<const DescriptionLine*> targets = gallery.All("shoottarget");
    for (size_t t = 0; t < targets.size() && t < types.size(); ++t) {
      const size_t layer = size_t(std::atoi(targets[t]->keys.at("layer").c_str()));
      ASSERT_LT(layer, layers.size());
      const std::vector<float> pick = layers[layer]->Numbers("pick");
      const float radius = std::strtof(layers[layer]->keys.at("depth").c_str(), nullptr) / 2;
      if (types[t] == 0 && pick.size() >= 2)
        bullseyes.push_back(InPicture(pick[0] - radius, pick[1] - radius, pick[0] + radius, pick[1] + radius));
    }
    ASSERT_FALSE(bullseyes.empty());
    const PixelBox score = InPicture(scoreAt[0] - 128, scoreAt[1] - 24, scoreAt[0] + 128, scoreAt[1] + 24);
    // A bullseye shot as soon as one stands up: the score above the targets changes. One that
    // goes down before the shot lands is waited for again.
    bool hit = false;
    for (int shots = 0; shots < 10 && !hit; ++shots) {
      PixelBox yellow;
      WindowImage shown;
      ASSERT_TRUE(WaitFor("gallery-target", [&](const WindowImage& i) {
        for (const PixelBox& b : bullseyes)
          if (ColourBox(i, b, BullseyeCentre, &yellow, 30)) return true;
        return false;
      }, &shown))
          << "no bullseye stood up" << game_->Output();
      ASSERT_TRUE(game_->Click(yellow.CenterX(), yellow.CenterY()));
      WindowImage scored;
      hit = WaitForAreaChange("gallery-scored", board, score, 0.01, &scored, kShotMs);
    }
    EXPECT_TRUE(hit) << "no shot changed the score" << game_->Output();
    Progress("a bullseye hit");
    // Round one skipped, the second round's board (its own score) shows; its skip ends the story.
    WindowImage next;
    ASSERT_TRUE(SkipWhenCharged("gallery-round-1", &next)) << game_->Output();
    ASSERT_TRUE(PassPages(&next)) << "no second round" << game_->Output();
    EXPECT_GT(next.ChangedShare(board, score.x0, score.y0, score.x1, score.y1), 0.003) << "the same score after round one";
    Progress("the gallery's second round");
    ASSERT_TRUE(SkipWhenCharged("gallery-round-2", &next)) << game_->Output();
  }

  // The end of the story: the outro scene, then its button back to the main menu.
  WindowImage outro;
  ASSERT_TRUE(PassPages(&outro)) << "no outro scene" << game_->Output();
  EXPECT_GT(outro.ChangedShare(menuImage), 0.3) << "the outro shows the intro's scene";
  PixelBox next;
  WindowImage outroButton;
  ASSERT_TRUE(WaitFor("outro-button", [&](const WindowImage& i) { return NavigationButton(i, &next); }, &outroButton))
      << game_->Output();
  ASSERT_TRUE(game_->Click(next.CenterX(), next.CenterY()));
  WindowImage menuAfter;
  ASSERT_TRUE(Wait("main-menu-after-the-story", ShowsMenuButtons, &menuAfter)) << game_->Output();
  Progress("the main menu after the story");
  // The shared dialog finder does not see the quit question over the outro's manor: the window
  // is closed as its close button does.
  ASSERT_TRUE(game_->RequestClose());
  int code = -1;
  ASSERT_TRUE(game_->WaitForExit(kEndMs, &code)) << "no end after the close request" << game_->Output();
  EXPECT_EQ(code, 0) << game_->Output();
  struct stat file;
  EXPECT_EQ(stat((SaveFolder() + "Murloft.v2.5.profile_full_0.sav").c_str(), &file), 0) << "no profile for the slot";
  Progress("closed");

  // The second start.
  ASSERT_TRUE(game_->Start(true, &why)) << why << game_->Output();
  WindowImage again;
  ASSERT_TRUE(Wait("main-menu-again", ShowsMenuButtons, &again)) << game_->Output();
  // Play opens the profiles: the developer's profile, with its play time, above the new ones.
  const std::vector<PixelBox> buttons = MenuButtons(again);
  ASSERT_TRUE(game_->Click(buttons.front().CenterX(), buttons.front().CenterY()));
  WindowImage profiles;
  // The menu scene moves behind the dialog: the rows count once they stand where they stood on
  // the screenshot before.
  std::vector<PixelBox> last;
  ASSERT_TRUE(WaitFor("profiles", [&](const WindowImage& i) {
    const std::vector<PixelBox> rows = MenuButtons(i);
    PixelBox close;
    const bool settled = rows.size() >= 3 && last.size() == rows.size() && NavigationButton(i, &close) &&
                         std::equal(rows.begin(), rows.end(), last.begin(), [](const PixelBox& a, const PixelBox& b) {
                           return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
                         });
    last = rows;
    return settled;
  }, &profiles))
      << "no profiles after Play" << game_->Output();
  const std::vector<PixelBox> rows = MenuButtons(profiles);
  auto differs = [&](const PixelBox& a, const PixelBox& b) {
    int changed = 0, all = 0;
    for (int y = 0; y < std::min(a.Height(), b.Height()); ++y)
      for (int x = 0; x < std::min(a.Width(), b.Width()); ++x, ++all)
        changed += !Near(profiles.At(a.x0 + x, a.y0 + y), profiles.At(b.x0 + x, b.y0 + y), 24);
    return all > 0 ? double(changed) / all : 1.0;
  };
  EXPECT_GT(differs(rows.front(), rows.back()), 0.02) << "the developer's profile shows as a new one";
  EXPECT_FALSE(ShowsNameEntry(profiles));
  ASSERT_TRUE(game_->RequestClose());
  ASSERT_TRUE(game_->WaitForExit(kEndMs, &code)) << "no end after the close request" << game_->Output();
  EXPECT_EQ(code, 0) << game_->Output();
  Progress("the second start closed");
}
