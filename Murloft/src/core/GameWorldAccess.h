// How the game's components reach the world's services through the world data they keep, and
// settings read with their defaults when a reader is missing.
#pragma once

#include "EngineFwd.h"
#include "win32/Win32Types.h"

struct GameState;
class CGameWorld;
class CManagedWorld;
class CNetworkEngine;

// The game world of the world data, or null when the world is another kind or missing.
CGameWorld* GameWorldOf(const WorldData* worldData);

// The world as the managed world; null when it is another kind or missing.
CManagedWorld* ManagedWorldOf(const WorldData* worldData);

// The world's network module, or null when it has none.
CNetworkEngine* NetworkEngineOf(const WorldData* worldData);

// Where textures are read from (the textures' field of the world's source kinds; 0 without a
// managed world).
DWORD TextureSourceKind(const WorldData* worldData);
// The external parameters of the packs, or null.
CParameters* ExternalParametersOf(const WorldData* worldData);

// The game state's uniform and vertical scales, 1 without a game state.
float UniformScale(const WorldData* worldData);
float VerticalScale(const WorldData* worldData);

// Getters that answer the default without a reader.
INT SettingInt(CParameters* reader, const WCHAR* section, const WCHAR* key, INT defaultValue);
float SettingFloat(CParameters* reader, const WCHAR* section, const WCHAR* key, float defaultValue);
// The value, or the default, into output (capacity characters, terminator included).
void SettingString(CParameters* reader, const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue,
                   WCHAR* output, DWORD capacity);
// An opaque colour from the keys <prefix>_R, _G and _B (the low 8 bits of each).
DWORD SettingOpaqueColor(CParameters* reader, const WCHAR* section, const WCHAR* prefix, INT r, INT g, INT b);
