// The game's one particle system: sparkle bursts (upward with gravity, or in every direction) and
// fly-trails that carry a stream of sparks along a wavy path and burst at their end, over the
// particle base. Particles that callers keep are handed out as ids, never as pointers.
#pragma once

#include <unordered_map>
#include <vector>

#include "CParticulesBase.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

// A particle handed to a caller: 0 is none; the id of a particle that has ended, was removed or
// cleared names nothing, even once its memory serves another particle.
enum class ParticleId : DWORD {};
constexpr ParticleId kNoParticle = ParticleId(0);

// The kinds the game lets the base create: spinning stars, pulses and thrown stars (no flashes, no
// texts).
constexpr DWORD kGameParticleKinds = kParticleStar | kParticlePulse | kParticleThrownStarBit;

// The 20 quads of the game: sides 15, 20, 25 and 100 of the whole texture (0-3), then side 15, 20,
// 25 and 100 of its four quarters (4-7, 8-11, 12-15, 16-19).
extern const ParticleCell kGameParticleCells[kParticleQuads];

// PARTICULES BLEND_ONE_ON_STARS, _SPANGLE and _PULSE (default on) as the blend bits 2, 8 and 4.
DWORD ReadParticleBlendFlags(CParameters* gameSettings);

// One trail in flight.
struct ParticleTrail {
  float progress;          // 0 to 1 along the path
  float lastEmission[3];   // where the last spark left; starts at the end
  float emissionDistance;  // how far from it the next spark leaves
  float start[3];
  float end[3];
  float horizontalAmplitude;  // of the sin(2 pi t) sway in x
  float verticalAmplitude;    // of the sin(4 pi t) sway in y
  UINT textureIndex;
  UINT quad;
  DWORD fadeMode;
  float lifeFactor;  // seconds
  DWORD color;       // kept; the sparks are white
  Matrix4* parent;
};

// The burst settings of PARTICULES.
struct ParticleBurstSettings {
  BYTE upMinCount, upMaxCount;
  float upMinGravity, upMaxGravity;
  float upMinVelocity, upMaxVelocity;
  BYTE aroundMinCount, aroundMaxCount;
  float aroundMinVelocity, aroundMaxVelocity;
};

class CParticules : public CParticulesBase {
 public:
  explicit CParticules(WorldData* worldData);
  ~CParticules() override;

  // The base's Unload, then every trail; 0.
  HRESULT Unload() override;
  // Every particle advanced by the frame, then every trail.
  void Update() override;

  // The base's mesh and textures from the cells and blend flags, then the PARTICULES burst
  // settings. 0, or 0x80000001 when the mesh or a texture cannot be made.
  virtual HRESULT Init(const ParticleCell* cells, DWORD blendFlags);
  // Every particle and every trail.
  virtual void ClearAll();
  // The particles whose kind bits all lie in the mask, and every trail whatever the mask.
  virtual void ClearKinds(DWORD mask);

  // A trail from start to end whose sparks use the texture, quads quad, quad + 4 and quad + 8, the
  // fade mode, lives of 0.5 to 1 x lifeFactor seconds and the parent matrix; it bursts at the end.
  // Positions are three floats in virtual-screen units (y down). 0.
  virtual HRESULT AddTrail(const float* start, const float* end, UINT textureIndex, UINT quad, DWORD fadeMode,
                           float lifeFactor, DWORD color, Matrix4* parent);
  // An upward burst with gravity; 0.
  virtual HRESULT ExplosionUp(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                              float lifeFactor, DWORD color, Matrix4* parent);
  // A burst in every direction without gravity; 0.
  virtual HRESULT ExplosionAround(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                                  float lifeFactor, DWORD color, Matrix4* parent);
  // A pulse in opaque white (the colour is not used) that loops every period seconds until it is
  // removed; kNoParticle when it cannot be made.
  virtual ParticleId EmitKind4(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                               float period, bool randomStart, DWORD color, Matrix4* parent);
  // A spinning star; kNoParticle when it cannot be made.
  virtual ParticleId EmitKind2(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                               float life, DWORD color, Matrix4* parent);
  virtual bool HasNoTrails();
  // No trail and no particle left.
  virtual bool IsIdle();

  // By id: an id that names nothing is ignored (0x80000001 from Remove).
  using CParticulesBase::Remove;
  using CParticulesBase::SetParticlePosition;
  void SetParticlePosition(ParticleId id, const float* position);
  HRESULT Remove(ParticleId id);
  // True while the id names a listed particle.
  bool IsLive(ParticleId id) const { return Find(id) != nullptr; }

 protected:
  void OnParticleDeleted(CParticuleBase* particle) override;

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct ParticlesProbe;

  struct IdSlot {
    CParticuleBase* particle;
    WORD generation;
  };

  // An id for a new particle; kNoParticle (and the particle removed) when every slot is taken.
  ParticleId Track(CParticuleBase* particle);
  CParticuleBase* Find(ParticleId id) const;
  void ReadSettings();
  // The trail's next point, a spark when it moved far enough, and its end: true when it ended.
  bool StepTrail(ParticleTrail* trail, float frameFactor);
  // A spark of a burst at its velocity: its size, then its life, drawn in that order.
  void AddBurstSpark(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode, float lifeFactor,
                     Matrix4* parent, const float* velocity, float gravity);

  std::vector<ParticleTrail> m_trails;
  ParticleBurstSettings m_burst = {};
  std::vector<IdSlot> m_slots;
  std::vector<WORD> m_freeSlots;
  std::unordered_map<CParticuleBase*, WORD> m_slotOf;
};
