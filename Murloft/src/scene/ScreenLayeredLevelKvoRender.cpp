// What the scene does every frame besides its game step: the borders, the flashlight and the
// sparkles that follow their parts; its drawing (the layer pass with parallax and the depth
// sweep, the arrows in the free mode, the interface layers, the flashlight, the developer
// overlay); the pointer for the flashlight; the answers to the world's questions; and the
// tutorial pages.
#include <iterator>

#include "C3DObject.h"
#include "CBackground.h"
#include "CBorders.h"
#include "CFlashlight.h"
#include "CGameWorld.h"
#include "CHint.h"
#include "CManagedWorld.h"
#include "CMenuDialog.h"
#include "COrvaneFont.h"
#include "CParticules.h"
#include "CPopupText.h"
#include "CScreenLayeredTimer.h"
#include "CStringsManager.h"
#include "CToolbar.h"
#include "GameColors.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "LayerChannels.h"
#include "MissingStrings.h"
#include "OrvaneFormat.h"
#include "OrvaneStrings.h"
#include "PartKinds.h"
#include "PopupTextFormat.h"
#include "ScreenLayeredLevelKvo.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr INT kFree = INT(kLevelModeFree);

// Overlay colours.
constexpr DWORD kOverlayOther = 0xFF808080;
constexpr DWORD kOverlayActive = 0xFFC8C800;
constexpr DWORD kOverlayNegative = 0xFFFF0000;
constexpr DWORD kOverlayTaken = 0xFFFF9600;
constexpr DWORD kOverlayListed = 0xFF00FF00;
constexpr DWORD kOverlayInactive = 0xFF00FFFF;
constexpr DWORD kOverlayTextFlags = kTextShadow | kTextMatrix;

// Tutorial pages, by what each one tells, and the contexts that choose them.
enum TutorialPage : INT {
  // Pages start at 1 because they index kPageEntries, whose element 0 is -1 for no page.
  kPageFindObjects = 1,
  kPageObjectsBar,
  kPageLookAround,
  kPageSlideTheBar,
  kPageLantern,
  kPageButtons,
  kPageCollectionPanel,
  kPageToolsPanel,
  kPageCountdown,
  kPageRandomClicks,
  kPageHintFilling,
  kPageHintFull,
  kPageStars,
  kPageGoodLuck,
};
constexpr INT kFullRangeFirst = kPageFindObjects;
constexpr INT kFullRangeLast = kPageGoodLuck;
// Entries of the tutorial string table by page (1 to 14); the toolbar page's centred text.
constexpr INT kPageEntries[kFullRangeLast + 1] = {-1, 2, 4, 5, 0, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17};
constexpr DWORD kToolbarPageEntry = 3;

// The pages each tutorial context shows, first and last; the full range outside the contexts.
struct TutorialRange {
  INT first, last;
};
// Indexed by context: 0 is the full range of pages 1 to 14, 1 gives pages 3 and 4, 3 gives page 5
// and 4 gives page 8.
constexpr TutorialRange kContextRanges[] = {{kFullRangeFirst, kFullRangeLast},
                                            {kPageLookAround, kPageSlideTheBar},
                                            {kPageSlideTheBar, kPageSlideTheBar},
                                            {kPageLantern, kPageLantern},
                                            {kPageToolsPanel, kPageToolsPanel}};

TutorialRange TutorialRangeOf(INT context) {
  return context > 0 && context < INT(std::size(kContextRanges)) ? kContextRanges[context]
                                                                 : kContextRanges[0];
}

}  // namespace

// Moves a point by its layer's parallax for the current view and sweep. The layer drawing, the
// overlay's shapes and the sparkles go through it, which keeps them aligned; a position used
// without it would drift from the picture as the view moves.
Vector3 ScreenLayeredLevelKvo::ShiftedOnLayer(const Vector3& point, DWORD layer) const {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  return ParallaxOnLayer(point, GetLayer(layer), state ? state->viewOffset : nullptr, IsSweeping(),
                         m_sweepProgress);
}

// ---- Frame update ----

