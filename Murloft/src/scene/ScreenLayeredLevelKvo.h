// The find-the-objects scene (type 0x4001): a picture of layers in which the player looks for the
// parts the toolbar lists, stage by stage. A stage (param) is played as a chain of modes: four
// search lists (modes 0 to 3, each asking for the parts of its kind), a free mode with arrows and
// ghost parts (6) and a quiz (7). It also has negative and dependent parts, linked parts taken
// together, 1-bit pick masks, looping sparkles on wanted parts, a scene-view mode with depth planes
// and its depth sweep, and the silhouette model whose groups the toolbar draws as the parts'
// pictures.
//
// What the world calls, and when (besides the level base's operations):
//   - entering the level: EndMode (restart 1, GetModeFollowUp()) in place of EnterMode (14);
//   - every frame of play: UpdateGame, then Update; Render; in mode 7, RunQuiz after Render while
//     nothing is busy;
//   - the skip command: the wanted parts of the current search taken through the records, then
//     EndMode (restart 0, GetModeFollowUp());
//   - an inventory item used on a part: TakePart (part, 0, 0xFFFF);
//   - the developer key P: SetSweepProgress (1.0) while the sweep is 0 in a scene-view scene.
#pragma once

#include <vector>

#include "CParticules.h"
#include "EngineFwd.h"
#include "ScreenLayeredLevelBase.h"
#include "win32/Win32Types.h"

class CFlashlight;
class CToolbar;
class ParamActionList_AddinTooltips;
class ParamActionList_InterfaceObjects;
class ParamActionList_NegativeObjects;
class ScreenLayeredTooltipBase;

// The modes of the scene besides the level base's intro (14) and free (6) modes.
constexpr INT kSceneModeQuiz = 7;
constexpr int kSearchModeCount = 4;
// Modes 0 to 3 are the search modes.
inline bool IsSearchMode(INT mode) { return mode >= 0 && mode < kSearchModeCount; }
constexpr int kQuizAnswerCount = 4;
constexpr BYTE kNoQuizSelection = 255;
constexpr WORD kSelfSource = 0xFFFF;
// The result of UpdateGame while a part fades.
constexpr INT kPartsFading = 3;

// One search list of a param: index = mode = the kind of its parts.
struct SearchMode {
  BYTE sparkleColour;  // emitter 16 + colour for the wanted parts' sparkles
  BYTE burstColour;    // emitter 4 + colour for a taken part's burst or trail
  TextItem objective;  // from the profile only
  TextItem startText;
  TextItem endText;
  BYTE randomSubset;  // the toolbar lists subsetSize random groups
  INT extraSeconds;   // time-attack seconds; -1 no countdown
  BYTE flashlight;
  BYTE reservedByte;
  BYTE ghostsWanted;                               // ghost parts count as wanted
  INT nextParam;                                   // -1 none
  INT nextLevel;                                   // -1 none
  INT nextMode;                                    // entered when neither follow-up is set
  ParamActionList_LockTooltips* lockTooltips;      // applied when the mode is left
  ParamActionList_UnlockTooltips* unlockTooltips;  // likewise, after lockTooltips
  INT* parts;  // the explicit part list (layer indices); null: the layers of the kind
  WORD partCount;
};

// The parts that follow one part: toggled when the first of their sources is set off by a trigger
// and again once the last of them is taken.
struct DependencyEntry {
  WORD reserved;
  DWORD* dependents;  // low 16 bits: a layer index
  WORD dependentCount;
};

// What a confirmed quiz answer does. The six lists of a right answer's rightOutcome, and of every
// wrongOutcome, are owned (null when absent).
struct QuizOutcome {
  INT text;  // queued; -1 none
  ParamActionList_AddinTooltips* addinTooltips;
  ParamActionList_ShowObjects* showObjects;
  ParamActionList_HideObjects* hideObjects;
  ParamActionList_LockObjects* lockObjects;
  ParamActionList_UnlockObjects* unlockObjects;
  ParamActionList_UnlockParams* unlockParams;
  INT param;  // -1 none
  INT level;  // -1 none
  DWORD spare;
  WORD sound;  // kNoSoundIndex none
};

struct QuizAnswer {
  BYTE right;
  INT text;  // string index; -1 the slot stays empty
  QuizOutcome rightOutcome;
  QuizOutcome wrongOutcome;
};

// A 1-bit mask over a part's picture: bit i is bit i % 32 of word i / 32, the rows stored bottom
// first.
struct PickMask {
  DWORD wordCount;
  std::vector<DWORD> words;
};

// The follow-up of a search: a param or a level of the game, -1 none.
struct ModeFollowUp {
  INT param;
  INT level;
};

