/*
 * Holds the fixed tables of modules and display choices and picks one registered module per kind.
 * RegisterModule appends blank entries to the null-terminated lists in the world data, and the
 * caller fills them in. ValidPlatform then copies the matching entries into selectedModules and
 * frees the lists. Registrations must therefore be complete before it succeeds, as the lists are
 * gone afterwards.
 */
#include "ModuleRegistry.h"

#include "CBaseObject.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldData.h"

// Each index equals the row's position, but the flag bits follow another order: row 0 has 0x4 and
// row 2 has 0x1.
const ModuleDescriptor g_RendererDescriptors[11] = {
    {0, u"DX10", u"DirectX 10.0", 0x10000, 0x1000004},
    {1, u"DX9", u"DirectX 9.0", 0x10000, 0x1000002},
    {2, u"DX81", u"DirectX 8.1", 0x10000, 0x1000001},
    {3, u"DXM", u"DirectX Mobile", 0x10000, 0x1000008},
    {4, u"GL", u"OpenGL 1.2", 0x10000, 0x1000010},
    {5, u"GLES", u"OpenGLES 1.1", 0x10000, 0x1000020},
    {6, u"Ov3D", u"Orvane3D Ov3D", 0x10000, 0x1000040},
    {7, u"PSGL", u"PS OpenGLES", 0x10000, 0x1000080},
    {8, u"PSPGU", u"PSP GU", 0x10000, 0x1000100},
    {9, u"FLASH", u"FlashManaged", 0x10000, 0x1000200},
    {10, u"FLASH3D", u"FlashStage3D", 0x10000, 0x1000400},
};

// Rows after the disabled one add a single bit to 0x2000000, from 0x10000 for row 1 up to 0x100000
// for row 5.
const ModuleDescriptor g_AudioDescriptors[6] = {
    {0, u"", u"-Disabled-", 0, 0x2000000},
    {1, u"OS", u"Default OS Audio", 0x10000, 0x2010000},
    {2, u"DX81", u"DirectX Audio 8.1", 0x10000, 0x2020000},
    {3, u"AL", u"OpenAL 1.1", 0x10000, 0x2040000},
    {4, u"SLES", u"OpenSLES 1.0.1", 0x10000, 0x2080000},
    {5, u"FMOD4", u"FMOD 4.38.07", 0x10000, 0x2100000},
};

const ModuleDescriptor g_NetworkDescriptors[2] = {
    {0, u"", u"-Disabled-", 0, 0x8000000},
    {1, u"OS", u"Default OS Network", 0x10000, 0x18000000},
};

// Sorted by width and then height, with index equal to position, so a row inserted in the middle
// renumbers those after it.
const ResolutionDescriptor g_ResolutionDescriptors[22] = {
    {0, 200, 200, 0, u"200 x 200"},     {1, 320, 200, 0, u"320 x 200"},
    {2, 320, 240, 0, u"320 x 240"},     {3, 320, 480, 0, u"320 x 480"},
    {4, 480, 272, 0, u"480 x 272"},     {5, 480, 320, 0, u"480 x 320"},
    {6, 480, 360, 0, u"480 x 360"},     {7, 512, 512, 0, u"512 x 512"},
    {8, 640, 360, 0, u"640 x 360"},     {9, 640, 480, 0, u"640 x 480"},
    {10, 760, 570, 0, u"760 x 570"},    {11, 800, 480, 0, u"800 x 480"},
    {12, 800, 600, 0, u"800 x 600"},    {13, 845, 480, 0, u"845 x 480"},
    {14, 960, 640, 0, u"960 x 640"},    {15, 1024, 600, 0, u"1024 x 600"},
    {16, 1024, 768, 0, u"1024 x 768"},  {17, 1280, 1024, 0, u"1280 x 1024"},
    {18, 1440, 900, 0, u"1440 x 900"},  {19, 1600, 1200, 0, u"1600 x 1200"},
    {20, 1920, 1080, 0, u"1920 x 1080"}, {21, 2048, 1536, 0, u"2048 x 1536"},
};

const ColorDepthDescriptor g_ColorDepthDescriptors[2] = {
    {0, 16, u"16 bits"},
    {1, 32, u"32 bits"},
};

