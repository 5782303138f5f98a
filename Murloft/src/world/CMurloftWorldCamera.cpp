// The camera of level play: the pan and zoom held to the level's limits and the free screen area
// the toolbar leaves, the zoom button's steps, the auto-centre glide, and the three matrices of
// the game state that every screen draws and picks with. Everything is in virtual-screen units.
#include <algorithm>
#include <cmath>

#include "CInertiaPosition.h"
#include "CMurloftWorld.h"
#include "CScreenshot.h"
#include "CToolbar.h"
#include "GameState.h"
#include "OrvaneResult.h"
#include "ScreenLayeredLevelKvo.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// A zoom this close to the fitted one counts as fitted for the zoom button.
constexpr float kFitTolerance = 1.1920929e-7f;
// While touching, the pan may pass its limits by this share of the free area times the zoom.
constexpr float kOverscrollShare = 0.25f;
// Subtracted once per unit of the frame factor while nothing touches, so a full overscroll of 1 is
// gone after ten such units.
constexpr float kOverscrollDecayPerTick = 0.1f;
constexpr float kTicksPerSecond = 30.0f;
// Any other non-zero zoom mode holds the fitted zoom in SolveCamera.
constexpr INT kZoomModeMaximum = 2;
// A pan beyond every limit: the start corners of the view.
constexpr float kFarCorner = 65535.0f;

// A size of zero or less gives 0 instead of a division by zero. The callers read a ratio that is
// not positive as "no fit".
float Ratio(float free, float size) { return size > 0.0f ? free / size : 0.0f; }

// A pan is the screen position of the level's origin, so the maxima put the level's low edges at
// the start of the free area and the minima put its high edges at the end. The strip takes the low
// X side and the bar the high Y side.
struct PanLimits {
  float minX, minY, maxX, maxY;
};

// With a 1024 x 768 screen, no strip, a bar of 100 and a level of 1024 x 668 at zoom 2, the pan
// runs from -1024 to 0 in X and from -668 to 0 in Y.
PanLimits LimitsAt(float rw, float rh, float tw, float th, float w, float h, float zoom) {
  return {rw - w * zoom, rh - th - h * zoom, tw, 0.0f};
}

// The bounds may come in either order. A level smaller than the free area, which the maximum zoom
// mode allows, gives a minimum above the maximum.
float Clamp(float value, float a, float b) {
  return std::min(std::max(value, std::min(a, b)), std::max(a, b));
}

// The zoom button's next zoom: from the fitted zoom the maximum, else the first of n steps down
// from the maximum below the zoom, else the fitted zoom.
float NextZoomStep(float zoom, float fit, float maximum, BYTE stepCount) {
  // With a fit of 1, a maximum of 2 and one step, n is 2 and the step 0.5: repeated presses go 1,
  // 2, 1.5 and back to 1. The comparison below is strict, so a zoom already on a step moves on to
  // the next one.
  if (std::fabs(zoom - fit) <= kFitTolerance) return maximum;
  const int n = int(stepCount) + 1;
  const float step = (maximum - fit) / float(n);
  for (int i = 0; i < n; ++i) {
    const float candidate = maximum - float(i) * step;
    if (candidate < zoom) return candidate;
  }
  return fit;
}

}  // namespace

// No level counts as one that shows the strip, and the same goes for the bar below.
float CMurloftWorld::LevelStripWidth(ScreenLayeredLevelBase* level) {
  return level && level->IsMenubarSuppressed() ? 0.0f : GetMenubarWidth();
}

float CMurloftWorld::LevelBarHeight(ScreenLayeredLevelBase* level) {
  return level && level->IsToolbarSuppressed() ? 0.0f : GetBarHeight();
}


ScreenLayeredLevelKvo* CMurloftWorld::CurrentScene() const {
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  return level && level->GetTypeCode() == kScreenTypeScene ? dynamic_cast<ScreenLayeredLevelKvo*>(level)
                                                           : nullptr;
}

bool CMurloftWorld::IsSceneViewCollapsed() {
  ScreenLayeredLevelKvo* scene = CurrentScene();
  return scene && scene->IsSceneView() && m_pToolbar && m_pToolbar->IsCollapsed();
}

// The larger ratio wins, so the level covers the free area and overflows on the other axis. A free
// area of 1000 x 700 and a level of 2000 x 1000 give 0.5 and 0.7: at 0.7 the level is 1400 wide,
// which leaves 400 to pan. 0 means that there is no level or no usable size.
float CMurloftWorld::LevelFitZoom(ScreenLayeredLevelBase* level, float tw, float th) const {
  const WorldData* wd = m_pWorldData;
  const float w = level ? level->GetRefWidth() : 0.0f, h = level ? level->GetRefHeight() : 0.0f;
  if (!(w > 0.0f) || !(h > 0.0f)) return 0.0f;
  return std::max(Ratio(float(wd->virtualWidth) - tw, w), Ratio(float(wd->virtualHeight) - th, h));
}

