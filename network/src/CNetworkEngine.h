// The network module interface: it creates, keeps and deletes the connection objects (HTTP
// clients, TCP and UDP clients and servers). The base engine creates nothing.
#pragma once

#include "CEngineModule.h"
#include "CNetworkClientHTTP.h"
#include "CNetworkClientTCP.h"
#include "CNetworkClientUDP.h"
#include "CNetworkServerTCP.h"
#include "CNetworkServerUDP.h"
#include "FIFOList.h"

struct WorldData;

class CNetworkEngine : public CEngineModule {
 public:
  explicit CNetworkEngine(WorldData* worldData) : m_pWorldData(worldData) {}
  // Unloads and deletes whatever is still listed, so that nothing outlives the engine.
  ~CNetworkEngine() override;
  CNetworkEngine(const CNetworkEngine&) = delete;
  CNetworkEngine& operator=(const CNetworkEngine&) = delete;

  HRESULT Load(HWND__* window) override;
  // Unloads and deletes every listed object, list by list; 0.
  HRESULT Unload() override;

  // The creates answer the new, loaded and listed object, or null; the deletes answer the
  // object's Unload result, 0 for an object that is not in the kind's list, and 0x80000001 for
  // null (the base engine answers null and 0x80000001).
  virtual CNetworkClientHTTP* CreateClientHTTP(NetworkHTTPCallback callback, void* userData);
  virtual HRESULT DeleteClientHTTP(CNetworkClientHTTP* client);
  virtual CNetworkClientTCP* CreateClientTCP();
  virtual HRESULT DeleteClientTCP(CNetworkClientTCP* client);
  virtual CNetworkServerTCP* CreateServerTCP();
  virtual HRESULT DeleteServerTCP(CNetworkServerTCP* server);
  virtual CNetworkClientUDP* CreateClientUDP();
  virtual HRESULT DeleteClientUDP(CNetworkClientUDP* client);
  virtual CNetworkServerUDP* CreateServerUDP();
  virtual HRESULT DeleteServerUDP(CNetworkServerUDP* server);

 protected:
  WorldData* m_pWorldData;
  // The values are CNetworkConnection pointers, owned by the engine.
  FIFOList m_listNertworkClientHTTP;
  FIFOList m_listNertworkClientTCP;
  FIFOList m_listNertworkServerTCP;
  FIFOList m_listNertworkClientUDP;
  FIFOList m_listNertworkServerUDP;
};