void ScreenLayeredLevelKvo::Update() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (!world) return;
  if (CBorders* borders = world->GetBorders()) borders->Update();
  CFlashlight* flashlight = world->GetFlashlight();
  if (flashlight && IsFlashlightSearch()) flashlight->Update();
  // A handle that outlived its particle (the particles were cleared under it) names nothing.
  KvoParam* p = GetCurrentKvoParam();
  CParticules* particles = world->GetParticules();
  if (!p || !p->sparkleHandles || !particles) return;
  for (DWORD i = 0; i < m_layerCount; ++i) {
    // sparkleHandles has one entry per layer; kNoParticle marks a layer without a sparkle.
    if (p->sparkleHandles[i] == kNoParticle) continue;
    // Worked out anew in this update, since the parallax shifts with the view while pickPos isn't
    // changed here.
    const Vector3 at = ShiftedOnLayer(m_pLayers[i].pickPos, i);
    particles->SetParticlePosition(p->sparkleHandles[i], &at.x);
  }
}

// ---- Drawing ----

void ScreenLayeredLevelKvo::Render() {
  // Draws from back to front: scene layers, arrows, borders, flashlight, interface layers, then
  // the developer overlay. Modes other than search, quiz and free draw no scene layers here but
  // still go through the later steps.
  const INT mode = INT(m_mode);
  if (IsSearchMode(mode) || mode == kSceneModeQuiz) {
    RenderSceneLayers();
  } else if (mode == kFree) {
    RenderSceneLayers();
    RenderArrows(IsSweeping(), m_sweepProgress);
  }
  CGameWorld* world = GameWorldOf(m_pWorldData);
  // The world draws the menubar over the whole height after the scene, unless the param hides it.
  CToolbar* toolbar = Toolbar();
  // 0 means no menubar hides the left side, so the borders are drawn over the full width;
  // otherwise the part under its opaque area is left out.
  const float covered = toolbar && !IsMenubarSuppressed() ? toolbar->GetOpaqueMenubarRight() : 0.0f;
  if (CBorders* borders = world ? world->GetBorders() : nullptr) borders->RenderRightOf(covered);
  CFlashlight* flashlight = world ? world->GetFlashlight() : nullptr;
  if (flashlight && IsFlashlightSearch()) flashlight->Render();
  RenderInterfaceLayers();
  if (DeveloperSwitch(3)) RenderDeveloperOverlay();
}

void ScreenLayeredLevelKvo::DrawLayerLikeArrow(DWORD i) {
  const LayerState& layer = m_pLayers[i];
  // One mesh object serves the layers in turn, so setting the camera matrix first drops the
  // previous layer's placement. PlaceLayerByChannels then places the mesh and returns the value
  // that RenderFadedLayer needs.
  m_pSceneObject->SetMatrix(CameraMatrix());
  RenderFadedLayer(i, PlaceLayerByChannels(this, m_pSceneObject, i, ShiftedOnLayer(layer.drawPos, i)));
}

void ScreenLayeredLevelKvo::RenderSceneLayers() {
  if (!m_pSceneObject || !CameraMatrix()) return;
  m_pSceneObject->UseOwnMatrix();
  const DWORD n = VisitedLayerCount();
  for (DWORD i = 0; i < n; ++i) {
    const LayerState& layer = m_pLayers[i];
    // Effects and sounds aren't drawn in this pass, arrows have their own in RenderArrows, and
    // interface layers come later from RenderInterfaceLayers.
    if (layer.kind == kPartKindEffect || layer.kind == kPartKindArrow || layer.kind == kPartKindSound ||
        (layer.flags & LAYER_INTERFACE))
      continue;
    DrawLayerLikeArrow(i);
    // Drawn straight after its layer and before the next one, so the star shares its layer's place
    // in the order.
    RenderStar(INT(i), IsSweeping(), m_sweepProgress);
  }
}

