// The screen-state machine frame by frame: the popup, solved, penalty and tutorial states' steps,
// deferred and immediate changes, the pause on a lost focus, the end of the story's dialog, the
// deferred level switch, the tutorial offered in play, and the opening of web pages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FlowWorldFixture.h"
#include "ShellRecorder.h"
#include "WorldMessage.h"
#include "shell/Shell.h"
#include "win32/Win32Messages.h"

namespace {

class States : public FlowTest {};

// Stands for no button: the buttons pressed in these tests are 995 and 997 to 999.
constexpr INT kNone = 5;

}  // namespace

TEST_F(States, ThePopupAndDialogStatesFollowTheirButtonTheFadeAndTheBusyWords) {
  // One row is one Update with one button. The text's pages are divided by '#': with "One#Two"
  // button 997 turns to the second page and nothing is pending, while with "One" it passes the
  // last page and leaves the state. A fade holds back the waiting text but not the in-game text.
  struct Case {
    const char* what;
    ScreenState state;
    const WCHAR* text;  // shown in the state's popup; null: none
    bool crossFade;
    INT pressed;
    ScreenState pending;     // after the Update
    const char* shown;       // the ShowButtons flags: previous, next, c, d
  } cases[] = {
      {"in-game text, no button", ScreenState::kInGameText, u"One", false, kNone, kNoPendingState, "0100"},
      {"in-game text closed", ScreenState::kInGameText, u"One", false, 999, ScreenState::kLevelPlay, "0100"},
      {"in-game text closed during a fade", ScreenState::kInGameText, u"One", true, 999, ScreenState::kLevelPlay, "0100"},
      {"in-game text, next page", ScreenState::kInGameText, u"One#Two", false, 997, kNoPendingState, "0100"},
      {"waiting text closed", ScreenState::kWaiting, u"One", false, 998, ScreenState::kLevelPlay, "0100"},
      {"waiting text closed during a fade waits", ScreenState::kWaiting, u"One", true, 999, kNoPendingState, "0100"},
      {"objective read to its end", ScreenState::kObjective, u"One", false, 997, ScreenState::kLevelPlay, "0100"},
      {"end text closed", ScreenState::kEndText, u"One", false, 999, ScreenState::kOutroZoom, "0100"},
      {"solved dialog, its button", ScreenState::kSolvedDialog, nullptr, false, 997, ScreenState::kLevelPlay, "0100"},
      {"solved dialog, another button", ScreenState::kSolvedDialog, nullptr, false, 999, kNoPendingState, "0100"},
  };
  CScreenshot screenshot(wd);
  for (const Case& c : cases) {
    world.m_screenState = c.state;
    world.m_pendingState = kNoPendingState;
    // Both busy words start at 3, so that a change can be seen to clear them.
    world.m_levelBusy = 3;
    world.m_tooltipsBusy = 3;
    // The waiting and the objective states have popups of their own; the others use the in-game
    // one, which is cleared too for the solved dialog that shows no text.
    CPopupText* popup = c.state == ScreenState::kWaiting ? popups[1].get() : c.state == ScreenState::kObjective ? popups[0].get() : InGame();
    popup->Clear();
    if (c.text) Show(popup, c.text);
    world.SetScreenshot(c.crossFade ? &screenshot : nullptr);
    // An alpha above zero on the world's screenshot is what counts as a fade still running.
    screenshot.SetAlpha(c.crossFade ? 0.5f : 0.0f);
    world.pressed = c.pressed;
    log.calls.clear();
    world.Update();
    EXPECT_EQ(world.m_pendingState, c.pending) << c.what;
    // The Update only sets the pending state. The current one changes in the Draw below, so the
    // frame still shows the state it was updated for.
    EXPECT_EQ(world.GetScreenState(), c.state) << c.what << ": a deferred change waits for the drawing";
    EXPECT_EQ(dialog->shown, c.shown) << c.what;
    if (c.pending != kNoPendingState) {
      EXPECT_EQ(world.m_levelBusy, 0) << c.what << ": a change clears both busy words";
      EXPECT_EQ(world.m_tooltipsBusy, 0) << c.what;
      Draw();
      EXPECT_EQ(world.GetScreenState(), c.pending) << c.what;
      EXPECT_EQ(world.GetPreviousState(), c.state) << c.what;
      EXPECT_EQ(world.m_pendingState, kNoPendingState) << c.what;
    }
    // Only the solved dialog's own button 997 sounds; 999 neither sounds nor leaves the state.
    if (c.state == ScreenState::kSolvedDialog) EXPECT_EQ(log.Has("Dialog ReplaySound"), c.pending != kNoPendingState) << c.what;
  }
  // The screenshot is a local of this test and the world holds a pointer to it, so it is detached
  // before it goes out of scope.
  world.SetScreenshot(nullptr);
}

