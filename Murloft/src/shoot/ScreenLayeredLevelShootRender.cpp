// The shooting gallery's drawing and its tutorial pages 25 to 31 + k.
#include <cstdlib>

#include "C3DObject.h"
#include "CGameWorld.h"
#include "CHint.h"
#include "GameColors.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "MiniGameCommon.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "ScreenLayeredLevelShoot.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr DWORD kLayerKindBackground = 11;
constexpr DWORD kLayerKindBackdrop = 13;
constexpr DWORD kScoringColor = 0xFF00FF00;
constexpr DWORD kLosingColor = 0xFFFF0000;
constexpr DWORD kHitColor = 0xFFFF9600;

}  // namespace

// Draws one group of a mesh at a board point. Layer and group share one index, so a layer past the
// mesh's group count draws nothing, and neither does a null mesh. The matrix is set from the
// camera again for each draw, so no shift carries over from the one before.
void ScreenLayeredLevelShoot::RenderLayerAt(C3DObject* mesh, DWORD layer, const Vector3& at, DWORD color) {
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  if (!mesh || !camera || layer >= mesh->GetGroupCount()) return;
  mesh->UseOwnMatrix();
  mesh->SetColor(color);
  mesh->SetMatrix(camera);
  mesh->TranslateV(&at);
  mesh->RenderGroup(layer);
}

// Draws back to front: backgrounds, targets, score, popups, then borders and buttons, with the
// developer overlay last. Moving a step changes what covers what.
void ScreenLayeredLevelShoot::Render() {
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  const ShootParam* p = GetCurrentGameParam();
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!camera || !p || !state) return;
  const DWORD layers = VisitedLayerCount();
  for (DWORD i = 0; i < layers; ++i) {
    // Layers of other kinds are passed over here; a target's picture appears through the slot that
    // holds it.
    const DWORD kind = m_pLayers[i].kind;
    if (kind == kLayerKindBackground || kind == kLayerKindBackdrop)
      RenderLayerAt(m_pSceneObject, i, m_pLayers[i].drawPos, kOpaqueWhite);
  }
  for (DWORD i = 0; i < m_slots.size(); ++i) {
    const ShootSlot& slot = m_slots[i];
    if (slot.target == kShootEmptySlot) continue;
    // A fully shown target is opaque, while in the other states the phase serves as alpha: 0.25
    // draws it a quarter visible.
    const float alpha = slot.state == kShootShown ? 1.0f : slot.phase;
    RenderLayerAt(m_pSceneObject, m_targets[slot.target].layer, SlotPosition(i), MiniGameWhite(alpha));
  }

  const Vector3 at = ToScreen(m_scoreTextPos);
  CGameWorld* world = GameWorldOf(m_pWorldData);
  const DWORD color = world ? world->GetTextColor() : kOpaqueWhite;
  MiniGameRenderScore(m_pWorldData, Vector3{at.x, at.y, 0.0f}, m_score, p->goalScore, color);
  for (const ShootScorePopup& popup : m_scorePopups) {
    MiniGameRenderScorePopup(m_pWorldData, popup.at, popup.life, popup.points);
  }
  RenderBordersAndButtons();
  // The collision mesh is drawn with the same layer number and position as the picture, so the two
  // can be compared.
  if (state->developer && state->developerDrawing) {
    for (DWORD i = 0; i < m_slots.size(); ++i) {
      const ShootSlot& slot = m_slots[i];
      const ShootTargetType* type = slot.target == kShootEmptySlot ? nullptr : TypeOfTarget(slot.target);
      if (!type) continue;
      // A hit outranks the points, and a target worth 0 takes the losing colour.
      const DWORD tint = slot.state == kShootHit ? kHitColor : type->hitPoints > 0 ? kScoringColor : kLosingColor;
      RenderLayerAt(m_pCollisionObject, m_targets[slot.target].layer, SlotPosition(i), tint);
    }
  }
}

// ---- Tutorial pages ----

INT ScreenLayeredLevelShoot::TutorialTypeCount() {
  // Types without a tutorial text get no page, and without a param the count is 0. The page at
  // kShootLastFixedPage plus this count is the closing one.
  const ShootParam* p = GetCurrentGameParam();
  INT k = 0;
  for (DWORD t = 0; p && p->types && t < p->typeCount; ++t) k += p->types[t].tutorialText.value != kNoText ? 1 : 0;
  return k;
}

INT ScreenLayeredLevelShoot::TutorialTypeOfPage(INT page) {
  const ShootParam* p = GetCurrentGameParam();
  // The type pages start at kShootLastFixedPage itself. If types 0 and 2 have texts and type 1 has
  // none, offset 0 gives type 0, offset 1 gives type 2, and offset 2 runs out and gives -1. A
  // negative offset also gives -1.
  INT i = page - kShootLastFixedPage;
  for (DWORD t = 0; p && p->types && i >= 0 && t < p->typeCount; ++t) {
    if (p->types[t].tutorialText.value == kNoText) continue;
    if (i-- == 0) return INT(t);
  }
  return -1;
}

