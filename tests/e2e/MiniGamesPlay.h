// The fixture of the mini-games' play-through: the play-through's own, with the places of the
// mini-games' boards and buttons mapped from the chapter's descriptions through the window's size,
// drags as a player's held button makes them, and the way into the story past its scene.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>

#include "BoardReader.h"
#include "ChapterDescription.h"
#include "MiniGamesScreens.h"
#include "PlayFixture.h"

class MiniGamesPlay : public PlayThrough {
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

  // Waits for the skip button's charged face, clicks it, and waits for the screen to leave the
  // board; seen gets the first picture of what follows (the board's buttons may move: no still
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
    if (!game_->Click(skip.CenterX(), skip.CenterY())) return ::testing::AssertionFailure() << "no click";
    if (!WaitFor(what + "-skipped", [&](const WindowImage& i) { return i.ChangedShare(charged) > 0.3; }, seen))
      return ::testing::AssertionFailure() << what << ": the board stayed after its skip";
    return ::testing::AssertionSuccess();
  }

  // Waits until a screenshot passes the test; seen gets it. The mini-games' charged buttons and
  // targets move on: their pictures are never still, and their waits ask only for the test.
  bool WaitFor(const std::string& what, const GameSession::ScreenTest& test, WindowImage* seen, int ms = kScreenMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    WindowImage now;
    while (std::chrono::steady_clock::now() < deadline && game_->Running()) {
      if (game_->Capture(&now) && test(now)) {
        *seen = now;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    game_->SaveShot(what, now);
    return false;
  }

  // Waits until the area of the screen has stood unchanged for a while and differs from before
  // by more than the share there; seen gets the still picture. The rest of the window may move.
  bool WaitForAreaChange(const std::string& what, const WindowImage& before, const PixelBox& area, double share,
                         WindowImage* seen, int ms = kScreenMs) {
    WindowImage first;
    auto since = std::chrono::steady_clock::now();
    return WaitFor(what, [&](const WindowImage& now) {
      if (now.ChangedShare(before, area.x0, area.y0, area.x1, area.y1) <= share) {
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

  // From the main menu, a new story for the first developer name, its opening pages passed:
  // room gets the scene's room.
  void StartTheStoryAsTheDeveloper(const WindowImage& menuImage, WindowImage* room) {
    auto menu = PanelsOf(menuImage);
    ASSERT_TRUE(game_->Click(PlayButton(menu).box.CenterX(), PlayButton(menu).box.CenterY()));
    WindowImage entry;
    ASSERT_TRUE(Wait("name-entry", ShowsNameEntry, &entry)) << game_->Output();
    ASSERT_TRUE(game_->TypeInto(ORVANE_DEVELOPER_NAME, PanelsOf(entry)[1].box, kScreenMs)) << game_->Output();
    ASSERT_TRUE(game_->Key("Return"));
    ASSERT_TRUE(PassPages(room)) << "the room did not show" << game_->Output();
    ASSERT_TRUE(game_->Size(&width_, &height_));
  }

  // The scene's searches each skipped with the developer key, their texts passed, up to the quiz;
  // then its right answer (the developer drawing marks it green) chosen and confirmed: the first
  // mini-game's board shows, its tutorial pages passed (board gets it).
  void SkipTheSceneToTheFirstMiniGame(const SceneDescription& scene, WindowImage* board) {
    for (size_t s = 0; s < scene.searches.size(); ++s) {
      ASSERT_TRUE(game_->Key("F4"));
      const std::string what = "search-" + std::to_string(s) + "-skipped";
      WindowImage after;
      ASSERT_TRUE(Wait(what, [](const WindowImage& i) {
        PixelBox arrow;
        return PageButton(i, &arrow) || !ShowsRoom(i);
      }, &after))
          << "the search stayed after its skip" << game_->Output();
      if (s + 1 < scene.searches.size()) {
        WindowImage room;
        ASSERT_TRUE(PassPages(&room)) << what << ": the room did not come back" << game_->Output();
      }
    }
    ASSERT_TRUE(game_->Key("F2"));
    WindowImage quiz;
    PixelBox right;
    const auto rightAnswer = [&](const WindowImage& i) { return QuizAnswer(i, PlainGreen, &right); };
    ASSERT_TRUE(Wait("quiz", rightAnswer, &quiz)) << "no quiz with its right answer marked" << game_->Output();
    PixelBox wrong;
    EXPECT_TRUE(QuizAnswer(quiz, PlainRed, &wrong)) << "no wrong answer beside the right one";
    ASSERT_TRUE(game_->Click(right.CenterX(), right.CenterY()));
    WindowImage selected;
    ASSERT_TRUE(Wait("quiz-selected", [](const WindowImage& i) {
      PixelBox confirm;
      return NavigationButton(i, &confirm);
    }, &selected))
        << "no confirm button after the answer's click" << game_->Output();
    ASSERT_TRUE(game_->Key("F2"));
    ASSERT_TRUE(game_->Key("Return"));
    int pages = 0;
    ASSERT_TRUE(PassPages(board, &pages)) << "no mini-game after the quiz" << game_->Output();
    EXPECT_GE(pages, 1) << "no answer text nor tutorial before the match-three";
  }

  // Presses Return on each still page with a page button until a lit screen without one shows,
  // its fade over (seen gets it; pages, when given, the number of pages turned). A press the page
  // did not take (one in its fade) is pressed again once the page has stood unchanged a while.
  // The mini-games' boards move on (charged buttons, targets): a board counts as shown once the
  // menu bar beside it stands still.
  bool PassPages(WindowImage* seen, int* pages = nullptr) {
    int turned = 0;
    const PixelBox bar = Virtual(0, 0, kMenubarWidth, kVirtualHeight);
    for (int presses = 0; presses < 3 * kMostTextPages; ++presses) {
      WindowImage first, page;
      auto since = std::chrono::steady_clock::now();
      const bool shown = WaitFor("page", [&](const WindowImage& now) {
        PixelBox arrow;
        const bool button = PageButton(now, &arrow);
        if (!button && !ShowsRoom(now)) {
          first = WindowImage();
          return false;
        }
        const bool still = !first.Empty() && PageButton(first, &arrow) == button &&
                           (button ? now.ChangedShare(first) < 0.002
                                   : now.ChangedShare(first, bar.x0, bar.y0, bar.x1, bar.y1) < 0.01);
        if (!still) {
          first = now;
          since = std::chrono::steady_clock::now();
          return false;
        }
        return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(kSteadyMs);
      }, &page);
      if (!shown) return false;
      PixelBox arrow;
      if (!PageButton(page, &arrow)) {
        *seen = page;
        if (pages) *pages = turned;
        return true;
      }
      if (!game_->Key("Return")) return false;
      if (ChangesWithin(page, kRetryMs)) ++turned;
    }
    return false;
  }

  // Whether the window's picture leaves `before` within the time, in the whole window or in the
  // area (no still picture asked); the last picture is kept as <what>.ppm when it does not.
  bool ChangesWithin(const WindowImage& before, int ms) {
    return ChangesWithin(before, PixelBox{0, 0, before.Width(), before.Height()}, ms);
  }
  bool ChangesWithin(const WindowImage& before, const PixelBox& area, int ms, const char* what = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    WindowImage now;
    while (std::chrono::steady_clock::now() < deadline && game_->Running()) {
      if (game_->Capture(&now) && now.ChangedShare(before, area.x0, area.y0, area.x1, area.y1) > 0.02) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    if (what) game_->SaveShot(what, now);
    return false;
  }

  // Where the run stands, with the seconds since it began, for the reader of a slow run.
  void Progress(const std::string& what) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun_).count();
    std::printf("[ %6.1f s ] %s\n", seconds, what.c_str());
    std::fflush(stdout);
  }

  int width_ = 0;
  int height_ = 0;
  std::chrono::steady_clock::time_point begun_ = std::chrono::steady_clock::now();

 private:
  // The dialog's game buttons (CMenuDialog's screen buttons): x at 0.95 of the virtual width, y
  // in heights of the background picture (1024 x 768) as the game fits it beside the menu bar,
  // centred; about 64 units wide.
  static constexpr float kGameButtonX = 0.95f;
  static constexpr float kBackgroundHeight =
      kVirtualHeight * float(kVirtualWidth - kMenubarWidth) / kVirtualWidth * (1.0f + float(kMenubarWidth) / kVirtualWidth);
  static constexpr float kGameButtonHalf = 20;
  static constexpr float kSkipButtonHeight = 0.89f;
  // A page that has not begun to change this long after its key took none.
  static constexpr int kRetryMs = 2500;
  static constexpr int kPollMs = 40;
  static constexpr int kSteadyMs = 300;
};
