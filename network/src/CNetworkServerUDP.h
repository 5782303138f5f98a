// A UDP server of the network engine and its kind over the platform. Nothing in the program
// uses them yet: they can be created, loaded, unloaded and deleted, and carry nothing.
#pragma once

#include "CNetworkConnection.h"

class CNetworkServerUDP : public CNetworkConnection {
 public:
  explicit CNetworkServerUDP(WorldData* worldData) : CNetworkConnection(worldData) {}
  ~CNetworkServerUDP() override = default;
};

class CNetworkServerUDPOS : public CNetworkServerUDP {
 public:
  explicit CNetworkServerUDPOS(WorldData* worldData) : CNetworkServerUDP(worldData) {}
  ~CNetworkServerUDPOS() override = default;

  HRESULT Load() override { return 0; }
  HRESULT Unload() override { return 0; }
};
