// The whole chapter played in one run as a person plays it, then found again by a second start:
// the real murloft on the test's own X server, driven by XTest input on its window and judged by
// screenshots of it, by the sound it mixed and by the files it kept. The first start chooses
// French in the options, types a player's name and plays the story through its scene, part by
// part, and its four mini-games to the outro; then the credits scroll, and the game is quit
// through its menu. The second start shows the menu in French over the outro's scene with the
// music muted, and the player's profile, whose story is finished, offers to start it again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MiniGamesPlay.h"

class ChapterPlay : public MiniGamesPlay {
 protected:
  // From the main menu: the options' language page, the other language chosen (with the click
  // heard); options gets the options redrawn in it, menu the main menu after them.
  void ChooseTheOtherLanguage(const WindowImage& menuImage, WindowImage* options, WindowImage* menu) {
    auto panels = PanelsOf(menuImage);
    ASSERT_TRUE(game_->Click(OptionsButton(panels).box.CenterX(), OptionsButton(panels).box.CenterY()));
    WindowImage first;
    ASSERT_TRUE(Wait("options", ShowsOptions, &first)) << game_->Output();
    const Panel language = PanelsOf(first)[kLanguageButton];
    const int64_t clicked = game_->Audio().Frames();
    ASSERT_TRUE(game_->Click(language.box.CenterX(), language.box.CenterY()));
    WindowImage languages;
    ASSERT_TRUE(Wait("languages", ShowsLanguages, &languages)) << game_->Output();
    EXPECT_GT(LoudestAfter(clicked), kHeard) << "no click heard";
    auto flags = PanelsOf(languages);
    const Panel& other = Lit(flags[0]) ? flags[1] : flags[0];
    ASSERT_TRUE(game_->Click(other.box.CenterX(), other.box.CenterY()));
    ASSERT_TRUE(Wait("options-chosen", [&](const WindowImage& i) { return ShowsOptions(i) && AsLitAs(i, first); }, options))
        << game_->Output();
    EXPECT_GT(options->ChangedShare(first, language.box.x0, language.box.y0, language.box.x1, language.box.y1), 0.01)
        << "the options still in the first language";
    PixelBox close;
    ASSERT_TRUE(NavigationButton(*options, &close));
    ASSERT_TRUE(game_->Click(close.CenterX(), close.CenterY()));
    ASSERT_TRUE(Wait("main-menu-chosen", ShowsMainMenu, menu)) << game_->Output();
    const Panel play = PanelsOf(*menu)[0];
    EXPECT_GT(menu->ChangedShare(menuImage, play.box.x0, play.box.y0, play.box.x1, play.box.y1), 0.01)
        << "the menu still in the first language";
  }
};

