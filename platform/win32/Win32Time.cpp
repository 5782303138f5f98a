/*
 * Answers the platform's clock and sleep calls from POSIX clocks. The performance counter and the
 * tick count read the same monotonic clock, or an active fake clock from the test seam; sleeping
 * and the local time use the real system.
 */
#include "Win32Time.h"

#include <cerrno>
#include <ctime>

#include "Win32TestSeam.h"

namespace {

// Looked up on each call, so a test can switch the fake on or off between calls.
const Win32FakeClock* FakeClock() {
  const Win32FakeClock* fake = Win32GetTestSeam().clock;
  return fake && fake->active ? fake : nullptr;
}

}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  if (const Win32FakeClock* fake = FakeClock()) {
    if (fake->frequency == 0) return FALSE;
    count->QuadPart = fake->counter;
    return TRUE;
  }
  timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return FALSE;
  count->QuadPart = LONGLONG(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  if (const Win32FakeClock* fake = FakeClock()) {
    if (fake->frequency == 0) return FALSE;
    frequency->QuadPart = fake->frequency;
    return TRUE;
  }
  frequency->QuadPart = 1000000000LL;
  return TRUE;
}

DWORD GetTickCount() {
  // The fake clock's counter in milliseconds, so that a test also picks the clock's seeds.
  if (const Win32FakeClock* fake = FakeClock()) {
    // Multiplying first keeps fractions of a second: 1,500,000,000 counts at 1,000,000,000 per
    // second give 1500.
    return fake->frequency > 0 ? DWORD(ULONGLONG(fake->counter) * 1000ULL / ULONGLONG(fake->frequency)) : 0;
  }
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return DWORD(ULONGLONG(ts.tv_sec) * 1000ULL + ULONGLONG(ts.tv_nsec) / 1000000ULL);
}

void Sleep(DWORD milliseconds) {
  timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = long(milliseconds % 1000) * 1000000L;
  // A signal ends nanosleep early with the remaining time left in ts, so the loop sleeps only the
  // rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  *time = SYSTEMTIME{};
  timespec ts;
  // On failure the caller gets an all-zero time.
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return;
  std::tm local;
  time_t seconds = ts.tv_sec;
  if (!localtime_r(&seconds, &local)) return;
  time->wYear = WORD(local.tm_year + 1900);
  time->wMonth = WORD(local.tm_mon + 1);
  time->wDayOfWeek = WORD(local.tm_wday);
  time->wDay = WORD(local.tm_mday);
  time->wHour = WORD(local.tm_hour);
  time->wMinute = WORD(local.tm_min);
  time->wSecond = WORD(local.tm_sec);
  time->wMilliseconds = WORD(ts.tv_nsec / 1000000L);
}
