// The screen cross-fade: the last rendered frame is copied into a texture and drawn over the next
// screen as a full-screen quad whose alpha falls from 1 to 0. The quad holds one vertex group per
// screen orientation; the one matching the view is drawn. What a screen draws over the capture
// (a darkening, say) can be held: the frame as it then stands is copied into a second texture,
// drawn in one pass in place of the capture and what covered it until the next capture.
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;
class C3DEngine;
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
  // The held frame goes.
  void Capture(DWORD p1, DWORD p2, DWORD p3, DWORD p4);

  // Copies the back buffer as it stands into the held texture (made, with its quad, at the
  // capture's size when there is none), under the key that names what the caller drew over the
  // capture at full alpha. Only an upright capture of the window's size is held. False, with
  // nothing held, when it is not or the copy cannot be made.
  bool Hold(DWORD key);
  // Draws the held frame texel for pixel when it was held under the key for this capture and the
  // window and the view are as they were: true; else nothing is drawn and false.
  bool DrawHeld(DWORD key);
  // The held texture and its quad go back to the renderer (a new capture, Load and Unload do this
  // too).
  void DropHeld();
  bool IsHeld() const { return m_held; }

  float GetAlpha() const { return m_alpha; }
  // The world ends or freezes a fade by setting the alpha directly.
  void SetAlpha(float alpha) { m_alpha = alpha; }
  float GetFadeSpeed() const { return m_fadeSpeed; }
  WORD GetCapturedWidth() const { return m_capturedWidth; }
  WORD GetCapturedHeight() const { return m_capturedHeight; }
  C3DObject* GetMesh() const { return m_pMesh; }
  C3DTexture* GetTexture() const { return m_pTexture; }
  C3DObject* GetHeldMesh() const { return m_pHeldMesh; }
  C3DTexture* GetHeldTexture() const { return m_pHeldTexture; }
  // The group drawn for a view orientation; -1 when none is.
  static INT GroupForOrientation(DWORD orientation);

 private:
  // The texture coordinates' far ends (u 0 to U across, v V to 1 down) of the capture in its
  // texture, turned or not.
  void CaptureSpan(bool quarter, float* U, float* V) const;
  // Writes the sixteen vertices for the capture's texture.
  void WriteVertices();
  // The texture made blank at the size of the capture's texture (Load's size): 0, 0x80000001, or
  // 0x80000002 when the pixels cannot be allocated.
  HRESULT MakeBlank(C3DTexture* texture) const;
  // The texture made at that size for texels that are all written next (the held frame's copy):
  // without blank pixels first where the kind takes its texels later, else blank. 0 or a failure.
  HRESULT MakeEmpty(C3DTexture* texture) const;
  // The held texture and its quad; false when either cannot be made.
  bool MakeHeld(C3DEngine* engine);
  // The group drawn for the view's orientation (-1 when none is).
  INT ViewOrientationGroup() const;
  // The copy is slow on some devices: two ticks keep its time out of the next frame factors.
  void KeepCopyOutOfFrameTime();

  WorldData* m_pWorldData;
  DWORD m_sourceKinds = 0x40400;
  WORD m_capturedWidth = 0;
  WORD m_capturedHeight = 0;
  float m_alpha = 0.0f;
  float m_fadeSpeed = 0.075f;
  C3DObject* m_pMesh = nullptr;
  C3DTexture* m_pTexture = nullptr;
  WORD m_textureWidth = 0;
  WORD m_textureHeight = 0;
  // The held frame: its texture and quad, and the key it was held under.
  C3DTexture* m_pHeldTexture = nullptr;
  C3DObject* m_pHeldMesh = nullptr;
  bool m_held = false;
  DWORD m_heldKey = 0;
};
