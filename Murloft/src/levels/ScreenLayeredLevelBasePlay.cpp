// The level base's play services: the stars, the ambient channels, the countdown hooks, the popup
// text queue, the tutorial pages, the arrows and the links.
#include <cmath>

#include "C3DObject.h"
#include "CAudioObject.h"
#include "CGameWorld.h"
#include "CHint.h"
#include "COrvaneFont.h"
#include "CPopupText.h"
#include "CScreenLayeredTimer.h"
#include "CSoundsManager.h"
#include "CStars.h"
#include "GameColors.h"
#include "GameRandom.h"
#include "GameSounds.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "LayerChannels.h"
#include "OrvaneStrings.h"
#include "PopupTextFormat.h"
#include "ScreenLayeredLevelBase.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr DWORD kStarFadeBits = STAR_FADE_IN | STAR_FADE_OUT;
constexpr DWORD kStarMarkColor = 0xFF0000FF;
// The star mark is drawn with the mesh's localised-texture option off and 0x4000 on.
constexpr DWORD kStarMarkOptionsOff = 0x800;
constexpr DWORD kStarMarkOptionsOn = 0x4000;
// Draws of the next star before the one after the current one is taken.
constexpr int kStarChoiceAttempts = 64;
// The coded '$' that splits the star page's text.
constexpr WCHAR kPieceSeparator = u'$';

// The sweep of a wobbling layer: the view offset x pushed along cos((1 - cos(t pi / 2)) 2 pi -
// pi / 2), held to [-1, 1].
float Sweep(float offsetX, float t) {
  // The cosine equals sin(2 pi (1 - cos(t pi / 2))), one full swing as t runs from 0 to 1. At t =
  // 0 and t = 1 it is 0, so the wobble starts and ends at the plain view offset without a jump.
  const float s = offsetX + std::cos((1.0f - std::cos(t * kPi / 2.0f)) * 2.0f * kPi - kPi / 2.0f);
  return s < -1.0f ? -1.0f : s > 1.0f ? 1.0f : s;
}

// A position on a layer with its parallax by the view offset (swept along x only with wobble).
Vector3 OnLayer(Vector3 p, const LayerState* layer, const float* viewOffset, bool wobble, float t) {
  if (!layer || !viewOffset) return p;
  // With wobble the y parallax is left out altogether, not only the swing.
  if (wobble) return Vector3{p.x + layer->parallax.x * Sweep(viewOffset[0], t), p.y, p.z};
  return Vector3{p.x + viewOffset[0] * layer->parallax.x, p.y + viewOffset[1] * layer->parallax.y, p.z};
}

BYTE AlphaByte(float alpha) {
  // The negated test also sends a NaN to 0, which a plain alpha <= 0 would let through to the byte
  // conversion. An alpha of 0.5 gives 127, the fraction being cut off.
  if (!(alpha > 0.0f)) return 0;
  return alpha >= 1.0f ? BYTE(255) : BYTE(alpha * 255.0f);
}

// A fade bit alone is not enough: a fade out at exactly 0 or a fade in at exactly 1 no longer
// counts, and the callers then go by the visible flag. Stars and arrow layers share this rule.
bool IsFading(DWORD flags, float alpha, DWORD fadeIn, DWORD fadeOut) {
  return ((flags & fadeOut) && alpha > 0.0f) || ((flags & fadeIn) && alpha < 1.0f);
}

C3DObject* StarSprite(const WorldData* worldData) {
  CGameWorld* world = GameWorldOf(worldData);
  CStars* stars = world ? world->GetStars() : nullptr;
  return stars ? stars->GetQuad() : nullptr;
}

}  // namespace

const Matrix4* ScreenLayeredLevelBase::CameraMatrix() const {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  return state ? AsMatrix(state->sceneMatrix) : nullptr;
}

