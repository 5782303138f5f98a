// The game played from start to quit as a person plays it: the real murloft on the test's own X
// server, driven by XTest pointer and key events on its window and judged by screenshots of it,
// by the sound it mixed (recorded by SDL's disk driver) and by the files it kept under the run's
// own data home. The dialog's pages are told apart by the panels they show; a second start finds
// what the first one chose.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "ScenePlay.h"

TEST_F(PlayThrough, FirstStartSetsTheOptionsAndQuitsThenASecondStartFindsThem) {
  std::string why;
  ASSERT_TRUE(game_->Start(true, &why)) << why << game_->Output();
  // On a screen lower than the game's window the window shrinks to fit it.
  int width = 0, height = 0;
  ASSERT_TRUE(game_->Size(&width, &height));
  if (const char* expected = std::getenv("ORVANE_PLAY_WINDOW")) {
    EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), expected);
  }
  WindowImage image;
  ASSERT_TRUE(Wait("intro", ShowsPicture, &image)) << "no intro picture" << game_->Output();
  WindowImage menuEnglish;
  ASSERT_TRUE(Wait("main-menu", ShowsMainMenu, &menuEnglish)) << game_->Output();
  EXPECT_GT(SecondAfter(game_->Audio().Frames()), kHeard) << "no music in the main menu";

  // The options: the music slider down to its first tick silences the music.
  auto menu = PanelsOf(menuEnglish);
  ASSERT_TRUE(game_->Click(OptionsButton(menu).box.CenterX(), OptionsButton(menu).box.CenterY()));
  WindowImage optionsEnglish;
  ASSERT_TRUE(Wait("options", ShowsOptions, &optionsEnglish)) << game_->Output();
  auto options = PanelsOf(optionsEnglish);
  int first = 0, last = 0;
  ASSERT_TRUE(SliderTicks(optionsEnglish, options[0], &first, &last));
  // Well left of the first tick, on the row's label: the slider's lowest value.
  const int lowest = options[0].box.x0 + options[0].box.Width() / 8;
  ASSERT_TRUE(game_->PressUntilChanged(lowest, options[0].box.CenterY(), optionsEnglish, options[0].box, kScreenMs))
      << "the music slider did not follow the press" << game_->Output();
  const int64_t muted = game_->Audio().Frames();
  // The mixer's buffers still hold a little music at the mark.
  EXPECT_LT(SecondAfter(muted + DiskAudio::FramesOf(500)), kSilent) << "music after its volume went to 0";

  // The language page, with the click heard over the muted music; French chosen.
  const int64_t clicked = game_->Audio().Frames();
  ASSERT_TRUE(game_->Click(options[kLanguageButton].box.CenterX(), options[kLanguageButton].box.CenterY()));
  WindowImage languages;
  ASSERT_TRUE(Wait("languages", ShowsLanguages, &languages)) << game_->Output();
  EXPECT_GT(LoudestAfter(clicked), kHeard) << "no click heard";
  auto flags = PanelsOf(languages);
  const Panel& other = Lit(flags[0]) ? flags[1] : flags[0];
  ASSERT_TRUE(game_->Click(other.box.CenterX(), other.box.CenterY()));
  WindowImage optionsFrench;
  ASSERT_TRUE(Wait("options-french", ShowsOptions, &optionsFrench)) << game_->Output();
  auto french = PanelsOf(optionsFrench);
  EXPECT_GT(optionsFrench.ChangedShare(optionsEnglish, french[kLanguageButton].box.x0, french[kLanguageButton].box.y0, french[kLanguageButton].box.x1,
                                       french[kLanguageButton].box.y1),
            0.01)
      << "the options still in the first language";

  // Closed: the main menu in French.
  PixelBox close;
  ASSERT_TRUE(NavigationButton(optionsFrench, &close));
  ASSERT_TRUE(game_->Click(close.CenterX(), close.CenterY()));
  WindowImage menuFrench;
  ASSERT_TRUE(Wait("main-menu-french", ShowsMainMenu, &menuFrench)) << game_->Output();
  menu = PanelsOf(menuFrench);
  EXPECT_GT(menuFrench.ChangedShare(menuEnglish, menu[0].box.x0, menu[0].box.y0, menu[0].box.x1, menu[0].box.y1), 0.01);
  ASSERT_NO_FATAL_FAILURE(QuitThroughTheMenu(menuFrench));

  struct stat file;
  ASSERT_EQ(stat(OptionsFile().c_str(), &file), 0) << "no options file under the data home";
  EXPECT_EQ(file.st_size, kOptionsFileSize);

  // The second start: French and no music.
  ASSERT_TRUE(game_->Start(true, &why)) << why << game_->Output();
  WindowImage again;
  // The backdrop moves under the dialog: wait for a picture of the whole menu, as the first start
  // left it.
  ASSERT_TRUE(WaitForSame("main-menu-again", ShowsMainMenu, menuFrench, &again))
      << "the main menu looks other than the first start left it" << game_->Output();
  EXPECT_LT(SecondAfter(game_->Audio().Frames()), kSilent) << "music at a volume of 0";
  menu = PanelsOf(again);
  ASSERT_TRUE(game_->Click(OptionsButton(menu).box.CenterX(), OptionsButton(menu).box.CenterY()));
  WindowImage optionsAgain;
  ASSERT_TRUE(WaitForSame("options-again", ShowsOptions, optionsFrench, &optionsAgain))
      << "the options other than they were set" << game_->Output();
  ASSERT_TRUE(NavigationButton(optionsAgain, &close));
  ASSERT_TRUE(game_->Click(close.CenterX(), close.CenterY()));
  ASSERT_TRUE(Wait("main-menu-closing", ShowsMainMenu, &again)) << game_->Output();
  ASSERT_NO_FATAL_FAILURE(QuitThroughTheMenu(again));
}

