// The dialog box's data file, its load (layout values, textures, badge, button mesh) and unload.
#include "C3DContainerObject.h"
#include "C3DObject.h"
#include "C3DTexture.h"
#include "DialogFixture.h"
#include "DialogProbe.h"
#include "RawFileHeader.h"
#include "ScreenFactory.h"

namespace {

// The whole message expected when the file's line count is not the one the dialog was built with.
constexpr const char16_t* kCommonsText = u"The commons line count changed,\na new construction must be made";

// The tests here make a bare dialog and never load it, so nothing but the file reader sets the
// values they check.
class DialogData : public DialogTest {
 protected:
  // The file through the raw header check, then the dialog's reader.
  HRESULT Read(const std::vector<BYTE>& file) {
    CStreamMemory stream(STREAM_READ, file.data(), file.size());
    if (stream.Open() < 0) return RESULT_FAIL;
    RawFileHeader header;
    // Besides checking the version and the name, this moves the stream past the header, to where
    // ReadReleaseData begins.
    if (ReadRawFileHeader(&stream, kRawFileVersion, "Murloft", &header) != RawHeaderCheck::kAccepted)
      return RESULT_FAIL;
    return dialog->ReadReleaseData(&stream);
  }
};

TEST_F(DialogData, ReadsTheScaleTheSoundAndTheHundredAndEightIndices) {
  dialog = new TestMenuDialog(wd);
  std::vector<DWORD> indices = IdentityIndices();
  // The last index gets four different bytes, so a wrong byte order, a narrower read or an array
  // one entry short would show.
  indices[107] = 0x01020304;
  ASSERT_EQ(Read(DialogDataFile(2.5f, 17, kDialogLineCount, indices)), RESULT_OK);
  EXPECT_FLOAT_EQ(dialog->GetScale(), 2.5f);
  EXPECT_EQ(dialog->GetSoundIndex(), 17);
  ASSERT_NE(dialog->GetStringIndices(), nullptr);
  EXPECT_EQ(dialog->GetStringIndices()[1], 1u);
  EXPECT_EQ(dialog->GetStringIndices()[107], 0x01020304u);
}

TEST_F(DialogData, AnotherCountOrAShortFileFailsAndKeepsWhatWasRead) {
  dialog = new TestMenuDialog(wd);
  // A good read comes first, so that the failing ones have values they could spoil.
  ASSERT_EQ(Read(DialogDataFile(2.5f, 17, kDialogLineCount, IdentityIndices())), RESULT_OK);
  // The count still says 108 but only 107 indices follow, so the read fails after the count was
  // accepted and no message is set.
  std::vector<BYTE> shortFile =
      DialogDataFile(9.0f, 5, kDialogLineCount, IdentityIndices(kDialogLineCount - 1));
  struct Case {
    const char* name;
    std::vector<BYTE> file;
    bool commonsText;
  };
  // The scale takes 4 bytes and the sound 2. A file cut at 6 bytes therefore lacks just the count
  // and reports it as changed, while one cut at 5 breaks off inside the sound and fails before the
  // count matters.
  const Case cases[] = {
      {"107", DialogDataFile(9.0f, 5, 107, IdentityIndices(107)), true},
      {"109", DialogDataFile(9.0f, 5, 109, IdentityIndices(109)), true},
      {"indices cut short", shortFile, false},
      {"no count", std::vector<BYTE>(shortFile.begin(), shortFile.begin() + 14 + 6), true},
      {"no sound", std::vector<BYTE>(shortFile.begin(), shortFile.begin() + 14 + 5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, or the message of the case before would pass for this one's.
    wd->errorText[0] = 0;
    EXPECT_EQ(Read(c.file), RESULT_FAIL);
    EXPECT_EQ(U(wd->errorText), c.commonsText ? kCommonsText : u"");
    // The files hold 9.0 and 5, so the old values prove that nothing is taken over until the whole
    // file has been read.
    EXPECT_FLOAT_EQ(dialog->GetScale(), 2.5f);
    EXPECT_EQ(dialog->GetSoundIndex(), 17);
    ASSERT_NE(dialog->GetStringIndices(), nullptr);
    EXPECT_EQ(dialog->GetStringIndices()[107], 107u);
  }
}

// Leaves the dialog to each test, because settings and pictures have to be in place before Load
// reads them.
class DialogLoad : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    UseFont();
    UseStrings({"en", "fr", "ko"});
  }
  // Finds a screen button by id, or null. Use it only while the dialog is loaded, since Unload
  // leaves no container to search.
  C3DContainerObject* ScreenButton(INT id) {
    C3DContainer* c = Probe(dialog).GetScreenButtonContainer()->FindById(DWORD(id));
    // A search that answers with the container itself counts as not found: only the buttons in it
    // may be cast.
    return c && c != Probe(dialog).GetScreenButtonContainer() ? static_cast<C3DContainerObject*>(c)
                                                                : nullptr;
  }
};

TEST_F(DialogLoad, LoadsEveryPartAndUnloadsThemAgain) {
  TestRenderer* r = static_cast<TestRenderer*>(world.Get3DEngine());
  // Counted before the dialog exists, so that the same number after Unload shows that no texture
  // was left behind.
  const int texturesBefore = r->Live(TEST_TEXTURE);
  gs->zoomStepCount = 2;
  MakeDialog();
  EXPECT_EQ(wd->textureSizeShift, 0u);
  EXPECT_FLOAT_EQ(dialog->GetScale(), 4.0f) << "the read scale times the uniform scale 1";
  ASSERT_NE(dialog->GetItemsMesh(), nullptr);
  EXPECT_EQ(dialog->GetItemsMesh()->GetGroupCount(), kDialogMeshQuads);
  ASSERT_NE(Probe(dialog).GetGamesTexture(), nullptr);
  EXPECT_FALSE(Probe(dialog).GetGamesTexture()->IsCreated()) << "filled on demand";
  // The navigation buttons draw their frame of the mesh with the navigation texture.
  const NavigationButton* close = dialog->GetNavigationButton(0);
  ASSERT_NE(close->object, nullptr);
  EXPECT_EQ(close->object->GetGroup(), 1);
  ASSERT_NE(close->object->GetTexture(), nullptr);
  // A test texture is 2 plus the length of its file name wide, so the width tells which file was
  // loaded; this name has 15 characters.
  EXPECT_EQ(close->object->GetTexture()->GetWidth(), 2 + 15) << "buttons.nav.png";
  EXPECT_EQ(dialog->GetNavigationButton(4)->object->GetGroup(), 3) << "995";
  EXPECT_FLOAT_EQ(close->x, 944.0f);
  EXPECT_FLOAT_EQ(dialog->GetNavigationButton(4)->x, 90.0f);
  // The badge of the current language is missing: the plain one.
  ASSERT_NE(Probe(dialog).GetExtendedEditionTexture(), nullptr);
  EXPECT_EQ(Probe(dialog).GetExtendedEditionTexture()->GetWidth(), 2 + 20);
  // These buttons exist without any optional picture; the four in the next loop each depend on
  // one.
  for (INT id : {INT(kScreenEdition), INT(kScreenRetry), INT(kScreenPlatform), 0, 13, 14, 20})
    EXPECT_NE(ScreenButton(id), nullptr);
  for (INT id : {kScreenCollection, kScreenMoreGames, kScreenFirstSocial, kScreenSecondSocial})
    EXPECT_EQ(ScreenButton(id), nullptr) << "no collection or social texture: button " << id;

  dialog->Unload();
  EXPECT_EQ(r->Live(TEST_TEXTURE), texturesBefore);
  EXPECT_EQ(Probe(dialog).GetScreenButtonContainer(), nullptr);
  EXPECT_EQ(dialog->GetItemsMesh(), nullptr);
}

TEST_F(DialogLoad, AMissingAlwaysLoadedTextureFailsTheLoad) {
  for (const std::u16string& name : AlwaysLoadedTextures()) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    // Takes away one texture per round. The file is put back at the end with its usual width, so
    // the next round misses only its own.
    Blocks::Remove(name);
    gs->zoomStepCount = 1;
    dialog = new TestMenuDialog(wd);
    EXPECT_EQ(dialog->Load(), RESULT_FAIL);
    EXPECT_EQ(wd->textureSizeShift, 0u);
    EXPECT_EQ(U(wd->errorText), u"Missing file: " + name);
    // Load failed part way, so Unload has to cope with a dialog that holds only some of its parts.
    dialog->Unload();
    delete dialog;
    dialog = nullptr;
    Blocks::AddTexture(name, 2 + name.size());
  }
}

