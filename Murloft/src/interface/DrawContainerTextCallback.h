// The one draw function of every text container and text particle of the game: the text is drawn
// with the world's main font.
#pragma once

#include "win32/Win32Types.h"

// The containers' text callback. data is the world, as the CWorld* that the world data holds;
// without a world or a main font nothing is drawn.
void DrawContainerTextCallback(const float* position, DWORD color, const float* scale, WORD drawFlags,
                               const WCHAR* text, void* data);