// A group of parts of one id while a search fills the toolbar: one toolbar entry of count parts.
struct ToolbarGroup {
  INT key;  // the parts' id, -1 once the group is dropped
  DWORD count;
  DWORD firstLayer;
};

// A param of the scene: the level base's record, then these fields. Records are allocated zeroed;
// their arrays (one entry per layer) and lists are owned and go with Unload.
struct KvoParam : LevelParam {
  DWORD visibleSlots;
  DWORD subsetSize;
  INT startMode;
  BYTE* noBurst;               // 1: taking the part shows no burst
  BYTE* sparkleDone;           // the part's sparkle stopped for good in this search
  BYTE* sparkles;              // 1: the part sparkles while it is wanted
  ParticleId* sparkleHandles;  // the part's looping sparkle, kNoParticle none
  ParamActionList_NegativeObjects* negativeObjects;
  INT negativeParam;  // -1 none
  INT negativeLevel;  // -1 none
  INT negativeMode;   // 14: the current mode again
  TextItem negativeText;
  BYTE negativeBurstColour;  // from the profile only
  ParamActionList_InterfaceObjects* interfaceObjects;
  SearchMode modes[kSearchModeCount];
  DependencyEntry* dependencies;
  WORD* dependencyCounts;  // sources that have set the part off and are not taken yet
  WORD ghostSound;
  BYTE ghostSparkleColour;
  BYTE ghostBurstColour;
  INT quizQuestion;  // game string; -1 the param has no quiz
  DWORD quizLayout;  // 1 one column, else two
  QuizAnswer answers[kQuizAnswerCount];
  WORD foundSounds[kSearchModeCount];     // per kind 0 to 3
  WORD listDoneSounds[kSearchModeCount];  // per kind 0 to 3
};

class ScreenLayeredLevelKvo : public ScreenLayeredLevelBase {
 public:
  // Type 0x4001, no quiz selection, no blink, nothing busy, no inventory.
  ScreenLayeredLevelKvo(WorldData* worldData, WORD screenIndex);
  ~ScreenLayeredLevelKvo() override;

  // ---- Data (files, models, profile) ----
  // The level base's, then the silhouette mesh (0x8010, 0xC29); 0x80000001 without it.
  HRESULT Load() override;
  // Every record's arrays and lists, the level base's Unload, then the silhouette, the picture
  // sizes and the masks; 0, or 0x80000001 when the level base's Unload fails.
  HRESULT Unload() override;
  // The level base's models, then "%s_level_%d.sil.3dx"; 0x80000001 at the first failure.
  HRESULT LoadReleaseModel() override;
  // The layered screen's release, then the silhouette's device buffers; 0.
  HRESULT UnloadReleaseModel() override;
  // The level base's reader, then each param's scene fields and the tail (picture sizes, scene
  // view, sweep played, pick masks). A short read, a failing list or a count the bytes left cannot
  // hold fail with 0x80000001; what was read stays for Unload.
  HRESULT ReadReleaseData(CStream* stream) override;
  // After the level base's block: s32 blinkPart, byte busy, byte blinkRestoreVisible, u32 param
  // count, and per param the negative text, the negative burst colour, the objective, start and
  // end texts of the four modes, sparkleDone and dependencyCounts.
  HRESULT SaveProgress(CStream* stream) override;
  // The mirror, taken whole or not at all: a stored param count other than the level's, or a short
  // block, fails with 0x80000001 and leaves the level as it was. No quiz answer is selected after.
  HRESULT LoadProgress(CStream* stream, DWORD version) override;
  // The level base's block; then the quiz is prepared again in mode 7, every particle removed and
  // the sparkles of the restored mode started.
  HRESULT LoadState(CStream* stream, DWORD version) override;
  HRESULT AllocateParamRecords() override;
  // The level base's sounds, then each answer's two outcome sounds, the found and list-done sound
  // of every kind and the ghost sound.
  void PreloadSounds() override;

  // ---- Search modes and their end ----
  // 14 starts the current param (its startMode); a search fills the toolbar. 0x80000001 when the
  // level base's entry fails, a search finds no wanted part or a quiz has no question (the mode is
  // current all the same).
  HRESULT EnterMode(INT mode) override;
  // restart: the param starts again; else the follow-up level, else the follow-up param, else the
  // next mode of the chain. A chain that comes back to a mode it entered ends in mode 6. 0.
  virtual HRESULT EndMode(BYTE restart, const ModeFollowUp* followUp);
  // 6 in the quiz and outside the search modes, else the current search's nextMode.
  INT GetNextMode();
  // The frame's game step: the fades (kPartsFading while a part fades), the end of a search once
  // nothing fades and the list is empty, the blink of a negative part.
  INT UpdateGame() override;
  // One frame of the part fades and the depth sweep; kPartsFading when a part faded.
  INT UpdatePartFades();
  // The end of a negative part's blink: unless the list is done, the param's negative follow-up.
  HRESULT OnNegativePartDone(DWORD layer);
  // The level base's, then in a search the countdown for the seconds plus the time-attack seconds
  // of every wanted part of the mode's kind.
  HRESULT StartTimer(INT seconds) override;
  // The level base's, then the time-out text and sound.
  void OnTimeOut() override;
  // Unless in the quiz the param's done text, then its leave objective to the world.
  void OnLeaveParam() override;
  // The level base's, then the link sound of a confirmed answer's level, and the found and
  // list-done sounds kept for the next purge.
  void ResetParam() override;