// This is the centre-to-corner distance of a square with half width h: h = 30 gives sqrt(1800),
// about 42.4. TryTakeStar uses it as the click radius and PlaceStar keeps stars twice this far
// apart where it can.
float ScreenLayeredLevelBase::GetStarHalfDiagonal() const {
  const float h = StarsHalfWidthSetting(m_pWorldData);
  return std::sqrt(2.0f * h * h);
}

Vector3 ScreenLayeredLevelBase::StarScreenPosition(const StarRecord& star, bool wobble, float t) const {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  const LayerState* layer = star.anchorLayer >= 0 ? GetLayer(DWORD(star.anchorLayer)) : nullptr;
  return OnLayer(Vector3{star.x, star.y, star.z}, layer, state ? state->viewOffset : nullptr, wobble, t);
}

// ---- Stars ----

Vector3 ScreenLayeredLevelBase::DrawStarPlace(const float* box) {
  // The box holds the lowest x and y, then the highest x and y.
  const float x = float(box[0] + RandomUnit(m_pWorldData) * (box[2] - box[0]));
  const float y = float(box[1] + RandomUnit(m_pWorldData) * (box[3] - box[1]));
  return Vector3{x, y, 0.0f};
}

// Places all the stars of m_stars afresh, not just one. It first works out the box the centres may
// fall in, then spreads the stars by trying several random places for each and measuring against
// those already placed.
void ScreenLayeredLevelBase::PlaceStar() {
  WorldData* wd = m_pWorldData;
  const GameState* state = wd ? wd->gameState : nullptr;
  CGameWorld* world = GameWorldOf(wd);
  if (!state || !world) return;
  const float h = StarsHalfWidthSetting(wd);
  const float d = GetStarHalfDiagonal();
  // The margin of h on each side keeps a whole unrotated star inside the background.
  float box[4] = {h, h, state->backgroundTextureSize[0] - h, state->backgroundTextureSize[1] - h};

  float maximum = GetMaxZoom();
  if (maximum == 0.0f) maximum = state->maximumZoom;
  if (GetZoomMode() != 0 || maximum == 1.0f) {
    const bool menubar = IsMenubarSuppressed();
    const bool toolbarOff = IsToolbarSuppressed();
    const float W = float(wd->virtualWidth);
    const float H = float(wd->virtualHeight);
    const float M = menubar ? 0.0f : world->GetMenubarWidth();
    const float T = toolbarOff ? 0.0f : world->GetBarHeight();
    float wr = (W - M) / m_refWidth;
    float hr = (H - T) / m_refHeight;
    // Scaling by the larger ratio makes that axis 1, so it loses no margin, and the other axis
    // carries the whole difference: ratios 1.28 and 0.96 become 1 and 0.75. With H = 800 and z =
    // 2, the box then loses 800 * 0.25 / 2 = 100 at top and bottom.
    if (wr != 1.0f && hr != 1.0f) {
      const float larger = wr > hr ? wr : hr;
      wr /= larger;
      hr /= larger;
    }
    const float z = world->ComputeFitZoom(m_refWidth, m_refHeight, toolbarOff, menubar);
    box[0] += W * (1.0f - wr) / z;
    box[2] -= W * (1.0f - wr) / z;
    box[1] += H * (1.0f - hr) / z;
    box[3] -= H * (1.0f - hr) / z;
  }

  // The kinds' part test runs in model space (HitTestLayerAtRest): the camera stays as it is.
  const Vector3 noOffset = {0.0f, 0.0f, 0.0f};
  world->SetViewOffset(&noOffset);

  const C3DMath* math = WorldMath(wd);
  for (size_t i = 0; i < m_stars.size(); ++i) {
    Vector3 best = {0.0f, 0.0f, 0.0f};
    // Starting below zero lets the first candidate win whatever its distance is, so best is set
    // after one attempt.
    float bestDistance = -1.0f;
    for (int attempt = 0; attempt < kStarPlacementAttempts; ++attempt) {
      const Vector3 candidate = DrawStarPlace(box);
      float nearest = INFINITY;
      // Only the stars before i are compared, as the later ones still hold their old places. The
      // first star has no neighbour, keeps an infinite distance and is accepted at once.
      for (size_t k = 0; k < i; ++k) {
        const Vector3 between = {candidate.x - m_stars[k].x, candidate.y - m_stars[k].y,
                                 candidate.z - m_stars[k].z};
        const float distance = math->Length(&between);
        if (distance < nearest) nearest = distance;
      }
      if (nearest > bestDistance) {
        best = candidate;
        bestDistance = nearest;
      }
      // The search ends at the first place at least two half diagonals from every placed star. If
      // no attempt gets that far, the candidate with the widest gap is used.
      if (!(nearest < 2.0f * d)) break;
    }
    StarRecord& star = m_stars[i];
    // Plain assignment drops any taken or fade bits from before. An alpha of 0 does not hide the
    // star, because RenderStar draws a visible star that is not fading at full alpha.
    star.flags = STAR_ACTIVE | STAR_VISIBLE;
    star.alpha = 0.0f;
    // The star is tied to the part found under it, so it moves with that layer's parallax.
    // RenderStar and TryTakeStar pass over a star whose anchor is -1.
    star.anchorLayer = PickPartAt(best.x, best.y);
    star.x = best.x;
    star.y = best.y;
    star.z = best.z;
  }
}

