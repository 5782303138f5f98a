/*
 * Reaches the world's services and the game state's scales from a WorldData pointer, with a
 * fallback at each missing link. Callers can therefore use the results without first checking that
 * a world or game state exists.
 */
#include "GameWorldAccess.h"

#include "CManagedWorld.h"
#include "CNetworkEngine.h"
#include "CParameters.h"
#include "GameState.h"
#include "WorldData.h"

CManagedWorld* ManagedWorldOf(const WorldData* worldData) {
  return worldData ? dynamic_cast<CManagedWorld*>(worldData->world) : nullptr;
}

// Null when the record, the world or its engine is missing, or when the engine is of another
// class.
CNetworkEngine* NetworkEngineOf(const WorldData* worldData) {
  CWorld* world = worldData ? worldData->world : nullptr;
  return world ? dynamic_cast<CNetworkEngine*>(world->GetNetworkEngine()) : nullptr;
}

DWORD TextureSourceKind(const WorldData* worldData) {
  CManagedWorld* world = ManagedWorldOf(worldData);
  return world ? world->GetSourceKind(kSourceFieldTextures) : 0;
}

CParameters* ExternalParametersOf(const WorldData* worldData) {
  CManagedWorld* world = ManagedWorldOf(worldData);
  return world ? world->GetExternalParameters() : nullptr;
}

// Without a game state the scale is 1, which leaves multiplied sizes unchanged.
float UniformScale(const WorldData* worldData) {
  return worldData && worldData->gameState ? worldData->gameState->meanScale : 1.0f;
}

float VerticalScale(const WorldData* worldData) {
  return worldData && worldData->gameState ? worldData->gameState->scaleY : 1.0f;
}

// A null reader acts like an absent setting, so ExternalParametersOf's result can be passed
// straight in.
INT SettingInt(CParameters* reader, const WCHAR* section, const WCHAR* key, INT defaultValue) {
  return reader ? reader->GetInt(section, key, defaultValue) : defaultValue;
}

float SettingFloat(CParameters* reader, const WCHAR* section, const WCHAR* key, float defaultValue) {
  return reader ? reader->GetFloat(section, key, defaultValue) : defaultValue;
}
