/*
 * Drives a panel that slides over level play as a small state machine. Open, Close, Lock, Unlock,
 * TogglePart and the click handlers set the state; Animate moves the progress once a frame and
 * turns it into one x offset. Render, PointerHitsLayer and RenderCollisionGroup all read that
 * offset, so the picture and the hit tests agree once Animate has run. Items come from the derived
 * kinds: ReadReleaseData calls their AllocateItems and then fills what GetItem hands out. Progress
 * blocks are read into locals and stored at the end, with the layers' part put back on failure.
 */
#include "ScreenLayeredTooltipBase.h"

#include <cmath>

#include "C3DObject.h"
#include "C3DObjectModifier.h"
#include "C3DObjectModifierDirectColor.h"
#include "C3DObjectModifierScalar.h"
#include "C3DObjectModifierVector.h"
#include "C3DObjectModifierVertex.h"
#include "CGameWorld.h"
#include "CParticules.h"
#include "CStream.h"
#include "GameColors.h"
#include "GameSounds.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "OrvaneFormat.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "SaveFields.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// A quarter turn: the sine of the progress times this runs from 0 to 1, fast near closed and
// slowing towards open.
constexpr float kHalfPi = 1.57079633f;
// Cleared as a pair where a fade runs past its end or a layer flips at once, so that no old
// direction stays behind.
constexpr DWORD kFadeFlags = LAYER_FADE_IN | LAYER_FADE_OUT;
// Bytes of one shared item record in the file.
constexpr DWORD kItemRecordSize = 6;

// A fade flag alone is not enough, the alpha must still have a way to go. A layer with the fade-in
// flag at alpha 1 is therefore drawn or skipped by its visible flag.
bool IsFading(const LayerState& layer) {
  return ((layer.flags & LAYER_FADE_OUT) && layer.alpha > 0.0f) ||
         ((layer.flags & LAYER_FADE_IN) && layer.alpha < 1.0f);
}

}  // namespace

