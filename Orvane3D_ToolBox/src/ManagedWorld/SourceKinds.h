// The source kinds word: one 4-bit field per resource class telling where that class is read
// from, always one of a block stored in the program, the pack or a plain file under the data
// folder.
#pragma once

#include "win32/Win32Types.h"

// Field numbers of the word (field f holds bits 4f to 4f + 3).
constexpr int kSourceFieldTextures = 0;      // fonts' page textures and the texture auto-loaders
constexpr int kSourceFieldScreenModels = 1;  // screen models and their textures
constexpr int kSourceFieldThird = 2;
constexpr int kSourceFieldRawData = 3;  // raw data files, fonts, external parameters, string and sound lists
constexpr int kSourceFieldFifth = 4;

// Field values.
constexpr DWORD kSourceMemory = 1;  // a block stored in the program, found by the static lookup
constexpr DWORD kSourcePack = 2;
constexpr DWORD kSourceFile = 4;

constexpr DWORD SourceKindOf(DWORD sourceKinds, int field) { return (sourceKinds >> (4 * field)) & 0xF; }