TEST_F(PlayThrough, ANameTypedIntoTheEntryIsKeptForItsProfile) {
  std::string why;
  ASSERT_TRUE(game_->Start(true, &why)) << why << game_->Output();
  WindowImage image;
  ASSERT_TRUE(Wait("main-menu", ShowsMainMenu, &image)) << game_->Output();
  auto menu = PanelsOf(image);
  ASSERT_TRUE(game_->Click(PlayButton(menu).box.CenterX(), PlayButton(menu).box.CenterY()));
  WindowImage entry;
  ASSERT_TRUE(Wait("name-entry", ShowsNameEntry, &entry)) << "no name asked on the first play" << game_->Output();
  const PixelBox line = PanelsOf(entry)[1].box;
  ASSERT_TRUE(game_->TypeInto("Ada", line, kScreenMs)) << "a typed letter did not show" << game_->Output();
  WindowImage typed;
  ASSERT_TRUE(game_->Capture(&typed));
  // Backspace takes the last letter off, a letter typed again puts it back as it was.
  ASSERT_TRUE(game_->Key("BackSpace"));
  WindowImage erased;
  ASSERT_TRUE(game_->WaitForChange("erased", typed, line, 0.0, kScreenMs, &erased)) << game_->Output();
  ASSERT_TRUE(game_->TypeInto("a", line, kScreenMs)) << game_->Output();
  WindowImage again;
  ASSERT_TRUE(WaitForSame("retyped", [](const WindowImage&) { return true; }, typed, &again))
      << "the entry differs from the name typed first" << game_->Output();
  ASSERT_TRUE(game_->Key("Return"));

  // The story starts from the chapter's virgin profile.
  WindowImage started;
  EXPECT_TRUE(Wait("story", [](const WindowImage& i) { return !ShowsNameEntry(i) && !ShowsMainMenu(i); }, &started))
      << "the story did not start" << game_->Output();
  ASSERT_TRUE(game_->RequestClose());
  int code = -1;
  ASSERT_TRUE(game_->WaitForExit(kEndMs, &code)) << "no end after the close request" << game_->Output();
  EXPECT_EQ(code, 0) << game_->Output();

  // The name is kept among the options (UTF-16), and the first slot's profile is written.
  const std::string options = Contents(OptionsFile());
  EXPECT_NE(options.find(std::string("A\0d\0a\0\0\0", 8)), std::string::npos) << "no name Ada in the options: " << [&] {
    std::string narrow;  // the file's UTF-16 letters, for the failure's reader
    for (size_t i = 0; i + 1 < options.size(); i += 2)
      narrow += (options[i] >= 32 && options[i] < 127 && options[i + 1] == 0) ? options[i] : '.';
    return narrow;
  }();
  struct stat file;
  EXPECT_EQ(stat((SaveFolder() + "Murloft.v2.5.profile_full_0.sav").c_str(), &file), 0) << "no profile for the slot";
}

