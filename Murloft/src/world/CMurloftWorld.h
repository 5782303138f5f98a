// The game's world: the only world the program makes. It configures the managed world for the game
// (identity, source kinds, options), owns the game state block, the screens, the components and
// the popups, loads every game part on top of the managed world in a fixed order and unloads them
// again, keeps the options and the three player profiles, and answers the pointer operations. The
// screens see it only as the game world of CGameWorld.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "C3DMath.h"
#include "CGameWorld.h"
#include "CManagedWorld.h"
#include "GameState.h"
#include "LegalLines.h"
#include "ProfileFile.h"
#include "win32/Win32Types.h"

class CParameters;
class CStream;
class CStreamFile;
class ScreenFactory;
class CBackground;
class CBorders;
class CBubbleText;
class CFlashlight;
class CHint;
class CInertiaPosition;
class CMenuDialog;
class CParticules;
class CPopupText;
class CScreenLayeredTimer;
class CStars;
class CToolbar;
class CTouchScreen;
class CWebScoring;
class ScreenLayeredLabels;
class ScreenLayeredBase;
class ScreenLayeredLevelBase;
class ScreenLayeredLevelKvo;
class ScreenLayeredTooltipBase;
struct GameState;
struct LayerState;
struct TextItem;
// ---- Classes of the screen flow ----
class CInertiaPosition;
class CMoreBonus;
class CMoreGames;
class CScreenLayeredMenu;

// The tooltips-busy value that a tooltip lock or unlock sets.
constexpr INT kTooltipLockBusy = 3;
constexpr INT kNoLevel = -1;
// The language member's value when no options file gave one.
constexpr INT kNoLanguage = 12;
// The brightness member's value when no options file gave one.
constexpr WORD kNoBrightness = 0xFFFF;
// World events raised around a long load inside a frame, and after a language change.
constexpr DWORD kWorldEventLoadStart = 16;
constexpr DWORD kWorldEventLoadEnd = 17;
constexpr DWORD kWorldEventLanguage = 21;
// Raw data files of the game by their suffix (MakeRawName).
constexpr const WCHAR* kConstructionSuffix = u"_construct.raw";
constexpr const WCHAR* kVirginProfileSuffix = u"_profile.full.raw";
// The name under which the scoring account's password is kept in the user's secret store.
constexpr const WCHAR* kPasswordSecretName = u"murloft-scoring-password";

class CMurloftWorld : public CManagedWorld, public CGameWorld {
 public:
  // Allocates the game state block (null when out of memory) and gives it to the world data.
  CMurloftWorld();
  // Frees the game state block and clears its pointer in the world data.
  ~CMurloftWorld() override;

  // The reference size and scale factors of the window, CManagedWorld::Load, the screenshot, the
  // sounds manager, then the game (LoadWorld). 0 or 0x80000001.
  HRESULT Load(HWND__* window, WORD width, WORD height, BYTE colorDepth, BYTE fullscreen, BYTE resizable,
               BYTE verticalSync, DWORD screenOrientation, const WCHAR* dataPath, WORD realWidth,
               WORD realHeight) override;
  // The game (UnloadWorld), then CManagedWorld::Unload, whatever the first answered. 0 or
  // 0x80000001.
  HRESULT Unload() override;

  HRESULT SetLaunchOptions(DWORD mask) override;
  // Configures the world, reads the developer file and the options file. 0, or 0x80000001 when
  // the options file is missing or damaged (the fields read before the damage stay).
  HRESULT LoadOptions(const WCHAR* applicationName, const WCHAR* dataPath, DWORD option1, DWORD option2) override;
  // Needs the strings and brightness managers and, with an audio module, the sounds and music
  // managers; without them nothing is written: 0x80000001. The password goes to the secret store,
  // never into the file.
  HRESULT SaveOptions() override;
  HRESULT SetViewSize(WORD width, WORD height) override;
  // The options, then in story mode the current slot's profile.
  HRESULT SaveAll() override;
  // Game string 1 of the current language; without a strings manager the default text, or the
  // application name when that is null.
  HRESULT MakeWindowTitle(const WCHAR* ignored, const WCHAR* defaultText, WCHAR* output, size_t capacity) override;

  // Not consumed (0x80000001) until the game answers them; OnTwoPointerMove answers 0.
  HRESULT OnPointerDown(float x, float y, DWORD id) override;
  HRESULT OnPointerMove(float x, float y, DWORD id) override;
  HRESULT OnPointerCancel() override;
  HRESULT OnPointerUp(float x, float y, DWORD id) override;
  HRESULT OnTwoPointerMove(float x1, float y1, float x2, float y2) override;
  HRESULT OnPointerWheel(float delta) override;

