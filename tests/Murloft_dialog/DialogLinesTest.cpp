// The lines each dialog kind holds under the game's state, and their texts.
#include <cmath>
#include <functional>
#include <limits>

#include "DialogFixture.h"

namespace {

// The four fields of a MenuButton record that the tables below compare; subButtons takes the
// record's flags.
struct Line {
  INT id;
  INT eventId;
  INT state;
  DWORD subButtons;
  // EXPECT_EQ on two vectors of lines goes through this, so a wrong order or an extra line fails
  // as well as a wrong field.
  bool operator==(const Line& o) const {
    return id == o.id && eventId == o.eventId && state == o.state && subButtons == o.subButtons;
  }
};

// Lets a failed comparison print the lines. The flags come out in hex, as the tables write them,
// and std::dec is put back because std::hex would stick to the stream for whatever is printed
// next.
std::ostream& operator<<(std::ostream& out, const Line& l) {
  return out << "{" << l.id << ", " << l.eventId << ", " << l.state << ", 0x" << std::hex << l.subButtons
             << std::dec << "}";
}

// Fixture with a loaded dialog. LinesOf checks which records a kind yields, TextOf the string
// drawn for one of them; both rebuild the dialog first, so a change to the game state made just
// before the call is taken in.
class DialogLines : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    UseFont();
    UseStrings({"en", "fr", "de"});
    MakeDialog();
  }
  // Leaves the dialog built as that kind, so a test may go on to ask the same dialog for its list
  // again.
  std::vector<Line> LinesOf(INT kind) {
    dialog->BuildDialog(kind);
    // Starts at a number no kind here has, so a count that is never written cannot pass for an
    // empty list.
    UINT count = 99;
    const MenuButton* records = dialog->BuildButtonList(&count);
    std::vector<Line> lines;
    for (UINT i = 0; i < count; ++i)
      lines.push_back(Line{records[i].id, records[i].eventId, records[i].state, records[i].flags});
    return lines;
  }
  // The text of the first line of that id (and event id, when one is given).
  std::u16string TextOf(INT kind, INT id, BYTE measuring = 0, HRESULT* result = nullptr, INT eventId = -2) {
    dialog->BuildDialog(kind);
    UINT count = 0;
    const MenuButton* records = dialog->BuildButtonList(&count);
    for (UINT i = 0; i < count; ++i) {
      // -2 stands for "whatever event id", since -1 is a value that records really carry. Lines
      // that share an id, such as the profile slots with 12, need the event id to be told apart.
      if (records[i].id != id || (eventId != -2 && records[i].eventId != eventId)) continue;
      WCHAR text[kMenuTextLength];
      const HRESULT r = dialog->GetButtonText(&records[i], text, kMenuTextLength, measuring);
      // Stays untouched when no record matches, so callers start it at the value they do not
      // expect.
      if (result) *result = r;
      // The return type copies the local buffer into a string before it goes out of scope.
      return text;
    }
    return u"<no line>";
  }
};

// One row of the table: setup changes only what differs from the defaults that the loop restores
// before each case.
struct LinesCase {
  const char* name;
  INT kind;
  std::function<void(GameState*, DialogWorld*)> setup;
  std::vector<Line> lines;
};

