/*
 * Runs the network module inside a whole world. SetUp registers the renderer and network modules,
 * ValidPlatform picks which of them to use, and Load then creates the chosen ones, so the calls
 * must come in that order. Unload has to destroy the engine and clear its slot.
 */
#include <gtest/gtest.h>

#include "CNetworkEngineOS.h"
#include "CWorld.h"
#include "ModuleRegistry.h"
#include "TestRenderer.h"
#include "WorldData.h"

namespace {

HRESULT Ignore(const char*, DWORD, void*) { return 0; }

// The world with the test renderer and the network module registered as the program registers it.
class WorldModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestRenderer::Register(data_);
    ModuleRegistration* network = RegisterModule(MODULE_NETWORK, data_);
    ASSERT_NE(network, nullptr);
    // Descriptor 1 belongs with the network index 1 that the first test passes to ValidPlatform.
    network->descriptor = &g_NetworkDescriptors[1];
    network->create = &CNetworkEngineOS::CreateModuleInstance;
    network->destroy = &DestroyModuleInstance;
  }
  void TearDown() override {
    // A test may have unloaded the world already, so Unload has to bear a second call.
    world_->Unload();
    delete world_;
  }
  HRESULT Load() { return world_->Load(nullptr, 1024, 768, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF); }

  CWorld* world_ = new CWorld();
  // Declared after world_ because its initialiser calls through that pointer; the world owns the
  // data.
  WorldData* data_ = world_->GetWorldData();
};

TEST_F(WorldModuleTest, WorldCreatesLoadsAndDestroysTheNetworkModule) {
  ASSERT_EQ(ValidPlatform(2, 0, 0, 1, data_), 0);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(data_->errorText[0], 0);
  CNetworkEngine* engine = dynamic_cast<CNetworkEngine*>(world_->GetNetworkEngine());
  ASSERT_NE(engine, nullptr);
  EXPECT_NE(data_->moduleSlots[MODULE_NETWORK], nullptr);
  // Left listed on purpose: the world's Unload must give it back (the leak checker watches).
  ASSERT_NE(engine->CreateClientHTTP(&Ignore, nullptr), nullptr);

  EXPECT_EQ(world_->Unload(), 0);
  EXPECT_EQ(world_->GetNetworkEngine(), nullptr);
  EXPECT_EQ(data_->moduleSlots[MODULE_NETWORK], nullptr);
}

TEST_F(WorldModuleTest, DisabledNetworkIndexRunsWithoutTheModule) {
  // The fourth argument is 0 here, so Load must succeed and leave the module uncreated although it
  // is registered.
  ASSERT_EQ(ValidPlatform(2, 0, 0, 0, data_), 0);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(world_->GetNetworkEngine(), nullptr);
  EXPECT_EQ(data_->moduleSlots[MODULE_NETWORK], nullptr);
}

}  // namespace