  // The game's parts, made after the managed world has loaded and released before it unloads.
  // UnloadWorld releases everything it finds, then reports the first failure.
  virtual HRESULT LoadWorld(DWORD ignored);
  virtual HRESULT UnloadWorld();
  // The identity of the game (window class "Murloft", source kinds 0x42422) with the data path
  // ("Data_full_Win32\" when null), the raw folder prefix and the two option flags.
  void Configure(const WCHAR* applicationName, const WCHAR* dataPath, BYTE option1, BYTE option2);

  // The path of a saved file: "<user data>/Murloft <application name>/<application name>.v2.5.<base
  // name>", the folders made first when asked. 0, or 0x80000001 (logged) when the user has no
  // usable home or the path does not fit.
  HRESULT MakeSavePath(const WCHAR* baseName, bool createFolders, WCHAR* output, size_t capacity,
                       const WCHAR* applicationName);
  // The developer file of the data folder: 0 when it opened, else 0x80000001.
  HRESULT LoadPrefetchParams();

  // The slot's profile file: its header only, or whole. 0x80000001 when it does not open or is
  // refused (the cause logged; the slot is then not started).
  HRESULT OnLoadProfile(BYTE slot, bool full);
  // Writes the slot's profile whole or not at all: the old file stays on any failure.
  HRESULT SaveProfileSlot(BYTE slot);
  // The virgin profile of the data set into the slot: its world part and its times, the slot's
  // own date-valid byte kept. 0 or 0x80000001.
  HRESULT OnLoadVirginProfile(BYTE slot);
  // A profile from the stream into record: the header part is checked whole before it replaces
  // the record; with full, the world part follows (only for a slot in use, or the virgin file).
  HRESULT LoadProfile(CStream* stream, ProfileSlot* record, bool full, bool virgin);
  // The header part and the world part; false-free: 0, or 0x80000001 at the first failure.
  HRESULT SaveProfile(CStream* stream, const ProfileSlot* record);
  // The frame's time into the slot's play time and its current level's time.
  void AccumulatePlayTime(BYTE slot);

  // Reads the construction file and builds the screens from their type codes. 0 or 0x80000001.
  HRESULT OnPrepareGame(DWORD ignored);
  // The more-games parameters of the packs into the game state; the partners' file is only
  // looked for. Both answer 0.
  HRESULT OnLoadMoreGames();
  HRESULT OnLoadPartners();
  // One intro logo's texture name (LOGOS_INTRO LOGO_TEXTURE_<index + 1>_WIN32, a leading '*'
  // dropped); 0.
  HRESULT LoadIntroLogo(INT index, INT platform, CParameters* gameSettings, WCHAR* output, size_t capacity, BYTE skip);
  // The strings of a language (12: the current one) and the font pages it needs.
  HRESULT OnRawLanguage(INT language);

  const WCHAR* GetDataPath() const { return m_dataPath; }
  INT GetLanguage() const { return m_language; }
  float GetMusicVolume() const { return m_musicVolume; }
  WORD GetBrightness() const { return m_brightness; }

  // ---- The game world the screens see (CGameWorld.h says what each answers) ----
  CStringsManager* GetStringsManager() const override { return m_pStrings; }
  COrvaneFont* GetFont() const override { return m_pFont; }
  INT GetFontType() const override { return m_fontType; }
  CHint* GetHint() const override { return m_pHint; }
  CToolbar* GetToolbar() const override { return m_pToolbar; }
  CStars* GetStars() const override { return m_pStars; }
  CBorders* GetBorders() const override { return m_pBorders; }
  CFlashlight* GetFlashlight() const override { return m_pFlashlight; }
  CBubbleText* GetBubbleText() const override { return m_pBubbleText; }
  CBackground* GetBackground() const override { return m_pBackground; }
  CParticules* GetParticules() const override { return m_pParticules; }
  CWebScoring* GetWebScoring() const override { return m_pWebScoring; }
  CMenuDialog* GetMenuDialog() const override { return m_pMenuDialog; }
  ScreenLayeredLabels* GetLabels() const override { return m_pLabels; }
  CScreenLayeredTimer* GetCountdown() const override { return m_pCountdown; }
  CPopupText* GetTutorialPopup() const override { return m_pTutorialPopup; }
  // MAIN_FONT GAME_FONT_SIZE_WIDTH and _HEIGHT (30 x 30 until the game's load reads them), and
  // POPUP_TEXT_SIZE_BORDER times scale x: the managed world keeps both.
  const float* GetGameTextSize() const override { return CManagedWorld::GetGameTextSize(); }
  // White until the game's load reads it.
  DWORD GetTextColor() const override { return m_textColor; }
  WORD GetPopupBorder() const override { return GetPopupTextBorder(); }
  // The dialog box's MenusManager::ReplaySound.
  void ReplayDialogClick() override;

