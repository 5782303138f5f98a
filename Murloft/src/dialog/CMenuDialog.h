// The game's one dialog box: the main menu, the pause menu, the options, profiles, languages,
// questions, text entries and online-score pages are dialog kinds 0 to 36 of it, laid out by the
// dialog base. It also owns the screen buttons (menu-screen corner buttons, the retry button and
// the mini-games' buttons) and the credits logos.
#pragma once

#include "EngineFwd.h"
#include "MenuDialogTables.h"
#include "MenusManager.h"
#include "win32/Win32Types.h"

class CGameWorld;
class CManagedWorld;
class CWebScoring;
struct GameState;
struct ProfileSlot;

// The two developer profile names the build gives; an empty one is off.
const WCHAR* FirstDeveloperName();
const WCHAR* SecondDeveloperName();

// What GetClickedScreenButton and GetClickedCreditsLogo answer when nothing was clicked.
constexpr INT kNoScreenButton = 30;
constexpr INT kNoCreditsLogo = 108;

// Ids of the screen buttons.
enum ScreenButton : INT {
  kScreenRestart = 0,
  kScreenSolve = 2,
  kScreenSkip = 4,
  kScreenCollection = 21,
  kScreenMoreGames = 22,
  kScreenEdition = 23,
  kScreenRetry = 24,
  kScreenPlatform = 25,
  kScreenFirstSocial = 27,
  kScreenSecondSocial = 28,
};

// Flags of ShowMenuScreenButtons.
constexpr DWORD kShowCollection = 0x01;
constexpr DWORD kShowMoreGames = 0x02;
constexpr DWORD kShowEdition = 0x04;
constexpr DWORD kShowRetry = 0x08;
constexpr DWORD kShowPlatform = 0x10;
constexpr DWORD kShowFirstSocial = 0x40;
constexpr DWORD kShowSecondSocial = 0x80;

// Frames of the button mesh (its 44 quads).
constexpr UINT kDialogMeshQuads = 44;

// Layout values read by Load, in virtual-screen units.
struct DialogLayout {
  float normalHalf;     // N
  float smallHalf;      // S
  float bigHalf;        // B
  float collection[2];  // CW, CH
  float edition[2];     // EW, EH
  float creditsHalf;    // R
  float platform[2];    // PW, PH
  float smallBorderRatio[2];
};

class CMenuDialog : public MenusManager {
 public:
  explicit CMenuDialog(WorldData* worldData);
  ~CMenuDialog() override;

  // Layout values, frames, the base's load, the textures, the button mesh and the screen
  // buttons, in that order; 0x80000001 when a step fails.
  HRESULT Load() override;
  // The screen-button and credits containers, the base's unload, then every texture; 0.
  HRESULT Unload() override;
  // The pending world action back to none, then the base's update.
  void Update() override;
  // Draws the dialog and handles this frame's click, slider drag, typing and web step.
  void Render() override;
  // The pending world action back to none, then the base builds the kind.
  HRESULT BuildDialog(INT kind) override;
  // The base's scale and sound, then the 108 text indices. 0, or 0x80000001 with the previous
  // data kept (a count other than 108 also puts the commons text into the world's error text).
  HRESULT ReadReleaseData(CStream* stream) override;

  HRESULT OnBack() override;
  // The display mode changed under the dialog (Alt+Enter): an open options dialog is built again,
  // so that its window or full-screen line names the mode there is now.
  void OnDisplayModeChanged();
  HRESULT OnValidate() override;
  HRESULT OnPrevious() override;
  const MenuButton* BuildButtonList(UINT* count) override;
  void ShowNavigationButtons(C3DContainer* dialog) override;
  HRESULT GetButtonText(const MenuButton* record, WCHAR* text, size_t capacity, BYTE flag) override;
  WORD GetItemWidth(const MenuButton* record) override;
  WORD GetItemMode(const MenuButton* record) override;
  float GetTextScale() override;
  Vector3* GetButtonOffset(Vector3* out, INT look) override;
  float GetSliderValue(const MenuButton* record) override;
  void GetButtonTexture(DWORD sideBit, const MenuButton* record, C3DContainerObject* object) override;
  void GetNavButtonFrame(INT id, C3DContainerObject* object) override;

  // The localized badge of the language (its plain name when the localized file is missing);
  // 0x80000001 when neither loads.
  HRESULT LoadExtendedEditionTexture(INT language);
  // The slot's play time "(hh:mm:ss)" into its time text (coded for display in indexed mode).
  void FormatChapterTime(ProfileSlot* slot) const;

  // The release of this frame on a line: true when it did something.
  bool OnClick();
  // The action of a reported id; hit is the clicked node when there is one. True when handled.
  bool OnLineClicked(INT id, C3DContainer* hit);
  // The slider under the pointer follows it; never reports an action.
  bool OnSliderDrag();
  // The entry typed into a dialog of that kind (profile name, login, password, else e-mail) kept.
  void CommitEntry(INT kind);
  void CommitProfileName(const WCHAR* text);
  void CommitLogin(const WCHAR* text);
  void CommitPassword(const WCHAR* text);
  void CommitEmail(const WCHAR* text);
  // A typed login or password kept in its field, then the dialog of the next question; an empty
  // entry changes nothing.
  void CommitAccountField(const WCHAR* entry, WCHAR* field, size_t length, INT nextKind);
  // Opens a kind that tells the player a file could not be read (kKindUnreadFile, kKindUnreadSave);
  // its text names the file (the last part of path).
  void ShowUnreadFile(INT kind, const WCHAR* path);
  // The scoring client's request state reset and its queue rebuilt from the slots, then web step 4
  // with the sending dialog (kind 18): the first score request follows two frames later.
  void StartScoreSending();

