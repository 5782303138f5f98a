// One frame of the program: the frame timer and the world's Update, then the scene between the
// renderer's BeginScene and EndScene, then the end of the frame's input edges.
#pragma once

#include "win32/Win32Types.h"

class CWorld;

// The world data's minimised and focus flags, from the window, just before a frame.
void NoteWindowState(CWorld* world, HWND window);

// 0, or 0x80000001 when the world's Update failed (or there is no world). A minimised world only
// advances its timer.
HRESULT RunFrame(CWorld* world);
// The frame timer, then the world's Update; 0 or 0x80000001.
HRESULT UpdateFrame(CWorld* world);
// The renderer's BeginScene and, when it did not fail, the world's Render; 0 or 0x80000001.
HRESULT RenderFrame(CWorld* world);
// The renderer's EndScene; 0 or 0x80000001.
HRESULT PresentFrame(CWorld* world);