TEST_F(ScenePlay, ANewStoryIsPlayedThroughItsSceneSearchByThenTheQuizToTheMatchThreeBoard) {
  SceneDescription scene;
  std::string why;
  ASSERT_TRUE(ReadSceneDescription(std::string(ORVANE_DEMO_FOLDER) + "/levels/level_0.txt", &scene, &why)) << why;
  ASSERT_FALSE(scene.searches.empty());
  ASSERT_FALSE(scene.searches[0].layers.empty());
  ASSERT_TRUE(game_->Start(true, &why)) << why << game_->Output();
  WindowImage menuImage;
  ASSERT_TRUE(Wait("main-menu", ShowsMainMenu, &menuImage)) << game_->Output();
  auto menu = PanelsOf(menuImage);
  ASSERT_TRUE(game_->Click(PlayButton(menu).box.CenterX(), PlayButton(menu).box.CenterY()));
  WindowImage entry;
  ASSERT_TRUE(Wait("name-entry", ShowsNameEntry, &entry)) << game_->Output();
  ASSERT_TRUE(game_->TypeInto("Ada", PanelsOf(entry)[1].box, kScreenMs)) << game_->Output();
  ASSERT_TRUE(game_->Key("Return"));

  // The story's first text and the scene's tutorial, a page at a time, then the room.
  WindowImage room;
  ASSERT_TRUE(PassTextPages(&room)) << "the room did not show" << game_->Output();
  int width = 0, height = 0;
  ASSERT_TRUE(game_->Size(&width, &height));
  // The scene's music, then the music off through the pause menu's options, so that the scene's
  // sounds stand out of silence; the room again on resume.
  EXPECT_GT(SecondAfter(game_->Audio().Frames()), kHeard) << "no music in the scene";
  const PixelBox pause = PauseButton(width, height);
  ASSERT_TRUE(game_->Click(pause.CenterX(), pause.CenterY()));
  WindowImage paused;
  ASSERT_TRUE(Wait("pause-menu", ShowsPauseMenu, &paused)) << "no pause menu" << game_->Output();
  ASSERT_NO_FATAL_FAILURE(MuteTheMusicInPlay(&paused));
  const Panel resume = PanelsOf(paused).front();
  ASSERT_TRUE(game_->Click(resume.box.CenterX(), resume.box.CenterY()));
  ASSERT_TRUE(PassTextPages(&room)) << "the room did not come back on resume" << game_->Output();

  // The first wanted part of the first search, clicked where the chapter places it: it leaves the
  // room with its found sound.
  const ScenePart& wanted = scene.layers[size_t(scene.searches[0].layers[0])];
  const PixelBox part = RoomBox(wanted, width, height);
  const int64_t clicked = game_->Audio().Frames();
  ASSERT_TRUE(game_->Click(part.CenterX(), part.CenterY()));
  WindowImage found;
  EXPECT_TRUE(game_->WaitForChange("found", room, part, 0.2, kScreenMs, &found))
      << "the clicked part stayed in the room" << game_->Output();
  EXPECT_GT(LoudestAfter(clicked), kHeard) << "no found sound";
  const PixelBox bar{0, height * (kVirtualHeight - kToolbarHeight) / kVirtualHeight, width, height};
  WindowImage listed;
  EXPECT_TRUE(game_->WaitForChange("found-listed", room, bar, 0.005, kScreenMs, &listed))
      << "the toolbar's list did not change" << game_->Output();

  // Misses in a row, as fast as the over-click rule counts them, where no part lies: the game
  // stops for a moment behind its red penalty screen, then the room comes back.
  const PixelBox empty = RoomBox(ScenePart{0, "", 0, 400, 400}, width, height);
  for (int i = 0; i < kOverClicks; ++i) ASSERT_TRUE(game_->Click(empty.CenterX(), empty.CenterY()));
  WindowImage penalty;
  EXPECT_TRUE(Wait("penalty", ShowsPenalty, &penalty)) << "no penalty for the misses" << game_->Output();
  ASSERT_TRUE(Wait("room-after-penalty", [](const WindowImage& i) { return ShowsRoom(i) && !ShowsPenalty(i); },
                   &room))
      << game_->Output();

  // The rest of the first search's parts: the search ends with its text and the next one's.
  for (size_t k = 1; k < scene.searches[0].layers.size(); ++k) {
    const PixelBox next = RoomBox(scene.layers[size_t(scene.searches[0].layers[k])], width, height);
    WindowImage before;
    ASSERT_TRUE(game_->Capture(&before));
    ASSERT_TRUE(game_->Click(next.CenterX(), next.CenterY()));
    EXPECT_TRUE(game_->WaitForChange("found-" + std::to_string(k), before, next, 0.2, kScreenMs, &found))
        << "part " << k << " of the first search stayed in the room" << game_->Output();
  }
  // The last part fades out of the room before the search's text comes over it.
  WindowImage searchText;
  EXPECT_TRUE(Wait("search-text", [](const WindowImage& i) {
    PixelBox arrow;
    return PageButton(i, &arrow);
  }, &searchText))
      << "no text after the first search" << game_->Output();
  WindowImage secondSearch;
  int pages = 0;
  ASSERT_TRUE(PassTextPages(&secondSearch, &pages)) << "the room did not come back for the next search" << game_->Output();
  EXPECT_GE(pages, 1) << "no text between the searches";
  EXPECT_GT(secondSearch.ChangedShare(room, bar.x0, bar.y0, bar.x1, bar.y1), 0.05)
      << "the toolbar shows the same for the next search" << game_->Output();
  // The silhouettes: the taller toolbar shows the parts' pictures where the room was.
  const PixelBox pictures{0, height * (kVirtualHeight - kPictureToolbarHeight) / kVirtualHeight, width, bar.y0};
  EXPECT_GT(secondSearch.ChangedShare(room, pictures.x0, pictures.y0, pictures.x1, pictures.y1), 0.3)
      << "no pictures in the toolbar" << game_->Output();
  ASSERT_NO_FATAL_FAILURE(TakeParts(scene, SearchLayers(scene, 1), kPictureToolbarHeight));
  // Its end text and the collection's start text, then the collection: each curiosity found
  // brings its text and shows in the panel that slides out of the menubar.
  ASSERT_TRUE(PassTextPages(&room, &pages)) << game_->Output();
  EXPECT_GE(pages, 1) << "no text after the silhouettes";
  const PixelBox panel = VirtualBox(0, kPanelY0, kPanelSlide + kTabX1, kPanelY1, width, height);
  ASSERT_NO_FATAL_FAILURE(TakeParts(scene, SearchLayers(scene, 2), kToolbarHeight));
  WindowImage bonus;
  ASSERT_TRUE(PassTextPages(&bonus, &pages)) << game_->Output();
  EXPECT_GE(pages, 2) << "no texts for the curiosities and the collection's end";
  EXPECT_GT(bonus.ChangedShare(room, panel.x0, panel.y0, panel.x1, panel.y1), 0.2)
      << "the panel did not slide out with the curiosities" << game_->Output();

  // The panel's tab slides it back under the menubar, with its sound.
  const PixelBox tab = PanelTab(true, width, height);
  int64_t clicked2 = game_->Audio().Frames();
  ASSERT_TRUE(game_->Click(tab.CenterX(), tab.CenterY()));
  WindowImage closed;
  EXPECT_TRUE(game_->WaitForChange("panel-closed", bonus, panel, 0.2, kScreenMs, &closed))
      << "the tab did not close the panel" << game_->Output();
  EXPECT_GT(LoudestAfter(clicked2), kHeard) << "no sound of the sliding panel";

  // The hint, once its dial is full: a halo over a bonus object, with its sound; the dial empties.
  WindowImage full;
  ASSERT_TRUE(Wait("hint-dial-full", HintDialFull, &full)) << "the hint dial did not fill" << game_->Output();
  const PixelBox dial = HintDial(width, height);
  clicked2 = game_->Audio().Frames();
  ASSERT_TRUE(game_->Click(dial.CenterX(), dial.CenterY()));
  WindowImage hinted;
  ASSERT_TRUE(Wait("hint", [&](const WindowImage& i) {
    if (HintDialFull(i)) return false;
    for (int layer : SearchLayers(scene, 3)) {
      const PixelBox around = RoomBox(scene.layers[size_t(layer)], width, height);
      if (i.ChangedShare(full, around.x0, around.y0, around.x1, around.y1) > 0.3) return true;
    }
    return false;
  }, &hinted))
      << "no hint over a bonus object" << game_->Output();
  EXPECT_GT(LoudestAfter(clicked2), kHeard) << "no hint sound";
  ASSERT_NO_FATAL_FAILURE(TakeParts(scene, SearchLayers(scene, 3), kToolbarHeight));

  // The quiz: a wrong answer says so and asks again; the right one ends the scene.
  std::vector<std::string> texts;
  for (int id : QuizAnswerTexts(std::string(ORVANE_DEMO_FOLDER) + "/levels/level_0.txt"))
    texts.push_back(GameString(std::string(ORVANE_DEMO_FOLDER) + "/strings/en.txt", id));
  ASSERT_EQ(int(texts.size()), scene.answers);
  ASSERT_GE(scene.rightAnswer, 0);
  const std::vector<size_t> byLength = ByLength(texts);
  const size_t rightRank =
      size_t(std::find(byLength.begin(), byLength.end(), size_t(scene.rightAnswer)) - byLength.begin());
  WindowImage quiz;
  std::vector<PixelBox> answers;
  ASSERT_TRUE(WaitForQuiz("quiz", &quiz, &answers, texts.size())) << "no quiz after the bonus objects" << game_->Output();
  // On screen the answers stand in an order of their own: told apart by the widths of their texts.
  const size_t wrongRank = rightRank == 0 ? texts.size() - 1 : 0;
  ASSERT_NO_FATAL_FAILURE(Answer(quiz, answers[ByWidth(answers)[wrongRank]], "wrong"));
  int quizPages = 0;
  WindowImage again;
  EXPECT_TRUE(Wait("wrong-text", [](const WindowImage& i) {
    PixelBox arrow;
    return PageButton(i, &arrow) && !InkAtTop(i);
  }, &again))
      << "no text for the wrong answer" << game_->Output();
  ASSERT_TRUE(game_->Key("Return"));
  ASSERT_TRUE(WaitForQuiz("quiz-again", &quiz, &answers, texts.size())) << "the quiz did not come back" << game_->Output();
  ASSERT_NO_FATAL_FAILURE(Answer(quiz, answers[ByWidth(answers)[rightRank]], "right"));

  // The right answer's text, then the next level: the match-three board.
  BoardDescription board;
  ASSERT_TRUE(ReadBoardDescription(std::string(ORVANE_DEMO_FOLDER) + "/raw/level_1.txt", &board, &why)) << why;
  std::vector<int> kinds;
  for (; quizPages < kMostTextPages; ++quizPages) {
    WindowImage page;
    ASSERT_TRUE(WaitForStill("after-quiz", &page)) << game_->Output();
    PixelBox arrow;
    if (ShowsBoard(page, board, &kinds)) break;
    if (PageButton(page, &arrow)) {
      ASSERT_TRUE(game_->Key("Return"));
    }
    WindowImage next;
    game_->WaitForChange("after-quiz-page", page, PixelBox{0, 0, page.Width(), page.Height()}, 0.02, kPageMs, &next);
  }
  WindowImage boardImage;
  EXPECT_TRUE(Wait("board", [&](const WindowImage& i) { return ShowsBoard(i, board, &kinds); }, &boardImage))
      << "no match-three board after the quiz" << game_->Output();

  ASSERT_TRUE(game_->RequestClose());
  int code = -1;
  ASSERT_TRUE(game_->WaitForExit(kEndMs, &code)) << "no end after the close request" << game_->Output();
  EXPECT_EQ(code, 0) << game_->Output();
}
