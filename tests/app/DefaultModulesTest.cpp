#include <gtest/gtest.h>

#include "CWorld.h"
#include "DefaultModules.h"
#include "ModuleRegistry.h"
#include "OrvaneResult.h"
#include "WorldData.h"

// Every module of the program that is registered can be created and destroyed, and sits under the
// descriptor row the entry point asks for.
TEST(DefaultModules, RegistersUsableRowsOnly) {
  CWorld world;
  WorldData* wd = world.GetWorldData();
  ASSERT_EQ(RegisterDefaultModules(&world), RESULT_OK);
  const ModuleDescriptor* allowed[MODULE_KIND_COUNT][2] = {
      {&g_RendererDescriptors[2], &g_RendererDescriptors[4]},
      {&g_AudioDescriptors[2], nullptr},
      {nullptr, nullptr},
      {&g_NetworkDescriptors[1], nullptr},
  };
  for (int kind = 0; kind < MODULE_KIND_COUNT; ++kind) {
    ModuleRegistration** list = wd->registrationLists[kind];
    for (size_t i = 0; list && list[i]; ++i) {
      EXPECT_NE(list[i]->create, nullptr);
      EXPECT_EQ(list[i]->destroy, &DestroyModuleInstance);
      EXPECT_TRUE(list[i]->descriptor == allowed[kind][0] || list[i]->descriptor == allowed[kind][1]);
    }
  }
  FreeModuleLists(wd);
  EXPECT_EQ(RegisterDefaultModules(nullptr), RESULT_FAIL);
}
