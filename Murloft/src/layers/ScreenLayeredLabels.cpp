/*
 * Draws one label at a time out of a mesh that all labels share, moving the mesh into place before
 * each of its groups is rendered. The label data must be read before the model, because loading
 * the model gathers the boxes of the labels' layers into one matrix per placement group. Drawing
 * starts from that group matrix, then adds the slide, the raise for the bottom band and the
 * layer's channels. The matrix, alpha and options of the scene mesh are shared state, so placing a
 * layer and rendering it must stay paired.
 */
#include "ScreenLayeredLabels.h"

#include <algorithm>
#include <cfloat>

#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DObjectModifier.h"
#include "CStream.h"
#include "GameColors.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "LayerChannels.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "ScreenSceneModel.h"
#include "StreamFields.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"

namespace {

constexpr DWORD kBarKind = 0x8010;
constexpr DWORD kBarOptions = 0x421;
constexpr INT kStrip = 0;
constexpr INT kNoCulling = 1;
// The groups that differ in their fixed corner or their slide. Groups 0 and 4 have no constant
// because they take the defaults: bottom right corner, no slide.
constexpr DWORD kGroupSlideLeft = 1;
constexpr DWORD kGroupTopRight = 2;
constexpr DWORD kGroupSlideRight = 3;
// The developer overlay draws a layer flat in its colour.
constexpr DWORD kFlatColorOption = 0x4000;

// Starts inside out, so the first box merged in replaces all four limits. The empty flag keeps the
// FLT_MAX limits out of the matrix arithmetic when a group has no labels.
struct Box {
  float left = FLT_MAX, top = FLT_MAX, right = -FLT_MAX, bottom = -FLT_MAX;
  bool empty = true;
};

}  // namespace

ScreenLayeredLabels::ScreenLayeredLabels(WorldData* worldData, WORD screenIndex)
    : ScreenLayeredBase(worldData, screenIndex) {
  m_typeCode = kScreenTypeLabels;
  const C3DMath* math = WorldMath(worldData);
  // Identity until a model is loaded, so GetGroupMatrix has a usable matrix to return before then.
  for (Matrix4& m : m_groupMatrices) math->Identity(&m);
}

ScreenLayeredLabels::~ScreenLayeredLabels() {
  // Unload nulls the pointer after freeing, so the array is freed once whether or not Unload ran.
  if (m_pLabels) ENGINE_FREE(m_pLabels);
  m_pLabels = nullptr;
}

float ScreenLayeredLabels::GetBottomBand() const {
  // The setting is scaled before the subtraction, while the virtual height is taken as it is. With
  // a virtual height of 768, a vertical scale of 1 and the fallback of 688, the band is 80 high.
  const float navigationY =
      SettingFloat(m_pWorldData->gameSettings, u"MENU_DIALOG", u"NAV_CLOSE_BUTTON_POS_Y", 688.0f);
  return float(m_pWorldData->virtualHeight) - navigationY * VerticalScale(m_pWorldData);
}

