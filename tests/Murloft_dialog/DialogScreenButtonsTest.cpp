// The screen buttons of the dialog box (where they stand, which flags show them, which one a
// click reports), the games texture on demand and the credits logos.
#include "C3DContainerObject.h"
#include "C3DContainerText.h"
#include "C3DTexture.h"
#include "DialogFixture.h"
#include "DialogProbe.h"
#include "win32/Win32Locale.h"

namespace {

// Each test sets its links, settings and textures first and calls MakeDialog itself, since those
// decide which buttons are made. The helpers then find a button by id, show it, let
// UpdateScreenButtons place it and read its position back. ClickFrom turns two such positions into
// a press and a release. The expected places are fractions of a 1024 by 768 screen.
class ScreenButtons : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    UseFont();
    UseStrings({"en"});
    gs->firstSocial = 1;
    gs->secondSocial = 1;
    Blocks::AddTexture(u"buttons.social.png", 6);
    world.background[0] = 800.0f;
    world.background[1] = 600.0f;
  }
  // Has to run before MakeDialog: without this picture the dialog has neither the collection
  // button nor the more-games button.
  void UseCollection() {
    UseSettings("[MENU_DIALOG]\nCOLLECTION_BUTTON_TEXTURE_FILE_NAME = collection.png\n");
    Blocks::AddTexture(u"collection.png", 5);
  }
  C3DContainer* Button(INT id) {
    C3DContainer* c = Probe(dialog).GetScreenButtonContainer()->FindById(DWORD(id));
    // A search that ends on the container itself counts as no button, so the container's own id
    // cannot pass for one.
    return c && c != Probe(dialog).GetScreenButtonContainer() ? c : nullptr;
  }
  // The buttons shown by the flags, in id order.
  std::vector<INT> Shown(DWORD flags) {
    // Hiding everything first keeps buttons shown by an earlier call out of the result.
    dialog->HideScreenButtons();
    dialog->ShowMenuScreenButtons(flags);
    std::vector<INT> shown;
    for (INT id = 0; id < 30; ++id) {
      C3DContainer* b = Button(id);
      if (b && b->IsVisible()) shown.push_back(id);
    }
    return shown;
  }
  void ExpectAt(INT id, float x, float y) {
    SCOPED_TRACE(id);
    C3DContainer* b = Button(id);
    ASSERT_NE(b, nullptr);
    b->SetVisible(true);
    dialog->UpdateScreenButtons();
    float p[3];
    b->GetPosition(p);
    EXPECT_FLOAT_EQ(p[0], x);
    EXPECT_FLOAT_EQ(p[1], y);
  }
  // Both ids need an existing button, as the pointers are used unchecked. The press is put on the
  // first button and the pointer on the second, and the release flag is up for just the one query,
  // so a later query does not see it.
  INT ClickFrom(INT pressed, INT released) {
    const INT ids[2] = {pressed, released};
    dialog->HideScreenButtons();
    dialog->ShowScreenButtons(ids, 2);
    dialog->UpdateScreenButtons();
    float p[3];
    Button(pressed)->GetPosition(p);
    wd->pressPosition[0] = p[0];
    wd->pressPosition[1] = p[1];
    Button(released)->GetPosition(p);
    wd->pointerPosition[0] = p[0];
    wd->pointerPosition[1] = p[1];
    wd->buttonsReleased[0] = 1;
    const INT clicked = dialog->GetClickedScreenButton();
    wd->buttonsReleased[0] = 0;
    return clicked;
  }
};

TEST_F(ScreenButtons, WithoutACollectionPictureTheSocialButtonsStartAtTheBottom) {
  MakeDialog();
  const float n = dialog->GetLayout().normalHalf;
  ExpectAt(kScreenSecondSocial, 0.07f * 1024.0f, 0.93f * 768.0f);
  // Three half sizes are one and a half buttons, which leaves a gap of half a button between the
  // two.
  ExpectAt(kScreenFirstSocial, 0.07f * 1024.0f, 0.93f * 768.0f - 3.0f * n);
  EXPECT_EQ(Button(kScreenCollection), nullptr);
  EXPECT_EQ(Button(kScreenMoreGames), nullptr);
  EXPECT_EQ(Shown(kShowCollection), std::vector<INT>{}) << "no fall back to 22";
}

