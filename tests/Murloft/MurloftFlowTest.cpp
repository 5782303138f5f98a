// The level flow through the states: a level asked and entered, a story continued or finished, a
// bonus replay that leaves the story's profile alone, and the tooltips' locks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DialogProbe.h"
#include "FlowWorldFixture.h"
#include "InterfaceProbe.h"
#include "PlayTimes.h"

namespace {

// The tests put the world straight into a starting point by setting its fields, then move it by
// whole frames or single calls. Results are read in three places: the world's own getters, the
// call log the fakes write, and the files in the test's folder.
class Flow : public FlowTest {
 protected:
  // Frames until the state is reached (or the frames run out): the states seen on the way.
  std::vector<ScreenState> RunTo(ScreenState state, int frames = 20) {
    // The state is tested before each frame, so a world already there runs no frame and gives an
    // empty list. Running out of frames is not reported: the caller has to check the state or
    // compare the list.
    std::vector<ScreenState> seen;
    for (int i = 0; i < frames && world.GetScreenState() != state; ++i) {
      Frame();
      // A state held for several frames is listed once, and one that comes back later is listed
      // again. The look is taken after the whole frame, so a state entered and left within one
      // frame does not show.
      if (seen.empty() || seen.back() != world.GetScreenState()) seen.push_back(world.GetScreenState());
    }
    return seen;
  }
};

}  // namespace

TEST_F(Flow, AnAskedLevelIsEnteredThroughTheLoadingStatesWithItsWaitingText) {
  LevelParam* param = levels[1]->GetLevelParam(0);
  param->waitingText = TextItem{7, 0, 0, 0};
  // A context of 9 has no tutorial to offer, so the level stays in play once it gets there instead
  // of going on to the tutorial state.
  levels[1]->context = 9;
  gs->gameMode = kGameModeStory;
  world.m_screenState = ScreenState::kMenu;
  ASSERT_EQ(world.SelectLevel(1), RESULT_OK);
  EXPECT_EQ(world.GetNextLevel(), 1);
  const std::vector<ScreenState> seen = RunTo(ScreenState::kWaiting);
  // The menu is missing from the list because the first frame already leaves it. Comparing the
  // whole list fixes the order as well as the states.
  EXPECT_EQ(seen, (std::vector<ScreenState>{ScreenState::kLevelLoading, ScreenState::kWaitingFadeIn, ScreenState::kWaitingEnter, ScreenState::kWaiting}));
  EXPECT_EQ(world.GetCurrentLevel(), 1);
  EXPECT_EQ(world.GetNextLevel(), kNoLevel);
  EXPECT_EQ(Probe(popups[1].get()).GetStringIndex(), 7) << "the start text in the waiting popup";
  // The text is used up by the entry: the popup now holds index 7 and the level holds none.
  EXPECT_EQ(levels[1]->GetWaitingTextIndex(), kNoText);
  EXPECT_TRUE(log.Has("Level1 LoadReleaseModel"));
  EXPECT_TRUE(log.Has("Level1 EnterMode 14"));
  EXPECT_TRUE(log.Has("World ResetCameraView"));
  EXPECT_EQ(FlowWorld::Events(), (std::vector<DWORD>{16, 17})) << "around the level's load";
  EXPECT_EQ(gs->profileSlots[0].inUse, 1) << "a story keeps its slot";
  // The test makes no save of its own, so the file can only come from entering the level in story
  // mode.
  EXPECT_TRUE(std::filesystem::exists(folder.File(SavedFile("profile_full_0.sav"))));

  // 999 closes the waiting text, and one frame is enough to carry the change out.
  world.pressed = 999;
  Frame();
  EXPECT_EQ(world.GetScreenState(), ScreenState::kLevelPlay);

  // A parameter of the same level: the level is left and entered again with it, no model load.
  log.calls.clear();
  // 5 stands for no button. With 999 left in place, each further frame would see the close button
  // pressed again.
  world.pressed = 5;
  ASSERT_EQ(world.SelectParam(1), RESULT_OK);
  // The level is left within the call itself, before any frame; the loading state follows only
  // with the next frame.
  EXPECT_TRUE(log.Has("Level1 OnLeaveParam"));
  Frame();
  EXPECT_EQ(world.GetScreenState(), ScreenState::kLevelLoading);
  RunTo(ScreenState::kLevelPlay, 6);
  EXPECT_EQ(world.GetScreenState(), ScreenState::kLevelPlay);
  EXPECT_EQ(levels[1]->GetCurrentParam(), 1u);
  // The asked parameter goes back to -1 once the level has taken it, so a later entry does not
  // apply it a second time.
  EXPECT_EQ(world.GetAskedParam(), -1);
  EXPECT_TRUE(log.Has("Level1 ResetParam"));
  EXPECT_TRUE(log.Has("Level1 EnterMode 14"));
  // The log was cleared before the parameter was asked, so this speaks of the second entry only.
  EXPECT_FALSE(log.Has("Level1 UnloadReleaseModel")) << "the models stay for a parameter";
}

