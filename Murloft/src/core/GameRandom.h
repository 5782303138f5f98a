// The game's random numbers, all drawn from the world's one generator (CRandom) so that a seeded
// world replays the same game.
#pragma once

#include "EngineFwd.h"
#include "win32/Win32Types.h"

// A number in [0, 1): one output over 2^32. Kept in double so that the largest output stays below
// 1 (in f32 it would round up to 1 and reach the end of every range).
double RandomUnit(WorldData* worldData);

// A choice among n: floor(output x n / 2^32), 0 to n - 1 (0 when n is 0).
UINT RandomChoice(WorldData* worldData, UINT n);
