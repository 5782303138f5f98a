// The game world as the screens and the interface see it: the components they draw with, the
// level and tooltip lists they read, and the level-flow, camera, tooltip and option operations
// they ask of the world. CMurloftWorld is the one world that implements it; screens reach it
// through GameWorldOf (GameWorldAccess.h) and never include the world's own header.
#pragma once

#include "C3DMath.h"
#include "EngineFwd.h"
#include "ScreenState.h"
#include "win32/Win32Types.h"

class CBackground;
class CBorders;
class CBubbleText;
class CFlashlight;
class CHint;
class CMenuDialog;
class COrvaneFont;
class CParticules;
class CPopupText;
class CScreenLayeredTimer;
class CStars;
class CStringsManager;
class CToolbar;
class CWebScoring;
class ScreenLayeredLabels;
class ScreenLayeredLevelBase;
class ScreenLayeredTooltipBase;
struct TextItem;

// The main font type whose strings hold the font's codes.
constexpr INT kFontTypeIndexed = 2;

class CGameWorld {
 public:
  virtual ~CGameWorld() = default;

  // ---- Strings, font and the components (each null until the game's load makes it) ----
  virtual CStringsManager* GetStringsManager() const = 0;
  virtual COrvaneFont* GetFont() const = 0;
  virtual INT GetFontType() const = 0;
  virtual CHint* GetHint() const = 0;
  virtual CToolbar* GetToolbar() const = 0;
  virtual CStars* GetStars() const = 0;
  virtual CBorders* GetBorders() const = 0;
  virtual CFlashlight* GetFlashlight() const = 0;
  virtual CBubbleText* GetBubbleText() const = 0;
  virtual CBackground* GetBackground() const = 0;
  virtual CParticules* GetParticules() const = 0;
  virtual CWebScoring* GetWebScoring() const = 0;
  virtual CMenuDialog* GetMenuDialog() const = 0;
  virtual ScreenLayeredLabels* GetLabels() const = 0;
  virtual CScreenLayeredTimer* GetCountdown() const = 0;
  virtual CPopupText* GetTutorialPopup() const = 0;
  // The game text size pair (width, height), the colour of the game's texts (ARGB) and the popup
  // text border, as the game's load read them.
  virtual const float* GetGameTextSize() const = 0;
  virtual DWORD GetTextColor() const = 0;
  virtual WORD GetPopupBorder() const = 0;
  // The dialog box's click sound once more; nothing without one.
  virtual void ReplayDialogClick() = 0;

  // ---- The levels, the tooltips and the frame's state ----
  virtual DWORD GetLevelCount() const = 0;
  // Null outside the level list.
  virtual ScreenLayeredLevelBase* GetLevel(INT index) const = 0;
  // The type code the construction file gave the level; 0 outside the list.
  virtual DWORD GetLevelTypeCode(INT index) const = 0;
  virtual INT GetCurrentLevel() const = 0;
  virtual DWORD GetTooltipCount() const = 0;
  virtual ScreenLayeredTooltipBase* GetTooltip(INT index) const = 0;
  // The stored results of last frame's UpdateGame calls; a state change clears both.
  virtual INT GetTooltipsBusy() const = 0;
  virtual INT GetLevelBusy() const = 0;
  virtual ScreenState GetScreenState() const = 0;
  virtual ScreenState GetPendingState() const = 0;  // kNoPendingState: none
  virtual INT GetObjectiveText() const = 0;

