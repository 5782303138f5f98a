// The auto-loaders: every texture, mesh texture and font of the game is loaded through one of these
// functions, which pick the loader by source kind (1 a block stored in the program, 2 the main
// pack, 4 a plain file under the data folder) and report a missing file in the log and in the
// world's error text ("Missing file: %s"). Other kinds load nothing and answer 0 (null).
#pragma once

#include "SourceKinds.h"
#include "win32/Win32Types.h"

struct WorldData;
class C3DObject;
class C3DTexture;
class COrvaneFont;
class COrvaneFontEx;
class CParameters;

// The name is given directly; kind 4 prefixes the data path.
HRESULT AutoLoadTexture(DWORD kind, C3DTexture* texture, const WCHAR* name, WorldData* worldData);

// The "FromParam" members read the name from the reader (section, key, default); kind 4 reads it as
// a path under the data folder.
HRESULT AutoLoadTextureFromParam(DWORD kind, C3DTexture* texture, CParameters* reader, const WCHAR* section,
                                 const WCHAR* key, const WCHAR* defaultName, WorldData* worldData);
// The renderer finds or creates the texture; null on failure and for other kinds.
C3DTexture* AutoLoadTextureFromParamEx(DWORD kind, DWORD flags, DWORD format, CParameters* reader,
                                       const WCHAR* section, const WCHAR* key, const WCHAR* defaultName,
                                       WorldData* worldData);
// The texture of every group of the mesh, on the stage.
HRESULT AutoLoad3DObjectTextureFromParam(DWORD kind, C3DObject* mesh, DWORD flags, DWORD format, UINT stage,
                                         CParameters* reader, const WCHAR* section, const WCHAR* key,
                                         const WCHAR* defaultName, WorldData* worldData);
// One group's stage (group -1: every group).
HRESULT AutoLoad3DObjectOneTextureFromParam(DWORD kind, C3DObject* mesh, DWORD flags, DWORD format, INT group,
                                            UINT stage, CParameters* reader, const WCHAR* section,
                                            const WCHAR* key, const WCHAR* defaultName, WorldData* worldData);
HRESULT AutoLoadFontTTFFromParam(DWORD kind, COrvaneFont* font, DWORD characterSize, INT spaceSize,
                                 CParameters* reader, const WCHAR* section, const WCHAR* key,
                                 const WCHAR* defaultName, WorldData* worldData);
// The atlas texture and the glyph file, each named by its own key.
HRESULT AutoLoadFontGlyphFromParam(DWORD kind, COrvaneFont* font, CParameters* reader,
                                   const WCHAR* textureSection, const WCHAR* textureKey,
                                   const WCHAR* textureDefault, const WCHAR* glyphSection,
                                   const WCHAR* glyphKey, const WCHAR* glyphDefault, WorldData* worldData);
HRESULT AutoLoadFontCharsetFromParam(DWORD kind, COrvaneFontEx* font, CParameters* reader,
                                     const WCHAR* section, const WCHAR* key, const WCHAR* defaultName,
                                     WorldData* worldData);