  // ---- Picking and taking parts ----
  // 0 handled (a part, a star, an arrow, or nothing while busy), 0x80000001 a miss.
  HRESULT OnClick(float x, float y) override;
  // The topmost layer of the depth plane of the part under a model-space point; -1 without layers.
  INT PickPartAt(float x, float y) override;
  // 0 when the bit of the layer's mask at the texture point is set, addressed by the picture's
  // size before any reduction; anything outside the mask is a miss.
  HRESULT IsPartMaskHit(DWORD layer, float u, float v) override;
  // Opens the part's inventory tooltip with the part as its target, with a sparkle of the colour.
  HRESULT SelectPartTooltip(WORD layer, BYTE colour);
  // Takes a part: sound, fade, toolbar entry, burst or trail, linked and dependent parts. source
  // kSelfSource is the part itself. A layer outside the layers is ignored.
  void TakePart(WORD layer, BYTE silent, WORD source);
  // (Re)starts the sparkles of the current mode's wanted parts.
  void StartPartSparkles();
  // The layered screen's rule, then the dependent parts of every layer it set off.
  bool UpdateTriggers(INT key, INT skipIndex) override;
  // The level base's star offer, then a hint at a random wanted part (or the open inventory's).
  void OfferNextStar() override;

  // ---- The quiz ----
  // Texts wrapped into the game state's buffers, the answers shuffled into their slots.
  void PrepareQuiz();
  // Mode 7's part of UpdateGame: the fade-in and the part fades; 0.
  INT UpdateTransition();
  // The quiz drawn over the darkened scene and its input: 0 when an answer was selected or
  // confirmed this frame, else 0x80000001.
  HRESULT RunQuiz();
  // Applies the selected answer's outcome; 0x80000001 without a selection.
  HRESULT AnswerQuiz();

  // ---- Drawing, frame update, the world's questions, tutorial pages ----
  // Borders, flashlight, and the sparkles following their parts.
  void Update() override;
  void Render() override;
  // The scene's layer pass: every drawn layer with its channels, parallax and sweep, and the star
  // on it.
  void RenderSceneLayers();
  // In a flashlight search the pointer goes to the flashlight (0); else 0x80000001.
  HRESULT OnMouseDown(float x, float y) override;
  HRESULT OnMouseMove(float x, float y, const float* movement) override;
  HRESULT OnMouseUp(float x, float y) override;
  bool IsCameraLocked() override;
  bool UsesFlashlight() override;
  bool IsHintTimerPaused() override;
  bool AreHintsBlocked() override;
  bool PinsPanY() override;
  bool AreStarsDisabled() override;
  bool CanZoom() override;
  INT GetTutorialContext() override;
  INT GetFirstTutorialPage() override;
  INT GetLastTutorialPage() override;
  bool IsTutorialPageLocked(INT page) override;
  void ShowTutorialPageText() override;
  void RenderTutorialPage() override;

  // ---- What the world, the toolbar and the tooltips read ----
  KvoParam* GetKvoParam(DWORD index) { return static_cast<KvoParam*>(GetLevelParam(index)); }
  KvoParam* GetCurrentKvoParam() { return GetKvoParam(m_currentParam); }
  // The current param's record of a search mode 0 to 3; null for any other mode.
  SearchMode* GetSearchMode(INT mode);
  // The current mode's {nextParam, nextLevel}; (-1, -1) outside the search modes.
  ModeFollowUp GetModeFollowUp();
  // Active, not taken and not negative.
  bool IsPartWanted(DWORD layer) const;
  // The current mode is a search with the flashlight.
  bool IsFlashlightSearch();
  // The world's flashlight while the current mode searches with it, else null.
  CFlashlight* SearchFlashlight();
  BYTE IsSceneView() const { return m_sceneView; }
  float GetSweepProgress() const { return m_sweepProgress; }
  void SetSweepProgress(float progress) { m_sweepProgress = progress; }
  C3DObject* GetSilhouetteObject() const override { return m_pSilhouetteObject; }
  // The part's picture size {width, height} in reference pixels; null outside the layers.
  const float* GetPictureSize(DWORD layer) const;
  DWORD GetPickMaskCount() const { return DWORD(m_pickMasks.size()); }
  const PickMask* GetPickMask(DWORD index) const {
    return index < m_pickMasks.size() ? &m_pickMasks[index] : nullptr;
  }
  ScreenLayeredTooltipBase* GetActiveInventory() const { return m_pActiveInventory; }
  // The depth sweep runs: a scene-view scene whose sweep progress is above 0.
  bool IsSweeping() const { return m_sceneView && m_sweepProgress > 0.0f; }
  // A point of the layer where it is drawn: moved by the layer's parallax times the view offset,
  // or during the sweep along x only by the swinging offset.
  Vector3 ShiftedOnLayer(const Vector3& point, DWORD layer) const;

