// The play screen's interface: the menubar strip at the left edge and the object bar at the
// bottom. Only what the level screens read of it is here so far, with neutral answers; the bar
// itself comes with its own class body.
#pragma once

#include "CComponent.h"
#include "win32/Win32Types.h"

struct WorldData;

class CToolbar : public CComponent {
 public:
  explicit CToolbar(WorldData* worldData);
  ~CToolbar() override;
  CToolbar(const CToolbar&) = delete;
  CToolbar& operator=(const CToolbar&) = delete;

  // The on-screen width of the menubar strip (virtual units); 0 so far.
  virtual float GetMenubarWidth();
  // The height of the object bar in its current mode (virtual units); 0 so far.
  virtual float GetBarHeight();

  // ---- What the world's pointer handling and developer keys call; neutral until the bar is
  // built ----
  // 0 when the bar takes the press, move or release (0x80000001 over the scene). move: dx, dy, dz.
  virtual HRESULT OnPointerDown(float x, float y);
  virtual HRESULT OnPointerMove(float x, float y, const float* move);
  virtual HRESULT OnPointerUp(float x, float y);
  // 0 when the press and the pointer lie on the same button (the click is taken).
  virtual HRESULT OnClick();
  // 0 on the bar or the strip, 0x80000001 over the scene.
  virtual HRESULT HitTest(float x, float y);
  // The switch's collapsed flag.
  virtual bool IsCollapsed();
  // A press that started on the bar is held.
  virtual bool IsPressed();
  virtual void SetShown(bool show, bool keepSlide, bool burst);
  // 0 texts only, 1 images and texts; 0.
  virtual HRESULT SetMode(DWORD mode);

 protected:
  WorldData* m_pWorldData;
};
