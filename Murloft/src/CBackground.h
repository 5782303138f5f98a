// The full-screen pictures the world draws behind and between everything else: logos, loading
// screens, the darkening backdrop behind dialogs and popups, the over-click flash and the extra
// background a level's intro text can ask for. Declared here with what the popups call; the
// backdrops answer nothing until the class is built.
#pragma once

#include "CComponent.h"
#include "win32/Win32Types.h"

struct WorldData;

class CBackground : public CComponent {
 public:
  explicit CBackground(WorldData* worldData) : m_pWorldData(worldData) {}
  ~CBackground() override = default;

  // In this order: the extra background when asked and loaded, the black backdrop when asked, the
  // small spinner, the big spinner.
  using CComponent::Render;
  virtual void Render(bool smallSpinner, bool bigSpinner, bool black, bool extraBackground);
  // The whole screen darkened to black at the alpha.
  virtual void RenderFade(BYTE alpha);
  // The extra background texture has a name: a picture was loaded into it.
  virtual bool HasExtraBackgroundName();

 protected:
  WorldData* m_pWorldData;
};
