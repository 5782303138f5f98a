/*
 * Turns the general world pointer inside WorldData into the concrete service a component needs,
 * through dynamic_cast, and answers null, 0, 1 or the caller's default when a link is missing.
 * TextureSourceKind and ExternalParametersOf both go through ManagedWorldOf, so they fall back
 * together when the world is another kind. The setting functions take the reader itself, and the
 * colour one builds its three keys and reads them through SettingInt.
 */
#include "GameWorldAccess.h"

#include "CGameWorld.h"
#include "CManagedWorld.h"
#include "CNetworkEngine.h"
#include "CParameters.h"
#include "GameState.h"
#include "OrvaneFormat.h"
#include "OrvaneStrings.h"
#include "WorldData.h"

CGameWorld* GameWorldOf(const WorldData* worldData) {
  return worldData ? dynamic_cast<CGameWorld*>(worldData->world) : nullptr;
}

CManagedWorld* ManagedWorldOf(const WorldData* worldData) {
  return worldData ? dynamic_cast<CManagedWorld*>(worldData->world) : nullptr;
}

CNetworkEngine* NetworkEngineOf(const WorldData* worldData) {
  CWorld* world = worldData ? worldData->world : nullptr;
  // The world is tested before GetNetworkEngine is called on it; the cast then gives null both for
  // no module and for one of another type.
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

float UniformScale(const WorldData* worldData) {
  return worldData && worldData->gameState ? worldData->gameState->meanScale : 1.0f;
}

float VerticalScale(const WorldData* worldData) {
  return worldData && worldData->gameState ? worldData->gameState->scaleY : 1.0f;
}

INT SettingInt(CParameters* reader, const WCHAR* section, const WCHAR* key, INT defaultValue) {
  return reader ? reader->GetInt(section, key, defaultValue) : defaultValue;
}

float SettingFloat(CParameters* reader, const WCHAR* section, const WCHAR* key, float defaultValue) {
  return reader ? reader->GetFloat(section, key, defaultValue) : defaultValue;
}

void SettingString(CParameters* reader, const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue,
                   WCHAR* output, DWORD capacity) {
  // A negative result from the reader counts like a missing reader, so output receives the default
  // in both cases.
  if (!reader || reader->GetString(section, key, defaultValue, output, capacity) < 0)
    StrCopy(output, capacity, defaultValue);
}

DWORD SettingOpaqueColor(CParameters* reader, const WCHAR* section, const WCHAR* prefix, INT r, INT g,
                         INT b) {
  const INT defaults[3] = {r, g, b};
  const WCHAR* suffixes[3] = {u"_R", u"_G", u"_B"};
  DWORD color = 0xFF000000;
  for (int i = 0; i < 3; ++i) {
    WCHAR key[128];
    FormatString(key, 128, u"%s%s", prefix, suffixes[i]);
    // The mask keeps a setting from spilling into the next channel or the alpha: 300 becomes 44
    // and -1 becomes 255. The shifts are 16, 8 and 0, so 255, 128, 0 gives 0xFFFF8000.
    color |= (DWORD(SettingInt(reader, section, key, defaults[i])) & 0xFF) << (16 - 8 * i);
  }
  return color;
}