TEST_F(ScreenButtons, EveryButtonStandsInItsPlace) {
  UseCollection();
  MakeDialog();
  const DialogLayout& l = dialog->GetLayout();
  const float ch = l.collection[1];
  ExpectAt(kScreenCollection, 0.07f * 1024.0f, 0.93f * 768.0f);
  ExpectAt(kScreenMoreGames, 0.5f * 1024.0f, 0.93f * 768.0f);
  // With a collection button in the corner the social buttons move up by three times its layout
  // height, and the first one stands a further three half sizes above the second.
  ExpectAt(kScreenSecondSocial, 0.07f * 1024.0f, 0.93f * 768.0f - 3.0f * ch);
  ExpectAt(kScreenFirstSocial, 0.07f * 1024.0f, 0.93f * 768.0f - 3.0f * ch - 3.0f * l.normalHalf);
  ExpectAt(kScreenEdition, 1024.0f - l.edition[0], l.edition[1]);
  // The dialog scale 4 and the small-button border ratios 0.25 and 0.15.
  ExpectAt(kScreenRetry, 1024.0f - 3.0f * 4.0f * 0.25f, 3.0f * 4.0f * 0.15f);
  ExpectAt(kScreenPlatform, 512.0f, 768.0f - l.platform[1]);
  // The background is 600 high: the game buttons' column starts at 384 - 300.
  const float y0 = 84.0f;
  // The heights are fractions of the background and the x values fractions of the screen: 84 +
  // 0.65 * 600 puts buttons 0 and 1 at y 474, at x 972.8.
  ExpectAt(0, 0.95f * 1024.0f, y0 + 0.65f * 600.0f);
  ExpectAt(1, 0.95f * 1024.0f, y0 + 0.65f * 600.0f);
  ExpectAt(5, 0.95f * 1024.0f, y0 + 0.89f * 600.0f);
  ExpectAt(13, 0.95f * 1024.0f, y0 + 0.46f * 600.0f);
  ExpectAt(14, 512.0f, y0 + 0.15f * 600.0f);
  ExpectAt(20, 512.0f, y0 + 0.15f * 600.0f);
  // A pair shares its place; the second face shows the cell below the first's.
  auto frame = [&](INT id) { return static_cast<C3DContainerObject*>(Button(id))->GetGroup(); };
  // Counted from frame 21, where the big cells start, 29 is cell 8 and 33 is cell 12: the same
  // column, one row of four further down.
  EXPECT_EQ(frame(0), 29);
  EXPECT_EQ(frame(1), 33);
  EXPECT_EQ(frame(12), 24);
  EXPECT_EQ(frame(16), 30);
  EXPECT_EQ(frame(18), 21);
  EXPECT_EQ(frame(kScreenRetry), 38);
  EXPECT_EQ(static_cast<C3DContainerObject*>(Button(0))->GetTexture(), Probe(dialog).GetGamesTexture());
}

TEST_F(ScreenButtons, TheFlagsShowTheirButtons) {
  UseCollection();
  MakeDialog();
  dialog->BuildDialog(kKindMainMenu);
  EXPECT_EQ(Shown(997), (std::vector<INT>{21, 23, 27, 28})) << "the main menu's flags";
  EXPECT_EQ(Shown(kShowMoreGames | kShowRetry | kShowPlatform), (std::vector<INT>{22, 24, 25}));
  // When both are asked for, the collection button wins and the more-games button stays hidden.
  EXPECT_EQ(Shown(kShowCollection | kShowMoreGames), (std::vector<INT>{21}));
  dialog->BuildDialog(kKindOptions);
  EXPECT_EQ(Shown(0xFF), (std::vector<INT>{21, 23, 24, 25})) << "the social buttons only on the main menu";
  // While an entry dialog is open only the retry button and the platform logo stay.
  dialog->BuildDialog(kKindLogin);
  EXPECT_EQ(Shown(0xFF), (std::vector<INT>{24, 25}));
  // Buttons shown by an id list are not filtered by the dialog kind: these three appear although
  // the login dialog is still open.
  const INT mini[3] = {0, 2, 5};
  dialog->HideScreenButtons();
  dialog->ShowScreenButtons(mini, 3);
  EXPECT_TRUE(Button(0)->IsVisible() && Button(2)->IsVisible() && Button(5)->IsVisible());
  EXPECT_FALSE(Button(1)->IsVisible());
}

TEST_F(ScreenButtons, OnlyAReleaseOnThePressedButtonIsAClick) {
  MakeDialog();
  // The two faces of a pair share their place: a press on restart released on solve is no click.
  EXPECT_EQ(ClickFrom(0, 2), kNoScreenButton);
  EXPECT_EQ(ClickFrom(2, 2), 2);
  EXPECT_EQ(ClickFrom(14, 14), kNoScreenButton) << "the middle buttons have no hit box";
  wd->buttonsReleased[0] = 0;
  EXPECT_EQ(dialog->GetClickedScreenButton(), kNoScreenButton) << "not the frame of a release";
}

TEST_F(ScreenButtons, WithoutLinksTheCollectionButtonCannotBeClickedAndNoSocialButtonIsMade) {
  // The links are switched off before MakeDialog because the social buttons are left out while the
  // dialog is being made. The collection button is still made and shown, it only takes no click.
  gs->links = 0;
  UseCollection();
  MakeDialog();
  EXPECT_EQ(Button(kScreenFirstSocial), nullptr);
  EXPECT_EQ(Button(kScreenSecondSocial), nullptr);
  EXPECT_EQ(ClickFrom(kScreenCollection, kScreenCollection), kNoScreenButton);
  EXPECT_EQ(ClickFrom(kScreenMoreGames, kScreenMoreGames), kScreenMoreGames);
}

