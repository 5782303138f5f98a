// The fixture of the mini-games' play-through: the play-through's own, with the places of the
// mini-games' boards and buttons mapped from the chapter's descriptions through the window's size,
// drags as a player's held button makes them, and the story played from its first mini-game to its
// outro.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "BoardReader.h"
#include "ChapterDescription.h"
#include "MiniGamesDescription.h"
#include "MiniGamesScreens.h"
#include "ScenePlay.h"

class MiniGamesPlay : public ScenePlay {
 protected:
  // A rectangle of the virtual screen in the window.
  PixelBox Virtual(float x0, float y0, float x1, float y1) const {
    const float sx = float(width_) / kVirtualWidth, sy = float(height_) / kVirtualHeight;
    return PixelBox{int(x0 * sx), int(y0 * sy), int(x1 * sx), int(y1 * sy)};
  }

  // A rectangle of a mini-game's picture in the window: the mini-games show their pictures at
  // their own size, from the menu bar's edge and the top.
  PixelBox InPicture(float x0, float y0, float x1, float y1) const {
    return Virtual(kMenubarWidth + x0, y0, kMenubarWidth + x1, y1);
  }

  // Cell (column, row) of a board of columns x rows cells shown in the box.
  static PixelBox Cell(const PixelBox& board, int columns, int rows, int column, int row) {
    return PixelBox{board.x0 + board.Width() * column / columns, board.y0 + board.Height() * row / rows,
                    board.x0 + board.Width() * (column + 1) / columns, board.y0 + board.Height() * (row + 1) / rows};
  }

  // A mini-game's screen button of the right edge at a height given in background heights.
  PixelBox GameButton(float k) const {
    const float x = kGameButtonX * kVirtualWidth;
    const float y = kVirtualHeight / 2 - kBackgroundHeight / 2 + k * kBackgroundHeight;
    return Virtual(x - kGameButtonHalf, y - kGameButtonHalf, x + kGameButtonHalf, y + kGameButtonHalf);
  }
  PixelBox SkipButton() const { return GameButton(kSkipButtonHeight); }

