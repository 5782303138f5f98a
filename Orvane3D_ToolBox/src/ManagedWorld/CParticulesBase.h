// The base of the game's particle effects: a list of short-lived sprites (firework flashes,
// spinning stars, looping pulses, thrown stars, rising texts) drawn from one shared mesh of 20
// square quads and three textures. Lives are counted in seconds; the game adds its emitters on top.
#pragma once

#include "C3DContainerText.h"
#include "C3DMath.h"
#include "CComponent.h"
#include "FIFOList.h"
#include "win32/Win32Types.h"

struct WorldData;
class C3DObject;
class C3DTexture;
class CParticulesBase;

constexpr UINT kParticleQuads = 20;
constexpr UINT kParticleTextures = 3;

// Kind words of the particles, and the bits of the kind mask that allow their creation.
constexpr DWORD kParticleFlash = 0x1;
constexpr DWORD kParticleStar = 0x2;
constexpr DWORD kParticlePulse = 0x4;
constexpr DWORD kParticleThrownStarBit = 0x8;  // a thrown star's kind word is kParticleStar
constexpr DWORD kParticleText = 0x10;

// Texture indices of the particles.
constexpr UINT kParticleTextureFirework = 0;
constexpr UINT kParticleTextureStar = 1;
constexpr UINT kParticleTexturePulse = 2;

// One quad of the shared mesh: its side and the part of the texture it shows (0 the whole
// texture, 1 to 4 the upper left, upper right, lower left and lower right quarters; any other
// value leaves the quad unset).
struct ParticleCell {
  float size;
  INT cell;
};

// Opacity over the life of a particle by fade mode (0 to 3), t the elapsed part of the life.
// Any other mode answers the current alpha unchanged.
float ParticleFade(DWORD mode, float t, float current);

// One sprite; the manager creates, updates, draws and deletes it.
class CParticuleBase : public CComponent {
 public:
  CParticuleBase(WorldData* worldData, CParticulesBase* owner);
  ~CParticuleBase() override = default;

  using CComponent::Update;
  virtual void Draw();
  // Advances the particle by dt seconds; true when it has finished.
  virtual bool Update(float dt);
  virtual DWORD GetKind();
  virtual void SetPosition(float x, float y, float z);

  float GetLifeLeft() const { return m_lifeLeft; }
  float GetTotalLife() const { return m_totalLife; }
  const float* GetPosition() const { return m_position; }
  DWORD GetColor() const { return m_color; }
  UINT GetQuad() const { return m_quad; }
  UINT GetTextureIndex() const { return m_textureIndex; }

 protected:
  // Stores what every sprite kind shares.
  void InitCommon(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode, float life, DWORD color,
                  Matrix4* parent);
  // Counts dt off the life; true once it falls below 0.
  bool Age(float dt);
  // The elapsed part of the life, 0 to 1; a particle without a life counts as ended.
  float Progress() const;
  // Texture, placement and colour of the shared mesh, then the sprite's quad. rotation and scale
  // act in the sprite's own frame before its position.
  void DrawSprite(bool rotate, float angle, bool scale, float factor, float alpha);

  WorldData* m_pWorldData;
  DWORD m_kind = 0;
  CParticulesBase* m_pOwner;
  UINT m_textureIndex = 1;
  UINT m_quad = kParticleQuads;
  DWORD m_fadeMode = 4;
  float m_lifeLeft = 1.0f;
  float m_totalLife = 1.0f;
  float m_position[3] = {0.0f, 0.0f, 0.0f};
  DWORD m_color = 0xFFFFFFFF;
  Matrix4* m_pParent = nullptr;
};

// A sprite that starts at a random angle: the base of the flash and the stars.
class CParticuleTurning : public CParticuleBase {
 public:
  CParticuleTurning(WorldData* worldData, CParticulesBase* owner, DWORD kind);
  HRESULT Init(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode, float life, DWORD color,
               Matrix4* parent);
  float GetStartAngle() const { return m_startAngle; }
  float GetAngle() const { return m_angle; }
  float GetAlpha() const { return m_alpha; }

 protected:
  // Half a turn per second of the life, and the fade, at the elapsed part t.
  void Turn(float t);

  float m_startAngle = 0.0f;
  float m_angle = 0.0f;
  float m_alpha = 0.0f;
};

// A firework flash: grows from nothing while it fades.
class CParticule1 : public CParticuleTurning {
 public:
  CParticule1(WorldData* worldData, CParticulesBase* owner);
  void Draw() override;
  bool Update(float dt) override;
  float GetScale() const { return m_scale; }

 private:
  float m_scale = 0.0f;
};

// A spinning star.
class CParticule2 : public CParticuleTurning {
 public:
  CParticule2(WorldData* worldData, CParticulesBase* owner);
  void Draw() override;
  bool Update(float dt) override;
};

// A pulse that repeats its fade until it is removed.
class CParticule4 : public CParticuleBase {
 public:
  CParticule4(WorldData* worldData, CParticulesBase* owner);
  HRESULT Init(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode, float life, bool randomStart,
               DWORD color, Matrix4* parent);
  void Draw() override;
  bool Update(float dt) override;
  float GetAlpha() const { return m_alpha; }

 private:
  float m_alpha = 0.0f;
};

// A star thrown with a velocity that falls under gravity and flickers as it spins.
class CParticuleTarget : public CParticuleTurning {
 public:
  CParticuleTarget(WorldData* worldData, CParticulesBase* owner);
  HRESULT Init(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode, const float* velocity,
               float gravity, float life, DWORD color, Matrix4* parent);
  void Draw() override;
  bool Update(float dt) override;
  const float* GetVelocity() const { return m_velocity; }