 protected:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct SceneProbe;

  // The records' arrays and lists.
  void FreeSceneParams();
  HRESULT ReadSceneParam(CStream* stream, KvoParam* p);
  HRESULT ReadSearchMode(CStream* stream, SearchMode* mode);
  HRESULT ReadQuizAnswer(CStream* stream, QuizAnswer* answer);
  HRESULT ReadOutcomeLists(CStream* stream, QuizOutcome* outcome);
  HRESULT ReadTail(CStream* stream);
  // Enters the mode, then each next mode while an entry fails; a mode met again gives mode 6.
  void EnterModeChain(INT mode);
  // Builds the search's groups and gives them to the toolbar; 0x80000001 when nothing is wanted.
  HRESULT FillToolbar(INT mode);
  // Keeps limit groups in a random order (every group with the developer flag).
  void PickRandomSubset(std::vector<ToolbarGroup>* groups, DWORD limit);
  // The parts of the table entry of a layer (linked parts) and whether it is listed.
  const LayerTableEntry* TableEntry(DWORD layer);
  bool IsListed(DWORD layer);
  // Toggling a layer: visible fades out, invisible fades in.
  void ToggleLayer(DWORD layer);
  // A wanted part under the click is taken with the colour (or its inventory opens).
  void TakeWithColour(DWORD layer, BYTE colour);
  // The part is of the mode's kind and wanted by the toolbar (or negative).
  bool IsShownOrLinked(DWORD layer);
  // Queues a text of the scene by its rule (once, or every time when it repeats).
  void QueueText(TextItem* item, bool onlyWhenUsable);
  // The sparkle of the layer goes; sparkleDone 1.
  void StopSparkle(KvoParam* p, DWORD layer);
  // Every param's sparkle handles forgotten (the particles were cleared).
  void ForgetSparkleHandles();
  ParticleId EmitSparkle(DWORD layer, BYTE colour, bool randomStart);
  // The drawPos with the layer's parallax by the view offset (no sweep).
  Vector3 PositionWithParallax(DWORD layer) const;
  CToolbar* Toolbar() const;
  bool ToolbarEmpty(bool allowLastFading) const;
  // Every tooltip of the world closed; only the inventory ones with inventoryOnly.
  void CloseTooltips(bool inventoryOnly);
  // The world's inventory tooltip of a layer's tooltip reference, or null.
  ScreenLayeredTooltipBase* InventoryTooltipOf(DWORD layer);
  // The link sound of a target level (marking form), when a link leads there.
  void PlayLinkSoundTo(INT level);
  // Drawing helpers.
  void DrawLayerLikeArrow(DWORD layer);
  void RenderInterfaceLayers();
  void RenderDeveloperOverlay();
  DWORD OverlayColour(const LayerState& layer);
  void PrintOverlayNumber(INT number, Vector3 at, DWORD colour);
  // Tutorial page drawings.
  void RenderSwitchPage();
  void RenderButtonsPage();
  // The world's developer flag with its switch (0 none, 2 ids, 3 overlay).
  bool DeveloperSwitch(int which) const;

  BYTE m_quizOrder[kQuizAnswerCount] = {0, 0, 0, 0};
  BYTE m_quizSelection = kNoQuizSelection;
  INT m_blinkPart = -1;
  BYTE m_busy = 0;
  BYTE m_blinkRestoreVisible = 1;
  C3DObject* m_pSilhouetteObject = nullptr;
  std::vector<float> m_pictureSizes;  // width, height per layer
  float m_sweepProgress = 0.0f;
  BYTE m_sceneView = 0;
  BYTE m_sweepPlayed = 0;
  std::vector<PickMask> m_pickMasks;
  ScreenLayeredTooltipBase* m_pActiveInventory = nullptr;
  INT m_inventorySparklePart = -1;
};
