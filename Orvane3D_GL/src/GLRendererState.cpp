/*
 * Finds the renderer's record through the world's slot and answers from it, with a usable fallback
 * for a world that has none. GLOutsideCache rests on the same lookup: it settles the cache when
 * made and forgets it when destroyed.
 */
#include "GLRendererState.h"

#include <cstdio>
#include <cstring>

#include "WorldData.h"

GLRendererState* GLState(const WorldData* worldData) {
  return worldData ? static_cast<GLRendererState*>(worldData->moduleSlots[MODULE_3D]) : nullptr;
}

BYTE IsVersion14OrLater(const char* version) {
  if (!version) return 0;
  int major = 0;
  int minor = 0;
  int release = 0;
  // "%d.%d.%d" that matched two numbers has read the same as "%d.%d" would.
  if (std::sscanf(version, "%d.%d.%d", &major, &minor, &release) < 2) return 0;
  // 1.3 fails, 1.4 passes, and 2.0 passes on its major number alone.
  return (major > 1 || (major == 1 && minor >= 4)) ? 1 : 0;
}

bool ExtensionListed(const char* extensions, const char* name) {
  return extensions && name && std::strstr(extensions, name) != nullptr;
}

bool GLMultitexture(const WorldData* worldData) {
  const GLRendererState* state = GLState(worldData);
  return state && state->multitexture;
}

GLStateCache& GLCache(const WorldData* worldData) {
  if (GLRendererState* state = GLState(worldData)) return state->cache;
  static GLStateCache unknown;
  // Wiped on every call, so that nothing one caller left in the shared fallback can hold back a GL
  // call of the next.
  unknown = GLStateCache();
  return unknown;
}

void GLForgetState(const WorldData* worldData) {
  GLCache(worldData).Forget(GLMultitexture(worldData) && glActiveTextureARB);
}

GLOutsideCache::GLOutsideCache(const WorldData* worldData) : worldData_(worldData) { GLCache(worldData).Settle(); }

GLOutsideCache::~GLOutsideCache() { GLForgetState(worldData_); }
