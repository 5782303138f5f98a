// A scripted list of the authored data: layer, parameter or tooltip ids that one action (unlock,
// lock, show, hide, ...) is applied to when its owner says so. The ten kinds (ParamActionLists.h)
// differ in the width of an element and in what Apply does with it; they share the list format:
// byte count, then count elements of the kind's width, little-endian.
#pragma once

#include <initializer_list>
#include <vector>

#include "CBaseObject.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

class CGameWorld;

// A list holds at most this many elements (its count is one byte).
constexpr size_t kMaxActionElements = 255;

class CParamActionListBase : public CBaseObject {
 public:
  explicit CParamActionListBase(WorldData* worldData);
  ~CParamActionListBase() override;
  CParamActionListBase(const CParamActionListBase&) = delete;
  CParamActionListBase& operator=(const CParamActionListBase&) = delete;

  // The action for every element in order; target is the index of the level that applies the
  // list (-1 none). An element that names a screen, layer or parameter that does not exist names
  // nothing and is skipped. 0, or 0x80000001 where the kind says so.
  virtual HRESULT Apply(INT target) = 0;
  // No elements.
  virtual void Clear();
  // The list format; 0, or 0x80000001 when a write fails.
  virtual HRESULT Save(CStream* stream);
  // The list format. A short list (or a count the bytes left cannot hold) is refused with
  // 0x80000001 and the elements stay as they were.
  virtual HRESULT Load(CStream* stream);

  // Bytes of one element: 1, 2 or 4.
  virtual UINT GetElementWidth() const = 0;
  BYTE GetCount() const { return BYTE(m_elements.size()); }
  // 0 outside the list.
  DWORD GetElement(UINT index) const { return index < m_elements.size() ? m_elements[index] : 0; }
  // The elements, each cut to the kind's width; at most kMaxActionElements are kept.
  void SetElements(const std::vector<DWORD>& elements);

 protected:
  // The game world of the list's world data, or null.
  CGameWorld* World() const;

  WorldData* m_pWorldData;
  std::vector<DWORD> m_elements;
};

// Each list that is there applied in order, with no target (-1): the start, reset and outcome sets
// of the levels.
void ApplyActionLists(std::initializer_list<CParamActionListBase*> lists);

// A list of a level's records deleted (when there is one) and its pointer nulled.
template <class List>
void DeleteActionList(List*& list) {
  delete list;
  list = nullptr;
}