TEST_F(States, APreviousPageLightsThePreviousButtonOfThePopupStates) {
  Show(InGame(), u"One#Two");
  world.pressed = 997;
  world.m_screenState = ScreenState::kInGameText;
  world.Update();
  world.pressed = kNone;
  // A second update is needed: the flags of the first one are still those of page one, as the
  // table's "next page" row shows with "0100". The button is let go before it, or the page after
  // the last would close the popup.
  world.Update();
  EXPECT_EQ(dialog->shown, "1100") << "the second page has one before it";
}

TEST_F(States, ThePenaltyCountsDownThenPlayGoesOnWithANewSeries) {
  world.m_screenState = ScreenState::kPenalty;
  // 1.5 outlasts one update but not two. The second would take it below zero, and the check for
  // exactly 0 shows that it is held there.
  world.m_penaltyRemaining = 1.5f;
  world.m_missCount = 2;
  world.Update();
  EXPECT_EQ(world.m_pendingState, kNoPendingState);
  world.Update();
  EXPECT_EQ(world.m_pendingState, ScreenState::kLevelPlay);
  // The new series starts at one miss, not at none.
  EXPECT_EQ(world.m_missCount, 1);
  EXPECT_EQ(world.m_penaltyRemaining, 0.0f);
  EXPECT_FLOAT_EQ(world.m_overClickTimer, 60.0f) << "the series window is full";
}

TEST_F(States, TheTutorialEndsOnCloseOrAtItsLastPageAndMarksItsContextSeen) {
  world.m_currentLevel = 0;
  FakeLevel& level = *levels[0];
  // The context is also the index of the slot's tutorial flag, so ending this tutorial has to set
  // flag 3.
  level.context = 3;
  // The first two shown flags follow the level's previous and next pages and the last two stay
  // lit: a next page alone gives "0111". 997 ends the tutorial only without a next page, 995 only
  // without a previous one, and 999 in either case.
  struct Case {
    const char* what;
    bool previous, next;
    INT pressed;
    bool ended;
    const char* shown;
  } cases[] = {
      {"no button", false, true, kNone, false, "0111"},
      {"a further page", false, true, 997, false, "0111"},
      {"past the last page", false, false, 997, true, "0011"},
      {"back before the first", false, false, 995, true, "0011"},
      {"back to a page", true, false, 995, false, "1011"},
      {"closed", true, true, 999, true, "1111"},
  };
  for (const Case& c : cases) {
    world.m_screenState = ScreenState::kTutorial;
    world.m_pendingState = kNoPendingState;
    // Cleared for each row, since a flag set by an ended tutorial would make the next row's check
    // meaningless.
    gs->profileSlots[0].tutorialFlags[3] = 0;
    level.previousPage = c.previous;
    level.nextPage = c.next;
    world.pressed = c.pressed;
    world.Update();
    EXPECT_EQ(world.m_pendingState, c.ended ? ScreenState::kLevelPlay : kNoPendingState) << c.what;
    EXPECT_EQ(gs->profileSlots[0].tutorialFlags[3], c.ended ? 1 : 0) << c.what;
    EXPECT_EQ(dialog->shown, c.shown) << c.what;
  }
}

