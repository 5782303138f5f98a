// What the world knows of every module it creates through the registry (renderer, audio, input,
// network): each opens its device on the window in Load and gives everything back in Unload. The
// module interfaces continue their own operations after these two.
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct HWND__;

class CEngineModule : public CBaseObject {
 public:
  CEngineModule() = default;
  ~CEngineModule() override = default;

  virtual HRESULT Load(HWND__* /*window*/) { return 0; }
  virtual HRESULT Unload() { return 0; }
};
