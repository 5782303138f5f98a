// The module registry: the static tables of every renderer, audio and network implementation the
// engine knows, the registrations of those this program contains, and the choice of one per kind.
#pragma once

#include "win32/Win32Types.h"

struct WorldData;

enum ModuleKind { MODULE_3D = 0, MODULE_AUDIO = 1, MODULE_INPUT = 2, MODULE_NETWORK = 3, MODULE_KIND_COUNT = 4 };

struct ModuleDescriptor {
  DWORD index;  // compared on its low 16 bits
  const WCHAR* key;
  const WCHAR* displayName;
  DWORD version;  // 0x10000 = 1.0; 0 for the disabled rows
  DWORD flags;    // the kind's family bit in the high byte plus one bit for the row
};

class CBaseObject;
typedef CBaseObject* (*ModuleCreateFunction)(WorldData* worldData);
typedef void (*ModuleDestroyFunction)(CBaseObject* module);

struct ModuleRegistration {
  const ModuleDescriptor* descriptor;
  ModuleCreateFunction create;
  ModuleDestroyFunction destroy;
};

struct ResolutionDescriptor {
  WORD index;
  WORD width;
  WORD height;
  WORD zero;
  const WCHAR* displayName;
};

struct ColorDepthDescriptor {
  WORD index;
  WORD bits;
  const WCHAR* displayName;
};

struct PlatformDescriptor {
  const WCHAR* key;
  const WCHAR* displayName;
  DWORD value1;
  DWORD value2;
};

extern const ModuleDescriptor g_RendererDescriptors[11];
extern const ModuleDescriptor g_AudioDescriptors[6];
extern const ModuleDescriptor g_NetworkDescriptors[2];
extern const ResolutionDescriptor g_ResolutionDescriptors[22];
extern const ColorDepthDescriptor g_ColorDepthDescriptors[2];
extern const PlatformDescriptor g_PlatformDescriptors[15];

// The four Direct3D rows form one family, treated alike when the window loses activation.
constexpr DWORD kDirect3DFamilyFlags = 0x1000001 | 0x1000002 | 0x1000004 | 0x1000008;
bool IsDirect3DFamily(const ModuleDescriptor* descriptor);

// Appends a zeroed registration to the kind's null-terminated list; the caller fills it.
// Null for an unknown kind or when memory runs out.
ModuleRegistration* RegisterModule(int kind, WorldData* worldData);

// Selects, per kind, the first registration whose descriptor index matches; 0x80000001 when no
// renderer matches (the lists then stay). On success the lists are freed and the selections
// stay in the world data.
HRESULT ValidPlatform(WORD rendererIndex, WORD audioIndex, WORD inputIndex, WORD networkIndex,
                      WorldData* worldData);

// Frees every registration and the four lists, and clears the list pointers.
void FreeModuleLists(WorldData* worldData);

// The one destroy function of every module: deletes a non-null module.
void DestroyModuleInstance(CBaseObject* module);
