/*
 * Produces MT19937 numbers from the state array and index in the world data. Seed fills the array
 * and Next serves tempered words from it, renewing the whole array after 624 draws; Seed must come
 * before Next.
 */
#include "CRandom.h"

#include "WorldData.h"
#include "win32/Win32.h"

namespace {

constexpr int kStateSize = 624;
constexpr int kShift = 397;
constexpr DWORD kMatrixA = 0x9908b0dfu;
constexpr DWORD kUpperMask = 0x80000000u;
constexpr DWORD kLowerMask = 0x7fffffffu;

// The run-time's small generator seeded by the tick count, drawn once: its outputs are 15 bits.
DWORD ClockRand(DWORD seed) {
  DWORD state = seed * 214013u + 2531011u;
  // For seed 0 this is 2531011 >> 16 = 38.
  return (state >> 16) & 0x7fffu;
}

void Twist(DWORD* mt) {
  for (int i = 0; i < kStateSize; ++i) {
    DWORD y = (mt[i] & kUpperMask) | (mt[(i + 1) % kStateSize] & kLowerMask);
    // From i = 227 on, the word 397 ahead wraps to entries already renewed in this pass, so the
    // order matters.
    mt[i] = mt[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
  }
}

}  // namespace

DWORD MakeTickSeed() { return ClockRand(GetTickCount()); }

void CRandom::Seed(WorldData* worldData, DWORD seed) {
  if (seed == 0) seed = MakeTickSeed();
  DWORD* mt = worldData->randomState;
  mt[0] = seed;
  for (int i = 1; i < kStateSize; ++i) mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + DWORD(i);
  // A full index makes the first Next twist before it reads.
  worldData->randomIndex = kStateSize;
}

DWORD CRandom::Next(WorldData* worldData) {
  DWORD* mt = worldData->randomState;
  if (worldData->randomIndex >= kStateSize) {
    Twist(mt);
    worldData->randomIndex = 0;
  }
  DWORD y = mt[worldData->randomIndex++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}
