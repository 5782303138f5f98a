// The scene's answer to a click: the layer under the point (pick mesh and pick mask), the parts
// the current mode wants, and taking a part with its sound, fade, toolbar entry, burst or trail,
// linked and dependent parts. Also the sparkles of wanted parts, the dependent parts of the
// trigger rule, the part under a point for the stars, and the hint.
#include "C3DObject.h"
#include "C3DTexture.h"
#include "CFlashlight.h"
#include "CGameWorld.h"
#include "CHint.h"
#include "CParticules.h"
#include "CToolbar.h"
#include "GameRandom.h"
#include "GameSounds.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "PartKinds.h"
#include "ScreenLayeredLevelKvo.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr INT kFree = INT(kLevelModeFree);
// Particle arguments: textures (1 firework, 2 star), emitter quads (bursts 4 + colour, sparkles
// 16 + colour), fade modes, lives and periods in seconds.
constexpr UINT kBurstTexture = 1;
constexpr UINT kSparkleTexture = 2;
constexpr UINT kBurstQuad = 4;
constexpr UINT kSparkleQuad = 16;
constexpr DWORD kBurstFade = 3;
constexpr DWORD kTrailFade = 2;
constexpr DWORD kSparkleFade = 3;
constexpr float kBurstLife = 1.0f;
constexpr float kSparklePeriod = 4.0f;
constexpr DWORD kParticleColour = 0xFFFFFFFF;

// Kinds that PickPartAt never returns as a hit or as the top of a plane.
bool IsUnpickedKind(DWORD kind) {
  return kind == kPartKindEffect || kind == kPartKindArrow || kind == kPartKindSound;
}

Matrix4* SceneMatrix(WorldData* wd) {
  return wd && wd->gameState ? AsMatrix(wd->gameState->sceneMatrix) : nullptr;
}

CParticules* Particles(WorldData* wd) {
  CGameWorld* world = GameWorldOf(wd);
  return world ? world->GetParticules() : nullptr;
}

}  // namespace

// ---- The click ----

HRESULT ScreenLayeredLevelKvo::OnClick(float x, float y) {
  // RESULT_OK also covers clicks that are swallowed: while triggers run, while a negative part
  // blinks and during the sweep. RESULT_FAIL means the click took nothing.
  if (m_busy || m_blinkPart != -1) return RESULT_OK;
  const INT mode = INT(m_mode);
  if (mode == kSceneModeQuiz) return RESULT_FAIL;
  if (IsSweeping()) return RESULT_OK;
  // Stars go before parts: first those asked for with -1, then those of each layer just before the
  // layer itself is tested.
  if (TryTakeStar(x, y, -1) >= 0) return RESULT_OK;
  KvoParam* p = GetCurrentKvoParam();
  if (!p || !m_pWorldData) return RESULT_FAIL;
  const float* press = m_pWorldData->pressPosition;
  const float* current = m_pWorldData->pointerPosition;
  SearchMode* search = GetSearchMode(mode);

  // Layers are tried from the highest index down, so a part in a higher layer wins over one below
  // it.
  for (DWORD n = m_layerCount; n-- > 0;) {
    if (TryTakeStar(x, y, INT(n)) >= 0) return RESULT_OK;
    float u = 0.0f, v = 0.0f;
    // Both the point of the press and the present pointer position must lie on the layer, so a
    // press dragged onto or off a part does not take it.
    if (HitTestLayer(n, current[0], current[1], &u, &v) < 0 ||
        HitTestLayer(n, press[0], press[1], nullptr, nullptr) < 0)
      continue;
    const LayerState& layer = m_pLayers[n];
    // Outside the free mode an arrow neither reacts nor blocks; the click passes to the layers
    // below.
    if (layer.kind == kPartKindArrow && mode != kFree) continue;
    // A visible layer that is not taken stops the click if it carries a block flag or its mask is
    // set at the point. Through clear areas of the picture the search goes on downward.
    const bool blocks = m_sceneView && (layer.flags & LAYER_VISIBLE) &&
                        (layer.blockFlag || layer.blockFlag2 || IsPartMaskHit(n, u, v) >= 0);
    // TakePart sets LAYER_ARMED, so a part already taken is not taken twice.
    if ((layer.flags & LAYER_ACTIVE) && !(layer.flags & LAYER_ARMED)) {
      // A ghost that the present mode does not want falls through to the block test like any other
      // layer.
      if (layer.kind == kPartKindGhost) {
        if (mode == kFree && p->ghostsInFreeMode) {
          TakeWithColour(n, p->ghostSparkleColour);
          return RESULT_OK;
        }
        if (search && search->ghostsWanted) {
          TakeWithColour(n, search->sparkleColour);
          return RESULT_OK;
        }
      } else if (layer.kind == kPartKindArrow) {
        return FollowLink(n);
      } else if (layer.kind == DWORD(mode)) {
        // A part of the right kind that the toolbar does not show at the moment lets the click
        // through, even where its picture would block.
        if (!IsShownOrLinked(n)) continue;
        TakeWithColour(n, search ? search->sparkleColour : 0);
        return RESULT_OK;
      }
    }
    if (blocks) return RESULT_FAIL;
  }
  return RESULT_FAIL;
}