// Pan and zoom are both input and output, and an early return leaves them untouched. A zoom of -1
// asks for the fitted one. With relative set, the pan comes in as fractions of the level and goes
// out in screen units. A null overscroll keeps the limits hard.
void CMurloftWorld::SolveCamera(float* pan, bool relative, float* zoom, float wheel, bool step,
                                float* overscroll, bool) {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  if (!level || !gs || !pan || !zoom) return;
  const float tw = LevelStripWidth(level), th = LevelBarHeight(level);
  const float fit = LevelFitZoom(level, tw, th);
  const float entry = *zoom == -1.0f ? fit : *zoom;
  if (!(fit > 0.0f) || !(entry > 0.0f)) return;
  const float w = level->GetRefWidth(), h = level->GetRefHeight();
  const float rw = float(wd->virtualWidth), rh = float(wd->virtualHeight);
  // A level maximum of 0 defers to the game-wide one.
  const float levelMaximum = level->GetMaxZoom();
  const float maximum = levelMaximum != 0.0f ? levelMaximum : gs->maximumZoom;

  float p[3] = {pan[0], pan[1], pan[2]};
  // Fraction 0 gives the maximum pan and 1 the minimum, so a point at some fraction of the level
  // lands at the same fraction of the free area. A point a quarter of the way across a level 2000
  // wide, at zoom 1 in a free width of 1000, gets pan -250 and shows at 250.
  if (relative) {
    const PanLimits range = LimitsAt(rw, rh, tw, th, w, h, entry);
    p[0] = tw + (range.minX - tw) * p[0];
    p[1] = range.minY * p[1];
  }

  float z = entry;
  const INT mode = level->GetZoomMode();
  // A zoom mode overrides the wheel, the button and the fitted minimum.
  if (mode != 0) {
    z = mode == kZoomModeMaximum ? maximum : fit;
  } else if (level->IsCameraLocked() && !m_autoCenterRunning) {
    z = fit;
  } else {
    // A button step takes the place of the wheel for this solve. The wheel amount is added to the
    // zoom, not multiplied.
    z = step ? NextZoomStep(z, fit, maximum, gs->zoomStepCount) : z + wheel;
    // A maximum below the fitted zoom would leave the screen uncovered: the fitted zoom wins.
    z = std::max(fit, std::min(z, maximum));
  }
  // The level point under the focus must stay where it is on screen: the screen centre for a
  // button step, the pointer otherwise. With the pointer at 400, pan -100 and zoom going from 1 to
  // 2, the pan becomes 400 - 500 * 2 = -600, and level point 500 still shows at 400.
  if (z != entry) {
    const float f[2] = {step ? rw / 2.0f : wd->pointerPosition[0], step ? rh / 2.0f : wd->pointerPosition[1]};
    const float k = z / entry;
    p[0] = f[0] - (f[0] - p[0]) * k;
    p[1] = f[1] - (f[1] - p[1]) * k;
    p[2] = p[2] * k;
  }

  // The limits of the zoom the view is shown at.
  PanLimits limits = LimitsAt(rw, rh, tw, th, w, h, z);
  const bool handlesDrags = level->IsCameraFixed();
  // The cosine makes the extra room grow slowly at first: an overscroll of 0.5 gives 0.29 of it, 1
  // gives all. At zoom 2 and a free width of 1000 the full room is 500 on each side. As the
  // overscroll decays the room shrinks, and the clamp below draws the pan back.
  if (!handlesDrags && overscroll && *overscroll > 0.0f && z > fit) {
    const float c = 1.0f - std::cos(*overscroll * kPi / 2.0f);
    const float ax = (rw - tw) * kOverscrollShare * c * z;
    const float ay = (rh - th) * kOverscrollShare * c * z;
    limits.maxX += ax;
    limits.maxY += ay;
    limits.minX -= ax;
    limits.minY -= ay;
  }
  // A camera the player cannot move ignores the pan passed in and sits on one end of each axis,
  // unless the level uses the flashlight.
  if (level->UsesFlashlight() || (!handlesDrags && (!level->IsCameraLocked() || m_autoCenterRunning))) {
    p[0] = Clamp(p[0], limits.minX, limits.maxX);
    p[1] = Clamp(p[1], limits.minY, limits.maxY);
  } else {
    p[0] = level->PinsPanX() ? limits.minX : limits.maxX;
    p[1] = level->PinsPanY() ? limits.minY : limits.maxY;
  }
  pan[0] = p[0];
  pan[1] = p[1];
  pan[2] = p[2];
  *zoom = z;
}

