// The scene's search modes and their end: entering a mode and filling the toolbar, the end of a
// search and its follow-up, the frame's game step with the part fades and the blink of negative
// parts, the time-attack countdown and what the scene does when its param is reset or left.
#include <algorithm>
#include <set>

#include "CFlashlight.h"
#include "CGameWorld.h"
#include "CParticules.h"
#include "CScreenLayeredTimer.h"
#include "CSoundsManager.h"
#include "CToolbar.h"
#include "GameRandom.h"
#include "GameSounds.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "ParamActionLists.h"
#include "PartKinds.h"
#include "ScreenLayeredLevelKvo.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr INT kIntro = INT(kLevelModeIntro);
constexpr INT kFree = INT(kLevelModeFree);
// The sweep lasts 40 ticks.
constexpr float kSweepSpeed = 0.025f;
// Draws of a group to drop before the rest are dropped in order.
constexpr int kSubsetDrawLimit = 4096;

// Null when there is no game world, so every caller tests the result before Hide or Start.
CScreenLayeredTimer* Countdown(WorldData* wd) {
  CGameWorld* world = GameWorldOf(wd);
  return world ? world->GetCountdown() : nullptr;
}

}  // namespace

// ---- Entering a mode ----

HRESULT ScreenLayeredLevelKvo::EnterMode(INT m) {
  // Returns RESULT_FAIL when the mode has nothing to offer: an empty part list or a quiz without a
  // question. EnterModeChain relies on this to move on to the next mode. On those failures m_mode
  // already holds the new mode, so GetNextMode answers for the mode that was just refused.
  CGameWorld* world = GameWorldOf(m_pWorldData);
  CToolbar* toolbar = Toolbar();
  if (toolbar && toolbar->SetMode(0) >= 0 && world) world->ResetCameraView();
  if (ScreenLayeredLevelBase::EnterMode(m) < 0) return RESULT_FAIL;
  // The level base removed every particle: no param's handle names one any more.
  ForgetSparkleHandles();

  // State of a click still in progress belongs to the old mode. A blink part left set would make
  // OnClick ignore every click.
  KvoParam* p = GetCurrentKvoParam();
  m_blinkPart = -1;
  m_blinkRestoreVisible = 1;
  m_pActiveInventory = nullptr;
  m_inventorySparklePart = -1;
  // Cleared before StartPartSparkles below, which skips parts marked done, so parts sparkle again
  // on every entry.
  if (p->sparkleDone) std::fill(p->sparkleDone, p->sparkleDone + m_layerCount, BYTE(0));

  INT target = m;
  // The intro is not a mode to stay in: it applies the param's negative and interface lists and
  // passes on to startMode. From here on, m is the mode asked for and target the mode really
  // entered.
  if (m == kIntro) {
    ApplyActionLists({p->negativeObjects, p->interfaceObjects});
    target = p->startMode;
  } else {
    if (IsSearchMode(m) && p->modes[m].flashlight && world && world->GetFlashlight())
      world->GetFlashlight()->Reset();
    // m_mode still names the mode being left, so this has to run before the assignment below. The
    // end text is dropped when a negative part has already finished the param.
    if (SearchMode* left = GetSearchMode(INT(m_mode))) {
      if (!m_paramFinished) QueueText(&left->endText, true);
      ApplyActionLists({left->lockTooltips, left->unlockTooltips});
    }
  }
  // Set before StartTimer, which counts the parts of the kind m_mode names.
  m_mode = DWORD(target);
  // Hidden first, because StartTimer may show a fresh countdown a few lines on; a mode whose
  // extraSeconds is -1 then stays without one.
  if (CScreenLayeredTimer* countdown = Countdown(m_pWorldData)) countdown->Hide();

  if (SearchMode* mode = GetSearchMode(target)) {
    if (mode->extraSeconds != -1) StartTimer(mode->extraSeconds);
    if (world) world->SetObjectiveText(&mode->objective);
    QueueText(&mode->startText, true);
  }
  if (toolbar) {
    toolbar->Clear();
    toolbar->SetVisibleSlots(p->visibleSlots);
    toolbar->SetSpeedFactor(p->zoomRatio);
  }
  StartPartSparkles();
  // Cleared only after the end text of the left mode has been decided by it.
  m_paramFinished = 0;
  CloseTooltips(true);

  // A quiz has no part list, so it returns before FillToolbar. Without a question it fails, and
  // GetNextMode then leads on to the free mode.
  if (target == kSceneModeQuiz) {
    if (p->quizQuestion == -1) return RESULT_FAIL;
    if (world) world->AutoCenterToMaxXMinY();
    m_progress = 0.0f;
    PrepareQuiz();
    return RESULT_OK;
  }
  if (target == kFree) {
    // The view is left alone when the intro itself leads straight to the free mode.
    if (m != kIntro && world) world->AutoCenterToMaxXMaxY();
    return RESULT_OK;
  }
  // The sweep runs from 1 down to 0 in UpdatePartFades, and OnClick swallows clicks meanwhile. It
  // needs the scene view and an entry through the intro. The flag below is set on any entry that
  // gets this far, so a later restart does not play it again.
  m_sweepProgress = m_sceneView && !m_sweepPlayed && m == kIntro ? 1.0f : 0.0f;
  m_sweepPlayed = 1;
  return FillToolbar(target);
}