TEST_F(States, TwoDeferredChangesInAFrameGiveTheLastAndCtrlInDeveloperModeChangesAtOnce) {
  world.m_screenState = ScreenState::kMenu;
  world.GoToState(ScreenState::kOpenCredits, true);
  // The second request overwrites the first: there is one pending state, not a queue, and the
  // credits are not entered on the way.
  world.GoToState(ScreenState::kOpenLegals, true);
  EXPECT_EQ(world.GetScreenState(), ScreenState::kMenu);
  Draw();
  EXPECT_EQ(world.GetScreenState(), ScreenState::kOpenLegals);
  EXPECT_EQ(world.GetPreviousState(), ScreenState::kMenu) << "one change only";

  // The key state comes from the test's table and not from the keyboard.
  Win32TestKeys().active = true;
  Win32TestKeys().down[VK_CONTROL] = true;
  world.GoToState(ScreenState::kMenu, true);
  EXPECT_EQ(world.m_pendingState, ScreenState::kMenu) << "Ctrl alone is not developer mode";
  EXPECT_EQ(world.GetScreenState(), ScreenState::kOpenLegals);
  gs->developer = 1;
  // With Ctrl held and the developer flag set, even a change asked for as deferred is made at
  // once. It goes round the pending state, so the menu asked for earlier is still waiting.
  world.GoToState(ScreenState::kLevelPlay, true);
  EXPECT_EQ(world.GetScreenState(), ScreenState::kLevelPlay);
  EXPECT_EQ(world.m_pendingState, ScreenState::kMenu) << "the earlier pending state is left alone";
  // The key table is not part of the world and outlives it, so Ctrl is let go for the tests that
  // follow.
  Win32TestKeys().down[VK_CONTROL] = false;
}

TEST_F(States, LosingTheFocusInPlayPausesOncePerLossAndStopsTheFrameUnlessAFadeRuns) {
  world.m_screenState = ScreenState::kLevelPlay;
  world.m_currentLevel = 0;
  // A context without a tutorial, so that only the lost focus can take the level out of play.
  levels[0]->context = 9;
  wd->focused = 0;
  Frame();
  EXPECT_EQ(world.GetScreenState(), ScreenState::kPause);
  EXPECT_TRUE(log.Has("Dialog BuildDialog 1"));
  // Play is set again by hand while the focus is still away, to see whether the same loss would
  // pause a second time.
  world.m_screenState = ScreenState::kLevelPlay;
  log.calls.clear();
  Frame();
  EXPECT_FALSE(log.Has("Dialog BuildDialog 1")) << "still the same loss";
  EXPECT_EQ(world.GetScreenState(), ScreenState::kLevelPlay) << "nothing moves without the focus";
  wd->focused = 1;
  // The world has to see the regained focus in an update. If the value were set to 1 and back to 0
  // with no update between, it would still be the same loss.
  world.Update();
  wd->focused = 0;
  world.Update();
  EXPECT_TRUE(log.Has("Dialog BuildDialog 1")) << "a new loss pauses again";

  world.m_screenState = ScreenState::kInGameText;
  world.m_pendingState = kNoPendingState;
  Show(InGame(), u"One");
  world.pressed = 999;
  world.Update();
  // The close button is pressed, yet nothing is asked: the state's step is not made at all without
  // the focus.
  EXPECT_EQ(world.m_pendingState, kNoPendingState) << "without the focus and a fade the states wait";
  CScreenshot screenshot(wd);
  screenshot.SetAlpha(0.9f);
  world.SetScreenshot(&screenshot);
  world.Update();
  // The same button now counts, because a fade has to run to its end even while the window is in
  // the background.
  EXPECT_EQ(world.m_pendingState, ScreenState::kLevelPlay) << "a fade keeps the frame going";
  world.SetScreenshot(nullptr);

  // The frame is drawn all the same, and the load its drawing goes on from is made for it.
  world.m_screenState = ScreenState::kChooseMenu;
  world.m_pendingState = kNoPendingState;
  // The menu scene is loaded once for each frame drawn, so a drawing is needed first to make the
  // next load due.
  Draw();
  FlowWorld::EventStates().clear();
  world.Update();
  // One load records two events, so two entries mean that it was made exactly once, focus or not.
  EXPECT_EQ(FlowWorld::EventStates(), std::vector<ScreenState>(2, ScreenState::kChooseMenu));
  EXPECT_EQ(world.m_pendingState, ScreenState::kMenuShift);
}