  DWORD GetLevelCount() const override { return m_levelCount; }
  ScreenLayeredLevelBase* GetLevel(INT index) const override;
  DWORD GetLevelTypeCode(INT index) const override;
  INT GetCurrentLevel() const override { return m_currentLevel; }
  DWORD GetTooltipCount() const override { return m_tooltipCount; }
  ScreenLayeredTooltipBase* GetTooltip(INT index) const override;
  INT GetTooltipsBusy() const override { return m_tooltipsBusy; }
  INT GetLevelBusy() const override { return m_levelBusy; }
  ScreenState GetScreenState() const override { return m_screenState; }
  // The state to enter next, the one a drawn frame found included.
  ScreenState GetPendingState() const override;
  INT GetObjectiveText() const override { return m_objectiveText; }

  HRESULT SelectLevel(INT level) override;
  HRESULT SelectParam(INT param) override;
  void FinishGame(BYTE aborted) override;
  HRESULT StartGameAtLevel(INT level) override;
  void ShowMoreBonus() override;
  void ShowSolvedDialog() override;
  void ReturnToMainMenu() override;
  void ResumeLevel() override;
  void PauseGame() override;
  HRESULT ShowTutorial(DWORD page) override;
  void ShowObjectivePopup() override;
  void RequestZoomToggle() override;
  void SkipCurrentStep() override;
  void SetObjectiveText(const TextItem* item) override;
  // ScreenLayeredLevelBase::PushPopupText of the current level.
  void PushLevelPopupText(INT text) override;
  // ScreenLayeredLevelKvo::TakePart of the level.
  HRESULT TakeScenePart(INT level, WORD part, BYTE silent, WORD source) override;
  C3DObject* GetSceneSilhouette(INT level) const override;

  void AutoCenterOn(const Vector3* point, float zoom) override;
  void AutoCenterToMaxXMinY() override;
  void AutoCenterToMaxXMaxY() override;
  void ResetCameraView() override;
  void SetCameraPan(const Vector3* position) override;
  void SetViewOffset(const Vector3* offset) override;
  float ComputeFitZoom(float width, float height, bool toolbarSuppressed, bool menuStripSuppressed) override;
  float ComputeFitZoomX(float width, bool menuStripSuppressed) override;
  float ComputeFitZoomY(float height, bool toolbarSuppressed) override;
  void ComputeBackgroundSize(float* size, bool toolbarSuppressed, bool menuStripSuppressed) override;
  bool IsZoomDisabled() override;
  BYTE GetSceneViewFlag() override;

  float GetMenubarWidth() override;
  float GetBarHeight() override;
  bool IsLevelMenubarSuppressed() override;
  bool IsLevelToolbarSuppressed() override;
  bool IsLevelPointerPanning() override;

  void LockTooltip(BYTE tooltip) override;
  void UnlockTooltip(BYTE tooltip) override;
  void OpenUrl(const WCHAR* address) override;
  void OpenUrlAndQuit() override;

  void RequestLanguage(INT language) override;
  void EraseProfileSlot(BYTE slot, BYTE clearName) override;
  // SaveProfileSlot, except in bonus-replay mode.
  HRESULT SaveGameProgress(BYTE slot) override;
  void SetMusicVolume(float value, BYTE apply) override;
  void SetSoundVolume(float value) override;

  // ---- The world's own flow, tooltips and pages ----
  // 0 when a pending text went into the in-game popup, else 0x80000001.
  HRESULT ShowNextInGameText(ScreenState state);
  // The first tooltip that takes the click answers 0; 0x80000001 when none does.
  HRESULT TryTooltipClick(float x, float y);
  void UpdateTooltips();
  HRESULT OpenMoreGames(INT language);
  HRESULT OpenMoreBonus(INT language);
  void CloseMoreGames();
  void CloseMoreBonus();

  // ---- What the world's tests and tools read ----
  GameState* GetGameState() const;
  // The 50 string indices of the tutorial file (the game state's table).
  const DWORD* GetTutorialTable() const;
  ScreenState GetPreviousState() const { return m_previousState; }
  INT GetNextLevel() const { return m_nextLevel; }
  INT GetAskedParam() const { return m_askedParam; }
  DWORD GetTooltipTypeCode(INT index) const;
  CPopupText* GetObjectivePopup() const { return m_pObjectivePopup; }
  CPopupText* GetWaitingPopup() const { return m_pWaitingPopup; }
  CPopupText* GetInGamePopup() const { return m_pInGamePopup; }