// Layers with the same id form one group with a count: ids 7, 9, 7 give group 7 with count 2 and
// group 9 with count 1. The groups are then thinned out and shuffled if the mode asks for it, and
// sent to the toolbar. RESULT_FAIL means no part is wanted.
HRESULT ScreenLayeredLevelKvo::FillToolbar(INT mode) {
  KvoParam* p = GetCurrentKvoParam();
  CGameWorld* world = GameWorldOf(m_pWorldData);
  CToolbar* toolbar = Toolbar();
  SearchMode* search = GetSearchMode(mode);
  std::vector<ToolbarGroup> groups;
  auto addPart = [&](DWORD layer) {
    const INT key = INT(m_pLayers[layer].id);
    for (ToolbarGroup& g : groups) {
      if (g.key == key) {
        ++g.count;
        return;
      }
    }
    groups.push_back(ToolbarGroup{key, 1, layer});
  };

  // A mode with its own part list takes the parts from there, whatever their kind, and switches
  // the toolbar to mode 1.
  if (search && search->partCount) {
    // An index outside the layers names no part.
    for (WORD k = 0; k < search->partCount; ++k) {
      const INT layer = search->parts[k];
      if (layer >= 0 && DWORD(layer) < m_layerCount && IsPartWanted(DWORD(layer))) addPart(DWORD(layer));
    }
    if (groups.empty()) return RESULT_FAIL;
    if (toolbar && toolbar->SetMode(1) >= 0 && world) world->ResetCameraView();
  } else {
    // m_pLayerWords gives the order in which layers are visited, and so the order of the groups.
    // Here the layer's kind has to equal the mode.
    const WORD* words = m_pLayerWords;
    for (DWORD k = 0; words && k < m_layerCount; ++k) {
      const DWORD layer = words[k];
      if (layer >= m_layerCount || m_pLayers[layer].kind != DWORD(mode) || !IsPartWanted(layer) ||
          !IsListed(layer))
        continue;
      addPart(layer);
    }
    if (groups.empty()) return RESULT_FAIL;
  }

  const size_t groupCount = groups.size();
  // For a developer the limit equals the group count: nothing is dropped, but the order is still
  // drawn at random.
  if (search && search->randomSubset) {
    const GameState* state = m_pWorldData->gameState;
    PickRandomSubset(&groups, state && state->developer ? DWORD(groupCount) : p->subsetSize);
  }
  if (toolbar) {
    const bool fadeIn = !IsToolbarSuppressed();
    for (const ToolbarGroup& g : groups) {
      const float* size = GetPictureSize(g.firstLayer);
      const float none[2] = {0.0f, 0.0f};
      // One call for each part of the group, all with the same key and the first layer's picture.
      for (DWORD c = 0; c < g.count; ++c)
        toolbar->AddObject(g.key, m_screenIndex, WORD(g.firstLayer), size ? size : none, fadeIn);
    }
    toolbar->ResetScroll();
    toolbar->SetCentered(groupCount == 1 || p->visibleSlots == 1);
    toolbar->SetBarVisible(!IsToolbarSuppressed());
  }
  return RESULT_OK;
}

