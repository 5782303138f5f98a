// The shooting gallery (type code 0xC003): targets of the level's scene pop up at random in free
// slots, fade in, stay a random time and fade out again; the player clicks them. A hit scores the
// target type's hit points, a target that leaves unhit its escape points; the points float for a
// moment and then land on the score. The param's goal score solves it, its lose score restarts the
// board; SOLVE gives points, SKIP solves, restart empties the board.
#pragma once

#include <list>
#include <vector>

#include "EngineFwd.h"
#include "LevelFieldLimits.h"
#include "ScreenLayeredLevelMiniGame.h"
#include "TextItem.h"
#include "win32/Win32Types.h"

// Slot states.
constexpr INT kShootAppearing = 0;
constexpr INT kShootShown = 1;
constexpr INT kShootLeaving = 2;
constexpr INT kShootHit = 3;
constexpr BYTE kShootEmptySlot = 255;

// The screen buttons this screen keeps: restart, SOLVE and SKIP (ids 0 to 5).
constexpr UINT kShootButtonCount = 6;
// Bytes of a param's gallery fields in the level file: fixed ones, one type, one target.
constexpr size_t kShootParamBytes = 323;
constexpr size_t kShootTypeBytes = 30;
constexpr size_t kShootTargetBytes = 8;
// Bytes of a slot in the state block.
constexpr size_t kShootSlotBytes = 16;
// Draws of a target or a slot before a try to place a target gives up.
constexpr INT kShootMaxDraws = 64;
// Tries to place one target of a spawn.
constexpr INT kShootPlaceTries = 3;
// Tutorial pages and context.
constexpr INT kShootFirstPage = 25;
constexpr INT kShootLastFixedPage = 31;
constexpr INT kShootTutorialContext = 6;
// Page p's text is tutorial entry p + 3 (up to the last fixed page); the SOLVE page's.
constexpr INT kShootPageEntryOffset = 3;
constexpr INT kShootSolvePage = 29;
// Ticks from a reset to the first spawn.
constexpr float kShootFirstSpawnTicks = 30.0f;

struct ShootTarget {
  DWORD layer;   // the target's layer in the scene
  BYTE enabled;  // 0: never spawned
};

struct ShootTargetType {
  INT escapePoints;  // when a target of the type leaves unhit
  INT hitPoints;     // when it is hit
  BYTE hitParticle;  // the hit burst is particle quad hitParticle + 4
  WORD hitSound;     // 0xFFFF none
  float fadeInSeconds;
  float fadeOutSeconds;  // the leave, the hit fade and the points popup
  TextItem tutorialText;  // -1: no tutorial page
  BYTE tutorialTarget;    // the target pictured on the type's tutorial page
};

// The mini-games' param record, then the gallery's fields. The arrays belong to the record and
// go with the level's Unload.
struct ShootParam : MiniGameParam {
  BYTE gridLayout;  // 1: slots on a grid of gridColumns x gridRows; 0: one slot per target
  BYTE gridColumns;
  BYTE gridRows;
  float gridTop;  // vertical offset of the grid, reference units
  char targetTextureName[kLevelNameBytes];  // 8-bit, always ended; empty: own textures
  BYTE spawnMinSeconds;
  BYTE spawnMaxSeconds;
  BYTE spawnMaxCount;  // exclusive bound of the targets a spawn places
  BYTE lifeMinSeconds;
  BYTE lifeMaxSeconds;
  DWORD spareWord2;
  DWORD spareWord;
  INT goalScore;  // solves the param; the score never exceeds it
  INT solvePoints;
  INT loseScore;  // a score at or below it restarts the board
  float solvePopupSeconds;
  WORD buttonSound;
  WORD missSound;
  WORD winSound;
  BYTE typeCount;
  ShootTargetType* types;
  BYTE* typeOfTarget;      // one type index per target
  TextItem loseText;
  Vector3* slotPositions;  // grid mode, built by BuildBoard; index = column + row x gridColumns
};

struct ShootSlot {
  BYTE target = kShootEmptySlot;
  float phase = 0.0f;  // alpha while appearing, leaving or hit; share of the stay left while shown
  BYTE lifetime = 0;   // whole seconds shown
  INT state = kShootAppearing;
};

// Points on their way to the score.
struct ShootScorePopup {
  float life;     // 1.0 at creation, falls to 0
  float seconds;  // duration
  Vector3 at;     // screen point
  INT points;
};

struct ShootProbe;

class ScreenLayeredLevelShoot : public ScreenLayeredLevelMiniGameOf<ShootParam> {
 public:
  ScreenLayeredLevelShoot(WorldData* worldData, WORD screenIndex);
  ~ScreenLayeredLevelShoot() override;

  // ---- The layered screen (the target texture is the mini-games' base's to make and delete) ----
  // The level base's reader, then the targets, the score's place and each param. A short read, more
  // targets than layers, a target's layer past the layers, a target type or tutorial target out of
  // range, or a level that spawns without an enabled target fail with 0x80000001 (logged).
  HRESULT ReadReleaseData(CStream* stream) override;

  // ---- Frame ----
  void Render() override;
  // The end of a solved param, spawns, the slots' fades, the popups landing. 0.
  INT UpdateGame() override;

