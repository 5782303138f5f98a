// The more-games page: a paged grid of pictures of other games. A click on a picture opens a text
// about that game in the entry popup with a link button (screen button 25) to its web page; the
// page view also shows the link to the main web site (screen button 22).
//
// What the world calls: CMoreGames(worldData) and Load(language, reserved height) when it opens
// the page (0 or 0x80000001; on failure it unloads and deletes the page); Update and Render every
// frame of the page's state; ReloadText after a language change; Unload, then delete, when it
// closes the page on the dialog's 998 or 999 (which it reads itself after Render).
#pragma once

#include "CMoreBase.h"
#include "win32/Win32Types.h"

class CPopupText;

// The more-games page's record.
struct MoreGamesEntry {
  MoreItem head;
  WCHAR appName[kMoreAppNameLength];
  WCHAR address[kMoreAddressLength];  // empty: no link
};

class CMoreGames : public CMoreBase {
 public:
  explicit CMoreGames(WorldData* worldData);
  ~CMoreGames() override;

  // Release, then the entry popup unloaded and deleted; 0.
  HRESULT Unload() override;
  // Every frame: the page view while no entry is selected, else the entry view, with the dialog's
  // pressed button and its clicked screen button.
  void Update() override;
  // Black over the scene, then the pages or the entry popup, the navigation and screen buttons.
  void Render() override;
  // The strings file ".moregames" of the language, MORE_GAMES of the game settings, the entries
  // (enabled and addresses from the more-games parameters; the running game's own entry hidden;
  // an address that is not an http or https address dropped), the entry popup, the mesh, the
  // picture sheet and the pages. 0, or 0x80000001 at the first step that fails.
  HRESULT Load(INT language, float reservedHeight) override;
  // Entry i, or null outside the entries.
  const MoreGamesEntry* GetEntry(DWORD index);

  // After a language change: the strings file again in the strings manager's language, then the
  // entry popup's text (string 2 x entry + 1) from it when an entry is open. The old strings stay
  // when the file cannot be read.
  void ReloadText();
  // The page view's frame: the screen button 22, the navigation, a click on an entry (which opens
  // it at once), a page turn, or the main web site for button 22 when the links switch is on.
  void UpdatePageView(INT event, INT screenButton);
  // The entry view's frame: button 25 when the entry has an address, the popup's paging; the view
  // ends when the popup closes after its last page.
  void UpdateEntryView(INT event, INT screenButton);

  // An http or https address with something after the scheme and no control character.
  static bool IsWebAddress(const WCHAR* address);

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct MoreGamesProbe;

  INT m_selectedEntry = -1;
  CPopupText* m_pEntryPopup = nullptr;
};