void ScreenLayeredLevelBase::ChooseNextStar() {
  const UINT n = UINT(m_stars.size());
  if (n == 0) return;
  UINT k = RandomChoice(m_pWorldData, n);
  // Redraws while the pick is the current star. A single star is simply picked again, since the n
  // > 1 test ends the loop.
  for (int attempt = 1; n > 1 && k == m_currentStar && attempt < kStarChoiceAttempts; ++attempt)
    k = RandomChoice(m_pWorldData, n);
  // If the draws keep repeating, the next index is taken, wrapping at the end: with 3 stars and
  // current star 2 it becomes 0. A list of two or more therefore never repeats the current star.
  if (n > 1 && k == m_currentStar) k = (k + 1) % n;
  StarRecord& star = m_stars[k];
  // Clearing the taken bit lets a star collected earlier come back. The visible bit is cleared as
  // well and returns when UpdateStarFade finishes the fade in.
  star.flags = ((star.flags | STAR_ACTIVE | STAR_FADE_IN) & ~(STAR_VISIBLE | STAR_TAKEN | STAR_FADE_OUT));
  star.alpha = 0.0f;
  m_currentStar = WORD(k);
  // RenderStar turns the star by this angle, a random part of a full circle.
  m_starPhase = float(RandomUnit(m_pWorldData) * 2.0 * double(kPi));
}

void ScreenLayeredLevelBase::OfferNextStar() {
  if (HasStars() && HintsLowForStar() && !AreStarsDisabled()) ChooseNextStar();
}

void ScreenLayeredLevelBase::UpdateStarFade() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  // Without a current star no star fades, the earlier ones included.
  if (AreStarsDisabled() || m_currentStar == kNoStar || !state) return;
  const float dt = float(m_pWorldData->frameFactor);
  // A fade ends when it reaches its end, not only past it: a fade out left at exactly 0.0 would
  // show the taken star again whole, a fade in left at exactly 1.0 would hide it.
  for (StarRecord& star : m_stars) {
    // All the stars are walked, so one just taken goes on fading after ChooseNextStar has moved to
    // another. The fade out is tested first and wins if a star was taken while still fading in and
    // carries both bits.
    if ((star.flags & STAR_FADE_OUT) && star.alpha > 0.0f) {
      star.alpha -= dt * state->partFadeOutSpeed;
      if (star.alpha <= 0.0f) {
        star.alpha = 0.0f;
        // Both fade bits must go: a fade in bit left behind with alpha 0 would start the star
        // fading in again on the next update.
        star.flags &= ~(STAR_VISIBLE | kStarFadeBits);
      }
    } else if ((star.flags & STAR_FADE_IN) && star.alpha < 1.0f) {
      star.alpha += dt * state->starFadeInSpeed;
      if (star.alpha >= 1.0f) {
        star.alpha = 1.0f;
        star.flags = (star.flags | STAR_VISIBLE) & ~kStarFadeBits;
      }
    }
  }
}

