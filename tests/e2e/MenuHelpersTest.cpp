// The readers of the dialog over the outro's menu scene and of the credits, on pictures the tests
// draw: dark framed buttons with white labels over a backdrop whose stones touch them, a profile's
// two lines of label, the credits' plain page beside its logos, and a dialog dimmed while a
// language loads.
#include <gtest/gtest.h>

#include <vector>

#include "MiniGamesScreens.h"
#include "PlayScreens.h"
#include "TestPicture.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr uint32_t kSky = 0xE89A6A;
constexpr uint32_t kStones = 0xA89F94;
constexpr uint32_t kLetters = 0xFFFFFF;

// The outro's backdrop: a warm sky over the manor's stones across the middle.
Picture Backdrop() {
  Picture p(kW, kH, kSky);
  p.Fill(260, 380, 760, 560, kStones);
  return p;
}

// A button with a line of letters across its middle, strokes three pixels wide; the box is its
// face, inside its trim.
void Button(Picture& p, int x0, int y0, int x1, int y1, int lines = 1) {
  p.Panel(x0 - 3, y0 - 3, x1 + 3, y1 + 3, kLitFace, kLitTrim);
  const int height = y1 - y0;
  for (int line = 0; line < lines; ++line) {
    const int top = y0 + height * (2 * line + 1) / (2 * lines + 1), bottom = top + height / (2 * lines + 1);
    for (int x = x0 + 10; x + 3 < x1 - 10; x += 7) p.Fill(x, top, x + 3, bottom, kLetters);
  }
}

}  // namespace

TEST(MenuScreens, TheQuestionAndTheMenuAreToldApartOverTheManor) {
  Picture question = Backdrop();
  Button(question, 304, 270, 722, 328);  // its letters run across the middle column
  Button(question, 448, 360, 578, 412);
  Button(question, 448, 444, 578, 498);
  const std::vector<PixelBox> asked = MenuButtons(question.Image());
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].x0, 304);
  EXPECT_EQ(asked[0].x1, 722);
  EXPECT_EQ(asked[0].y0, 270);
  EXPECT_EQ(asked[0].y1, 328);
  EXPECT_TRUE(ShowsQuestionButtons(question.Image()));
  EXPECT_FALSE(ShowsMenuButtons(question.Image()));

  Picture menu = Backdrop();
  for (int y : {308, 394, 478, 562}) Button(menu, 426, y, 600, y + 54);
  EXPECT_TRUE(ShowsMenuButtons(menu.Image()));
  EXPECT_FALSE(ShowsQuestionButtons(menu.Image()));
}

TEST(MenuScreens, AProfileRowHasTwoLinesOfLabelANewPlayersOne) {
  Picture p = Backdrop();
  Button(p, 354, 223, 671, 309, 2);
  Button(p, 354, 341, 671, 427, 1);
  // The dot of a j, three rows above its letter, is no line of its own.
  p.Fill(500, 363, 503, 366, kLetters);
  p.Panel(351, 456, 674, 548, kLitFace, kLitTrim);
  const std::vector<PixelBox> rows = MenuButtons(p.Image());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(LabelLines(p.Image(), rows[0]), 2);
  EXPECT_EQ(LabelLines(p.Image(), rows[1]), 1);
  EXPECT_EQ(LabelLines(p.Image(), rows[2]), 0);
}

TEST(MenuScreens, TheCreditsArePlainBesideTheirLogos) {
  Picture credits(kW, kH, kClearColour);
  for (int y : {135, 385, 635}) credits.Ring(154, y, 0, 90, 1.0, 0x6A2A24);
  for (int y = 600; y < kH; y += 60) credits.Fill(416, y, 800, y + 20, kLetters);
  EXPECT_TRUE(ShowsCredits(credits.Image()));
  Picture noLogos(kW, kH, kClearColour);
  EXPECT_FALSE(ShowsCredits(noLogos.Image()));
  EXPECT_FALSE(ShowsCredits(Backdrop().Image()));
}

