// The animated scene behind the main menu (index 0, intro) and behind the end of the story (index
// 1, outro). Only what the world's screen states call is here so far, with neutral answers; the
// scene itself comes with its own class body.
#pragma once

#include "C3DMath.h"
#include "OrvaneResult.h"
#include "ScreenLayeredBase.h"
#include "win32/Win32Types.h"

class CScreenLayeredMenu : public ScreenLayeredBase {
 public:
  CScreenLayeredMenu(WorldData* worldData, WORD menuIndex) : ScreenLayeredBase(worldData, menuIndex) {
    m_typeCode = kScreenTypeMenuScene;
  }
  ~CScreenLayeredMenu() override = default;

  HRESULT AllocateParamRecords() override { return RESULT_OK; }
  ParamRecord* GetParamRecord(DWORD) override { return nullptr; }

  // The transition's progress back to 0.
  virtual void ResetTransition() {}
  // One step of the slow (0.01 per tick) or fast (0.5 per tick) transition: 1 when it passed its
  // end (and started again), else 0.
  virtual INT AdvanceSlow() { return 1; }
  virtual INT AdvanceFast() { return 1; }
  virtual HRESULT RenderZoomIn() { return RESULT_OK; }
  virtual HRESULT RenderZoomOut() { return RESULT_OK; }
  virtual HRESULT RenderShifted() { return RESULT_OK; }
  // At the game state's view offset, the end-only and the main-page layers skipped when asked.
  virtual HRESULT RenderAtCamera(bool skipEndOnly, bool skipMainPage) {
    (void)skipEndOnly;
    (void)skipMainPage;
    return RESULT_OK;
  }
  // The view offset the shift phase moves to; the world writes it.
  void SetShiftTarget(const Vector3& target) { m_shiftTarget = target; }
  const Vector3& GetShiftTarget() const { return m_shiftTarget; }

 protected:
  Vector3 m_shiftTarget = {0.0f, 0.0f, 0.0f};
};