void ScreenLayeredLevelBase::RenderStar(INT layer, bool wobble, float t) {
  if (AreStarsDisabled() || m_currentStar >= m_stars.size()) return;
  const StarRecord& star = m_stars[m_currentStar];
  C3DObject* sprite = StarSprite(m_pWorldData);
  // The call is made with a layer index, and the star is drawn only in the call for its own layer,
  // so it keeps that layer's place in the drawing order.
  if (star.anchorLayer == -1 || star.anchorLayer != layer || !sprite || !CameraMatrix()) return;
  sprite->UseOwnMatrix();
  sprite->SetMatrix(CameraMatrix());
  const Vector3 position = StarScreenPosition(star, wobble, t);
  sprite->TranslateV(&position);
  sprite->RotateZLocal(m_starPhase);
  sprite->SetColor(kOpaqueWhite);
  if (IsFading(star.flags, star.alpha, STAR_FADE_IN, STAR_FADE_OUT)) {
    sprite->SetAlpha(AlphaByte(star.alpha));
  } else if (star.flags & STAR_VISIBLE) {
    sprite->SetAlpha(255);
  } else {
    return;
  }
  sprite->Render();
}

void ScreenLayeredLevelBase::RenderStarOnLayer(INT layer, bool wobble, float t) {
  if (AreStarsDisabled() || m_currentStar >= m_stars.size()) return;
  const StarRecord& star = m_stars[m_currentStar];
  C3DObject* sprite = StarSprite(m_pWorldData);
  // Unlike RenderStar, this does not turn away an anchor of -1, so a call with layer -1 can mark a
  // star that is tied to no part. The star's fade is not looked at either.
  if ((star.flags & STAR_TAKEN) || star.anchorLayer != layer || !sprite || !CameraMatrix()) return;
  sprite->UseOwnMatrix();
  sprite->SetMatrix(CameraMatrix());
  const Vector3 position = StarScreenPosition(star, wobble, t);
  sprite->TranslateV(&position);
  sprite->SetColor(kStarMarkColor);
  // The quad is shared with the other star drawing methods, so its options are kept and put back
  // after the mark is drawn.
  const DWORD options = sprite->GetRenderOptions();
  sprite->SetWords(sprite->GetKindFlags(), (options & ~kStarMarkOptionsOff) | kStarMarkOptionsOn);
  sprite->Render();
  sprite->SetWords(sprite->GetKindFlags(), options);
}

void ScreenLayeredLevelBase::RenderStarSprite(float y) {
  C3DObject* sprite = StarSprite(m_pWorldData);
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!sprite || !state) return;
  sprite->UseOwnMatrix();
  // The identity replaces the camera matrix here, so the star stands at a fixed place on the
  // virtual screen, centred in x, whatever the view shows.
  sprite->Identity();
  const Vector3 position = {float(m_pWorldData->virtualWidth) / 2.0f, y, 0.0f};
  sprite->TranslateV(&position);
  sprite->ScaleUniform(3.0f * state->meanScale);
  sprite->SetColor(kOpaqueWhite);
  sprite->Render();
}

