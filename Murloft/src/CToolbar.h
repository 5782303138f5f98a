// The play screen's interface: the menubar strip at the left edge and the object bar at the
// bottom. Only what the world's screen states call is here so far, with neutral answers; the bar
// itself comes with its own class body.
#pragma once

#include "CComponent.h"
#include "win32/Win32Types.h"

struct WorldData;
class CStream;

class CToolbar : public CComponent {
 public:
  explicit CToolbar(WorldData* worldData) : m_pWorldData(worldData) {}
  ~CToolbar() override = default;
  CToolbar(const CToolbar&) = delete;
  CToolbar& operator=(const CToolbar&) = delete;

  // The on-screen width of the menubar strip and the height of the object bar in its current mode
  // (virtual units); 0 so far.
  virtual float GetMenubarWidth() { return 0.0f; }
  virtual float GetBarHeight() { return 0.0f; }

  // ---- What the world's screen states call, neutral until the bar is built ----
  // The buttons shown by the world's state (objective, zoom).
  virtual void UpdateButtons() {}
  virtual void RenderTexts() {}
  virtual void RenderBackground() {}
  virtual void RenderItems() {}
  virtual void RenderSwitch() {}
  virtual void RenderFrame() {}
  // Every entry measured again (a language change).
  virtual void MeasureItems() {}
  virtual bool IsCollapsed() { return false; }
  // The current level's scene-view flag, written by the world when a level is entered.
  virtual void SetSceneViewFlag(BYTE flag) { (void)flag; }
  // The profile block: none so far (0 written, 0 read).
  virtual HRESULT SaveState(CStream* stream) {
    (void)stream;
    return 0;
  }
  virtual HRESULT LoadState(CStream* stream, DWORD version) {
    (void)stream;
    (void)version;
    return 0;
  }

 protected:
  WorldData* m_pWorldData;
};
