// The base of the five level kinds (the find-the-objects scene and the four mini-games): a layered
// screen with a list of parameters (the stages of the level, each with its camera rules, texts,
// music, two ambient-sound channels and the scripted actions of its start and its reset), links
// from arrow layers to other levels, a queue of texts for the in-game popup, the collectable stars
// and the tutorial pages. It reads the level-base block of "%s_level_%d.raw", keeps the level's
// profile blocks, answers the world's questions for the current parameter and offers the play
// services every kind shares.
//
// A level kind:
//   - sets its type code after this constructor;
//   - declares its parameter record as a struct derived from LevelParam and overrides
//     AllocateParamRecords with `return AllocateLevelParams(sizeof(ItsParam));` (GetParamRecord
//     then indexes records of that size; the kind reaches them with GetLevelParam and a cast);
//   - overrides ReadReleaseData, SaveProgress, SaveState, LoadProgress and LoadState by calling
//     this class's operation first and reading or writing its own fields after it (ReadActionList
//     reads the kind's own lists); Unload by deleting what its records own, then this Unload;
//   - overrides, as its rules need: Update, Render, the pointer operations (calling TryTakeStar and
//     ClickArrow or FollowLink from OnClick), EnterMode and ResetParam (calling these first),
//     UpdateGame, OnTimeOut, OnLeaveParam, StartTimer, the answers AreStarsDisabled, HasStars,
//     AreHintsEnabled, GetTutorialContext, ResetTutorialOnEnter, CanZoom and the other queries,
//     the tutorial pages (GetFirstTutorialPage, GetLastTutorialPage, IsTutorialPageLocked,
//     ShowTutorialPageText, RenderTutorialPage), RenderSolvedOverlay, OnHintCharged, OfferNextStar,
//     PickPartAt (the part under a point in model space, HitTestLayerAtRest helps) and
//     IsPartMaskHit;
//   - draws its layers and calls RenderStarOnLayer for each drawn layer and RenderArrows in the
//     free mode.
// The world calls UpdateAmbientSounds, UpdateStarFade, RenderStar, PeekPopupText, PopPopupText,
// GetWaitingText and ResetAmbientSounds.
#pragma once

#include <new>
#include <vector>

#include "C3DMath.h"
#include "EngineFwd.h"
#include "OrvaneResult.h"
#include "ScreenLayeredBase.h"
#include "TextItem.h"
#include "win32/Win32Types.h"

class CParamActionListBase;
struct GameState;
class ParamActionList_ShowObjects;
class ParamActionList_HideObjects;
class ParamActionList_LockObjects;
class ParamActionList_UnlockObjects;
class ParamActionList_LockTooltips;
class ParamActionList_UnlockTooltips;
class ParamActionList_UnlockParams;

// Modes the base knows: the intro of a parameter and the free mode with its arrows.
constexpr DWORD kLevelModeIntro = 14;
constexpr DWORD kLevelModeFree = 6;

constexpr WORD kNoStar = 0xFFFF;
// Bytes of the file-name fields of a parameter.
constexpr size_t kLevelNameBytes = 260;
// Bytes of one parameter's level-base fields in the level file, without lists of elements and
// without link sounds.
constexpr size_t kLevelParamBytes = 618;

// Star flags.
constexpr DWORD STAR_VISIBLE = 0x01;
constexpr DWORD STAR_ACTIVE = 0x02;
constexpr DWORD STAR_TAKEN = 0x04;
constexpr DWORD STAR_FADE_IN = 0x08;
constexpr DWORD STAR_FADE_OUT = 0x10;
// Bytes of a star in the profile.
constexpr size_t kStarRecordBytes = 24;
// Draws of a star's place before the farthest candidate is taken.
constexpr int kStarPlacementAttempts = 64;

// An arrow layer (kind 6) and the level it leads to.
struct LevelLink {
  DWORD arrowLayer;
  DWORD targetLevel;
};

// A sound played at random intervals between minTicks and maxTicks.
struct AmbientChannel {
  float minTicks;
  float maxTicks;
  WORD sound;  // kNoSoundIndex: off
  BYTE once;   // plays once (also the loop flag it is loaded with)
  BYTE done;   // only in memory and in the profile
};

// The level-wide timer of an ambient channel, in ticks.
struct AmbientTimer {
  float elapsed;
  float threshold;
};