// Drops random groups until at most limit are left, then puts the rest in random order. A key of
// -1 marks a dropped group. With a limit of 0 no group is left, so RandomChoice is never asked to
// choose among 0 slots.
void ScreenLayeredLevelKvo::PickRandomSubset(std::vector<ToolbarGroup>* groups, DWORD limit) {
  std::vector<ToolbarGroup>& g = *groups;
  const UINT n = UINT(g.size());
  size_t kept = g.size();
  // Draws that land on an already dropped group count too, which keeps the loop bounded.
  for (int draws = 0; kept > limit && draws < kSubsetDrawLimit; ++draws) {
    ToolbarGroup& drawn = g[RandomChoice(m_pWorldData, n)];
    if (drawn.key == -1) continue;
    drawn.key = -1;
    --kept;
  }
  // At the bound the first groups still kept go, in order.
  for (ToolbarGroup& group : g) {
    if (kept <= limit) break;
    if (group.key == -1) continue;
    group.key = -1;
    --kept;
  }
  // Each kept group draws a slot of [0, limit): a free one is taken, else the lowest free below it,
  // else the lowest free from it upward. Only taken slots are kept, so a large limit costs nothing.
  std::vector<std::pair<DWORD, size_t>> slots;
  std::set<DWORD> taken;
  // With limit 3 and draws 2, 2, 0: the first group takes slot 2, the second finds it taken and
  // gets 0, the third finds 0 taken with nothing free below and goes up to 1. The final order is
  // second, third, first.
  for (size_t i = 0; i < g.size(); ++i) {
    if (g[i].key == -1) continue;
    const DWORD s = RandomChoice(m_pWorldData, UINT(limit));
    DWORD slot = s;
    if (taken.count(s)) {
      DWORD lowest = 0;
      while (taken.count(lowest)) ++lowest;
      if (lowest < s) {
        slot = lowest;
      } else {
        slot = s;
        while (taken.count(slot)) ++slot;
      }
    }
    taken.insert(slot);
    slots.emplace_back(slot, i);
  }
  std::sort(slots.begin(), slots.end());
  std::vector<ToolbarGroup> ordered;
  for (const auto& slot : slots) ordered.push_back(g[slot.second]);
  g.swap(ordered);
}

// ---- The end of a search ----

INT ScreenLayeredLevelKvo::GetNextMode() {
  // The quiz, and any mode without a SearchMode entry, leads to the free mode.
  if (INT(m_mode) == kSceneModeQuiz) return kFree;
  const SearchMode* mode = GetSearchMode(INT(m_mode));
  return mode ? mode->nextMode : kFree;
}

// Tries modes until one can be entered. If A leads to B, B back to A, and both are empty, the
// second A is replaced by the free mode. The free mode ends the loop even if entering it fails, so
// the loop cannot run forever.
void ScreenLayeredLevelKvo::EnterModeChain(INT mode) {
  std::vector<INT> entered;
  INT next = mode;
  for (;;) {
    if (std::find(entered.begin(), entered.end(), next) != entered.end()) next = kFree;
    entered.push_back(next);
    if (EnterMode(next) >= 0 || next == kFree) return;
    next = GetNextMode();
  }
}