void ScreenLayeredLevelKvo::RenderInterfaceLayers() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!m_pSceneObject || !state) return;
  m_pSceneObject->UseOwnMatrix();
  const DWORD n = VisitedLayerCount();
  for (DWORD i = 0; i < n; ++i) {
    const LayerState& layer = m_pLayers[i];
    if (!(layer.flags & LAYER_INTERFACE)) continue;
    // The mesh's own copy of the interface matrix moves; the shared one stays for the picks.
    m_pSceneObject->SetMatrix(AsMatrix(state->interfaceMatrix));
    // Interface layers use drawPos unshifted: neither parallax nor sweep reaches them, so they
    // stay put while the view moves.
    m_pSceneObject->TranslateV(&layer.drawPos);
    // The fade is tested first, so a fading layer is drawn with its own alpha even when
    // LAYER_VISIBLE is already off.
    if (IsLayerFading(layer)) {
      m_pSceneObject->SetColor(kOpaqueWhite);
      m_pSceneObject->SetAlpha(AlphaByte(layer.alpha));
    } else if (layer.flags & LAYER_VISIBLE) {
      m_pSceneObject->SetColor(kOpaqueWhite);
    } else {
      continue;
    }
    m_pSceneObject->RenderGroup(i);
  }
}

// The first matching test decides, so a layer both negative and armed shows kOverlayNegative. The
// layer's kind is compared with the mode number, so layers of other kinds come out grey; the free
// mode then looks at the active flag alone.
DWORD ScreenLayeredLevelKvo::OverlayColour(const LayerState& layer) {
  const INT mode = INT(m_mode);
  if (layer.kind != DWORD(mode)) return kOverlayOther;
  const bool active = (layer.flags & LAYER_ACTIVE) != 0;
  if (mode == kFree) return active ? kOverlayActive : kOverlayOther;
  if (layer.flags & LAYER_NEGATIVE) return kOverlayNegative;
  if ((layer.flags & LAYER_ARMED) || IsLayerFading(layer)) return kOverlayTaken;
  // The index comes from the layer's address, so the reference must be to an element of m_pLayers
  // and not to a copy.
  const DWORD index = DWORD(&layer - m_pLayers);
  CToolbar* toolbar = Toolbar();
  if (toolbar && toolbar->IsObjectShown(INT(layer.id), m_screenIndex, WORD(index))) return kOverlayListed;
  return active ? kOverlayActive : kOverlayInactive;
}

void ScreenLayeredLevelKvo::PrintOverlayNumber(INT number, Vector3 at, DWORD colour) {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  COrvaneFont* font = world ? world->GetFont() : nullptr;
  const GameState* state = m_pWorldData->gameState;
  if (!font) return;
  // 16 characters are enough: the longest 32-bit number, -2147483648, takes 11 and the terminator
  // one more.
  WCHAR text[16];
  FormatString(text, 16, u"%d", number);
  const CStringsManager* strings = world->GetStringsManager();
  if (strings && world->GetFontType() == kFontTypeIndexed) strings->DecodeSymbols(text);
  at.x -= state->gameTextSize[0];
  at.y -= state->gameTextSize[1];
  font->Print(text, &at, kOverlayTextFlags, colour, state->gameTextSize[0], state->gameTextSize[1], nullptr,
              CameraMatrix(), 0);
}

void ScreenLayeredLevelKvo::RenderDeveloperOverlay() {
  C3DObject* collision = m_pCollisionObject;
  const Matrix4* camera = CameraMatrix();
  if (!collision || !camera) return;
  collision->UseOwnMatrix();
  // Mesh groups are matched to layers by index, so the loop stops at the smaller count: 40 layers
  // and 38 groups give 38.
  const DWORD n = m_layerCount < collision->GetGroupCount() ? m_layerCount : collision->GetGroupCount();
  for (DWORD i = 0; i < n; ++i) {
    const LayerState& layer = m_pLayers[i];
    collision->SetMatrix(camera);
    const Vector3 at = ShiftedOnLayer(layer.pickPos, i);
    collision->TranslateV(&at);
    const DWORD colour = OverlayColour(layer);
    collision->SetColor(colour);
    collision->RenderGroup(i);
    if (DeveloperSwitch(2)) {
      // An id of 0xFFFFFFFF gets no number. Arrows show their layer index instead of an id, at
      // drawPos without the parallax shift.
      if (layer.kind == m_mode && layer.id != 0xFFFFFFFF) {
        PrintOverlayNumber(INT(layer.id), ShiftedOnLayer(layer.drawPos, i), colour);
      } else if (layer.kind == kPartKindArrow) {
        PrintOverlayNumber(INT(i), layer.drawPos, colour);
      }
    }
    if (!AreStarsDisabled()) RenderStarOnLayer(INT(i), IsSweeping(), m_sweepProgress);
  }
}