TEST_F(Flow, SelectLevelRefusesIndicesOutsideTheListAndDisabledLevels) {
  EXPECT_EQ(world.SelectLevel(-1), RESULT_FAIL);
  // The world has two levels, 0 and 1, so 2 is the first index past the end.
  EXPECT_EQ(world.SelectLevel(2), RESULT_FAIL);
  levels[1]->SetEnabled(0);
  EXPECT_EQ(world.SelectLevel(1), RESULT_FAIL);
  // A refused call leaves no level asked; otherwise the next frames would start loading it.
  EXPECT_EQ(world.GetNextLevel(), kNoLevel);
  EXPECT_EQ(world.SelectLevel(0), RESULT_OK);
}

TEST_F(Flow, ContinuingAFinishedStoryPlaysItsEndToTheOutroDialog) {
  // A reference into the game state: the checks at the end read what the load and the end of the
  // story have written there, not the values set here.
  ProfileSlot& slot = gs->profileSlots[0];
  slot.inUse = 1;
  slot.storyFinished = 1;
  AddPlayTime(&slot.playTime, 9000.0f);
  ASSERT_EQ(world.SaveProfileSlot(0), RESULT_OK) << "no level is current: the story has none left";
  world.m_screenState = ScreenState::kMenu;
  ASSERT_EQ(world.ContinueGame(), RESULT_OK);
  EXPECT_EQ(gs->gameMode, kGameModeStory);
  // The continue only asks for the state; the first frame of the run enters it, which is why the
  // list below starts with it.
  EXPECT_EQ(world.m_pendingState, ScreenState::kStoryEnd);
  const std::vector<ScreenState> seen = RunTo(ScreenState::kOutro);
  EXPECT_EQ(seen, (std::vector<ScreenState>{ScreenState::kStoryEnd, ScreenState::kOutroSetUp, ScreenState::kOutroZoom, ScreenState::kOutroShift, ScreenState::kOutro}));
  EXPECT_EQ(slot.storyFinished, 1);
  EXPECT_EQ(slot.dateValid, 1) << "the end is dated";
  EXPECT_EQ(ComparePlayTimes(slot.bestTime, slot.playTime), 0) << "and its time is the best";
  // A minute takes 1800 ticks, as the profile test's 1805 ticks giving 1 minute and 5 ticks shows,
  // and 9000 is exactly five times that. The expected 4 means that the last full 1800 stay in the
  // ticks: a time right on the boundary is not carried over.
  EXPECT_EQ(slot.bestTime.minutes, 4);
  EXPECT_EQ(gs->gameMode, kGameModeNone) << "the outro scene ends the game";
}

TEST_F(Flow, AResumedLevelKeepsItsModeAndAStoryIsSavedOnEntry) {
  gs->profileSlots[0].inUse = 1;
  // The level is current only while the profile is written, and is cleared afterwards. The level
  // found after the continue can therefore come only from the file.
  world.m_currentLevel = 0;
  levels[0]->SetMode(3);
  ASSERT_EQ(world.SaveProfileSlot(0), RESULT_OK);
  world.m_currentLevel = kNoLevel;
  world.m_screenState = ScreenState::kMenu;
  ASSERT_EQ(world.ContinueGame(), RESULT_OK);
  EXPECT_EQ(world.GetCurrentLevel(), 0) << "the profile's level";
  // The level is both current and asked: the profile names it at once, but its models are loaded
  // and play begins only in the frames that follow.
  EXPECT_EQ(world.GetNextLevel(), 0);
  RunTo(ScreenState::kLevelPlay, 5);
  EXPECT_EQ(world.GetScreenState(), ScreenState::kLevelPlay);
  EXPECT_FALSE(log.Has("Level0 EnterMode 14")) << "the level goes on where it was";
  // A fresh entry would enter mode 14, as the first test shows. Mode 3 must survive, or a resumed
  // player would start the level over.
  EXPECT_EQ(levels[0]->GetMode(), 3u);
  EXPECT_TRUE(log.Has("Level0 LoadReleaseModel"));
  EXPECT_EQ(gs->gameMode, kGameModeStory);
  EXPECT_EQ(world.GetNextLevel(), kNoLevel);
}