// A negative part can always be clicked, even without a toolbar. Any other part must be shown in
// the toolbar itself or have a linked part that is shown.
bool ScreenLayeredLevelKvo::IsShownOrLinked(DWORD n) {
  const LayerState& layer = m_pLayers[n];
  if (layer.flags & LAYER_NEGATIVE) return true;
  CToolbar* toolbar = Toolbar();
  if (!toolbar) return false;
  if (toolbar->IsObjectShown(INT(layer.id), m_screenIndex, WORD(n))) return true;
  const LayerTableEntry* entry = TableEntry(n);
  for (WORD k = 0; entry && entry->values && k < entry->count; ++k) {
    // The low 16 bits hold the layer index: 0x00020005 names layer 5.
    const DWORD linked = entry->values[k] & 0xFFFF;
    if (linked >= m_layerCount) continue;
    if (toolbar->IsObjectShown(INT(m_pLayers[linked].id), m_screenIndex, WORD(linked))) return true;
  }
  return false;
}

// If the part has an inventory tooltip that opens, the part is not taken yet; only when that fails
// is it taken at once.
void ScreenLayeredLevelKvo::TakeWithColour(DWORD layer, BYTE colour) {
  if (SelectPartTooltip(WORD(layer), colour) < 0) TakePart(WORD(layer), 0, kSelfSource);
}

HRESULT ScreenLayeredLevelKvo::SelectPartTooltip(WORD n, BYTE colour) {
  ScreenLayeredTooltipBase* tooltip = InventoryTooltipOf(n);
  KvoParam* p = GetCurrentKvoParam();
  if (!tooltip || !p) return RESULT_FAIL;
  // Screen and layer are packed into one number: screen 3, layer 12 gives 0x0003000C.
  if (!tooltip->Open(DWORD(m_screenIndex) << 16 | n)) return RESULT_FAIL;
  m_pActiveInventory = tooltip;
  // A sparkle already running over the part is kept, since a second one would overwrite its handle
  // and could no longer be removed.
  if (p->sparkleHandles && p->sparkleHandles[n] == kNoParticle)
    p->sparkleHandles[n] = EmitSparkle(n, colour, false);
  // Only one part at a time keeps the sparkle of an open inventory.
  if (m_inventorySparklePart != -1 && m_inventorySparklePart != INT(n))
    StopSparkle(p, DWORD(m_inventorySparklePart));
  m_inventorySparklePart = n;
  return RESULT_OK;
}

// ---- Taking a part ----

