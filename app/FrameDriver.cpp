/*
 * Runs one frame in a fixed order: timer, Update, BeginScene, Render, EndScene, then clearing of
 * the input edges. RunFrame drives these steps and resets inFrame on each return after setting it.
 * NoteWindowState comes first, since RunFrame reads the minimised flag it sets.
 */
#include "FrameDriver.h"

#include "C3DEngine.h"
#include "CTimerFactor.h"
#include "CWorld.h"
#include "OrvaneResult.h"
#include "PackFile.h"
#include "win32/Win32.h"

namespace {

void TickTimer(CWorld* world) {
  if (CTimerFactor* timer = world->GetTimerFactor()) timer->Tick();
}

}  // namespace

void NoteWindowState(CWorld* world, HWND window) {
  if (!world) return;
  WorldData* wd = world->GetWorldData();
  wd->minimised = IsIconic(window) ? 1 : 0;
  wd->focused = GetFocus() == window ? 1 : 0;
}

HRESULT UpdateFrame(CWorld* world) {
  TickTimer(world);
  // Only negative results are failures; positive ones also become RESULT_OK.
  return world->Update() < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT RenderFrame(CWorld* world) {
  C3DEngine* engine = world->Get3DEngine();
  if (!engine || engine->BeginScene() < 0) return RESULT_FAIL;
  world->Render();
  return RESULT_OK;
}

HRESULT PresentFrame(CWorld* world) {
  C3DEngine* engine = world->Get3DEngine();
  if (!engine) return RESULT_FAIL;
  return engine->EndScene() < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT RunFrame(CWorld* world) {
  if (!world) return RESULT_FAIL;
  WorldData* wd = world->GetWorldData();
  wd->inFrame = 1;
  PackNewFrame();
  if (wd->minimised) {
    // The input edges wait for the first frame after the window comes back.
    wd->inFrame = 0;
    TickTimer(world);
    return RESULT_OK;
  }
  if (UpdateFrame(world) < 0) {
    wd->inFrame = 0;
    return RESULT_FAIL;
  }
  // EndScene is reached only after BeginScene succeeded. A drawing failure does not fail the
  // frame, and the input edges are still cleared.
  if (wd->renderState > 0 && RenderFrame(world) >= 0) PresentFrame(world);
  world->ClearFrameInput();
  wd->inFrame = 0;
  return RESULT_OK;
}
