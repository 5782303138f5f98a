/*
 * Resolves the shared services and resource names through the world data, with a fallback where
 * the world data is null.
 */
#include "WorldAccess.h"

#include "CWorld.h"
#include "OrvaneStrings.h"
#include "WorldData.h"

const C3DMath* WorldMath(const WorldData* worldData) {
  static const C3DMath shared;
  if (worldData && worldData->math) return worldData->math;
  return &shared;
}

C3DEngine* WorldEngine(const WorldData* worldData) {
  if (!worldData || !worldData->world) return nullptr;
  return worldData->world->Get3DEngine();
}

const WCHAR* WorldResourceName(const WorldData* worldData, const WCHAR* path) {
  if (!path) return nullptr;
  INT prefix = worldData ? worldData->namePrefixLength : -1;
  if (prefix < 0) return GetFileName(path);
  size_t length = StrLenW(path);
  // With a prefix length of 5, "data/rock.png" gives "rock.png", while "abc" gives its own
  // terminator.
  return path + (size_t(prefix) < length ? size_t(prefix) : length);
}
