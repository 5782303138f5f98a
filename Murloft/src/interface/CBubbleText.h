// The speech bubble behind popup pages that point at a label: a nine-slice frame sized to the text,
// with an arrow quad hanging from its lower edge to the left or the right of its centre.
#pragma once

#include "C3DMath.h"
#include "CGameComponent.h"
#include "CDialogFrame.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

class CBubbleText : public CGameComponent {
 public:
  using CGameComponent::CGameComponent;
  // Releases what Unload has not.
  ~CBubbleText() override;

  // Reads BUBBLE_TEXT, builds the frame from its nine textures and the arrow quad with its
  // textures. 0, or 0x80000001 at the first piece that cannot be had (what was built stays for
  // Unload), 0x80000002 when the texture table cannot be allocated.
  HRESULT Load() override;
  // Deletes the arrow quad, the textures and the frame; safe on a partial load; 0.
  HRESULT Unload() override;

  // Sizes the frame around a text of w x h and hangs the arrow from its lower edge, ending at
  // (left) or starting from (right) the centre line, with the arrow look of that index (look 0
  // for an index past the last).
  void Layout(float textWidth, float textHeight, bool arrowOnLeft, UINT arrowIndex);
  // Moves the frame and the arrow to p relative to the centre of the virtual screen.
  void SetPosition(const Vector3* p);
  // The arrow, then the frame over it, at the alpha. The component's own Render draws nothing.
  using CComponent::Render;
  void Render(BYTE alpha);

  C3DTexture* GetArrowTexture(UINT index) const;
  CDialogFrame* GetFrame() const { return m_pFrame; }

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct BubbleTextProbe;

  HRESULT LoadFrame();
  HRESULT LoadArrow();

  float m_border = 0.0f;
  CDialogFrame* m_pFrame = nullptr;
  float m_arrowWidth = 0.0f;
  float m_arrowHeight = 0.0f;
  C3DObject* m_pArrow = nullptr;
  C3DTexture** m_pArrowTextures = nullptr;
  UINT m_arrowTextureCount = 0;
  float m_minWidth = 0.0f;
  float m_minHeight = 0.0f;
  // The frame's own nine textures, given back at Unload.
  C3DTexture* m_frameTextures[kDialogFramePieces] = {};
};
