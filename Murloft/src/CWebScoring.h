// The online scoring client that sends a finished story's times. Only what the world calls is
// here so far, with neutral answers; the client itself comes with its own class body.
#pragma once

#include "CComponent.h"
#include "win32/Win32Types.h"

struct WorldData;

class CWebScoring : public CComponent {
 public:
  explicit CWebScoring(WorldData* worldData) : m_pWorldData(worldData) {}
  ~CWebScoring() override = default;
  CWebScoring(const CWebScoring&) = delete;
  CWebScoring& operator=(const CWebScoring&) = delete;

 protected:
  WorldData* m_pWorldData;
};
