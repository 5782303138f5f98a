// The shooting gallery's play: entering and resetting the board, spawning, the slots' fades, the
// points landing on the score, the way out of a solved param, the clicks and the screen buttons.
#include <cmath>

#include "C3DMath.h"
#include "CGameWorld.h"
#include "CHint.h"
#include "CParticules.h"
#include "CParticulesBase.h"
#include "GameRandom.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "MiniGameCommon.h"
#include "OrvaneResult.h"
#include "ScreenLayeredLevelShoot.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// The hit burst draws quads up to its first quad + 4.
constexpr UINT kBurstSpan = 4;
// Added to a type's hitParticle to get its first quad: 0 starts at quad 4, and with kBurstSpan the
// burst can reach quad 8.
constexpr UINT kHitQuadBase = 4;

}  // namespace

// ---- Entering and resetting ----

HRESULT ScreenLayeredLevelShoot::StartBoard() {
  // A param reached by SelectParam has its grid and texture built here.
  if (m_boardParam != INT(m_currentParam) && BuildBoard() < 0) return RESULT_FAIL;
  // A new board resets the charging buttons too, where a restart or a loss passes false and leaves
  // them as they are.
  ResetBoard(true);
  return RESULT_OK;
}

// Also runs in the middle of a frame, when CheckScore finds a loss. It replaces all slots and
// clears the popups, so no slot reference or popup iterator may be used after it.
void ScreenLayeredLevelShoot::ResetBoard(bool full) {
  ResetScreenButtons(full);
  m_slots.assign(SlotCount(), ShootSlot());
  // The wait counts in ticks, of which the fades reckon 30 to a second, so the first targets come
  // after about one second.
  m_spawnTimer = kShootFirstSpawnTicks;
  m_tutorialType = -1;
  m_solved = 0;
  m_score = 0;
  m_scorePopups.clear();
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (CHint* hint = world ? world->GetHint() : nullptr) hint->FillTimer();
}

// ---- The frame ----

INT ScreenLayeredLevelShoot::UpdateGame() {
  // The order within a frame matters: a target spawned now gets its first fade step at once, and a
  // popup made by UpdateSlot is already aged by the loop below.
  const ShootParam* p = GetCurrentGameParam();
  if (!p) return 0;
  const float dt = m_pWorldData ? float(m_pWorldData->frameFactor) : 0.0f;
  // In free mode slots still fade and popups still land, but nothing spawns, no win or loss is
  // judged and the level is not left.
  const bool free = m_mode == kLevelModeFree;
  if (!free && m_solved && MiniGameMayLeave(this)) {
    // The frame ends here because p and the slots belong to the param being left.
    LeaveToNext();
    return 0;
  }
  if (!free) {
    m_spawnTimer -= dt;
    if (m_spawnTimer < 0.0f) SpawnTargets();
  }
  for (DWORD i = 0; i < m_slots.size(); ++i) UpdateSlot(m_slots[i], i, dt);

  for (auto it = m_scorePopups.begin(); it != m_scorePopups.end();) {
    // A popup without a duration lands at once.
    it->life = it->seconds > 0.0f ? it->life - dt / 30.0f / it->seconds : -1.0f;
    if (!(it->life < 0.0f)) {
      ++it;
      continue;
    }
    // The sum is made in 64 bits so that large points cannot overflow, then capped at the goal: 95
    // + 10 with a goal of 100 gives 100.
    long long score = (long long)m_score + it->points;
    if (score > p->goalScore) score = p->goalScore;
    m_score = MiniGameClampToInt(score);
    // After a win this popup stays in the list and lands again next frame; without points it then
    // adds nothing and is erased.
    it->points = 0;
    // A win keeps the popup for a later frame; a loss has freed every popup, this one too.
    if (!free && CheckScore() >= 0) break;
    it = m_scorePopups.erase(it);
  }
  return 0;
}

