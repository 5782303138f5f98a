/*
 * Finds the renderer's record in the world's 3D module slot; the cast holds only while a Direct3D
 * 8 renderer fills that slot.
 */
#include "DX81RendererState.h"

#include "ModuleRegistry.h"
#include "WorldData.h"

DX81RendererState* DX81State(const WorldData* worldData) {
  return worldData ? static_cast<DX81RendererState*>(worldData->moduleSlots[MODULE_3D]) : nullptr;
}

IDirect3DDevice8* DX81Device(const WorldData* worldData) {
  DX81RendererState* state = DX81State(worldData);
  return state ? state->device : nullptr;
}
