// The view of the OpenGL renderer: loads the world's projections into the current context and sets
// its viewport and scissor box. The scene view matrix is loaded by the renderer's BeginScene.
#pragma once

#include "C3DView.h"

class C3DViewGL : public C3DView {
 public:
  explicit C3DViewGL(WorldData* worldData);
  ~C3DViewGL() override = default;

  void ApplyView() override;
  void ApplyProjection() override;
  // No gamma ramp on this renderer.
  HRESULT ApplyGamma() override;
  HRESULT SetViewport(DWORD x, DWORD y, DWORD width, DWORD height) override;
  HRESULT DisableScissor() override;
  // y is counted from the top of the display, as everywhere in the engine.
  HRESULT SetScissor(DWORD x, DWORD y, DWORD width, DWORD height) override;
};
