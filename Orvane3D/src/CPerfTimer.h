// A microsecond stopwatch for short measurements.
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

class CPerfTimer : public CBaseObject {
 public:
  CPerfTimer();
  ~CPerfTimer() override = default;

  void Start();
  // Microseconds since Start; 0 when the counter went backwards or is slower than 1 MHz.
  LONGLONG Elapsed();

 private:
  LONGLONG m_countsPerMicrosecond = 0;
  LONGLONG m_start = 0;
  LONGLONG m_last = 0;
};
