// Turns a pointer drag into a throw: the last few moves of a drag and their timing give, at the
// release, a velocity that keeps the dragged content moving and slows down frame by frame.
#pragma once

#include "C3DMath.h"
#include "CGameComponent.h"
#include "win32/Win32Types.h"

class CPerfTimer;

// One move of a drag: microseconds since the event before, and the move since its point.
struct InertiaSample {
  ULONGLONG interval;
  float dx, dy;
};

constexpr int kInertiaSamples = 4;

class CInertiaPosition : public CGameComponent {
 public:
  using CGameComponent::CGameComponent;
  ~CInertiaPosition() override;

  // DRAGGING_INERTIA's decay ratio and test reference, and the stopwatch. 0, or 0x80000002 when
  // the stopwatch cannot be made.
  HRESULT Load() override;
  // Deletes the stopwatch; 0.
  HRESULT Unload() override;

  // At rest at once.
  void Stop();
  // Pointer events of a drag, in virtual-screen units: a press, its moves, its release (which may
  // throw). A press or a move stops a throw in progress.
  void OnPress(float x, float y);
  void OnMove(float x, float y);
  void OnRelease(float x, float y);
  // The offset to move the content by in this frame (the velocity times the frame factor), then
  // the velocity decays once. (0, 0, 0) at rest.
  void Step(Vector3* out);

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct InertiaProbe;

  // The ring entry of the sample count takes the time and the move since the last event.
  void RecordSample(float x, float y);

  CPerfTimer* m_pStopwatch = nullptr;
  float m_velocity[2] = {0.0f, 0.0f};
  InertiaSample m_samples[kInertiaSamples] = {};
  BYTE m_sampleCount = 0;
  float m_testReference = 0.0f;
  float m_decayRatio = 0.0f;
  float m_scale = 0.0f;  // ticks per second
  float m_last[2] = {0.0f, 0.0f};
};