TEST_F(States, TheOutroDialogLeadsToTheMainMenuOrOneOfTheScoringQuestions) {
  // Question 15 needs all of a network, web scoring on, scores not switched off, a registered
  // account and times not yet sent. Without the account it is question 14, and if another of these
  // is missing the main dialog 0 comes. The next state is the main menu in each row; only the
  // dialog differs.
  struct Case {
    const char* what;
    bool network;
    BYTE webScoring, noScoring, registered, sent;
    const char* dialog;
  } cases[] = {
      {"no network", false, 1, 0, 1, 0, "Dialog BuildDialog 0"},
      {"scoring off", true, 0, 0, 1, 0, "Dialog BuildDialog 0"},
      {"developer without scores", true, 1, 1, 1, 0, "Dialog BuildDialog 0"},
      {"registered, times sent", true, 1, 0, 1, 1, "Dialog BuildDialog 0"},
      {"registered, times to send", true, 1, 0, 1, 0, "Dialog BuildDialog 15"},
      {"not registered", true, 1, 0, 0, 0, "Dialog BuildDialog 14"},
  };
  // Zeroed storage stands in for a network module: the cases need a pointer that is not null, not
  // a module that works.
  alignas(8) unsigned char module[64] = {};
  for (const Case& c : cases) {
    world.SetNetwork(c.network ? reinterpret_cast<CEngineModule*>(module) : nullptr);
    gs->webScoring = c.webScoring;
    gs->noScoring = c.noScoring;
    gs->accountRegistered = c.registered;
    gs->profileSlots[0].scoreSent = c.sent;
    world.m_screenState = ScreenState::kOutro;
    world.m_pendingState = kNoPendingState;
    log.calls.clear();
    world.pressed = kNone;
    // The first update has no button pressed, to show that the dialog waits for the player and
    // does not leave by itself.
    world.Update();
    EXPECT_EQ(world.m_pendingState, kNoPendingState) << c.what;
    world.pressed = 998;
    world.Update();
    EXPECT_EQ(world.m_pendingState, ScreenState::kMainMenu) << c.what;
    EXPECT_TRUE(log.Has(c.dialog)) << c.what;
    EXPECT_TRUE(log.Has("Dialog ReplaySound")) << c.what;
  }
}

TEST_F(States, TheLevelSwitchWaitsForTheLoadingAndPopupStatesAndForTheFade) {
  world.m_nextLevel = 1;
  // The states are walked by their numbers, so the test relies on the loading and popup states
  // lying together in the enumeration, from the level loading to the objective. A state put
  // between them is tested too.
  for (INT number = INT(ScreenState::kLevelLoading); number <= INT(ScreenState::kObjective); ++number) {
    const ScreenState state = ScreenState(number);
    world.m_screenState = state;
    world.m_pendingState = kNoPendingState;
    world.pressed = kNone;
    // The popups get fresh text in each round, so the popup states have something open and no
    // reason to leave by themselves.
    InGame()->Clear();
    Show(InGame(), u"One");
    Show(popups[1].get(), u"One");
    Show(popups[0].get(), u"One");
    world.Update();
    // Only the level switch is ruled out. A state may still ask for another change that belongs to
    // its own steps.
    EXPECT_NE(world.m_pendingState, ScreenState::kLevelLoading) << state;
  }
  world.m_screenState = ScreenState::kMenu;
  world.m_pendingState = kNoPendingState;
  CScreenshot screenshot(wd);
  screenshot.SetAlpha(0.9f);
  world.SetScreenshot(&screenshot);
  world.Update();
  // The level is still asked, only later: the switch must come as soon as the screenshot is gone,
  // as the next update shows.
  EXPECT_EQ(world.m_pendingState, kNoPendingState) << "not while the screen fades";
  world.SetScreenshot(nullptr);
  world.Update();
  EXPECT_EQ(world.m_pendingState, ScreenState::kLevelLoading);
}

