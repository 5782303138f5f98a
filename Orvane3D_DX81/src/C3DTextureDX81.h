// The textures of the Direct3D 8 renderer: one managed Direct3D texture made from an image of 8,
// 16, 24 or 32 bits per pixel, and the stage and blend states that the texture's flags and format
// word ask for when a mesh draws with it.
#pragma once

#include <cstddef>

#include "C3DTexture.h"

struct IDirect3DTexture8;

// Format word of the textures.
constexpr DWORD kTextureFormatPointMin = 0x1;
constexpr DWORD kTextureFormatPointMag = 0x8;
constexpr DWORD kTextureFormatLinearMag = 0x10;
constexpr DWORD kTextureFormatAnisotropicMag = 0x20;
constexpr DWORD kTextureFormatAlpha = 0x40;
constexpr DWORD kTextureFormatAdditive = 0x80;
constexpr DWORD kTextureFormatModulate = 0x100;
constexpr DWORD kTextureFormatMultiplyAdd = 0x200;
constexpr DWORD kTextureFormatNoAnisotropy = 0x400;

class C3DTextureDX81 : public C3DTexture {
 public:
  explicit C3DTextureDX81(WorldData* worldData);
  // Gives back a texture that Release did not.
  ~C3DTextureDX81() override;

  HRESULT Release() override;
  void Apply(DWORD renderOptions, DWORD stage) override;
  void Bind(DWORD stage) override;
  // The device's render target, scaled to the texture; the arguments are not used.
  HRESULT CopyFromScreen(DWORD x, DWORD y, DWORD width, DWORD height) override;
  // The texel at (u x width, v x height), the column and row kept inside the texture, as ARGB;
  // 0 when it cannot be read.
  DWORD GetPixel(float u, float v) override;
  // Refuses a bit depth other than 8, 16, 24 or 32, missing pixels and a size the device cannot
  // hold; a texture that fails keeps no size.
  HRESULT Create(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels, const WCHAR* name) override;
  // Rewrites the texture's texels from an image of at most its size; nothing is written on failure.
  HRESULT UpdateFromRaw(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels) override;
  // The device texture is made at once, as Create makes it; its texels come later.
  bool TakesRows() const override { return true; }
  HRESULT CreateForRows(WORD width, WORD height, BYTE bitsPerPixel, const WCHAR* name) override;
  HRESULT WriteRows(WORD top, WORD count, const BYTE* rows, size_t pitch) override;

  // What the last Apply's SetTexture answered.
  HRESULT GetLastApplyResult() const { return m_lastApply; }
  IDirect3DTexture8* GetDeviceTexture() const { return m_pTexture; }

 private:
  void FreeTexture();
  // Converts the image into level 0, its first row at the bottom.
  HRESULT WritePixels(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels);
  // Texel rows top..top+count-1 from source rows `step` bytes apart, the first for row top.
  HRESULT WriteBand(UINT top, UINT count, UINT width, BYTE bitsPerPixel, const BYTE* first, ptrdiff_t step);
  // Makes the one-level device texture of an image's sides and depth, and checks the device gave
  // that; false (and nothing made) otherwise.
  bool MakeDeviceTexture(WORD width, WORD height, BYTE bitsPerPixel);

  IDirect3DTexture8* m_pTexture = nullptr;
  HRESULT m_lastApply = 0;
};