struct StarRecord {
  float x, y, z;  // model space (z is 0)
  DWORD flags;    // STAR_*
  float alpha;
  INT anchorLayer;  // the layer the star lies on and moves with; -1 none
};

// The part of every kind's parameter record that the level base reads and uses. Records are
// allocated zeroed; the lists and link sounds belong to the record and go with the level's Unload.
struct LevelParam : ParamRecord {
  BYTE overClickIgnored;
  INT zoomMode;  // 0 free zoom; 2 held at the maximum; any other value held at the fitted zoom
  BYTE cameraFixed;
  BYTE panInverted;
  BYTE menubarSuppressed;
  BYTE toolbarSuppressed;
  float extraZoom;
  float zoomRatio;
  BYTE startsAtPositiveEnd;
  WORD waitingSound;
  TextItem waitingText;
  char waitingBackground[kLevelNameBytes];  // 8-bit, always ended
  char musicFile[kLevelNameBytes];          // 8-bit, always ended; empty: the default music
  TextItem startText;
  TextItem entryObjective;  // from the profile only
  // The start set, applied on entering the intro mode in story mode.
  ParamActionList_ShowObjects* startShowObjects;
  ParamActionList_HideObjects* startHideObjects;
  ParamActionList_LockObjects* startLockObjects;
  ParamActionList_UnlockObjects* startUnlockObjects;
  ParamActionList_LockTooltips* startLockTooltips;
  ParamActionList_UnlockTooltips* startUnlockTooltips;
  TextItem timeOutText;
  WORD timeOutSound;
  TextItem doneText;
  TextItem leaveObjective;  // from the profile only
  // The reset set, applied when the parameter is reset and not finished.
  ParamActionList_LockTooltips* resetLockTooltips;
  ParamActionList_UnlockTooltips* resetUnlockTooltips;
  ParamActionList_UnlockParams* resetUnlockParams;
  ParamActionList_ShowObjects* resetShowObjects;
  ParamActionList_HideObjects* resetHideObjects;
  ParamActionList_LockObjects* resetLockObjects;
  ParamActionList_UnlockObjects* resetUnlockObjects;
  AmbientChannel ambient[2];
  WORD* linkSounds;  // one per link (kNoSoundIndex none); null without links
  BYTE ghostsInFreeMode;
};

// A text item as the level file and the profile hold it: s32 value, byte repeat, u32 spare, byte
// done. False on a short read or a failed write.
bool ReadTextItem(CStream* stream, TextItem* item);
bool WriteTextItem(CStream* stream, const TextItem& item);

// A point on a layer moved by the view offset times the layer's parallax; with wobble along x only,
// by the sweep of progress t: the view offset x pushed along cos((1 - cos(t pi / 2)) 2 pi - pi / 2),
// held to [-1, 1]. The point itself without a layer or a view offset.
Vector3 ParallaxOnLayer(Vector3 p, const LayerState* layer, const float* viewOffset, bool wobble, float t);

class ScreenLayeredLevelBase : public ScreenLayeredBase {
 public:
  // Type 0x4000, the first parameter, the intro mode, no waiting text, no star.
  ScreenLayeredLevelBase(WorldData* worldData, WORD screenIndex);
  // Frees what the records and the level still hold.
  ~ScreenLayeredLevelBase() override;

  // ---- Operations of the layered screen ----
  // The meshes, then STARS STARS_COUNT_PER_LEVEL zeroed stars, none current.
  HRESULT Load() override;
  // The lists and link sounds of every parameter, the links, the pending texts and the stars,
  // then the layered screen's Unload; 0.
  HRESULT Unload() override;
  // "%s_level_%d.obj.3dx", ".ani.3dx" and ".col.3dx" (data prefix, level number); 0x80000001 at
  // the first failure.
  HRESULT LoadReleaseModel() override;
  // The layered screen's, then the device buffers of both meshes.
  HRESULT UnloadReleaseModel() override;
  // After the layered screen's block: u32 mode, u32 current parameter, s32 waiting text index,
  // u32 pending count and the pending string indices, byte finished, byte timed out, u32
  // parameter count and per parameter the items waitingText, startText, entryObjective, doneText
  // and leaveObjective.
  HRESULT SaveProgress(CStream* stream) override;
  // The mirror. A layer or parameter count other than the level's, a current parameter not below
  // the parameter count, or a short block fails with 0x80000001 and changes nothing. No star is
  // current afterwards.
  HRESULT LoadProgress(CStream* stream, DWORD version) override;
  // After the snapshot block: per ambient channel f32 elapsed, f32 threshold and the current
  // parameter's done byte; u16 star count, u16 current star and the stars (24 bytes each).
  HRESULT SaveState(CStream* stream) override;
  // The mirror; a short block fails with 0x80000001 and changes nothing. Another star count
  // resizes the stars, a current star not below it becomes none. Then the parameter's music
  // starts again.
  HRESULT LoadState(CStream* stream, DWORD version) override;
  // The layer block, then the level-base block: u32 current parameter, the links, and each
  // parameter's fields, lists, ambient channels, link sounds and ghost byte. A short read, a
  // failing list, a count the bytes left cannot hold or a current parameter not below the count
  // fail with 0x80000001; what was made stays for Unload.
  HRESULT ReadReleaseData(CStream* stream) override;