// ---- Pointer ----

CFlashlight* ScreenLayeredLevelKvo::SearchFlashlight() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  CFlashlight* flashlight = world ? world->GetFlashlight() : nullptr;
  // Null outside a flashlight search, even if the world has a flashlight; the three pointer
  // methods turn that null into RESULT_FAIL.
  return flashlight && IsFlashlightSearch() ? flashlight : nullptr;
}

HRESULT ScreenLayeredLevelKvo::OnMouseDown(float x, float y) {
  CFlashlight* flashlight = SearchFlashlight();
  if (flashlight) flashlight->OnPointerDown(x, y);
  return flashlight ? RESULT_OK : RESULT_FAIL;
}

HRESULT ScreenLayeredLevelKvo::OnMouseMove(float x, float y, const float* movement) {
  CFlashlight* flashlight = SearchFlashlight();
  if (flashlight) flashlight->OnPointerMove(x, y, movement);
  return flashlight ? RESULT_OK : RESULT_FAIL;
}

HRESULT ScreenLayeredLevelKvo::OnMouseUp(float x, float y) {
  CFlashlight* flashlight = SearchFlashlight();
  if (flashlight) flashlight->OnPointerUp(x, y);
  return flashlight ? RESULT_OK : RESULT_FAIL;
}

// ---- The world's questions ----

bool ScreenLayeredLevelKvo::IsCameraLocked() { return INT(m_mode) == kSceneModeQuiz; }

bool ScreenLayeredLevelKvo::UsesFlashlight() { return IsFlashlightSearch(); }

bool ScreenLayeredLevelKvo::IsHintTimerPaused() {
  CToolbar* toolbar = Toolbar();
  // The null test precedes the count, so a missing toolbar pauses the timer just like a live count
  // of 0.
  return IsMenubarSuppressed() || !toolbar || toolbar->GetLiveCount() == 0;
}

bool ScreenLayeredLevelKvo::AreHintsBlocked() { return IsHintTimerPaused() || INT(m_mode) == kFree; }

bool ScreenLayeredLevelKvo::PinsPanY() {
  if (m_sceneView) return true;
  // StartsAtPositiveEnd cancels the pin for these three cases, but not for m_sceneView, which has
  // returned already.
  return (IsFlashlightSearch() || INT(m_mode) == kFree || IsCameraFixed()) && !StartsAtPositiveEnd();
}

bool ScreenLayeredLevelKvo::AreStarsDisabled() { return INT(m_mode) == kFree; }

bool ScreenLayeredLevelKvo::CanZoom() { return IsFlashlightSearch() || ScreenLayeredLevelBase::CanZoom(); }

// ---- Tutorial pages ----

INT ScreenLayeredLevelKvo::GetTutorialContext() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  // currentSlot is checked before it indexes profileSlots; out of range it gives context 0 and so
  // the full page range.
  if (!state || state->currentSlot >= kProfileSlotCount) return 0;
  const BYTE* F = state->profileSlots[state->currentSlot].tutorialFlags;
  // With F[0] clear the result is the full range, whatever the other flags say. After that the
  // first context with a clear flag and an unlocked page wins: with F[1] set and F[3] clear during
  // a flashlight search, the result is 3, which shows page 5.
  if (!F[0]) return 0;
  if (!F[1] && !IsTutorialPageLocked(3)) return 1;
  if (!F[3] && !IsTutorialPageLocked(5)) return 3;
  if (!F[4] && !IsTutorialPageLocked(8)) return 4;
  return 0;
}

INT ScreenLayeredLevelKvo::GetFirstTutorialPage() { return TutorialRangeOf(GetTutorialContext()).first; }

INT ScreenLayeredLevelKvo::GetLastTutorialPage() { return TutorialRangeOf(GetTutorialContext()).last; }