// The first case that applies wins: restart, another level, another param, the next mode. A
// missing follow-up, or one with both fields -1, means the next mode.
HRESULT ScreenLayeredLevelKvo::EndMode(BYTE restart, const ModeFollowUp* followUp) {
  if (restart) {
    EnterModeChain(kIntro);
    return RESULT_OK;
  }
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (followUp && followUp->level != -1) {
    PlayLinkSoundTo(followUp->level);
    SearchMode* mode = GetSearchMode(INT(m_mode));
    // The level is left without EnterMode, which would otherwise queue this text.
    if (mode && !m_paramFinished) QueueText(&mode->endText, true);
    if (CScreenLayeredTimer* countdown = Countdown(m_pWorldData)) countdown->Hide();
    if (mode && mode->extraSeconds != -1) StartTimer(mode->extraSeconds);
    // With no world, or a level that cannot be selected, the game is finished instead.
    if (!world || world->SelectLevel(followUp->level) < 0) FinishGame();
    return RESULT_OK;
  }
  if (followUp && followUp->param != -1) {
    if (world) world->SelectParam(followUp->param);
    return RESULT_OK;
  }
  EnterModeChain(GetNextMode());
  return RESULT_OK;
}

// ---- The frame's game step ----

INT ScreenLayeredLevelKvo::UpdateGame() {
  const INT mode = INT(m_mode);
  INT r = 0;
  if (IsSearchMode(mode) || mode == kFree) {
    r = UpdatePartFades();
  } else if (mode == kSceneModeQuiz) {
    r = UpdateTransition();
  }

  CGameWorld* world = GameWorldOf(m_pWorldData);
  const ModeFollowUp followUp = GetModeFollowUp();
  // The search normally ends only when nothing is fading. A follow-up to another param may cut the
  // last fades short once the toolbar is empty.
  if (world && world->GetLevelBusy() == 0 && world->GetTooltipsBusy() == 0 &&
      (r == 0 || (r == kPartsFading && ToolbarEmpty(false) && followUp.param != -1))) {
    if (mode != kFree && mode != kSceneModeQuiz && ToolbarEmpty(false) && !m_timedOut) {
      EndMode(0, &followUp);
      // EndMode may have changed m_mode; the local copy still names the mode that has just ended.
      if (mode == INT(kPartKindCollection)) CheckTooltipCompletion();
    }
  }
  // Done before the blink step, so a busy mark set by OnNegativePartDone below lasts until a later
  // frame.
  if (r != kPartsFading) m_busy = 0;

  // TakePart toggled the negative part and recorded whether it was visible. Once that fade is
  // over, a fade back is started here; when the part again matches the record, it is made active
  // and takeable and the consequences follow.
  LayerState* blink = m_blinkPart >= 0 ? GetLayer(DWORD(m_blinkPart)) : nullptr;
  if (blink && r != kPartsFading) {
    const bool visible = (blink->flags & LAYER_VISIBLE) != 0;
    if (m_blinkRestoreVisible && !visible) {
      blink->flags = (blink->flags | LAYER_FADE_IN) & ~LAYER_FADE_OUT;
      blink->alpha = 0.0f;
    } else if (!m_blinkRestoreVisible && visible) {
      blink->flags = (blink->flags | LAYER_FADE_OUT) & ~LAYER_FADE_IN;
      blink->alpha = 1.0f;
    } else {
      const DWORD layer = DWORD(m_blinkPart);
      blink->flags = (blink->flags | LAYER_ACTIVE) & ~LAYER_ARMED;
      // Cleared before the call, which may enter a mode or select a level; the index is kept in a
      // local for it.
      m_blinkPart = -1;
      OnNegativePartDone(layer);
    }
  }
  return r;
}

// Steps every visited layer's fade, leaving out arrows and sounds, which therefore never hold up
// the end of a search.
INT ScreenLayeredLevelKvo::UpdatePartFades() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  const float step =
      float(m_pWorldData ? m_pWorldData->frameFactor : 0.0) * (state ? state->partFadeOutSpeed : 0.0f);
  bool fading = false;
  const DWORD n = VisitedLayerCount();
  for (DWORD i = 0; i < n; ++i) {
    LayerState& l = m_pLayers[i];
    if (l.kind == kPartKindArrow || l.kind == kPartKindSound) continue;
    if (StepFade(&l, step)) fading = true;
  }
  if (m_sceneView && m_sweepProgress > 0.0f) {
    // At a frame factor of 1 this takes 40 frames, at a factor of 2 it takes 20.
    m_sweepProgress -= float(m_pWorldData->frameFactor) * kSweepSpeed;
    if (m_sweepProgress < 0.0f) m_sweepProgress = 0.0f;
  }
  return fading ? kPartsFading : 0;
}

