/*
 * Checks the network engine by creating and deleting its clients and servers and watching the
 * lists that own them. EngineProbe exposes the protected lists, so the fixture tests can count
 * what is held after each call. The module tests build the engine through its create function or
 * directly, and look at the world's MODULE_NETWORK slot, which is filled on creation and must be
 * null once the engine is gone. The world must therefore outlive the engine in each test that
 * gives it one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CNetworkClientHTTPOS.h"
#include "CNetworkEngineOS.h"
#include "ModuleRegistry.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

// A callback with a known address: the tests compare the pointer that a client stores with this
// one.
HRESULT Ignore(const char*, DWORD, void*) { return 0; }

// The engine with its lists in view.
class EngineProbe : public CNetworkEngineOS {
 public:
  using CNetworkEngineOS::CNetworkEngineOS;
  // A using declaration is not needed for the list, because a derived class can read the protected
  // member directly.
  UINT HttpCount() { return m_listNertworkClientHTTP.GetCount(); }
  // Sums all five lists, so a test notices an object that lands in or leaves the wrong one, which
  // a count of a single list would miss.
  UINT TotalCount() {
    return m_listNertworkClientHTTP.GetCount() + m_listNertworkClientTCP.GetCount() +
           m_listNertworkServerTCP.GetCount() + m_listNertworkClientUDP.GetCount() +
           m_listNertworkServerUDP.GetCount();
  }
};

// Member order matters: world_ is built before engine_, which takes its pointer, and is destroyed
// after it, since the engine's destructor still clears a slot in the world.
class NetworkEngineTest : public ::testing::Test {
 protected:
  std::unique_ptr<WorldData> world_ = std::make_unique<WorldData>();
  EngineProbe engine_{world_.get()};
};

TEST(NetworkModuleTest, CreateFunctionMakesTheEngineAndPublishesItsRecord) {
  auto world = std::make_unique<WorldData>();
  ModuleCreateFunction create = &CNetworkEngineOS::CreateModuleInstance;
  CBaseObject* module = create(world.get());
  ASSERT_NE(module, nullptr);
  // The create function returns the common base class, so the cast proves that the object really
  // implements the network interface.
  CNetworkEngine* engine = dynamic_cast<CNetworkEngine*>(module);
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(world->moduleSlots[MODULE_NETWORK], nullptr);
  // The slot is untyped and has to be cast to the state type that this engine publishes.
  EXPECT_EQ(static_cast<NetworkEngineOSState*>(world->moduleSlots[MODULE_NETWORK])->reserved, 0u);
  // A neighbouring slot stays null, which shows that creation wrote to its own index alone.
  EXPECT_EQ(world->moduleSlots[MODULE_3D], nullptr);
  EXPECT_EQ(engine->Load(nullptr), 0);
  EXPECT_NE(engine->CreateClientHTTP(&Ignore, nullptr), nullptr);
  EXPECT_EQ(engine->Unload(), 0);
  // The engine has to be destroyed while world is alive, because its destruction resets the slot
  // read below.
  DestroyModuleInstance(module);
  // The slot does not keep pointing into a deleted engine.
  EXPECT_EQ(world->moduleSlots[MODULE_NETWORK], nullptr);
}

TEST(NetworkModuleTest, BaseEngineAndClientDoNothing) {
  // The base engine accepts a null world; its create calls give null and its delete calls give
  // RESULT_FAIL.
  CNetworkEngine engine(nullptr);
  EXPECT_EQ(engine.Load(nullptr), 0);
  EXPECT_EQ(engine.CreateClientHTTP(&Ignore, nullptr), nullptr);
  EXPECT_EQ(engine.CreateClientTCP(), nullptr);
  EXPECT_EQ(engine.CreateServerTCP(), nullptr);
  EXPECT_EQ(engine.CreateClientUDP(), nullptr);
  EXPECT_EQ(engine.CreateServerUDP(), nullptr);
  // This client lives on the stack, so a delete call that really freed it would corrupt memory;
  // the checks after Unload go on using it.
  CNetworkClientHTTP client(nullptr);
  EXPECT_EQ(engine.DeleteClientHTTP(&client), RESULT_FAIL);
  EXPECT_EQ(engine.DeleteClientTCP(nullptr), RESULT_FAIL);
  EXPECT_EQ(engine.DeleteServerTCP(nullptr), RESULT_FAIL);
  EXPECT_EQ(engine.DeleteClientUDP(nullptr), RESULT_FAIL);
  EXPECT_EQ(engine.DeleteServerUDP(nullptr), RESULT_FAIL);
  EXPECT_EQ(engine.Unload(), 0);

  EXPECT_EQ(client.GetCallback(), nullptr);
  EXPECT_EQ(client.GetUserData(), nullptr);
  EXPECT_EQ(client.Load(), 0);
  EXPECT_EQ(client.SendRequest(u"http://127.0.0.1/"), RESULT_FAIL);
  EXPECT_EQ(client.Unload(), 0);
}

TEST_F(NetworkEngineTest, HttpClientKeepsItsCallbackAndUserData) {
  // Just the address of owner matters: it must come back unchanged as the user data.
  int owner = 0;
  CNetworkClientHTTP* client = engine_.CreateClientHTTP(&Ignore, &owner);
  ASSERT_NE(client, nullptr);
  EXPECT_NE(dynamic_cast<CNetworkClientHTTPOS*>(client), nullptr);
  EXPECT_EQ(client->GetCallback(), &Ignore);
  EXPECT_EQ(client->GetUserData(), &owner);
  EXPECT_EQ(engine_.HttpCount(), 1u);

  // A null callback is accepted, and the client is listed like any other, which takes the count
  // from 1 to 2.
  CNetworkClientHTTP* silent = engine_.CreateClientHTTP(nullptr, nullptr);
  ASSERT_NE(silent, nullptr);
  EXPECT_NE(silent, client);
  EXPECT_EQ(engine_.HttpCount(), 2u);
}

TEST_F(NetworkEngineTest, DeleteTakesOnlyWhatItsListHolds) {
  CNetworkClientHTTP* client = engine_.CreateClientHTTP(&Ignore, nullptr);
  CNetworkClientTCP* tcp = engine_.CreateClientTCP();
  ASSERT_NE(client, nullptr);
  ASSERT_NE(tcp, nullptr);
  // Null is refused with RESULT_FAIL, whereas a non-null pointer that the list does not hold gives
  // 0, as the calls below show. A result of 0 thus does not prove that something was deleted.
  EXPECT_EQ(engine_.DeleteClientHTTP(nullptr), RESULT_FAIL);
  EXPECT_EQ(engine_.DeleteServerUDP(nullptr), RESULT_FAIL);

  // An object of another kind's list is not touched.
  EXPECT_EQ(engine_.DeleteClientTCP(reinterpret_cast<CNetworkClientTCP*>(client)), 0);
  EXPECT_EQ(engine_.DeleteClientHTTP(reinterpret_cast<CNetworkClientHTTP*>(tcp)), 0);
  // Both mismatched deletes returned 0, yet the HTTP client and the TCP client are still listed.
  EXPECT_EQ(engine_.TotalCount(), 2u);
  EXPECT_EQ(client->GetCallback(), &Ignore);

  EXPECT_EQ(engine_.DeleteClientHTTP(client), 0);
  EXPECT_EQ(engine_.HttpCount(), 0u);
  // A second delete compares the address only: nothing happens.
  EXPECT_EQ(engine_.DeleteClientHTTP(client), 0);
  EXPECT_EQ(engine_.DeleteClientTCP(tcp), 0);
  EXPECT_EQ(engine_.TotalCount(), 0u);
}

TEST_F(NetworkEngineTest, UnloadDeletesEveryListedObjectAndTheEngineCarriesOn) {
  // Three HTTP clients plus one object in each of the other four lists make the total of 7
  // expected below.
  for (int i = 0; i < 3; ++i) ASSERT_NE(engine_.CreateClientHTTP(&Ignore, nullptr), nullptr);
  ASSERT_NE(engine_.CreateClientTCP(), nullptr);
  ASSERT_NE(engine_.CreateServerTCP(), nullptr);
  ASSERT_NE(engine_.CreateClientUDP(), nullptr);
  ASSERT_NE(engine_.CreateServerUDP(), nullptr);
  EXPECT_EQ(engine_.TotalCount(), 7u);
  EXPECT_EQ(engine_.Unload(), 0);
  EXPECT_EQ(engine_.TotalCount(), 0u);
  // Unloading again with empty lists must succeed too.
  EXPECT_EQ(engine_.Unload(), 0);

  // Unload empties the lists but leaves them usable, so a new client brings the count to 1 rather
  // than 4.
  ASSERT_NE(engine_.CreateClientHTTP(&Ignore, nullptr), nullptr);
  EXPECT_EQ(engine_.HttpCount(), 1u);
}

// Under the leak checker: objects still listed when the engine goes are deleted with it.
TEST(NetworkModuleTest, EngineDeletedWithoutUnloadFreesItsObjects) {
  auto world = std::make_unique<WorldData>();
  auto engine = std::make_unique<CNetworkEngineOS>(world.get());
  ASSERT_NE(engine->CreateClientHTTP(&Ignore, nullptr), nullptr);
  ASSERT_NE(engine->CreateServerUDP(), nullptr);
  // The engine is destroyed ahead of the world, so that the slot can still be read afterwards.
  engine.reset();
  EXPECT_EQ(world->moduleSlots[MODULE_NETWORK], nullptr);
}

}  // namespace