  // ---- Screen states: the frame's update and drawing, the state changes and the level flow ----
  // The frame: what the last drawn frame led to first (EnterDrawnFrame), the common steps, then
  // the current state's and the deferred level switch; last the steps its drawing goes on from
  // (PrepareDrawing).
  HRESULT Update() override;
  // The current state's drawing, which changes no state: what it finds (a change, the work a click
  // or an entered level asks) waits for EnterDrawnFrame. With a change pending the frame is
  // captured at its end, for the next state to fade in over.
  void Render() override;
  // Immediate (or, in developer mode, with Ctrl held) or pending until the end of the frame's
  // drawing; both busy words and the frame's pointer presses are cleared either way. Called while
  // the frame is drawn, the change is kept for EnterDrawnFrame. 0.
  virtual HRESULT GoToState(ScreenState state, bool deferred);
  virtual void ApplyPendingState();
  // What the last drawn frame led to, before anything else sees the world (the next update or
  // message): the work its drawing left, the change it found, then the pending state the frame was
  // captured for. Nothing when no frame was drawn since.
  void EnterDrawnFrame();
  // The main menu dialog, entered over the loading screen.
  void ShowMainMenu();
  // A new story from the virgin profile, the first level asked. 0 or 0x80000001; a data file that
  // keeps it from starting is named to the player.
  HRESULT StartNewGame();
  // The story of the current slot from its file, its current level asked; a story past its last
  // level ends. 0 or 0x80000001; a file that cannot be read is named to the player.
  HRESULT ContinueGame();
  // The dialog box names the file to the player in that kind (and the log gives its path).
  void TellUnreadFile(INT kind, const WCHAR* path);
  // Enters the level asked (the loading states call it): its models, its mode, the camera and the
  // components; the slot is saved in story mode.
  void EnterLevel(INT level);
  // The next level's start text into the waiting popup, its first page shown: 0, else 0x80000001.
  HRESULT PrepareWaitingText();
  // The countdown ran out.
  void OnTimeOut();
  // The menu scene shown behind the main menu (null while the scenes are not there); no game runs
  // afterwards.
  CScreenLayeredMenu* ActivateIntroMenu();
  CScreenLayeredMenu* ActivateOutroMenu();
  // The game mode; the slot record kept by a bonus replay comes back when mode 1 is left.
  void SetGameMode(DWORD mode);
  CScreenLayeredMenu* GetIntroMenu() const { return m_pIntroMenu; }
  CScreenLayeredMenu* GetOutroMenu() const { return m_pOutroMenu; }
  CMoreGames* GetMoreGames() const { return m_pMoreGames; }
  CMoreBonus* GetMoreBonus() const { return m_pMoreBonus; }
  CTouchScreen* GetTouchScreen() const { return m_pTouchScreen; }
  CInertiaPosition* GetDragInertia() const { return m_pDragInertia; }
  CInertiaPosition* GetCreditsDrag() const { return m_pCreditsDrag; }

  // ---- What the screen states ask of the find-the-objects scene ----
  // The scene's search mode starts again (its EndMode with restart and the current mode's
  // follow-up); 0x80000001 when the level is not a scene.
  HRESULT RestartSceneMode(INT level);
  // The scene's quiz (RunQuiz): 0 when an answer was selected or confirmed this frame.
  HRESULT RunSceneQuiz(INT level);
  // With time attack on: each scene's search modes take their extra seconds, and each param that
  // starts in a search its extra zoom.
  void ApplyTimeAttack();

  // ---- Camera pan and zoom (CMurloftWorldCamera.cpp) ----
  // The pan (3 floats: where the level's top-left corner lies, virtual units; with relative, a
  // position 0 to 1 across the free range) and the zoom (-1: fit) of the current level held to
  // its limits, with the wheel delta or one zoom-button step applied about the pointer or the
  // screen centre, and while overscroll (may be null) is above 0 the touching allowance. Nothing
  // changes without a level or while its size or the zoom is not above 0. The overscroll's decay
  // is the frame's (UpdateCamera).
  void SolveCamera(float* pan, bool relative, float* zoom, float wheel, bool step, float* overscroll,
                           bool touching);
  // The game state's scene, interface and background matrices for this frame.
  void ApplyCamera();
  void StopAutoCenter();
  // The pan at the level's start corner, the zoom at fit, no wheel delta.
  void ResetCameraStart();
  // One frame of the auto-centre's glide; it stops when its progress passes 1.
  void AdvanceAutoCenter();
  // The camera's part of every frame, in its order: the drag inertia's step on the pan (not while
  // a scene-view scene's toolbar is collapsed), in level play the auto-centre and the solve, the
  // matrices, the over-click timer, and the overscroll's decay once no pointer touches.
  void UpdateCamera();
  const float* GetPan() const { return m_pan; }

  // ---- Pointer, over-click rule and developer keys (CMurloftWorldPointer.cpp) ----
  // The managed world's handling, then in developer mode the developer keys. 0x80000001 when
  // the managed world's fails, else 0.
  HRESULT OnMessage(WorldMessage* message) override;
  // 1 or 2 turns the view when it differs, and the tilt reference is taken again; others nothing.
  void SetScreenOrientation(DWORD orientation) override;
  // The first tilt is the reference; later ones steer the view offset.
  void OnTilt(float x, float y, float z) override;
  // The scene part of that layer into the unlocked inventory tooltip the layer names: 0 when an
  // item of it takes the part, else 0x80000001.
  HRESULT GiveToInventory(DWORD layer);