TEST(MenuScreens, ADialogDimmedByALoadingScreenIsNotAsLitAsItsFirstPicture) {
  const auto options = [](uint32_t face, uint32_t trim) {
    Picture p(kW, kH, 0x1A1A40);
    for (int y : {83, 180, 277}) p.Panel(290, y, 734, y + 65, face, trim);
    return p.Image();
  };
  EXPECT_TRUE(AsLitAs(options(kLitFace, kLitTrim), options(kLitFace, kLitTrim)));
  EXPECT_FALSE(AsLitAs(options(kDimmedFace, kDimmedTrim), options(kLitFace, kLitTrim)));
  Picture fewer(kW, kH, 0x1A1A40);
  fewer.Panel(290, 83, 734, 148, kLitFace, kLitTrim);
  EXPECT_FALSE(AsLitAs(fewer.Image(), options(kLitFace, kLitTrim)));
}

TEST(MenuScreens, ATutorialPageHasItsCloseButtonLeftOfTheCornerAndEveryPageARoundButton) {
  struct Case {
    int closeX;  // the red button's centre, or 0
    int nextX;   // the green one's, or 0
    bool tutorial;
  } cases[] = {
      {838, 944, true},  // a tutorial page with more to come
      {838, 0, true},    // its last page
      {0, 944, false},   // a text page
      {944, 0, false},   // a text's last page: its close in the corner
  };
  for (const Case& c : cases) {
    Picture page(kW, kH, 0x000000);
    if (c.closeX) page.Ring(c.closeX, 688, 0, 26, 1.0, 0xC8302C);
    if (c.nextX) page.Ring(c.nextX, 688, 0, 26, 1.0, 0x3AA040);
    EXPECT_EQ(TutorialPage(page.Image()), c.tutorial) << c.closeX << " " << c.nextX;
    PixelBox button;
    EXPECT_TRUE(PageButton(page.Image(), &button) && NavigationButton(page.Image(), &button))
        << c.closeX << " " << c.nextX;
  }
  // A page's own red filling the corner is no button.
  Picture red(kW, kH, 0x000000);
  red.Fill(kW * 3 / 4, kH * 3 / 4, kW, kH, 0xC8302C);
  PixelBox button;
  EXPECT_FALSE(PageButton(red.Image(), &button));
  EXPECT_FALSE(TutorialPage(red.Image()));
  EXPECT_FALSE(PageButton(Picture(kW, kH, 0x000000).Image(), &button));
  // A board's picture reaching into the corner: a piece's strip of grass, as green as the next
  // arrow, ten pixels wide at the corner's edge, is no button either.
  Picture board(kW, kH, 0x2A5A48);
  board.Fill(700, 640, 830, 718, 0xE8A070);
  board.Fill(700, 718, 830, 734, 0x3AA040);
  EXPECT_FALSE(PageButton(board.Image(), &button));
  EXPECT_FALSE(NavigationButton(board.Image(), &button));
}

TEST(MenuScreens, ASliderIsAtItsLowestWhenOnlyItsFirstTickIsLit) {
  // The options' music row: twelve gold ticks in its right half, lit up to the value.
  const auto row = [](int litTicks) {
    Picture p(kW, kH, 0x1A1A40);
    p.Panel(266, 86, 759, 145, kLitFace, kLitTrim);
    for (int i = 0; i < 12; ++i)
      p.Fill(488 + 18 * i, 104, 494 + 18 * i, 126, i < litTicks ? 0xEBCC93 : 0x76664A);
    return p.Image();
  };
  const Panel music{PixelBox{266, 86, 759, 145}, 20};
  struct Case {
    int lit;
    bool lowest;
  } cases[] = {{12, false}, {6, false}, {2, false}, {1, true}};
  for (const Case& c : cases) EXPECT_EQ(SliderAtLowest(row(c.lit), music), c.lowest) << c.lit << " ticks lit";
}
