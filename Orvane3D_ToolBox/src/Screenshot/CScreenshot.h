// The screen cross-fade: the last rendered frame is copied into a texture and drawn over the next
// screen as a full-screen quad whose alpha falls from 1 to 0. The quad holds one vertex group per
// screen orientation; the one matching the view is drawn.
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;
class C3DObject;
class C3DTexture;

class CScreenshot : public CBaseObject {
 public:
  explicit CScreenshot(WorldData* worldData);
  // The mesh and the texture go with Unload, not here.
  ~CScreenshot() override;

  // Deletes the mesh and the texture through the renderer; 0.
  virtual HRESULT Unload();
  // A blank capture texture of the window's real size (powers of two on the OpenGL renderers) and
  // the quad's vertices for it. 0, 0x80000001, or 0x80000002 when the pixels cannot be allocated.
  virtual HRESULT Load();
  // Lowers the alpha by the frame factor x the fade speed, down to 0.
  virtual void Update();
  // Draws the capture at the current alpha while it is not 0.
  virtual void Render();
  // Keeps the source kinds, reads the fade speed (game settings TEXTURES
  // SCREENSHOT_FADE_RATIO_SPEED, 0.075), makes the texture and the mesh, then Load. 0 or 0x80000001.
  virtual HRESULT Create(DWORD sourceKinds);

  // Draws the last capture with the alpha byte, whatever the fade.
  void DrawWithAlpha(BYTE alpha);
  // Copies the back buffer into the texture (the texture is made again first when the window's
  // real size changed) and starts the fade at alpha 1. The values go to C3DTexture::CopyFromScreen.
  void Capture(DWORD p1, DWORD p2, DWORD p3, DWORD p4);

  float GetAlpha() const { return m_alpha; }
  // The world ends or freezes a fade by setting the alpha directly.
  void SetAlpha(float alpha) { m_alpha = alpha; }
  float GetFadeSpeed() const { return m_fadeSpeed; }
  WORD GetCapturedWidth() const { return m_capturedWidth; }
  WORD GetCapturedHeight() const { return m_capturedHeight; }
  C3DObject* GetMesh() const { return m_pMesh; }
  C3DTexture* GetTexture() const { return m_pTexture; }
  // The group drawn for a view orientation; -1 when none is.
  static INT GroupForOrientation(DWORD orientation);

 private:
  // Writes the sixteen vertices for the texture of that size.
  void WriteVertices(WORD textureWidth, WORD textureHeight);

  WorldData* m_pWorldData;
  DWORD m_sourceKinds = 0x40400;
  WORD m_capturedWidth = 0;
  WORD m_capturedHeight = 0;
  float m_alpha = 0.0f;
  float m_fadeSpeed = 0.075f;
  C3DObject* m_pMesh = nullptr;
  C3DTexture* m_pTexture = nullptr;
};
