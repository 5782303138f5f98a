// What the dialog box does with a click, a slider drag and the typed entries.
#include <algorithm>
#include <functional>

#include "DialogFixture.h"
#include "DialogProbe.h"
#include "WorldMessage.h"
#include "win32/Win32.h"

namespace {

// A brightness manager whose display always takes the ramp.
class AcceptingBrightness : public CBrightnessManager {
 public:
  using CBrightnessManager::CBrightnessManager;

 protected:
  // Reports success and leaves the caller's array untouched, so a gamma test can run without a
  // real display ramp.
  BOOL ReadDisplayRamp(WORD*) override { return TRUE; }
  BOOL WriteDisplayRamp(const WORD*) override { return TRUE; }
};

// Shares one dialog box over one world for each test. A test calls Reset, sets the game state it
// needs and then builds a dialog kind, because Reset clears the state but leaves whatever dialog
// is open.
class DialogActions : public DialogTest {
 protected:
  // The order matters: the base class loads the world and creates the game state, the font and the
  // three languages are then given to that world, and MakeDialog comes last because it loads the
  // dialog box on top of them.
  void SetUp() override {
    DialogTest::SetUp();
    UseFont();
    UseStrings({"en", "fr", "de"});
    StrCopy(gs->webSiteAddress, kGameTextLength, u"https://site.example/");
    MakeDialog();
  }
  // Puts back what an earlier case in the same test may have changed: slots, names, switches,
  // account texts, window mode and recorded calls. The account texts start filled, so a test that
  // expects them empty proves that the click emptied them.
  void Reset() {
    for (ProfileSlot& slot : gs->profileSlots) slot = ProfileSlot();
    for (auto& name : gs->profileNames) name[0] = 0;
    gs->currentSlot = 0;
    gs->moreGames = gs->accountRegistered = gs->developer = gs->noScoring = gs->overlay = 0;
    StrCopy(gs->login, kLoginLength, u"joe");
    StrCopy(gs->password, kPasswordLength, u"pw");
    StrCopy(gs->email, kEmailLength, u"joe@x.org");
    wd->fullscreen = 0;
    world.calls.clear();
    // The window test makes this a failure; the default lets RecreateWindow succeed and store the
    // requested mode.
    world.recreateResult = RESULT_OK;
  }
};

// One row of the click table: the kind to build, the line id to click, and what must hold
// afterwards. A pending value of -1 stands for no action left for the program.
struct ClickCase {
  const char* name;
  INT kind;
  INT id;
  // Runs after Reset and before the dialog is built, so the page is built from the state it sets.
  std::function<void(GameState*)> setup;
  INT kindAfter;
  INT pending;
  std::vector<std::string> calls;
  // The expected return value of OnLineClicked, which is false for an id that has no action in
  // that place.
  bool handled;
};

TEST_F(DialogActions, EachIdDoesItsActionByKind) {
  auto none = [](GameState*) {};
  // Bits above the low word pick a part of a line. Id 49 on the profiles page is the row of slot 1
  // (49 - 48) and asks for action 14 when the slot is in use; with 0x20000 it opens the name
  // entry, kind 10, and 50 with 0x80000 opens the erase question, kind 7, for slot 2.
  const std::vector<ClickCase> cases = {
      {"play, no slot in use", 0, 0, none, 10, -1, {}, true},
      {"play, a slot in use", 0, 0, [](GameState* s) { s->profileSlots[2].inUse = 1; }, 6, -1, {}, true},
      {"extras with more games", 0, 2, [](GameState* s) { s->moreGames = 1; }, 2, -1, {}, true},
      {"extras without more games", 0, 2, none, 0, 17, {}, true},
      {"scores, registered", 0, 4, [](GameState* s) { s->accountRegistered = 1; }, 17, -1, {}, true},
      {"scores, no account", 0, 4, none, 14, -1, {}, true},
      {"options from the pause", 1, 8, none, 5, -1, {}, true},
      {"options from the menu", 0, 8, none, 4, -1, {}, true},
      {"more games", 2, 9, none, 2, 9, {}, true},
      {"quit", 0, 10, none, 3, -1, {}, true},
      {"more bonus", 2, 17, none, 2, 17, {}, true},
      {"main menu", 1, 18, none, 1, -1, {"ReturnToMainMenu"}, true},
      {"resume", 1, 19, none, 1, -1, {"ResumeLevel"}, true},
      {"help", 1, 20, none, 1, -1, {"ShowTutorial 9"}, true},
      {"web site", 17, 22, none, 17, -1, {"OpenUrl https://site.example/"}, true},
      {"send the scores", 17, 23, none, 15, -1, {}, true},
      {"the entry field", 11, 39, none, 11, -1, {}, true},
      {"languages", 4, 43, none, 36, -1, {}, true},
      {"credits", 4, 44, none, 4, 44, {}, true},
      {"legal notices", 4, 45, none, 4, 45, {}, true},
      {"to a window", 4, 46, [](GameState*) {}, 4, -1, {"RecreateWindow Murloft Murloft 1"}, true},
      {"a free slot", 6, 48, none, 10, -1, {}, true},
      {"a slot under way", 6, 49, [](GameState* s) { s->profileSlots[1].inUse = 1; }, 6, 14, {}, true},
      {"a finished slot",
       6,
       50,
       [](GameState* s) {
         // Both flags are set because a finished slot is also one in use. Row 50 belongs to slot 2
         // (50 - 48), and the finished story turns the click from action 14 into the restart
         // question, kind 9.
         s->profileSlots[2].inUse = 1;
         s->profileSlots[2].storyFinished = 1;
       },
       9,
       -1,
       {},
       true},
      {"rename", 6, 49 | 0x20000, [](GameState* s) { s->profileSlots[1].inUse = 1; }, 10, -1, {}, true},
      {"erase", 6, 50 | 0x80000, [](GameState* s) { s->profileSlots[2].inUse = 1; }, 7, -1, {}, true},
      {"a slot's picture", 6, 48 | 0x10000, none, 6, -1, {}, false},
      {"the name label", 10, 52, none, 10, -1, {}, true},
      {"yes, leave", 3, 65, none, 3, -1, {"OpenUrlAndQuit"}, true},
      {"yes, erase",
       7,
       65,
       [](GameState* s) { s->currentSlot = 1; },
       6,
       -1,
       {"EraseProfileSlot 1 1", "SaveOptions"},
       true},
      {"yes, restart", 9, 65, none, 9, 13, {}, true},
      {"yes, a saved game not read: anew", 28, 65, none, 28, 13, {}, true},
      {"no, a saved game not read: the profiles", 28, 66, none, 6, -1, {}, true},
      {"close a file not read", 27, 999, none, 0, -1, {}, true},
      {"yes, forget the account",
       16,
       65,
       [](GameState* s) { s->accountRegistered = 1; },
       0,
       -1,
       {"SaveOptions"},
       true},
      {"yes elsewhere", 0, 65, none, 0, -1, {}, true},
      {"no, stay", 3, 66, none, 0, -1, {"OpenUrl "}, true},
      {"no, keep the profile", 7, 66, none, 6, -1, {}, true},
      {"yes, an account", 14, 67, none, 11, -1, {}, true},
      {"yes, send", 15, 67, none, 18, -1, {}, true},
      {"no, no account", 14, 68, none, 0, -1, {}, true},
      {"another language", 36, 70, none, 4, -1, {"RequestLanguage 1"}, true},
      {"the current language's flag", 36, 69 | 0x10000, none, 4, -1, {}, true},
      {"forget the account", 17, 21 | 0x80000, none, 16, -1, {}, true},
      {"previous from the password", 12, 995, none, 11, -1, {}, true},
      {"previous from the e-mail", 13, 995, none, 12, -1, {}, true},
      {"previous elsewhere", 11, 995, none, 11, -1, {}, true},
      {"next after a refused score", 21, 997, none, 0, -1, {}, true},
      {"close the name entry", 10, 998, none, 6, -1, {}, true},
      {"close the short options", 5, 999, none, 1, -1, {"SaveOptions"}, true},
      {"a line without action", 0, 3, none, 0, -1, {}, false},
      {"the scores line's corner", 0, 4 | 0x40000, none, 0, -1, {}, false},
  };
  // The cases run on one dialog box, so each also checks that nothing leaks from the case before:
  // "extras without more games" leaves action 17 pending, and the next row expects -1.
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.setup(gs);
    dialog->BuildDialog(c.kind);
    // The last case's kind may have been an options page, which this one leaves.
    world.calls.clear();
    // The null container means the action has to be found from the id and the open kind alone. The
    // tinted erase picture further down is the case where the clicked object matters.
    EXPECT_EQ(dialog->OnLineClicked(c.id, nullptr), c.handled);
    EXPECT_EQ(dialog->GetDialogKind(), c.kindAfter);
    EXPECT_EQ(dialog->GetPendingAction(), c.pending);
    // Compares the whole list, so an additional or reordered call to the world fails the case as
    // well as a missing one.
    EXPECT_EQ(world.calls, c.calls);
  }
}

