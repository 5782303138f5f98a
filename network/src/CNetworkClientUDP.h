// A UDP client of the network engine and its kind over the platform. Nothing in the program
// uses them yet: they can be created, loaded, unloaded and deleted, and carry nothing.
#pragma once

#include "CNetworkConnection.h"

class CNetworkClientUDP : public CNetworkConnection {
 public:
  explicit CNetworkClientUDP(WorldData* worldData) : CNetworkConnection(worldData) {}
  ~CNetworkClientUDP() override = default;
};

class CNetworkClientUDPOS : public CNetworkClientUDP {
 public:
  explicit CNetworkClientUDPOS(WorldData* worldData) : CNetworkClientUDP(worldData) {}
  ~CNetworkClientUDPOS() override = default;

  HRESULT Load() override { return 0; }
  HRESULT Unload() override { return 0; }
};