// Reads the stored pan and zoom without correcting them, so a solve has to come first for a level
// view to be within its limits.
void CMurloftWorld::ApplyCamera() {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  if (!gs) return;
  const C3DMath* math = WorldMath(wd);
  Matrix4* scene = AsMatrix(gs->sceneMatrix);
  Matrix4* ui = AsMatrix(gs->interfaceMatrix);
  Matrix4* background = AsMatrix(gs->backgroundMatrix);
  const float rw = float(wd->virtualWidth), rh = float(wd->virtualHeight);
  const float textureW = gs->backgroundTextureSize[0], textureH = gs->backgroundTextureSize[1];
  // Past the menus a level is shown; F7 reaches the pause state from the menu without one.
  ScreenLayeredLevelBase* level = m_screenState > ScreenState::kEnterWithoutText ? GetLevel(m_currentLevel) : nullptr;
  const float tw = LevelStripWidth(level), th = LevelBarHeight(level);
  const float fit = LevelFitZoom(level, tw, th);
  // A missing level also ends here, since its fitted zoom is 0. The code after this block relies
  // on that when it uses the level without a null test. The larger ratio makes the background
  // texture cover the whole screen, strip and bar included.
  if (!(fit > 0.0f)) {
    const float s = std::max(Ratio(rw, textureW), Ratio(rh, textureH));
    for (Matrix4* m : {scene, ui, background}) math->ScaleUniform(math->Identity(m), s);
    return;
  }
  const float w = level->GetRefWidth(), h = level->GetRefHeight();

  math->Identity(scene);
  // A mini-game ignores pan and zoom. The smaller ratio fits the texture into the free area, then
  // a factor enlarges it with the strip: a strip of 100 at mean scale 1 and a texture width of
  // 1000 give 1.1. ComputeBackgroundSize repeats this formula, so the two must change together.
  if (level->GetTypeCode() & kMiniGameBit) {
    const float s = std::min(Ratio(rw - tw, textureW), Ratio(rh - th, textureH)) *
                    (Ratio(Ratio(tw, gs->meanScale), textureW) + 1.0f);
    float x = tw;
    // Only an axis with room to spare is centred. Otherwise the picture starts at the strip's
    // edge.
    if (textureW * s < rw - tw) x += ((rw - tw) - textureW * s) / 2.0f;
    const float y = textureH * s < rh - th ? ((rh - th) - textureH * s) / 2.0f : 0.0f;
    math->SetTranslationXYZ(scene, x, y, 0.0f);
    math->ScaleUniform(scene, s);
  } else {
    math->SetTranslationXYZ(scene, m_pan[0], m_pan[1], 0.0f);
    // A zoom of -1 not solved yet means the fitted one.
    math->ScaleUniform(scene, m_zoom > 0.0f ? m_zoom : fit);
  }

  // The interface uses the fitted zoom and no pan, so it stays still while the scene moves.
  math->Identity(ui);
  const bool fullTexture = Ratio(rw, textureW) == 1.0f || Ratio(rh, textureH) == 1.0f;
  if (!(level->IsToolbarSuppressed() && fullTexture)) math->SetTranslationXYZ(ui, tw, 0.0f, 0.0f);
  math->ScaleUniform(ui, fit);

  math->Identity(background);
  // Half of the overflow goes to each side: a fitted width of 1400 in a free width of 1000 shifts
  // the background 200 left of the strip's edge.
  math->SetTranslationXYZ(background, tw - (w * fit - (rw - tw)) / 2.0f, -(h * fit - (rh - th)) / 2.0f, 0.0f);
  math->ScaleUniform(background, fit);
}

// The point is in level units. The end view is solved here, before the glide starts, so the glide
// heads for a view already held to the limits.
void CMurloftWorld::AutoCenterOn(const Vector3* point, float zoom) {
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  if (!level || !point) return;
  const float fit = LevelFitZoom(level, LevelStripWidth(level), LevelBarHeight(level));
  // SolveCamera would return on these same conditions and leave the fractions in target, which
  // would then be taken for a pan in screen units.
  if (!(fit > 0.0f) || !((zoom == -1.0f ? fit : zoom) > 0.0f)) return;
  float target[3] = {point->x / level->GetRefWidth(), point->y / level->GetRefHeight(), 0.0f};
  float targetZoom = zoom;
  SolveCamera(target, true, &targetZoom, 0.0f, false, nullptr, false);
  for (int i = 0; i < 3; ++i) m_autoCenterPan[i] = target[i];
  m_autoCenterZoom = targetZoom;
  const bool moves =
      target[0] != m_pan[0] || target[1] != m_pan[1] || target[2] != m_pan[2] || targetZoom != m_zoom;
  // A level with a zoom mode never starts a glide, nor does a target equal to the present view.
  if (level->GetZoomMode() == 0 && moves) m_autoCenterRunning = true;
  m_autoCenterProgress = 0.0f;
}

