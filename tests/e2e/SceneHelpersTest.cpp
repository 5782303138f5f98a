// The scene play-through's readers on inputs the tests make themselves: the hint dial's ring, the
// quiz's answers on a dark screen, the pause menu, the quiz's texts and the pick boxes of a level
// description, and the rooms' mapping above the two toolbars and zoomed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "PlayScreens.h"
#include "SceneScreens.h"
#include "TestPicture.h"

TEST(SceneScreens, TheHintDialIsFullOnlyWithItsRingGoldAllRound) {
  const int w = 1024, h = 768;
  const PixelBox dial = HintDial(w, h);
  struct Case {
    uint32_t colour;
    double share;
    bool full;
  } cases[] = {
      {0xF9CF67, 1.0, true},    // the ready ring's gold
      {0xFEEEA0, 1.0, true},    // its light lower half
      {0x9FE2FF, 1.0, false},   // a charging ring is blue
      {0xF9CF67, 0.6, false},   // gold over part of the turn only
      {0x1A1208, 1.0, false},   // the empty track
  };
  for (const Case& c : cases) {
    Picture p(w, h, 0x202020);
    p.Ring(dial.CenterX(), dial.CenterY(), dial.Width() * 0.28, dial.Width() * 0.38, c.share, c.colour);
    EXPECT_EQ(HintDialFull(p.Image()), c.full) << std::hex << c.colour << " over " << c.share;
  }
}

TEST(SceneScreens, TheQuizAnswersAreTheTextsBelowTheQuestionInReadingOrder) {
  const int w = 1024, h = 768;
  Picture p(w, h, 0x000000);
  p.Fill(300, 50, 720, 75, 0xF0F0F0);   // the question
  p.Fill(717, 233, 818, 253, 0xF0F0F0); // right column, higher
  p.Fill(697, 425, 837, 445, 0xFF9600); // right column, lower: the chosen one, in orange
  p.Fill(198, 521, 314, 546, 0xF0F0F0); // left column
  p.Fill(917, 623, 971, 677, 0x40A040); // the confirm button stays out
  const std::vector<PixelBox> answers = QuizAnswers(p.Image());
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].x0, 717);
  EXPECT_EQ(answers[0].y1, 253);
  EXPECT_EQ(answers[1].x1, 837);
  EXPECT_EQ(answers[2].y0, 521);
  EXPECT_EQ(ByWidth(answers), std::vector<size_t>({0, 2, 1}));

  Picture room(w, h, 0x807060);
  EXPECT_TRUE(QuizAnswers(room.Image()).empty()) << "a lit room is no quiz";
}

TEST(SceneScreens, ThePauseMenuIsTheColumnOfButtonsOverBlack) {
  const int w = 1024, h = 768;
  Picture p(w, h, 0x000000);
  for (int k = 0; k < 4; ++k) p.Panel(408, 232 + 85 * k, 618, 284 + 85 * k, kLitFace, kLitTrim);
  EXPECT_TRUE(ShowsPauseMenu(p.Image()));
  p.Fill(0, 0, w / 4, h, 0x405060);  // the main menu's scene behind the same column
  EXPECT_FALSE(ShowsPauseMenu(p.Image()));
}

TEST(SceneScreens, QuizTextsStringsAndTheSearchesParts) {
  char path[] = "/tmp/scene-helpers-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    std::ofstream out(path);
    out << "layer kind=BG id=100 draw=512,384,0\n"
           "layer kind=CO id=254 draw=230,379,0\n"
           "layer kind=BO id=149 draw=900,340,0\n"
           "layer kind=CO id=255 draw=880,100,0\n"
           "mode 3 parts=2 nextmode=2\n"
           "mode 2 starttext=250 nextmode=7\n"
           "answer text=158 right=1 rtext=161   # the clock\n"
           "answer text=159 wtext=162\n"
           "158 = The clock\n"
           "159 = The umbrella\n";
  }
  EXPECT_EQ(QuizAnswerTexts(path), std::vector<int>({158, 159}));
  EXPECT_EQ(GameString(path, 159), "The umbrella");
  EXPECT_EQ(GameString(path, 160), "");
  EXPECT_EQ(ByLength({"The umbrella", "The clock", "The teapot"}), std::vector<size_t>({1, 2, 0}));
  SceneDescription scene;
  std::string why;
  ASSERT_TRUE(ReadSceneDescription(path, &scene, &why)) << why;
  ASSERT_EQ(scene.searches.size(), 2u);
  EXPECT_EQ(SearchLayers(scene, 0), std::vector<int>({2})) << "an explicit list stands";
  EXPECT_EQ(SearchLayers(scene, 1), std::vector<int>({1, 3})) << "the collection asks for its kind";
  EXPECT_EQ(scene.layers[2].halfWidth, 0) << "no collision model beside the level: no pick boxes";
  unlink(path);
}

