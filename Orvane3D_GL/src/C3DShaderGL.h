// The fragment shaders of the OpenGL renderer: GLSL text compiled and linked through the ARB shader
// objects, with up to three textures bound to the samplers "Texture0" to "Texture2".
#pragma once

#include "C3DShader.h"

class C3DShaderGL : public C3DShader {
 public:
  explicit C3DShaderGL(WorldData* worldData);
  ~C3DShaderGL() override;

  // The base release, then the program and the shader object.
  HRESULT Release() override;
  // Copies the screen into the texture at level `level` when the shader exists.
  void Prepare(C3DTexture* texture, DWORD level) override;
  // Installs the program; each texture given is applied on its unit (2, 1, then 0) and the three
  // samplers are set to units 0, 1 and 2.
  void Enable(C3DTexture* t0, C3DTexture* t1, C3DTexture* t2) override;
  // Removes the program and switches off the third unit's texturing that Enable switched on.
  void Disable() override;
  // 0 when the text compiles and links; 0x80000001 (nothing kept) when it does not; 0x80000007,
  // kept as the world's last result, when the extension cannot make the objects.
  HRESULT CreateFromAddress(const void* data, DWORD size, const WCHAR* name) override;
  HRESULT CreateFromPacker(PackHandle* entry) override;
  HRESULT CreateFromFile(const WCHAR* path) override;

  unsigned GetProgram() const { return m_program; }
  unsigned GetShaderObject() const { return m_shader; }

 private:
  HRESULT Build(const char* text, DWORD size);
  // Builds from text that was read (read's result first) and frees it.
  HRESULT BuildRead(HRESULT read, char* text, DWORD size);
  void DeleteObjects();
  HRESULT Refused(HRESULT result);

  unsigned m_shader = 0;
  unsigned m_program = 0;
  bool m_thirdUnitOn = false;
};