// The view stays wherever the glide had brought it.
void CMurloftWorld::StopAutoCenter() { m_autoCenterRunning = false; }

// The corner lies far outside the level, so its fractions do too: 65535 over a width of 2000 is
// about 33. The clamp then turns them into the minimum X pan and the maximum Y pan.
void CMurloftWorld::AutoCenterToMaxXMinY() {
  const Vector3 corner = {kFarCorner, -kFarCorner, 0.0f};
  AutoCenterOn(&corner, -1.0f);
}

void CMurloftWorld::AutoCenterToMaxXMaxY() {
  const Vector3 corner = {kFarCorner, kFarCorner, 0.0f};
  AutoCenterOn(&corner, -1.0f);
}

void CMurloftWorld::AdvanceAutoCenter() {
  if (!m_autoCenterRunning) return;
  // UpdateCamera solves right after this, so the positions in between are held to the limits as
  // well.
  m_autoCenterProgress += float(m_pWorldData->frameFactor) * m_autoCenterSpeed;
  if (m_autoCenterProgress > 1.0f) {
    m_autoCenterProgress = 1.0f;
    m_autoCenterRunning = false;
  }
  // Each frame closes a growing share of what is left.
  const float s = std::sin(m_autoCenterProgress * kPi / 2.0f);
  // The step starts from the present pan, not from where the glide began. At progress 0.5 it
  // closes 0.71 of the remaining distance, and at 1 the share is 1, so the last frame lands on the
  // target.
  for (int i = 0; i < 3; ++i) m_pan[i] += s * (m_autoCenterPan[i] - m_pan[i]);
  m_zoom += s * (m_autoCenterZoom - m_zoom);
}

// The position is given in fractions of the pan range and replaced in place by screen units. The
// solve uses the fitted zoom through m_autoCenterZoom and leaves m_zoom as it was.
void CMurloftWorld::SetCameraPan(const Vector3* position) {
  if (!position) return;
  m_pan[0] = position->x;
  m_pan[1] = position->y;
  m_pan[2] = position->z;
  m_autoCenterZoom = -1.0f;
  SolveCamera(m_pan, true, &m_autoCenterZoom, 0.0f, false, nullptr, false);
}

// These are not usable values yet: the next solve clamps the far pan to a limit and turns -1 into
// the fitted zoom.
void CMurloftWorld::ResetCameraStart() {
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  m_pan[0] = kFarCorner;
  m_pan[1] = level && level->StartsAtPositiveEnd() ? kFarCorner : -kFarCorner;
  m_zoom = -1.0f;
  m_wheelDelta = 0.0f;
}

void CMurloftWorld::ResetCameraView() {
  if (m_autoCenterRunning) return;
  ResetCameraStart();
  SolveCamera(m_pan, false, &m_zoom, m_wheelDelta, m_zoomStepAsked, &m_overscroll, m_touching);
  // The wheel and the button request are used up by one solve. If they were kept, the next frame
  // would zoom again.
  m_wheelDelta = 0.0f;
  m_zoomStepAsked = false;
  ApplyCamera();
}

// The order matters: the throw and the glide move the pan, the solve holds it to the limits, and
// only then are the matrices built.
void CMurloftWorld::UpdateCamera() {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  if (!gs) return;
  const float frame = float(wd->frameFactor);
  // The drag throw coasts the pan on, except where the pointer steers the view offset instead.
  if (m_pDragInertia && !IsSceneViewCollapsed()) {
    Vector3 step = {0.0f, 0.0f, 0.0f};
    m_pDragInertia->Step(&step);
    if (step.x != 0.0f || step.y != 0.0f) {
      ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
      const float sign = level && level->IsPanInverted() ? -1.0f : 1.0f;
      m_pan[0] += sign * step.x;
      m_pan[1] += sign * step.y;
    }
  }
  // In other states the pan and zoom stay as they are and only the matrices are rebuilt.
  if (m_screenState == ScreenState::kLevelPlay) {
    // A busy level, busy tooltips or a cross-fade pause the glide without ending it, while the
    // solve goes on.
    if (!m_levelBusy && !m_tooltipsBusy && !IsCrossFading() && m_autoCenterRunning) AdvanceAutoCenter();
    SolveCamera(m_pan, false, &m_zoom, m_wheelDelta, m_zoomStepAsked, &m_overscroll, m_touching);
    m_wheelDelta = 0.0f;
    m_zoomStepAsked = false;
  }
  ApplyCamera();
  // The timer stops at the window, given in seconds and counted at 30 ticks each: a window of 0.5
  // stops it at 15.
  m_overClickTimer = std::min(m_overClickTimer + frame, gs->overClickWindow * kTicksPerSecond);
  if (!m_touching && m_overscroll > 0.0f)
    m_overscroll = std::max(0.0f, m_overscroll - frame * kOverscrollDecayPerTick);
}