  // ---- The world's questions ----
  INT GetZoomMode() override { return 1; }
  bool IsOverClickIgnored() override { return true; }
  bool IsMenubarSuppressed() override { return false; }
  bool IsToolbarSuppressed() override { return true; }
  bool IsHintTimerPaused() override { return true; }
  bool AreHintsBlocked() override { return true; }
  bool ResetTutorialOnEnter() override { return true; }
  bool AreStarsDisabled() override { return true; }
  bool HasStars() override { return true; }
  bool AreHintsEnabled() override { return false; }
  bool CanZoom() override { return false; }

  // ---- Params and modes ----
  void OnTimeOut() override;

  // ---- Tutorial pages 25 to 31 + k (k: the types with a tutorial text) ----
  bool IsTutorialPageLocked(INT page) override;
  bool HasNextTutorialPage() override;
  HRESULT NextTutorialPage() override;
  void ShowTutorialPageText() override;
  void RenderTutorialPage() override;

  // ---- Board operations ----
  // Grid positions of the current param and its target texture. 0x80000001 without a param or
  // when the texture does not load.
  HRESULT BuildBoard() override;
  // Empties the board: restart face, the charging faces too when full, fresh slots, the first
  // spawn in 30 ticks, score 0, the popups gone, the hint dial refilled.
  void ResetBoard(bool full);
  void SpawnTargets();
  // The points of a leaving or hit slot into a popup at the slot; the points.
  INT AddTargetPopup(const ShootSlot& slot, DWORD index);
  void AddSolvePopup();
  // The goal reached (solved, win sound, hints): 0; a loss (lose text, restart): 0; else 0x80000001.
  HRESULT CheckScore();
  void PlayButtonSound();

  // ---- What the world reads ----
  // The slots of the current param: gridColumns x gridRows in grid mode, else the target count.
  DWORD SlotCount();
  // The slot's place in scene units: its grid cell, or without a grid the place of the target it
  // holds; (0, 0, 0) outside the slots or for an empty slot without a grid.
  Vector3 SlotPosition(DWORD index);
  std::vector<ShootSlot>& Slots() { return m_slots; }
  DWORD GetTargetCount() const { return DWORD(m_targets.size()); }
  const ShootTarget* GetTarget(DWORD index) const { return index < m_targets.size() ? &m_targets[index] : nullptr; }
  // The type of a target in the current param, or null.
  const ShootTargetType* TypeOfTarget(DWORD target);
  const Vector3& GetScoreTextPos() const { return m_scoreTextPos; }
  // The goal is reached or SKIP was used; the world's skip step sets it.
  void SetSolved(BYTE solved) { m_solved = solved; }

 private:
  // The tests' look at the screen's state, meshes and pictures.
  friend struct ShootProbe;
  // The popups and the board's build forgotten; BuildBoard makes it again.
  void ReleaseBoard() override;
  // The slots, targets and every param's arrays, and the popups.
  void UnloadBoard() override;
  // The board's part of the state block: the slots, score, solved and the lose text.
  bool WriteBoardState(CStream* stream) override;
  // A slot target neither empty nor a target, a slot state outside 0 to 3 or a short block are
  // refused.
  std::function<void()> ReadBoardState(CStream* stream) override;
  // The board of the current param (built when it was built for another), then a full reset. 0 or
  // 0x80000001.
  HRESULT StartBoard() override;
  // The hit sounds of the enabled targets' types, then the button, miss and win sounds.
  std::vector<WORD> BoardSounds() override;
  HRESULT ReadParam(CStream* stream, ShootParam* p);
  // The field that keeps the param from being played, or none.
  FieldRefusal Refusal(const ShootParam& p) const;
  void FreeParamArrays();
  // The virtual-screen point of a scene point through the camera matrix.
  Vector3 ToScreen(const Vector3& p);
  // One frame of a slot's fade; an unhit target that leaves gives its escape popup.
  void UpdateSlot(ShootSlot& slot, DWORD index, float dt);
  // One try to place a target: true when it stood.
  bool PlaceTarget();
  // ---- The board's part of the click, until the param is solved ----
  bool TakesClick() override { return !m_solved; }
  void OnScreenButton(INT button) override;
  // The target under the click hit (its points, its burst, its sound): 0; else the miss sound
  // and 0x80000001.
  HRESULT ClickBoard(float x, float y) override;
  void RenderLayerAt(C3DObject* mesh, DWORD layer, const Vector3& at, DWORD color);
  void RenderTypePage(INT type);
  // The page of the i-th type with a tutorial text: its type, or -1.
  INT TutorialTypeOfPage(INT page);
  INT TutorialTypeCount();

  C3DTexture* m_pTargetTexture = nullptr;
  Vector3 m_scoreTextPos = {0.0f, 0.0f, 0.0f};
  std::vector<ShootSlot> m_slots;
  INT m_score = 0;
  BYTE m_solved = 0;
  std::vector<ShootTarget> m_targets;
  float m_spawnTimer = 0.0f;
  std::list<ShootScorePopup> m_scorePopups;
  INT m_tutorialType = -1;
  INT m_boardParam = -1;
};