  // ---- Credits and legal pages (CMurloftWorldPages.cpp) ----
  // A page text file (path as MakeStringFilePath gives it) into out, kPageTextCapacity units: 0,
  // or 0x80000001 when it is missing, damaged or longer than kPageTextLength (logged).
  HRESULT OnWhoisTextEx(const WCHAR* path, WCHAR* out, DWORD ignored);
  // The credits text of the language, laid out for the page. 0, or 0x80000001 when its main
  // credits file cannot be read.
  HRESULT LoadCredits(INT language);
  // The legal lines of the language, laid out. 0, or 0x80000001 when its file cannot be read.
  HRESULT Load_Legals(INT language);
  void ClearLegals();
  // The pages' steps of the frame in the state given: the credits and legals for the update, the
  // loading screen of their openings too for the drawing; other states do nothing.
  void UpdateTextPages(ScreenState state);
  void RenderTextPages(ScreenState state);
  // The credits text and the legal lines go (the world's unload).
  void ReleasePages();
  const WCHAR* GetCreditsText() const { return m_pCreditsText.get(); }
  const float* GetCreditsTextSize() const { return m_creditsTextSize; }
  LegalLines& GetLegalLines() { return m_legalLines; }


 protected:
  // The factory the screens and components are made by.
  virtual ScreenFactory* GetScreenFactory() const;
  // A raw data file of the game by its suffix ("_construct.raw"), header checked; a missing one
  // logs the format with the name. The caller closes and deletes the stream. A file that is not
  // there, or whose header is refused, is named in the world's error text for the load-error box.
  CStream* OpenGameRaw(const WCHAR* suffix, const WCHAR* failureFormat);
  // The world's error text names the raw data file whose contents were refused.
  void NameDamagedRaw(const WCHAR* suffix);
  // Each screen made by OnPrepareGame is loaded and reads its raw file here; the labels and
  // countdown layers are made and read in PrepareLayers. The screen kinds fill them as they land.
  HRESULT PrepareLevel(INT index);
  HRESULT PrepareTooltip(INT index);
  virtual HRESULT PrepareLayers();
  // Releases every level and tooltip screen through its kind's entry, then the lists.
  void ReleaseScreens();

  // The stream a save writes through: a file stream that renames its temporary into place on
  // Close. Null when it could not be made.
  virtual CStreamFile* CreateSaveStream(const WCHAR* path);
  // One save file written whole through CreateSaveStream, or not at all: the old file stays when
  // write (null: an empty file) or the completion fails, and the failure is logged with the
  // operation, the path and the system's reason. 0 or 0x80000001.
  HRESULT WriteSaveFile(const WCHAR* operation, const WCHAR* path, const std::function<HRESULT(CStream*)>& write);
  void LogSaveFailure(const WCHAR* operation, const WCHAR* path, const char* reason);
  // The temporary files that saves cut short (a killed game) left beside the options file and the
  // three profiles are removed, each with a log line.
  void RemoveLeftSaveTemporaries(const WCHAR* optionsPath);

  // LoadWorld's stages: the services and their settings, the game settings, the profiles'
  // headers and the maximum zoom.
  HRESULT LoadWorldServices();
  HRESULT LoadGameFont();
  HRESULT ReadWorldSettings();
  HRESULT LoadProfiles();
  void ComputeMaximumZoom();

  // The counts a profile of this data set is written with.
  ProfileCounts CurrentProfileCounts() const;
  // The world's values of the world part, and their taking back after they were checked.
  ProfileWorld CurrentProfileWorld() const;
  bool IsProfileWorldAcceptable(const ProfileWorld& world) const;
  // A level's param count, for the asked param of a profile (0 outside the level list).
  DWORD LevelParamCount(INT level) const;
  void ApplyProfileWorld(const ProfileWorld& world);
  // The components' and screens' blocks after the world's values, in their fixed order.
  virtual HRESULT SaveProfileBlocks(CStream* stream);
  virtual HRESULT LoadProfileBlocks(CStream* stream, WORD version);
  // "%s%s.v2.5.profile_full_%d.sav" of a slot.
  HRESULT MakeProfilePath(BYTE slot, bool createFolders, WCHAR* output, size_t capacity);
  // A raw data file's name: the raw folder prefix and the suffix, with the data path in front
  // when raw files are plain files.
  void MakeRawName(const WCHAR* suffix, WCHAR* output, size_t capacity) const;
  // After a refused full load: the world part again from the virgin profile, no game running.
  void RestoreVirginWorld();
  // The per-level time arrays of the three slots (level count entries, all none) and their
  // freeing.
  HRESULT AllocateLevelTimes(DWORD levelCount);
  void FreeLevelTimes();

  WCHAR m_dataPath[kWorldPathLength] = {};
  float m_gameTextSize[2] = {30.0f, 30.0f};
  DWORD m_textColor = 0xFFFFFFFF;