TEST_F(DialogLoad, TheOptionalPicturesBringTheirButtons) {
  gs->firstSocial = 1;
  gs->secondSocial = 1;
  // A named picture that does not exist costs only its buttons; the load itself still succeeds,
  // unlike with the textures of the test before.
  UseSettings("[MENU_DIALOG]\nCOLLECTION_BUTTON_TEXTURE_FILE_NAME = collection.png\n");
  // Named but missing: still no collection buttons; social enabled but its picture missing.
  MakeDialog();
  for (INT id : {kScreenCollection, kScreenMoreGames, kScreenFirstSocial, kScreenSecondSocial})
    EXPECT_EQ(ScreenButton(id), nullptr) << id;
  dialog->Unload();

  Blocks::AddTexture(u"collection.png", 5);
  Blocks::AddTexture(u"buttons.social.png", 6);
  // Loads the same dialog a second time, so this also checks that Unload leaves it fit for another
  // Load.
  ASSERT_EQ(dialog->Load(), RESULT_OK);
  for (INT id : {kScreenCollection, kScreenMoreGames, kScreenFirstSocial, kScreenSecondSocial})
    ASSERT_NE(ScreenButton(id), nullptr) << id;
  EXPECT_EQ(ScreenButton(kScreenCollection)->GetTexture()->GetWidth(), 5);
  EXPECT_EQ(ScreenButton(kScreenFirstSocial)->GetTexture()->GetWidth(), 6);
  // Both social buttons draw from one picture and differ only in the mesh group, 1 and 2.
  EXPECT_EQ(ScreenButton(kScreenFirstSocial)->GetGroup(), 1);
  EXPECT_EQ(ScreenButton(kScreenSecondSocial)->GetGroup(), 2);
}

