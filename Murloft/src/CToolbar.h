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

 protected:
  WorldData* m_pWorldData;
};