TEST_F(DialogActions, TheActionsChangeTheStateTheyName) {
  Reset();
  dialog->BuildDialog(kKindMainMenu);
  // Set to something other than 0 after the build, since Reset already leaves 0 and the check
  // below would otherwise prove nothing.
  gs->currentSlot = 2;
  dialog->OnLineClicked(kLinePlay, nullptr);
  EXPECT_EQ(gs->currentSlot, 0) << "no slot in use: the first one";

  Reset();
  gs->currentSlot = 2;
  // The two flags start as the reverse of what is expected, so both checks depend on the confirmed
  // restart: the slot becomes used and its story unfinished.
  gs->profileSlots[2].inUse = 0;
  gs->profileSlots[2].storyFinished = 1;
  dialog->BuildDialog(kKindRestartStory);
  dialog->OnLineClicked(kLineYes, nullptr);
  EXPECT_EQ(gs->profileSlots[2].inUse, 1);
  EXPECT_EQ(gs->profileSlots[2].storyFinished, 0);

  Reset();
  gs->accountRegistered = 1;
  dialog->BuildDialog(kKindForgetAccount);
  dialog->OnLineClicked(kLineYes, nullptr);
  EXPECT_EQ(gs->accountRegistered, 0);
  EXPECT_EQ(U(gs->login), u"");
  EXPECT_EQ(U(gs->password), u"");
  EXPECT_EQ(U(gs->email), u"");

  Reset();
  dialog->BuildDialog(kKindCreateAccount);
  // Accepting an account keeps the stored login as the starting text of the entry but drops the
  // password and the e-mail, so those two have to be typed again.
  dialog->OnLineClicked(kLineScoringYes, nullptr);
  EXPECT_EQ(U(gs->login), u"joe");
  EXPECT_EQ(U(gs->password), u"");
  EXPECT_EQ(U(gs->email), u"");
  EXPECT_EQ(U(dialog->GetEntryText()), u"joe") << "the login entry starts with the stored login";

  // A tinted erase picture only rebuilds the profiles.
  Reset();
  gs->profileSlots[1].inUse = 1;
  dialog->BuildDialog(kKindProfiles);
  C3DContainer* erase = Node(49 | 0x80000);
  ASSERT_NE(erase, nullptr);
  // The tint must be on the very object passed to the click. With a null object the same kind of
  // id opens the erase question, as the table shows; with this colour the profiles page stays.
  erase->SetColor(0xFF7F7F7F, false, 0);
  EXPECT_TRUE(dialog->OnLineClicked(49 | 0x80000, erase));
  EXPECT_EQ(dialog->GetDialogKind(), kKindProfiles);
  // The slot is selected even though nothing is erased: Reset left 0, and row 49 stands for slot
  // 1.
  EXPECT_EQ(gs->currentSlot, 1);
}

