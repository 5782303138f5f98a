// The countdown of the time-attack stages: a small layered screen with the remaining minutes and
// seconds drawn over it. It fades in when a countdown starts, counts the time down in ticks,
// tells the world when it has run out and gains seconds when the player takes a star.
#pragma once

#include "C3DMath.h"
#include "EngineFwd.h"
#include "ScreenLayeredBase.h"
#include "win32/Win32Types.h"

// The countdown's states.
constexpr INT kTimerShown = 0;
constexpr INT kTimerOff = 1;
constexpr INT kTimerFadingIn = 2;
constexpr INT kTimerFadingOut = 3;

// What UpdateCountdown answers in the frame in which the time runs out.
constexpr INT kTimerRanOut = 2;

class CScreenLayeredTimer : public ScreenLayeredBase {
 public:
  CScreenLayeredTimer(WorldData* worldData, WORD screenIndex);
  ~CScreenLayeredTimer() override = default;

  // The scene model and its channels (no collision model) with the texture reduction of the
  // screens. 0 or 0x80000001.
  HRESULT LoadReleaseModel() override;
  // The layered screen's, then the device buffers of both meshes.
  HRESULT UnloadReleaseModel() override;
  // The layer block, then f32 text x, text y, the spare number and the text size; a short read
  // fails with 0x80000001 and keeps the numbers read before.
  HRESULT ReadReleaseData(CStream* stream) override;
  // The layered screen's progress block, then f32 fade progress, s32 state, f32 remaining ticks.
  HRESULT SaveProgress(CStream* stream) override;
  // Reads the same whole or changes nothing (0x80000001). A state outside 0 to 3 reads as off,
  // remaining ticks that are negative or not a number as 0, a progress outside 0 to 1 as its
  // nearest end.
  HRESULT LoadProgress(CStream* stream, DWORD version) override;
  // No parameter records.
  HRESULT AllocateParamRecords() override;
  ParamRecord* GetParamRecord(DWORD index) override;

  // The frame's step: the fade, then the count while shown or fading in. 2 in the frame the time
  // runs out (the remaining time then stays 0), else 0.
  INT UpdateCountdown();
  // The layers at the eased alpha.
  void RenderCountdown();
  // Every layer on the screen matrix at its draw position, without animation channels.
  void RenderLayers(BYTE alpha);
  // The remaining whole seconds at the eased alpha.
  void RenderText();
  // "mm:ss" of the seconds, centred on the text point, in the world's text colour at the alpha
  // (1 at the least).
  void RenderTime(DWORD seconds, BYTE alpha);
  // The layers and the given time, as a tutorial page shows them.
  void RenderValue(DWORD seconds, BYTE alpha);

  // The remaining time becomes the seconds; an off or fading-out countdown starts fading in.
  void Start(INT seconds);
  // The seconds are added in any state.
  void AddSeconds(INT seconds);
  // A shown or fading-in countdown starts fading out.
  void Hide();

  INT GetState() const { return m_state; }
  float GetAlpha() const { return m_alpha; }
  float GetRemainingTicks() const { return m_remainingTicks; }
  float GetFadeProgress() const { return m_progress; }

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct CountdownProbe;

  Vector3 m_textPos = {0.0f, 0.0f, 0.0f};
  float m_spareWord = 0.0f;
  float m_textSize = 0.0f;
  INT m_state = kTimerOff;
  float m_alpha = 0.0f;
  float m_remainingTicks = 0.0f;
};