// Runs one slot through its life: the phase rises from 0 to 1 while appearing, falls from 1 to 0
// over the stay, and falls once more while leaving or hit, after which the slot is free.
void ScreenLayeredLevelShoot::UpdateSlot(ShootSlot& slot, DWORD index, float dt) {
  if (slot.target == kShootEmptySlot) return;
  const ShootTargetType* type = TypeOfTarget(slot.target);
  if (!type) {
    slot.target = kShootEmptySlot;
    return;
  }
  // A duration of 0 (or below, or not a number) ends its step at once.
  switch (slot.state) {
    case kShootAppearing:
      // The step is in ticks / 30 / seconds: with a fade of 0.5 seconds and dt 1 it is about
      // 0.067, so the fade takes about 15 frames. The 2.0 is just a value past the limit tested
      // next.
      slot.phase = type->fadeInSeconds > 0.0f ? slot.phase + dt / 30.0f / type->fadeInSeconds : 2.0f;
      if (slot.phase > 1.0f) {
        slot.phase = 1.0f;
        slot.state = kShootShown;
      }
      break;
    case kShootShown:
      slot.phase = slot.lifetime > 0 ? slot.phase - dt / 30.0f / float(slot.lifetime) : -1.0f;
      if (slot.phase < 0.0f) {
        slot.phase = 1.0f;
        slot.state = kShootLeaving;
      }
      break;
    default:
      slot.phase = type->fadeOutSeconds > 0.0f ? slot.phase - dt / 30.0f / type->fadeOutSeconds : -1.0f;
      if (slot.phase < 0.0f) {
        // Only a leaving target scores here, since ClickBoard has already queued the points of a
        // hit one. The popup must be made before the slot is emptied, because its points and place
        // are found through slot.target.
        if (slot.state == kShootLeaving && m_mode != kLevelModeFree) AddTargetPopup(slot, index);
        slot.target = kShootEmptySlot;
      }
      break;
  }
}

// ---- Spawning ----

void ScreenLayeredLevelShoot::SpawnTargets() {
  const ShootParam* p = GetCurrentGameParam();
  if (!p) return;
  UINT free = 0;
  for (const ShootSlot& slot : m_slots) free += slot.target == kShootEmptySlot ? 1 : 0;
  const double span = double(p->spawnMaxSeconds) - double(p->spawnMinSeconds);
  // Set before any placing, so the next wait starts even if no target finds room. With 2 to 5
  // seconds and a draw of 0.5 it is 3.5 x 30 = 105 ticks.
  m_spawnTimer = float((double(p->spawnMinSeconds) + span * RandomUnit(m_pWorldData)) * 30.0);
  // The bound is exclusive: a spawnMaxCount of 4 asks for 0 to 3 targets, so a spawn may place
  // none.
  UINT n = RandomChoice(m_pWorldData, p->spawnMaxCount);
  if (n > free) n = free;
  for (UINT i = 0; i < n; ++i) {
    // A target that fails all its tries is dropped, and the loop goes on with the next one.
    for (INT tries = 0; tries < kShootPlaceTries; ++tries) {
      if (PlaceTarget()) break;
    }
  }
}