  // ---- Level flow ----
  // 0 when the level is made the next one, 0x80000001 for an index outside the level list.
  virtual HRESULT SelectLevel(INT level) = 0;
  // Asks that parameter of the current level through SelectLevel; callers ignore the result.
  virtual HRESULT SelectParam(INT param) = 0;
  // Ends the story (aborted or not) and goes to the outro.
  virtual void FinishGame(BYTE aborted) = 0;
  // Bonus replay of one level: 0 or 0x80000001.
  virtual HRESULT StartGameAtLevel(INT level) = 0;
  virtual void ShowMoreBonus() = 0;
  virtual void ShowSolvedDialog() = 0;
  virtual void ReturnToMainMenu() = 0;
  virtual void ResumeLevel() = 0;
  virtual void PauseGame() = 0;
  // GoToState's result, or -1 without a current level.
  virtual HRESULT ShowTutorial(DWORD page) = 0;
  virtual void ShowObjectivePopup() = 0;
  virtual void RequestZoomToggle() = 0;
  virtual void SkipCurrentStep() = 0;
  // A set repeat byte clears the objective; otherwise a value other than -1 becomes it.
  virtual void SetObjectiveText(const TextItem* item) = 0;
  // Queues a string index on the current level's pending popup texts; nothing without a level.
  virtual void PushLevelPopupText(INT text) = 0;
  // The find-the-objects level's take of a part (part, silent, source part); 0x80000001 when the
  // level is not one.
  virtual HRESULT TakeScenePart(INT level, WORD part, BYTE silent, WORD source) = 0;
  // The find-the-objects level's silhouette mesh (one group per layer); null when the level is not
  // one or has none.
  virtual C3DObject* GetSceneSilhouette(INT level) const = 0;

  // ---- Camera ----
  // An eased move to the point (level pixels) at the zoom (-1.0: fit).
  virtual void AutoCenterOn(const Vector3* point, float zoom) = 0;
  virtual void AutoCenterToMaxXMinY() = 0;
  virtual void AutoCenterToMaxXMaxY() = 0;
  virtual void ResetCameraView() = 0;
  // Pan target in 0..1 of the pannable range, zoom unchanged.
  virtual void SetCameraPan(const Vector3* position) = 0;
  // x and y each held to [-1, 1].
  virtual void SetViewOffset(const Vector3* offset) = 0;
  // The zoom that fits a size to the free screen area: the larger of the free width and height
  // over the size's (the toolbar's strip and bar leave the area unless suppressed); 1.0 for a size
  // that is not above 0.
  virtual float ComputeFitZoom(float width, float height, bool toolbarSuppressed, bool menuStripSuppressed) = 0;
  virtual float ComputeFitZoomX(float width, bool menuStripSuppressed) = 0;
  virtual float ComputeFitZoomY(float height, bool toolbarSuppressed) = 0;
  // The drawn size of the background picture into size[0], size[1].
  virtual void ComputeBackgroundSize(float* size, bool toolbarSuppressed, bool menuStripSuppressed) = 0;
  // True without a level, with a zoom mode other than 0, or with a maximum zoom of 1.0.
  virtual bool IsZoomDisabled() = 0;
  // The current find-the-objects level's scene-view byte, else 0.
  virtual BYTE GetSceneViewFlag() = 0;

  // ---- What the interface asks of the toolbar and the current level ----
  // The toolbar's menubar width (its strip at the left edge) and the bar height of its current
  // mode; 0 without a toolbar.
  virtual float GetMenubarWidth() = 0;
  virtual float GetBarHeight() = 0;
  // The current level's IsMenubarSuppressed and IsToolbarSuppressed; false without a level.
  virtual bool IsLevelMenubarSuppressed() = 0;
  virtual bool IsLevelToolbarSuppressed() = 0;
  // Whether the current level has the flashlight pan the camera with the pointer.
  virtual bool IsLevelPointerPanning() = 0;

  // ---- Tooltips and pages ----
  virtual void LockTooltip(BYTE tooltip) = 0;
  virtual void UnlockTooltip(BYTE tooltip) = 0;
  // Keeps the address and asks the player before leaving; null opens the kept one.
  virtual void OpenUrl(const WCHAR* address) = 0;
  virtual void OpenUrlAndQuit() = 0;

  // ---- Options and profiles (the dialog box's) ----
  virtual void RequestLanguage(INT language) = 0;
  // Empties the slot's file and resets its record (and its name when asked).
  virtual void EraseProfileSlot(BYTE slot, BYTE clearName) = 0;
  // The slot's profile saved, except in bonus-replay mode (0, nothing saved).
  virtual HRESULT SaveGameProgress(BYTE slot) = 0;
  // The dialog box's sliders: the value goes to the music or sounds manager when there is audio.
  virtual void SetMusicVolume(float value, BYTE apply) = 0;
  virtual void SetSoundVolume(float value) = 0;
};
