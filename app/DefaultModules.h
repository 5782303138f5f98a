// The modules this program contains, registered with the module registry at start.
#pragma once

#include "win32/Win32Types.h"

class CWorld;

// Registers, in this order, the Direct3D 8 renderer, the OpenGL renderer, the DirectSound audio
// engine and the network engine; 0, or 0x80000002 when a registration cannot be allocated.
HRESULT RegisterDefaultModules(CWorld* world);