HRESULT ScreenLayeredLabels::Load() {
  HRESULT r = ScreenLayeredBase::Load();
  if (r < 0) return r;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  // Held by the member as soon as it exists, so that Unload can delete the bar after a later step
  // here fails.
  m_pBottomBar = engine->CreateObject(kBarKind, kBarOptions);
  if (!m_pBottomBar) return RESULT_FAIL;
  if (m_pBottomBar->Create(1, 4, 4) < 0 || m_pBottomBar->Lock() < 0) return RESULT_FAIL;
  const float W = float(m_pWorldData->virtualWidth);
  const float H = float(m_pWorldData->virtualHeight);
  // The bar is two bands tall: with a virtual height of 768 and a band of 80 its top is at 608. It
  // is fixed here, while the label functions work out the band again at each call.
  const float top = H - 2.0f * GetBottomBand();
  // Top left, top right, bottom left, bottom right: the zigzag a strip needs for its two triangles
  // to fill the rectangle.
  m_pBottomBar->SetVertex(0, 0.0f, top, 0.0f, kOpaqueBlack, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  m_pBottomBar->SetVertex(1, W, top, 0.0f, kOpaqueBlack, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  m_pBottomBar->SetVertex(2, 0.0f, H, 0.0f, kOpaqueBlack, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
  m_pBottomBar->SetVertex(3, W, H, 0.0f, kOpaqueBlack, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
  m_pBottomBar->SetGroup(0, 0, 4, 0, 4, 2, kStrip, kNoCulling, -1);
  for (UINT i = 0; i < 4; ++i) m_pBottomBar->SetIndex(i, i);
  m_pBottomBar->Unlock(1);
  return RESULT_OK;
}

HRESULT ScreenLayeredLabels::Unload() {
  DeleteWorldObject(m_pWorldData, m_pBottomBar);
  if (m_pLabels) ENGINE_FREE(m_pLabels);
  // Pointer and count are cleared together, so GetLabel answers null from here on.
  m_pLabels = nullptr;
  m_labelCount = 0;
  return ScreenLayeredBase::Unload();
}

void ScreenLayeredLabels::Render() {}

HRESULT ScreenLayeredLabels::AllocateParamRecords() {
  if (m_pParams) ENGINE_FREE(m_pParams);
  // Room for one record is asked for even without parameters, so a null result means out of memory
  // and not an empty table.
  m_pParams = ENGINE_CALLOC(m_paramCount ? m_paramCount : 1, sizeof(ParamRecord));
  if (!m_pParams) {
    m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  return RESULT_OK;
}

ParamRecord* ScreenLayeredLabels::GetParamRecord(DWORD index) {
  return m_pParams && index < m_paramCount ? &static_cast<ParamRecord*>(m_pParams)[index] : nullptr;
}

HRESULT ScreenLayeredLabels::ReadReleaseData(CStream* stream) {
  // The base goes first: its block precedes the labels in the stream, and the checks below rely on
  // its layer count and tables.
  HRESULT r = ScreenLayeredBase::ReadReleaseData(stream);
  if (r < 0) return r;
  BYTE countBytes[4];
  if (!stream->Read(countBytes, 1, 4)) return RESULT_FAIL;
  const DWORD count = LoadU32(countBytes);
  // Checked before allocating, so a corrupt count cannot ask for a huge array.
  if (!BytesFit(count, kLabelRecordSize, StreamBytesLeft(stream))) return RESULT_FAIL;
  auto* labels = static_cast<LabelRecord*>(ENGINE_CALLOC(count ? count : 1, sizeof(LabelRecord)));
  if (!labels) {
    m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  const GameState* state = m_pWorldData->gameState;
  const float sx = state ? state->scaleX : 1.0f;
  const float sy = state ? state->scaleY : 1.0f;
  bool good = true;
  for (DWORD i = 0; i < count && good; ++i) {
    BYTE b[kLabelRecordSize];
    if (!stream->Read(b, 1, kLabelRecordSize)) {
      good = false;
      break;
    }
    LabelRecord& l = labels[i];
    // The fields are packed without padding, so each is decoded at its byte offset: 4 + 1 + 2 + 3
    // * 4 + 4 = 23 bytes.
    l.layer = LoadU32(b);
    l.bottomAnchored = b[4];
    l.slideDistance = LoadU16(b + 5);
    l.x = LoadF32(b + 7) * sx;
    l.y = LoadF32(b + 11) * sy;
    l.z = LoadF32(b + 15);
    l.group = LoadU32(b + 19);
    // A label is drawn from its layer and placed by its group: both must exist.
    good = l.group < kLabelGroupCount && l.layer < m_layerCount;
  }
  // The layers drawn with a label come from the first parameter's table.
  if (good && m_paramCount && m_pLayerTables && m_pLayerTables[0]) {
    // RenderProgress passes these values on as layer numbers, so each must be below the layer
    // count.
    const LayerTableEntry* table = m_pLayerTables[0];
    for (DWORD layer = 0; layer < m_layerCount && good; ++layer) {
      for (WORD k = 0; k < table[layer].count && good; ++k) good = table[layer].values[k] < m_layerCount;
    }
  }
  if (!good) {
    ENGINE_FREE(labels);
    return RESULT_FAIL;
  }
  if (m_pLabels) ENGINE_FREE(m_pLabels);
  m_pLabels = labels;
  m_labelCount = count;
  return RESULT_OK;
}

HRESULT ScreenLayeredLabels::LoadReleaseModel() {
  if (LoadSceneModel(this, u"labels") < 0) return RESULT_FAIL;
  // Calls CScreenBase directly, passing over ScreenLayeredBase's version, since LoadSceneModel has
  // already loaded the mesh and its channels.
  CScreenBase::LoadReleaseModel();
  BuildGroupMatrices();
  return RESULT_OK;
}

void ScreenLayeredLabels::BuildGroupMatrices() {
  Box boxes[kLabelGroupCount];
  for (DWORD i = 0; i < m_labelCount; ++i) {
    const LabelRecord& l = m_pLabels[i];
    const LayerState* layer = GetLayer(l.layer);
    if (!layer || l.group >= kLabelGroupCount) continue;
    Box& b = boxes[l.group];
    b.left = std::min(b.left, layer->box[0]);
    b.top = std::min(b.top, layer->box[1]);
    b.right = std::max(b.right, layer->box[2]);
    b.bottom = std::max(b.bottom, layer->box[3]);
    b.empty = false;
  }
  const GameState* state = m_pWorldData->gameState;
  const float sx = state ? state->scaleX : 1.0f;
  const float sy = state ? state->scaleY : 1.0f;
  const float u = UniformScale(m_pWorldData);
  const C3DMath* math = WorldMath(m_pWorldData);
  for (DWORD g = 0; g < kLabelGroupCount; ++g) {
    const Box& b = boxes[g];
    // Each group keeps one corner of its box where it stands on the scaled screen: bottom right
    // (groups 0, 3 and 4), bottom left (1) or top right (2). A group without labels stays put.
    float x = 0.0f, y = 0.0f;
    if (!b.empty) {
      x = g == kGroupSlideLeft ? b.left : b.right;
      y = g == kGroupTopRight ? b.top : b.bottom;
    }
    Matrix4& m = m_groupMatrices[g];
    math->Identity(&m);
    // The offset makes up the difference between the screen's own scale and the uniform one at the
    // fixed corner. With x = 1000, sx = 1.5 and u = 1.2 it is 300, and the corner lands at 1000 *
    // 1.2 + 300 = 1500, which is 1000 * 1.5.
    math->Translate(&m, x * (sx - u), y * (sy - u), 0.0f);
    math->Scale(&m, u, u, 1.0f);
  }
}

HRESULT ScreenLayeredLabels::UnloadReleaseModel() {
  ScreenLayeredBase::UnloadReleaseModel();
  ReleaseMeshBuffers();
  return RESULT_OK;
}

const LabelRecord* ScreenLayeredLabels::GetLabel(INT index) const {
  // The sign is tested before the cast, which would turn a negative index into a large unsigned
  // one.
  return index >= 0 && DWORD(index) < m_labelCount && m_pLabels ? &m_pLabels[index] : nullptr;
}

const Matrix4* ScreenLayeredLabels::GetGroupMatrix(DWORD group) const {
  return group < kLabelGroupCount ? &m_groupMatrices[group] : nullptr;
}

bool ScreenLayeredLabels::GetLabelPosition(Vector3* out, INT label) const {
  const LabelRecord* l = GetLabel(label);
  if (!l || !out) return false;
  *out = Vector3{l->x, l->bottomAnchored ? l->y - GetBottomBand() : l->y, l->z};
  return true;
}

bool ScreenLayeredLabels::PlaceLabelLayer(const LabelRecord& label, DWORD layer, float t) {
  const LayerState* state = GetLayer(layer);
  C3DObject* scene = m_pSceneObject;
  // The layer must exist both in the screen's list and as a group of the mesh, as the two counts
  // are separate.
  if (!state || !scene || layer >= scene->GetGroupCount() || label.group >= kLabelGroupCount) return false;
  scene->UseOwnMatrix();
  scene->SetMatrix(&m_groupMatrices[label.group]);

  // A copy, so the slide and the raise do not pile up in the layer's drawPos from frame to frame.
  Vector3 position = state->drawPos;
  // What is left of the slide: a distance of 200 at t = 0.25 puts the layer 150 units off, and at
  // t = 1 it is in place.
  const float slide = float(label.slideDistance) * (1.0f - t);
  if (label.group == kGroupSlideLeft) position.x -= slide;
  if (label.group == kGroupSlideRight) position.x += slide;
  // The band is raised on the screen, which the group's scale shrinks.
  if (label.bottomAnchored) position.y -= 2.0f * GetBottomBand() / UniformScale(m_pWorldData);

  // The channels as the level base applies them to its arrows.
  scene->SetAlpha(PlaceLayerByChannels(this, scene, layer, position));
  return true;
}

// The layer takes the group, slide and anchoring of the label it is drawn for, even when it is a
// companion from the table.
void ScreenLayeredLabels::DrawLabelLayer(INT label, DWORD layer, float t) {
  const LabelRecord* l = GetLabel(label);
  if (!l || !PlaceLabelLayer(*l, layer, t)) return;
  m_pSceneObject->RenderGroup(layer);
  if (l->bottomAnchored && m_pBottomBar) m_pBottomBar->Render();
}

void ScreenLayeredLabels::RenderProgress(INT label, float t) {
  const LabelRecord* l = GetLabel(label);
  if (!l || !m_modelLoaded) return;
  const bool placed = PlaceLabelLayer(*l, l->layer, t);
  // The overlay tints the label's own layer where it was drawn, without running its channels on.
  Matrix4 placement;
  if (placed) {
    // Copied before the companions are drawn, because each of them sets the scene mesh's matrix
    // again.
    placement = *m_pSceneObject->GetMatrix();
    m_pSceneObject->RenderGroup(l->layer);
    if (l->bottomAnchored && m_pBottomBar) m_pBottomBar->Render();
  }
  // The companions follow in table order, and are tried even when the label's own layer could not
  // be placed.
  const LayerTableEntry* table = m_paramCount && m_pLayerTables ? m_pLayerTables[0] : nullptr;
  if (table && l->layer < m_layerCount) {
    const LayerTableEntry& entry = table[l->layer];
    for (WORD k = 0; k < entry.count; ++k) DrawLabelLayer(label, entry.values[k], t);
  }
  const GameState* state = m_pWorldData->gameState;
  if (placed && state && state->developer && state->developerDrawing) RenderTint(*l, placement);
}

// Needs a layer that PlaceLabelLayer accepted: the mesh then exists and has more groups than the
// layer number, so the division is defined and r stays below 1. Layer 2 of 10 gives r = 0.2 and
// red = 0.6, which the mix below turns into 219, 99, 48, or 0xFFDB6330.
void ScreenLayeredLabels::RenderTint(const LabelRecord& label, const Matrix4& placement) {
  C3DObject* scene = m_pSceneObject;
  const float r = float(label.layer) / float(scene->GetGroupCount());
  float red = 1.0f, green = 1.0f, blue = 1.0f;
  if (r < 1.0f / 3.0f) {
    red = r * 3.0f;
    green = 0.0f;
    blue = 0.0f;
  } else if (r < 2.0f / 3.0f) {
    green = r * 1.5f;
    blue = 0.0f;
  } else if (r < 1.0f) {
    blue = r;
  }
  // Adding 0.5 rounds to the nearest step; 1.0 gives 255.5, cut to 255, so it still fits the byte.
  auto channel = [](float v) { return DWORD(v * 255.0f + 0.5f) & 0xFF; };
  const DWORD tint = 0xFF000000 | channel(red * 0.35f + 0.65f) << 16 | channel(green * 0.41f + 0.39f) << 8 |
                     channel(blue * 0.61f + 0.19f);
  scene->SetMatrix(&placement);
  scene->SetColor(tint);
  // The options belong to the mesh all labels share, so the flat drawing is switched off again
  // right after this one group.
  const DWORD options = scene->GetRenderOptions();
  scene->SetWords(scene->GetKindFlags(), (options | kFlatColorOption) & ~kLocalizedTexturesOption);
  scene->RenderGroup(label.layer);
  scene->SetWords(scene->GetKindFlags(), (options & ~kFlatColorOption) | kLocalizedTexturesOption);
}