bool ScreenLayeredLevelShoot::IsTutorialPageLocked(INT page) {
  // NextTutorialPage therefore steps over the timer page, though the text and drawing code still
  // answer for it.
  return page == kShootFirstPage + 1 || ScreenLayeredLevelMiniGame::IsTutorialPageLocked(page);
}

bool ScreenLayeredLevelShoot::HasNextTutorialPage() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) return false;
  // The same search as in NextTutorialPage, without storing the page. The two must agree, or a
  // page could be announced that the step then refuses.
  const INT last = kShootLastFixedPage + TutorialTypeCount();
  INT p = INT(state->currentTutorialPage) + 1;
  while (p <= last && IsTutorialPageLocked(p)) ++p;
  return p <= last;
}

HRESULT ScreenLayeredLevelShoot::NextTutorialPage() {
  GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) return RESULT_FAIL;
  const INT last = kShootLastFixedPage + TutorialTypeCount();
  INT p = INT(state->currentTutorialPage) + 1;
  while (p <= last && IsTutorialPageLocked(p)) ++p;
  // On failure the current page stays as it was.
  if (p > last) return RESULT_FAIL;
  state->currentTutorialPage = DWORD(p);
  // Comes after the page is stored, because the text is chosen from the stored page.
  ShowTutorialPageText();
  return RESULT_OK;
}

void ScreenLayeredLevelShoot::ShowTutorialPageText() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  const ShootParam* p = GetCurrentGameParam();
  if (!state) return;
  const INT page = INT(state->currentTutorialPage);
  const INT solvePoints = p ? p->solvePoints : 0;
  // The timer page and the SOLVE page say the points SOLVE gives.
  if (page == kShootFirstPage + 1 || page == kShootSolvePage) {
    const INT args[2] = {solvePoints, MiniGameChargeMinutes(m_pWorldData, MiniGameCharge::kSolve)};
    MiniGameShowTutorialText(m_pWorldData, page + kShootPageEntryOffset, args, page == kShootSolvePage ? 2 : 1);
    return;
  }
  // The upper bound is left out, since that number is already the first type's page, or the
  // closing page when no type has a text.
  if (page >= kShootFirstPage && page < kShootLastFixedPage) {
    ScreenLayeredLevelMiniGame::ShowTutorialPageText();
    return;
  }
  const INT type = TutorialTypeOfPage(page);
  if (type >= 0 && p) {
    m_tutorialType = type;
    const ShootTargetType& t = p->types[type];
    // The text gets sizes without sign: -50 is passed as 50, so its wording must say whether
    // points are won or lost.
    const INT args[2] = {std::abs(t.hitPoints), std::abs(t.escapePoints)};
    MiniGameShowTutorialString(m_pWorldData, t.tutorialText.value, args, 2);
  } else if (page == kShootLastFixedPage + TutorialTypeCount()) {
    // The closing page's number moves with the count of types, so it uses a set table entry and
    // not one worked out from the page.
    MiniGameShowTutorialText(m_pWorldData, 1, nullptr, 0);
  }
}

void ScreenLayeredLevelShoot::RenderTypePage(INT type) {
  const ShootParam* p = GetCurrentGameParam();
  WorldData* wd = m_pWorldData;
  const GameState* state = wd ? wd->gameState : nullptr;
  if (!p || !state || type < 0 || type >= p->typeCount) return;
  const ShootTargetType& t = p->types[type];
  const float W = float(wd->virtualWidth), H = float(wd->virtualHeight);
  // A target index past the table drops the picture only; the text is still drawn.
  if (t.tutorialTarget < m_targets.size()) {
    const Vector3 at = MiniGameBoardPoint(wd, 0.5f * W, 0.25f * H);
    RenderLayerAt(m_pSceneObject, m_targets[t.tutorialTarget].layer, at, kOpaqueWhite);
  }
  WCHAR separator;
  WCHAR* copy = CopyTutorialPageText(&separator);
  if (!copy) return;
  const WCHAR* second = CutAtSeparator(copy, separator);
  // With escape points the text takes two lines, at 0.075 and 0.225 of the height; otherwise one
  // line stands midway at 0.15. On a height of 800 that is 60 and 180, or 120.
  const bool escapes = t.escapePoints != 0;
  PrintTutorialLine(copy, (escapes ? 0.075f : 0.15f) * H);
  if (escapes && second) PrintTutorialLine(second, 0.225f * H);
}

void ScreenLayeredLevelShoot::RenderTutorialPage() {
  if (RenderTablePage()) return;
  // The timer page and the pages of the target types are the gallery's own.
  const INT page = INT(m_pWorldData->gameState->currentTutorialPage);
  if (page == kShootFirstPage + 1) {
    CGameWorld* world = GameWorldOf(m_pWorldData);
    if (CHint* hint = world ? world->GetHint() : nullptr) hint->RenderTimer(0.0f);
    RenderTutorialPopup();
    return;
  }
  // A type's page is looked for before the closing page, in the same order as in
  // ShowTutorialPageText.
  const INT type = TutorialTypeOfPage(page);
  if (type >= 0) {
    RenderTypePage(type);
  } else if (page == kShootLastFixedPage + TutorialTypeCount()) {
    RenderTutorialPopup();
  }
}