void ScreenLayeredLevelKvo::TakePart(WORD n, BYTE silent, WORD source) {
  KvoParam* p = GetCurrentKvoParam();
  if (!p || n >= m_layerCount) return;
  m_pActiveInventory = nullptr;
  m_inventorySparklePart = -1;
  if (source == kSelfSource || source >= m_layerCount) source = n;
  LayerState& layer = m_pLayers[n];
  CGameWorld* world = GameWorldOf(m_pWorldData);
  CParticules* particles = Particles(m_pWorldData);
  CToolbar* toolbar = Toolbar();
  const bool burst = !(p->noBurst && p->noBurst[n]);

  if (layer.kind == kPartKindGhost) {
    if (!silent) PlayGameSound(m_pWorldData, p->ghostSound, SoundForm::kPlain);
    ToggleLayer(n);
    layer.flags |= LAYER_ARMED;
    if (burst && particles) {
      const Vector3 at = PositionWithParallax(n);
      particles->ExplosionUp(&at.x, kBurstTexture, kBurstQuad + p->ghostBurstColour, kBurstFade, kBurstLife,
                             kParticleColour, SceneMatrix(m_pWorldData));
    }
  } else {
    const DWORD kind = layer.kind;
    // foundSounds, listDoneSounds and the modes are indexed by kind, so other kinds must stay out
    // of them.
    const bool listKind = kind < DWORD(kSearchModeCount);
    if (!silent && listKind) PlayGameSound(m_pWorldData, p->foundSounds[kind], SoundForm::kPlain);
    const bool negative = (layer.flags & LAYER_NEGATIVE) != 0;
    ScreenLayeredTooltipBase* trailTooltip = nullptr;
    INT trailItem = -1;
    if (negative) {
      // Read before ToggleLayer, which may change the flag; UpdateGame brings the part back to
      // this state.
      m_blinkRestoreVisible = (layer.flags & LAYER_VISIBLE) ? 1 : 0;
      ToggleLayer(n);
      layer.flags |= LAYER_ARMED;
      // From here OnClick ignores clicks until UpdateGame has finished the blink. A negative part
      // is not removed from the toolbar.
      m_blinkPart = n;
    } else {
      ToggleLayer(n);
      layer.flags |= LAYER_ARMED;
      if (kind == kPartKindCollection && world) {
        // Every tooltip is told of the part, since more than one may list it. The trail goes to
        // the last unlocked one that does.
        for (DWORD t = 0; t < world->GetTooltipCount(); ++t) {
          ScreenLayeredTooltipBase* tooltip = world->GetTooltip(INT(t));
          if (!tooltip) continue;
          const INT item = tooltip->TogglePart(m_screenIndex, n, true);
          if (item != -1 && !tooltip->IsLocked()) {
            trailTooltip = tooltip;
            trailItem = item;
          }
        }
      }
      // RemoveObject comes before the test of silent, so a silent part leaves the toolbar too and
      // only its sound is omitted.
      if (IsListed(n) && toolbar &&
          toolbar->RemoveObject(INT(layer.id), m_screenIndex, n, !IsToolbarSuppressed()) && !silent &&
          listKind)
        PlayGameSound(m_pWorldData, p->listDoneSounds[kind], SoundForm::kPlain);
    }
    if (listKind && burst && particles) {
      const LayerState* item = trailTooltip ? trailTooltip->GetLayer(DWORD(trailItem)) : nullptr;
      // A collection part flies to its item in the tooltip; without such an item it bursts in
      // place like other parts.
      if (kind == kPartKindCollection && item) {
        const GameState* state = m_pWorldData->gameState;
        Vector3 start;
        const Vector3& from = m_pLayers[source].drawPos;
        // The start is already transformed and shifted here, and the end lies in the tooltip's own
        // place beside the menubar, so AddTrail gets no matrix.
        WorldMath(m_pWorldData)->TransformCoordXYZ(&start, from.x, from.y, from.z, SceneMatrix(m_pWorldData));
        start.x += layer.parallax.x * state->viewOffset[0];
        start.y += layer.parallax.y * state->viewOffset[1];
        const float menubar = IsMenubarSuppressed() || !world ? 0.0f : world->GetMenubarWidth();
        const Vector3 end = {item->drawPos.x + trailTooltip->GetSlideDistance() + menubar, item->drawPos.y,
                             item->drawPos.z};
        particles->AddTrail(&start.x, &end.x, kBurstTexture,
                            kBurstQuad + p->modes[kPartKindCollection].burstColour, kTrailFade, kBurstLife,
                            kParticleColour, nullptr);
      } else {
        const BYTE colour = negative ? p->negativeBurstColour : p->modes[kind].burstColour;
        const Vector3 at = PositionWithParallax(n);
        particles->ExplosionUp(&at.x, kBurstTexture, kBurstQuad + colour, kBurstFade, kBurstLife,
                               kParticleColour, SceneMatrix(m_pWorldData));
      }
    }
  }

  // Linked parts go with the part, whatever their state; a collection part only once the
  // collection's list is done.
  const LayerTableEntry* entry = TableEntry(n);
  // Linked parts are taken with silent set and so do not take their own links. This keeps two
  // parts linked to each other from recursing without end.
  if (!silent && entry && entry->values) {
    for (WORD k = 0; k < entry->count; ++k) {
      const DWORD linked = entry->values[k] & 0xFFFF;
      if (linked >= m_layerCount) continue;
      if (m_pLayers[linked].kind != kPartKindCollection || !toolbar || toolbar->GetRemainingCount() == 0)
        TakePart(WORD(linked), 1, n);
    }
  }
  // Each dependent counts the parts still to be taken before it toggles: with a count of 2 the
  // first part brings it to 1, the second to 0 and toggles it. A count already at 0 is skipped, so
  // it cannot wrap around. Silent parts count down as well.
  const DependencyEntry* dependency = p->dependencies ? &p->dependencies[n] : nullptr;
  for (WORD k = 0; dependency && dependency->dependents && k < dependency->dependentCount; ++k) {
    const DWORD d = dependency->dependents[k] & 0xFFFF;
    if (d >= m_layerCount || !p->dependencyCounts || p->dependencyCounts[d] == 0) continue;
    if (--p->dependencyCounts[d] == 0) ToggleLayer(d);
  }
  if (p->sparkleHandles && p->sparkleHandles[n] != kNoParticle) StopSparkle(p, n);
}