bool ScreenLayeredLevelShoot::PlaceTarget() {
  const ShootParam* p = GetCurrentGameParam();
  const UINT targets = UINT(m_targets.size());
  const UINT slots = UINT(m_slots.size());
  if (!p || targets == 0 || slots == 0) return false;
  UINT t = 0;
  INT draws = 0;
  // Draws blindly and rejects disabled targets. The limit keeps a level with few enabled ones from
  // holding up the frame, at the price that a try can fail although an enabled target exists.
  for (; draws < kShootMaxDraws; ++draws) {
    t = RandomChoice(m_pWorldData, targets);
    if (m_targets[t].enabled) break;
  }
  if (draws == kShootMaxDraws) return false;
  UINT s = 0;
  for (draws = 0; draws < kShootMaxDraws; ++draws) {
    s = RandomChoice(m_pWorldData, slots);
    if (m_slots[s].target == kShootEmptySlot) break;
  }
  if (draws == kShootMaxDraws) return false;
  // Clearance between the targets' own layers, whatever slots they stand in.
  const LayerState* mine = GetLayer(m_targets[t].layer);
  if (!mine) return false;
  const C3DMath* math = WorldMath(m_pWorldData);
  for (UINT j = 0; j < slots; ++j) {
    if (j == s || m_slots[j].target == kShootEmptySlot) continue;
    const LayerState* other = GetLayer(m_targets[m_slots[j].target].layer);
    if (!other) continue;
    // The larger radius decides, not the sum: with 40 and 60 the targets need a distance of 60.
    // Any positive radius also keeps a target from standing in two slots, as its distance to
    // itself is 0.
    const float r = std::fmax(mine->depthOrRadius, other->depthOrRadius);
    const Vector3 between = {mine->drawPos.x - other->drawPos.x, mine->drawPos.y - other->drawPos.y,
                             mine->drawPos.z - other->drawPos.z};
    const float d = math ? math->Length(&between)
                         : std::sqrt(between.x * between.x + between.y * between.y + between.z * between.z);
    if (d < r) return false;
  }
  // Rounded down to whole seconds: 2 to 5 seconds with a draw of 0.9 gives 4.7, so the target
  // stays 4.
  const double life = std::floor(double(p->lifeMinSeconds) +
                                 (double(p->lifeMaxSeconds) - double(p->lifeMinSeconds)) * RandomUnit(m_pWorldData));
  ShootSlot& slot = m_slots[s];
  slot.target = BYTE(t);
  // Clamped first, because converting a double outside the range of BYTE is undefined.
  slot.lifetime = BYTE(life < 0.0 ? 0.0 : life > 255.0 ? 255.0 : life);
  slot.state = kShootAppearing;
  slot.phase = 0.0f;
  return true;
}

// ---- Scoring ----

Vector3 ScreenLayeredLevelShoot::ToScreen(const Vector3& p) {
  // Without a camera the scene point is returned unchanged.
  Vector3 out = p;
  if (const Matrix4* camera = MiniGameCamera(m_pWorldData))
    WorldMath(m_pWorldData)->TransformCoordXYZ(&out, p.x, p.y, p.z, camera);
  return out;
}

INT ScreenLayeredLevelShoot::AddTargetPopup(const ShootSlot& slot, DWORD index) {
  const ShootTargetType* type = TypeOfTarget(slot.target);
  if (!type) return 0;
  // The slot's state picks the points, so callers must set it before the call; in other states
  // there are none.
  const INT points = slot.state == kShootLeaving ? type->escapePoints : slot.state == kShootHit ? type->hitPoints : 0;
  if (points == 0) return 0;
  Vector3 at = ToScreen(SlotPosition(index));
  at.z = 0.0f;
  // The score does not change yet. UpdateGame adds the points when the popup ends, which takes as
  // long as the target's fade-out.
  m_scorePopups.push_back(ShootScorePopup{1.0f, type->fadeOutSeconds, at, points});
  return points;
}

void ScreenLayeredLevelShoot::AddSolvePopup() {
  const ShootParam* p = GetCurrentGameParam();
  if (!p || p->solvePoints == 0) return;
  CGameWorld* world = GameWorldOf(m_pWorldData);
  const CHint* hint = world ? world->GetHint() : nullptr;
  const float x = world && !IsMenubarSuppressed() ? world->GetMenubarWidth() : 0.0f;
  const float y = hint ? hint->GetDialPosition()[1] - hint->GetDialHalfWidth() : 0.0f;
  m_scorePopups.push_back(ShootScorePopup{1.0f, p->solvePopupSeconds, Vector3{x, y, 0.0f}, p->solvePoints});
}

// A win is tested before a loss, and m_solved lets it happen only once, so sound and reward are
// not repeated.
HRESULT ScreenLayeredLevelShoot::CheckScore() {
  ShootParam* p = GetCurrentGameParam();
  if (!p) return RESULT_FAIL;
  if (m_score >= p->goalScore && !m_solved) {
    m_solved = 1;
    MiniGamePlaySound(m_pWorldData, p->winSound);
    GiveHintReward();
    return RESULT_OK;
  }
  if (m_score <= p->loseScore) {
    if (IsTextUsable(p->loseText)) {
      PushPopupText(p->loseText.value);
      MarkTextUsed(&p->loseText);
    }
    // This clears m_scorePopups, so UpdateGame must leave its loop when CheckScore returns
    // success.
    ResetBoard(false);
    return RESULT_OK;
  }
  return RESULT_FAIL;
}

