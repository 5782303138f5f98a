// An open pack file and the lookup that positions it at a named entry. The streams and settings
// readers reach the lookup only through the function pointer, so any pack format can stand behind.
#pragma once

#include <cstdio>

#include "win32/Win32Types.h"

// Entry names (and wanted names) hold fewer than this many bytes.
constexpr DWORD kPackNameLimit = 260;

// Kept zeroed in the world data until the world opens the pack.
struct PackHandle {
  FILE* file;               // opened "rb"; null when the pack is missing
  DWORD directoryOffset;    // where the first entry starts
  WCHAR path[MAX_PATH];     // the pack's path
  DWORD entrySize;          // data size of the entry last found
  WCHAR entryName[MAX_PATH];  // the name asked for when the entry was last found
  DWORD indexKey;           // the lookup's directory index for this handle; 0 until the first lookup
};

// Positions pack->file at the first data byte of the named entry and sets entrySize and entryName;
// 0 when found, 0x80000001 otherwise.
typedef HRESULT (*PackLookupFunction)(const WCHAR* name, PackHandle* pack);
