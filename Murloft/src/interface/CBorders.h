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
  // The frame without what lies left of virtual x `coveredRight` on the screen, which an opaque
  // panel drawn after it over the whole height hides: the frame's outer left edge comes in to half
  // a window pixel inside the panel (never past the picture's edge), while the camera only scales
  // and moves. A coveredRight of 0 or less draws the whole frame.
  void RenderRightOf(float coveredRight);

  C3DObject* GetMesh() const { return m_pMesh; }

 private:
  friend struct BordersProbe;
  // The strip with its outer left edge at x (model units).
  HRESULT SetStrip(float outerLeft);
  // Where the outer left edge lies for the covered part; the whole frame's edge when the camera
  // turns the frame or nothing is covered.
  float OuterLeftFor(float coveredRight) const;
  // The whole frame's outer left edge.
  float WholeLeft() const { return -m_width / 2.0f; }

  C3DObject* m_pMesh = nullptr;
  // The picture's size (model units) and the frame's colour.
  float m_width = 0.0f;
  float m_height = 0.0f;
  DWORD m_color = 0;
  // The outer left edge the mesh holds now.
  float m_outerLeft = 0.0f;
  // Set: every frame draws the whole frame (tests compare both drawings).
  bool m_drawsWhole = false;
};