 private:
  float m_velocity[3] = {0.0f, 0.0f, 0.0f};
  float m_gravity = 0.0f;
};

// A text that rises by one line height over its life while it fades.
class CParticuleText : public CParticuleBase {
 public:
  CParticuleText(WorldData* worldData, CParticulesBase* owner);
  // Frees the text.
  ~CParticuleText() override;
  // The text is always copied: the caller's buffer may change or go before the particle ends.
  // The copy flag is kept for the callers' sake. 0x80000001 without a text, 0x80000002 when the
  // copy cannot be made.
  HRESULT Init(const float* position, const WCHAR* text, BYTE copy, float fontWidth, float fontHeight,
               WORD alignment, float life, DWORD color);
  HRESULT Unload() override;
  void Draw() override;
  bool Update(float dt) override;
  const WCHAR* GetText() const { return m_text; }
  const float* GetDrawPosition() const { return m_drawPosition; }

 private:
  float m_fontWidth = 0.0f;
  float m_fontHeight = 0.0f;
  WORD m_alignment = 0;
  BYTE m_ownsText = 0;
  WCHAR* m_text = nullptr;
  float m_drawPosition[3] = {0.0f, 0.0f, 0.0f};
};

class CParticulesBase : public CComponent {
 public:
  explicit CParticulesBase(WorldData* worldData);
  // The list must be empty: Unload first.
  ~CParticulesBase() override;

  // Every particle, the mesh and the three textures; 0.
  HRESULT Unload() override;
  // Advances every particle by the frame time and deletes those that finished.
  void Update() override;
  // Draws every particle in list order.
  void Render() override;

  // The shared mesh from the 20 cells and the textures of the kinds the mask allows (blend flag 1
  // firework, 2 star, 4 pulse: format 210 in place of 82); 0x80000001 when the mesh or a texture
  // cannot be made.
  virtual HRESULT Create(const ParticleCell* cells, DWORD blendFlags);
  // Draws the particles whose kind shares a bit with the mask.
  virtual void RenderKinds(DWORD mask);
  virtual void SetKindMask(DWORD mask);
  virtual void SetTextCallback(ContainerTextCallback callback);
  virtual void SetTextCallbackData(void* data);

  // Each answers the new particle, or null when the kind mask excludes it, its Init fails or its
  // first update already finishes it. Positions and velocities are three floats, read at once.
  virtual CParticuleBase* AddParticleKind1(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                                           float life, DWORD color, Matrix4* parent);
  virtual CParticuleBase* AddParticleKind2(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                                           float life, DWORD color, Matrix4* parent);
  virtual CParticuleBase* AddParticleKind4(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                                           float life, bool randomStart, DWORD color, Matrix4* parent);
  virtual CParticuleBase* AddParticleTarget(const float* position, UINT textureIndex, UINT quad, DWORD fadeMode,
                                            const float* velocity, float gravity, float life, DWORD color,
                                            Matrix4* parent);
  virtual CParticuleBase* AddParticleText(const float* position, const WCHAR* text, BYTE copy, float fontWidth,
                                          float fontHeight, WORD alignment, float life, DWORD color);
  // Moves a listed particle; a particle that has ended (no longer listed) is left alone.
  virtual void SetParticlePosition(CParticuleBase* particle, const float* position);
  virtual void RemoveAll();
  // Removes each particle whose kind bits all lie in the mask.
  virtual void RemoveKinds(DWORD mask);
  // 0x80000001 when the particle is not listed; otherwise it is unloaded and deleted, 0.
  virtual HRESULT Remove(CParticuleBase* particle);
  virtual HRESULT Spare(DWORD value);

  // What the particles draw with.
  C3DObject* GetMesh() const { return m_pMesh; }
  C3DTexture* GetTexture(UINT index) const { return index < kParticleTextures ? m_pTextures[index] : nullptr; }
  ContainerTextCallback GetTextCallback() const { return m_textCallback; }
  void* GetTextCallbackData() const { return m_pTextCallbackData; }
  DWORD GetKindMask() const { return m_kindMask; }
  UINT GetCount() { return m_particles.GetCount(); }
  bool Holds(CParticuleBase* particle) { return particle && m_particles.Find(particle) != nullptr; }

 protected:
  // Where the particle textures are read from (1 program block, 2 main pack, 4 plain file); the game
  // reads it from the textures' field of its world's source kinds.
  virtual DWORD GetTextureSourceKind();
  // The frame time in seconds.
  float FrameSeconds() const;
  // Called with every particle just before it is deleted, however it ends (finished, removed,
  // cleared, or refused at its creation), so that a derived system can forget it.
  virtual void OnParticleDeleted(CParticuleBase* particle);

  WorldData* m_pWorldData;
  FIFOList m_particles;
  DWORD m_kindMask = 0xFFFFFFFF;
  C3DObject* m_pMesh = nullptr;
  C3DTexture* m_pTextures[kParticleTextures] = {nullptr, nullptr, nullptr};
  ContainerTextCallback m_textCallback = nullptr;
  void* m_pTextCallbackData = nullptr;

 private:
  // Lists a particle whose Init answered init, unless its first update already ends it; deletes it
  // otherwise.
  CParticuleBase* Admit(CParticuleBase* particle, HRESULT init);
  CParticuleBase* AdmitTurning(CParticuleTurning* particle, const float* position, UINT textureIndex, UINT quad,
                               DWORD fadeMode, float life, DWORD color, Matrix4* parent);
  void Discard(CParticuleBase* particle);
  HRESULT LoadTexture(UINT index, const WCHAR* key, const WCHAR* defaultName, bool blended);
};