  // ---- The world's questions, for the current parameter (false or 0 without one) ----
  INT GetZoomMode() override;
  // 0.0: the world then takes CAMERA MAX_ZOOM_REF_RATIO.
  float GetMaxZoom() override;
  float GetZoomRatio() override;
  bool IsOverClickIgnored() override;
  bool IsCameraFixed() override;
  bool IsPanInverted() override;
  bool IsMenubarSuppressed() override;
  bool IsToolbarSuppressed() override;
  // The menubar byte.
  bool IsHintTimerPaused() override;
  // The menubar byte, or the free mode.
  bool AreHintsBlocked() override;
  bool StartsAtPositiveEnd() override;

  // ---- Entering, resetting, sounds ----
  // Unless in bonus replay: the time-out sound, each ambient sound (looped by its once byte) and
  // every link sound are loaded; nothing starts.
  void PreloadSounds() override;
  // The parameter's music; in the intro mode (story mode only) its start text, its entry objective
  // and its start set, then the tooltips' completion; fresh ambient thresholds; the stars placed
  // and offered, the hint dial enabled (story mode only); every particle cleared. 0, or
  // 0x80000001 without a current parameter.
  HRESULT EnterMode(INT mode) override;
  // The reset set unless the parameter is finished, then the tooltips' completion; fresh ambient
  // thresholds; every layer's fade completed, armed main-list layers toggled at once, negative and
  // interface bits cleared; no star current.
  void ResetParam() override;

  // ---- Parameter records ----
  // The base keeps no records of its own: 0x80000001.
  HRESULT AllocateParamRecords() override;
  // The record of that index (records of the size the kind allocated), null outside the list.
  ParamRecord* GetParamRecord(DWORD index) override;

  // ---- Operations a kind overrides ----
  // Which tutorial flag of the profile slot the level's pages set (9 here).
  virtual INT GetTutorialContext();
  virtual bool ResetTutorialOnEnter();
  // Stars are live only where this answers false (true here).
  virtual bool AreStarsDisabled();
  virtual bool HasStars();
  virtual bool AreHintsEnabled();
  // Hides the countdown and clears timedOut; 0.
  virtual HRESULT StartTimer(INT seconds);
  // The countdown ran out: the parameter is finished and timed out.
  virtual void OnTimeOut();
  // The story ends: the ambient sounds of the parameter stop (the music plays on), then the
  // world's FinishGame.
  virtual void FinishGame();
  // The kind's game step; its result is the world's level-busy value. 0.
  virtual INT UpdateGame();
  // Every arrow layer (kind 6) on the camera, with its parallax (swept by t with wobble) and
  // its channels, at the alpha of its fade.
  virtual void RenderArrows(bool wobble, float t);
  virtual void OnLeaveParam();
  virtual HRESULT OnHintCharged();
  // After the player used a hint: a star is offered when the level has stars, the hint count is
  // down to HINT_MIN_STAR and stars are live.
  virtual void OfferNextStar();
  virtual INT GetFirstTutorialPage();
  virtual INT GetLastTutorialPage();
  virtual bool IsTutorialPageLocked(INT page);
  // The first page, shown (the profile's tutorial flags and the page are not used here); 0.
  virtual HRESULT OpenTutorialPages(const BYTE* tutorialFlags, DWORD page);
  virtual bool HasPrevTutorialPage();
  // 0, or 0x80000001 when no unlocked page is left that way (the page is then past the range).
  virtual HRESULT PrevTutorialPage();
  virtual bool HasNextTutorialPage();
  virtual HRESULT NextTutorialPage();
  virtual void ShowTutorialPageText();
  virtual void RenderTutorialPage();
  virtual void RenderSolvedOverlay();
  // False with a fixed camera, a zoom mode other than 0 or a maximum zoom of 1.0.
  virtual bool CanZoom();
  // The part under a model-space point (star placement); -1 here.
  virtual INT PickPartAt(float x, float y);
  // Whether the layer's pick mask holds the texture point; 0x80000001 here.
  virtual HRESULT IsPartMaskHit(DWORD layer, float u, float v);