  // Screen buttons.
  void HideScreenButtons();
  void ShowMenuScreenButtons(DWORD flags);
  void ShowScreenButtons(const INT* ids, UINT count);
  void UpdateScreenButtons();
  void RenderScreenButtons();
  // The button clicked this frame, kNoScreenButton when none.
  INT GetClickedScreenButton();
  HRESULT LoadGamesButtonTexture();
  void UnloadGamesButtonTexture();

  // Credits logos and version text.
  HRESULT LoadCreditsLogos();
  void UnloadCreditsLogos();
  // The logo clicked this frame, kNoCreditsLogo when none (also while the logos are not loaded).
  INT GetClickedCreditsLogo();
  void RenderCreditsLogos();

  INT GetPendingAction() const { return m_pendingAction; }
  // The scoring client ends a request's steps with 0.
  void SetWebStep(DWORD step) { m_webStep = step; }
  const DialogLayout& GetLayout() const { return m_layout; }
  const DWORD* GetStringIndices() const { return m_pStringIndices; }
  // The value at which slider 0 (music), 1 (sound) or 2 (gamma) last ticked; -1 before.
  float GetSliderMemory(int slider) const {
    return slider >= 0 && slider < 3 ? m_sliderMemory[slider] : -1.0f;
  }

 protected:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct MenuDialogProbe;

  // One web step of the frame. Render skips it in the frame that set the step, so that the
  // sending dialog is on screen for a whole frame before its request blocks.
  virtual void AdvanceWebStep();
  // The scoring client's request state back to idle, when there is a scoring client.
  virtual void ResetScoringState();
  CWebScoring* Scoring() const;
  // Web step 0 and the connection-failure dialog.
  void FailWebStep();

  CGameWorld* World() const;
  // The same world as the managed world, for its services (window, options file, sound, brightness).
  CManagedWorld* Managed() const;
  GameState* State() const;
  // The text of a line: its string in the current language, or "MISSING STRING !!!".
  const WCHAR* LineText(INT line) const;
  // The mesh quads by frame (BuildDialogMesh, between its lock and unlock).
  void BuildDialogMesh();
  HRESULT LoadFrame(C3DTexture* textures[9]);
  HRESULT LoadTextures();
  HRESULT CreateScreenButtons();
  HRESULT CreateCreditsContainer();
  // A texture of the table through the auto-loader, or null (logged) when it is missing.
  C3DTexture* LoadTexture(const WCHAR* section, const WCHAR* key, const WCHAR* defaultName);
  void DeleteTexture(C3DTexture*& texture);
  // True when a texture file of that name is there in the textures' source.
  bool TextureExists(const WCHAR* name) const;
  // Entry buffer shown as one mask character per typed character (password entry).
  void MaskEntry();
  void OpenKind(INT kind) { BuildDialog(kind); }
  // The options file (names, account, volumes, brightness, language) written now, as the player
  // committed them.
  void SaveOptionsNow();
  bool AnyFinishedUnsent() const;
  bool AnySlotDated() const;
  void DecodeForDisplay(WCHAR* text) const;
  // The typed source copied into text (kMenuTextLength characters) in its stored form.
  void EncodeFromDisplay(const WCHAR* source, WCHAR* text) const;

  INT m_pendingAction = kActionNone;
  float m_readScale = 0.0f;
  DialogLayout m_layout = {};
  C3DTexture* m_pFrameTextures[9] = {};
  C3DTexture* m_pNavTexture = nullptr;
  C3DTexture* m_pCollectionTexture = nullptr;
  C3DTexture* m_pEditionTexture = nullptr;
  C3DTexture* m_pProfilesTexture = nullptr;
  C3DTexture* m_pModesTexture = nullptr;
  C3DTexture* m_pLanguagesTexture = nullptr;
  C3DTexture* m_pLogoTextures[3] = {};  // editor, graphics, developer
  C3DTexture* m_pPlatformTexture = nullptr;
  C3DTexture* m_pGamesTexture = nullptr;
  C3DTexture* m_pSocialTexture = nullptr;
  C3DContainer* m_pScreenButtons = nullptr;
  C3DContainer* m_pCredits = nullptr;
  DWORD m_webStep = 0;                              // 0 idle, 1 to 6 the steps of the scoring requests
  float m_sliderMemory[3] = {-1.0f, -1.0f, -1.0f};  // music, sound, gamma
  DialogButtonDesc m_lines[kDialogLineCount] = {};
  WCHAR m_unreadFile[kMenuTextLength] = {};  // the file the unread-file kinds name
  UINT m_lineCount = 0;
};
