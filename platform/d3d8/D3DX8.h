// The D3DX 8 utility calls the engine uses: texture creation, surface copies with scaling and
// format conversion, and pixel-shader assembly.
#pragma once

#include "D3D8.h"

struct ID3DXBuffer : ID3D8Unknown {
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DX_FILTER_MIRROR_U = 0x00010000;
constexpr DWORD D3DX_FILTER_MIRROR_V = 0x00020000;
constexpr DWORD D3DX_FILTER_MIRROR_W = 0x00040000;
constexpr DWORD D3DX_FILTER_MIRROR = 0x00070000;
constexpr DWORD D3DX_FILTER_DITHER = 0x00080000;

constexpr HRESULT D3DXERR_INVALIDDATA = HRESULT(0x88760B59);

// A buffer of size bytes, zeroed.
HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);

// Width, height 0 or D3DX_DEFAULT give 256; sizes beyond the device's limit are reduced to it;
// 0 or D3DX_DEFAULT levels give the whole chain; a format the device lacks becomes the nearest
// one it has.
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);

// Copies the source rectangle into the destination rectangle (null: whole surfaces), scaled with
// the filter (D3DX_FILTER_NONE copies unscaled and leaves the rest transparent black) and
// converted to the destination format. Source pixels equal to a non-zero colour key (as
// A8R8G8B8) become transparent black. Palettes are not used.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* destSurface, const PALETTEENTRY* destPalette,
                                   const RECT* destRect, IDirect3DSurface8* srcSurface,
                                   const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                   D3DCOLOR colorKey);

// Assembles pixel-shader text into its function tokens. No constant declarations are produced
// (constants may be null); errors, when asked for, receives the assembler's text.
HRESULT D3DXAssembleShader(const void* srcData, UINT srcDataLength, DWORD flags, ID3DXBuffer** constants,
                           ID3DXBuffer** compiledShader, ID3DXBuffer** compilationErrors);
HRESULT D3DXAssembleShaderFromFileW(const WCHAR* srcFile, DWORD flags, ID3DXBuffer** constants,
                                    ID3DXBuffer** compiledShader, ID3DXBuffer** compilationErrors);