TEST_F(DialogLines, EachKindHoldsItsLinesUnderTheGameState) {
  const std::vector<LinesCase> cases = {
      {"main menu, mini-games, nothing dated",
       kKindMainMenu,
       [](GameState* s, DialogWorld*) { s->miniGames = 1; },
       {{0, -1, 0, 0}, {2, -1, 2, 0}, {8, -1, 0, 0}, {10, -1, 0, 0}}},
      {"main menu, mini-games, a dated slot",
       kKindMainMenu,
       [](GameState* s, DialogWorld*) {
         s->miniGames = 1;
         s->profileSlots[2].dateValid = 1;
       },
       {{0, -1, 0, 0}, {2, -1, 0, 0}, {8, -1, 0, 0}, {10, -1, 0, 0}}},
      {"main menu, mini-games, developer",
       kKindMainMenu,
       [](GameState* s, DialogWorld*) {
         s->miniGames = 1;
         s->developer = 1;
       },
       {{0, -1, 0, 0}, {2, -1, 0, 0}, {8, -1, 0, 0}, {10, -1, 0, 0}}},
      {"main menu, mini-games and more games",
       kKindMainMenu,
       [](GameState* s, DialogWorld*) {
         s->miniGames = 1;
         s->moreGames = 1;
       },
       {{0, -1, 0, 0}, {2, -1, 0, 0}, {8, -1, 0, 0}, {10, -1, 0, 0}}},
      {"main menu, more games, scores, registered, other platform",
       kKindMainMenu,
       [](GameState* s, DialogWorld* w) {
         s->moreGames = 1;
         s->webScoring = 1;
         s->accountRegistered = 1;
         w->SetNetworkPresent(true);
         w->SetPlatformIndex(2);
       },
       {{0, -1, 0, 0}, {4, -1, 0, 0x440000}, {9, -1, 0, 0}, {8, -1, 0, 0}}},
      {"main menu, scoring switch without a network",
       kKindMainMenu,
       [](GameState* s, DialogWorld*) { s->webScoring = 1; },
       {{0, -1, 0, 0}, {8, -1, 0, 0}, {10, -1, 0, 0}}},
      {"pause in bonus replay",
       kKindPause,
       [](GameState* s, DialogWorld*) { s->gameMode = kGameModeBonusReplay; },
       {{19, -1, 0, 0}, {20, -1, 0, 0}, {8, -1, 0, 0}, {17, -1, 0, 0}, {18, -1, 0, 0}}},
      {"pause in the story",
       kKindPause,
       [](GameState*, DialogWorld*) {},
       {{19, -1, 0, 0}, {20, -1, 0, 0}, {8, -1, 0, 0}, {18, -1, 0, 0}}},
      {"extras without more games, nothing dated",
       kKindExtras,
       [](GameState*, DialogWorld*) {},
       {{17, -1, 2, 0}}},
      {"options in a window, no legal notices",
       kKindOptions,
       [](GameState*, DialogWorld*) {},
       {{40, -1, 0, 0}, {41, -1, 0, 0}, {42, -1, 0, 0}, {47, -1, 0, 0}, {43, -1, 0, 0}, {44, -1, 0, 0}}},
      {"profiles: free, used, finished",
       kKindProfiles,
       [](GameState* s, DialogWorld*) {
         s->profileSlots[1].inUse = 1;
         s->profileSlots[2].inUse = 1;
         s->profileSlots[2].storyFinished = 1;
       },
       {{11, 48, 0, 0x110000}, {12, 49, 0, 0xBB0000}, {12, 50, 0, 0xBF0000}}},
      {"online scores, nothing to send",
       kKindOnlineScores,
       [](GameState*, DialogWorld*) {},
       {{21, -1, 0, 0}, {22, -1, 0, 0}, {23, -1, 2, 0}}},
      {"online scores, registered, a finished story unsent",
       kKindOnlineScores,
       [](GameState* s, DialogWorld* w) {
         s->accountRegistered = 1;
         s->profileSlots[0].storyFinished = 1;
         w->SetNetworkPresent(true);
         w->SetWebScoringPresent(true);
       },
       {{21, -1, 0, 0x880000}, {22, -1, 0, 0}, {23, -1, 0, 0}}},
      {"online scores without links, the scores sent",
       kKindOnlineScores,
       [](GameState* s, DialogWorld* w) {
         s->links = 0;
         s->profileSlots[0].storyFinished = 1;
         s->profileSlots[0].scoreSent = 1;
         w->SetNetworkPresent(true);
         w->SetWebScoringPresent(true);
       },
       {{21, -1, 0, 0}, {23, -1, 2, 0}}},
      {"password entry", kKindPassword, [](GameState*, DialogWorld*) {}, {{33, -1, 0, 0}, {39, -1, 0, 0}}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one game state, world and dialog, so every switch a setup may touch has to
    // be reset here; a new switch in the table needs its reset too, or it leaks into the cases
    // after it.
    for (ProfileSlot& slot : gs->profileSlots) slot = ProfileSlot();
    gs->miniGames = gs->moreGames = gs->developer = gs->webScoring = gs->accountRegistered = 0;
    // The one switch whose default is on; a case has to clear it to lose the links.
    gs->links = 1;
    gs->gameMode = kGameModeStory;
    world.SetNetworkPresent(false);
    world.SetWebScoringPresent(false);
    world.SetPlatformIndex(0);
    c.setup(gs, &world);
    EXPECT_EQ(LinesOf(c.kind), c.lines);
  }
}

TEST_F(DialogLines, LanguagesAreFlaggedInTurnAndOnlyTheCurrentOneIsLit) {
  ASSERT_EQ(strings->OnRawLanguage(3, kStringsFolder, 1, 0), RESULT_OK);
  // The ids are 69 plus the language number, with a gap at 71, but the flags alternate by place in
  // the list: 72 comes third and so has 0x110000 again. State 0 marks the one lit line.
  EXPECT_EQ(LinesOf(kKindLanguages),
            (std::vector<Line>{{69, -1, 1, 0x110000}, {70, -1, 0, 0x220000}, {72, -1, 1, 0x110000}}));
  UINT count = 0;
  // Relies on LinesOf having left the languages kind built.
  EXPECT_EQ(dialog->BuildButtonList(&count)[0].columns, 2) << "the languages stand in two columns";
}

TEST_F(DialogLines, OneLanguageLeavesTheLanguagesLineOut) {
  world.GetWorldData()->fullscreen = 1;
  gs->legalPage = 1;
  for (INT language = 1; language < kLanguageCount; ++language) strings->SetAvailable(language, 0);
  ASSERT_EQ(strings->GetAvailableCount(), 1);
  EXPECT_EQ(
      LinesOf(kKindOptions),
      (std::vector<Line>{
          {40, -1, 0, 0}, {41, -1, 0, 0}, {42, -1, 0, 0}, {46, -1, 0, 0}, {44, -1, 0, 0}, {45, -1, 0, 0}}));
  EXPECT_EQ(LinesOf(kKindPlayOptions),
            (std::vector<Line>{{40, -1, 0, 0}, {41, -1, 0, 0}, {42, -1, 0, 0}, {46, -1, 0, 0}}));
  // The flag belongs to the world's data and not to the dialog, so the test puts it back itself.
  world.GetWorldData()->fullscreen = 0;
}

TEST_F(DialogLines, EmptyKindsBuildAnEmptyDialog) {
  // -1 is also the kind of a dialog that was never built. A kind without lines must still be
  // stored as the current one.
  for (INT kind : {8, 29, 30, 31, 32, 33, 34, 35, 37, -1}) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(LinesOf(kind).empty());
    EXPECT_EQ(dialog->GetDialogKind(), kind);
  }
}

