/*
 * Scales the generator's 32-bit output to a fraction or a choice.
 */
#include "GameRandom.h"

#include "CRandom.h"

double RandomUnit(WorldData* worldData) { return double(CRandom::Next(worldData)) / 4294967296.0; }

UINT RandomChoice(WorldData* worldData, UINT n) {
  // Widened to 64 bits because output x n can pass 32 bits: output 0x80000000 with n = 6 gives 3.
  return UINT((unsigned long long)(CRandom::Next(worldData)) * n >> 32);
}
