// The stencil shadows of the OpenGL renderer: each caster's volume is counted into the stencil
// buffer (front faces up, back faces down) and the screen is darkened where the count is not 0.
#pragma once

#include "C3DStencilShadow.h"

class C3DStencilShadowGL : public C3DStencilShadow {
 public:
  explicit C3DStencilShadowGL(WorldData* worldData);
  ~C3DStencilShadowGL() override = default;

  // The frame keeps 1 - A / 255 of its colour where the caster's volume falls, A being the shadow
  // colour's alpha; nothing for a caster without volume.
  void Render(UINT index) override;
};