TEST_F(DialogActions, AWindowThatCannotBeMadeAgainEndsTheProgram) {
  Reset();
  MSG msg;
  // Empties the thread's message queue first, so that the WM_QUIT found at the end can come only
  // from the failed window.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  // Starting in full screen makes the click ask for a window, which is the 0 at the end of the
  // recorded call. Since the recreation fails, the recorded world leaves this flag at 1.
  wd->fullscreen = 1;
  world.recreateResult = RESULT_FAIL;
  dialog->BuildDialog(kKindOptions);
  EXPECT_TRUE(dialog->OnLineClicked(kLineToWindow, nullptr));
  EXPECT_EQ(world.calls, std::vector<std::string>{"RecreateWindow Murloft Murloft 0"});
  EXPECT_EQ(dialog->GetDialogKind(), kKindOptions) << "rebuilt all the same";
  // The quit request is a message posted to the thread, not a return value: the click itself still
  // reports true. It must be the first message waiting in the emptied queue.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
}

TEST_F(DialogActions, TheOptionsModeLineFollowsTheKeyboardsDisplayModeSwitch) {
  // Sends Alt+Enter straight to the world's message handler as a system key press and release. The
  // switch therefore starts in the world, and the dialog has to be told of it.
  auto altEnter = [this]() {
    WorldMessage down = {nullptr, WM_SYSKEYDOWN, VK_RETURN, 1, {0, 0, 0}};
    WorldMessage up = {nullptr, WM_SYSKEYUP, VK_RETURN, 1, {0, 0, 0}};
    EXPECT_EQ(world.OnMessage(&down), RESULT_OK);
    EXPECT_EQ(world.OnMessage(&up), RESULT_OK);
  };
  // A line counts as shown when the tree of the open dialog holds a node with its id, so this has
  // to be asked again after each rebuild.
  auto shows = [this](INT line) { return dialog->GetDialogContainer()->FindById(DWORD(line)) != nullptr; };
  // The world reaches the dialog only for this test: the fixture deletes it.
  world.SetMenuDialog(dialog);
  // A failed ASSERT returns from the test at once. The destructor clears the world's pointer on
  // that path too, before TearDown deletes the dialog box.
  struct Forget {
    DialogWorld& world;
    ~Forget() { world.SetMenuDialog(nullptr); }
  } forget{world};
  // The options opened from the menu and those opened from the pause are separate kinds, and both
  // carry the mode line. Two switches per kind check each direction.
  for (INT kind : {kKindOptions, kKindPlayOptions}) {
    SCOPED_TRACE(kind);
    Reset();
    wd->fullscreen = 1;
    dialog->BuildDialog(kind);
    ASSERT_TRUE(shows(kLineToWindow));
    altEnter();
    EXPECT_EQ(wd->fullscreen, 0);
    // The page is refreshed in place: the switch changes which mode line is present but must not
    // lead to another kind.
    EXPECT_EQ(dialog->GetDialogKind(), kind);
    EXPECT_TRUE(shows(kLineToFullScreen)) << "the line names the mode the switch leads to";
    EXPECT_FALSE(shows(kLineToWindow));
    altEnter();
    EXPECT_TRUE(shows(kLineToWindow));
    EXPECT_FALSE(shows(kLineToFullScreen));
  }
  // Another dialog is left as it stands.
  Reset();
  dialog->BuildDialog(kKindProfiles);
  // Keeps the address of the first slot's row, to be compared with the one found after the switch.
  C3DContainer* rows = dialog->GetDialogContainer()->FindById(48);
  ASSERT_NE(rows, nullptr);
  altEnter();
  EXPECT_EQ(dialog->GetDialogKind(), kKindProfiles);
  EXPECT_EQ(dialog->GetDialogContainer()->FindById(48), rows) << "not built again";
  // Reset left the window mode and the last Alt+Enter changed it to full screen, so the flag is
  // put back here.
  wd->fullscreen = 0;
}

