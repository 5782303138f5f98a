// The OpenGL renderer: the renderer interface over an OpenGL 1.x context on the window (WGL), with
// GLU and the GLEW extension loader. It makes the OpenGL kinds of meshes, index arrays, textures,
// shaders and stencil shadows and registers them in the lists of the engine base.
#pragma once

#include "C3DEngine.h"
#include "GLRendererState.h"

// A palette for a pixel format that needs one (8-bit RGB formats and colour-index formats): up to
// 256 entries, null when the format needs none or the palette cannot be made. It is selected into
// the context and realised when made.
HPALETTE MakeFormatPalette(HDC dc, const PIXELFORMATDESCRIPTOR& format);

class C3DEngineGL : public C3DEngine {
 public:
  explicit C3DEngineGL(WorldData* worldData);
  // Deletes a view that Unload left.
  ~C3DEngineGL() override;

  // The registry's create function (renderer descriptor 4, "GL").
  static CBaseObject* CreateModuleInstance(WorldData* worldData);

  HRESULT Load(HWND__* window) override;
  HRESULT Unload() override;
  HRESULT SetDisplayMode(HWND__* window, WORD width, WORD height, BYTE fullscreen, BYTE colorDepth,
                         DWORD flag) override;
  HRESULT ReleaseDisplayMode(DWORD flag) override;
  HRESULT LightInit(INT index) override;
  HRESULT PointSpriteInit() override;
  HRESULT FogingInit() override;
  HRESULT SetDepthFunc(DWORD comparison) override;
  HRESULT SetAlphaFunc(DWORD comparison, DWORD reference) override;
  HRESULT SetColorMask(BOOL red, BOOL green, BOOL blue, BOOL alpha) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT ClearAll() override;
  HRESULT Clear(BOOL color, BOOL depth, BOOL stencil) override;
  C3DObject* CreateObject(DWORD kindFlags, DWORD renderOptions) override;
  HRESULT DeleteObject(C3DObject* object) override;
  C3DObjectIndex* CreateObjectIndex(UINT count, INT type) override;
  HRESULT DeleteObjectIndex(C3DObjectIndex* index) override;
  C3DTexture* CreateTexture(DWORD flags, DWORD format) override;
  HRESULT DeleteTexture(C3DTexture* texture, BYTE force) override;
  C3DShader* CreateShader(DWORD flags, DWORD option) override;
  HRESULT DeleteShader(C3DShader* shader) override;
  C3DStencilShadow* CreateStencilShadow(UINT casterCount, DWORD shadowColor) override;
  HRESULT DeleteStencilShadow(C3DStencilShadow* shadow) override;
  // Always 0: every context of this renderer has a stencil buffer.
  HRESULT CheckStencilShadowCaps() override;

  const GLRendererState& GetState() const { return m_state; }

 private:
  HRESULT SetPixelFormatOf(HWND window);
  // The error of a context that cannot be made: "No compatible %s was found" and 0x80000007.
  HRESULT NoCompatibleContext();
  HRESULT Stored(HRESULT result);
  void ReadImplementation();

  GLRendererState m_state = {};
};
