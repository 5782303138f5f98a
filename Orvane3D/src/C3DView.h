// The renderer-independent view: turns the world's camera and screen settings into the scene and
// screen projections, the view matrix and the viewport, and turns the picture for the four screen
// orientations. The renderers derive their views from it and load the matrices into the device.
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;

// Screen orientations: upright, upside down, and the two quarter turns.
constexpr DWORD kOrientationUpright = 1;
constexpr DWORD kOrientationUpsideDown = 2;
constexpr DWORD kOrientationQuarterRight = 3;
constexpr DWORD kOrientationQuarterLeft = 4;

class C3DView : public CBaseObject {
 public:
  explicit C3DView(WorldData* worldData);
  ~C3DView() override = default;

  virtual HRESULT Load();
  virtual HRESULT Unload();
  // View matrix = the camera matrix inverted.
  virtual HRESULT UpdateView();
  // Loads the scene projection and view into the device.
  virtual void ApplyView();
  // Loads the screen projection and view into the device.
  virtual void ApplyProjection();
  virtual HRESULT ApplyGamma();
  virtual HRESULT ResetView();
  virtual HRESULT UpdateProjection();
  // Exchanges the virtual size for a quarter turn; the angle stays.
  virtual HRESULT SetOrientation(DWORD orientation);
  // Sets the angle and exchanges the real size for a quarter turn; answers the angle.
  virtual float SetOrientationAngle(DWORD orientation);
  virtual HRESULT SetFullViewport();
  virtual HRESULT SetViewport(DWORD x, DWORD y, DWORD width, DWORD height);
  virtual HRESULT DisableScissor();
  virtual HRESULT SetScissor(DWORD x, DWORD y, DWORD width, DWORD height);

  DWORD GetOrientation() const { return m_orientation; }
  float GetAngle() const { return m_angle; }
  bool IsSwapped() const { return m_swapped; }

 protected:
  WorldData* m_pWorldData;
  DWORD m_orientation = kOrientationUpright;
  float m_angle = 0.0f;
  bool m_swapped = false;
};
