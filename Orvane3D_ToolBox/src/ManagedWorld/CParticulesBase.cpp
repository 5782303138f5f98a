/*
 * Keeps the list of live particles, the mesh and textures they draw with, and the rules for adding
 * and ending them. The kind mask is consulted twice: Create loads only the textures it allows, and
 * each Add method refuses a kind it excludes, so set it before both. An accepted particle is
 * initialised, updated once and then listed. From there Update ages it and Render or RenderKinds
 * draws it through this object. Whichever way a particle ends, it passes through Discard, which
 * tells the derived class before deleting it.
 */
#include "CParticulesBase.h"

#include <new>

#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DTexture.h"
#include "AutoLoad.h"
#include "CManagedWorld.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr DWORD kParticleKindFlags = 0x28010;
constexpr DWORD kParticleRenderOptions = 0x20C29;
constexpr DWORD kTextureFlags = 1;
constexpr DWORD kFormatPlain = 82;
constexpr DWORD kFormatBlended = 210;
// The frame factor counts ticks of 1/30 s.
constexpr float kSecondsPerTick = 0.033333335f;

// Texture coordinates {left, top, right, bottom} of the cells 0 to 4.
constexpr float kCellCoordinates[5][4] = {
    {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 1.0f, 0.5f},
    {0.0f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f, 1.0f},
};

}  // namespace

CParticulesBase::CParticulesBase(WorldData* worldData) : m_pWorldData(worldData) {}

// At this point the derived part is already destroyed, so a particle still listed would reach the
// empty OnParticleDeleted of this class and not the override.
CParticulesBase::~CParticulesBase() { RemoveAll(); }

// A frame factor of 2 gives about 0.067 s.
float CParticulesBase::FrameSeconds() const { return float(m_pWorldData->frameFactor) * kSecondsPerTick; }

// A world that is not a CManagedWorld has no source kinds to ask, and the answer is 0.
DWORD CParticulesBase::GetTextureSourceKind() {
  auto* world = dynamic_cast<CManagedWorld*>(m_pWorldData->world);
  return world ? world->GetSourceKind(kSourceFieldTextures) : 0;
}

void CParticulesBase::OnParticleDeleted(CParticuleBase*) {}

// The hook runs first, while the particle is still whole and its pointer can be compared with
// stored handles. A listed particle must already be off the list, or the list would keep a
// dangling pointer.
void CParticulesBase::Discard(CParticuleBase* particle) {
  OnParticleDeleted(particle);
  particle->Unload();
  delete particle;
}

HRESULT CParticulesBase::LoadTexture(UINT index, const WCHAR* key, const WCHAR* defaultName, bool blended) {
  C3DTexture* texture =
      AutoLoadTextureFromParamEx(GetTextureSourceKind(), kTextureFlags, blended ? kFormatBlended : kFormatPlain,
                                 m_pWorldData->gameSettings, u"PARTICULES", key, defaultName, m_pWorldData);
  if (!texture) return RESULT_FAIL;
  m_pTextures[index] = texture;
  return RESULT_OK;
}