TEST_F(States, PlayOffersTheTutorialOfAnUnseenContextOnlyAndNotInABonusReplay) {
  world.m_currentLevel = 0;
  // Only context 2 with its flag unset in story mode is offered. The same context is held back
  // once seen or in a bonus replay, and neither 9 nor -1 has a tutorial.
  struct Case {
    INT context;
    DWORD mode;
    BYTE seen;
    bool offered;
  } cases[] = {{2, kGameModeStory, 0, true},
               {2, kGameModeStory, 1, false},
               {2, kGameModeBonusReplay, 0, false},
               {9, kGameModeStory, 0, false},
               {-1, kGameModeStory, 0, false}};
  for (const Case& c : cases) {
    levels[0]->context = c.context;
    gs->gameMode = c.mode;
    // Flag 2 is written even for contexts 9 and -1: they have no flag of their own, and context 2
    // is the only one in the table that reads it.
    gs->profileSlots[0].tutorialFlags[2] = c.seen;
    world.m_screenState = ScreenState::kLevelPlay;
    world.m_pendingState = kNoPendingState;
    log.calls.clear();
    Frame();
    EXPECT_EQ(world.GetScreenState(), c.offered ? ScreenState::kTutorial : ScreenState::kLevelPlay) << c.context << " " << c.mode;
    EXPECT_EQ(log.Has("Level0 OpenTutorialPages " + std::to_string(c.context)), c.offered) << c.context;
  }
  levels[0]->context = 2;
  gs->gameMode = kGameModeStory;
  gs->profileSlots[0].tutorialFlags[2] = 0;
  // Text and tutorial are now due in the same frame. Showing the text takes it off the level's
  // list, and the tutorial has to wait for a later frame.
  levels[0]->PushPopupText(5);
  world.m_screenState = ScreenState::kLevelPlay;
  Frame();
  EXPECT_EQ(world.GetScreenState(), ScreenState::kInGameText) << "a pending text comes before the tutorial";
  EXPECT_EQ(levels[0]->GetPendingTextCount(), 0u);
  EXPECT_FALSE(InGame()->IsIdle());
}

TEST_F(States, PlayRunsTheTooltipsThenTheLevelAndKeepsTheirBusyWords) {
  world.m_currentLevel = 0;
  world.m_screenState = ScreenState::kLevelPlay;
  // Two different values, so that a mix-up of the two busy words would show.
  tooltips[0]->busy = 3;
  levels[0]->busy = 7;
  world.Update();
  EXPECT_EQ(world.m_tooltipsBusy, 3);
  EXPECT_EQ(world.m_levelBusy, 7);
  world.Render();
  // Play is only drawn here. While a busy word is set, the drawing opens neither a text nor the
  // tutorial over it.
  EXPECT_EQ(world.GetScreenState(), ScreenState::kLevelPlay) << "no text and no tutorial while busy";
  tooltips[0]->busy = 0;
  world.Update();
  // The busy word is taken afresh from the tooltips at each update, so it falls back to 0 without
  // being cleared by anyone else.
  EXPECT_EQ(world.m_tooltipsBusy, 0);
}

TEST_F(States, TheMainMenuCarriesOutItsDialogsActions) {
  struct Case {
    INT action;
    ScreenState pending;
  } cases[] = {{kActionMoreGames, ScreenState::kOpenMoreGames},
               {kActionCredits, ScreenState::kOpenCredits},
               {kActionLegals, ScreenState::kOpenLegals},
               {kActionMoreBonus, ScreenState::kOpenMoreBonus},
               {kActionNone, kNoPendingState}};
  for (const Case& c : cases) {
    world.m_screenState = ScreenState::kMenu;
    world.m_pendingState = kNoPendingState;
    dialog->action = c.action;
    // Drawing alone is enough, with no Update before it: the dialog's action is picked up while
    // the menu is drawn and carried out once the frame is done.
    Draw();
    EXPECT_EQ(world.GetScreenState(), c.pending != kNoPendingState ? c.pending : ScreenState::kMenu) << c.action;
  }
  // Without the pages the main menu comes back.
  dialog->action = kActionNone;
  world.m_screenState = ScreenState::kOpenCredits;
  Frame();
  EXPECT_EQ(world.GetScreenState(), ScreenState::kMenu);
  world.m_screenState = ScreenState::kOpenMoreGames;
  Frame();
  EXPECT_EQ(world.GetScreenState(), ScreenState::kMenu) << "no more-games page can be opened";
}

