// The pixel shaders of the Direct3D 8 renderer: shader text assembled by D3DX into a device pixel
// shader, installed and removed around the meshes it draws.
#pragma once

#include "C3DShader.h"

struct ID3DXBuffer;

class C3DShaderDX81 : public C3DShader {
 public:
  explicit C3DShaderDX81(WorldData* worldData);
  // Deletes a device shader that Release did not.
  ~C3DShaderDX81() override;

  HRESULT Release() override;
  // When a shader exists, the texture copies the screen.
  void Prepare(C3DTexture* texture, DWORD level) override;
  // The textures are not used on this renderer.
  void Enable(C3DTexture* t0, C3DTexture* t1, C3DTexture* t2) override;
  void Disable() override;
  HRESULT CreateFromAddress(const void* data, DWORD size, const WCHAR* name) override;
  HRESULT CreateFromPacker(PackHandle* entry) override;
  HRESULT CreateFromFile(const WCHAR* path) override;

  // 0 when there is no device shader.
  DWORD GetHandle() const { return m_handle; }

 private:
  void DeleteHandle();
  // Assembles the text and makes the device shader from it.
  HRESULT Build(const void* text, DWORD size);
  HRESULT BuildFrom(ID3DXBuffer* compiled, HRESULT assembled);

  DWORD m_handle = 0;
};