  // Presses at from and drags to `to` as a held button does: a first short step, until the
  // pressed piece shows it follows (so the press counts where it was made, whatever frame the
  // program reads it in), then on in steps until the watched rectangle shows the piece there;
  // released there.
  bool Drag(int fromX, int fromY, int toX, int toY, const WindowImage& before, const PixelBox& pressed,
            const PixelBox& watched) {
    if (!game_->MoveTo(fromX, fromY) || !game_->Press()) return false;
    const int length = std::max(std::abs(toX - fromX), std::abs(toY - fromY));
    const int step = std::min(length, std::max(4, pressed.Width() / 4));
    // A held piece may be drawn moving under the pointer: these waits ask no still picture.
    bool moved = length > 0 &&
                 game_->MoveTo(fromX + (toX - fromX) * step / length, fromY + (toY - fromY) * step / length) &&
                 ChangesWithin(before, pressed, kScreenMs, "drag-start");
    constexpr int kSteps = 8;
    for (int i = 1; moved && i <= kSteps; ++i)
      moved = game_->MoveTo(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
    moved = moved && ChangesWithin(before, watched, kScreenMs, "drag");
    return game_->Release() && moved;
  }

  // Waits for the skip button's charged face, clicks it (again while the board does not take
  // it), and waits for the screen to leave the board; seen gets the first picture of what follows (the board's buttons may move: no still
  // picture is asked).
  // A board the move itself finished (a match-three's cascades can reach its goal) goes on to the
  // next level's dark pages before the skip is needed: with endsByItself, seen then gets that page.
  ::testing::AssertionResult SkipWhenCharged(const std::string& what, WindowImage* seen, bool endsByItself = false) {
    const PixelBox skip = SkipButton();
    WindowImage charged;
    PixelBox arrow;
    if (!WaitFor(what + "-skip-charged", [&](const WindowImage& i) {
          return ChargedFace(i, skip) || (endsByItself && PageButton(i, &arrow) && !ShowsRoom(i));
        }, &charged))
      return ::testing::AssertionFailure() << what << ": the skip button never showed its charged face";
    if (endsByItself && PageButton(charged, &arrow) && !ShowsRoom(charged)) {
      *seen = charged;
      return ::testing::AssertionSuccess();
    }
    // A board still busy (a match-three's cascades) does not take the click: it is clicked again.
    for (int clicks = 0; clicks < kScreenMs / kRetryMs; ++clicks) {
      if (!game_->Click(skip.CenterX(), skip.CenterY())) return ::testing::AssertionFailure() << "no click";
      if (WaitFor(what + "-skipped", [&](const WindowImage& i) { return i.ChangedShare(charged) > 0.3; }, seen, kRetryMs))
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << what << ": the board stayed after its skip";
  }

  // Waits until the area of the screen has stood unchanged for a while and differs from before
  // by more than the share there, on screenshots that pass the test where one is given; seen gets
  // the still picture. The rest of the window may move.
  bool WaitForAreaChange(const std::string& what, const WindowImage& before, const PixelBox& area, double share,
                         WindowImage* seen, int ms = kScreenMs, const GameSession::ScreenTest& test = nullptr) {
    WindowImage first;
    auto since = std::chrono::steady_clock::now();
    return WaitFor(what, [&](const WindowImage& now) {
      if (now.ChangedShare(before, area.x0, area.y0, area.x1, area.y1) <= share || (test && !test(now))) {
        first = WindowImage();
        return false;
      }
      if (first.Empty() || now.ChangedShare(first, area.x0, area.y0, area.x1, area.y1) > 0.002) {
        first = now;
        since = std::chrono::steady_clock::now();
        return false;
      }
      return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(kSteadyMs);
    }, seen, ms);
  }

  // The story from its first mini-game (its board or the pages before it showing) to its end, as
  // a player plays it: each mini-game entered past its tutorial pages, shown one real move, then skipped with its
  // SKIP button once charged, or won where that is quick; then the outro scene (not the intro's:
  // menuImage is the menu before the story), and its button back to the main menu, whose
  // picture menuAfter gets.
  void PlayTheMiniGames(const WindowImage& menuImage, WindowImage* menuAfter) {
    ASSERT_TRUE(game_->Size(&width_, &height_));
    WindowImage board;
    ASSERT_TRUE(PassPages(&board)) << "no match-three board" << game_->Output();
    // The match-three: two neighbouring gems swapped into a run of three, scored above the board.
    Progress("the match-three");
    {
      BoardDescription match3;
      MiniGameDescription match3Level;
      std::string why;
      ASSERT_TRUE(ReadBoardDescription(std::string(ORVANE_DEMO_FOLDER) + kMatch3Level, &match3, &why)) << why;
      ASSERT_TRUE(ReadMiniGameDescription(std::string(ORVANE_DEMO_FOLDER) + kMatch3Level, &match3Level, &why)) << why;
      ASSERT_NE(match3Level.First("match3"), nullptr);
      const std::vector<float> scoreAt = match3Level.First("match3")->Numbers("score");
      ASSERT_EQ(scoreAt.size(), 2u);
      const PixelBox area = BoardBox(match3, width_, height_);
      const std::vector<int> kinds = ReadBoardKinds(board, area, match3.columns, match3.rows);
      int first = -1, second = -1;
      if (!FindMatchingSwap(kinds, match3.columns, match3.rows, &first, &second)) {
        game_->SaveShot("match3-no-swap", board);
        FAIL() << "no swap that makes a run on the board" << game_->Output();
      }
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
      ASSERT_TRUE(PassPages(&board, &pages, true)) << "no picture grid" << game_->Output();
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
      // The dialog stands until the click is read: the pages after it are read once it went.
      ASSERT_TRUE(ChangesWithin(solved, kScreenMs)) << "the solved dialog stayed after its next button" << game_->Output();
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
      ASSERT_TRUE(PassPages(&board, &pages, true)) << "no sliding blocks" << game_->Output();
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
    WindowImage outro;
    {
      int pages = 0;
      ASSERT_TRUE(PassPages(&board, &pages, true)) << "no shooting gallery" << game_->Output();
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
      ASSERT_NO_FATAL_FAILURE(SkipTheRound("gallery-round-1", board, score, 0.003, true, &next));
      Progress("the gallery's second round");
      // The outro, a menu scene, has no menu bar.
      ASSERT_NO_FATAL_FAILURE(
          SkipTheRound("gallery-round-2", next, Virtual(0, 0, kMenubarWidth, kVirtualHeight), 0.3, false, &outro));
    }

    // The end of the story: the outro scene, then its button back to the main menu.
    EXPECT_GT(outro.ChangedShare(menuImage), 0.3) << "the outro shows the intro's scene";
    PixelBox next;
    WindowImage outroButton;
    ASSERT_TRUE(WaitFor("outro-button", [&](const WindowImage& i) { return NavigationButton(i, &next); }, &outroButton))
        << game_->Output();
    ASSERT_TRUE(game_->Click(next.CenterX(), next.CenterY()));
    ASSERT_TRUE(Wait("main-menu-after-the-story", ShowsMenuButtons, menuAfter)) << game_->Output();
    Progress("the main menu after the story");
  }

  // Skips a shooting gallery's round once charged and passes the pages after it: next gets the
  // lit screen that follows, which differs from the round's first picture `round` by more than
  // the share in the area. A slow run may lose the round before the click (its bullseyes got
  // away): its lose text, then the same round again, skipped again. With tutorial, what follows
  // is a round (the gallery shows its tutorial again on each round's start).
  void SkipTheRound(const std::string& what, const WindowImage& round, const PixelBox& area, double share,
                    bool tutorial, WindowImage* next) {
    for (int tries = 0;; ++tries) {
      ASSERT_TRUE(SkipWhenCharged(what, next)) << game_->Output();
      ASSERT_TRUE(PassPages(next, nullptr, tutorial)) << what << ": nothing after the round" << game_->Output();
      if (next->ChangedShare(round, area.x0, area.y0, area.x1, area.y1) > share) return;
      ASSERT_LT(tries, 3) << what << ": the round came back again and again" << game_->Output();
      Progress(what + " again, lost before the skip");
    }
  }

  // Waits until the cream buttons over a menu scene (MenuButtons) pass the test and stand where
  // they stood on the screenshot before: the scene moves behind them, so no still picture is
  // asked. seen gets the picture and buttons its buttons.
  bool WaitForButtons(const std::string& what, const GameSession::ScreenTest& test, WindowImage* seen,
                      std::vector<PixelBox>* buttons) {
    std::vector<PixelBox> last;
    const bool shown = WaitFor(what, [&](const WindowImage& i) {
      const std::vector<PixelBox> now = MenuButtons(i);
      const bool settled = test(i) && last.size() == now.size() &&
                           std::equal(now.begin(), now.end(), last.begin(), [](const PixelBox& a, const PixelBox& b) {
                             return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
                           });
      last = now;
      return settled;
    }, seen);
    if (shown) *buttons = last;
    return shown;
  }

  // Play's profiles over the menu scene: three rows and the close button.
  bool WaitForProfiles(WindowImage* seen, std::vector<PixelBox>* rows) {
    return WaitForButtons("profiles", [](const WindowImage& i) {
      PixelBox close;
      return MenuButtons(i).size() >= 3 && NavigationButton(i, &close);
    }, seen, rows);
  }

  int width_ = 0;
  int height_ = 0;

 private:
  static constexpr char kMatch3Level[] = "/raw/level_1.txt";
  static constexpr char kGridLevel[] = "/raw/level_2.txt";
  static constexpr char kSlidingLevel[] = "/raw/level_3.txt";
  static constexpr char kGalleryLevel[] = "/raw/level_4.txt";
  // A way out for the sliding puzzle's key block: each block by its id, moved by whole cells.
  struct BlockMove {
    int id, columns, rows;
  };
  static constexpr BlockMove kSlidingSolution[] = {{4, 2, 0}, {1, 0, 3}, {2, -1, 0}, {3, 0, -1}, {0, 4, 0}};
  // How long a hit takes to show in the score, at most.
  static constexpr int kShotMs = 5000;

  static MiniGameDescription Read(const char* level) {
    MiniGameDescription d;
    std::string why;
    EXPECT_TRUE(ReadMiniGameDescription(std::string(ORVANE_DEMO_FOLDER) + level, &d, &why)) << why;
    return d;
  }

  // The dialog's game buttons (CMenuDialog's screen buttons): x at 0.95 of the virtual width, y
  // in heights of the background picture (1024 x 768) as the game fits it beside the menu bar,
  // centred; about 64 units wide.
  static constexpr float kGameButtonX = 0.95f;
  static constexpr float kBackgroundHeight =
      kVirtualHeight * float(kVirtualWidth - kMenubarWidth) / kVirtualWidth * (1.0f + float(kMenubarWidth) / kVirtualWidth);
  static constexpr float kGameButtonHalf = 20;
  static constexpr float kSkipButtonHeight = 0.89f;
};