  // ---- What the toolbar draws of a find-the-objects scene ----
  // The scene's silhouette model (group i pictures layer i); null for the other kinds.
  virtual C3DObject* GetSilhouetteObject() const { return nullptr; }

  // ---- Level play services ----
  // Places every star of the parameter in the artwork's box (shrunk to what a fixed camera
  // shows), each at least twice the star's half diagonal from the earlier ones, or at the
  // farthest of kStarPlacementAttempts draws; the world's view offset is reset.
  void PlaceStar();
  // Another star than the current one (star 0 again when it is the only one) fades in.
  void ChooseNextStar();
  // One frame of the stars' fades.
  void UpdateStarFade();
  // The current star when it lies on the layer, while it shows or fades.
  void RenderStar(INT layer, bool wobble, float t);
  // The current star's mark on its layer while it is not taken.
  void RenderStarOnLayer(INT layer, bool wobble, float t);
  // The star sprite three times its size at the middle of the screen, at height y.
  void RenderStarSprite(float y);
  // The sprite and the tutorial popup's text split at its coded '$'.
  void RenderStarTutorialPage();
  // The current star on that layer under the click (within its half diagonal) is taken: it fades
  // out, its sound plays and the player gets seconds of countdown or a hint, and maybe the next
  // star. 0, or 0x80000001 when no star was taken.
  HRESULT TryTakeStar(float x, float y, INT layer);
  // One frame of the two ambient channels.
  void UpdateAmbientSounds();
  // A play-once channel that has played plays again at once.
  void ResetAmbientSounds();
  // The page before or after the given one, past the locked pages of the range in the way.
  INT PrevUnlockedTutorialPage(DWORD page);
  INT NextUnlockedTutorialPage(DWORD page);
  // The page becomes the current one and, when it is in the range, its text is shown; 0, or
  // 0x80000001 out of the range.
  HRESULT TurnTutorialPage(GameState* state, INT page, bool inRange);
  // The queue of texts for the in-game popup, oldest first.
  INT PeekPopupText() const;
  void PopPopupText();
  DWORD PushPopupText(INT stringIndex);
  // In the free mode, an active arrow layer under both the press and the release point follows
  // its link (the coordinates are not used). Its result, or 0x80000001.
  HRESULT ClickArrow(float x, float y);
  // The link of the arrow layer: its sound (marking form), then the world's SelectLevel; a level
  // the world refuses ends the story. 0, or 0x80000001 when the layer has no link.
  HRESULT FollowLink(DWORD arrowLayer);
  // The world's tutorial popup.
  void RenderTutorialPopup();
  // The tutorial popup's page text copied into the world's text buffer, for the page to cut at
  // its coded '$' (into separator); null without a popup, its text or the game's font.
  WCHAR* CopyTutorialPageText(WCHAR* separator);
  // The text ended at its first separator: what followed it, or null without one.
  static WCHAR* CutAtSeparator(WCHAR* text, WCHAR separator);
  // A line of a tutorial page across the middle of the screen at height y, in the game's text
  // colour and size.
  void PrintTutorialLine(const WCHAR* text, float y);
  // The waiting text of the parameter (-1: the current one) once, outside bonus replay, into
  // waitingTextIndex; returns waitingTextIndex.
  INT GetWaitingText(INT param);

