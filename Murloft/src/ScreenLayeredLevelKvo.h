// The find-the-objects scene (type 0x4001). Only what the world's camera, pointer handling and
// skip command read of it is here so far, with neutral answers; the scene comes with its own class
// body.
#pragma once

#include "OrvaneResult.h"
#include "ScreenLayeredLevelBase.h"
#include "win32/Win32Types.h"

class ScreenLayeredTooltipBase;

class ScreenLayeredLevelKvo : public ScreenLayeredLevelBase {
 public:
  ScreenLayeredLevelKvo(WorldData* worldData, WORD screenIndex)
      : ScreenLayeredLevelBase(worldData, screenIndex) {
    m_typeCode = kScreenTypeScene;
  }

  // sceneView: the scene has depth planes and the toolbar's switch.
  virtual BYTE GetSceneView() { return 0; }
  // sweepProgress: the depth sweep, 1.0 down to 0.0.
  virtual float GetSweepProgress() { return 0.0f; }
  virtual void SetSweepProgress(float) {}
  // activeInventory: the inventory tooltip the last click on a wanted part opened, or null.
  virtual ScreenLayeredTooltipBase* GetActiveInventory() { return nullptr; }
  // Of the current parameter's search mode (0 to 3): ghostsWanted, and its follow-up pair
  // {nextParam, nextLevel} as EndMode takes it (null outside the modes).
  virtual BYTE AreGhostsWanted(DWORD) { return 0; }
  virtual const INT* GetFollowUp(DWORD) { return nullptr; }
  // Of the current parameter: the dependents of a layer (low 16 bits a layer index) and the
  // layer's dependency counter (null outside the layers).
  virtual DWORD GetDependentCount(DWORD) { return 0; }
  virtual DWORD GetDependent(DWORD, DWORD) { return 0; }
  virtual WORD* GetDependencyCount(DWORD) { return nullptr; }
  // Ends the current search: restart enters the intro mode again, else the follow-up pair is
  // applied. 0.
  virtual HRESULT EndMode(BYTE, const INT*) { return RESULT_OK; }
};