// A part is clicked in the middle of its pick box, which the collision model beside the level
// gives about the part's pick position, one layer a line in the level's order.
TEST(SceneScreens, PartsAreTakenInThePickBoxesOfTheCollisionModelBesideTheLevel) {
  char folder[] = "/tmp/scene-boxes-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string level = std::string(folder) + "/level_0.txt";
  {
    std::ofstream out(level);
    out << "layer kind=BG id=100 draw=512,384,0 pick=512,384,0\n"
           "layer kind=XO id=140 draw=600,500,0 pick=610,500,0\n"
           "mode 0 nextmode=7\n";
    std::ofstream col(std::string(folder) + "/level_0.col.txt");
    col << "# the room, then the key\n"
           "layer room -512 -384 1024 768 list\n"
           "layer key -20 -6 30 12 list\n";
  }
  SceneDescription scene;
  std::string why;
  ASSERT_TRUE(ReadSceneDescription(level, &scene, &why)) << why;
  ASSERT_EQ(scene.layers.size(), 2u);
  EXPECT_FLOAT_EQ(scene.layers[1].x, 605);
  EXPECT_FLOAT_EQ(scene.layers[1].y, 500);
  EXPECT_FLOAT_EQ(scene.layers[1].halfWidth, 15);
  EXPECT_FLOAT_EQ(scene.layers[1].halfHeight, 6);
  const PixelBox box = RoomBox(scene.layers[1], 1024, 768);
  EXPECT_NEAR(box.Width(), 30 * 0.75 * 0.9414, 1.5) << "a little inside the pick box, at the fitted zoom";
  unlink((std::string(folder) + "/level_0.col.txt").c_str());
  unlink(level.c_str());
  rmdir(folder);
}

// The zoom button zooms about the window's middle: what the fitted room shows there stays there,
// twice the room's units a pixel, and the room's corners leave the view.
TEST(SceneScreens, TheZoomedRoomGrowsAboutTheWindowsMiddle) {
  for (auto size : {std::pair<int, int>{1024, 768}, {768, 576}}) {
    const int w = size.first, h = size.second;
    const float sx = float(w) / kVirtualWidth;
    const float uniform = std::min(sx, (sx + float(h) / kVirtualHeight) / 2);
    const float softened = uniform + (1 - uniform) * 0.33f;
    const float visible = h - kToolbarHeight * softened;
    const float fit = std::max((w - kMenubarWidth * uniform) / kRoomWidth, visible / kRoomHeight);
    const float top = std::min(0.0f, visible - kRoomHeight * fit);
    ScenePart middle{1, "XO", 140, (w / 2.0f - kMenubarWidth * uniform) / fit, (h / 2.0f - top) / fit, 20, 20};
    const PixelBox zoomed = ZoomedRoomBox(middle, w, h);
    EXPECT_NEAR(zoomed.CenterX(), w / 2, 2) << w;
    EXPECT_NEAR(zoomed.CenterY(), h / 2, 2) << w;
    EXPECT_NEAR(zoomed.Width(), 2 * 20 * 0.75 * kMaxZoom, 2) << w;
    EXPECT_TRUE(InZoomedView(zoomed, w, h));
    const ScenePart corner{2, "XO", 141, 40, 40, 20, 20};
    EXPECT_FALSE(InZoomedView(ZoomedRoomBox(corner, w, h), w, h)) << w;
  }
}

TEST(SceneScreens, TheRoomAboveTheTextBarIsTheFirstSearchsAndRisesAboveThePictures) {
  const ScenePart apple{7, "MU", 146, 160, 540};
  for (auto size : {std::pair<int, int>{1024, 768}, {768, 576}}) {
    const PixelBox text = RoomBoxAbove(apple, kToolbarHeight, size.first, size.second);
    const PixelBox first = RoomBox(apple, size.first, size.second);
    EXPECT_NEAR(text.CenterX(), first.CenterX(), 1);
    EXPECT_NEAR(text.CenterY(), first.CenterY(), 1);
    // Above the picture bar the room fits the width and its lower edge meets the bar.
    const PixelBox pictures = RoomBoxAbove(apple, kPictureToolbarHeight, size.first, size.second);
    const float zoom = float(kVirtualWidth - kMenubarWidth) / kRoomWidth;
    const float top = float(kVirtualHeight - kPictureToolbarHeight) - kRoomHeight * zoom;
    EXPECT_NEAR(pictures.CenterY(), (top + 540 * zoom) * size.second / kVirtualHeight, 1.5);
  }
}

// The match-three's picture is shown at its own size beside the menu bar: level 1's board, 512
// units square from (256, 256), stands from the bar's edge, scaled with the window.
TEST(SceneScreens, TheMatchThreeBoardStandsAtItsPicturesOwnSizeBesideTheMenuBar) {
  BoardDescription board;
  board.pictureWidth = board.pictureHeight = 1024;
  board.columns = board.rows = 8;
  board.boxX0 = board.boxY0 = 256;
  board.boxX1 = board.boxY1 = 768;
  const PixelBox full = BoardBox(board, 1024, 768), small = BoardBox(board, 768, 576);
  EXPECT_EQ(full.x0, 320);
  EXPECT_EQ(full.y0, 256);
  EXPECT_EQ(full.x1, 832);
  EXPECT_EQ(full.y1, 768);
  EXPECT_EQ(small.x0, 240);
  EXPECT_EQ(small.y1, 576);
}
