// Drawing objects: the stock objects and the deletion of objects made by the drawing layers.
#pragma once

#include "Win32Types.h"

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define DEFAULT_PALETTE 15

// Stock objects stand for themselves; nothing draws with them.
HGDIOBJ GetStockObject(int index);
// Deletes an object made by CreatePalette and its kin; stock objects are left alone. FALSE for an
// unknown handle.
BOOL DeleteObject(HGDIOBJ object);