// Every state's drawing leaves the state, the previous one and the pending one as it found them;
// what it finds (a change, a level to enter, a page to close) is entered after it, a level in the
// state that shows it, and a state pending before the drawing is entered over its capture.
TEST_F(States, DrawingChangesNoStateAndWhatItFindsIsEnteredAfterIt) {
  using S = ScreenState;
  // A state that is not listed finds nothing and stays as it is. With play already pending, the
  // menu's deferred credits replace it and play is not entered, while the main menu's change is
  // made first and play follows, which leaves the menu choice as the previous state.
  struct Case {
    S state;
    std::function<void()> arrange;
    S after;        // once the drawn frame is entered
    bool deferred;  // the change found waits for the frame's capture
  } found[] = {
      {S::kMainMenu, [] {}, S::kChooseMenu, false},
      {S::kMenu, [this] { dialog->action = kActionCredits; }, S::kOpenCredits, true},
      {S::kMoreGames, [this] { world.pressed = 999; }, S::kMenu, true},
      {S::kMoreBonus, [this] { world.pressed = 998; }, S::kMenu, true},
      {S::kStoryEnd, [] {}, S::kOutroSetUp, false},
      {S::kWaitingFadeIn, [] {}, S::kWaitingEnter, false},
      {S::kWaitingEnter, [this] { world.m_nextLevel = 1; }, S::kWaiting, false},
      {S::kEnterWithoutText, [this] { world.m_nextLevel = 1; }, S::kLevelPlay, false},
      {S::kPause, [this] { dialog->action = kActionMoreBonus; }, S::kOpenMoreBonus, true},
  };
  // A previous state that none of the listed changes gives, so a previous state left untouched can
  // be told from a rewritten one.
  const S marker = S::kThirdLogo;
  for (INT number = INT(S::kDeveloperReload); number <= INT(S::kTutorial); ++number) {
    const S state = S(number);
    // Numbers that belong to no group of states are passed over; the developer reload is kept
    // although its group does not let it in.
    if (GroupOf(state) == StateGroup::kNone && state != S::kDeveloperReload) continue;
    const Case* c = nullptr;
    // c points to the state's row, or stays null when drawing it is expected to find nothing.
    for (const Case& f : found) c = f.state == state ? &f : c;
    for (const S pending : {kNoPendingState, S::kLevelPlay}) {
      world.m_screenState = state;
      world.m_previousState = marker;
      world.m_pendingState = pending;
      world.m_currentLevel = kNoLevel;
      world.m_nextLevel = kNoLevel;
      world.pressed = kNone;
      dialog->action = kActionNone;
      world.cameraStates.clear();
      FlowWorld::EventStates().clear();
      log.calls.clear();
      // Comes after the resets, because some rows set the very fields that were just reset, such
      // as the next level or the pressed button.
      if (c) c->arrange();
      // Render and EnterDrawnFrame are called apart here, so that the checks between them can see
      // that the drawing itself has changed nothing.
      world.Render();
      EXPECT_EQ(world.GetScreenState(), state) << state << " drawn";
      EXPECT_EQ(world.GetPreviousState(), marker) << state << " drawn";
      EXPECT_EQ(world.m_pendingState, pending) << state << " drawn";
      EXPECT_TRUE(FlowWorld::EventStates().empty()) << state << ": no load while drawn";
      EXPECT_FALSE(log.Has("Dialog BuildDialog 0")) << state << ": no page closed while drawn";
      world.EnterDrawnFrame();
      const S after = c ? c->after : state;
      if (pending == kNoPendingState) {
        EXPECT_EQ(world.GetScreenState(), after) << state;
        EXPECT_EQ(world.GetPreviousState(), after != state ? state : marker) << state << ": one change, from the state drawn";
      } else if (c && c->deferred) {
        EXPECT_EQ(world.GetScreenState(), after) << state << ": the change found replaces the one pending";
        EXPECT_EQ(world.GetPreviousState(), state) << state;
      } else {
        EXPECT_EQ(world.GetScreenState(), pending) << state << ": the pending state comes after the change found";
        EXPECT_EQ(world.GetPreviousState(), after) << state;
      }
      EXPECT_EQ(world.m_pendingState, kNoPendingState) << state;
      // Only these two states enter a level. That gives one camera reset and one load with its two
      // events, all of them in the state that shows the level. With play pending, the waiting
      // entry still records the waiting state and not play.
      const bool entered = state == S::kWaitingEnter || state == S::kEnterWithoutText;
      const std::vector<S> camera = entered ? std::vector<S>(1, after) : std::vector<S>();
      const std::vector<S> events = entered ? std::vector<S>(2, after) : std::vector<S>();
      EXPECT_EQ(world.cameraStates, camera) << state;
      EXPECT_EQ(FlowWorld::EventStates(), events) << state;
      const bool closed = state == S::kMoreGames || state == S::kMoreBonus;
      EXPECT_EQ(log.Has("Dialog BuildDialog 0"), closed) << state;
    }
  }
}

