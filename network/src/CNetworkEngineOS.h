// The network module over the platform ("OS", "Default OS Network"): it makes the platform's
// kind of every connection object and keeps them in its lists until they are deleted.
#pragma once

#include "CNetworkEngine.h"

// The network module's record in the world data's module slot.
struct NetworkEngineOSState {
  DWORD reserved;
};

class CNetworkEngineOS : public CNetworkEngine {
 public:
  // Publishes the private record in the world data's network slot.
  explicit CNetworkEngineOS(WorldData* worldData);
  ~CNetworkEngineOS() override;

  // The create function that the module registry holds for this module.
  static CBaseObject* CreateModuleInstance(WorldData* worldData);

  HRESULT Load(HWND__* window) override;
  HRESULT Unload() override;

  CNetworkClientHTTP* CreateClientHTTP(NetworkHTTPCallback callback, void* userData) override;
  HRESULT DeleteClientHTTP(CNetworkClientHTTP* client) override;
  CNetworkClientTCP* CreateClientTCP() override;
  HRESULT DeleteClientTCP(CNetworkClientTCP* client) override;
  CNetworkServerTCP* CreateServerTCP() override;
  HRESULT DeleteServerTCP(CNetworkServerTCP* server) override;
  CNetworkClientUDP* CreateClientUDP() override;
  HRESULT DeleteClientUDP(CNetworkClientUDP* client) override;
  CNetworkServerUDP* CreateServerUDP() override;
  HRESULT DeleteServerUDP(CNetworkServerUDP* server) override;

 private:
  NetworkEngineOSState m_state = {};
};
