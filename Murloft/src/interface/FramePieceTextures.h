// The nine textures of an interface frame (CDialogFrame), named in a settings section by the
// DLG_..._TEXTURE_FILE_NAME keys, with "<stem>_up_left.png" ... "<stem>_bottom_right.png" as their
// defaults, and the frame's release with them.
#pragma once

#include "CDialogFrame.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

// Piece i into textures[i], in the frame's piece order, through the texture auto-loader of the
// source kind. 0, or 0x80000001 at the first texture that does not load (those before it stay).
HRESULT LoadFramePieceTextures(WorldData* worldData, DWORD sourceKind, DWORD flags, DWORD format,
                               const WCHAR* section, const WCHAR* stem,
                               C3DTexture* textures[kDialogFramePieces]);

// The frame released and deleted, then its textures deleted through the renderer; every pointer
// cleared.
void ReleaseFrameAndTextures(WorldData* worldData, CDialogFrame** frame,
                             C3DTexture* textures[kDialogFramePieces]);
