// The frame of one colour around the scene's background picture, so that zooming out or panning
// never shows what lies beyond the picture.
#pragma once

#include "CGameComponent.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

class CBorders : public CGameComponent {
 public:
  using CGameComponent::CGameComponent;
  ~CBorders() override;

  // A strip of 8 triangles from the background picture's edge ([0, W] x [0, H], the game state's
  // background texture size) out to [-W/2, 3W/2] x [-H/2, 3H/2], in BORDER's colour. 0, or
  // 0x80000001 when the mesh cannot be made.
  HRESULT Load() override;
  // The mesh goes back to the renderer; 0.
  HRESULT Unload() override;
  // The mesh takes the scene camera matrix.
  void Update() override;
  void Render() override;

  C3DObject* GetMesh() const { return m_pMesh; }

 private:
  C3DObject* m_pMesh = nullptr;
};