void ScreenLayeredLevelBase::RenderStarTutorialPage() {
  WorldData* wd = m_pWorldData;
  const GameState* state = wd ? wd->gameState : nullptr;
  if (!state) return;
  const float H = float(wd->virtualHeight);
  RenderStarSprite(0.4f * H);
  WCHAR separator;
  WCHAR* copy = CopyTutorialPageText(&separator);
  if (!copy) return;
  // The first two pieces; the rest is not shown.
  WCHAR* second = CutAtSeparator(copy, separator);
  // The return value is not needed; the call ends the second piece at the next separator. A text
  // of A$B$C prints A at 0.15 H and B at 0.5 H.
  if (second) CutAtSeparator(second, separator);
  PrintTutorialLine(copy, 0.15f * H);
  if (second) PrintTutorialLine(second, 0.5f * H);
}

// Works on a copy in the world's text buffer, so that cutting the text leaves the popup's own page
// whole. The buffer is shared, so the result holds only until it is next written. The separator is
// set only when the result is not null.
WCHAR* ScreenLayeredLevelBase::CopyTutorialPageText(WCHAR* separator) {
  WorldData* wd = m_pWorldData;
  CGameWorld* world = GameWorldOf(wd);
  CPopupText* popup = world ? world->GetTutorialPopup() : nullptr;
  COrvaneFont* font = world ? world->GetFont() : nullptr;
  const WCHAR* text = popup ? popup->GetPageText() : nullptr;
  if (!font || !text) return nullptr;
  *separator = WorldSymbolCoder(wd).Coded(kPieceSeparator);
  StrCopy(wd->textBuffer, kWorldTextLength, text);
  return wd->textBuffer;
}

WCHAR* ScreenLayeredLevelBase::CutAtSeparator(WCHAR* text, WCHAR separator) {
  for (WCHAR* c = text; *c; ++c) {
    if (*c != separator) continue;
    *c = 0;
    // A separator at the very end gives an empty string, not null; null means that none was found.
    return c + 1;
  }
  return nullptr;
}

void ScreenLayeredLevelBase::PrintTutorialLine(const WCHAR* text, float y) {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  COrvaneFont* font = world ? world->GetFont() : nullptr;
  const GameState* state = m_pWorldData->gameState;
  if (!font || !state) return;
  const Vector3 at = {0.0f, y, 0.0f};
  font->Print(text, &at, kTextScreenCentreX, state->gameTextColor, state->gameTextSize[0], state->gameTextSize[1],
              nullptr, nullptr, 0);
}

HRESULT ScreenLayeredLevelBase::TryTakeStar(float x, float y, INT layer) {
  if (AreStarsDisabled() || m_currentStar >= m_stars.size()) return RESULT_FAIL;
  StarRecord& star = m_stars[m_currentStar];
  const Matrix4* camera = CameraMatrix();
  if (star.anchorLayer == -1 || star.anchorLayer != layer || (star.flags & STAR_TAKEN) ||
      !(star.flags & STAR_ACTIVE) || !camera)
    return RESULT_FAIL;
  const C3DMath* math = WorldMath(m_pWorldData);
  const Vector3 p = StarScreenPosition(star, false, 0.0f);
  Vector3 screen;
  // The star is compared with the click on the screen, so its layer position, parallax included,
  // goes through the camera first.
  math->TransformCoordXYZ(&screen, p.x, p.y, p.z, camera);
  const Vector3 between = {screen.x - x, screen.y - y, screen.z};
  if (!(math->Length(&between) <= GetStarHalfDiagonal())) return RESULT_FAIL;

  // The taken bit makes a second click on the same star fail while it fades.
  star.flags |= STAR_FADE_OUT | STAR_TAKEN;
  // A star caught half way through its fade in is set to full alpha, so its fade out runs the
  // whole length.
  star.alpha = 1.0f;
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (CStars* stars = world ? world->GetStars() : nullptr) stars->PlaySound();
  CScreenLayeredTimer* countdown = world ? world->GetCountdown() : nullptr;
  // While the countdown is shown or fading in, a star pays in seconds and the next star is offered
  // at once. Otherwise it pays one hint, and another star comes only if HintsLowForStar still
  // agrees after the hint was added.
  if (countdown && (countdown->GetState() == kTimerShown || countdown->GetState() == kTimerFadingIn)) {
    countdown->AddSeconds(INT(m_pWorldData->gameState->secondsPerStar));
    ChooseNextStar();
  } else {
    if (CHint* hint = world ? world->GetHint() : nullptr) hint->AddHints(1);
    if (HintsLowForStar()) ChooseNextStar();
  }
  return RESULT_OK;
}

