// The frame timer: once per frame it turns the time since the previous frame into the frame factor
// of the world data, in ticks of 1/30 s (1.0 = one thirtieth of a second).
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;

class CTimerFactor : public CBaseObject {
 public:
  explicit CTimerFactor(WorldData* worldData);
  ~CTimerFactor() override = default;

  // Reads the counter and its frequency; 0x80000001 when the platform has no such counter.
  HRESULT Start();
  // Writes the frame factor and, when the factor is not 0, the frames per second.
  HRESULT Tick();

 private:
  WorldData* m_pWorldData;
  LONGLONG m_frequency = 0;
  LONGLONG m_last = 0;
};
