// The stencil shadows of the Direct3D 8 renderer: each caster's volume is drawn into the stencil
// buffer, front faces counting up and back faces down, then a screen quad multiplies the frame by the
// shadow colour wherever the count is not 0.
#pragma once

#include "C3DStencilShadow.h"

struct IDirect3DDevice8;
struct IDirect3DVertexBuffer8;

class C3DStencilShadowDX81 : public C3DStencilShadow {
 public:
  explicit C3DStencilShadowDX81(WorldData* worldData);
  // Gives back a quad that Free did not.
  ~C3DStencilShadowDX81() override;

  // The base set-up, then the darkening quad over the world's display size.
  HRESULT Init(UINT casterCount, DWORD shadowColor) override;
  HRESULT Free() override;
  // Nothing for a caster without volume triangles.
  void Render(UINT index) override;

  IDirect3DVertexBuffer8* GetQuad() const { return m_pQuad; }

 private:
  void FreeQuad();
  // Writes the quad over a width x height screen; the quad follows later display changes.
  HRESULT WriteQuad(WORD width, WORD height);
  void DrawVolume(IDirect3DDevice8* device, const ShadowCaster* caster);

  IDirect3DVertexBuffer8* m_pQuad = nullptr;
  WORD m_quadWidth = 0;
  WORD m_quadHeight = 0;
};
