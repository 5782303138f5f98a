/*
 * Measures microseconds by dividing performance-counter differences by a whole number of counts
 * per microsecond, so 25 counts at 10 MHz give 2. Start must come before Elapsed.
 */
#include "CPerfTimer.h"

#include "win32/Win32.h"

CPerfTimer::CPerfTimer() {
  LARGE_INTEGER frequency;
  if (QueryPerformanceFrequency(&frequency)) m_countsPerMicrosecond = frequency.QuadPart / 1000000;
}

void CPerfTimer::Start() {
  LARGE_INTEGER now;
  if (QueryPerformanceCounter(&now)) m_start = now.QuadPart;
}

LONGLONG CPerfTimer::Elapsed() {
  LARGE_INTEGER now;
  if (QueryPerformanceCounter(&now)) m_last = now.QuadPart;
  if (m_countsPerMicrosecond <= 0) return 0;
  LONGLONG difference = m_last >= m_start ? m_last - m_start : 0;
  return difference / m_countsPerMicrosecond;
}