TEST_F(DialogLines, AFileThatCouldNotBeReadIsNamedByItsOwnName) {
  // Only the part after the last separator is shown. It has 31 characters and "en 82" has 5, so
  // the upper line gets (31 - 5) / 2 = 13 blanks.
  dialog->ShowUnreadFile(kKindUnreadSave, u"/home/p/.local/share/Murloft Murloft/Murloft.v2.5.profile_full_1.sav");
  EXPECT_EQ(dialog->GetDialogKind(), kKindUnreadSave);
  EXPECT_EQ(LinesOf(kKindUnreadSave), (std::vector<Line>{{82, -1, 0, 0}, {60, -1, 0, 0}, {65, -1, 0, 0}, {66, -1, 0, 0}}));
  // The shorter line is centred over the longer one.
  EXPECT_EQ(TextOf(kKindUnreadSave, 82), std::u16string(13, u' ') + u"en 82\nMurloft.v2.5.profile_full_1.sav");
  EXPECT_EQ(Node(999), nullptr) << "a question: yes or no";

  // The path mixes both separators: cutting at the backslash alone would leave a folder in the
  // name. 17 characters against 5 give 6 blanks.
  dialog->ShowUnreadFile(kKindUnreadFile, u"Data_full_Win32\\_raw.full.Win32/_profile.full.raw");
  EXPECT_EQ(LinesOf(kKindUnreadFile), (std::vector<Line>{{81, -1, 0, 0}}));
  EXPECT_EQ(TextOf(kKindUnreadFile, 81), std::u16string(6, u' ') + u"en 81\n_profile.full.raw");
  EXPECT_NE(Node(999), nullptr) << "closed to the main menu";
}