  // ---- What the world and the kinds read ----
  // The record of a parameter as the level base sees it; null outside the list.
  LevelParam* GetLevelParam(DWORD index);
  LevelParam* GetCurrentLevelParam() { return GetLevelParam(m_currentParam); }
  // A yes-or-no field of the current parameter; false without one.
  bool CurrentParamFlag(BYTE LevelParam::*flag);
  DWORD GetCurrentParam() const { return m_currentParam; }
  // A parameter not below the parameter count is refused (false).
  bool SetCurrentParam(DWORD param);
  DWORD GetMode() const { return m_mode; }
  void SetMode(DWORD mode) { m_mode = mode; }
  INT GetWaitingTextIndex() const { return m_waitingTextIndex; }
  void SetWaitingTextIndex(INT index) { m_waitingTextIndex = index; }
  DWORD GetLinkCount() const { return DWORD(m_links.size()); }
  const LevelLink* GetLink(DWORD index) const { return index < m_links.size() ? &m_links[index] : nullptr; }
  DWORD GetPendingTextCount() const { return DWORD(m_pendingTexts.size()); }
  BYTE IsParamFinished() const { return m_paramFinished; }
  BYTE IsTimedOut() const { return m_timedOut; }
  const AmbientTimer& GetAmbientTimer(int channel) const { return m_ambientTimers[channel & 1]; }
  WORD GetStarCount() const { return WORD(m_stars.size()); }
  // Null outside the stars.
  StarRecord* GetStar(DWORD index) { return index < m_stars.size() ? &m_stars[index] : nullptr; }
  WORD GetCurrentStar() const { return m_currentStar; }
  // The star's half diagonal: HINT STARS_WIDTH (external parameters, 32) / 2 x sqrt 2.
  float GetStarHalfDiagonal() const;
  // Where the star shows on its anchor layer (the layer's parallax by the view offset, swept by t
  // with wobble), in model space.
  Vector3 StarScreenPosition(const StarRecord& star, bool wobble, float t) const;

 protected:
  // Group i of the scene mesh at the alpha its channels placed it with, times the layer's fade
  // while it fades; a layer neither fading nor visible is not drawn.
  void RenderFadedLayer(DWORD i, BYTE alpha);
  // paramCount zeroed records of recordSize bytes (at least a LevelParam) for the kind's
  // AllocateParamRecords; 0 or 0x80000002.
  HRESULT AllocateLevelParams(size_t recordSize);
  // A new list of the kind, read from the stream into *list (kept there on failure, for Unload).
  template <class List>
  HRESULT ReadActionList(CStream* stream, List** list) {
    *list = new (std::nothrow) List(m_pWorldData);
    if (!*list) return RESULT_OUT_OF_MEMORY;
    return (*list)->Load(stream) < 0 ? RESULT_FAIL : RESULT_OK;
  }
  // HitTestLayer in model space: an identity camera and no view offset (the layer's own
  // matrices stay for interface layers and screen-space screens).
  HRESULT HitTestLayerAtRest(DWORD layer, float x, float y, float* u, float* v);
  bool IsBonusReplay() const;
  // Every tooltip whose collection is not complete checks it.
  void CheckTooltipCompletion();
  // Elapsed 0, a fresh threshold and done 0 on both channels of the record.
  void RestartAmbientChannels(LevelParam* param);
  // The parameter's music from the start of the fade, as EnterMode and LoadState start it.
  void StartParamMusic(const LevelParam* param, BYTE emptyMeansDefault);
  // The hint count is at or below HINT_MIN_STAR (false without a hint dial).
  bool HintsLowForStar() const;
  // The matrix the stars and arrows are drawn with.
  const Matrix4* CameraMatrix() const;

  DWORD m_currentParam = 0;
  DWORD m_mode = kLevelModeIntro;
  std::vector<LevelLink> m_links;
  INT m_waitingTextIndex = kNoText;
  std::vector<DWORD> m_pendingTexts;
  BYTE m_paramFinished = 0;
  BYTE m_timedOut = 0;
  AmbientTimer m_ambientTimers[2] = {};
  std::vector<StarRecord> m_stars;
  WORD m_currentStar = kNoStar;
  float m_starPhase = 0.0f;
  size_t m_paramRecordSize = sizeof(LevelParam);

 private:
  // Deletes every record's lists and link sounds.
  void FreeParamResources();
  HRESULT ReadLevelParam(CStream* stream, LevelParam* param);
  // The threshold of a channel: minTicks + u x (maxTicks - minTicks).
  float DrawAmbientThreshold(const AmbientChannel& channel);
  // Draws a star's place in the box.
  Vector3 DrawStarPlace(const float* box);
};
