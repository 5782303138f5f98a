// A paged grid of picture items over the main menu: the base of the more-games and more-bonus
// pages. Only what the world's screen states call is here so far, with neutral answers; the pages
// themselves come with their own class bodies.
#pragma once

#include "CComponent.h"
#include "OrvaneResult.h"
#include "win32/Win32Types.h"

struct WorldData;

class CMoreBase : public CComponent {
 public:
  explicit CMoreBase(WorldData* worldData) : m_pWorldData(worldData) {}
  ~CMoreBase() override = default;
  CMoreBase(const CMoreBase&) = delete;
  CMoreBase& operator=(const CMoreBase&) = delete;

  // The page in that language with the height the dialog's navigation band leaves. 0 or
  // 0x80000001.
  using CComponent::Load;
  virtual HRESULT Load(INT language, float height) {
    (void)language;
    (void)height;
    return RESULT_FAIL;
  }

 protected:
  WorldData* m_pWorldData;
};
