/*
 * Feeds the world's camera matrices, depth range and gamma to the Direct3D 8 device. ApplyView and
 * ApplyProjection load the scene and the screen cameras into the same two transform slots, so the
 * last one called governs what is drawn next. Without a device the device calls are skipped.
 */
#include "C3DViewDX81.h"

#include <cstring>

#include "DX81RendererState.h"
#include "OrvaneResult.h"
#include "WorldData.h"
#include "d3d8/D3D8GammaRamp.h"

namespace {

void LoadMatrix(IDirect3DDevice8* device, D3DTRANSFORMSTATETYPE slot, const float* values) {
  D3DMATRIX m;
  std::memcpy(m.m, values, sizeof(m.m));
  device->SetTransform(slot, &m);
}

bool InUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

}  // namespace

C3DViewDX81::C3DViewDX81(WorldData* worldData) : C3DView(worldData) {}

void C3DViewDX81::ApplyView() {
  IDirect3DDevice8* device = DX81Device(m_pWorldData);
  if (!device) return;
  LoadMatrix(device, D3DTS_PROJECTION, m_pWorldData->sceneProjection);
  LoadMatrix(device, D3DTS_VIEW, m_pWorldData->viewMatrix);
}

void C3DViewDX81::ApplyProjection() {
  IDirect3DDevice8* device = DX81Device(m_pWorldData);
  if (!device) return;
  LoadMatrix(device, D3DTS_PROJECTION, m_pWorldData->screenProjection);
  LoadMatrix(device, D3DTS_VIEW, m_pWorldData->screenViewMatrix);
}

HRESULT C3DViewDX81::ApplyGamma() {
  const WorldData* wd = m_pWorldData;
  D3D8BuildGammaRamp(double(wd->gammaInitial), double(wd->gammaRed), double(wd->gammaGreen), double(wd->gammaBlue),
                     &m_gammaRamp);
  // The ramp is kept in m_gammaRamp even when there is no device to take it.
  if (IDirect3DDevice8* device = DX81Device(wd)) device->SetGammaRamp(0, &m_gammaRamp);
  return RESULT_OK;
}

HRESULT C3DViewDX81::SetViewport(DWORD x, DWORD y, DWORD width, DWORD height) {
  IDirect3DDevice8* device = DX81Device(m_pWorldData);
  if (!device) return RESULT_OK;
  D3DVIEWPORT8 viewport = {x, y, width, height, m_pWorldData->nearDistance, m_pWorldData->farDistance};
  // Distances such as 1 and 1000 fall outside the range and give 0..1, while 0.1 and 0.9 are kept.
  // A NaN fails InUnitRange and also gives 0..1.
  if (!InUnitRange(viewport.MinZ) || !InUnitRange(viewport.MaxZ) || viewport.MinZ > viewport.MaxZ) {
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
  }
  device->SetViewport(&viewport);
  return RESULT_OK;
}

// SetScissor sets nothing, so there is nothing to undo.
HRESULT C3DViewDX81::DisableScissor() { return RESULT_OK; }

HRESULT C3DViewDX81::SetScissor(DWORD, DWORD, DWORD, DWORD) { return RESULT_FAIL; }