TEST_F(DialogLines, PlayTimesCountFromOneSecondAndCarry) {
  struct Case {
    // Thirty ticks make a second, and values from 0 to 1800 are accepted.
    float ticks;
    BYTE minutes, hours;
    const char16_t* text;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The seconds are the whole part of ticks / 30, plus one: 45 gives 1 + 1 = 2. 1770 gives 59 + 1
  // = 60, which carries into the minutes, and 59 minutes then carry into the hours. Minutes stop
  // at 60, so 200 of them with 250 hours read 251:00, and 61 with the carried minute read 255:01.
  // An hour byte of 255 counts as 0.
  const Case cases[] = {
      {0.0f, 0, 0, u"(00:00:01)"},
      {29.9f, 0, 0, u"(00:00:01)"},
      {45.0f, 5, 1, u"(01:05:02)"},
      {1770.0f, 0, 0, u"(00:01:00)"},
      {1770.0f, 59, 2, u"(03:00:00)"},
      {1800.0f, 0, 0, u"(00:01:01)"},
      // A damaged profile's ticks count as none.
      {nan, 3, 0, u"(00:03:01)"},
      {-5.0f, 0, 0, u"(00:00:01)"},
      {1801.0f, 0, 0, u"(00:00:01)"},
      {std::numeric_limits<float>::infinity(), 0, 0, u"(00:00:01)"},
      // Its minutes and hours stop at the ends of their ranges; a time not counted yet is 0.
      {0.0f, 200, 250, u"(251:00:01)"},
      {1770.0f, 61, 254, u"(255:01:00)"},
      {0.0f, 0, 255, u"(00:00:01)"},
  };
  for (const Case& c : cases) {
    ProfileSlot slot = {};
    slot.playTime = PlayTime{c.ticks, c.minutes, c.hours};
    dialog->FormatChapterTime(&slot);
    EXPECT_EQ(U(slot.timeText), c.text) << c.ticks;
  }
}

TEST_F(DialogLines, AUsedSlotShowsItsNameOverItsTime) {
  gs->profileSlots[1].inUse = 1;
  gs->profileSlots[2].inUse = 1;
  // 60 ticks are 2 whole seconds, shown as 3, after 2 minutes.
  gs->profileSlots[2].playTime = PlayTime{60.0f, 2, 0};
  StrCopy(gs->profileNames[2], kProfileNameLength, u"Bob");
  // Begins as RESULT_OK so that the RESULT_FAIL expected of a static text has to come from the
  // call.
  HRESULT r = RESULT_OK;
  // The two lines are centred against each other with blanks.
  const std::u16string named = TextOf(kKindProfiles, 12, 0, &r, 50);
  EXPECT_EQ(r, RESULT_FAIL) << "a static text";
  EXPECT_EQ(named.substr(named.find(u'\n')), u"\nen 12 (00:02:03)");
  // The lower line has 16 characters and "Bob" 3; half of the 13 left over, rounded down, is 6
  // blanks.
  EXPECT_EQ(named.substr(0, named.find(u'\n')), std::u16string(6, u' ') + u"Bob");
  // The text is also kept in the slot, as a side effect of asking for the line.
  EXPECT_EQ(U(gs->profileSlots[2].timeText), u"(00:02:03)");
  // Slot 1 has no name: the default text of line 49.
  const std::u16string unnamed = TextOf(kKindProfiles, 12, 0, nullptr, 49);
  EXPECT_EQ(unnamed.substr(unnamed.find(u'\n')), u"\nen 12 (00:00:01)");
  EXPECT_NE(unnamed.find(u"en 49"), std::u16string::npos);
}

TEST_F(DialogLines, TheAccountLineShowsTheLoginAndTheEmail) {
  StrCopy(gs->login, kLoginLength, u"joe");
  StrCopy(gs->email, kEmailLength, u"joe@x.org");
  // Both rows have nine characters, so centring would add no blanks and the whole text can be
  // compared.
  EXPECT_EQ(TextOf(kKindOnlineScores, 21), u"en 21 joe\njoe@x.org");
}

TEST_F(DialogLines, TheEntryFieldStartsByKindAndMeasuresItsWidestText) {
  StrCopy(gs->login, kLoginLength, u"joe");
  StrCopy(gs->email, kEmailLength, u"joe@x.org");
  struct Case {
    INT kind;
    const char16_t* shown;
    // Length of the measuring text: the entry's limit plus one, so 13 stands for 12 characters and
    // 33 for 32.
    size_t placeholder;
  };
  // Login and email start from the stored values; the profile name and the password start empty,
  // even with a login set.
  const Case cases[] = {{kKindProfileName, u"", 13},
                        {kKindLogin, u"joe", 13},
                        {kKindPassword, u"", 13},
                        {kKindEmail, u"joe@x.org", 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    HRESULT r = RESULT_FAIL;
    EXPECT_EQ(TextOf(c.kind, kLineEntry, 0, &r), c.shown);
    EXPECT_EQ(r, RESULT_OK) << "the entry field";
    // Every glyph is as wide: the first allowed character, as many as the entry holds plus one.
    const std::u16string widest = TextOf(c.kind, kLineEntry, 1, &r);
    EXPECT_EQ(r, RESULT_OK);
    EXPECT_EQ(widest.size(), c.placeholder);
    EXPECT_EQ(widest.find_first_not_of(widest[0]), std::u16string::npos);
  }
}

TEST_F(DialogLines, AnIndexPastTheStringsShowsTheMissingText) {
  std::vector<DWORD> indices = IdentityIndices();
  // Only this line's index is broken, so the play line checked at the end shows that its
  // neighbours still find their strings.
  indices[kLineOptions] = 5000;
  std::vector<BYTE> file = DialogDataFile(4.0f, 3, kDialogLineCount, indices);
  // ReadReleaseData expects the stream to stand behind the 14 bytes of the raw header, so the test
  // skips them by hand.
  CStreamMemory stream(STREAM_READ, file.data() + 14, file.size() - 14);
  ASSERT_EQ(stream.Open(), RESULT_OK);
  ASSERT_EQ(dialog->ReadReleaseData(&stream), RESULT_OK);
  EXPECT_EQ(TextOf(kKindMainMenu, kLineOptions), u"MISSING STRING !!!");
  EXPECT_EQ(TextOf(kKindMainMenu, kLinePlay), u"en 0");
}

TEST_F(DialogLines, LayoutHooksAnswerByLineAndKind) {
  MenuButton label = kDialogDescriptors[kLineLoginLabel];
  MenuButton other = kDialogDescriptors[kLineOptions];
  // Half the screen is 512; the previous button stands at 90 and the close button at 944; N = 32.
  EXPECT_EQ(dialog->GetItemWidth(&label), 2 * std::min(512 - 90, 944 - 512) - 6 * 32);
  EXPECT_EQ(dialog->GetItemWidth(&other), 1024 - 24) << "the base's: the screen less the popup border";
  EXPECT_EQ(dialog->GetItemMode(&label), 2);
  EXPECT_EQ(dialog->GetItemMode(&other), 1);
  dialog->BuildDialog(kKindMainMenu);
  EXPECT_FLOAT_EQ(dialog->GetTextScale(), 0.6f);
  dialog->BuildDialog(kKindOptions);
  EXPECT_FLOAT_EQ(dialog->GetTextScale(), 0.5f);
  Vector3 offset;
  // The call returns the vector it was given, so the y checked next comes from this same call.
  EXPECT_FLOAT_EQ(dialog->GetButtonOffset(&offset, 2)->x, -8.0f);
  EXPECT_FLOAT_EQ(offset.y, 8.0f);
  EXPECT_FLOAT_EQ(dialog->GetButtonOffset(&offset, 7)->y, 0.0f);
}

TEST_F(DialogLines, AnEntryWidthWithNoRoomIsNoWidth) {
  // The navigation buttons closer to the middle than three button widths: the 16-bit width would
  // wrap to a huge one.
  UseSettings("[MENU_DIALOG]\nNAV_PREV_BUTTON_POS_X = 480\nNAV_CLOSE_BUTTON_POS_X = 544\n");
  // The positions are read by Load, so the new settings count only after a reload.
  dialog->Unload();
  ASSERT_EQ(dialog->Load(), RESULT_OK);
  MenuButton label = kDialogDescriptors[kLineEntry];
  EXPECT_EQ(dialog->GetItemWidth(&label), 0);
}

}  // namespace
