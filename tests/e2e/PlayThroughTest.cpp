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
  WindowImage menuEnglish;
  ASSERT_NO_FATAL_FAILURE(StartToTheMainMenu(&menuEnglish));

  // The options: the music slider down to its first tick silences the music.
  auto menu = PanelsOf(menuEnglish);
  ASSERT_TRUE(game_->Click(OptionsButton(menu).box.CenterX(), OptionsButton(menu).box.CenterY()));
  WindowImage optionsEnglish;
  ASSERT_TRUE(Wait("options", ShowsOptions, &optionsEnglish)) << game_->Output();
  auto options = PanelsOf(optionsEnglish);
  int first = 0, last = 0;
  ASSERT_TRUE(SliderTicks(optionsEnglish, options[0], &first, &last));
  EXPECT_FALSE(SliderAtLowest(optionsEnglish, options[0])) << "the music starts muted";
  int64_t muted = 0;
  ASSERT_TRUE(MusicToLowest(options[0], &muted)) << "the music slider did not follow the press" << game_->Output();
  // The mixer's buffers still hold a little music at the mark.
  EXPECT_LT(MusicAfter(muted + DiskAudio::FramesOf(500)), kSilent) << "music after its volume went to 0";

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
  ASSERT_TRUE(Wait("options-french", [&](const WindowImage& i) { return ShowsOptions(i) && AsLitAs(i, optionsEnglish); },
                   &optionsFrench))
      << game_->Output();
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
  ASSERT_NO_FATAL_FAILURE(StartANewStory(menuImage, "Ada"));
  WindowImage boardImage;
  ASSERT_NO_FATAL_FAILURE(PlayTheScene(scene, std::string(ORVANE_DEMO_FOLDER) + "/strings/en.txt", &boardImage));

  ASSERT_TRUE(game_->RequestClose());
  int code = -1;
  ASSERT_TRUE(game_->WaitForExit(kEndMs, &code)) << "no end after the close request" << game_->Output();
  EXPECT_EQ(code, 0) << game_->Output();
}