void ScreenLayeredLevelShoot::PlayButtonSound() {
  if (const ShootParam* p = GetCurrentGameParam()) MiniGamePlaySound(m_pWorldData, p->buttonSound);
}

// ---- Pointer ----

void ScreenLayeredLevelShoot::OnScreenButton(INT button) {
  switch (button) {
    case kMiniGameRestart:
      ResetBoard(false);
      PlayButtonSound();
      break;
    case kMiniGameSolveCharged:
      m_screenButtons[kMiniGameSolveCharged] = 0;
      m_screenButtons[kMiniGameSolveCharging] = 1;
      MiniGameReloadCountdown(m_pWorldData, MiniGameCharge::kSolve);
      // The points go through a popup like any others, so SOLVE wins only if they bring the score
      // to the goal on landing.
      AddSolvePopup();
      PlayButtonSound();
      break;
    case kMiniGameSkipCharged:
      // Goes around CheckScore, so a skip gives neither the win sound nor the hint reward.
      // UpdateGame leaves the param as soon as it may.
      m_solved = 1;
      PlayButtonSound();
      break;
    default:
      break;
  }
}

// Slots are tried in index order and the first one under the pointer takes the click, so one click
// hits at most one target.
HRESULT ScreenLayeredLevelShoot::ClickBoard(float x, float y) {
  const ShootParam* p = GetCurrentGameParam();
  if (!p) return RESULT_FAIL;
  const Matrix4* camera = MiniGameCamera(m_pWorldData);
  const C3DMath* math = WorldMath(m_pWorldData);
  for (DWORD i = 0; i < m_slots.size(); ++i) {
    ShootSlot& slot = m_slots[i];
    // A hit target is passed over so that it cannot score twice. One that is leaving can still be
    // hit and then gives its hit points, as its escape points come only at the end of the fade.
    if (slot.target == kShootEmptySlot || slot.state == kShootHit) continue;
    const DWORD layer = m_targets[slot.target].layer;
    float px = x, py = y;
    if (p->gridLayout && camera && math) {
      // Into the target's own frame: the slot's offset out, and back in what the pick ray takes
      // off for the layer's own pick position.
      const Vector3 a = ToScreen(SlotPosition(i));
      Vector3 b;
      math->GetTranslation(&b, camera);
      // ToScreen includes the camera's translation, so b is added back and only the slot's own
      // offset is removed. A click at 305 on a slot at 300 with a translation of 10 becomes 15.
      px = x - a.x + b.x;
      py = y - a.y + b.y;
      Vector3 origin;
      const Matrix4* m = nullptr;
      if (PickRay(layer, 0.0f, 0.0f, &origin, &m) >= 0) {
        px -= origin.x;
        py -= origin.y;
      }
    }
    if (HitTestLayer(layer, px, py, nullptr, nullptr) < 0) continue;
    // While shown, the phase is the share of the stay left, but a hit slot uses it as alpha, so it
    // starts again from 1. A target hit while fading in at 0.4 fades out from 0.4.
    if (slot.state == kShootShown) slot.phase = 1.0f;
    // Must come before AddTargetPopup, which gives the hit points only in this state.
    slot.state = kShootHit;
    AddTargetPopup(slot, i);
    const ShootTargetType* type = TypeOfTarget(slot.target);
    CGameWorld* world = GameWorldOf(m_pWorldData);
    CParticules* particles = world ? world->GetParticules() : nullptr;
    // A burst whose quads run past the particle table has nothing to draw.
    if (particles && type && UINT(type->hitParticle) + kHitQuadBase + kBurstSpan < kParticleQuads) {
      const float at[3] = {x, y, 0.0f};
      particles->ExplosionAround(at, 1, UINT(type->hitParticle) + kHitQuadBase, 3, 1.0f, 0xFFFFFFFF, nullptr);
    }
    if (type) MiniGamePlaySound(m_pWorldData, type->hitSound);
    return RESULT_OK;
  }
  MiniGamePlaySound(m_pWorldData, p->missSound);
  return RESULT_FAIL;
}