  // ---- Screen states ----
  ScreenState m_screenState = ScreenState::kMainMenu;
  ScreenState m_previousState = ScreenState::kDeveloperReload;
  ScreenState m_pendingState = kNoPendingState;
  // The frame's drawing runs; a drawn frame waits for EnterDrawnFrame, captured or not.
  bool m_drawing = false;
  bool m_frameDrawn = false;
  bool m_frameCaptured = false;
  // What the drawing found: an immediate change, a deferred one, the work it leaves for after it
  // (bits of DrawnWork) and the address a click asked, kept whole (the page it came from may go
  // before it is opened). EnterDrawnFrame enters and does them.
  struct DrawnFinds {
    bool change = false;
    ScreenState state = kNoPendingState;
    ScreenState pending = kNoPendingState;
    DWORD work = 0;
    std::u16string address;
  };
  DrawnFinds m_drawn;
  // The immediate change a state's step asks while ChangesAfterDrawing is held, for after the
  // frame's drawing; and whether such a step ran since the last drawing (it runs once a frame
  // drawn: a frame may go undrawn).
  bool m_afterDrawing = false;
  bool m_changeAfterDrawing = false;
  ScreenState m_stateAfterDrawing = kNoPendingState;
  bool m_stepAwaitsDrawing = false;
  // Held by the step of a state that its drawing goes on from (a load the drawing leads or
  // follows).
  class ChangesAfterDrawing {
   public:
    explicit ChangesAfterDrawing(CMurloftWorld* world) : world_(world) {
      world_->m_afterDrawing = true;
      world_->m_stepAwaitsDrawing = true;
    }
    ~ChangesAfterDrawing() { world_->m_afterDrawing = false; }
    ChangesAfterDrawing(const ChangesAfterDrawing&) = delete;
    ChangesAfterDrawing& operator=(const ChangesAfterDrawing&) = delete;

   private:
    CMurloftWorld* world_;
  };
  // Play in this frame shows no text and waits for no change: a quiz in progress is drawn.
  bool m_quizMayRun = false;
  // This frame was cleared to opaque black: its black backdrop stands drawn already.
  bool m_frameBlack = false;

  // ---- Levels (arrays owned by the world, one entry per level of the construction file) ----
  ScreenLayeredLevelBase** m_pLevels = nullptr;
  DWORD* m_pLevelTypeCodes = nullptr;
  DWORD m_levelCount = 0;
  INT m_firstLevel = 0;
  INT m_currentLevel = kNoLevel;
  INT m_nextLevel = kNoLevel;
  INT m_askedParam = -1;
  INT m_levelBusy = 0;

  // ---- Tooltips ----
  ScreenLayeredTooltipBase** m_pTooltips = nullptr;
  DWORD* m_pTooltipTypeCodes = nullptr;
  DWORD m_tooltipCount = 0;
  INT m_tooltipsBusy = 0;

  // ---- Popups and the objective ----
  CPopupText* m_pObjectivePopup = nullptr;
  CPopupText* m_pWaitingPopup = nullptr;
  CPopupText* m_pInGamePopup = nullptr;
  CPopupText* m_pTutorialPopup = nullptr;
  INT m_objectiveText = -1;
  // String indices of the waiting and in-game popups' texts, -1 none.
  INT m_waitingText = -1;
  INT m_inGameText = -1;

  // ---- Components and layers ----
  CToolbar* m_pToolbar = nullptr;
  CHint* m_pHint = nullptr;
  CStars* m_pStars = nullptr;
  CBorders* m_pBorders = nullptr;
  CFlashlight* m_pFlashlight = nullptr;
  CBubbleText* m_pBubbleText = nullptr;
  CBackground* m_pBackground = nullptr;
  CParticules* m_pParticules = nullptr;
  CWebScoring* m_pWebScoring = nullptr;
  CMenuDialog* m_pMenuDialog = nullptr;
  ScreenLayeredLabels* m_pLabels = nullptr;
  CScreenLayeredTimer* m_pCountdown = nullptr;

