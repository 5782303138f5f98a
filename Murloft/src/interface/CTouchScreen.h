// The fading markers that show where the pointer touches the screen: one per point, two for the
// two points of a pinch, drawn with one shared quad.
#pragma once

#include "C3DMath.h"
#include "CGameComponent.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

constexpr int kTouchMarkerCount = 2;
// The alpha a marker loses per tick.
constexpr float kTouchFadeSpeed = 0.075f;

struct TouchMarker {
  BYTE active;
  float alpha;  // 0 to 1
  Vector3 position;
};

class CTouchScreen : public CGameComponent {
 public:
  using CGameComponent::CGameComponent;
  ~CTouchScreen() override;

  // The quad goes back to the renderer; 0.
  HRESULT Unload() override;
  // Each active marker fades; one that reaches 0 stops.
  void Update() override;
  // Each active marker with an alpha above 0 at its place.
  void Render() override;
  // The marker quad: side 2 x halfSize about the origin, textured from the game settings' key of
  // the section ("touch.png" without it), in the colour. 0, or 0x80000001 when the quad or its
  // texture cannot be made.
  virtual HRESULT Create(float halfSize, DWORD color, const WCHAR* section, const WCHAR* key);
  // TOUCH_SCREEN's TOUCH_WIDTH (32), colour (255, 255, 255, 0 as A, R, G, B) and texture key, then
  // Create with half the width. Create's result.
  HRESULT CreateFromSettings();
  // Marker min(index, 1) shows at (x, y) at full alpha.
  void ShowMarker(float x, float y, DWORD index);

  const TouchMarker& GetMarker(int index) const { return m_markers[index]; }
  C3DObject* GetQuad() const { return m_pQuad; }

 private:
  C3DObject* m_pQuad = nullptr;
  TouchMarker m_markers[kTouchMarkerCount] = {};
};