// Takes a plain size instead of a level, and answers 1 where LevelFitZoom answers 0.
float CMurloftWorld::ComputeFitZoom(float width, float height, bool toolbarSuppressed,
                                    bool menuStripSuppressed) {
  WorldData* wd = m_pWorldData;
  const float tw = menuStripSuppressed ? 0.0f : GetMenubarWidth();
  const float th = toolbarSuppressed ? 0.0f : GetBarHeight();
  const float fit =
      std::max(Ratio(float(wd->virtualWidth) - tw, width), Ratio(float(wd->virtualHeight) - th, height));
  return fit > 0.0f ? fit : 1.0f;
}

// Fits one axis alone, so the result may be too small to cover the other one.
float CMurloftWorld::ComputeFitZoomX(float width, bool menuStripSuppressed) {
  const float tw = menuStripSuppressed ? 0.0f : GetMenubarWidth();
  const float fit = Ratio(float(m_pWorldData->virtualWidth) - tw, width);
  return fit > 0.0f ? fit : 1.0f;
}

float CMurloftWorld::ComputeFitZoomY(float height, bool toolbarSuppressed) {
  const float th = toolbarSuppressed ? 0.0f : GetBarHeight();
  const float fit = Ratio(float(m_pWorldData->virtualHeight) - th, height);
  return fit > 0.0f ? fit : 1.0f;
}

void CMurloftWorld::ComputeBackgroundSize(float* size, bool toolbarSuppressed, bool menuStripSuppressed) {
  if (!size) return;
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  // Cleared first, so a caller gets a size of 0 by 0 when there is no game state.
  size[0] = size[1] = 0.0f;
  if (!gs) return;
  const float tw = menuStripSuppressed ? 0.0f : GetMenubarWidth();
  const float th = toolbarSuppressed ? 0.0f : GetBarHeight();
  const float textureW = gs->backgroundTextureSize[0], textureH = gs->backgroundTextureSize[1];
  const float g = std::min(Ratio(float(wd->virtualWidth) - tw, textureW),
                           Ratio(float(wd->virtualHeight) - th, textureH)) *
                  (Ratio(Ratio(tw, gs->meanScale), textureW) + 1.0f);
  size[0] = textureW * g;
  size[1] = textureH * g;
}

// With neither a level nor a game state there is nothing to zoom, so the answer is true. A maximum
// of exactly 1 also counts as no zoom, whatever the fitted zoom is.
bool CMurloftWorld::IsZoomDisabled() {
  ScreenLayeredLevelBase* level = GetLevel(m_currentLevel);
  GameState* gs = GetGameState();
  if (!level || !gs || level->GetZoomMode() != 0) return true;
  const float levelMaximum = level->GetMaxZoom();
  return (levelMaximum != 0.0f ? levelMaximum : gs->maximumZoom) == 1.0f;
}

void CMurloftWorld::RequestZoomToggle() {
  // Only leaves a request for the next solve, so several presses before it make a single step.
  if (m_screenState > ScreenState::kMenu && m_screenState != ScreenState::kPenalty && m_pendingState == kNoPendingState)
    m_zoomStepAsked = true;
}

void CMurloftWorld::SetViewOffset(const Vector3* offset) {
  GameState* gs = GetGameState();
  if (!offset || !gs) return;
  // X and Y are held to -1..1, while Z passes unchanged.
  gs->viewOffset[0] = std::min(std::max(offset->x, -1.0f), 1.0f);
  gs->viewOffset[1] = std::min(std::max(offset->y, -1.0f), 1.0f);
  gs->viewOffset[2] = offset->z;
}

BYTE CMurloftWorld::GetSceneViewFlag() {
  ScreenLayeredLevelKvo* scene = CurrentScene();
  return scene ? scene->IsSceneView() : 0;
}