TEST_F(DialogActions, BackLeadsWhereTheKindSays) {
  // One step back: the kind that is open, whether a slot has a finished story, and the kind that
  // must follow.
  struct Case {
    INT kind;
    bool unsentScores;
    INT back;
  };
  // Kind 22 is listed twice because its way back depends on the profiles: 0 when no story is
  // finished, 15 when slot 1 has a finished one.
  const Case cases[] = {{1, false, 0},   {3, false, 0},  {5, false, 1},   {7, false, 6},   {9, false, 6},
                        {10, false, 6},  {11, false, 0}, {12, false, 0},  {13, false, 0},  {17, false, 0},
                        {18, false, 17}, {19, false, 0}, {20, false, 0},  {21, false, 0},  {22, false, 0},
                        {22, true, 15},  {23, true, 15}, {24, false, 11}, {25, false, 13}, {26, false, 0},
                        {36, false, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Reset();
    // Set before the build and on slot 1 while the current slot is 0, so the finished story is
    // found in a slot other than the selected one.
    gs->profileSlots[1].storyFinished = c.unsentScores ? 1 : 0;
    dialog->BuildDialog(c.kind);
    EXPECT_EQ(dialog->OnBack(), RESULT_OK);
    EXPECT_EQ(dialog->GetDialogKind(), c.back);
  }
}

// ---- Clicks through the pointer ----

TEST_F(DialogActions, OnlyAReleaseOnThePressedLineClicks) {
  Reset();
  dialog->BuildDialog(kKindMainMenu);
  // The press and the release lie on two different clickable lines, so neither may act.
  ReleaseOn(Node(kLinePlay), Node(kLineOptions));
  EXPECT_EQ(dialog->GetDialogKind(), kKindMainMenu);
  EXPECT_EQ(dialog->clicks, 0) << "no sound";
  // Press and pointer are at the same point here, which rules out a mismatch as the reason: the
  // click fails because no line lies at 3, 3.
  wd->pressPosition[0] = wd->pointerPosition[0] = 3.0f;
  wd->pressPosition[1] = wd->pointerPosition[1] = 3.0f;
  wd->buttonsReleased[0] = 1;
  dialog->Render();
  // The flag belongs to one frame. Left at 1, it would turn the held button tested next into a
  // release.
  wd->buttonsReleased[0] = 0;
  EXPECT_EQ(dialog->clicks, 0) << "outside every line";
  // Held, not released: no click.
  C3DContainer* quit = Node(kLineQuit);
  // Both positions are on the quit line, and the missing release flag is the one thing that
  // separates this frame from a real click.
  PositionOf(quit, wd->pressPosition);
  PositionOf(quit, wd->pointerPosition);
  dialog->Render();
  EXPECT_EQ(dialog->GetDialogKind(), kKindMainMenu);

  // The same line with a release does act, which shows that the refusals above were not caused by
  // the set-up. The count goes from 0 to 1, so the earlier frames made no sound.
  ClickOn(kLineQuit);
  EXPECT_EQ(dialog->GetDialogKind(), kKindLeave);
  EXPECT_EQ(dialog->clicks, 1);
}

TEST_F(DialogActions, AGreyedLineIsNotClickableButADimmedOneIs) {
  Reset();
  // Mini games without a valid date in a slot give a greyed line: clicking it leaves no action and
  // makes no sound.
  gs->miniGames = 1;
  dialog->BuildDialog(kKindMainMenu);
  ClickOn(kLineExtras);
  EXPECT_EQ(dialog->GetPendingAction(), kActionNone);
  EXPECT_EQ(dialog->clicks, 0);
  gs->profileSlots[0].dateValid = 1;
  // The dialog is built again because the date was changed after the first build; the line is then
  // clickable and asks for the action.
  dialog->BuildDialog(kKindMainMenu);
  ClickOn(kLineExtras);
  EXPECT_EQ(dialog->GetPendingAction(), kActionMoreBonus);
  dialog->Update();
  EXPECT_EQ(dialog->GetPendingAction(), kActionNone) << "the next frame forgets it";

  dialog->BuildDialog(kKindLanguages);
  // A language line's offset from the first one is the language index passed to the world, so
  // offset 3 must give "RequestLanguage 3". A dimmed colour does not stop the click the way
  // greying does.
  ClickOn(kLineFirstLanguage + 3);
  EXPECT_EQ(world.calls, std::vector<std::string>{"RequestLanguage 3"}) << "German's line is dimmed";
  EXPECT_EQ(dialog->GetDialogKind(), kKindOptions);
}

TEST_F(DialogActions, TheNavigationButtonsClickThroughTheDialog) {
  Reset();
  dialog->BuildDialog(kKindPassword);
  // Navigation buttons are reached by their index in the dialog box. The object is kept across the
  // change of kind and read again at the end, so it must outlive the page and be merely hidden.
  C3DContainer* previous = dialog->GetNavigationButton(4)->object;
  ASSERT_TRUE(previous->IsVisible());
  EXPECT_FALSE(dialog->GetNavigationButton(0)->object->IsVisible()) << "999 is not a button of the kind";
  ReleaseOn(previous, previous);
  EXPECT_EQ(dialog->GetDialogKind(), kKindLogin);
  EXPECT_FALSE(previous->IsVisible()) << "the login entry has no previous button";
}

// ---- Sliders ----

TEST_F(DialogActions, TheGammaSliderFollowsThePointerAndTicksBySteps) {
  Reset();
  // The world takes ownership of this manager through GiveBrightness, so the test keeps a plain
  // pointer for reading and must not delete it.
  auto* brightness = new AcceptingBrightness(wd);
  world.GiveBrightness(brightness);
  world.SetPlatformIndex(0);
  dialog->BuildDialog(kKindOptions);
  C3DContainer* gamma = Node(kLineGamma);
  ASSERT_NE(gamma, nullptr);
  float bounds[4];
  gamma->GetChildBounds(bounds, kContainerObject);
  // The range the pointer is measured against reaches 10 units (2 * 5) beyond the slider object on
  // both sides. The fractions below refer to this wider range.
  const float left = bounds[0] - 2.0f * 5.0f;
  const float right = bounds[2] + 2.0f * 5.0f;
  // Simulates one frame of dragging: the press stays on the slider's row while the pointer moves
  // along it with the button held. The fraction 0 is the left end of the range and 1 the right
  // end.
  auto dragTo = [&](float fraction) {
    PositionOf(gamma, wd->pressPosition);
    wd->pointerPosition[0] = left + fraction * (right - left);
    wd->pointerPosition[1] = wd->pressPosition[1];
    wd->buttonsDown[0] = 1;
    dialog->Render();
    wd->buttonsDown[0] = 0;
  };
  // The range is read in steps of 0.1 after scaling by 1.1: 0.999 * 1.1 is about 1.099, which
  // gives the value 1.0 and the brightness 255.
  dragTo(0.999f);
  EXPECT_EQ(brightness->GetBrightness(), 255);
  EXPECT_EQ(dialog->clicks, 1) << "the first drag always ticks";
  EXPECT_FLOAT_EQ(dialog->GetSliderMemory(2), 1.0f);
  // 0.95 * 1.1 is 1.045, still the step 1.0, so the value does not change and no tick is heard.
  dragTo(0.95f);
  EXPECT_EQ(dialog->clicks, 1) << "the same step";
  // Dividing by 1.1 undoes the scaling, and the extra 0.01 keeps the pointer clear of the step's
  // edge: the result is about 0.511, hence 0.5, and int(0.5 * 255) is 127.
  dragTo(0.5f / 1.1f + 0.01f);
  EXPECT_EQ(brightness->GetBrightness(), BYTE(int(0.5f * 255.0f)));
  EXPECT_EQ(dialog->clicks, 2);
  dragTo(0.6f / 1.1f + 0.01f);
  EXPECT_EQ(dialog->clicks, 3) << "one step of 0.1 is past the 0.075 threshold";
  // Dragging gamma changes the brightness manager directly; no options are saved while the page is
  // still open.
  EXPECT_TRUE(world.calls.empty());
}

TEST_F(DialogActions, TheVolumeSlidersNeedTheAudioModule) {
  Reset();
  dialog->BuildDialog(kKindOptions);
  // Drags a row to its upper end. The pointer stops one unit short of the widened right edge,
  // which must still give the full volume, 1.
  auto drag = [&](INT line) {
    C3DContainer* row = Node(DWORD(line));
    ASSERT_NE(row, nullptr);
    float bounds[4];
    row->GetChildBounds(bounds, kContainerObject);
    PositionOf(row, wd->pressPosition);
    wd->pointerPosition[0] = bounds[2] + 10.0f - 1.0f;
    wd->pointerPosition[1] = wd->pressPosition[1];
    wd->buttonsDown[0] = 1;
    dialog->Render();
    wd->buttonsDown[0] = 0;
  };
  drag(kLineMusicVolume);
  drag(kLineSoundVolume);
  EXPECT_TRUE(world.calls.empty());
  EXPECT_EQ(dialog->clicks, 0);
  // The dialog is not built again after the module appears, so its presence has to be tested
  // during the drag and not when the page is made.
  world.SetAudioPresent(true);
  drag(kLineMusicVolume);
  drag(kLineSoundVolume);
  EXPECT_EQ(world.calls, (std::vector<std::string>{"SetMusicVolume 1.000000 1", "SetSoundVolume 1.000000"}));
  EXPECT_EQ(dialog->clicks, 2);
  world.SetAudioPresent(false);
}

// ---- Entries ----

class DialogEntries : public DialogActions {};

// Options are saved when a page closes or an entry is confirmed, not at every change. The recorded
// calls are not cleared on the way, so the expected counts add up from 0 to 5.
TEST_F(DialogEntries, WhatThePlayerCommitsIsSavedAtOnce) {
  // Counts the saves alone, since the language request and the window change are recorded in the
  // same list.
  auto saves = [this] { return std::count(world.calls.begin(), world.calls.end(), std::string("SaveOptions")); };
  Reset();
  dialog->BuildDialog(kKindMainMenu);
  dialog->OnLineClicked(kLineOptions, nullptr);
  dialog->OnLineClicked(kLineLanguages, nullptr);
  dialog->OnLineClicked(kLineFirstLanguage + 1, nullptr);
  dialog->OnLineClicked(kLineToFullScreen, nullptr);
  ASSERT_EQ(dialog->GetDialogKind(), kKindOptions);
  EXPECT_EQ(saves(), 0) << "the options page is still open";
  dialog->OnLineClicked(999, nullptr);
  EXPECT_EQ(saves(), 1) << "the options page closed";

  dialog->BuildDialog(kKindPause);
  dialog->OnLineClicked(kLineOptions, nullptr);
  EXPECT_EQ(saves(), 1);
  dialog->OnLineClicked(999, nullptr);
  EXPECT_EQ(dialog->GetDialogKind(), kKindPause);
  EXPECT_EQ(saves(), 2) << "the options of the pause closed";

  dialog->BuildDialog(kKindProfileName);
  TypeText(u"Zoe");
  EXPECT_EQ(saves(), 2);
  // Return, character 13, confirms the entry. The typing before it must not have saved anything.
  Type(13);
  EXPECT_EQ(U(gs->profileNames[0]), u"Zoe");
  EXPECT_EQ(saves(), 3) << "a name confirmed";

  // Building either of these kinds saves by itself without a click, so the two builds raise the
  // count from 3 to 5.
  for (INT accepted : {kKindAccountAccepted, kKindAccountAcceptedAgain}) dialog->BuildDialog(accepted);
  EXPECT_EQ(saves(), 5) << "an account accepted";
}

TEST_F(DialogEntries, AProfileNameIsTrimmedAndStartsTheGameOfAFreeSlot) {
  // The slot's name is "Old" before the typing, so a stored "Old" means the entry was not taken
  // over.
  struct Case {
    const char* name;
    std::u16string typed;
    bool slotInUse;
    std::u16string stored;
    INT kindAfter;
    INT pending;
  };
  const Case cases[] = {
      {"trimmed", u"  Bob  ", false, u"Bob", 10, 13},
      {"blanks only", u"   ", false, u"Old", 10, 13},
      {"the default text", u"en 49", true, u"Old", 6, -1},
      {"a used slot renamed", u"Ann", true, u"Ann", 6, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    gs->currentSlot = 1;
    gs->profileSlots[1].inUse = c.slotInUse;
    StrCopy(gs->profileNames[1], kProfileNameLength, u"Old");
    dialog->BuildDialog(kKindProfileName);
    TypeText(c.typed);
    // The blanks are still in the entry at this point; trimming happens when Return confirms it.
    EXPECT_EQ(U(dialog->GetEntryText()), c.typed);
    Type(13);
    EXPECT_EQ(U(gs->profileNames[1]), c.stored);
    EXPECT_EQ(dialog->GetDialogKind(), c.kindAfter);
    EXPECT_EQ(dialog->GetPendingAction(), c.pending);
    EXPECT_EQ(gs->developer, 0);
  }
  // Characters outside the name's set and past 12 are refused.
  Reset();
  dialog->BuildDialog(kKindProfileName);
  // The division sign and the tilde are refused and take up no room. What is left is cut at 12
  // characters: "abc" and the nine digits 0 to 8.
  TypeText(u"a\u00F7b~c0123456789XYZ");
  EXPECT_EQ(U(dialog->GetEntryText()), u"abc012345678");
}

TEST_F(DialogEntries, TheDeveloperNamesSetTheDeveloperSwitches) {
  Reset();
  gs->currentSlot = 0;
  dialog->BuildDialog(kKindProfileName);
  TypeText(FirstDeveloperName());
  Type(13);
  EXPECT_EQ(gs->developer, 1);
  EXPECT_EQ(gs->noScoring, 1);
  EXPECT_EQ(gs->overlay, 1);
  // The first name leaves the slot free, so confirming it goes on to a new game as an ordinary
  // name would.
  EXPECT_EQ(gs->profileSlots[0].inUse, 0);
  EXPECT_EQ(dialog->GetPendingAction(), kActionNewGame);

  Reset();
  gs->currentSlot = 2;
  dialog->BuildDialog(kKindProfileName);
  TypeText(SecondDeveloperName());
  // A line feed, character 10, confirms the entry just as Return does.
  Type(10);
  EXPECT_EQ(gs->developer, 1);
  EXPECT_EQ(gs->noScoring, 0);
  EXPECT_EQ(gs->overlay, 1);
  // The second name fills the slot as a finished, unsent game with a play time. That makes it a
  // used slot, which is why the dialog returns to the profiles instead of starting a game.
  const ProfileSlot& slot = gs->profileSlots[2];
  EXPECT_EQ(slot.inUse, 1);
  EXPECT_EQ(slot.storyFinished, 1);
  EXPECT_EQ(slot.scoreSent, 0);
  EXPECT_EQ(slot.dateValid, 1);
  EXPECT_FLOAT_EQ(slot.playTime.ticks, 1680.0f);
  EXPECT_EQ(slot.playTime.minutes, 21);
  EXPECT_EQ(slot.playTime.hours, 11);
  EXPECT_EQ(U(gs->profileNames[2]), SecondDeveloperName());
  EXPECT_EQ(dialog->GetDialogKind(), kKindProfiles) << "the slot is in use now";
}

TEST_F(DialogEntries, TheAccountEntriesLeadFromOneToTheNext) {
  Reset();
  // The login entry starts with the stored login, so it is emptied here to test Return on an empty
  // entry.
  gs->login[0] = 0;
  dialog->BuildDialog(kKindLogin);
  Type(13);
  EXPECT_EQ(dialog->GetDialogKind(), kKindLogin) << "an empty login does nothing";
  // The blank and the exclamation mark are refused while typing, which leaves "Joe9". The password
  // typed later does accept a blank.
  TypeText(u"Jo e!9");
  Type(13);
  EXPECT_EQ(U(gs->login), u"Joe9");
  ASSERT_EQ(dialog->GetDialogKind(), kKindPassword);
  // The password shows one mask character per typed character, then the cursor.
  EXPECT_EQ(EntryShown(), u"_");
  TypeText(u"a b");
  EXPECT_EQ(U(dialog->GetEntryText()), u"a b");
  EXPECT_EQ(EntryShown(), u"***_");
  // Backspace removes the last real character and its mask: "a b" becomes "a ", and the following
  // c makes "a c".
  Type(8);
  EXPECT_EQ(EntryShown(), u"**_");
  Type(u'c');
  Type(13);
  EXPECT_EQ(U(gs->password), u"a c");
  ASSERT_EQ(dialog->GetDialogKind(), kKindEmail);
  EXPECT_EQ(U(dialog->GetEntryText()), u"joe@x.org");
}

TEST_F(DialogEntries, AnEmailNeedsOneAtSignADotAndFiveCharacters) {
  struct Case {
    std::u16string email;
    bool accepted;
  };
  const Case cases[] = {{u"a@b.c", true},
                        {u"a@@b.c", false},
                        {u"ab@cde", false},
                        {u"a@.c", false},
                        {u"first.last@host.example", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.email.begin(), c.email.end()));
    Reset();
    gs->email[0] = 0;
    dialog->BuildDialog(kKindEmail);
    TypeText(c.email);
    Type(13);
    EXPECT_EQ(dialog->GetDialogKind(), c.accepted ? kKindSendingAccount : kKindEmail);
    // Accepting the address starts the web step at 1 along with the sending dialog; a refused one
    // must leave it at 0 and store nothing.
    EXPECT_EQ(Probe(dialog).GetWebStep(), c.accepted ? 1u : 0u);
    EXPECT_EQ(U(gs->email), c.accepted ? c.email : u"");
    if (!c.accepted) {
      EXPECT_EQ(U(dialog->GetEntryText()), c.email) << "the entry stays as typed";
    } else {
      dialog->OnBack();
      EXPECT_EQ(Probe(dialog).GetWebStep(), 0u) << "leaving the sending dialog stops the web step";
    }
  }
}

TEST_F(DialogEntries, TheLabelsAndTheNextButtonCommitTheEntryToo) {
  Reset();
  dialog->BuildDialog(kKindLogin);
  // The entry starts with the stored "joe", so the typed letter is appended and "joex" is
  // committed.
  TypeText(u"x");
  ClickOn(kLineLoginLabel);
  EXPECT_EQ(U(gs->login), u"joex");
  ASSERT_EQ(dialog->GetDialogKind(), kKindPassword);
  TypeText(u"pass");
  // Calls the validation directly; it has to commit the entry just as Return and a click on the
  // label do.
  EXPECT_EQ(dialog->OnValidate(), RESULT_OK);
  EXPECT_EQ(U(gs->password), u"pass");
  EXPECT_EQ(dialog->GetDialogKind(), kKindEmail);
}

// The name entry driven by the window's own messages, as the program delivers them: typed
// characters, Return and a click on the arrow, each in a frame of its own.
TEST_F(DialogEntries, WindowMessagesTypeAndConfirmTheName) {
  // A window twice the virtual size: the click is scaled back before it is tested.
  ASSERT_EQ(world.Resize(WORD(2 * wd->virtualWidth), WORD(2 * wd->virtualHeight), false), RESULT_OK);
  auto send = [this](UINT message, WPARAM wParam, LPARAM lParam) {
    WorldMessage m{nullptr, message, wParam, lParam, {0, 0, 0}};
    EXPECT_EQ(world.OnMessage(&m), RESULT_OK);
  };
  // The input is cleared after Render has read it. Without that, the same character or release
  // would be seen again in the following frame.
  auto frame = [this]() {
    dialog->Update();
    dialog->Render();
    world.ClearFrameInput();
  };
  // Gives each character its own frame, so that one is consumed before the next arrives.
  auto type = [&](const std::u16string& text) {
    for (char16_t c : text) {
      send(WM_CHAR, WPARAM(c), 1);
      frame();
    }
  };

  Reset();
  dialog->BuildDialog(kKindProfileName);
  type(u"Ann");
  EXPECT_EQ(dialog->GetPendingAction(), kActionNone);
  send(WM_CHAR, WPARAM(VK_RETURN), 1);
  frame();
  EXPECT_EQ(U(gs->profileNames[0]), u"Ann");
  EXPECT_EQ(dialog->GetPendingAction(), kActionNewGame);

  Reset();
  dialog->BuildDialog(kKindProfileName);
  type(u"Bo");
  const NavigationButton* next = dialog->GetNavigationButton(2);
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(next->object->IsVisible());
  float at[3];
  next->object->GetPosition(at);
  // The low word is x and the high word is y, in window pixels. The window is twice the virtual
  // size, so a button at 300, 200 is clicked at 600, 400 and scaled back before the hit test.
  const LPARAM point = MAKELPARAM(WORD(2.0f * at[0]), WORD(2.0f * at[1]));
  send(WM_LBUTTONDOWN, MK_LBUTTON, point);
  frame();
  EXPECT_EQ(dialog->GetPendingAction(), kActionNone) << "held, not yet released";
  // The release comes in a later frame than the press and at the same point, which completes the
  // click on the arrow and confirms the name.
  send(WM_LBUTTONUP, 0, point);
  frame();
  EXPECT_EQ(U(gs->profileNames[0]), u"Bo");
  EXPECT_EQ(dialog->GetPendingAction(), kActionNewGame);
}

// In indexed mode the entry holds font codes; every stored entry is plain text again.
class IndexedEntries : public DialogTest {
 protected:
  // The font and the strings must use the same indexed type, because the typed text and the
  // language's texts are compared in the font's codes.
  void SetUp() override {
    DialogTest::SetUp();
    UseFont(kIndexedFontType);
    UseStrings({"en"}, kIndexedFontType);
    MakeDialog();
  }
};

TEST_F(IndexedEntries, EveryCommitStoresPlainText) {
  gs->currentSlot = 0;
  dialog->BuildDialog(kKindProfileName);
  TypeText(u" Zoe ");
  // The fixture's code for a character is its value plus 0x100, so Z, 0x5A, is held as 0x15A. The
  // blanks are coded too and still have to be recognised when the name is trimmed.
  EXPECT_EQ(U(dialog->GetEntryText()), Coded(u" Zoe "));
  Type(13);
  EXPECT_EQ(U(gs->profileNames[0]), u"Zoe");

  dialog->BuildDialog(kKindLogin);
  TypeText(u"me");
  Type(13);
  EXPECT_EQ(U(gs->login), u"me");
  ASSERT_EQ(dialog->GetDialogKind(), kKindPassword);
  TypeText(u"se cret");
  // The seven typed characters give seven masks, and both the masks and the cursor are coded like
  // the rest of the text.
  EXPECT_EQ(EntryShown(), Coded(u"*******_"));
  Type(13);
  EXPECT_EQ(U(gs->password), u"se cret") << "the password is kept as typed, not as font codes";
  ASSERT_EQ(dialog->GetDialogKind(), kKindEmail);
  TypeText(u"me@x.io");
  Type(13);
  EXPECT_EQ(U(gs->email), u"me@x.io");
  EXPECT_EQ(dialog->GetDialogKind(), kKindSendingAccount);

  // The stored texts are shown in the font's codes.
  dialog->BuildDialog(kKindEmail);
  EXPECT_EQ(U(dialog->GetEntryText()), Coded(u"me@x.io"));
  // The slot is marked as used so that its row shows the stored name and the play time, both
  // turned into font codes for display.
  gs->profileSlots[0].inUse = 1;
  dialog->BuildDialog(kKindProfiles);
  UINT count = 0;
  const MenuButton* lines = dialog->BuildButtonList(&count);
  WCHAR text[kMenuTextLength];
  dialog->GetButtonText(&lines[0], text, kMenuTextLength, 0);
  EXPECT_NE(U(text).find(Coded(u"Zoe")), std::u16string::npos);
  EXPECT_NE(U(text).find(Coded(u"(00:00:01)")), std::u16string::npos);
}

TEST_F(IndexedEntries, ADefaultNameTypedInIsNotStored) {
  gs->currentSlot = 0;
  StrCopy(gs->profileNames[0], kProfileNameLength, u"Kept");
  dialog->BuildDialog(kKindProfileName);
  TypeText(u"en 48");
  Type(13);
  EXPECT_EQ(U(gs->profileNames[0]), u"Kept");
}

}  // namespace
