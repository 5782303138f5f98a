/*
 * Draws a menu scene whose layers zoom, drift with the view and play their animations.
 * ReadReleaseData fills two lists, one of moving layers and one of fixed layers, and has to come
 * before LoadReleaseModel, which uses the first to shrink wide main-page layers inside the mesh.
 * During a transition AdvanceSlow or AdvanceFast moves m_progress, and RenderZoomIn, RenderZoomOut
 * or RenderShifted turns it into a zoom or an offset. These and RenderAtCamera all end in
 * RenderLayers, which draws the moving layers first and the fixed ones over them.
 */
#include "CScreenLayeredMenu.h"

#include <algorithm>
#include <cmath>

#include "C3DObject.h"
#include "C3DObjectModifier.h"
#include "C3DObjectModifierDirectColor.h"
#include "C3DObjectModifierScalar.h"
#include "C3DObjectModifierVector.h"
#include "C3DObjectModifierVertex.h"
#include "CStream.h"
#include "GameColors.h"
#include "GameState.h"
#include "OrvaneFormat.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "SaveFields.h"
#include "ScreenSceneModel.h"
#include "StreamFields.h"
#include "WorldData.h"

namespace {

constexpr float kHalfPi = 1.57079632679489661923f;
// Main-page layers wider than the screen by more than this are shrunk to it.
constexpr float kWidthMargin = 1.05f;
// The developer overlay draws a group flat in its colour, without its localised texture.
constexpr DWORD kFlatColorOption = 0x4000;

// The developer overlay's colour of a place t: red rises over the first third, green over the
// second, blue over the last.
DWORD DeveloperColor(float t) {
  // The three shares raise red, green and blue from a dim base. At t = 0.5 they are 1, 0.75 and 0,
  // which gives green 177 and blue 48.
  float a = 0.0f, b = 0.0f, c = 0.0f;
  if (t < 1.0f / 3.0f) {
    a = 3.0f * t;
  } else if (t < 2.0f / 3.0f) {
    a = 1.0f;
    b = 1.5f * t;
  } else if (t < 1.0f) {
    a = b = 1.0f;
    c = t;
  } else {
    a = b = c = 1.0f;
  }
  auto channel = [](float v) { return DWORD(v * 255.0f) & 0xFF; };
  return 0xFF000000 | channel(0.65f + 0.35f * a) << 16 | channel(0.39f + 0.41f * b) << 8 |
         channel(0.19f + 0.61f * c);
}

// Scales a point of three floats in place. Only y is moved, by d and before the scaling; x and z
// scale about 0.
void ScalePoint(float* p, float k, float d) {
  p[0] *= k;
  p[1] = k * (p[1] - d);
  p[2] *= k;
}

}  // namespace

CScreenLayeredMenu::CScreenLayeredMenu(WorldData* worldData, WORD menuIndex)
    : ScreenLayeredBase(worldData, menuIndex) {
  m_typeCode = kScreenTypeMenuScene;
}

CScreenLayeredMenu::~CScreenLayeredMenu() { FreeRecords(); }

// Clears the pointers and the counts as well, so a second call does nothing and the record getters
// answer null afterwards.
void CScreenLayeredMenu::FreeRecords() {
  if (m_pLayerRecords) ENGINE_FREE(m_pLayerRecords);
  if (m_pFixedRecords) ENGINE_FREE(m_pFixedRecords);
  m_pLayerRecords = nullptr;
  m_pFixedRecords = nullptr;
  m_layerRecordCount = 0;
  m_fixedRecordCount = 0;
}

// Drops the records along with the scene; UnloadReleaseModel leaves them, so the models can be
// loaded again without reading the stream.
HRESULT CScreenLayeredMenu::Unload() {
  FreeRecords();
  return ScreenLayeredBase::Unload();
}

// A menu has no params: there is nothing to allocate, and GetParamRecord answers null for any
// index.
HRESULT CScreenLayeredMenu::AllocateParamRecords() { return RESULT_OK; }

ParamRecord* CScreenLayeredMenu::GetParamRecord(DWORD) { return nullptr; }

