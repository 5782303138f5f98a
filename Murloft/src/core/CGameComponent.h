// The base of the game's components (the interface pieces, the dialog's pages, web scoring): a
// component made for one world's data, which it keeps for its whole life, and never copied, since
// it owns meshes, textures and buffers that only it may give back.
#pragma once

#include "CComponent.h"
#include "EngineFwd.h"

class CGameComponent : public CComponent {
 public:
  explicit CGameComponent(WorldData* worldData) : m_pWorldData(worldData) {}
  CGameComponent(const CGameComponent&) = delete;
  CGameComponent& operator=(const CGameComponent&) = delete;

 protected:
  WorldData* m_pWorldData;
};
