// The more pages' tests: the game test world with the dialog box loaded on it (its click sound
// counted), the pages' strings files, picture sheets and settings in the pack, and the world's
// level list and more-games parameters set by the test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "C3DContainer.h"
#include "C3DContainerObject.h"
#include "CMenuDialog.h"
#include "CMoreBase.h"
#include "CParametersStatic.h"
#include "DialogProbe.h"
#include "MenusFixture.h"
#include "OrvaneResult.h"
#include "StringsWriter.h"

// The dialog box with its click sound counted.
class PagesDialog : public CMenuDialog {
 public:
  using CMenuDialog::CMenuDialog;
  void ReplaySound() override { ++clicks; }
  int clicks = 0;
};

// The textures the dialog box loads, and the two picture sheets.
inline std::vector<std::string> PageTextures() {
  return {"dlg_up_left.png",      "dlg_up.png",         "dlg_up_right.png",  "dlg_left.png",
          "dlg_body.png",         "dlg_right.png",      "dlg_bottom_left.png", "dlg_bottom.png",
          "dlg_bottom_right.png", "buttons.slider.png", "buttons.nav.png",   "extended.edition.png",
          "buttons.profiles.png", "buttons.modes.png",  "buttons.langs.png", "logo_platform.png",
          "collection.png",       "more_games.png",     "more_bonus.png"};
}

inline std::string Utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

struct PagesSetup {
  // Game settings after the dialog's collection button (so that button 22 exists).
  std::string settings;
  // The more-games parameters of the pack; empty: none.
  std::string moreGames;
  // The strings files' lines, in English and French ("" for a file left out).
  std::vector<std::u16string> moreGamesStrings = {u"game 0", u"about game 0", u"game 1", u"about game 1",
                                                  u"game 2", u"about game 2"};
  std::vector<std::u16string> moreGamesFrench = {u"jeu 0", u"au sujet du jeu 0", u"jeu 1", u"au sujet du jeu 1"};
  std::vector<std::u16string> moreBonusStrings = {u"bonus 0", u"bonus 1", u"bonus 2", u"bonus 3", u"bonus 4"};
  bool withStrings = true;
  bool withSheets = true;
  // Further entries of the pack.
  std::vector<PackEntry> pack;
  // Level type codes of the world's list.
  std::vector<DWORD> levels;
};

class PagesTest : public MenusTest {
 protected:
  void StartPages(const PagesSetup& setup) {
    GameWorldOptions o;
    o.gameSettings = "[MENU_DIALOG]\nCOLLECTION_BUTTON_TEXTURE_FILE_NAME = collection.png\n" + setup.settings;
    for (const std::string& name : PageTextures()) {
      if (setup.withSheets || name.rfind("more_", 0) != 0) o.pack.push_back({name, Bytes(4 + name.size(), 0x7F)});
    }
    if (setup.withStrings) {
      o.pack.push_back({"strings/_strings.en.moregames.utf8.ucs2.raw", BuildStringFile(setup.moreGamesStrings)});
      o.pack.push_back({"strings/_strings.fr.moregames.utf8.ucs2.raw", BuildStringFile(setup.moreGamesFrench)});
      o.pack.push_back({"strings/_strings.en.morebonus.utf8.ucs2.raw", BuildStringFile(setup.moreBonusStrings)});
    }
    o.pack.insert(o.pack.end(), setup.pack.begin(), setup.pack.end());
    o.pack.push_back({"strings/_strings.fr.utf8.ucs2.raw", BuildStringFile({u"Murloft", u"Murloft"})});
    o.pack.push_back({"strings/_strings.fr.commons.utf8.ucs2.raw", BuildStringFile({u"OK"})});
    Start(o);
    if (HasFatalFailure()) return;

    dialog = new PagesDialog(wd);
    std::string text = "f32 1\nu16 65535\nu32 108\n";
    for (int i = 0; i < 108; ++i) text += "u32 " + std::to_string(i) + "\n";
    const Bytes dialogFile = RawOf(text);
    BytesStream s(dialogFile);
    ASSERT_EQ(dialog->ReadReleaseData(s.get()), RESULT_OK);
    ASSERT_EQ(dialog->Load(), RESULT_OK);
    world->m_pMenuDialog = dialog;

    levels_ = setup.levels;
    world->m_pLevelTypeCodes = levels_.empty() ? nullptr : levels_.data();
    world->m_levelCount = DWORD(levels_.size());
    if (!setup.moreGames.empty()) {
      moreGamesText_ = setup.moreGames;
      state->moreGamesParameters = new CParametersStatic(moreGamesText_.data(), moreGamesText_.size());
    }
  }

  void TearDown() override {
    if (!world) return;
    world->m_pLevelTypeCodes = nullptr;
    world->m_levelCount = 0;
    world->m_pMenuDialog = nullptr;
    delete state->moreGamesParameters;
    state->moreGamesParameters = nullptr;
    if (dialog) {
      dialog->Unload();
      delete dialog;
      dialog = nullptr;
    }
  }

  // The screen-button container's button of the id, or null.
  C3DContainer* ScreenButton(INT id) {
    C3DContainer* all = Probe(dialog).GetScreenButtonContainer();
    C3DContainer* c = all ? all->FindById(DWORD(id)) : nullptr;
    return c != all ? c : nullptr;
  }
  bool ScreenButtonShown(INT id) {
    C3DContainer* c = ScreenButton(id);
    return c && c->IsVisible();
  }
  // The navigation buttons shown, in the order 999, 998, 997, 996, 995, as their ids.
  std::vector<INT> NavigationShown() {
    std::vector<INT> shown;
    for (int k = 0; k < kNavigationCount; ++k) {
      const NavigationButton* b = dialog->GetNavigationButton(k);
      if (b && b->object && b->object->IsVisible()) shown.push_back(kNavigationIds[k]);
    }
    return shown;
  }
  // The world position of a container after an update of the page.
  static std::pair<float, float> PositionOf(C3DContainer* c) {
    float p[3] = {0, 0, 0};
    if (c) c->GetPosition(p);
    return {p[0], p[1]};
  }
  // Where the page's item of the record stands once the pages are brought up to date.
  static std::pair<float, float> ItemAt(CMoreBase* page, DWORD record) {
    Probe(page).GetRootContainer()->UpdateWorld();
    return PositionOf(Probe(page).GetRootContainer()->FindById(record));
  }
  // One frame in which the pointer was pressed at a and released at b.
  void Release(std::pair<float, float> a, std::pair<float, float> b) {
    wd->pressPosition[0] = a.first;
    wd->pressPosition[1] = a.second;
    wd->pointerPosition[0] = b.first;
    wd->pointerPosition[1] = b.second;
    wd->buttonsReleased[0] = 1;
  }
  void NoRelease() { wd->buttonsReleased[0] = 0; }

  PagesDialog* dialog = nullptr;

 private:
  std::vector<DWORD> levels_;
  std::string moreGamesText_;
};
