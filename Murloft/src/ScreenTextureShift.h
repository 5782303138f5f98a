// While it lives, textures load reduced by the game state's screen texture reduction: the
// screens' pictures follow the window size. The shift goes back to 0 however the load ends.
#pragma once

#include "GameState.h"
#include "WorldData.h"

class ScreenTextureShift {
 public:
  explicit ScreenTextureShift(WorldData* worldData) : m_pWorldData(worldData) {
    m_pWorldData->textureSizeShift = worldData->gameState ? worldData->gameState->zoomStepCount : 0;
  }
  ~ScreenTextureShift() { m_pWorldData->textureSizeShift = 0; }
  ScreenTextureShift(const ScreenTextureShift&) = delete;
  ScreenTextureShift& operator=(const ScreenTextureShift&) = delete;

 private:
  WorldData* m_pWorldData;
};