// Builds both lists in local arrays and puts them in place at the very end, so a bad stream or a
// lack of memory leaves the earlier records as they were.
HRESULT CScreenLayeredMenu::ReadReleaseData(CStream* stream) {
  // The base reads first, since its data comes earlier in the stream and the layer numbers below
  // are checked against m_layerCount.
  HRESULT r = ScreenLayeredBase::ReadReleaseData(stream);
  if (r < 0) return r;

  // The colour, alpha and fitted keys of a record are its position's layer's: a record past the
  // layers, or one naming no layer, would reach past them.
  DWORD n = 0;
  if (!ReadDword(stream, &n) || n > m_layerCount || !BytesFit(n, kMenuLayerRecordSize, StreamBytesLeft(stream)))
    return RESULT_FAIL;
  // An empty list still asks for one record, so a null answer can only mean that memory ran out.
  // The count is checked against the bytes left before anything is allocated.
  auto* layers = static_cast<MenuLayerRecord*>(ENGINE_CALLOC(n ? n : 1, sizeof(MenuLayerRecord)));
  if (!layers) {
    m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  for (DWORD i = 0; i < n; ++i) {
    BYTE b[kMenuLayerRecordSize];
    MenuLayerRecord& record = layers[i];
    // The layer number is stored and checked in one step. In the stream it takes bytes 0 to 3, the
    // two switches are bytes 4 and 5, and the floats start at byte 8.
    if (!stream->Read(b, 1, kMenuLayerRecordSize) || (record.layer = LoadU32(b)) >= m_layerCount) {
      ENGINE_FREE(layers);
      return RESULT_FAIL;
    }
    record.endOnly = b[4];
    record.mainPage = b[5];
    record.depth = LoadF32(b + 8);
    record.parallax = Vector2{LoadF32(b + 12), LoadF32(b + 16)};
  }

  DWORD m = 0;
  MenuFixedLayerRecord* fixed = nullptr;
  // From here on a failure also has to free the first list, so errors are collected in good and
  // handled in one place.
  bool good = ReadDword(stream, &m) && BytesFit(m, kMenuFixedRecordSize, StreamBytesLeft(stream));
  if (good) fixed = static_cast<MenuFixedLayerRecord*>(ENGINE_CALLOC(m ? m : 1, sizeof(MenuFixedLayerRecord)));
  if (good && !fixed) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
  for (DWORD j = 0; fixed && good && j < m; ++j) {
    BYTE b[kMenuFixedRecordSize];
    good = stream->Read(b, 1, kMenuFixedRecordSize) && (fixed[j].layer = LoadU32(b)) < m_layerCount;
  }
  if (!good || !fixed) {
    ENGINE_FREE(layers);
    if (fixed) ENGINE_FREE(fixed);
    // A stream that read well but has no second array means memory ran out; any other way here is
    // bad data.
    return good ? RESULT_OUT_OF_MEMORY : RESULT_FAIL;
  }

  FreeRecords();
  m_pLayerRecords = layers;
  m_layerRecordCount = n;
  m_pFixedRecords = fixed;
  m_fixedRecordCount = m;
  return RESULT_OK;
}

const MenuLayerRecord* CScreenLayeredMenu::GetLayerRecord(DWORD index) const {
  return index < m_layerRecordCount ? &m_pLayerRecords[index] : nullptr;
}

const MenuFixedLayerRecord* CScreenLayeredMenu::GetFixedRecord(DWORD index) const {
  return index < m_fixedRecordCount ? &m_pFixedRecords[index] : nullptr;
}

// The order is fixed: the models supply the layer boxes, ComputeSceneScale sets m_scaleX, and
// FitMainPageLayers needs both to measure the width.
HRESULT CScreenLayeredMenu::LoadReleaseModel() {
  WCHAR stem[kWorldPathLength];
  FormatModelStem(u"menu", stem);
  ScreenTextureShift shift(m_pWorldData);
  if (LoadLayeredModels(stem) < 0) return RESULT_FAIL;
  ComputeSceneScale();
  FitMainPageLayers();
  return RESULT_OK;
}

HRESULT CScreenLayeredMenu::UnloadReleaseModel() {
  ScreenLayeredBase::UnloadReleaseModel();
  ReleaseMeshBuffers();
  return RESULT_OK;
}

void CScreenLayeredMenu::ComputeSceneScale() {
  const GameState* gs = m_pWorldData->gameState;
  const float sx = gs ? gs->scaleX : 1.0f;
  const float sy = gs ? gs->scaleY : 1.0f;
  const float referenceWidth = gs ? gs->referenceSize[0] : 1024.0f;
  // The larger scale serves both axes, so the pictures keep their shape and still cover the
  // screen.
  if (sx < sy) {
    m_scaleX = m_scaleY = sy;
    // Pulls positions together when the height decides the scale: a virtual width of 1024, a
    // reference width of 1024 and sy = 1.25 give 1024 / 1280 = 0.8.
    m_fitRatio = float(m_pWorldData->virtualWidth) / (referenceWidth * sy);
  } else {
    m_scaleX = m_scaleY = sx;
    m_fitRatio = 1.0f;
  }
}

// Changes the vertices and keys themselves but not the stored boxes. A second call on the same
// mesh would measure the old width and shrink it again, so it has to run once per load.
void CScreenLayeredMenu::FitMainPageLayers() {
  C3DObject* scene = m_pSceneObject;
  if (!scene) return;
  bool any = false;
  float minX = 0.0f, minY = 0.0f, maxX = 0.0f;
  for (DWORD i = 0; i < m_layerRecordCount; ++i) {
    if (!m_pLayerRecords[i].mainPage) continue;
    const float* box = m_pLayers[m_pLayerRecords[i].layer].box;
    // The first main-page box seeds the limits; starting from 0 would stretch them to the origin.
    minX = any ? std::min(minX, box[0]) : box[0];
    minY = any ? std::min(minY, box[1]) : box[1];
    maxX = any ? std::max(maxX, box[2]) : box[2];
    any = true;
  }
  if (!any) return;
  const float W = float(m_pWorldData->virtualWidth);
  const float width = (maxX - minX) * m_scaleX;
  // Layers only a little wider than the screen keep their size (k = 1 changes nothing).
  if (!(width > kWidthMargin * W)) return;
  // With W = 1000 the limit is 1050, so layers 1400 wide get k = 0.75.
  const float k = kWidthMargin * W / width;
  const float d = k * minY;

  // The early exits all lie before the lock, and nothing returns between here and Unlock.
  if (scene->Lock() < 0) return;
  const UINT groups = scene->GetGroupCount();
  const UINT vertices = scene->GetVertexCount();
  for (DWORD i = 0; i < m_layerRecordCount; ++i) {
    const MenuLayerRecord& record = m_pLayerRecords[i];
    if (!record.mainPage) continue;
    if (record.layer < groups) {
      INT first = 0, count = 0, firstIndex, indexCount, primitives, type, cull, id;
      scene->GetGroup(record.layer, &first, &count, &firstIndex, &indexCount, &primitives, &type, &cull, &id);
      // The group's range is cut to the mesh at both ends, so a negative start or a count that is
      // too long touches no foreign vertex.
      for (INT v = std::max(first, 0); v < first + count && UINT(v) < vertices; ++v) {
        Vector3 p;
        scene->GetPosition(&p, UINT(v));
        float q[3] = {p.x, p.y, p.z};
        ScalePoint(q, k, d);
        scene->SetPosition(UINT(v), q[0], q[1], q[2]);
      }
    }
    // The keys follow the layer at the record's position, which the record count keeps a layer.
    if (C3DObjectModifier* position = GetAnimation(i, MODIFIER_POSITION)) {
      auto* keys = static_cast<ModifierKeyVector*>(position->GetKeys());
      // Animated positions are in the same units as the vertices and must shrink with them.
      // ScalePoint reads x, y and z as three floats in a row.
      for (UINT key = 0; keys && key < position->GetKeyCount(); ++key) ScalePoint(&keys[key].x, k, d);
    }
    ScaleVertexKeys(i, k, d);
  }
  scene->Unlock(1);
}

// Vertex animation holds whole triangle positions of its own; left unscaled, they would bring back
// the old size as soon as the channel is applied.
void CScreenLayeredMenu::ScaleVertexKeys(DWORD layer, float k, float d) {
  C3DObjectModifier* channel = GetAnimation(layer, MODIFIER_VERTEX_POSITION);
  auto* keys = channel ? static_cast<ModifierKeyTriangles*>(channel->GetKeys()) : nullptr;
  for (UINT key = 0; keys && key < channel->GetKeyCount(); ++key) {
    auto* triangles = static_cast<ModifierTrianglePositions*>(keys[key].triangles);
    for (DWORD t = 0; triangles && t < keys[key].triangleCount; ++t) {
      // The corners lie in one flat array of nine floats, so corner 2 starts at index 6.
      for (int corner = 0; corner < 3; ++corner) ScalePoint(&triangles[t].corners[3 * corner], k, d);
    }
  }
}

void CScreenLayeredMenu::ResetTransition() {
  m_progress = 0.0f;
  m_auxWord = 0;
}

// Answers 1 on the tick that passes the end and has by then set the progress back to 0. The caller
// must switch views on that answer, or the next drawing starts the transition over.
INT CScreenLayeredMenu::Advance(float step) {
  m_progress += step * float(m_pWorldData->frameFactor);
  if (!(m_progress > 1.0f)) return 0;
  m_progress = 0.0f;
  return 1;
}

INT CScreenLayeredMenu::AdvanceSlow() { return Advance(kMenuSlowStep); }

INT CScreenLayeredMenu::AdvanceFast() { return Advance(kMenuFastStep); }

// Draws the scene at a given zoom and view offset. A null offset counts as no offset, and a scene
// that is not loaded is no error.
HRESULT CScreenLayeredMenu::RenderLayers(const float* offset, float zoom, bool skipEndOnly, bool skipMainPage) {
  C3DObject* scene = m_pSceneObject;
  if (!m_modelLoaded || !scene) return RESULT_OK;
  const float ox = offset ? offset[0] : 0.0f;
  const float oy = offset ? offset[1] : 0.0f;
  const GameState* gs = m_pWorldData->gameState;
  const bool developer = gs && gs->developer && gs->developerDrawing;
  const UINT groups = scene->GetGroupCount();

  for (DWORD i = 0; i < m_layerRecordCount; ++i) {
    const MenuLayerRecord& record = m_pLayerRecords[i];
    if ((skipEndOnly && record.endOnly) || (skipMainPage && record.mainPage)) continue;
    // Depth sets how strongly a layer answers the zoom: at zoom 1 a depth of 0.5 gives 1.5, a
    // depth of 0 stays at 1, and a depth of -1 gives 0 and is skipped.
    const float m = zoom * record.depth + 1.0f;
    // A layer zoomed to nothing has nothing to draw (and no place to divide by).
    if (m == 0.0f || record.layer >= groups) continue;
    const LayerState& layer = m_pLayers[record.layer];
    scene->UseOwnMatrix();
    scene->Identity();
    const Vector3 scale = {m * m_scaleX, m * m_scaleY, 1.0f};
    Vector3 position = {layer.drawPos.x / m + record.parallax.x * ox * m_scaleX,
                        layer.drawPos.y / m + record.parallax.y * oy * m_scaleY, layer.drawPos.z / m};

    // These channels work on the geometry and not on the matrix, so they have to run before the
    // group is drawn.
    for (INT kind : {MODIFIER_VERTEX_POSITION, MODIFIER_VERTEX_TEXTURE}) {
      if (auto* channel = static_cast<C3DObjectModifierVertex*>(GetAnimation(record.layer, kind))) channel->Apply();
    }
    if (auto* channel = static_cast<C3DObjectModifierPosition*>(GetAnimation(record.layer, MODIFIER_POSITION))) {
      Vector3 move;
      channel->Apply(&move);
      position.x += move.x;
      position.y += move.y;
      position.z += move.z;
    }
    // Comes after parallax and animation have been added, so those movements are narrowed along
    // with the resting place.
    position.x *= m_fitRatio;
    scene->ScaleV(&scale);
    scene->TranslateV(&position);
    if (auto* channel = static_cast<C3DObjectModifierScale*>(GetAnimation(record.layer, MODIFIER_SCALE)))
      scene->ScaleUniform(channel->Apply());
    if (auto* channel = static_cast<C3DObjectModifierRotation*>(GetAnimation(record.layer, MODIFIER_ROTATION))) {
      Vector3 rotation;
      channel->Apply(&rotation);
      scene->RotateZLocal(rotation.z);
    }
    // Colour and alpha are looked up by the record's position i, the channels above by
    // record.layer. Reordering the records would therefore give layers each other's colours.
    auto* color = static_cast<C3DObjectModifierDirectColor*>(GetAnimation(i, MODIFIER_DIRECT_COLOR));
    // White is set when there is no colour channel, since the groups share one mesh and the colour
    // of the previous layer would otherwise stay on.
    scene->SetColor(color ? color->Apply() : kOpaqueWhite);
    if (auto* alpha = static_cast<C3DObjectModifierDirectAlpha*>(GetAnimation(i, MODIFIER_DIRECT_ALPHA))) {
      const INT value = alpha->Apply();
      // Limited before the cast, because a value of 300 would wrap round to 44 as a byte.
      scene->SetAlpha(BYTE(std::clamp(value, 0, 255)));
    }
    scene->RenderGroup(record.layer);
    if (developer) RenderDeveloperTint(record.layer, float(i) / float(m_layerRecordCount));
  }

  // Fixed layers ignore zoom, depth and parallax, and of the animation channels only the vertex
  // positions apply to them.
  for (DWORD j = 0; j < m_fixedRecordCount; ++j) {
    const DWORD group = m_pFixedRecords[j].layer;
    if (group >= groups) continue;
    const LayerState& layer = m_pLayers[group];
    scene->UseOwnMatrix();
    scene->Identity();
    const Vector3 scale = {m_scaleX, m_scaleY, 1.0f};
    Vector3 position = {layer.drawPos.x + m_scaleX, layer.drawPos.y + m_scaleY, layer.drawPos.z};
    if (auto* channel = static_cast<C3DObjectModifierVertex*>(GetAnimation(group, MODIFIER_VERTEX_POSITION)))
      channel->Apply();
    position.x *= m_fitRatio;
    scene->ScaleV(&scale);
    scene->TranslateV(&position);
    scene->SetColor(kOpaqueWhite);
    scene->RenderGroup(group);
    if (developer) {
      // Without moving layers there is no count to divide by, and 1 picks the last colour of the
      // range.
      RenderDeveloperTint(group, m_layerRecordCount ? float(j) / float(m_layerRecordCount) : 1.0f);
    }
  }
  return RESULT_OK;
}

// Draws the group a second time over itself in the tint, so it must follow the normal drawing
// while the matrix is still set.
void CScreenLayeredMenu::RenderDeveloperTint(DWORD group, float t) {
  C3DObject* scene = m_pSceneObject;
  scene->SetColor(DeveloperColor(t));
  const DWORD kind = scene->GetKindFlags();
  const DWORD options = scene->GetRenderOptions();
  scene->SetWords(kind, (options | kFlatColorOption) & ~kLocalizedTexturesOption);
  scene->RenderGroup(group);
  scene->SetWords(kind, (options & ~kFlatColorOption) | kLocalizedTexturesOption);
}

HRESULT CScreenLayeredMenu::RenderZoomIn() {
  // The sine starts fast and settles softly: the zoom is 0 at the start, about 0.71 halfway and 1
  // at the end, the zoom RenderAtCamera uses.
  return RenderLayers(nullptr, std::sin(m_progress * kHalfPi), true, false);
}

HRESULT CScreenLayeredMenu::RenderZoomOut() {
  // Runs from 2 down to 1 with the same easing, about 1.29 halfway, so it too ends at the resting
  // zoom.
  return RenderLayers(nullptr, 2.0f - std::sin(m_progress * kHalfPi), true, false);
}

HRESULT CScreenLayeredMenu::RenderShifted() {
  // The offset grows evenly with the progress up to m_shiftTarget. RenderLayers uses just its x
  // and y.
  const float offset[3] = {m_progress * m_shiftTarget.x, m_progress * m_shiftTarget.y, m_progress * m_shiftTarget.z};
  return RenderLayers(offset, 1.0f, true, false);
}

HRESULT CScreenLayeredMenu::RenderAtCamera(bool skipEndOnly, bool skipMainPage) {
  const GameState* gs = m_pWorldData->gameState;
  // Without a game state the view counts as centred.
  return RenderLayers(gs ? gs->viewOffset : nullptr, 1.0f, skipEndOnly, skipMainPage);
}
