// Scripted lists of layer, parameter or tooltip ids that change screens when their owner applies
// them. Declared here with what the tooltip screens need: the list format is read and written
// here; what Apply does belongs to the level screens' work and nothing happens until it lands.
#pragma once

#include "win32/Win32Types.h"

class CStream;
struct WorldData;

class CParamActionListBase {
 public:
  // elementWidth: 1, 2 or 4 bytes per element in the list format.
  CParamActionListBase(WorldData* worldData, BYTE elementWidth);
  virtual ~CParamActionListBase();
  CParamActionListBase(const CParamActionListBase&) = delete;
  CParamActionListBase& operator=(const CParamActionListBase&) = delete;

  // The list's action for every element in order; target is the applying level, -1 none. 0.
  virtual HRESULT Apply(INT target);
  // No elements.
  virtual void Clear();
  // The list format: byte count, then the elements little-endian. 0, or 0x80000001 when a write
  // fails.
  virtual HRESULT Save(CStream* stream);
  // The list format; a short read, or a count the stream cannot hold, fails with 0x80000001 and
  // leaves the list as it was.
  virtual HRESULT Load(CStream* stream);

  BYTE GetCount() const { return m_count; }
  BYTE GetElementWidth() const { return m_elementWidth; }
  // Element i, 0 outside the list.
  DWORD GetElement(BYTE index) const { return index < m_count ? m_pElements[index] : 0; }

 protected:
  WorldData* m_pWorldData;
  DWORD* m_pElements = nullptr;
  BYTE m_count = 0;
  BYTE m_elementWidth;
};

// The kinds the tooltip screens hold; elements of two bytes each.
class ParamActionList_UnlockObjects : public CParamActionListBase {
 public:
  explicit ParamActionList_UnlockObjects(WorldData* worldData) : CParamActionListBase(worldData, 2) {}
};
class ParamActionList_LockObjects : public CParamActionListBase {
 public:
  explicit ParamActionList_LockObjects(WorldData* worldData) : CParamActionListBase(worldData, 2) {}
};
class ParamActionList_HideObjects : public CParamActionListBase {
 public:
  explicit ParamActionList_HideObjects(WorldData* worldData) : CParamActionListBase(worldData, 2) {}
};
class ParamActionList_ShowObjects : public CParamActionListBase {
 public:
  explicit ParamActionList_ShowObjects(WorldData* worldData) : CParamActionListBase(worldData, 2) {}
};
class ParamActionList_UnlockParams : public CParamActionListBase {
 public:
  explicit ParamActionList_UnlockParams(WorldData* worldData) : CParamActionListBase(worldData, 2) {}
};
