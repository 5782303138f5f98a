/*
 * Casts the world's audio engine at run time, so callers must handle a null result.
 */
#include "C3DVideoSound.h"

#include "CEngineModule.h"
#include "CWorld.h"
#include "WorldData.h"

C3DVideoSoundEngine* WorldVideoSoundEngine(const WorldData* worldData) {
  if (!worldData || !worldData->world) return nullptr;
  return dynamic_cast<C3DVideoSoundEngine*>(worldData->world->GetAudioEngine());
}
