// Logical palettes. The screens of this system have no palette (every mode is RGB), so palettes
// are kept and selected but change nothing on the screen.
#pragma once

#include "WglContext.h"
#include "win32/Win32Types.h"

struct HPALETTE__;
typedef HPALETTE__* HPALETTE;

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// The screen has no system palette: count entries are cleared and 0 is returned.
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
// A palette of palette->palNumEntries entries (version 0x300); delete it with DeleteObject.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// Copies entries out; with null entries, returns how many the palette has.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// Returns the palette selected before (the stock DEFAULT_PALETTE at first), null on failure.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
// Nothing is mapped to a system palette: 0.
UINT RealizePalette(HDC dc);
