// A tooltip panel over level play: a small layered screen whose layers show the parts the player
// collects in the scenes. Only what the level screens and the scripted actions call is here so
// far, with neutral answers; the panels' own rules come with their kinds.
#pragma once

#include "ScreenLayeredBase.h"
#include "win32/Win32Types.h"

class ScreenLayeredTooltipBase : public ScreenLayeredBase {
 public:
  // Type 0x2000, unlocked, not completed.
  ScreenLayeredTooltipBase(WorldData* worldData, WORD screenIndex);
  ~ScreenLayeredTooltipBase() override;

  // Only a kind can read a tooltip file: 0x80000001.
  HRESULT AllocateParamRecords() override;
  // None.
  ParamRecord* GetParamRecord(DWORD index) override;

  // Shows or hides the panel's layer of the part of that level (fading when fade is set); the
  // item's layer, or -1 when the panel holds no item for the part.
  virtual INT TogglePart(INT level, INT part, bool fade);
  // Once the collection is complete, its actions run and completed is set; true when it fired.
  virtual bool CheckCompletion();

  BYTE IsLocked() const { return m_locked; }
  BYTE IsCompleted() const { return m_completed; }

 protected:
  BYTE m_locked = 0;
  BYTE m_completed = 0;
};
