/*
 * Turns the counter difference between two Tick calls into the frame factor. Start must run first
 * to set the reference reading and the frequency; without a frequency the factor is 0.
 */
#include "CTimerFactor.h"

#include "OrvaneResult.h"
#include "WorldData.h"
#include "win32/Win32.h"

CTimerFactor::CTimerFactor(WorldData* worldData) : m_pWorldData(worldData) {}

HRESULT CTimerFactor::Start() {
  LARGE_INTEGER now, frequency;
  if (!QueryPerformanceCounter(&now) || !QueryPerformanceFrequency(&frequency)) return RESULT_FAIL;
  m_last = now.QuadPart;
  m_frequency = frequency.QuadPart;
  return RESULT_OK;
}

HRESULT CTimerFactor::Tick() {
  LARGE_INTEGER now;
  if (!QueryPerformanceCounter(&now)) now.QuadPart = m_last;
  // A counter that went backwards measures no time at all rather than its raw reading.
  LONGLONG elapsed = now.QuadPart >= m_last ? now.QuadPart - m_last : 0;
  // At 10 MHz, 166667 counts give a factor of about 0.5, and so about 60 frames per second.
  double factor = m_frequency > 0 ? double(elapsed) / (double(m_frequency) * (1.0 / 30.0)) : 0.0;
  m_pWorldData->frameFactor = factor;
  if (factor != 0.0) m_pWorldData->framesPerSecond = 30.0 / factor;
  m_last = now.QuadPart;
  return RESULT_OK;
}
