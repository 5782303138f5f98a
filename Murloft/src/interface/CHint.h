// The player's stock of hints and the recharge dial of level play: a hint is taken from a full
// dial with a stock left, which empties the dial until it refills. Also the hint sprite, a slowly
// turning picture over the hinted place of the scene.
#pragma once

#include "CGameComponent.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

// Dial frames: 0 to 14 show the recharge (14 full), 15 the disabled dial.
constexpr BYTE kHintFullFrame = 14;
constexpr BYTE kHintDisabledFrame = 15;
constexpr WORD kHintCountNotSet = 0xFFFF;

// Phases of the hint sprite.
enum class HintSpriteState { kIdle, kFadeIn, kShown, kFadeOut };

// Bytes of the profile block: enabled, f32 elapsed ticks, u16 count.
constexpr size_t kHintStateSize = 7;

class CHint : public CGameComponent {
 public:
  using CGameComponent::CGameComponent;
  ~CHint() override;

  // The settings (ReadSettings), the dial's 16 quads and the sprite's quad with their textures,
  // and the count text. 0, or 0x80000001 when an object or a texture cannot be made.
  HRESULT Load() override;
  // The meshes go back to the renderer, the text container is deleted; 0.
  HRESULT Unload() override;
  // The body of "%s_menu_hint.raw" (after its header): u16 sound index and two unused bytes.
  // 0, or 0x80000001 on a short read (the sound index then stays).
  virtual HRESULT ReadState(CStream* stream);
  // Loads the hint sound (never plays it); 0, or 0x80000001 when it cannot be loaded.
  virtual HRESULT PlaySound();

  // HINT of the external parameters (counts, charge, STARS_WIDTH aside) and of the game settings
  // (dial and text places, sprite speeds), scaled by the game state. A charge that is not a
  // positive finite time makes the dial full at once.
  void ReadSettings();

  // Once per frame of level play: the recharge (with a stock and enabled), and the sprite.
  void UpdateTimer();
  void UpdateSprite();
  // The dial and the count at their places (y = 0), or both centred horizontally at height y.
  void RenderTimer(float y);
  // Frames 6, 10 and 14 at height y, at a quarter, a half and three quarters of the width.
  void RenderTimerStages(float y);
  // The sprite unless it is idle.
  void RenderSprite();
  // The world's click on the dial: taken (0) when the dial is full with a stock left, or in
  // developer mode, and the press and the current pointer both lie strictly inside it; the stock
  // then drops by one and the dial empties. Otherwise 0x80000001.
  HRESULT OnClick();
  // Adds hints up to the maximum.
  void AddHints(WORD n);
  // With a stock, the dial is made full.
  void FillTimer();
  void ResetTimer();
  void SetEnabled(bool enabled);
  // The sprite at the scene point (three floats) with its parallax and drawing order, fading in;
  // the dial restarts and the hint sound plays.
  void ShowHint(const float* point, float parallaxX, float parallaxY, bool onTop);
  // A sprite fading in or shown fades out.
  void HideHint();
  // The sprite is idle at once.
  void StopHint();
  // The profile block; 0, or 0x80000001 when a write fails.
  HRESULT SaveState(CStream* stream);
  // The profile block. A short block is refused (0x80000001) and changes nothing. The elapsed time
  // is kept within the charge (0 when not finite), a count not set becomes the start count and a
  // count above the maximum the maximum.
  HRESULT LoadState(CStream* stream, DWORD version = 0);

  bool IsEnabled() const { return m_enabled != 0; }
  BYTE GetDialFrame() const { return m_dialFrame; }
  // The frame RenderTimer draws.
  BYTE GetShownFrame() const { return m_enabled ? m_dialFrame : kHintDisabledFrame; }
  float GetChargeDuration() const { return m_chargeDuration; }
  float GetElapsed() const { return m_elapsed; }
  float GetDialHalfWidth() const { return m_dialHalfWidth; }
  const float* GetDialPosition() const { return m_dialPosition; }
  bool IsSpriteOnTop() const { return m_spriteOnTop != 0; }
  WORD GetMaxCount() const { return m_maxCount; }
  WORD GetMinStar() const { return m_minStar; }
  WORD GetCount() const { return m_count; }
  WORD GetSoundIndex() const { return m_soundIndex; }

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct HintProbe;

  // The frame of the elapsed time: 0 to 14.
  BYTE FrameOf(float elapsed) const;
  void UpdateCountText();
  void DrawDial(BYTE frame, float x, float y);

  BYTE m_enabled = 1;
  BYTE m_dialFrame = 0;
  float m_chargeDuration = 0.0f;  // ticks; 0 for a dial that is full at once
  float m_elapsed = 0.0f;
  float m_dialHalfWidth = 0.0f;
  float m_dialPosition[3] = {0.0f, 0.0f, 0.0f};
  float m_countTextPosition[3] = {0.0f, 0.0f, 0.0f};
  C3DObject* m_pDialMesh = nullptr;
  C3DObject* m_pSpriteMesh = nullptr;
  HintSpriteState m_spriteState = HintSpriteState::kIdle;
  float m_spriteAngle = 0.0f;
  float m_spriteProgress = 0.0f;
  float m_fadeInSpeed = 0.0f;
  float m_shownSpeed = 0.0f;
  float m_fadeOutSpeed = 0.0f;
  float m_spriteHalfWidth = 0.0f;
  float m_spritePosition[3] = {0.0f, 0.0f, 0.0f};
  float m_spriteParallax[2] = {0.0f, 0.0f};
  BYTE m_spriteOnTop = 0;
  WORD m_maxCount = 0;
  WORD m_minStar = 0;
  WORD m_startCount = 0;
  WORD m_count = kHintCountNotSet;
  WORD m_soundIndex = 0xFFFF;
  C3DContainerText* m_pCountText = nullptr;
};