TEST_F(Flow, ABonusReplayLeavesTheStorysFileAndSlotAsTheyWere) {
  WriteVirginProfile();
  ProfileSlot& slot = gs->profileSlots[0];
  slot.inUse = 1;
  AddPlayTime(&slot.playTime, 4000.0f);
  AddPlayTime(&slot.levelTimes[1], 100.0f);
  slot.tutorialFlags[4] = 1;
  gs->gameMode = kGameModeStory;
  world.m_currentLevel = 1;
  ASSERT_EQ(world.SaveProfileSlot(0), RESULT_OK);
  // The file's bytes are the measure for the rest of the test. The check that they are not empty
  // keeps the later comparisons from matching one missing file with another.
  const std::string file = folder.Read(SavedFile("profile_full_0.sav"));
  ASSERT_FALSE(file.empty());
  // A copy, unlike the reference above: the replay overwrites the slot itself, so the story's
  // values have to be held apart from it.
  const ProfileSlot kept = slot;
  // The level time is copied on its own, so that its check does not depend on what a copy of the
  // slot does with the level times.
  const PlayTime keptLevelTime = slot.levelTimes[1];

  world.m_screenState = ScreenState::kMenu;
  ASSERT_EQ(world.StartGameAtLevel(0), RESULT_OK);
  EXPECT_EQ(gs->gameMode, kGameModeBonusReplay);
  EXPECT_TRUE(IsNoPlayTime(slot.playTime)) << "the replay plays on the virgin profile's times";
  RunTo(ScreenState::kLevelPlay, 6);
  ASSERT_EQ(world.GetScreenState(), ScreenState::kLevelPlay);
  // Thirty more frames of play follow, so that a save made some frames after the entry would be
  // noticed too.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(folder.Read(SavedFile("profile_full_0.sav")), file) << "entering the level saves nothing";

  world.ReturnToMainMenu();
  // The current level is dropped by the call itself, before any frame; the menu state is reached
  // in the frames below.
  EXPECT_EQ(world.GetCurrentLevel(), kNoLevel);
  RunTo(ScreenState::kMenu, 6);
  EXPECT_EQ(world.GetScreenState(), ScreenState::kMenu);
  EXPECT_EQ(gs->gameMode, kGameModeNone);
  EXPECT_EQ(folder.Read(SavedFile("profile_full_0.sav")), file);
  EXPECT_EQ(slot.inUse, 1);
  EXPECT_EQ(ComparePlayTimes(slot.playTime, kept.playTime), 0) << "the story's record is back";
  EXPECT_EQ(ComparePlayTimes(slot.levelTimes[1], keptLevelTime), 0);
  EXPECT_EQ(slot.tutorialFlags[4], 1);
}

TEST_F(Flow, LocksCloseOpenPanelsAndUnlocksAlwaysMarkTheTooltipsBusy) {
  FakeTooltip& t = *tooltips[0];
  t.SetState(kTooltipClosed);
  world.LockTooltip(0);
  // Three cases are told apart: locking a closed panel leaves the busy word at 0, unlocking sets
  // it whatever the panel's state, and locking an open panel sets it and starts closing the panel.
  EXPECT_EQ(world.GetTooltipsBusy(), 0) << "a closed panel is only locked";
  EXPECT_EQ(t.IsLocked(), 1);
  t.SetState(kTooltipOpen);
  world.UnlockTooltip(0);
  EXPECT_EQ(world.GetTooltipsBusy(), kTooltipLockBusy) << "set even for an open panel";
  EXPECT_EQ(t.GetState(), kTooltipOpen);
  EXPECT_EQ(t.IsLocked(), 0);
  // Cleared by hand, or the busy word left by the unlock would hide whether the lock sets it.
  world.m_tooltipsBusy = 0;
  world.LockTooltip(0);
  EXPECT_EQ(world.GetTooltipsBusy(), kTooltipLockBusy);
  EXPECT_EQ(t.GetState(), kTooltipClosing);
  // No expectation follows: for index 9 the test asks only that both calls return.
  world.LockTooltip(9);
  world.UnlockTooltip(9);
}

TEST_F(Flow, FinishingAStoryDatesAndSavesItOnlyInStoryMode) {
  gs->gameMode = kGameModeBonusReplay;
  // The calls that must not finish the story come first. Once storyFinished is 1, the later checks
  // could no longer show that a call had left it alone.
  world.FinishGame(0);
  EXPECT_EQ(gs->profileSlots[0].storyFinished, 0);
  // The end state is asked in a bonus replay as well; only the marking of the slot depends on the
  // mode.
  EXPECT_EQ(world.m_pendingState, ScreenState::kStoryEnd);
  gs->gameMode = kGameModeStory;
  world.FinishGame(1);
  EXPECT_EQ(gs->profileSlots[0].storyFinished, 0) << "an aborted story is not finished";
  world.FinishGame(0);
  EXPECT_EQ(gs->profileSlots[0].storyFinished, 1);
  EXPECT_EQ(gs->profileSlots[0].dateValid, 1);
  EXPECT_TRUE(std::filesystem::exists(folder.File(SavedFile("profile_full_0.sav"))));
}

