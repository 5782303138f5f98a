// The interface of the world's services and of the game's components: load and unload, messages,
// resizing, and one update and one render per frame. Classes built on it append their own virtual
// operations after these seven.
#pragma once

#include "CBaseObject.h"
#include "WorldMessage.h"
#include "win32/Win32Types.h"

class CComponent : public CBaseObject {
 public:
  CComponent() = default;
  ~CComponent() override = default;

  virtual HRESULT Load() { return 0; }
  virtual HRESULT Unload() { return 0; }
  virtual HRESULT OnMessage(WorldMessage* /*message*/) { return 0; }
  virtual HRESULT Resize(WORD /*width*/, WORD /*height*/, bool /*apply*/) { return 0; }
  virtual void Update() {}
  virtual void Render() {}
};