TEST_F(ChapterPlay, TheChapterIsPlayedFromItsFirstStartToItsCreditsAndASecondStartFindsItFinished) {
  SceneDescription scene;
  std::string why;
  ASSERT_TRUE(ReadSceneDescription(std::string(ORVANE_DEMO_FOLDER) + "/levels/level_0.txt", &scene, &why)) << why;
  WindowImage menuEnglish;
  ASSERT_NO_FATAL_FAILURE(StartToTheMainMenu(&menuEnglish));
  int width = 0, height = 0;
  ASSERT_TRUE(game_->Size(&width, &height));
  WindowImage options, menu;
  ASSERT_NO_FATAL_FAILURE(ChooseTheOtherLanguage(menuEnglish, &options, &menu));
  Progress("French chosen");

  // A new story for a name typed into the entry; its scene, then its mini-games to the outro.
  ASSERT_NO_FATAL_FAILURE(StartANewStory(menu, "Ada"));
  WindowImage board;
  ASSERT_NO_FATAL_FAILURE(PlayTheScene(scene, std::string(ORVANE_DEMO_FOLDER) + "/strings/fr.txt", &board));
  Progress("the scene played");
  WindowImage menuAfter;
  ASSERT_NO_FATAL_FAILURE(PlayTheMiniGames(menu, &menuAfter));

  // The credits, from the options (the same as before but for the music, muted in the scene):
  // their text scrolls by itself beside the logos; their close leads back to the options.
  std::vector<PixelBox> buttons = MenuButtons(menuAfter);
  ASSERT_EQ(buttons.size(), 4u);
  ASSERT_TRUE(game_->Click(buttons[2].CenterX(), buttons[2].CenterY()));
  WindowImage optionsAfter;
  ASSERT_TRUE(WaitForSame("options-after-the-story", [](const WindowImage&) { return true; }, options, &optionsAfter, 1))
      << game_->Output();
  const Panel credits = PanelsOf(options)[kCreditsButton];
  ASSERT_TRUE(game_->Click(credits.box.CenterX(), credits.box.CenterY()));
  const PixelBox logos = CreditsLogos(width, height), text = CreditsText(width, height);
  WindowImage page;
  // The page fades in over the loading screen, itself a still, dimmed picture of the options: it
  // counts once its text lies on the plain clear colour and its logos have stopped brightening.
  ASSERT_TRUE(WaitForAreaChange("credits", optionsAfter, logos, 0.2, &page, kScreenMs, ShowsCredits))
      << "no credits page" << game_->Output();
  ASSERT_TRUE(ChangesWithin(page, text, kScreenMs, "credits-scrolled")) << "the credits stand still" << game_->Output();
  WindowImage scrolled;
  ASSERT_TRUE(game_->Capture(&scrolled));
  EXPECT_LT(scrolled.ChangedShare(page, logos.x0, logos.y0, logos.x1, logos.y1), 0.01) << "the logos moved";
  Progress("the credits");
  PixelBox close;
  ASSERT_TRUE(NavigationButton(scrolled, &close));
  ASSERT_TRUE(game_->Click(close.CenterX(), close.CenterY()));
  ASSERT_TRUE(WaitForSame("options-after-the-credits", [](const WindowImage&) { return true; }, options, &optionsAfter, 1))
      << game_->Output();
  ASSERT_TRUE(NavigationButton(optionsAfter, &close));
  ASSERT_TRUE(game_->Click(close.CenterX(), close.CenterY()));

  // Quit, and yes to the question.
  WindowImage menuAgain;
  ASSERT_TRUE(WaitForButtons("main-menu-after-the-credits", ShowsMenuButtons, &menuAgain, &buttons)) << game_->Output();
  ASSERT_TRUE(game_->Click(buttons.back().CenterX(), buttons.back().CenterY()));
  WindowImage question;
  ASSERT_TRUE(WaitForButtons("quit-question", ShowsQuestionButtons, &question, &buttons)) << game_->Output();
  ASSERT_TRUE(game_->Click(buttons[1].CenterX(), buttons[1].CenterY()));
  int code = -1;
  ASSERT_TRUE(game_->WaitForExit(kEndMs, &code)) << "no end after the quit" << game_->Output();
  EXPECT_EQ(code, 0) << game_->Output();
  struct stat file;
  ASSERT_EQ(stat(OptionsFile().c_str(), &file), 0) << "no options file under the data home";
  EXPECT_EQ(file.st_size, kOptionsFileSize);
  // The player's name is kept among the options (UTF-16).
  EXPECT_NE(Contents(OptionsFile()).find(std::string("A\0d\0a\0\0\0", 8)), std::string::npos) << "no name Ada in the options";
  EXPECT_EQ(stat((SaveFolder() + "Murloft.v2.5.profile_full_0.sav").c_str(), &file), 0) << "no profile for the slot";
  Progress("quit");

  // The second start: the menu in French over the outro's scene, the music muted.
  ASSERT_TRUE(game_->Start(true, &why)) << why << game_->Output();
  WindowImage again;
  ASSERT_TRUE(WaitForSame("main-menu-again", ShowsMenuButtons, menu, &again))
      << "the main menu looks other than the first start left it" << game_->Output();
  EXPECT_GT(again.ChangedShare(menu), 0.3) << "the intro's scene behind the menu after the story's end";
  EXPECT_LT(SecondAfter(game_->Audio().Frames()), kSilent) << "music at a volume of 0";
  // Play: the player's profile, with its play time, above the new ones; the finished story
  // offers to start again.
  buttons = MenuButtons(again);
  ASSERT_TRUE(game_->Click(buttons.front().CenterX(), buttons.front().CenterY()));
  WindowImage profiles;
  std::vector<PixelBox> rows;
  ASSERT_TRUE(WaitForProfiles(&profiles, &rows)) << "no profiles after Play" << game_->Output();
  EXPECT_EQ(LabelLines(profiles, rows.front()), 2) << "the player's profile shows no play time";
  EXPECT_EQ(LabelLines(profiles, rows.back()), 1) << "the last slot shows a profile";
  ASSERT_TRUE(game_->Click(rows.front().CenterX(), rows.front().CenterY()));
  ASSERT_TRUE(WaitForButtons("start-again-question", ShowsQuestionButtons, &question, &buttons))
      << "the finished story did not offer to start again" << game_->Output();
  Progress("the second start");
  ASSERT_TRUE(game_->RequestClose());
  ASSERT_TRUE(game_->WaitForExit(kEndMs, &code)) << "no end after the close request" << game_->Output();
  EXPECT_EQ(code, 0) << game_->Output();
}
