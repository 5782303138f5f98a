/*
 * Makes the platform's connection objects, keeps them listed while they live, and publishes the
 * module's record in the world data. A create allocates without throwing, loads, then lists; a
 * failure at any step destroys the object and gives null. A delete unlinks first, then unloads and
 * frees. Whatever is still listed at the end is torn down by the base engine.
 */
#include "CNetworkEngineOS.h"

#include <new>

#include "CNetworkClientHTTPOS.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

// Loads a new object; when it cannot be had or does not load, nothing of it stays.
bool LoadConnection(CNetworkConnection* object) {
  // A failed nothrow allocation arrives here as null, so callers pass the result of new straight
  // in.
  if (!object) return false;
  // Unload runs even after a failed Load, so a connection's Unload must cope with a Load that
  // stopped halfway.
  if (object->Load() < 0) {
    object->Unload();
    delete object;
    return false;
  }
  return true;
}

// Appends a loaded object to its list; when the list cannot grow, the object is given back.
bool ListConnection(FIFOList& list, CNetworkConnection* object) {
  if (list.AddTail(object) < 0) {
    object->Unload();
    delete object;
    return false;
  }
  return true;
}

template <typename Kind>
Kind* CreateConnection(FIFOList& list, WorldData* worldData) {
  Kind* object = new (std::nothrow) Kind(worldData);
  // The order of the two tests matters: after a failed load the object is already deleted and must
  // not reach the list.
  if (!LoadConnection(object) || !ListConnection(list, object)) return nullptr;
  return object;
}

HRESULT DeleteConnection(FIFOList& list, CNetworkConnection* object) {
  if (!object) return RESULT_FAIL;
  // An object of another list, or one deleted before, is left alone.
  if (list.Remove(object) < 0) return 0;
  // The entry is out of the list by now, so the engine's teardown cannot meet the object again. A
  // failing Unload is reported but does not keep it alive.
  HRESULT result = object->Unload();
  delete object;
  return result;
}

}  // namespace

CNetworkEngineOS::CNetworkEngineOS(WorldData* worldData) : CNetworkEngine(worldData) {
  if (m_pWorldData) m_pWorldData->moduleSlots[MODULE_NETWORK] = &m_state;
}

CNetworkEngineOS::~CNetworkEngineOS() {
  // Clears the slot only while it holds this engine's record, so a record published later by
  // another engine stays.
  if (m_pWorldData && m_pWorldData->moduleSlots[MODULE_NETWORK] == &m_state) {
    m_pWorldData->moduleSlots[MODULE_NETWORK] = nullptr;
  }
}

CBaseObject* CNetworkEngineOS::CreateModuleInstance(WorldData* worldData) {
  return new (std::nothrow) CNetworkEngineOS(worldData);
}

HRESULT CNetworkEngineOS::Load(HWND__* /*window*/) { return 0; }

HRESULT CNetworkEngineOS::Unload() { return CNetworkEngine::Unload(); }

CNetworkClientHTTP* CNetworkEngineOS::CreateClientHTTP(NetworkHTTPCallback callback, void* userData) {
  CNetworkClientHTTPOS* client = new (std::nothrow) CNetworkClientHTTPOS(m_pWorldData);
  if (!LoadConnection(client)) return nullptr;
  // The callback is set between load and listing, a step that CreateConnection has no place for.
  client->SetCallback(callback, userData);
  if (!ListConnection(m_listNertworkClientHTTP, client)) return nullptr;
  return client;
}

HRESULT CNetworkEngineOS::DeleteClientHTTP(CNetworkClientHTTP* client) {
  return DeleteConnection(m_listNertworkClientHTTP, client);
}

CNetworkClientTCP* CNetworkEngineOS::CreateClientTCP() {
  return CreateConnection<CNetworkClientTCPOS>(m_listNertworkClientTCP, m_pWorldData);
}

HRESULT CNetworkEngineOS::DeleteClientTCP(CNetworkClientTCP* client) {
  return DeleteConnection(m_listNertworkClientTCP, client);
}

CNetworkServerTCP* CNetworkEngineOS::CreateServerTCP() {
  return CreateConnection<CNetworkServerTCPOS>(m_listNertworkServerTCP, m_pWorldData);
}

HRESULT CNetworkEngineOS::DeleteServerTCP(CNetworkServerTCP* server) {
  return DeleteConnection(m_listNertworkServerTCP, server);
}

CNetworkClientUDP* CNetworkEngineOS::CreateClientUDP() {
  return CreateConnection<CNetworkClientUDPOS>(m_listNertworkClientUDP, m_pWorldData);
}

HRESULT CNetworkEngineOS::DeleteClientUDP(CNetworkClientUDP* client) {
  return DeleteConnection(m_listNertworkClientUDP, client);
}

CNetworkServerUDP* CNetworkEngineOS::CreateServerUDP() {
  return CreateConnection<CNetworkServerUDPOS>(m_listNertworkServerUDP, m_pWorldData);
}

HRESULT CNetworkEngineOS::DeleteServerUDP(CNetworkServerUDP* server) {
  return DeleteConnection(m_listNertworkServerUDP, server);
}