// ---- Sparkles ----

ParticleId ScreenLayeredLevelKvo::EmitSparkle(DWORD layer, BYTE colour, bool randomStart) {
  CParticules* particles = Particles(m_pWorldData);
  const LayerState* l = GetLayer(layer);
  if (!particles || !l) return kNoParticle;
  return particles->EmitKind4(&l->pickPos.x, kSparkleTexture, kSparkleQuad + colour, kSparkleFade,
                              kSparklePeriod, randomStart, kParticleColour, SceneMatrix(m_pWorldData));
}

// Marks the part done as well, so StartPartSparkles passes over it until EnterMode clears the
// marks.
void ScreenLayeredLevelKvo::StopSparkle(KvoParam* p, DWORD layer) {
  if (!p || layer >= m_layerCount || !p->sparkleHandles) return;
  if (CParticules* particles = Particles(m_pWorldData)) particles->Remove(p->sparkleHandles[layer]);
  p->sparkleHandles[layer] = kNoParticle;
  if (p->sparkleDone) p->sparkleDone[layer] = 1;
}

// Only drops the handles and removes no particle, so it is right only after all particles are
// gone. Params other than the current one are covered too, since their handles are just as stale.
void ScreenLayeredLevelKvo::ForgetSparkleHandles() {
  for (DWORD i = 0; i < m_paramCount; ++i) {
    KvoParam* p = GetKvoParam(i);
    if (p && p->sparkleHandles) std::fill(p->sparkleHandles, p->sparkleHandles + m_layerCount, kNoParticle);
  }
}

void ScreenLayeredLevelKvo::StartPartSparkles() {
  KvoParam* p = GetCurrentKvoParam();
  if (!p || !p->sparkleHandles || !p->sparkles) return;
  // Overwrites the handles without removing anything: a sparkle still alive here could not be
  // stopped later.
  std::fill(p->sparkleHandles, p->sparkleHandles + m_layerCount, kNoParticle);
  const INT mode = INT(m_mode);
  const SearchMode* search = GetSearchMode(mode);
  for (DWORD i = 0; i < m_layerCount; ++i) {
    const LayerState& l = m_pLayers[i];
    if (!p->sparkles[i] || (p->sparkleDone && p->sparkleDone[i])) continue;
    // In the free mode only visible ghosts sparkle, and only if the param lets them be taken
    // there.
    if (mode == kFree) {
      if (l.kind == kPartKindGhost && p->ghostsInFreeMode && (l.flags & LAYER_VISIBLE))
        p->sparkleHandles[i] = EmitSparkle(i, p->ghostSparkleColour, true);
      continue;
    }
    // A part already taken has nothing left to show a sparkle over.
    if (search && l.kind == DWORD(mode) && (l.flags & LAYER_ACTIVE) && !(l.flags & LAYER_ARMED)) {
      p->sparkleHandles[i] = EmitSparkle(i, search->sparkleColour, true);
    } else if (l.kind == kPartKindGhost &&
               ((search && search->ghostsWanted) || mode > kSearchModeCount - 1) &&
               ((l.flags & LAYER_VISIBLE) || ((l.flags & LAYER_FADE_IN) && l.alpha < 1.0f))) {
      p->sparkleHandles[i] = EmitSparkle(i, p->ghostSparkleColour, true);
    }
  }
}