// Builds the mesh first, then the textures. A failure midway leaves what was already made in the
// members, where Unload finds it.
HRESULT CParticulesBase::Create(const ParticleCell* cells, DWORD blendFlags) {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine || !cells) return RESULT_FAIL;
  if (m_pMesh) engine->DeleteObject(m_pMesh);
  m_pMesh = engine->CreateObject(kParticleKindFlags, kParticleRenderOptions);
  if (!m_pMesh) return RESULT_FAIL;
  const UINT vertices = kParticleQuads * 4;
  if (m_pMesh->Create(kParticleQuads, vertices, vertices) < 0 || m_pMesh->Lock() < 0) return RESULT_FAIL;
  for (UINT i = 0; i < kParticleQuads; ++i) {
    // Quad 3 owns vertices 12 to 15. The index ranges follow the same numbering, so a quad number
    // is also its group number.
    const UINT first = 4 * i;
    const INT cell = cells[i].cell;
    // Only the vertices are skipped for another cell value; the group below is still set, which
    // keeps the later group numbers in step.
    if (cell >= 0 && cell < 5) {
      // The quad is centred on the origin, so that DrawSprite turns and scales it about its
      // middle. A size of 2 spans -1 to 1.
      const float half = cells[i].size / 2.0f;
      const float* c = kCellCoordinates[cell];
      // The corners go row by row, the negative y side first, and that side takes the top of the
      // texture cell.
      m_pMesh->SetVertex(first + 0, -half, -half, 0.0f, 0xFFFFFFFF, c[0], c[1], 0.0f, 0.0f, 0.0f, 0);
      m_pMesh->SetVertex(first + 1, half, -half, 0.0f, 0xFFFFFFFF, c[2], c[1], 0.0f, 0.0f, 0.0f, 0);
      m_pMesh->SetVertex(first + 2, -half, half, 0.0f, 0xFFFFFFFF, c[0], c[3], 0.0f, 0.0f, 0.0f, 0);
      m_pMesh->SetVertex(first + 3, half, half, 0.0f, 0xFFFFFFFF, c[2], c[3], 0.0f, 0.0f, 0.0f, 0);
    }
    m_pMesh->SetGroup(i, INT(first), 4, INT(first), 4, 2, 0, 1, -1);
    m_pMesh->FillIndexRange(first, 4);
  }
  m_pMesh->Unlock(1);

  if (m_kindMask & kParticleFlash) {
    if (LoadTexture(kParticleTextureFirework, u"FIREMORK_TEXTURE_FILE_NAME", u"firework.png", blendFlags & 1) < 0)
      return RESULT_FAIL;
  }
  // Spinning and thrown stars share one texture, so either bit is enough to need it.
  if (m_kindMask & (kParticleStar | kParticleThrownStarBit)) {
    // The masked flag becomes a bool, so any value but 0, here 2, selects the blended format.
    if (LoadTexture(kParticleTextureStar, u"STAR_TEXTURE_FILE_NAME", u"star.png", blendFlags & 2) < 0)
      return RESULT_FAIL;
  }
  if (m_kindMask & kParticlePulse) {
    if (LoadTexture(kParticleTexturePulse, u"PULSE_TEXTURE_FILE_NAME", u"pulse.png", blendFlags & 4) < 0)
      return RESULT_FAIL;
  }
  return RESULT_OK;
}

// The particles go first, because they draw with the mesh and textures released here.
HRESULT CParticulesBase::Unload() {
  RemoveAll();
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (engine) {
    if (m_pMesh) engine->DeleteObject(m_pMesh);
    for (C3DTexture* texture : m_pTextures) {
      if (texture) engine->DeleteTexture(texture, 1);
    }
  }
  // The pointers are cleared even without an engine, so a second Unload deletes nothing twice and
  // a late draw finds no mesh.
  m_pMesh = nullptr;
  for (C3DTexture*& texture : m_pTextures) texture = nullptr;
  return RESULT_OK;
}

void CParticulesBase::Update() {
  const float dt = FrameSeconds();
  void* value = m_particles.GetFirst();
  while (value) {
    auto* particle = static_cast<CParticuleBase*>(value);
    if (particle->Update(dt)) {
      // RemoveCurrent already answers the next particle; calling GetNext as well would skip one.
      // It must run before Discard, while the entry is still valid.
      value = m_particles.RemoveCurrent();
      Discard(particle);
    } else {
      value = m_particles.GetNext();
    }
  }
}

void CParticulesBase::Render() {
  for (void* v = m_particles.GetFirst(); v; v = m_particles.GetNext()) static_cast<CParticuleBase*>(v)->Draw();
}

void CParticulesBase::RenderKinds(DWORD mask) {
  for (void* v = m_particles.GetFirst(); v; v = m_particles.GetNext()) {
    auto* particle = static_cast<CParticuleBase*>(v);
    // A thrown star reports kParticleStar, so bit 2 draws it and bit 8 alone does not.
    if (particle->GetKind() & mask) particle->Draw();
  }
}

// Particles already listed stay, and no texture is loaded or released: the mask acts on later Add
// calls and on the next Create.
void CParticulesBase::SetKindMask(DWORD mask) { m_kindMask = mask; }
void CParticulesBase::SetTextCallback(ContainerTextCallback callback) { m_textCallback = callback; }
void CParticulesBase::SetTextCallbackData(void* data) { m_pTextCallbackData = data; }

// The tests run in this order: a failed Init is never updated, and a finished particle is never
// listed. The first update gives the sprite its alpha and angle before it can be drawn. A flash
// with a life of 0.03 s is refused at a frame time of 0.033 s.
CParticuleBase* CParticulesBase::Admit(CParticuleBase* particle, HRESULT init) {
  if (init < 0 || particle->Update(FrameSeconds()) || m_particles.AddTail(particle) < 0) {
    Discard(particle);
    return nullptr;
  }
  return particle;
}

