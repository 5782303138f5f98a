/*
 * Builds the view matrix and the two projections in the shared world data from the camera matrix,
 * the virtual size and the screen orientation. The orientation calls store the new orientation,
 * exchange a width and height when needed and then rebuild both projections, which read those
 * stored values. Device work is left to overrides: ApplyView, ApplyProjection and the gamma,
 * viewport and scissor calls do nothing here.
 */
#include "C3DView.h"

#include <utility>

#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// The degree-to-radian factor as the engine has always written it.
constexpr float kDegreesToRadians = float(0.017453292522222223);

bool IsQuarterTurn(DWORD orientation) {
  return orientation == kOrientationQuarterRight || orientation == kOrientationQuarterLeft;
}

bool IsUpright(DWORD orientation) {
  return orientation == kOrientationUpright || orientation == kOrientationUpsideDown;
}

}  // namespace

C3DView::C3DView(WorldData* worldData) : m_pWorldData(worldData) {}

HRESULT C3DView::Load() { return RESULT_OK; }
HRESULT C3DView::Unload() { return RESULT_OK; }

HRESULT C3DView::UpdateView() {
  WorldData* wd = m_pWorldData;
  for (int i = 0; i < 16; ++i) wd->viewMatrix[i] = wd->cameraMatrix[i];
  return WorldMath(wd)->Invert(AsMatrix(wd->viewMatrix)) ? RESULT_OK : RESULT_FAIL;
}

void C3DView::ApplyView() {}
void C3DView::ApplyProjection() {}
HRESULT C3DView::ApplyGamma() { return RESULT_OK; }

HRESULT C3DView::ResetView() {
  WorldData* wd = m_pWorldData;
  const C3DMath* math = WorldMath(wd);
  math->Identity(AsMatrix(wd->viewMatrix));
  for (int i = 0; i < 16; ++i) wd->viewMatrix[i] = wd->cameraMatrix[i];
  math->Invert(AsMatrix(wd->viewMatrix));
  return RESULT_OK;
}

HRESULT C3DView::UpdateProjection() {
  WorldData* wd = m_pWorldData;
  const C3DMath* math = WorldMath(wd);
  float w = float(wd->virtualWidth);
  float h = float(wd->virtualHeight);
  wd->aspectRatio = w / h;

  Matrix4* scene = AsMatrix(wd->sceneProjection);
  math->Identity(scene);
  // fieldOfView is kept in degrees, so 45 reaches PerspectiveFov as about 0.785.
  math->PerspectiveFov(scene, wd->fieldOfView * kDegreesToRadians, wd->aspectRatio, wd->nearDistance,
                       wd->farDistance);
  math->RotateZLocal(scene, m_angle);

  Matrix4* screen = AsMatrix(wd->screenProjection);
  math->Identity(screen);
  // A quarter turn negates both extents of the orthographic volume and takes its shift from the
  // exchanged halves: for 800x600 the shift is (-300, -400) instead of (-400, -300).
  bool quarter = IsQuarterTurn(m_orientation);
  // y grows downwards on the screen: top is 0.
  if (quarter)
    math->OrthoOffCenter(screen, 0.0f, -w, -h, 0.0f, wd->screenNearDistance, wd->screenFarDistance);
  else
    math->OrthoOffCenter(screen, 0.0f, w, h, 0.0f, wd->screenNearDistance, wd->screenFarDistance);
  math->RotateZLocal(screen, m_angle);
  if (quarter)
    math->Translate(screen, -h / 2.0f, -w / 2.0f, 0.0f);
  else
    math->Translate(screen, -w / 2.0f, -h / 2.0f, 0.0f);
  // Comes last, so that an override finds both projections complete.
  ApplyView();
  return RESULT_OK;
}

HRESULT C3DView::SetOrientation(DWORD orientation) {
  WorldData* wd = m_pWorldData;
  m_orientation = orientation;
  // m_swapped remembers that an exchange has been made, so going from one quarter turn to the
  // other, or repeating an orientation, swaps nothing.
  if ((IsUpright(orientation) && m_swapped) || (IsQuarterTurn(orientation) && !m_swapped)) {
    std::swap(wd->virtualWidth, wd->virtualHeight);
    m_swapped = !m_swapped;
  }
  UpdateProjection();
  return SetViewport(0, 0, wd->virtualWidth, wd->virtualHeight);
}

float C3DView::SetOrientationAngle(DWORD orientation) {
  WorldData* wd = m_pWorldData;
  m_orientation = orientation;
  switch (orientation) {
    case kOrientationUpright: m_angle = 0.0f; break;
    case kOrientationUpsideDown: m_angle = 3.1415927f; break;
    case kOrientationQuarterRight: m_angle = -1.5707964f; break;
    case kOrientationQuarterLeft: m_angle = 1.5707964f; break;
    // An unknown value keeps the earlier angle and swaps nothing, yet it is stored and the
    // projections are rebuilt.
    default: break;
  }
  if ((IsUpright(orientation) && m_swapped) || (IsQuarterTurn(orientation) && !m_swapped)) {
    std::swap(wd->realWidth, wd->realHeight);
    m_swapped = !m_swapped;
  }
  UpdateProjection();
  return m_angle;
}

HRESULT C3DView::SetFullViewport() {
  SetViewport(0, 0, m_pWorldData->realWidth, m_pWorldData->realHeight);
  return RESULT_OK;
}

HRESULT C3DView::SetViewport(DWORD, DWORD, DWORD, DWORD) { return RESULT_OK; }
HRESULT C3DView::DisableScissor() { return RESULT_OK; }
HRESULT C3DView::SetScissor(DWORD, DWORD, DWORD, DWORD) { return RESULT_OK; }
