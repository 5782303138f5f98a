/*
 * Deletes renderer resources through the engine of the world and nulls the caller's pointer, so
 * that a repeated call does nothing.
 */
#include "WorldObjects.h"

#include "C3DContainerText.h"
#include "C3DEngine.h"
#include "WorldAccess.h"

void DeleteWorldObject(const WorldData* worldData, C3DObject*& object) {
  if (!object) return;
  if (C3DEngine* engine = WorldEngine(worldData)) engine->DeleteObject(object);
  object = nullptr;
}

void DeleteWorldContainer(const WorldData* worldData, C3DContainer*& container) {
  if (!container) return;
  if (C3DEngine* engine = WorldEngine(worldData)) engine->DeleteContainer(container);
  container = nullptr;
}

void DeleteWorldContainer(const WorldData* worldData, C3DContainerText*& container) {
  // A reference to the derived pointer cannot bind to the base overload's parameter, so a copy is
  // passed. Only that copy is nulled by the call, hence the separate reset below.
  C3DContainer* base = container;
  DeleteWorldContainer(worldData, base);
  container = nullptr;
}

void DeleteWorldTexture(const WorldData* worldData, C3DTexture*& texture) {
  if (!texture) return;
  if (C3DEngine* engine = WorldEngine(worldData)) engine->DeleteTexture(texture, 1);
  texture = nullptr;
}
