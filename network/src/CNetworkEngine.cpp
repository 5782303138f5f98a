/*
 * Empties the engine's five lists of connection objects and answers the create and delete calls of
 * an engine that makes no connections itself. The destructor runs the same teardown as Unload, so
 * destroying an engine that was already unloaded just walks empty lists.
 */
#include "CNetworkEngine.h"

#include "OrvaneResult.h"

namespace {

void UnloadList(FIFOList& list) {
  void* value = list.GetFirst();
  while (value) {
    CNetworkConnection* object = static_cast<CNetworkConnection*>(value);
    object->Unload();
    delete object;
    // Drops the entry made current by GetFirst or by the previous round; its answer is the next
    // value, and null ends the loop.
    value = list.RemoveCurrent();
  }
}

}  // namespace

// The qualified call names the base teardown outright: by now the derived part of the engine is
// already destroyed.
CNetworkEngine::~CNetworkEngine() { CNetworkEngine::Unload(); }

HRESULT CNetworkEngine::Load(HWND__* /*window*/) { return 0; }

HRESULT CNetworkEngine::Unload() {
  UnloadList(m_listNertworkClientHTTP);
  UnloadList(m_listNertworkClientTCP);
  UnloadList(m_listNertworkServerTCP);
  UnloadList(m_listNertworkClientUDP);
  UnloadList(m_listNertworkServerUDP);
  return 0;
}

CNetworkClientHTTP* CNetworkEngine::CreateClientHTTP(NetworkHTTPCallback /*callback*/, void* /*userData*/) {
  return nullptr;
}
HRESULT CNetworkEngine::DeleteClientHTTP(CNetworkClientHTTP* /*client*/) { return RESULT_FAIL; }
CNetworkClientTCP* CNetworkEngine::CreateClientTCP() { return nullptr; }
HRESULT CNetworkEngine::DeleteClientTCP(CNetworkClientTCP* /*client*/) { return RESULT_FAIL; }
CNetworkServerTCP* CNetworkEngine::CreateServerTCP() { return nullptr; }
HRESULT CNetworkEngine::DeleteServerTCP(CNetworkServerTCP* /*server*/) { return RESULT_FAIL; }
CNetworkClientUDP* CNetworkEngine::CreateClientUDP() { return nullptr; }
HRESULT CNetworkEngine::DeleteClientUDP(CNetworkClientUDP* /*client*/) { return RESULT_FAIL; }
CNetworkServerUDP* CNetworkEngine::CreateServerUDP() { return nullptr; }
HRESULT CNetworkEngine::DeleteServerUDP(CNetworkServerUDP* /*server*/) { return RESULT_FAIL; }
