#include "DefaultModules.h"

#include "C3DEngineDX81.h"
#include "C3DEngineGL.h"
#include "CAudioEngineDX81.h"
#include "CNetworkEngineOS.h"
#include "CWorld.h"
#include "ModuleRegistry.h"
#include "OrvaneResult.h"

namespace {

struct DefaultModule {
  int kind;
  const ModuleDescriptor* descriptor;
  ModuleCreateFunction create;
};

// One row per module class, each with its CreateModuleInstance. A module whose class is not part of
// the build yet has no create function and is left out of the registry, so that ValidPlatform
// reports a missing renderer instead of the world creating nothing.
const DefaultModule kDefaultModules[] = {
    {MODULE_3D, &g_RendererDescriptors[2], C3DEngineDX81::CreateModuleInstance},
    {MODULE_3D, &g_RendererDescriptors[4], C3DEngineGL::CreateModuleInstance},
    {MODULE_AUDIO, &g_AudioDescriptors[2], CAudioEngineDX81::CreateModuleInstance},
    {MODULE_NETWORK, &g_NetworkDescriptors[1], CNetworkEngineOS::CreateModuleInstance},
};

}  // namespace

HRESULT RegisterDefaultModules(CWorld* world) {
  if (!world || !world->GetWorldData()) return RESULT_FAIL;
  for (const DefaultModule& m : kDefaultModules) {
    if (!m.create) continue;
    ModuleRegistration* r = RegisterModule(m.kind, world->GetWorldData());
    if (!r) return RESULT_OUT_OF_MEMORY;
    r->descriptor = m.descriptor;
    r->create = m.create;
    r->destroy = DestroyModuleInstance;
  }
  return RESULT_OK;
}
