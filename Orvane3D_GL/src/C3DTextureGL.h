// The textures of the OpenGL renderer: the image uploaded into a GL texture object, with the
// sampling, blending and texture-environment states that its flags and format words ask for.
#pragma once

#include "C3DTexture.h"

// Texture format word bits read by the OpenGL textures.
constexpr DWORD kFormatPointMin = 0x1;
constexpr DWORD kFormatLinearMin = 0x2;
constexpr DWORD kFormatMipmaps = 0x4;
constexpr DWORD kFormatPointMag = 0x8;
constexpr DWORD kFormatAlpha = 0x40;
constexpr DWORD kFormatAdditive = 0x80;
constexpr DWORD kFormatReplace = 0x100;
constexpr DWORD kFormatInterpolate = 0x200;
constexpr DWORD kFormatEyePlanes = 0x400;
// Flags word bit: one level, uploaded as it is; otherwise every level is built.
constexpr DWORD kTextureOneLevel = 0x8;

class C3DTextureGL : public C3DTexture {
 public:
  explicit C3DTextureGL(WorldData* worldData);
  ~C3DTextureGL() override;

  // The base release, then the GL texture.
  HRESULT Release() override;
  void Apply(DWORD renderOptions, DWORD stage) override;
  // Binds on the unit selected now; the stage is not selected here.
  void Bind(DWORD stage) override;
  // Arguments: sub-image flag, screen-size flag, luminance flag, level. Copies the bottom-left of
  // the frame buffer, each side raised to the next power of two.
  HRESULT CopyFromScreen(DWORD subImage, DWORD screenSize, DWORD luminance, DWORD level) override;
  // No texel is read back on this renderer.
  DWORD GetPixel(float u, float v) override;
  // Rows in their stored order, bytes R, G, B (, A); 8, 16, 24 or 32 bits per pixel.
  HRESULT Create(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels, const WCHAR* name) override;
  HRESULT UpdateFromRaw(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels) override;

  unsigned GetTextureName() const { return m_textureName; }

 private:
  void DeleteTextureName();

  unsigned m_textureName = 0;
};
