// A TCP client of the network engine and its kind over the platform. Nothing in the program
// uses them yet: they can be created, loaded, unloaded and deleted, and carry nothing.
#pragma once

#include "CNetworkConnection.h"

class CNetworkClientTCP : public CNetworkConnection {
 public:
  explicit CNetworkClientTCP(WorldData* worldData) : CNetworkConnection(worldData) {}
  ~CNetworkClientTCP() override = default;
};

class CNetworkClientTCPOS : public CNetworkClientTCP {
 public:
  explicit CNetworkClientTCPOS(WorldData* worldData) : CNetworkClientTCP(worldData) {}
  ~CNetworkClientTCPOS() override = default;

  HRESULT Load() override { return 0; }
  HRESULT Unload() override { return 0; }
};