// The next update, or a message before it, enters what the drawn frame found before anything
// else: the update makes the new state's own steps, the message meets the new state.
TEST_F(States, TheNextUpdateOrMessageEntersTheDrawnFrameFirst) {
  world.m_screenState = ScreenState::kStoryEnd;
  // The frame is drawn but not entered, so the change it found is still open when the update
  // begins.
  world.Render();
  world.Update();
  EXPECT_EQ(world.GetScreenState(), ScreenState::kOutroSetUp);
  EXPECT_EQ(world.GetPreviousState(), ScreenState::kStoryEnd);
  EXPECT_EQ(FlowWorld::EventStates(), std::vector<ScreenState>(2, ScreenState::kOutroSetUp))
      << "the outro scene is loaded by the update that enters its set-up";

  // In developer mode Escape leaves a page for the main menu, and in the main menu steps back.
  gs->developer = 1;
  world.m_screenState = ScreenState::kMoreGames;
  world.m_pendingState = kNoPendingState;
  world.pressed = 999;
  world.Render();
  // The drawing has already taken the close button. It is let go so that the page can be closed by
  // what was found and not by a second press.
  world.pressed = kNone;
  log.calls.clear();
  WorldMessage escape{nullptr, WM_KEYDOWN, VK_ESCAPE, 0, {0, 0, 0}};
  world.OnMessage(&escape);
  EXPECT_EQ(world.GetScreenState(), ScreenState::kMenu) << "the key meets the main menu the closed page led to";
  // Had the key met the page, it would have asked for the main menu and left it pending. Nothing
  // pending shows that the page was already closed when the key arrived.
  EXPECT_EQ(world.m_pendingState, kNoPendingState);
  EXPECT_TRUE(log.Has("Dialog BuildDialog 0")) << "the page was closed first";
}

// The loads the drawing of a state shows come in the state's update: the level loading chooses
// the entry without a waiting text, which follows the loading frame.
TEST_F(States, TheLevelLoadingChoosesTheEntryInItsUpdateAndEntersItAfterTheLoadingFrame) {
  world.m_screenState = ScreenState::kLevelLoading;
  world.m_nextLevel = 1;
  world.Update();
  EXPECT_EQ(world.GetScreenState(), ScreenState::kLevelLoading) << "the loading frame is drawn first";
  // The choice is not in the pending state yet: it is held until the loading frame has been drawn,
  // and the Draw below then enters it.
  EXPECT_EQ(world.m_pendingState, kNoPendingState);
  Draw();
  EXPECT_EQ(world.GetScreenState(), ScreenState::kEnterWithoutText);
  EXPECT_EQ(world.GetPreviousState(), ScreenState::kLevelLoading);
  Frame();
  EXPECT_EQ(world.GetScreenState(), ScreenState::kLevelPlay);
  // The camera is reset once, and already in the play state, although the frame began in the entry
  // state.
  EXPECT_EQ(world.cameraStates, std::vector<ScreenState>{ScreenState::kLevelPlay});
  EXPECT_EQ(world.GetCurrentLevel(), 1);
}