TEST_F(Flow, AStoryErasedDuringABonusReplayStaysErased) {
  WriteVirginProfile();
  ProfileSlot& slot = gs->profileSlots[0];
  slot.inUse = 1;
  gs->gameMode = kGameModeStory;
  ASSERT_EQ(world.StartGameAtLevel(0), RESULT_OK);
  world.EraseProfileSlot(0, 0);
  // Ending a replay gives the slot the story's record back, as the replay test above shows. After
  // an erase there must be nothing to give back, or this call would bring the erased story to life
  // again.
  world.SetGameMode(kGameModeNone);
  EXPECT_EQ(slot.inUse, 0);
}

TEST_F(Flow, AProfileSavedWhileAParamIsAskedComesBackWithIt) {
  gs->profileSlots[0].inUse = 1;
  world.m_currentLevel = 1;
  // The parameter is only asked, not yet entered, when the profile is saved. Without it in the
  // file, a game left at that moment would resume with the old one.
  world.m_askedParam = 1;
  ASSERT_EQ(world.SaveProfileSlot(0), RESULT_OK);
  world.m_currentLevel = kNoLevel;
  world.m_askedParam = -1;
  ASSERT_EQ(world.OnLoadProfile(0, true), RESULT_OK);
  EXPECT_EQ(world.GetCurrentLevel(), 1);
  EXPECT_EQ(world.GetAskedParam(), 1);

  // The valid parameters are 0 and 1, so 2 is one past the last. The save takes it without
  // complaint; it is the load that checks the range.
  world.m_askedParam = 2;
  ASSERT_EQ(world.SaveProfileSlot(0), RESULT_OK);
  EXPECT_EQ(world.OnLoadProfile(0, true), RESULT_FAIL) << "the level has two params";
}

TEST_F(Flow, ASavedGameThatCannotBeReadIsNamedToThePlayer) {
  gs->profileSlots[0].inUse = 1;
  world.m_currentLevel = 0;
  ASSERT_EQ(world.SaveProfileSlot(0), RESULT_OK);
  const std::string saved = folder.Read(SavedFile("profile_full_0.sav"));
  // Its world part is cut short.
  folder.Write(SavedFile("profile_full_0.sav"), saved.substr(0, saved.size() - 5));
  world.m_currentLevel = kNoLevel;
  world.m_screenState = ScreenState::kMenu;
  log.calls.clear();
  EXPECT_EQ(world.ContinueGame(), RESULT_FAIL);
  // The whole log is compared, so nothing but the message dialog may have been called: no level
  // was left, loaded or entered.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"Dialog BuildDialog 28"}));
  EXPECT_EQ(std::u16string(Probe(dialog.get()).GetUnreadFile()), u"Murloft.v2.5.profile_full_0.sav");
  EXPECT_EQ(gs->profileSlots[0].inUse, 0) << "the slot is not started";
  EXPECT_EQ(world.GetNextLevel(), kNoLevel);
}

TEST_F(Flow, ANewStoryThatCannotStartNamesTheFileThatKeepsIt) {
  // The cases share one world and run in this order, each on top of what the one before left. The
  // first has to stay first, because it needs a folder without a virgin profile.
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::u16string file;
  } cases[] = {
      {"no virgin profile", [] {}, u"_profile.full.raw"},
      {"a level whose totals changed",
       [this] {
         WriteVirginProfile();
         // Raised after the profile was written, so the totals in the file no longer match the
         // game's.
         gs->layerCount += 1;
       },
       u"_profile.full.raw"},
      {"a first level that is not enabled",
       [this] {
         // Written again with the raised count, so this profile fits and the refusal comes from
         // the disabled level alone.
         WriteVirginProfile();
         levels[0]->SetEnabled(0);
       },
       u"_level_0.raw"},
      {"no level at all",
       [this] {
         world.DetachScreens();
         world.SetScreens({}, {tooltips[0].get()});
         // Written once the level list is empty, so the profile agrees with it and the missing
         // level is what stops the start.
         WriteVirginProfile();
       },
       u"_construct.raw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    // Cleared after the setup, whose own calls would otherwise break the exact comparison below.
    log.calls.clear();
    EXPECT_EQ(world.StartNewGame(), RESULT_FAIL);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Dialog BuildDialog 27"}));
    EXPECT_EQ(std::u16string(Probe(dialog.get()).GetUnreadFile()), c.file);
    EXPECT_EQ(world.GetNextLevel(), kNoLevel);
  }
}