// ---- Ambient channels ----

float ScreenLayeredLevelBase::DrawAmbientThreshold(const AmbientChannel& channel) {
  // Delays of 100 and 300 with a random 0.5 give 200; equal delays give exactly that delay.
  return float(channel.minTicks + RandomUnit(m_pWorldData) * (channel.maxTicks - channel.minTicks));
}

void ScreenLayeredLevelBase::RestartAmbientChannels(LevelParam* param) {
  for (int c = 0; c < 2; ++c) {
    m_ambientTimers[c].elapsed = 0.0f;
    // The parameter must not be null; it supplies the delays from which both thresholds are drawn.
    m_ambientTimers[c].threshold = DrawAmbientThreshold(param->ambient[c]);
    param->ambient[c].done = 0;
  }
}

void ScreenLayeredLevelBase::UpdateAmbientSounds() {
  LevelParam* p = GetCurrentLevelParam();
  if (!p || IsBonusReplay() || !WorldAudioEngine(m_pWorldData)) return;
  const float dt = float(m_pWorldData->frameFactor);
  for (int c = 0; c < 2; ++c) {
    AmbientChannel& channel = p->ambient[c];
    AmbientTimer& timer = m_ambientTimers[c];
    // A finished channel or one without a sound keeps its timer standing still.
    if (channel.done || channel.sound == kNoSoundIndex) continue;
    timer.elapsed += dt;
    if (!(timer.elapsed > timer.threshold)) continue;
    CAudioObject* sound = GameSoundObject(m_pWorldData, channel.sound);
    // A sound that is still playing is not started over, but the lines below restart the timer all
    // the same, so that turn is simply missed.
    if (sound && !sound->IsPlaying()) PlayGameSound(m_pWorldData, channel.sound, SoundForm::kPlain);
    // Equal delays make a channel sound once, even without its once flag.
    if (channel.once || channel.minTicks == channel.maxTicks) channel.done = 1;
    timer.threshold = DrawAmbientThreshold(channel);
    timer.elapsed = 0.0f;
  }
}

void ScreenLayeredLevelBase::ResetAmbientSounds() {
  LevelParam* p = GetCurrentLevelParam();
  if (!p) return;
  for (int c = 0; c < 2; ++c) {
    if (!p->ambient[c].done || !p->ambient[c].once) continue;
    // A zero threshold is passed by the first update with a positive frame factor, so the channel
    // sounds again at once. Channels that finished because of equal delays, without the once flag,
    // stay finished.
    m_ambientTimers[c] = AmbientTimer{0.0f, 0.0f};
    p->ambient[c].done = 0;
  }
}

// ---- Countdown ----

HRESULT ScreenLayeredLevelBase::StartTimer(INT) {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  // The argument is ignored: at this level, starting the timer just hides the countdown and clears
  // the time-out mark. m_paramFinished is left as it was.
  if (CScreenLayeredTimer* countdown = world ? world->GetCountdown() : nullptr) countdown->Hide();
  m_timedOut = 0;
  return RESULT_OK;
}

void ScreenLayeredLevelBase::OnTimeOut() {
  m_paramFinished = 1;
  m_timedOut = 1;
}

// ---- Popup texts ----

INT ScreenLayeredLevelBase::PeekPopupText() const {
  // The queue is first in, first out, and an empty one answers kNoText, so callers need no
  // separate test.
  return m_pendingTexts.empty() ? kNoText : INT(m_pendingTexts.front());
}

