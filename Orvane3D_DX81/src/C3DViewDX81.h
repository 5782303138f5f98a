// The view of the Direct3D 8 renderer: loads the world's scene and screen cameras into the device,
// sets the viewport and builds the gamma ramp from the world's brightness settings.
#pragma once

#include "C3DView.h"
#include "d3d8/D3D8.h"

class C3DViewDX81 : public C3DView {
 public:
  explicit C3DViewDX81(WorldData* worldData);
  ~C3DViewDX81() override = default;

  void ApplyView() override;
  void ApplyProjection() override;
  HRESULT ApplyGamma() override;
  // The depth range is the world's near and far distances when both lie within 0..1 in order;
  // otherwise the whole range 0..1, the only one the device takes.
  HRESULT SetViewport(DWORD x, DWORD y, DWORD width, DWORD height) override;
  HRESULT DisableScissor() override;
  // Not available on this renderer: always 0x80000001.
  HRESULT SetScissor(DWORD x, DWORD y, DWORD width, DWORD height) override;

  const D3DGAMMARAMP& GetGammaRamp() const { return m_gammaRamp; }

 private:
  D3DGAMMARAMP m_gammaRamp = {};
};