  // ---- Screen states and level flow ----
  // The dialog's navigation button pressed this frame; 5 (none) without the dialog box.
  virtual INT GetPressedButton();
  // Every part LoadWorld makes after the services, in their order, and their release (every part
  // is released, then the first failure reported).
  HRESULT LoadBackgroundAndDialog();
  // The first logo or splash, decoded by the background's load, shown at once in a frame of its
  // own (the window shown for it) while the rest of the game loads behind it.
  void PresentFirstPicture();
  HRESULT LoadComponents();
  HRESULT LoadPopups();
  HRESULT ReleaseComponents();
  // The labels and countdown layers, when the world made them: unloaded and deleted, or only
  // deleted once the renderer is gone.
  HRESULT ReleaseLayers(bool unload);
  // One raw file of the game read by a reader; a missing file is logged with its name.
  HRESULT ReadGameRaw(const WCHAR* suffix, const WCHAR* failureFormat, const std::function<HRESULT(CStream*)>& read);
  // How a frame of the current state begins: its first draw covers the whole window opaquely
  // (no clear is needed under it), covers it in opaque black (a clear to black stands for that
  // draw), or neither (the frame is cleared).
  enum class FrameOpening { kCleared, kCovered, kBlack };
  FrameOpening OpeningOfState() const;
  // Clears what the frame of the current state needs; true when the frame now stands in opaque
  // black, so that its black backdrop is not drawn again.
  bool OpenFrame();
  // The virtual screen fills the window: a draw over the whole virtual screen covers every pixel.
  bool VirtualScreenFillsWindow() const;
  // The screenshot drawn at full alpha hides everything under it.
  bool ScreenshotCovers() const;
  // The steps of the current state in Update and Render: a short dispatch to the state's group
  // (ScreenState.h), one function a group.
  void UpdateState();
  void RenderState();
  // The work a drawn frame leaves for after it.
  enum DrawnWork : DWORD {
    kWorkEnterLevel = 1,
    kWorkCloseMorePage = 2,
    kWorkCloseCredits = 4,
    kWorkCloseLegals = 8,
    kWorkNewGame = 16,
    kWorkContinueGame = 32,
    kWorkOpenAddress = 64,
    kWorkTimeOut = 128,
  };
  // The state the frame ends in once EnterDrawnFrame has entered what is found and pending.
  ScreenState StateAfterFrame() const;
  void DoDrawnWork(DWORD work, const std::u16string& address, ScreenState drawn);
  // The address a page's link or a menu button asks, opened (OpenUrl) after the frame's drawing.
  void OpenUrlAfterDrawing(const WCHAR* address);
  // The steps the frame's drawing goes on from, for the state it is drawn in, made once the rest
  // of the update is done: the loads that lead a state's drawing (the logo, the menu scene, the
  // language, the more pages, the pages' openings, the outro scene, the level loading's choice),
  // the waiting text's step and play's offer of a text or tutorial.
  void PrepareDrawing();
  void ShowLogoOfState();
  void ChooseMenuScene();
  void ReloadLanguage();
  void OpenMorePage();
  void SetUpOutro();
  void PrepareLevelLoading();
  void OpenTextPage(ScreenState state);
  // Play's offer of the next in-game text, else of the tutorial of an unseen context.
  void OfferTextOrTutorial();
  void UpdateLogos();
  void UpdateMenus();
  void UpdateOutro();
  void UpdateLevelStates();
  void UpdateTutorial();
  void RenderLogos();
  void RenderMenus();
  void RenderOutro();
  void RenderLevelStates();
  // The drawing steps the states share: the screenshot (unless an opaque black hides it), the
  // loading screen, the dialog's buttons and the in-game text.
  bool BlackHides() const;
  void DrawScreenshot();
  void DrawScreenshotUnderBlack();
  // The screenshot under the backdrop's darkening (the fade at 255, then at the second alpha when
  // it is not 0), as a text page, a dialog or the pause draws it: nothing over a frame cleared to
  // the black, the black alone when it is opaque. Drawn once, then held by the screenshot and
  // drawn in one pass until the next capture.
  void DrawDimmedScreenshot(BYTE secondFade);
  void DrawLoadingScreen();
  void RenderDialogButtons();
  void RenderInGameText();
  void UpdateLevelPlay();
  void RenderLevelPlay();
  void RenderMainMenu();
  void RenderLevelLoading();
  void RenderDeveloperOverlay();
  // The popup's step of the frame with the dialog's next button shown, and its previous one while
  // the popup has a page before: true once the popup answers the button pressed (or is missing).
  bool AdvancePopup(CPopupText* popup);
  // The view offset from the pointer (the menus' parallax); copied into the active menu's camera
  // when asked.
  void ViewOffsetFromPointer(bool intoMenu);
  // The load time of a long step does not count as frame time.
  void RestartFrameTimer();
  void RaiseWorldEvent(DWORD event);
  // The screenshot cross-fade runs.
  bool IsCrossFading() const;
  // The current slot's record, and whether it has seen the tutorial context (a context outside
  // the nine flags counts as seen).
  ProfileSlot* CurrentSlot() const;
  bool HasSeenTutorial(INT context) const;
  void MarkTutorialSeen(INT context, BYTE seen);
  // A string of the strings manager, or "MISSING STRING !!!" beyond the table.
  const WCHAR* StringOrMissing(INT index) const;
  // The music fade and the sounds' volume while a new music waits (states 5, 11, 20, 26).
  void FadeForNewMusic(const WCHAR* music, BYTE emptyMeansDefault, bool soundVolume);
  // A level of a mini-game kind is in the level list.
  bool HasMiniGameLevel() const;
  // Unloads the models of a screen when they are loaded.
  static void UnloadModels(ScreenLayeredBase* screen);
  // A menu scene's models loaded and its transition started, the menus' sound and the music (empty:
  // the default one) played, and no game mode; the menu.
  CScreenLayeredMenu* StartMenuScene(CScreenLayeredMenu* menu, const WCHAR* music);

