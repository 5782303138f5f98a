/*
 * Loads a screen's mesh and then its animations, with one scoped guard holding the world's texture
 * size shift across both.
 */
#include "ScreenSceneModel.h"

#include "GameState.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "ScreenLayeredBase.h"
#include "WorldData.h"

ScreenTextureShift::ScreenTextureShift(WorldData* worldData) : m_pWorldData(worldData) {
  m_pWorldData->textureSizeShift = worldData->gameState ? worldData->gameState->zoomStepCount : 0;
}

// Writes 0, not the value found at construction, so these guards must not be nested.
ScreenTextureShift::~ScreenTextureShift() { m_pWorldData->textureSizeShift = 0; }

HRESULT LoadSceneModel(ScreenLayeredBase* screen, const WCHAR* kindName) {
  WorldData* wd = screen->GetWorldData();
  const WCHAR* prefix = wd->gameState ? wd->gameState->rawFolderPrefix : u"";
  const INT index = INT(screen->GetScreenIndex());
  WCHAR name[kWorldPathLength];
  ScreenTextureShift shift(wd);
  FormatString(name, kWorldPathLength, u"%s_%s_%d.obj.3dx", prefix, kindName, index);
  // A failed mesh ends the load before the animations are tried; the guard's destructor runs on
  // this return too.
  if (screen->LoadObjectFile(screen->GetSceneObject(), name) < 0) return RESULT_FAIL;
  FormatString(name, kWorldPathLength, u"%s_%s_%d.ani.3dx", prefix, kindName, index);
  return screen->LoadAnimations(name) < 0 ? RESULT_FAIL : RESULT_OK;
}
