// The engine's random numbers: MT19937, with its whole state kept in the world data so that every
// object draws from the one sequence.
#pragma once

#include "win32/Win32Types.h"

struct WorldData;

class CRandom {
 public:
  // A seed of 0 takes a seed from the clock (MakeTickSeed).
  static void Seed(WorldData* worldData, DWORD seed);
  static DWORD Next(WorldData* worldData);
};

// A seed from the tick count, in 0 to 32767.
DWORD MakeTickSeed();