TEST_F(DialogLoad, TheBadgeIsLookedForInTheLanguageFirst) {
  MakeDialog();
  // The language code goes in front of the extension. The width of 40 sets this badge apart from
  // the plain one, which has 22.
  Blocks::AddTexture(u"extended.edition.ko.png", 40);
  EXPECT_EQ(dialog->LoadExtendedEditionTexture(7), RESULT_OK);
  EXPECT_EQ(Probe(dialog).GetExtendedEditionTexture()->GetWidth(), 40);
  EXPECT_EQ(dialog->LoadExtendedEditionTexture(1), RESULT_OK) << "no French badge: the plain one";
  EXPECT_EQ(Probe(dialog).GetExtendedEditionTexture()->GetWidth(), 2 + 20);
  Blocks::Remove(u"extended.edition.png");
  EXPECT_EQ(dialog->LoadExtendedEditionTexture(1), RESULT_FAIL);
  // With both forms gone, the message names the plain file and not the localized one that was
  // tried first.
  EXPECT_EQ(U(wd->errorText), u"Missing file: extended.edition.png");

  // A name without a dot has no localized form: the plain name loads.
  UseSettings("[MENU_DIALOG]\nEXTENDED_EDITION_BUTTON_TEXTURE_FILE_NAME = badge\n");
  Blocks::AddTexture(u"badge", 9);
  // Bait: a code simply added to the end would find this file and give width 10 instead of 9.
  Blocks::AddTexture(u"badge.ko", 10);
  EXPECT_EQ(dialog->LoadExtendedEditionTexture(7), RESULT_OK);
  EXPECT_EQ(Probe(dialog).GetExtendedEditionTexture()->GetWidth(), 9);
}

TEST_F(DialogLoad, TheLayoutValuesAreScaled) {
  // A 512 x 384 window: sx = sy = 0.5, u = 0.5, v = 0.665.
  ReadScaleSettings(gs, nullptr, 512, 384);
  // Has to come before MakeDialog, which reads the layout during its load.
  UseSettings(
      "[MENU_DIALOG]\nNORMAL_BUTTON_WIDTH = 100\nSMALL_BUTTON_WIDTH = 40\nBIG_BUTTON_WIDTH = 60\n"
      "COLLECTION_BUTTON_SIZE_WIDTH = 200\nCOLLECTION_BUTTON_SIZE_HEIGHT = 100\n"
      "EXTENDED_EDITION_BUTTON_SIZE_WIDTH = 1\nNAV_PREV_BUTTON_POS_Y = 600\n"
      "[LOGOS_CREDITS]\nCREDITS_BUTTON_SIZE = 80\n[MORE_GAMES]\nPLATFORM_TEXTURE_FILE_NAME_WIN32 = "
      "logo.65x33.png\n");
  Blocks::AddTexture(u"logo.65x33.png", 3);
  MakeDialog();
  const DialogLayout& l = dialog->GetLayout();
  // Sizes are kept as scaled halves: 100 * 0.5 / 2 = 25. The small button takes v instead and
  // gives 40 * 0.665 / 2 = 13.3.
  EXPECT_FLOAT_EQ(l.normalHalf, 25.0f);
  EXPECT_FLOAT_EQ(l.smallHalf, 40.0f * 0.665f * 0.5f);
  EXPECT_FLOAT_EQ(l.bigHalf, 15.0f);
  EXPECT_FLOAT_EQ(l.collection[0], 50.0f);
  EXPECT_FLOAT_EQ(l.collection[1], 25.0f) << "both collection sizes scale with sx";
  EXPECT_FLOAT_EQ(l.edition[0], 0.25f) << "one unit across at full scale";
  EXPECT_FLOAT_EQ(l.creditsHalf, 20.0f);
  // The size comes from the "65x33" in the file name, not from the texture, which is 3 wide.
  // Halving drops the fraction before scaling: 65 gives 32, then 16; 33 gives 16, then 8.
  EXPECT_FLOAT_EQ(l.platform[0], 16.0f) << "the whole half of 65, scaled";
  EXPECT_FLOAT_EQ(l.platform[1], 8.0f);
  // A position is scaled but not halved: 600 * 0.5 = 300.
  EXPECT_FLOAT_EQ(dialog->GetNavigationButton(4)->y, 300.0f);
  // The file's 4.0 times the uniform scale of 0.5.
  EXPECT_FLOAT_EQ(dialog->GetScale(), 2.0f);
}

TEST_F(DialogLoad, TheGamesFactoryMakesTheDialogBox) {
  // The factory only constructs the dialog: no kind is built and no action is pending. The caller
  // owns it, so the test deletes it.
  CMenuDialog* made = GameScreenFactory()->CreateMenuDialog(wd);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetDialogKind(), -1);
  EXPECT_EQ(made->GetPendingAction(), kActionNone);
  delete made;
}

}  // namespace
