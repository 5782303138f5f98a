// The darkness over a find-the-objects scene with one spot of light that follows the pointer: it
// lights up at a press, stays while the pointer is held and for a while after, then goes dark.
#pragma once

#include "C3DMath.h"
#include "CGameComponent.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

// States of the light.
enum class FlashlightState { kLightingUp, kLit, kGoingDark, kDark };
// The light gained and lost per tick.
constexpr float kFlashlightRiseSpeed = 0.1f;
constexpr float kFlashlightFallSpeed = 0.01f;
// Darkness-mesh groups.
constexpr UINT kFlashlightRingGroup = 0;
constexpr UINT kFlashlightSpotGroup = 1;

class CFlashlight : public CGameComponent {
 public:
  using CGameComponent::CGameComponent;
  ~CFlashlight() override;

  // FLASHLIGHT's spot size, time shown and texture: the darkness mesh (a black ring out to 2.5
  // times the background picture around the textured spot) and the black cover quad over the
  // spot; the spot at the centre of the background. 0, or 0x80000001 when a mesh or the texture
  // cannot be made.
  HRESULT Load() override;
  // Both meshes go back to the renderer; 0.
  HRESULT Unload() override;
  // The meshes follow the camera at the spot; the light and the time shown after a release run.
  void Update() override;
  // The darkness, then the cover.
  void Render() override;
  // Inside the free play area (right of the menubar strip, above the bar): the time shown
  // restarts, the light comes up (from dark when the spot jumps farther than the jump distance),
  // the spot moves to the point and, when the level asks for it, the camera pans to the point.
  // Always 0x80000001: the press is not taken.
  virtual HRESULT OnPointerDown(float x, float y);
  // As a press inside the area, the state unchanged; 0x80000001.
  virtual HRESULT OnPointerMove(float x, float y, const float* movement);
  // Nothing; 0x80000001.
  virtual HRESULT OnPointerUp(float x, float y);
  // Dark, the spot at the centre of the background, the time shown spent.
  void Reset();
  // The spot drawn at the point with the cover transparent (the tutorial pages).
  void RenderAt(const Vector3* point);

  FlashlightState GetState() const { return m_state; }

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct FlashlightProbe;

  // The free play area's left bound and bottom margin; false for a point outside it.
  bool InsideArea(float x, float y, float* left, float* bottom) const;
  // The spot at the point, the time shown restarted, the camera panned when the level asks.
  void Follow(float x, float y, float left, float bottom);
  // The darkness mesh on the camera matrix translated to the point, the cover on the same matrix.
  void Place(const Vector3* point);

  C3DObject* m_pDarkness = nullptr;
  C3DObject* m_pCover = nullptr;
  float m_jumpDistance = 0.0f;
  // 0 when no time is shown after a release.
  float m_timerRate = 0.0f;
  FlashlightState m_state = FlashlightState::kDark;
  float m_light = 0.0f;
  float m_timer = 0.0f;
  Vector3 m_spot = {0.0f, 0.0f, 0.0f};
};
