// The deletion of the meshes, containers and textures the game's components make through the
// world's renderer.
#pragma once

#include "EngineFwd.h"

// Deleted through the world's renderer (a texture forced, even while it is shown) and the pointer
// nulled; without a renderer it is only nulled. A null pointer is left as it is.
void DeleteWorldObject(const WorldData* worldData, C3DObject*& object);
void DeleteWorldContainer(const WorldData* worldData, C3DContainer*& container);
void DeleteWorldContainer(const WorldData* worldData, C3DContainerText*& container);
void DeleteWorldTexture(const WorldData* worldData, C3DTexture*& texture);