void ScreenLayeredLevelBase::PopPopupText() {
  if (!m_pendingTexts.empty()) m_pendingTexts.erase(m_pendingTexts.begin());
}

DWORD ScreenLayeredLevelBase::PushPopupText(INT stringIndex) {
  // The index is stored as a DWORD and turned back into an INT by PeekPopupText. The result is the
  // new length of the queue.
  m_pendingTexts.push_back(DWORD(stringIndex));
  return DWORD(m_pendingTexts.size());
}

// ---- Tutorial pages ----

INT ScreenLayeredLevelBase::GetFirstTutorialPage() { return 0; }
// With first and last both 0 there is a single page: from page 0 the way back gives -1 and the way
// on gives 1, both out of range.
INT ScreenLayeredLevelBase::GetLastTutorialPage() { return 0; }
bool ScreenLayeredLevelBase::IsTutorialPageLocked(INT) { return false; }

HRESULT ScreenLayeredLevelBase::OpenTutorialPages(const BYTE*, DWORD) {
  GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) return RESULT_FAIL;
  state->currentTutorialPage = DWORD(GetFirstTutorialPage());
  ShowTutorialPageText();
  return RESULT_OK;
}

INT ScreenLayeredLevelBase::PrevUnlockedTutorialPage(DWORD page) {
  const INT first = GetFirstTutorialPage();
  INT p = INT(page) - 1;
  // One pass downwards is enough, because p only falls as i falls. From page 5 with pages 4 and 3
  // locked, p goes 4, 3, 2. When no unlocked page is left, the result is one below the first,
  // which the callers read as none.
  for (INT i = GetLastTutorialPage(); i >= first; --i) {
    if (p == i && IsTutorialPageLocked(i)) --p;
  }
  return p;
}

INT ScreenLayeredLevelBase::NextUnlockedTutorialPage(DWORD page) {
  const INT last = GetLastTutorialPage();
  INT p = INT(page) + 1;
  // The mirror of the walk above: from page 2 with page 3 locked and last, the result is 4, beyond
  // the last page.
  for (INT i = GetFirstTutorialPage(); i <= last; ++i) {
    if (p == i && IsTutorialPageLocked(i)) ++p;
  }
  return p;
}

HRESULT ScreenLayeredLevelBase::TurnTutorialPage(GameState* state, INT page, bool inRange) {
  // The page is stored even when it is out of range. A step back from page 0 stores DWORD(-1),
  // which NextUnlockedTutorialPage turns into -1 again, so the following step forward reaches page
  // 0.
  state->currentTutorialPage = DWORD(page);
  if (!inRange) return RESULT_FAIL;
  ShowTutorialPageText();
  return RESULT_OK;
}

bool ScreenLayeredLevelBase::HasPrevTutorialPage() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  // Uses the same search as PrevTutorialPage but stores nothing, so it can be asked at any time
  // without turning the page.
  return state && PrevUnlockedTutorialPage(state->currentTutorialPage) >= GetFirstTutorialPage();
}

HRESULT ScreenLayeredLevelBase::PrevTutorialPage() {
  GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) return RESULT_FAIL;
  const INT p = PrevUnlockedTutorialPage(state->currentTutorialPage);
  return TurnTutorialPage(state, p, p >= GetFirstTutorialPage());
}

bool ScreenLayeredLevelBase::HasNextTutorialPage() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  return state && NextUnlockedTutorialPage(state->currentTutorialPage) <= GetLastTutorialPage();
}

HRESULT ScreenLayeredLevelBase::NextTutorialPage() {
  GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) return RESULT_FAIL;
  const INT p = NextUnlockedTutorialPage(state->currentTutorialPage);
  return TurnTutorialPage(state, p, p <= GetLastTutorialPage());
}

void ScreenLayeredLevelBase::RenderTutorialPopup() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (CPopupText* popup = world ? world->GetTutorialPopup() : nullptr) popup->Render();
}