// A frame may go undrawn: the load a state's drawing goes on from is made once for each frame
// drawn, and what it asks waits for that frame.
TEST_F(States, TheMenuSceneIsChosenOnceForEachFrameDrawn) {
  world.m_screenState = ScreenState::kChooseMenu;
  world.Update();
  // No drawing comes between the two updates, so the second must not load the scene again.
  world.Update();
  EXPECT_EQ(FlowWorld::EventStates(), std::vector<ScreenState>(2, ScreenState::kChooseMenu)) << "one load";
  // The change is asked by the update that loads, but it stays pending until a frame of this state
  // has been drawn.
  EXPECT_EQ(world.m_pendingState, ScreenState::kMenuShift);
  EXPECT_EQ(world.GetScreenState(), ScreenState::kChooseMenu);
  Draw();
  EXPECT_EQ(world.GetScreenState(), ScreenState::kMenuShift);
  EXPECT_EQ(world.GetPreviousState(), ScreenState::kChooseMenu);
}

TEST_F(States, AWebAddressIsKeptUntilThePlayerConfirmsAndOneThatDoesNotFitIsRefused) {
  // The recorder notes the addresses in place of opening them, and its list is emptied so that the
  // counts below start from zero.
  ShellUseRecorder(true);
  ShellClearRecordedUrls();
  world.m_screenState = ScreenState::kMenu;
  world.OpenUrl(u"https://example.org/murloft");
  EXPECT_EQ(std::u16string(gs->keptAddress), u"https://example.org/murloft");
  EXPECT_TRUE(log.Has("Dialog BuildDialog 3")) << "the leave question";
  // The state asked for is the menu the world is already in: the question comes as a dialog there,
  // not as a state of its own.
  EXPECT_EQ(world.m_pendingState, ScreenState::kMenu);
  EXPECT_TRUE(ShellRecordedUrls().empty()) << "nothing opens before the answer";
  // Null stands for the player's yes: it opens the kept address and then clears it, so a second
  // yes opens nothing.
  world.OpenUrl(nullptr);
  ASSERT_EQ(ShellRecordedUrls().size(), 1u);
  EXPECT_EQ(ShellRecordedUrls()[0], "https://example.org/murloft");
  EXPECT_EQ(gs->keptAddress[0], 0);
  world.OpenUrl(nullptr);
  EXPECT_EQ(ShellRecordedUrls().size(), 1u) << "nothing kept, nothing opened";

  std::u16string longest(u"https://example.org/");
  // One unit of the buffer is left for the terminator, so 259 is the longest text that fits and
  // the one with a further letter is refused, not shortened.
  longest.resize(kGameTextLength - 1, u'a');
  world.OpenUrl(longest.c_str());
  EXPECT_EQ(std::u16string(gs->keptAddress), longest) << "259 units fit";
  std::u16string tooLong = longest + u"b";
  log.calls.clear();
  world.OpenUrl(tooLong.c_str());
  EXPECT_EQ(gs->keptAddress[0], 0) << "refused, and the earlier one dropped";
  EXPECT_FALSE(log.Has("Dialog BuildDialog 3"));
  // Confirming after a refusal must open nothing. If the earlier address were still kept, the
  // player would be sent to a page that was not the one just asked for.
  world.OpenUrl(nullptr);
  EXPECT_EQ(ShellRecordedUrls().size(), 1u);
  world.OpenUrl(u"https://example.org/");
  world.OpenUrl(u"");
  EXPECT_EQ(gs->keptAddress[0], 0) << "an empty text drops the kept one";
  // The recorder is switched for the whole process, so it is turned off again for the tests that
  // follow.
  ShellUseRecorder(false);
}