ScreenLayeredTooltipBase::ScreenLayeredTooltipBase(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredBase(worldData, screenIndex) {
  m_typeCode = kScreenTypeTooltipBase;
}

ScreenLayeredTooltipBase::~ScreenLayeredTooltipBase() = default;

// Narrows the base's answer to two codes: any failure becomes RESULT_FAIL, any success RESULT_OK.
HRESULT ScreenLayeredTooltipBase::Load() { return ScreenLayeredBase::Load() < 0 ? RESULT_FAIL : RESULT_OK; }

HRESULT ScreenLayeredTooltipBase::Unload() {
  m_pendingTexts.clear();
  // clear keeps the capacity; this asks for the memory itself to be given up.
  m_pendingTexts.shrink_to_fit();
  return ScreenLayeredBase::Unload();
}

// The size must cover at least a TooltipParamRecord, since the slide sound is written through that
// type below; a kind passes more to append fields of its own.
HRESULT ScreenLayeredTooltipBase::AllocateTooltipRecord(size_t size) {
  ENGINE_FREE(m_pParams);
  m_pParams = ENGINE_CALLOC(1, size);
  if (!m_pParams) {
    // Noted in the world data too, because AllocateParamRecords below drops the return value.
    if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  // GetSlideSound then answers "no sound" until ReadReleaseData stores the file's index.
  GetTooltipRecord()->slideSound = kNoSoundIndex;
  return RESULT_OK;
}

HRESULT ScreenLayeredTooltipBase::AllocateParamRecords() {
  AllocateTooltipRecord(sizeof(TooltipParamRecord));
  return RESULT_FAIL;
}

// The parameter count is tested as well as the pointer, so a record made for a file without
// parameters is not handed out. GetTooltipRecord has no such test, which is why ReadReleaseData
// makes it itself.
ParamRecord* ScreenLayeredTooltipBase::GetParamRecord(DWORD index) {
  return index == 0 && m_pParams && m_paramCount > 0 ? static_cast<ParamRecord*>(m_pParams) : nullptr;
}

TooltipParamRecord* ScreenLayeredTooltipBase::GetTooltipRecord() {
  return static_cast<TooltipParamRecord*>(m_pParams);
}

WORD ScreenLayeredTooltipBase::GetSlideSound() {
  const TooltipParamRecord* record = GetTooltipRecord();
  return record ? record->slideSound : kNoSoundIndex;
}

// Succeeds without making records: an item count of 0 then loads, while any other count fails in
// ReadReleaseData at the first null from GetItem.
HRESULT ScreenLayeredTooltipBase::AllocateItems() { return RESULT_OK; }

TooltipItem* ScreenLayeredTooltipBase::GetItem(DWORD) { return nullptr; }

HRESULT ScreenLayeredTooltipBase::ReadReleaseData(CStream* stream) {
  if (ScreenLayeredBase::ReadReleaseData(stream) < 0) return RESULT_FAIL;
  TooltipParamRecord* record = m_paramCount > 0 ? GetTooltipRecord() : nullptr;
  BYTE locked;
  INT state;
  float slide;
  DWORD count;
  WORD slideSound;
  // The chain stops at the first short read and keeps the file's field order. All five values go
  // to locals, so a failure here leaves the panel's own fields alone, though the layered block has
  // been taken already.
  if (!record || !ReadByte(stream, &locked) || !ReadInt(stream, &state) || !ReadFloat(stream, &slide) ||
      !ReadDword(stream, &count) || !ReadWord(stream, &slideSound))
    return RESULT_FAIL;
  // The count comes from the file, so it is held against the bytes left before anything is sized
  // by it: 100 items need 600 bytes.
  if (!BytesFit(count, kItemRecordSize, StreamBytesLeft(stream))) return RESULT_FAIL;
  const float u = UniformScale(m_pWorldData);
  m_locked = locked;
  m_state = state >= kTooltipOpen && state <= kTooltipClosing ? state : kTooltipClosed;
  m_slideDistance = slide * u;
  record->slideSound = slideSound;
  // AllocateItems sizes its records by this member, so it must be set first; it goes back to 0 on
  // failure, so that FindItem walks nothing.
  m_itemCount = count;
  if (AllocateItems() < 0) {
    m_itemCount = 0;
    return RESULT_FAIL;
  }
  for (DWORD i = 0; i < count; ++i) {
    TooltipItem* item = GetItem(i);
    if (!item || !ReadWord(stream, &item->layer) || !ReadWord(stream, &item->level) ||
        !ReadWord(stream, &item->part))
      return RESULT_FAIL;
    // Compared with the layer count that the layered block brought in, which is why the items can
    // only be checked after it.
    if (item->layer != kNoItemLayer && item->layer >= m_layerCount) return RESULT_FAIL;
  }
  // The layers are scaled in place, so this must run once for each time they are read. The z
  // values stay as authored, as they do for the vertices in LoadReleaseModel.
  for (DWORD i = 0; i < m_layerCount; ++i) {
    LayerState& l = m_pLayers[i];
    l.drawPos.x *= u;
    l.drawPos.y *= u;
    l.pickPos.x *= u;
    l.pickPos.y *= u;
    l.depthOrRadius *= u;
  }
  return RESULT_OK;
}

HRESULT ScreenLayeredTooltipBase::LoadReleaseModel() {
  WCHAR stem[kWorldPathLength];
  FormatModelStem(u"tooltip", stem);
  if (LoadLayeredModels(stem) < 0) return RESULT_FAIL;
  const float u = UniformScale(m_pWorldData);
  // Both meshes take the factor that ReadReleaseData applies to the layer positions; scaling just
  // one would move the hit areas off the picture. With a scale of 0.5 a vertex at (200, 100, 3)
  // goes to (100, 50, 3).
  for (C3DObject* mesh : {m_pSceneObject, m_pCollisionObject}) {
    if (mesh->Lock() < 0) return RESULT_FAIL;
    const UINT n = mesh->GetVertexCount();
    for (UINT v = 0; v < n; ++v) {
      Vector3 p;
      mesh->GetPosition(&p, v);
      mesh->SetPosition(v, p.x * u, p.y * u, p.z);
    }
    if (mesh->Unlock(1) < 0) return RESULT_FAIL;
  }
  return RESULT_OK;
}

// ---- Profile blocks ----

HRESULT ScreenLayeredTooltipBase::SaveProgress(CStream* stream) {
  if (ScreenLayeredBase::SaveProgress(stream) < 0) return RESULT_FAIL;
  // LoadProgress reads these fields in the same order. The slide offset is not written, since the
  // next Animate works it out from state and progress.
  if (!WriteByte(stream, m_completed) || !WriteByte(stream, m_locked) || !WriteFloat(stream, m_progress) ||
      !WriteInt(stream, m_state) || !WriteDword(stream, DWORD(m_pendingTexts.size())))
    return RESULT_FAIL;
  for (DWORD text : m_pendingTexts) {
    if (!WriteDword(stream, text)) return RESULT_FAIL;
  }
  return SaveKindProgress(stream);
}

HRESULT ScreenLayeredTooltipBase::LoadProgress(CStream* stream, DWORD version) {
  // The layered screen's part is taken as soon as it is read: keep what it replaces.
  const std::vector<LayerProgress> kept = KeepLayerProgress();
  if (ScreenLayeredBase::LoadProgress(stream, version) < 0) return RESULT_FAIL;

  BYTE completed = 0, locked = 0;
  float t = 0.0f;
  INT state = kTooltipClosed;
  DWORD count = 0;
  std::vector<DWORD> pending;
  // The count is tested last, so the resize below never runs on a count that the rest of the block
  // could not hold.
  bool good = ReadByte(stream, &completed) && ReadByte(stream, &locked) && ReadFloat(stream, &t) &&
              ReadInt(stream, &state) && ReadDword(stream, &count) &&
              BytesFit(count, sizeof(DWORD), StreamBytesLeft(stream));
  if (good) {
    pending.resize(count);
    for (DWORD i = 0; i < count && good; ++i) good = ReadDword(stream, &pending[i]);
  }
  // The kind's fields are the last thing that can fail, so they are read before any member is set
  // here. On failure only the layers need putting back; after this point only assignments and a
  // swap remain.
  if (!good || LoadKindProgress(stream) < 0) {
    RestoreLayerProgress(kept);
    return RESULT_FAIL;
  }
  m_completed = completed;
  m_locked = locked;
  // A NaN fails both comparisons and lands in the last branch: 1.4 gives 1, 0.3 stays, -0.2 and
  // NaN give 0.
  m_progress = t > 1.0f ? 1.0f : (t >= 0.0f ? t : 0.0f);
  m_state = state >= kTooltipOpen && state <= kTooltipClosing ? state : kTooltipClosed;
  m_pendingTexts.swap(pending);
  return RESULT_OK;
}

HRESULT ScreenLayeredTooltipBase::SaveKindProgress(CStream*) { return RESULT_OK; }

HRESULT ScreenLayeredTooltipBase::LoadKindProgress(CStream*) { return RESULT_OK; }

// ---- Panel states ----

bool ScreenLayeredTooltipBase::IsOpen() { return m_state == kTooltipOpen || m_state == kTooltipOpening; }

bool ScreenLayeredTooltipBase::Open(DWORD) {
  // The progress is left alone, so a closing panel turns round where it stands instead of jumping.
  // The lock is not looked at here; OnClickClosed tests it before calling.
  if (m_state == kTooltipClosed || m_state == kTooltipClosing) m_state = kTooltipOpening;
  CGameWorld* world = GameWorldOf(m_pWorldData);
  const INT count = world ? INT(world->GetTooltipCount()) : 0;
  for (INT i = 0; i < count; ++i) {
    ScreenLayeredTooltipBase* other = world->GetTooltip(i);
    // Runs even when this panel was open already. TogglePart and Unlock also start an opening but
    // leave the other panels as they are.
    if (other && other != this && other->IsOpen()) other->Close();
  }
  return false;
}

void ScreenLayeredTooltipBase::Close() {
  // A closed or closing panel is left as it is, so repeated calls change nothing.
  if (IsOpen()) m_state = kTooltipClosing;
}

// Jumps to closed without a slide. The drawn offset follows at the next Animate; lock, queued
// texts and layer flags stay.
void ScreenLayeredTooltipBase::Reset() {
  m_progress = 0.0f;
  m_state = kTooltipClosed;
}

// Drawing stops at once because Render returns while locked, yet Animate ignores the lock and
// carries the slide on to closed in the background.
void ScreenLayeredTooltipBase::Lock() {
  if (m_state != kTooltipClosed) m_state = kTooltipClosing;
  m_locked = 1;
}

// Also opens a panel that was closed before the lock, since no earlier state is remembered.
void ScreenLayeredTooltipBase::Unlock() {
  if (m_state != kTooltipOpen) m_state = kTooltipOpening;
  m_locked = 0;
}

float ScreenLayeredTooltipBase::MenubarWidth() const {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  return world && !world->IsLevelMenubarSuppressed() ? world->GetMenubarWidth() : 0.0f;
}

INT ScreenLayeredTooltipBase::Animate() {
  // The frame factor scales both the slide and the fades, so their speed does not hang on the
  // frame rate. Without world data it is 0 and nothing advances.
  const float dt = m_pWorldData ? float(m_pWorldData->frameFactor) : 0.0f;
  bool busy = false;
  float eased = 0.0f;
  switch (m_state) {
    case kTooltipOpen:
      // At rest the state alone sets the position, 1 here and 0 for closed; the progress is not
      // consulted.
      eased = 1.0f;
      break;
    case kTooltipOpening:
      // At 0.1 a tick a full slide takes about ten ticks.
      m_progress += kTooltipSlideSpeed * dt;
      if (m_progress > 1.0f) {
        m_progress = 1.0f;
        m_state = kTooltipOpen;
      }
      eased = std::sin(m_progress * kHalfPi);
      // The frame that arrives at the end still answers busy; the first idle answer can come one
      // frame later.
      busy = true;
      break;
    case kTooltipClosing:
      m_progress -= kTooltipSlideSpeed * dt;
      if (m_progress < 0.0f) {
        m_progress = 0.0f;
        m_state = kTooltipClosed;
      }
      eased = std::sin(m_progress * kHalfPi);
      busy = true;
      break;
    default:
      break;
  }
  const GameState* gs = m_pWorldData ? m_pWorldData->gameState : nullptr;
  // Without a game state a fade takes about twenty ticks.
  const float speed = gs ? gs->partFadeOutSpeed : 0.05f;
  const DWORD n = VisitedLayerCount();
  for (DWORD i = 0; i < n; ++i) {
    LayerState& l = m_pLayers[i];
    // The visible flag changes only at the end of a fade: a layer fading out keeps it until the
    // alpha drops below 0, one fading in gets it when the alpha passes 1. In between IsFading is
    // what gets the layer drawn.
    if ((l.flags & LAYER_FADE_OUT) && l.alpha > 0.0f) {
      l.alpha -= dt * speed;
      if (l.alpha < 0.0f) {
        l.alpha = 0.0f;
        l.flags &= ~(LAYER_VISIBLE | kFadeFlags);
      }
      busy = true;
    } else if ((l.flags & LAYER_FADE_IN) && l.alpha < 1.0f) {
      l.alpha += dt * speed;
      if (l.alpha > 1.0f) {
        l.alpha = 1.0f;
        l.flags = (l.flags | LAYER_VISIBLE) & ~kFadeFlags;
      }
      busy = true;
    }
  }
  // Worked out every frame, even at rest, so a change of the menubar width shows at once. With a
  // menubar of 80, a slide distance of 220 and a progress of 0.5, the sine is 0.707 and the offset
  // about 212.
  m_slideOffset = eased * (MenubarWidth() + m_slideDistance);
  return busy ? kTooltipBusy : 0;
}

// ---- Items ----

INT ScreenLayeredTooltipBase::FindItem(WORD level, WORD part) {
  // The first match wins, so when two records name the same part the lower index decides.
  for (DWORD i = 0; i < m_itemCount; ++i) {
    const TooltipItem* item = GetItem(i);
    if (item && item->layer != kNoItemLayer && item->level == level && item->part == part) return item->layer;
  }
  return -1;
}

INT ScreenLayeredTooltipBase::TogglePart(WORD level, WORD part, bool fade) {
  const INT found = FindItem(level, part);
  LayerState* layer = found >= 0 ? GetLayer(DWORD(found)) : nullptr;
  if (!layer) return -1;
  // The alpha is set to the start of the fade so that Animate runs its whole length. As the
  // visible flag flips only at the end, a second toggle in mid-fade starts the same fade again.
  if (fade) {
    if (layer->flags & LAYER_VISIBLE) {
      layer->flags |= LAYER_FADE_OUT;
      layer->alpha = 1.0f;
    } else {
      layer->flags |= LAYER_FADE_IN;
      layer->alpha = 0.0f;
    }
  } else {
    // The fade flags must go too, or IsFading could still draw a layer that has just been hidden.
    layer->flags = (layer->flags ^ LAYER_VISIBLE) & ~kFadeFlags;
  }
  // HitsTab passes over armed layers.
  layer->flags |= LAYER_ARMED;
  // A locked panel takes the item but stays where it is; a closing one turns back.
  if (!m_locked && m_state != kTooltipOpen) m_state = kTooltipOpening;
  return found;
}

bool ScreenLayeredTooltipBase::CheckCompletion() { return false; }

void ScreenLayeredTooltipBase::ShowItemHint() {}

bool ScreenLayeredTooltipBase::UpdateTriggers(INT, INT skipIndex) {
  if (!m_pSceneObject || m_pSceneObject->GetGroupCount() == 0 || !m_pFlagSnapshot) return false;
  DWORD n = VisitedLayerCount();
  // The snapshot can be shorter than the layer list, so the loop stops at whichever ends first.
  if (m_snapshotLength < n) n = m_snapshotLength;
  for (DWORD i = 0; i < n; ++i) {
    // A negative index spares no layer. Only flags are copied back; a layer's alpha keeps its
    // value.
    if (skipIndex >= 0 && DWORD(skipIndex) == i) continue;
    m_pLayers[i].flags = m_pFlagSnapshot[i];
  }
  return false;
}

// ---- Popup texts and sounds ----

void ScreenLayeredTooltipBase::PushPopupText(DWORD text) { m_pendingTexts.push_back(text); }

// The empty answer is an ordinary DWORD, so a text queued with that same value could not be told
// from an empty queue.
DWORD ScreenLayeredTooltipBase::PeekPopupText() const {
  return m_pendingTexts.empty() ? kNoTooltipText : m_pendingTexts.front();
}

// Separate from the peek, so a text stays queued, and is saved with the progress, until the caller
// drops it.
void ScreenLayeredTooltipBase::PopPopupText() {
  if (!m_pendingTexts.empty()) m_pendingTexts.erase(m_pendingTexts.begin());
}

void ScreenLayeredTooltipBase::PlaySlideSound() { PlayScreenSound(GetSlideSound()); }

void ScreenLayeredTooltipBase::PlayScreenSound(WORD index) { PlayGameSound(m_pWorldData, index); }

void ScreenLayeredTooltipBase::LoadScreenSound(WORD index) { LoadGameSound(m_pWorldData, index); }

// ---- Clicks ----

bool ScreenLayeredTooltipBase::PointerHitsLayer(DWORD layer) {
  const WorldData* wd = m_pWorldData;
  // Taking off the slide offset brings the point into the panel's unslid coordinates: with an
  // offset of 300, a pointer at x 340 is tested at 40. Both points must hit, so a press that is
  // dragged off the layer does not count.
  return HitTestLayer(layer, wd->pressPosition[0] - m_slideOffset, wd->pressPosition[1], nullptr, nullptr) >=
             0 &&
         HitTestLayer(layer, wd->pointerPosition[0] - m_slideOffset, wd->pointerPosition[1], nullptr,
                      nullptr) >= 0;
}

bool ScreenLayeredTooltipBase::HitsTab() {
  if (!m_pCollisionObject || !m_pWorldData) return false;
  // RenderCollisionGroup leaves this mesh moved to a pick position, so its matrix is reset before
  // testing.
  m_pCollisionObject->UseOwnMatrix();
  m_pCollisionObject->Identity();
  for (DWORD i = 0; i < m_layerCount; ++i) {
    const LayerState& l = m_pLayers[i];
    if ((l.flags & LAYER_ARMED) || !(l.flags & LAYER_ACTIVE) || l.kind != kTooltipTabKind) continue;
    if (PointerHitsLayer(i)) return true;
  }
  return false;
}

HRESULT ScreenLayeredTooltipBase::OnClickClosed(float, float) {
  // IsOpen covers opening too, so what is left is a closed or a closing panel; the latter
  // reverses. The coordinates passed in are unused, as the hit test reads the world data's points.
  if (m_locked || IsOpen() || !HitsTab()) return RESULT_FAIL;
  // Calls the kind's own Open, telling it that no target is meant.
  Open(kNoTooltipText);
  PlaySlideSound();
  return RESULT_OK;
}

HRESULT ScreenLayeredTooltipBase::OnClick(float, float) {
  if (m_locked || !IsOpen()) return RESULT_FAIL;
  CGameWorld* world = GameWorldOf(m_pWorldData);
  CParticules* particles = world ? world->GetParticules() : nullptr;
  if (particles && !particles->HasNoTrails()) return RESULT_FAIL;
  if (!HitsTab()) return RESULT_FAIL;
  Close();
  PlaySlideSound();
  return RESULT_OK;
}

// ---- Drawing ----

void ScreenLayeredTooltipBase::Render() {
  C3DObject* scene = m_pSceneObject;
  // This return comes before the channels, so none of them is applied while the panel is locked.
  if (m_locked || !scene) return;
  const DWORD n = VisitedLayerCount();
  for (DWORD i = 0; i < n; ++i) {
    const LayerState& l = m_pLayers[i];
    Vector3 position = {l.drawPos.x + m_slideOffset, l.drawPos.y, l.drawPos.z};
    // Every layer's channels run on, drawn or not.
    for (INT kind : {MODIFIER_VERTEX_POSITION, MODIFIER_VERTEX_TEXTURE}) {
      // The casts here are unchecked: the kind asked for must match the class it is cast to.
      if (auto* channel = static_cast<C3DObjectModifierVertex*>(GetAnimation(i, kind))) channel->Apply();
    }
    Vector3 offset = {0.0f, 0.0f, 0.0f};
    if (auto* channel = static_cast<C3DObjectModifierPosition*>(GetAnimation(i, MODIFIER_POSITION)))
      channel->Apply(&offset);
    auto* scaleChannel = static_cast<C3DObjectModifierScale*>(GetAnimation(i, MODIFIER_SCALE));
    const float scale = scaleChannel ? scaleChannel->Apply() : 1.0f;
    Vector3 rotation = {0.0f, 0.0f, 0.0f};
    auto* rotationChannel = static_cast<C3DObjectModifierRotation*>(GetAnimation(i, MODIFIER_ROTATION));
    if (rotationChannel) rotationChannel->Apply(&rotation);
    auto* colorChannel = static_cast<C3DObjectModifierDirectColor*>(GetAnimation(i, MODIFIER_DIRECT_COLOR));
    const DWORD color = colorChannel ? colorChannel->Apply() : kOpaqueWhite;
    auto* alphaChannel = static_cast<C3DObjectModifierDirectAlpha*>(GetAnimation(i, MODIFIER_DIRECT_ALPHA));
    BYTE alpha = alphaChannel ? BYTE(alphaChannel->Apply()) : BYTE(255);
    // The fade multiplies the channel's alpha: 200 at a fade of 0.5 gives 100. The test stands
    // after the channels because a hidden layer must still run them before it is skipped.
    if (IsFading(l)) {
      alpha = BYTE(float(alpha) * l.alpha);
    } else if (!(l.flags & LAYER_VISIBLE)) {
      continue;
    }
    position.x += offset.x;
    position.y += offset.y;
    position.z += offset.z;
    scene->UseOwnMatrix();
    scene->Identity();
    scene->TranslateV(&position);
    // Scale and rotation are left out without their channels, and only the z angle of the rotation
    // is used.
    if (scaleChannel) scene->ScaleUniform(scale);
    if (rotationChannel) scene->RotateZLocal(rotation.z);
    scene->SetColor(color);
    scene->SetAlpha(alpha);
    scene->RenderGroup(i);
  }
}

void ScreenLayeredTooltipBase::RenderParts(bool slid) {
  C3DObject* scene = m_pSceneObject;
  if (!scene) return;
  // Takes one of the two end positions rather than the current offset, and ignores state and lock,
  // so the panel can be shown open while it is closed in play.
  const float shift = slid ? MenubarWidth() + m_slideDistance : 0.0f;
  const DWORD n = VisitedLayerCount();
  for (DWORD i = 0; i < n; ++i) {
    const LayerState& l = m_pLayers[i];
    BYTE alpha;
    if (IsFading(l)) {
      // Without an alpha channel the fade alone sets the value: 0.5 gives 127.
      alpha = BYTE(l.alpha * 255.0f);
    } else if (l.flags & LAYER_VISIBLE) {
      alpha = 255;
    } else {
      continue;
    }
    const Vector3 position = {shift + l.drawPos.x, l.drawPos.y, l.drawPos.z};
    scene->UseOwnMatrix();
    scene->Identity();
    scene->SetTranslation(&position);
    scene->SetColor(kOpaqueWhite);
    scene->SetAlpha(alpha);
    scene->RenderGroup(i);
  }
}

DWORD ScreenLayeredTooltipBase::CollisionGroupCount() const {
  const DWORD groups = m_pCollisionObject ? m_pCollisionObject->GetGroupCount() : 0;
  // The overlay uses one index for both groups and layers, so the smaller count is the limit: 5
  // groups and 7 layers give 5.
  return groups < m_layerCount ? groups : m_layerCount;
}

void ScreenLayeredTooltipBase::RenderCollisionGroup(DWORD layer, DWORD color) {
  C3DObject* mesh = m_pCollisionObject;
  const LayerState* l = GetLayer(layer);
  if (!mesh || !l || layer >= mesh->GetGroupCount()) return;
  // Uses the pick position, not the draw position, so the overlay shows where clicks land.
  const Vector3 at = {l->pickPos.x + m_slideOffset, l->pickPos.y, l->pickPos.z};
  mesh->UseOwnMatrix();
  mesh->Identity();
  mesh->TranslateV(&at);
  mesh->SetColor(color);
  mesh->RenderGroup(layer);
}

bool ScreenLayeredTooltipBase::IsDeveloperDrawing() const {
  const GameState* gs = m_pWorldData ? m_pWorldData->gameState : nullptr;
  return gs && gs->developer && gs->developerDrawing;
}

bool ScreenLayeredTooltipBase::IsCurrentLevelScene() const {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  // Without a world this is false, which makes the inventory refuse item use and item texts.
  return world && world->GetLevelTypeCode(world->GetCurrentLevel()) == kScreenTypeScene;
}