bool ScreenLayeredLevelKvo::IsTutorialPageLocked(INT page) {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state || state->currentSlot >= kProfileSlotCount) return false;
  const BYTE* F = state->profileSlots[state->currentSlot].tutorialFlags;
  CManagedWorld* world = ManagedWorldOf(m_pWorldData);
  // While F[0] is clear, pages 3, 4, 5 and 8 are locked although the full range spans them;
  // GetTutorialContext can offer them once it is set.
  switch (page) {
    case kPageLookAround:
      return !(F[0] && m_sceneView);
    case kPageSlideTheBar:
      // The world's option flag locks this page on top of the conditions for page 3, so page 3 can
      // be open while page 4 is locked.
      return (world && world->GetOptionFlag2()) || !(F[0] && m_sceneView);
    case kPageLantern:
      return !(F[0] && IsFlashlightSearch());
    case kPageCollectionPanel:
      return state->constructionBytes[0] == 0;
    case kPageToolsPanel:
      return !(F[0] && state->constructionBytes[1] && IsSearchMode(INT(m_mode)) && m_pActiveInventory);
    case kPageCountdown:
      // Locked whatever the flags say, though this page lies inside the full range.
      return true;
    case kPageStars:
      return AreStarsDisabled();
    default:
      return false;
  }
}

void ScreenLayeredLevelKvo::ShowTutorialPageText() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  CGameWorld* world = GameWorldOf(m_pWorldData);
  CPopupText* popup = world ? world->GetTutorialPopup() : nullptr;
  if (!state || !popup) return;
  const INT page = INT(state->currentTutorialPage);
  // Page 3 takes entry 5: the handheld platforms' entry 6 has no row on this platform.
  const INT entry = page >= kFullRangeFirst && page <= kFullRangeLast ? kPageEntries[page] : -1;
  // The second of two lookups: page 5 gives entry 7, and tutorialTable[7] gives the string index.
  // A page outside 1 to 14 or an entry beyond the table gives -1, and kMissingString is shown.
  const INT index = entry >= 0 && entry < kTutorialTableSize ? INT(state->tutorialTable[entry]) : -1;
  const CStringsManager* strings = world->GetStringsManager();
  const WCHAR* text = strings && index >= 0 ? strings->GetString(DWORD(index)) : nullptr;
  popup->SetText(index, text ? text : kMissingString);
  popup->ShowNextPage(true);
}

void ScreenLayeredLevelKvo::RenderTutorialPage() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!world || !state) return;
  CToolbar* toolbar = Toolbar();
  CHint* hint = world->GetHint();
  const float W = float(m_pWorldData->virtualWidth);
  const float H = float(m_pWorldData->virtualHeight);
  // Pages that break out of the switch end with the popup drawn after their sample; those that
  // return early handle their own text, and an unknown page draws nothing.
  switch (state->currentTutorialPage) {
    case kPageFindObjects:
    case kPageLookAround:
    case kPageGoodLuck:
      break;
    case kPageObjectsBar:
      if (toolbar) {
        toolbar->RenderBackground();
        toolbar->RenderCenteredText(state->tutorialTable[kToolbarPageEntry]);
        toolbar->RenderFrame();
      }
      break;
    case kPageSlideTheBar:
      RenderSwitchPage();
      return;
    case kPageLantern:
      // The scene is drawn first, so the flashlight, placed at half the width and a quarter of the
      // height, lies over it.
      RenderSceneLayers();
      if (CFlashlight* flashlight = world->GetFlashlight()) {
        const Vector3 at = {0.5f * W, 0.25f * H, 0.0f};
        flashlight->RenderAt(&at);
      }
      break;
    case kPageButtons:
      RenderButtonsPage();
      return;
    case kPageCollectionPanel:
    case kPageToolsPanel: {
      // Both panel pages share one path: the type code decides which of the world's tooltips draw
      // their parts, and RenderParts gets true for the inventory kind alone.
      const DWORD kind = state->currentTutorialPage == kPageCollectionPanel ? kScreenTypeTooltipSimple
                                                                            : kScreenTypeTooltipInventory;
      for (DWORD t = 0; t < world->GetTooltipCount(); ++t) {
        ScreenLayeredTooltipBase* tooltip = world->GetTooltip(INT(t));
        if (tooltip && tooltip->GetTypeCode() == kind)
          tooltip->RenderParts(kind == kScreenTypeTooltipInventory);
      }
      break;
    }
    case kPageCountdown:
      // Draws a fixed 99, whatever the countdown holds at the moment.
      if (CScreenLayeredTimer* countdown = world->GetCountdown()) countdown->RenderValue(99, 255);
      break;
    case kPageRandomClicks:
      RenderSceneLayers();
      if (CBackground* background = world->GetBackground()) background->RenderAbuse();
      break;
    case kPageHintFilling:
      if (hint) {
        hint->RenderTimerStages(0.2f * H);
        hint->RenderTimer(0.0f);
      }
      break;
    case kPageHintFull:
      if (hint) hint->RenderTimer(0.2f * H);
      break;
    case kPageStars:
      RenderStarTutorialPage();
      return;
    default:
      return;
  }
  RenderTutorialPopup();
}

