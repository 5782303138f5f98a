// A TCP server of the network engine and its kind over the platform. Nothing in the program
// uses them yet: they can be created, loaded, unloaded and deleted, and carry nothing.
#pragma once

#include "CNetworkConnection.h"

class CNetworkServerTCP : public CNetworkConnection {
 public:
  explicit CNetworkServerTCP(WorldData* worldData) : CNetworkConnection(worldData) {}
  ~CNetworkServerTCP() override = default;
};

class CNetworkServerTCPOS : public CNetworkServerTCP {
 public:
  explicit CNetworkServerTCPOS(WorldData* worldData) : CNetworkServerTCP(worldData) {}
  ~CNetworkServerTCPOS() override = default;

  HRESULT Load() override { return 0; }
  HRESULT Unload() override { return 0; }
};