// ---- Triggers ----

bool ScreenLayeredLevelKvo::UpdateTriggers(INT key, INT skipIndex) {
  bool r = ScreenLayeredBase::UpdateTriggers(key, skipIndex);
  KvoParam* p = GetCurrentKvoParam();
  if (!p || !p->dependencies || !p->dependencyCounts || !m_pFlagSnapshot) return r;
  // The snapshot may be shorter than the visited layers, so the smaller length bounds the loop.
  const DWORD n = VisitedLayerCount() < m_snapshotLength ? VisitedLayerCount() : m_snapshotLength;
  for (DWORD i = 0; i < n; ++i) {
    if (INT(i) == skipIndex) continue;
    const LayerState& l = m_pLayers[i];
    if (l.flags == m_pFlagSnapshot[i] || !IsLayerFading(l)) continue;
    const DependencyEntry& d = p->dependencies[i];
    for (WORD k = 0; d.dependents && k < d.dependentCount; ++k) {
      const DWORD dependent = d.dependents[k] & 0xFFFF;
      if (dependent >= m_layerCount) continue;
      // A count of 0 means the dependent has been toggled, so it is toggled back once. Two
      // triggering parts take the count from 0 to 1 to 2, and only the first of them toggles.
      if (p->dependencyCounts[dependent] == 0) {
        ToggleLayer(dependent);
        r = true;
      }
      ++p->dependencyCounts[dependent];
    }
  }
  return r;
}

// ---- The part under a point ----

INT ScreenLayeredLevelKvo::PickPartAt(float x, float y) {
  if (m_layerCount == 0 || !m_pLayers) return -1;
  auto counts = [](const LayerState& l) { return !IsUnpickedKind(l.kind) && !(l.flags & LAYER_INTERFACE); };
  DWORD hit = 0;
  // Layer 0 is the fallback and is not tested. Stopping at 1 also keeps the unsigned index from
  // wrapping below 0.
  for (DWORD i = m_layerCount - 1; i >= 1; --i) {
    const LayerState& l = m_pLayers[i];
    if (!(l.flags & LAYER_VISIBLE) || !counts(l)) continue;
    float u = 0.0f, v = 0.0f;
    if (HitTestLayerAtRest(i, x, y, &u, &v) < 0 || IsPartMaskHit(i, u, v) < 0) continue;
    hit = i;
    break;
  }
  const Vector2 plane = m_pLayers[hit].parallax;
  for (DWORD j = m_layerCount; j-- > 0;) {
    const LayerState& l = m_pLayers[j];
    if (counts(l) && l.parallax.x == plane.x && l.parallax.y == plane.y) return INT(j);
  }
  // Reached when no countable layer shares the parallax, for instance when the fallback layer 0 is
  // itself an interface layer.
  return INT(hit);
}

