// The construction file that lists the game's levels and tooltips by their layer type codes, with
// the data build number and the picture-sheet cells of the more pages, and the tutorial file of
// 50 string indices. Both are read after their raw file header.
#pragma once

#include <vector>

#include "EngineFwd.h"
#include "GameState.h"
#include "win32/Win32Types.h"

struct ConstructionFile {
  DWORD buildNumber = 0;
  DWORD firstLevel = 0;
  std::vector<DWORD> levelCodes;
  std::vector<DWORD> tooltipCodes;
  BYTE bytes[2] = {1, 1};
  DWORD moreBonusCell[2] = {0, 0};  // width, height
  DWORD moreGamesCell[2] = {0, 0};
};

// 0, or 0x80000001 on a short read or a count that the bytes left cannot hold (nothing is then
// allocated for it).
HRESULT ReadConstructionFile(CStream* stream, ConstructionFile* file);
// As ReadConstructionFile reads it.
bool WriteConstructionFile(CStream* stream, const ConstructionFile& file);

// The 50 values into table, only when all could be read: 0 or 0x80000001.
HRESULT ReadTutorialFile(CStream* stream, DWORD table[kTutorialTableSize]);
bool WriteTutorialFile(CStream* stream, const DWORD table[kTutorialTableSize]);
