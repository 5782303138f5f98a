// The picture and the sound of the collectable stars that level screens show.
#pragma once

#include "CGameComponent.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

// Half the star picture's side: HINT STARS_WIDTH of the external parameters (32.0) / 2.
float StarsHalfWidthSetting(const WorldData* worldData);

class CStars : public CGameComponent {
 public:
  using CGameComponent::CGameComponent;
  ~CStars() override;

  // The star quad (HINT STARS_WIDTH of the external parameters, the lower left quarter of STARS
  // STARS_TEXTURE_FILE_NAME). 0, or 0x80000001 when the quad or its texture cannot be made.
  HRESULT Load() override;
  // The quad goes back to the renderer; 0.
  HRESULT Unload() override;
  // The body of "%s_menu_stars.raw" (after its header): u16 sound index and two unused bytes.
  // 0, or 0x80000001 on a short read (the sound index then stays).
  virtual HRESULT ReadState(CStream* stream);
  // Loads and plays the star sound (nothing without audio or a sound, or at volume 0).
  void PlaySound();

  C3DObject* GetQuad() const { return m_pQuad; }
  WORD GetSoundIndex() const { return m_soundIndex; }

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct StarsProbe;

  C3DObject* m_pQuad = nullptr;
  float m_halfWidth = 0.0f;
  float m_halfDiagonal = 0.0f;
  WORD m_soundIndex = 0xFFFF;
};
