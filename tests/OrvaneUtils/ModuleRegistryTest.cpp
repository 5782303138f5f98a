/*
 * Registers modules in a zeroed WorldData and checks how ValidPlatform turns the requested indices
 * into selections. Registrations wait in one list per kind; a successful call copies the first
 * match of each kind into selectedModules and frees the lists, while a missing renderer makes it
 * fail and leaves them for FreeModuleLists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "CBaseObject.h"
#include "ModuleRegistry.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

// Counts its own destruction in an integer owned by the test, which outlives the object.
struct Tracker : CBaseObject {
  explicit Tracker(int* deaths) : deaths_(deaths) {}
  ~Tracker() override { ++*deaths_; }
  int* deaths_;
};

// Serves as a recognisable address for the create field.
CBaseObject* CreateNothing(WorldData*) { return nullptr; }

std::unique_ptr<WorldData> NewWorldData() {
  auto wd = std::make_unique<WorldData>();
  // Null list heads and empty selections are the state registration starts from.
  std::memset(wd.get(), 0, sizeof(WorldData));
  return wd;
}

// Adds one row of the given kind and returns it, so a test can alter it afterwards. The descriptor
// is held by address, which lets tests compare pointers.
ModuleRegistration* Add(WorldData* wd, int kind, const ModuleDescriptor* d) {
  ModuleRegistration* r = RegisterModule(kind, wd);
  // EXPECT is used because ASSERT cannot return from a function with a result; the next line
  // handles the null.
  EXPECT_NE(r, nullptr);
  if (!r) return nullptr;
  EXPECT_EQ(r->descriptor, nullptr);  // zeroed
  r->descriptor = d;
  r->create = CreateNothing;
  r->destroy = DestroyModuleInstance;
  return r;
}

}  // namespace

TEST(ModuleRegistry, TablesHoldTheRowsTheDefaultsComeFrom) {
  EXPECT_EQ(g_RendererDescriptors[2].flags, 0x1000001u);
  EXPECT_EQ(std::u16string(g_RendererDescriptors[4].key), u"GL");
  EXPECT_EQ(g_ResolutionDescriptors[16].width, 1024);
  EXPECT_EQ(g_ResolutionDescriptors[16].height, 768);
  EXPECT_EQ(std::u16string(g_ResolutionDescriptors[21].displayName), u"2048 x 1536");
  EXPECT_EQ(g_ColorDepthDescriptors[1].bits, 32);
  EXPECT_EQ(std::u16string(g_PlatformDescriptors[0].key), u"WIN32");
  EXPECT_EQ(std::u16string(g_PlatformDescriptors[0].displayName), u"Win32");
  EXPECT_EQ(g_NetworkDescriptors[1].flags, 0x18000000u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsDirect3DFamily(&g_RendererDescriptors[i]));
  EXPECT_FALSE(IsDirect3DFamily(&g_RendererDescriptors[4]));
}

TEST(ModuleRegistry, FirstRegisteredMatchWinsAndListsAreFreed) {
  auto wd = NewWorldData();
  ModuleRegistration* first = Add(wd.get(), MODULE_3D, &g_RendererDescriptors[2]);
  Add(wd.get(), MODULE_3D, &g_RendererDescriptors[4]);
  ModuleRegistration* second = Add(wd.get(), MODULE_3D, &g_RendererDescriptors[2]);
  second->create = nullptr;  // tells the two rows apart
  Add(wd.get(), MODULE_AUDIO, &g_AudioDescriptors[2]);
  Add(wd.get(), MODULE_NETWORK, &g_NetworkDescriptors[1]);
  ASSERT_EQ(first->create, CreateNothing);

  // The indices are renderer, audio, input and network in that order. No input module was
  // registered, so that slot stays null and the call still succeeds.
  EXPECT_EQ(ValidPlatform(2, 2, 0, 1, wd.get()), RESULT_OK);
  EXPECT_EQ(wd->selectedModules[MODULE_3D].descriptor, &g_RendererDescriptors[2]);
  EXPECT_EQ(wd->selectedModules[MODULE_3D].create, CreateNothing);
  EXPECT_EQ(wd->selectedModules[MODULE_AUDIO].descriptor, &g_AudioDescriptors[2]);
  EXPECT_EQ(wd->selectedModules[MODULE_INPUT].descriptor, nullptr);
  EXPECT_EQ(wd->selectedModules[MODULE_NETWORK].descriptor, &g_NetworkDescriptors[1]);
  for (auto* list : wd->registrationLists) EXPECT_EQ(list, nullptr);

  // A second call finds no lists, changes nothing and still succeeds on the renderer chosen before.
  EXPECT_EQ(ValidPlatform(4, 0, 0, 0, wd.get()), RESULT_OK);
  EXPECT_EQ(wd->selectedModules[MODULE_3D].descriptor, &g_RendererDescriptors[2]);
}

TEST(ModuleRegistry, MissingRendererFailsAndKeepsTheLists) {
  auto wd = NewWorldData();
  Add(wd.get(), MODULE_3D, &g_RendererDescriptors[4]);
  Add(wd.get(), MODULE_AUDIO, &g_AudioDescriptors[2]);
  // Renderer 2 is requested and only row 4 is registered.
  EXPECT_EQ(ValidPlatform(2, 0, 0, 0, wd.get()), RESULT_FAIL);
  EXPECT_NE(wd->registrationLists[MODULE_3D], nullptr);
  // Audio index 0 ("-Disabled-") selects nothing.
  EXPECT_EQ(wd->selectedModules[MODULE_AUDIO].descriptor, nullptr);
  FreeModuleLists(wd.get());
  // The second call meets null list heads and must do nothing.
  FreeModuleLists(wd.get());
  for (auto* list : wd->registrationLists) EXPECT_EQ(list, nullptr);
}

TEST(ModuleRegistry, IndexIsComparedOnSixteenBits) {
  auto wd = NewWorldData();
  // The low sixteen bits of 0x10002 are 2, so a request for 2 matches although the full values
  // differ.
  static const ModuleDescriptor wide = {0x10002, u"X", u"X", 0x10000, 0x1000001};
  Add(wd.get(), MODULE_3D, &wide);
  EXPECT_EQ(ValidPlatform(2, 0, 0, 0, wd.get()), RESULT_OK);
  EXPECT_EQ(wd->selectedModules[MODULE_3D].descriptor, &wide);
}

TEST(ModuleRegistry, RefusesUnknownKindsAndDestroysModules) {
  auto wd = NewWorldData();
  // Kinds outside the known range answer null instead of reaching past the lists.
  EXPECT_EQ(RegisterModule(4, wd.get()), nullptr);
  EXPECT_EQ(RegisterModule(-1, wd.get()), nullptr);
  int deaths = 0;
  DestroyModuleInstance(new Tracker(&deaths));
  // Null is accepted and the count stays at 1.
  DestroyModuleInstance(nullptr);
  EXPECT_EQ(deaths, 1);
}
