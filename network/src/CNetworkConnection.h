// The common part of the network engine's connection objects (HTTP, TCP and UDP kinds): the
// world data they were made for, and the Load and Unload that the engine calls around their use.
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;

class CNetworkConnection : public CBaseObject {
 public:
  explicit CNetworkConnection(WorldData* worldData) : m_pWorldData(worldData) {}
  ~CNetworkConnection() override = default;
  CNetworkConnection(const CNetworkConnection&) = delete;
  CNetworkConnection& operator=(const CNetworkConnection&) = delete;

  virtual HRESULT Load() { return 0; }
  virtual HRESULT Unload() { return 0; }

 protected:
  WorldData* m_pWorldData;
};