void ScreenLayeredLevelKvo::RenderSwitchPage() {
  CToolbar* toolbar = Toolbar();
  const float H = float(m_pWorldData->virtualHeight);
  if (toolbar) toolbar->RenderSwitchAt(0.15f * H, true);
  WCHAR dollar;
  if (WCHAR* copy = CopyTutorialPageText(&dollar)) {
    // The text up to the first '$' above, after the last one below.
    const WCHAR* after = nullptr;
    // "A$B$C" leaves "A" in copy and after at "C", so a middle part isn't printed. Without a '$'
    // after stays null and the lower line is skipped.
    for (WCHAR* rest = CutAtSeparator(copy, dollar); rest; rest = CutAtSeparator(rest, dollar)) after = rest;
    PrintTutorialLine(copy, 0.25f * H);
    if (toolbar) toolbar->RenderSwitchAt(0.5f * H, false);
    if (after) PrintTutorialLine(after, 0.6f * H);
    return;
  }
  // Reached when there is no text copy; the second switch is still drawn, so the page keeps both.
  if (toolbar) toolbar->RenderSwitchAt(0.5f * H, false);
}

void ScreenLayeredLevelKvo::RenderButtonsPage() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  const GameState* state = m_pWorldData->gameState;
  CToolbar* toolbar = Toolbar();
  const float W = float(m_pWorldData->virtualWidth);
  const float H = float(m_pWorldData->virtualHeight);
  if (toolbar) toolbar->RenderTexts();
  if (CHint* hint = world->GetHint()) hint->RenderTimer(0.0f);
  CPopupText* popup = world->GetTutorialPopup();
  COrvaneFont* font = world->GetFont();
  CMenuDialog* dialog = world->GetMenuDialog();
  const float half = dialog ? dialog->GetNavigationHalfSize() : 0.0f;
  // The popup's lines, one beside each button.
  WCHAR* lines = m_pWorldData->textBuffer;
  // Copied because the loop below writes terminators into the text, which would cut the popup's
  // own page text.
  StrCopy(lines, kWorldTextLength, popup && popup->GetPageText() ? popup->GetPageText() : u"");
  WCHAR* line = lines;
  static const float kRows[5] = {0.16f, 0.32f, 0.48f, 0.64f, 0.80f};
  for (int k = 0; k < 5; ++k) {
    const Vector3 at = {0.25f * W, kRows[k] * H, 0.0f};
    // Drawn before the text check, so the buttons appear even when the lines run out or there is
    // no font.
    if (toolbar) toolbar->RenderButton(UINT(k), &at);
    if (!line || !font) continue;
    WCHAR* end = line;
    while (*end && *end != 10) ++end;
    // Has to be read before the terminator overwrites the line break. With the two lines "A" and
    // "B", the first pass prints "A" and moves to "B"; the second finds the end and leaves null,
    // so the other three buttons get no text.
    WCHAR* next = *end ? end + 1 : nullptr;
    *end = 0;
    // The text starts two half sizes to the right of the button's position. With half 32, a text
    // height of 24 and at.y 100, its y is 100 + 6 - 32 = 74.
    const Vector3 textAt = {at.x + 2.0f * half, at.y + state->gameTextSize[1] / 4.0f - half, 0.0f};
    font->Print(line, &textAt, 0, state->gameTextColor, state->gameTextSize[0], state->gameTextSize[1],
                nullptr, nullptr, 0);
    line = next;
  }
}