// ---- Arrows and links ----

void ScreenLayeredLevelBase::RenderArrows(bool wobble, float t) {
  C3DObject* scene = m_pSceneObject;
  const Matrix4* camera = CameraMatrix();
  if (!scene || !camera) return;
  scene->UseOwnMatrix();
  // A camera matrix was found, so m_pWorldData and its game state are known to be set here.
  const float* viewOffset = m_pWorldData->gameState->viewOffset;
  const DWORD n = VisitedLayerCount();
  for (DWORD i = 0; i < n; ++i) {
    const LayerState& layer = m_pLayers[i];
    if (layer.kind != kLayerKindArrow) continue;
    scene->SetMatrix(camera);
    const BYTE alpha =
        PlaceLayerByChannels(this, scene, i, OnLayer(layer.drawPos, &layer, viewOffset, wobble, t));
    if (IsFading(layer.flags, layer.alpha, LAYER_FADE_IN, LAYER_FADE_OUT)) {
      // The channel alpha and the layer's own fade multiply: 200 at half fade gives 100. The
      // product is held to 0 to 255, since converting a value outside the byte's range would not
      // be defined.
      const float faded = float(alpha) * layer.alpha;
      scene->SetAlpha(BYTE(faded < 0.0f ? 0.0f : faded > 255.0f ? 255.0f : faded));
    } else if (layer.flags & LAYER_VISIBLE) {
      scene->SetAlpha(alpha);
    } else {
      continue;
    }
    scene->RenderGroup(i);
  }
}

HRESULT ScreenLayeredLevelBase::ClickArrow(float, float) {
  // Arrows answer only in free mode. The two arguments are unused; the press and release points
  // come from the world data.
  if (m_mode != kLevelModeFree || !m_pWorldData) return RESULT_FAIL;
  const float* press = m_pWorldData->pressPosition;
  const float* release = m_pWorldData->pointerPosition;
  // Layers are tried from the last index down, so of overlapping arrows the one drawn later by
  // RenderArrows is met first. The test before the decrement ends the unsigned count safely at 0.
  for (DWORD i = m_layerCount; i-- > 0;) {
    const LayerState& layer = m_pLayers[i];
    if (layer.kind != kLayerKindArrow || !(layer.flags & LAYER_ACTIVE) || (layer.flags & LAYER_ARMED))
      continue;
    // Press and release must both hit the same arrow, so a drag that only starts or only ends on
    // it does nothing.
    if (HitTestLayer(i, press[0], press[1], nullptr, nullptr) < 0 ||
        HitTestLayer(i, release[0], release[1], nullptr, nullptr) < 0)
      continue;
    // The first arrow hit settles the click: if it has no link, the failure is returned and the
    // arrows beneath are not tried.
    return FollowLink(i);
  }
  return RESULT_FAIL;
}

HRESULT ScreenLayeredLevelBase::FollowLink(DWORD arrowLayer) {
  for (size_t l = 0; l < m_links.size(); ++l) {
    // Only the low 16 bits are compared, so a stored 0x10005 matches layer 5. The first matching
    // link is used and later duplicates are not reached.
    if (WORD(m_links[l].arrowLayer) != WORD(arrowLayer)) continue;
    const LevelParam* p = GetCurrentLevelParam();
    // linkSounds runs parallel to m_links, as ReadLevelParam allocates one sound per link, so the
    // same index serves both.
    if (p && p->linkSounds) PlayGameSound(m_pWorldData, p->linkSounds[l], SoundForm::kMarking);
    CGameWorld* world = GameWorldOf(m_pWorldData);
    // If the target level cannot be selected, the game is finished instead. The caller gets
    // RESULT_OK either way, meaning that the arrow had a link.
    if (world && world->SelectLevel(INT(m_links[l].targetLevel)) < 0) FinishGame();
    return RESULT_OK;
  }
  return RESULT_FAIL;
}