// Does nothing when the toolbar is already empty. Otherwise the first target set decides: level,
// param, mode. A negativeMode equal to the intro means none is set, and the current mode is
// entered anew.
HRESULT ScreenLayeredLevelKvo::OnNegativePartDone(DWORD layer) {
  if (ToolbarEmpty(true)) return RESULT_OK;
  KvoParam* p = GetCurrentKvoParam();
  if (!p) return RESULT_OK;
  QueueText(&p->negativeText, false);
  // Keeps the usual end and done texts from being queued after the negative text.
  m_paramFinished = 1;
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (p->negativeLevel != -1) {
    if (!world || world->SelectLevel(p->negativeLevel) < 0) FinishGame();
  } else if (p->negativeParam != -1) {
    if (world) world->SelectParam(p->negativeParam);
    if (DWORD(p->negativeParam) == m_currentParam) m_busy = UpdateTriggers(INT(m_mode), INT(layer)) ? 1 : 0;
  } else if (p->negativeMode != kIntro) {
    EnterModeChain(p->negativeMode);
  } else {
    // The negative part is passed as the index to skip, so its own blink does not count as a
    // trigger.
    m_busy = UpdateTriggers(INT(m_mode), INT(layer)) ? 1 : 0;
    EnterMode(INT(m_mode));
  }
  return RESULT_OK;
}

// ---- Countdown ----

HRESULT ScreenLayeredLevelKvo::StartTimer(INT seconds) {
  ScreenLayeredLevelBase::StartTimer(seconds);
  const INT mode = INT(m_mode);
  if (!IsSearchMode(mode)) return RESULT_OK;
  DWORD n = 0;
  for (DWORD i = 0; i < m_layerCount; ++i) {
    if (m_pLayers[i].kind == DWORD(mode) && IsPartWanted(i)) ++n;
  }
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  CScreenLayeredTimer* countdown = Countdown(m_pWorldData);
  if (n > 0 && countdown && state) countdown->Start(seconds + INT(n) * state->secondsPerPart[mode]);
  return RESULT_OK;
}

void ScreenLayeredLevelKvo::OnTimeOut() {
  ScreenLayeredLevelBase::OnTimeOut();
  KvoParam* p = GetCurrentKvoParam();
  if (!p) return;
  QueueText(&p->timeOutText, false);
  PlayGameSound(m_pWorldData, p->timeOutSound, SoundForm::kMarking);
}

// ---- Leaving and resetting the param ----

void ScreenLayeredLevelKvo::OnLeaveParam() {
  // Must run while m_mode and the current param are still those being left. A quiz leaves without
  // a text or objective.
  KvoParam* p = GetCurrentKvoParam();
  if (!p || INT(m_mode) == kSceneModeQuiz) return;
  if (!m_paramFinished) QueueText(&p->doneText, true);
  if (CGameWorld* world = GameWorldOf(m_pWorldData)) world->SetObjectiveText(&p->leaveObjective);
}

void ScreenLayeredLevelKvo::ResetParam() {
  ScreenLayeredLevelBase::ResetParam();
  KvoParam* p = GetCurrentKvoParam();
  if (!p || !WorldAudioEngine(m_pWorldData)) return;
  // A selection of kQuizAnswerCount or more means no answer is chosen, and must not index the
  // answers.
  if (INT(m_mode) == kSceneModeQuiz && m_quizSelection < kQuizAnswerCount) {
    const QuizAnswer& answer = p->answers[m_quizSelection];
    PlayLinkSoundTo((answer.right ? answer.rightOutcome : answer.wrongOutcome).level);
  }
  for (int k = 0; k < kSearchModeCount; ++k) {
    MarkGameSound(m_pWorldData, p->foundSounds[k]);
    MarkGameSound(m_pWorldData, p->listDoneSounds[k]);
  }
}