TEST_F(ScreenButtons, TheGamesTextureIsFilledOnDemand) {
  MakeDialog();
  C3DTexture* games = Probe(dialog).GetGamesTexture();
  EXPECT_EQ(dialog->LoadGamesButtonTexture(), RESULT_FAIL) << "buttons.games.png is missing";
  Blocks::AddTexture(u"buttons.games.png", 12);
  EXPECT_EQ(dialog->LoadGamesButtonTexture(), RESULT_OK);
  EXPECT_TRUE(games->IsCreated());
  EXPECT_EQ(games->GetWidth(), 12);
  // With the file gone, the next load can only succeed if it leaves the filled texture alone.
  Blocks::Remove(u"buttons.games.png");
  EXPECT_EQ(dialog->LoadGamesButtonTexture(), RESULT_OK) << "already filled";
  dialog->UnloadGamesButtonTexture();
  EXPECT_FALSE(games->IsCreated());
  // The game buttons hold a pointer to this texture object, so unloading empties it but must not
  // replace it.
  EXPECT_EQ(Probe(dialog).GetGamesTexture(), games) << "the object stays";
}

TEST_F(ScreenButtons, TheCreditsLogosComeWithTheVersionText) {
  MakeDialog();
  // The release is up from the start, so the first answers of no logo come from the logos not
  // being loaded and not from a missing click.
  wd->buttonsReleased[0] = 1;
  EXPECT_EQ(dialog->GetClickedCreditsLogo(), kNoCreditsLogo) << "not loaded";
  dialog->RenderCreditsLogos();
  Blocks::AddTexture(u"logo_editor.png", 3);
  Blocks::AddTexture(u"logo_graph.png", 4);
  // Two of the three pictures are there, yet the load leaves no container behind: it is all or
  // nothing, and a later call can start afresh.
  EXPECT_EQ(dialog->LoadCreditsLogos(), RESULT_FAIL) << "logo_dev.png is missing";
  EXPECT_EQ(Probe(dialog).GetCreditsContainer(), nullptr);
  EXPECT_EQ(dialog->GetClickedCreditsLogo(), kNoCreditsLogo);

  Blocks::AddTexture(u"logo_dev.png", 5);
  // Set before the load, which writes the number into the version text.
  gs->buildNumber = 42;
  ASSERT_EQ(dialog->LoadCreditsLogos(), RESULT_OK);
  C3DContainer* credits = Probe(dialog).GetCreditsContainer();
  ASSERT_NE(credits, nullptr);
  EXPECT_EQ(dialog->LoadCreditsLogos(), RESULT_OK);
  EXPECT_EQ(Probe(dialog).GetCreditsContainer(), credits) << "loaded once";

  C3DContainerText* version = nullptr;
  for (void* c = credits->GetChildren()->GetFirst(); c; c = credits->GetChildren()->GetNext()) {
    auto* child = static_cast<C3DContainer*>(c);
    // The kind tag is what makes the cast valid, as the children are of more than one class.
    if (child->GetKindTag() == kContainerText) version = static_cast<C3DContainerText*>(child);
  }
  ASSERT_NE(version, nullptr);
  WCHAR expected[kMenuTextLength];
  FormatString(expected, kMenuTextLength, u"v 2,536 [42] (0x%x) %s", UINT(GetSystemDefaultLangID()),
               g_RendererDescriptors[2].key);
  EXPECT_EQ(U(version->GetText()), U(expected));

  C3DContainer* graph = credits->FindById(7);
  ASSERT_NE(graph, nullptr);
  credits->UpdateWorld();
  float p[3];
  graph->GetPosition(p);
  // On the 1024 by 768 screen this is the point (153.6, 633.6).
  EXPECT_FLOAT_EQ(p[0], 0.15f * 1024.0f);
  EXPECT_FLOAT_EQ(p[1], 0.825f * 768.0f);
  wd->pressPosition[0] = wd->pointerPosition[0] = p[0];
  wd->pressPosition[1] = wd->pointerPosition[1] = p[1];
  EXPECT_EQ(dialog->GetClickedCreditsLogo(), 7);
  wd->buttonsReleased[0] = 0;
  EXPECT_EQ(dialog->GetClickedCreditsLogo(), kNoCreditsLogo);
  dialog->RenderCreditsLogos();

  dialog->UnloadCreditsLogos();
  EXPECT_EQ(Probe(dialog).GetCreditsContainer(), nullptr);
  // Without links the logos are shown but cannot be clicked.
  gs->links = 0;
  ASSERT_EQ(dialog->LoadCreditsLogos(), RESULT_OK);
  // The press and the pointer still stand on logo 7 from the click above, so only the missing
  // links can make this query return no logo.
  wd->buttonsReleased[0] = 1;
  EXPECT_EQ(dialog->GetClickedCreditsLogo(), kNoCreditsLogo);
  wd->buttonsReleased[0] = 0;
}

}  // namespace