CParticuleBase* CParticulesBase::AdmitTurning(CParticuleTurning* particle, const float* position, UINT textureIndex,
                                              UINT quad, DWORD fadeMode, float life, DWORD color, Matrix4* parent) {
  if (!particle) return nullptr;
  return Admit(particle, particle->Init(position, textureIndex, quad, fadeMode, life, color, parent));
}

CParticuleBase* CParticulesBase::AddParticleKind1(const float* position, UINT textureIndex, UINT quad,
                                                  DWORD fadeMode, float life, DWORD color, Matrix4* parent) {
  if (!(m_kindMask & kParticleFlash)) return nullptr;
  return AdmitTurning(new (std::nothrow) CParticule1(m_pWorldData, this), position, textureIndex, quad, fadeMode,
                      life, color, parent);
}

CParticuleBase* CParticulesBase::AddParticleKind2(const float* position, UINT textureIndex, UINT quad,
                                                  DWORD fadeMode, float life, DWORD color, Matrix4* parent) {
  if (!(m_kindMask & kParticleStar)) return nullptr;
  return AdmitTurning(new (std::nothrow) CParticule2(m_pWorldData, this), position, textureIndex, quad, fadeMode,
                      life, color, parent);
}

CParticuleBase* CParticulesBase::AddParticleKind4(const float* position, UINT textureIndex, UINT quad,
                                                  DWORD fadeMode, float life, bool randomStart, DWORD color,
                                                  Matrix4* parent) {
  if (!(m_kindMask & kParticlePulse)) return nullptr;
  auto* particle = new (std::nothrow) CParticule4(m_pWorldData, this);
  if (!particle) return nullptr;
  return Admit(particle, particle->Init(position, textureIndex, quad, fadeMode, life, randomStart, color, parent));
}

CParticuleBase* CParticulesBase::AddParticleTarget(const float* position, UINT textureIndex, UINT quad,
                                                   DWORD fadeMode, const float* velocity, float gravity, float life,
                                                   DWORD color, Matrix4* parent) {
  // The thrown star has its own permission bit, although its kind word is that of the spinning
  // star.
  if (!(m_kindMask & kParticleThrownStarBit)) return nullptr;
  auto* particle = new (std::nothrow) CParticuleTarget(m_pWorldData, this);
  if (!particle) return nullptr;
  return Admit(particle,
               particle->Init(position, textureIndex, quad, fadeMode, velocity, gravity, life, color, parent));
}

CParticuleBase* CParticulesBase::AddParticleText(const float* position, const WCHAR* text, BYTE copy,
                                                 float fontWidth, float fontHeight, WORD alignment, float life,
                                                 DWORD color) {
  if (!(m_kindMask & kParticleText)) return nullptr;
  auto* particle = new (std::nothrow) CParticuleText(m_pWorldData, this);
  if (!particle) return nullptr;
  return Admit(particle, particle->Init(position, text, copy, fontWidth, fontHeight, alignment, life, color));
}

// The handle is looked up before it is dereferenced. A text shows its new place only after its
// next update, because it draws from a position computed there.
void CParticulesBase::SetParticlePosition(CParticuleBase* particle, const float* position) {
  // Emitters keep the handles they were given; the particle may have ended since.
  if (!position || !Holds(particle)) return;
  particle->SetPosition(position[0], position[1], position[2]);
}

void CParticulesBase::RemoveAll() {
  void* value = m_particles.GetFirst();
  while (value) {
    auto* particle = static_cast<CParticuleBase*>(value);
    value = m_particles.RemoveCurrent();
    Discard(particle);
  }
}

void CParticulesBase::RemoveKinds(DWORD mask) {
  void* value = m_particles.GetFirst();
  while (value) {
    auto* particle = static_cast<CParticuleBase*>(value);
    // No bit of the kind may lie outside the mask: mask 3 removes flashes and both sorts of star,
    // but not a pulse (4). RenderKinds needs only one shared bit.
    if ((particle->GetKind() & ~mask) == 0) {
      value = m_particles.RemoveCurrent();
      Discard(particle);
    } else {
      value = m_particles.GetNext();
    }
  }
}

HRESULT CParticulesBase::Remove(CParticuleBase* particle) {
  if (!particle) return RESULT_FAIL;
  // The list decides whether the handle is still good. An ended particle gives an error here,
  // before anything touches its memory.
  HRESULT r = m_particles.Remove(particle);
  if (r < 0) return r;
  Discard(particle);
  return RESULT_OK;
}

HRESULT CParticulesBase::Spare(DWORD) { return RESULT_OK; }