  bool m_layersMade = false;
  CScreenLayeredMenu* m_pIntroMenu = nullptr;
  CScreenLayeredMenu* m_pOutroMenu = nullptr;
  CScreenLayeredMenu* m_pActiveMenu = nullptr;
  CMoreGames* m_pMoreGames = nullptr;
  CMoreBonus* m_pMoreBonus = nullptr;
  CTouchScreen* m_pTouchScreen = nullptr;
  CInertiaPosition* m_pDragInertia = nullptr;
  CInertiaPosition* m_pCreditsDrag = nullptr;
  INT m_askedLanguage = kNoLanguage;
  // The pause on a lost focus happens once per loss.
  bool m_focusLossSeen = false;
  // The slot record a bonus replay put aside, with its level times.
  bool m_storyRecordKept = false;
  ProfileSlot m_keptStoryRecord = {};
  BYTE m_keptStorySlot = 0;
  std::vector<PlayTime> m_keptStoryTimes;
  // The camera's input of the frame, written by the pointer operations.
  float m_wheelDelta = 0.0f;
  bool m_zoomStepAsked = false;
  bool m_touching = false;
  float m_overscroll = 0.0f;
  bool m_autoCenterRunning = false;
  bool m_tiltReferenceSet = false;
  // Ticks left in the over-click penalty.
  float m_penaltyRemaining = 0.0f;

  // ---- Camera and over-click values kept in the profiles ----
  float m_overClickTimer = 0.0f;
  BYTE m_missCount = 1;
  float m_zoom = -1.0f;
  float m_pan[3] = {0.0f, 0.0f, 0.0f};
  float m_autoCenterSpeed = 0.0f;
  // From the options file.
  INT m_language = kNoLanguage;
  float m_musicVolume = 1.0f;
  float m_soundVolume = 1.0f;
  WORD m_brightness = kNoBrightness;
  // The secret store answered (a password or none): an emptied password may then be erased.
  bool m_passwordStoreRead = false;
  // A complete load has run: progress may be saved.
  bool m_worldLoaded = false;
  // The per-level time arrays' entry count.
  DWORD m_levelTimeCount = 0;

  // ---- Camera, pointer and pages (CMurloftWorldCamera, Pointer and Pages.cpp) ----
  // The toolbar's strip width and bar height that the level leaves them (0 where it suppresses
  // them; the toolbar's own without a level).
  float LevelStripWidth(ScreenLayeredLevelBase* level);
  float LevelBarHeight(ScreenLayeredLevelBase* level);
  // The fitted zoom of the level in the free area it leaves (tw, th); 0 when its size is not above
  // 0.
  float LevelFitZoom(ScreenLayeredLevelBase* level, float tw, float th) const;
  // The current level as a find-the-objects scene, or null.
  ScreenLayeredLevelKvo* CurrentScene() const;
  // A scene-view scene is shown and its toolbar is collapsed: pointer moves steer the view offset.
  bool IsSceneViewCollapsed();
  // The over-click rule on a click released on a find-the-objects scene.
  void ApplyOverClickRule(ScreenLayeredLevelKvo* scene, float x, float y);
  // The skip command's steps in a find-the-objects scene.
  void SkipSceneStep(ScreenLayeredLevelKvo* scene);
  // The skip command on a mini-game: its board ends (finished, or solved for the gallery and the
  // picture grid, whose pieces all go home).
  void SkipMiniGameStep(ScreenLayeredLevelBase* level);
  // A layer taken by the skip command: armed, its visibility flipped, no fade.
  static void TakeLayer(LayerState* layer);
  // The developer keys of a key-down message.
  void OnDeveloperKey(WPARAM key);
  float m_autoCenterProgress = 0.0f;
  float m_autoCenterPan[3] = {0.0f, 0.0f, 0.0f};
  float m_autoCenterZoom = -1.0f;
  float m_lastPoint[3] = {0.0f, 0.0f, 0.0f};
  float m_pressPoint[3] = {0.0f, 0.0f, 0.0f};
  float m_pinchDistance = 0.0f;  // 0: no pinch
  float m_tiltReference[2] = {0.0f, 0.0f};
  float m_lastTilt[2] = {0.0f, 0.0f};
  // The drag inertia took this drag's press (a release then may throw).
  bool m_dragPressed = false;
  bool m_creditsRestart = true;
  float m_creditsScroll = 0.0f;
  float m_creditsTextSize[2] = {0.0f, 0.0f};
  DWORD m_creditsTextMeasure = 0;
  std::unique_ptr<WCHAR[]> m_pCreditsText;  // only while the credits are open
  LegalLines m_legalLines;
};