// These rows have no index field; the key tells them apart.
const PlatformDescriptor g_PlatformDescriptors[15] = {
    {u"WIN32", u"Win32", 0, 0},
    {u"MACOS", u"MacOS", 0, 0},
    {u"LINUX", u"Linux", 0, 0},
    {u"IPHONE", u"iPhone", 0, 0},
    {u"IPAD", u"iPad", 0, 0},
    {u"IOS", u"iOS", 0, 0},
    {u"ANDROID", u"Android", 0, 0},
    {u"FLASHMANAGED", u"FlashManaged", 0, 0},
    {u"FLASHSTAGE3D", u"FlashStage3D", 0, 0},
    {u"XBOX360", u"Xbox360", 0, 0},
    {u"PS3", u"PS3", 0, 0},
    {u"WII", u"Wii", 0, 0},
    {u"WINCE", u"WinCE", 0, 0},
    {u"S60", u"S60", 0, 0},
    {u"PSP", u"PSP", 0, 0},
};

bool IsDirect3DFamily(const ModuleDescriptor* descriptor) {
  if (!descriptor) return false;
  DWORD f = descriptor->flags;
  // Compares whole values because the bit 0x1000000 is common to all renderer rows: masking
  // OpenGL's 0x1000010 with kDirect3DFamilyFlags would still give 0x1000000.
  return f == 0x1000001 || f == 0x1000002 || f == 0x1000004 || f == 0x1000008;
}

ModuleRegistration* RegisterModule(int kind, WorldData* worldData) {
  if (!worldData || kind < 0 || kind >= MODULE_KIND_COUNT) return nullptr;
  // A reference to the stored pointer, so assigning it below updates the world data.
  ModuleRegistration**& list = worldData->registrationLists[kind];
  size_t count = 0;
  if (list)
    while (list[count]) ++count;

  auto* registration = static_cast<ModuleRegistration*>(ENGINE_CALLOC(1, sizeof(ModuleRegistration)));
  if (!registration) return nullptr;
  // Room for the old entries, the new one and the terminator: with 2 registered, 4 pointers are
  // requested, slot 2 takes the entry and slot 3 the null.
  auto* grown = static_cast<ModuleRegistration**>(ENGINE_REALLOC(list, (count + 2) * sizeof(ModuleRegistration*)));
  // The list pointer is replaced only after success, so here it keeps its old value and just the
  // new entry is freed.
  if (!grown) {
    ENGINE_FREE(registration);
    return nullptr;
  }
  grown[count] = registration;
  grown[count + 1] = nullptr;
  list = grown;
  return registration;
}

namespace {

void SelectFirst(WorldData* worldData, int kind, WORD index) {
  ModuleRegistration** list = worldData->registrationLists[kind];
  if (!list) return;
  for (size_t i = 0; list[i]; ++i) {
    const ModuleDescriptor* d = list[i]->descriptor;
    // An entry whose descriptor was not filled in is skipped.
    if (d && WORD(d->index & 0xFFFF) == index) {
      // Copied by value, so the selection outlives the list. Without a match the earlier selection
      // stays.
      worldData->selectedModules[kind] = *list[i];
      return;
    }
  }
}

}  // namespace

HRESULT ValidPlatform(WORD rendererIndex, WORD audioIndex, WORD inputIndex, WORD networkIndex,
                      WorldData* worldData) {
  if (!worldData) return RESULT_FAIL;
  SelectFirst(worldData, MODULE_AUDIO, audioIndex);
  SelectFirst(worldData, MODULE_INPUT, inputIndex);
  SelectFirst(worldData, MODULE_NETWORK, networkIndex);
  SelectFirst(worldData, MODULE_3D, rendererIndex);
  // Only the renderer is required; audio, input and network may go unmatched.
  if (!worldData->selectedModules[MODULE_3D].descriptor) return RESULT_FAIL;
  FreeModuleLists(worldData);
  return RESULT_OK;
}

void FreeModuleLists(WorldData* worldData) {
  if (!worldData) return;
  for (int kind = 0; kind < MODULE_KIND_COUNT; ++kind) {
    ModuleRegistration**& list = worldData->registrationLists[kind];
    if (!list) continue;
    // Frees the entries but not the descriptors they point to, and must precede freeing the array
    // that holds them.
    for (size_t i = 0; list[i]; ++i) ENGINE_FREE(list[i]);
    ENGINE_FREE(list);
    list = nullptr;
  }
}

// Deleting null does nothing, and the virtual destructor of CBaseObject runs the derived one.
void DestroyModuleInstance(CBaseObject* module) { delete module; }