HRESULT ScreenLayeredLevelKvo::IsPartMaskHit(DWORD layer, float u, float v) {
  // Exactly (0, 0) is what the callers' variables hold before the hit test, and is taken as no
  // coordinates.
  if (u == 0.0f && v == 0.0f) return RESULT_FAIL;
  const LayerState* l = GetLayer(layer);
  if (!l || !m_pSceneObject || l->maskIndex >= m_pickMasks.size()) return RESULT_FAIL;
  C3DTexture* texture =
      layer < m_pSceneObject->GetGroupCount() ? m_pSceneObject->GetTexture(layer, 0) : nullptr;
  const PickMask& mask = m_pickMasks[l->maskIndex];
  if (!texture || mask.words.empty()) return RESULT_FAIL;
  // The mask was made from the picture's file: a texture reduced at load is addressed as it was.
  const DWORD w = texture->GetDecodedWidth();
  const DWORD h = texture->GetDecodedHeight();
  // Written as a negated range test so that a NaN coordinate fails as well. The upper bound is
  // exclusive, since 1 would index one past the last column or row.
  if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f) || w == 0 || h == 0) return RESULT_FAIL;
  const DWORD column = DWORD(u * float(w));
  const DWORD row = DWORD(v * float(h));
  if (column >= w || row >= h) return RESULT_FAIL;
  // The mask holds one bit per pixel with the bottom row first. In a 64 by 32 picture, u 0.25 and
  // v 0.5 give column 16 and row 16, so bit 64 * 15 + 16 = 976, which is bit 16 of word 30. The
  // product is made in 64 bits so that large pictures cannot overflow it.
  const unsigned long long bit = (unsigned long long)w * (h - 1 - row) + column;
  if (bit / 32 >= mask.words.size()) return RESULT_FAIL;
  return (mask.words[size_t(bit / 32)] >> (bit % 32)) & 1 ? RESULT_OK : RESULT_FAIL;
}

// ---- The hint ----

void ScreenLayeredLevelKvo::OfferNextStar() {
  ScreenLayeredLevelBase::OfferNextStar();
  // While an inventory tooltip is open the hint goes to its items, not to the scene.
  if (m_pActiveInventory && m_pActiveInventory->IsOpen()) {
    m_pActiveInventory->ShowItemHint();
    return;
  }
  CToolbar* toolbar = Toolbar();
  const INT mode = INT(m_mode);
  // A part can be hinted at if it is of the mode's kind, active, not yet taken and shown in the
  // toolbar. Without a toolbar there are no candidates, so the toolbar is known to exist once one
  // has been chosen.
  auto candidate = [&](DWORD i) {
    const LayerState& l = m_pLayers[i];
    return l.kind == DWORD(mode) && (l.flags & LAYER_ACTIVE) && !(l.flags & LAYER_ARMED) && toolbar &&
           toolbar->IsObjectShown(INT(l.id), m_screenIndex, WORD(i));
  };
  UINT k = 0;
  // First pass counts the candidates, the second walks to the chosen one. With candidates 3, 8 and
  // 11 and a draw of 1, j is 2 and the walk stops at layer 8. Nothing may change the layers or the
  // toolbar between the passes.
  for (DWORD i = 0; i < m_layerCount; ++i) k += candidate(i) ? 1 : 0;
  if (k == 0) return;
  const UINT j = 1 + RandomChoice(m_pWorldData, k);
  DWORD part = 0;
  for (UINT seen = 0; part < m_layerCount; ++part) {
    if (candidate(part) && ++seen == j) break;
  }
  const LayerState& hinted = m_pLayers[part];
  const Vector3 point = {hinted.drawPos.x, hinted.drawPos.y, hinted.depthOrRadius};
  const GameState* state = m_pWorldData->gameState;
  if (state && state->developer) toolbar->HighlightObject(INT(hinted.id), m_screenIndex, WORD(part));
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (CHint* hint = world ? world->GetHint() : nullptr)
    hint->ShowHint(&point.x, hinted.parallax.x, hinted.parallax.y, false);
  CFlashlight* flashlight = world ? world->GetFlashlight() : nullptr;
  // In a flashlight search the light is moved to the part; otherwise the view is centred on it.
  if (IsFlashlightSearch() && flashlight) {
    const float a = IsMenubarSuppressed() ? 0.0f : world->GetMenubarWidth();
    const float b = IsToolbarSuppressed() ? 0.0f : world->GetBarHeight();
    const float W = float(m_pWorldData->virtualWidth);
    const float H = float(m_pWorldData->virtualHeight);
    // Maps the point from the scene's reference size to the area beside the menubar and clear of
    // the toolbar. With a width of 1024, a menubar of 64 and a reference width of 1024, x 512
    // becomes 64 + 960 * 0.5 = 544.
    flashlight->OnPointerDown(a + (W - a) * point.x / m_refWidth, (H - b) * point.y / m_refHeight);
  } else if (world) {
    world->AutoCenterOn(&point, -1.0f);
  }
  CloseTooltips(false);
}
