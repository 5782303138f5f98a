// The HTTP client on arbitrary answers: a server on 127.0.0.1 sends the input as it stands (status
// line, headers and body) and closes, and the engine's client reads it as the game's requests
// do. Whatever reaches the callback fits the client's buffer and ends in a zero. Every address
// but 127.0.0.1 goes to a proxy where nothing listens, so that no redirect leaves the machine.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "CNetworkClientHTTPOS.h"
#include "CNetworkEngineOS.h"
#include "LoopbackHttpServer.h"
#include "WorldData.h"

namespace {

std::mutex g_lock;
std::string g_answer;

HRESULT Check(const char* answer, DWORD length, void*) {
  if (length > CNetworkClientHTTPOS::kAnswerBufferSize || answer[length] != 0) abort();
  volatile char last = length ? answer[length - 1] : 0;
  (void)last;
  return 0;
}

LoopbackHttpServer* StartedServer() {
  auto* server = new LoopbackHttpServer([](const SeenRequest&) {
    std::lock_guard<std::mutex> lock(g_lock);
    Reply reply;
    reply.raw = g_answer;
    return reply;
  });
  if (!server->Start()) abort();
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
  ClearProxyEnvironment();
  setenv("http_proxy", nowhere.c_str(), 1);
  setenv("https_proxy", nowhere.c_str(), 1);
  setenv("no_proxy", "127.0.0.1", 1);
  setenv("ORVANE_HTTP_TOTAL_TIMEOUT_MS", "2000", 1);
  return server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LoopbackHttpServer* server = StartedServer();
  static WorldData* world = new WorldData();
  static CNetworkEngineOS* engine = new CNetworkEngineOS(world);
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_answer.assign(reinterpret_cast<const char*>(data), size);
  }
  CNetworkClientHTTP* client = engine->CreateClientHTTP(&Check, nullptr);
  if (!client) return 0;
  client->SendRequest(server->Url("/fuzz").c_str());
  engine->DeleteClientHTTP(client);
  return 0;
}
