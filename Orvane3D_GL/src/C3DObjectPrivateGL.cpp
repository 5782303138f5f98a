/*
 * Draws a mesh through OpenGL from display lists, client arrays or single vertices. A committed
 * Unlock compiles one list per drawable group; DrawBody calls that list when there is one and
 * otherwise checks the group and draws it from host memory. Render and RenderGroup wrap the passes
 * in states, transform and textures, the raw variants leave states and textures to the caller, and
 * BeginGroup, DrawGroup and EndGroup split the same work into steps. State changes go through the
 * shared GLStateCache, which is settled before each draw, and failures collect in m_lastDraw.
 */
#include "C3DObjectPrivateGL.h"

#include <cstring>

#include "C3DEngine.h"
#include "C3DObjectIndexGL.h"
#include "C3DTexture.h"
#include "C3DView.h"
#include "GLRendererState.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "wgl/OpenGL.h"

namespace {

// Render options read here.
constexpr DWORD kOptionLights = 0x1;
constexpr DWORD kOptionLighting = 0x2;
constexpr DWORD kOptionFog = 0x4;
constexpr DWORD kOptionAlpha = 0x8;
constexpr DWORD kOptionMaterial = 0x20;
constexpr DWORD kOptionStates = 0x400;
constexpr DWORD kOptionTexture0 = 0x800;
constexpr DWORD kOptionTexture1 = 0x1000;
constexpr DWORD kOptionWireframe = 0x4000;
constexpr DWORD kOptionDepthTest = 0x8000;
constexpr DWORD kOptionDepthWrite = 0x10000;
constexpr DWORD kOptionObjectColor = 0x20000;
// Groups of up to this many indices in the mesh colour are sent vertex by vertex: the driver
// gathers a run of them into one draw, where client arrays cost it a draw each.
constexpr int64_t kImmediateMostElements = 64;

// Splits an ARGB value into red, green, blue and alpha from 0 to 1: 0xFF804020 gives about 0.50,
// 0.25, 0.13 and 1.0.
void ColorOf(DWORD argb, float out[4]) {
  out[0] = float((argb >> 16) & 0xFF) / 255.0f;
  out[1] = float((argb >> 8) & 0xFF) / 255.0f;
  out[2] = float(argb & 0xFF) / 255.0f;
  out[3] = float(argb >> 24) / 255.0f;
}

// An object's draw: its states, textures and defaults are sent with its draws, not as they are set.
class Drawing {
 public:
  // The flag lasts as long as the object, so a function that returns early still clears it.
  explicit Drawing(const WorldData* worldData) : cache_(GLCache(worldData)) { cache_.SetDrawing(true); }
  ~Drawing() { cache_.SetDrawing(false); }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

 private:
  GLStateCache& cache_;
};

}  // namespace

C3DObjectPrivateGL::C3DObjectPrivateGL(WorldData* worldData, DWORD vertexKind)
    : C3DObjectMemory(worldData, vertexKind) {}

C3DObjectPrivateGL::~C3DObjectPrivateGL() = default;

C3DObjectIndexGL* C3DObjectPrivateGL::IndexGL() const {
  // Index objects of this renderer are all of the OpenGL kind.
  return static_cast<C3DObjectIndexGL*>(m_pIndexInUse);
}

void C3DObjectPrivateGL::Note(HRESULT result) {
  // A failure sticks: a later pass that succeeds does not reset m_lastDraw, so one bad group marks
  // the whole render as failed.
  if (result < 0) m_lastDraw = RESULT_FAIL;
}

// ---- vertex members ----

void C3DObjectPrivateGL::SetTexCoord(UINT i, float u, float v) { C3DObjectMemory::SetTexCoord(i, u, 1.0f - v); }

// The v coordinate is stored flipped, 0.25 as 0.75, and the getter flips it back. Code that reads
// the vertex memory directly sees the flipped value.
void C3DObjectPrivateGL::SetTexCoord2(UINT i, float u, float v) { C3DObjectMemory::SetTexCoord2(i, u, 1.0f - v); }

// The colour array is read as four bytes in the order red, green, blue, alpha. On a little-endian
// host 0xFF112233 therefore has to be stored as 0xFF332211, whose bytes are 11 22 33 FF.
void C3DObjectPrivateGL::SetVertexColor(UINT i, DWORD argb) { C3DObjectMemory::SetVertexColor(i, SwapRedBlue(argb)); }

Vector2* C3DObjectPrivateGL::GetTexCoord(Vector2* out, UINT i) {
  C3DObjectMemory::GetTexCoord(out, i);
  // Only a member the vertex really has is flipped back; otherwise the base class's answer is
  // returned unchanged.
  if (Member(i, m_pLayout->texCoord)) out->y = 1.0f - out->y;
  return out;
}

Vector2* C3DObjectPrivateGL::GetTexCoord2(Vector2* out, UINT i) {
  C3DObjectMemory::GetTexCoord2(out, i);
  if (Member(i, m_pLayout->texCoord2)) out->y = 1.0f - out->y;
  return out;
}

DWORD C3DObjectPrivateGL::GetVertexColor(UINT i) { return SwapRedBlue(C3DObjectMemory::GetVertexColor(i)); }

// ---- transforms and states ----

HRESULT C3DObjectPrivateGL::BeginTransform() {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  C3DView* view = engine ? engine->GetView() : nullptr;
  bool screen = GetVertexKind() == kObjectVertexScreen;
  if (view) {
    if (screen)
      view->ApplyProjection();
    else
      view->ApplyView();
  }
  // The matrices go to the context with the draw, and not at all when they are the last ones.
  GLStateCache& gl = GLCache(m_pWorldData);
  // Each push needs the pop in EndTransform, so every caller of BeginTransform must reach
  // EndTransform, also after a failed draw.
  gl.PushModelview();
  // A screen object's matrix replaces the current modelview, while any other object's matrix is
  // multiplied onto it, which keeps the view in effect.
  if (m_pMatrix) {
    if (screen)
      gl.LoadModelview(m_pMatrix->m);
    else
      gl.MultModelview(m_pMatrix->m);
  } else if (screen) {
    // Without a matrix of its own a screen object still loads, so that the modelview left by
    // earlier drawing does not move it.
    gl.LoadModelview(nullptr);
  }
  return RESULT_OK;
}

HRESULT C3DObjectPrivateGL::EndTransform() {
  GLCache(m_pWorldData).PopModelview();
  return RESULT_OK;
}

HRESULT C3DObjectPrivateGL::RecordStates() {
  const WorldData* wd = m_pWorldData;
  DWORD options = m_renderOptions;
  GLStateCache& gl = GLCache(wd);
  // Fog, like each light below, needs both the object's option and the world's own switch.
  gl.Want(GL_FOG, (options & kOptionFog) && wd->fog.enabledInUse);
  if (options & kOptionAlpha) {
    gl.Want(GL_ALPHA_TEST, true);
    gl.Want(GL_BLEND, true);
    gl.WantBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    gl.Want(GL_ALPHA_TEST, false);
    gl.Want(GL_BLEND, false);
  }
  if (GetVertexKind() == kObjectVertexPointSprite) {
    gl.Want(GL_POINT_SPRITE, true);
    gl.WantPointSize(m_pointSize);
  } else {
    gl.Want(GL_POINT_SPRITE, false);
  }
  gl.Want(GL_COLOR_MATERIAL, options & kOptionMaterial);
  gl.Want(GL_LIGHT0, (options & kOptionLights) && wd->lights[0].enabledInUse);
  gl.Want(GL_LIGHT1, (options & kOptionLights) && wd->lights[1].enabledInUse);
  gl.Want(GL_LIGHTING, options & kOptionLighting);
  if (options & kOptionDepthTest) {
    gl.Want(GL_DEPTH_TEST, true);
    gl.WantDepthFunc(GL_LESS);
    // Depth is written only when the object asks for it and the world's depthTestInUse is set;
    // otherwise the object is tested against the depth buffer but leaves it unchanged.
    gl.WantDepthMask(((options & kOptionDepthWrite) && wd->depthTestInUse) ? GL_TRUE : GL_FALSE);
  } else if ((options & kOptionDepthWrite) && wd->depthTestInUse) {
    // OpenGL writes no depth while the depth test is disabled. Writing without testing therefore
    // keeps the test on with a comparison that passes for every fragment.
    gl.Want(GL_DEPTH_TEST, true);
    gl.WantDepthFunc(GL_ALWAYS);
    gl.WantDepthMask(GL_TRUE);
  } else {
    // With the test disabled the comparison has no effect and no depth is written. The mask stays
    // on, since glClear of the depth buffer obeys it too.
    gl.Want(GL_DEPTH_TEST, false);
    gl.WantDepthFunc(GL_NEVER);
    gl.WantDepthMask(GL_TRUE);
  }
  gl.WantPolygonMode(((options & kOptionWireframe) || wd->wireframe) ? GL_LINE : GL_FILL);
  gl.SettleOutsideDraws();
  return RESULT_OK;
}

void C3DObjectPrivateGL::ApplyStates() { RecordStates(); }

// The defaults are wanted here and sent with the next draw that does not set its own: a frame of
// objects with states sends them at most once.
void C3DObjectPrivateGL::SetDefaultStates() {
  // Only the depth states and the colour control return to defaults here. Blending, fog, lighting
  // and polygon mode keep the values last wanted until another object records its own.
  GLStateCache& gl = GLCache(m_pWorldData);
  gl.Want(GL_DEPTH_TEST, true);
  gl.WantDepthFunc(GL_LESS);
  gl.WantDepthMask(GL_TRUE);
  gl.WantColorControl(GL_SINGLE_COLOR);
  gl.SettleOutsideDraws();
}

void C3DObjectPrivateGL::ApplyCullMode(INT cull) {
  GLStateCache& gl = GLCache(m_pWorldData);
  // 1 and 3 cull counter-clockwise faces, 2 clockwise ones; any other value draws both sides.
  if (cull == 1 || cull == 2 || cull == 3) {
    gl.Want(GL_CULL_FACE, true);
    // Back faces are always the ones culled, so the winding called front picks the side that
    // disappears. For 2, counter-clockwise is front and clockwise faces go; for 1 and 3 it is the
    // reverse.
    gl.WantFrontFace(cull == 2 ? GL_CCW : GL_CW);
  } else {
    gl.Want(GL_CULL_FACE, false);
    gl.WantFrontFace(GL_CW);
  }
  gl.WantCullFace(GL_BACK);
}

void C3DObjectPrivateGL::TexturingOff() {
  GLStateCache& gl = GLCache(m_pWorldData);
  // The extension's function pointer is tested as well, because it is null when the loader did not
  // find it.
  if (GLMultitexture(m_pWorldData) && glActiveTextureARB) {
    for (int unit = 0; unit < 2; ++unit) gl.WantOnUnit(unit, GL_TEXTURE_2D, false);
    // Later texture work without a stage of its own goes to the first unit.
    gl.ActiveUnit(0);
  } else {
    gl.WantOnUnit(0, GL_TEXTURE_2D, false);
  }
}

void C3DObjectPrivateGL::ApplyTextures(UINT group) {
  DWORD options = m_renderOptions;
  // The object's own wireframe option skips its textures; the world's wireframe switch, which only
  // RecordStates reads, does not.
  if (options & kOptionWireframe) return;
  // The second-texture option covers both stages by itself and takes precedence, so the
  // first-texture option need not be set with it.
  if (options & kOptionTexture1) {
    for (UINT stage = 0; stage < 2; ++stage)
      if (C3DTexture* texture = GetStageTexture(group, stage)) texture->Apply(options, stage);
  } else if (options & kOptionTexture0) {
    if (C3DTexture* texture = GetStageTexture(group, 0)) texture->Apply(options, 0);
  }
}

// ---- client arrays ----

BYTE* C3DObjectPrivateGL::EnableArray(UINT firstVertex, INT offset, unsigned array) {
  BYTE* at = Member(firstVertex, offset);
  // An array whose member is absent is switched off, so that a draw does not read through a
  // pointer left by an earlier mesh.
  GLCache(m_pWorldData).ClientState(array, at != nullptr);
  return at;
}

void C3DObjectPrivateGL::SetVertexArray(UINT firstVertex) {
  // The pointer starts at the group's first vertex, so index values count from there: with
  // firstVertex 100, index 3 reads vertex 103. CheckGroup does the same sum. OpenGL reads this
  // host memory at the draw, so it must still be valid then.
  if (BYTE* at = EnableArray(firstVertex, m_pLayout->position, GL_VERTEX_ARRAY))
    glVertexPointer(3, GL_FLOAT, m_pLayout->stride, at);
}

void C3DObjectPrivateGL::SetTexCoordArray(UINT firstVertex) {
  if (BYTE* at = EnableArray(firstVertex, m_pLayout->texCoord, GL_TEXTURE_COORD_ARRAY))
    glTexCoordPointer(2, GL_FLOAT, m_pLayout->stride, at);
}

void C3DObjectPrivateGL::SpareArray1() {}

void C3DObjectPrivateGL::SetNormalArray(UINT firstVertex) {
  if (BYTE* at = EnableArray(firstVertex, m_pLayout->normal, GL_NORMAL_ARRAY))
    glNormalPointer(GL_FLOAT, m_pLayout->stride, at);
}

void C3DObjectPrivateGL::SetColorArray(UINT firstVertex) {
  if (BYTE* at = EnableArray(firstVertex, m_pLayout->color, GL_COLOR_ARRAY))
    glColorPointer(4, GL_UNSIGNED_BYTE, m_pLayout->stride, at);
}

void C3DObjectPrivateGL::SpareArray2() {}

// ---- drawing ----

const GroupRecord* C3DObjectPrivateGL::PassGroup(UINT pass, UINT* group) const {
  // A pass is turned into a group in two steps: the record at the pass position gives an id, and
  // the record at that id is the one drawn. If record 0 has id 2, pass 0 draws group 2 with list
  // 2. On the null returns *group is not written, so callers must test the record first.
  if (!m_pIndexInUse || pass >= m_groupCount) return nullptr;
  const GroupRecord* record = m_pIndexInUse->GetGroupRecord(pass);
  if (!record || record->id < 0 || UINT(record->id) >= m_groupCount) return nullptr;
  *group = UINT(record->id);
  return m_pIndexInUse->GetGroupRecord(*group);
}

HRESULT C3DObjectPrivateGL::DrawGroupImmediate(const GroupRecord* group) {
  C3DObjectIndexGL* index = IndexGL();
  // The whole range is checked before glBegin, because the loop reads vertices and indices without
  // further tests. The number of vertices sent is the record's indexCount, not a count derived
  // from its primitives.
  if (!index || !group || index->CheckGroup(group, group->indexCount, m_storedVertices) < 0) return RESULT_FAIL;
  bool twoSets = (m_renderOptions & kOptionTexture1) && glMultiTexCoord2fARB;
  const VertexLayout& layout = *m_pLayout;
  glBegin(GLPrimitiveMode(group->primitiveType));
  for (INT k = 0; k < group->indexCount; ++k) {
    UINT vertex = UINT(group->firstVertex + index->GetIndex(UINT(group->firstIndex + k)));
    const BYTE* v = m_pVertices + size_t(vertex) * layout.stride;
    const BYTE* rgba = v + layout.color;
    glColor4f(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
    if (layout.texCoord >= 0) {
      float first[2];
      std::memcpy(first, v + layout.texCoord, sizeof first);
      if (twoSets) {
        // A vertex without a second coordinate set uses the first one for both texture units.
        float second[2] = {first[0], first[1]};
        if (layout.texCoord2 >= 0) std::memcpy(second, v + layout.texCoord2, sizeof second);
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, first[0], first[1]);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, second[0], second[1]);
      } else {
        glTexCoord2f(first[0], first[1]);
      }
    }
    if (layout.normal >= 0) {
      DWORD specular;
      // The specular colour is read without a test of its own offset, so a layout with normals
      // must have that member as well. glMaterialfv is one of the calls permitted between glBegin
      // and glEnd.
      std::memcpy(&specular, v + layout.specular, sizeof specular);
      float color[4];
      ColorOf(specular, color);
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, color);
      float normal[3];
      std::memcpy(normal, v + layout.normal, sizeof normal);
      glNormal3f(normal[0], normal[1], normal[2]);
    } else if (layout.texCoord >= 0) {
      // Sets the current normal explicitly, so that the vertex does not inherit one from an
      // earlier draw.
      glNormal3f(0.0f, 0.0f, 0.0f);
    }
    float position[3];
    std::memcpy(position, v + layout.position, sizeof position);
    // The position goes last: glVertex3f emits the vertex with the colour, coordinates and normal
    // current at that moment.
    glVertex3f(position[0], position[1], position[2]);
  }
  glEnd();
  return RESULT_OK;
}

void C3DObjectPrivateGL::CompileLists() {
  C3DObjectIndexGL* index = IndexGL();
  if (!index || m_groupCount == 0) return;
  // The old names are given back first, which also leaves each group at 0 until its new list is
  // complete.
  index->DeleteLists();
  ApplyStates();
  BeginTransform();
  GLCache(m_pWorldData).LoadModelview(nullptr);
  GLuint base = glGenLists(GLsizei(m_groupCount));
  if (base && glIsList(base)) {
    // From here the index object owns the whole range and deletes it later, including the names of
    // groups skipped below.
    index->KeepLists(base, m_groupCount);
    glListBase(base);
    for (UINT pass = 0; pass < m_groupCount; ++pass) {
      UINT group;
      const GroupRecord* record = PassGroup(pass, &group);
      // A group that cannot be drawn gets no list: its draws are refused from the arrays.
      if (!record || index->CheckGroup(record, record->indexCount, m_storedVertices) < 0) continue;
      // The list is named by group, not by pass, to match the lookup in DrawBody. GL_COMPILE
      // records without drawing and copies the vertex values, so later changes to vertices or to
      // the texture option reach the list only when it is compiled again.
      glNewList(base + group, GL_COMPILE);
      DrawGroupImmediate(record);
      glEndList();
      index->SetList(group, base + group);
    }
  } else if (base) {
    glDeleteLists(base, GLsizei(m_groupCount));
  }
  EndTransform();
}

HRESULT C3DObjectPrivateGL::Unlock(BYTE commit) {
  HRESULT result = C3DObjectPrivate::Unlock(commit);
  // The lists carry vertex colours, so a mesh with kObjectColorInUse gets none compiled here. The
  // index object is unlocked only after compilation has read it, and its result is not passed on.
  if (commit && !(m_kindFlags & kObjectColorInUse)) CompileLists();
  if (m_pIndexInUse) m_pIndexInUse->Unlock(commit);
  return result;
}

HRESULT C3DObjectPrivateGL::DrawBody(UINT group, const GroupRecord* record) {
  C3DObjectIndexGL* index = IndexGL();
  if (!index) return RESULT_FAIL;
  GLStateCache& gl = GLCache(m_pWorldData);
  // Sends the pending states and matrices, so it has to come before either kind of draw.
  gl.Settle();
  if (UINT list = index->GetList(group)) {
    glCallList(list);
    // The list issued its own glColor4f calls, so the colour remembered by the cache no longer
    // describes the context.
    gl.ColorSetByDraw();
    return RESULT_OK;
  }
  // This count comes from the primitive count, as glDrawElements uses it, whereas the lists were
  // checked against indexCount.
  if (index->CheckGroup(record, C3DObjectIndexGL::ElementCount(record), m_storedVertices) < 0) return RESULT_FAIL;
  if (DrawsInMeshColourImmediate(record)) {
    float color[4];
    ColorOf(m_color, color);
    gl.Color(color);
    DrawInMeshColourImmediate(record);
    return RESULT_OK;
  }
  UINT first = UINT(record->firstVertex);
  SetVertexArray(first);
  // The mesh colour stands for the vertex colours: their array stays off.
  if (!(m_renderOptions & kOptionObjectColor)) SetColorArray(first);
  SetNormalArray(first);
  SetTexCoordArray(first);
  if (m_renderOptions & kOptionObjectColor) {
    // SetColorArray was skipped, so an array left on by an earlier draw has to be switched off
    // here or it would override the mesh colour.
    gl.ClientState(GL_COLOR_ARRAY, false);
    float color[4];
    ColorOf(m_color, color);
    gl.Color(color);
  }
  HRESULT drawn = index->DrawElements(record, m_storedVertices);
  if (!(m_renderOptions & kOptionObjectColor)) gl.ColorSetByDraw();
  return drawn;
}

bool C3DObjectPrivateGL::DrawsInMeshColourImmediate(const GroupRecord* group) const {
  // Groups with normals or a second texture are left out because the immediate path sends neither.
  // A strip of 62 triangles has 64 indices and qualifies; one of 63 has 65 and uses the arrays. An
  // unknown type counts as -1 and would qualify too, so the group must pass CheckGroup first.
  return (m_renderOptions & kOptionObjectColor) && !(m_renderOptions & kOptionTexture1) && m_pLayout->normal < 0 &&
         C3DObjectIndexGL::ElementCount(group) <= kImmediateMostElements;
}

void C3DObjectPrivateGL::DrawInMeshColourImmediate(const GroupRecord* group) {
  C3DObjectIndexGL* index = IndexGL();
  const VertexLayout& layout = *m_pLayout;
  const int64_t count = C3DObjectIndexGL::ElementCount(group);
  // The vertices the arrays would give, and nothing else: the colour, the normal and, without
  // a member of their own, the texture coordinates stay the current ones.
  glBegin(GLPrimitiveMode(group->primitiveType));
  for (int64_t k = 0; k < count; ++k) {
    // Neither the index nor the vertex is tested here; DrawBody has already run CheckGroup over
    // the same count.
    const UINT vertex = UINT(group->firstVertex + index->GetIndex(UINT(group->firstIndex + k)));
    const BYTE* v = m_pVertices + size_t(vertex) * layout.stride;
    if (layout.texCoord >= 0) {
      float uv[2];
      std::memcpy(uv, v + layout.texCoord, sizeof uv);
      glTexCoord2f(uv[0], uv[1]);
    }
    float position[3];
    std::memcpy(position, v + layout.position, sizeof position);
    glVertex3f(position[0], position[1], position[2]);
  }
  glEnd();
}

HRESULT C3DObjectPrivateGL::DrawPass(UINT pass, bool withStates) {
  UINT group;
  const GroupRecord* record = PassGroup(pass, &group);
  if (!record) return RESULT_FAIL;
  if (withStates) {
    // Culling and textures belong to the group, so they are set again for each pass, before
    // DrawBody settles the cache.
    ApplyCullMode(record->cullMode);
    ApplyTextures(group);
  }
  return DrawBody(group, record);
}

void C3DObjectPrivateGL::Render() {
  m_lastDraw = RESULT_OK;
  Drawing drawing(m_pWorldData);
  if (m_renderOptions & kOptionStates) ApplyStates();
  BeginTransform();
  TexturingOff();
  // A failed pass is noted and the remaining ones are still drawn.
  for (UINT pass = 0; pass < m_groupCount; ++pass) Note(DrawPass(pass, true));
  if (m_renderOptions & kOptionStates) SetDefaultStates();
  EndTransform();
}

void C3DObjectPrivateGL::RenderGroup(UINT pass) {
  m_lastDraw = RESULT_OK;
  Drawing drawing(m_pWorldData);
  if (m_renderOptions & kOptionStates) ApplyStates();
  BeginTransform();
  TexturingOff();
  // The argument is a pass position that PassGroup maps to a group; one out of range draws nothing
  // and is noted as a failure.
  Note(DrawPass(pass, true));
  if (m_renderOptions & kOptionStates) SetDefaultStates();
  EndTransform();
}

void C3DObjectPrivateGL::RenderRaw() {
  m_lastDraw = RESULT_OK;
  BeginTransform();
  // No states, culling or textures are set here, so the mesh is drawn with whatever the caller
  // left in effect.
  for (UINT pass = 0; pass < m_groupCount; ++pass) Note(DrawPass(pass, false));
  EndTransform();
}

void C3DObjectPrivateGL::RenderGroupRaw(UINT pass) {
  m_lastDraw = RESULT_OK;
  BeginTransform();
  Note(DrawPass(pass, false));
  EndTransform();
}

void C3DObjectPrivateGL::BeginGroup(UINT pass) {
  m_lastDraw = RESULT_OK;
  Drawing drawing(m_pWorldData);
  if (m_renderOptions & kOptionStates) ApplyStates();
  // The transform stays open when this function returns, even if the record is missing, so each
  // BeginGroup needs an EndGroup.
  BeginTransform();
  UINT group;
  const GroupRecord* record = PassGroup(pass, &group);
  if (!record) {
    Note(RESULT_FAIL);
    return;
  }
  ApplyCullMode(record->cullMode);
  // A negative first vertex is replaced by the vertex count, one past the last vertex, instead of
  // being converted to a huge unsigned number.
  UINT first = record->firstVertex >= 0 ? UINT(record->firstVertex) : m_storedVertices;
  SetVertexArray(first);
  SetNormalArray(first);
  SetTexCoordArray(first);
  if (m_renderOptions & kOptionObjectColor)
    GLCache(m_pWorldData).ClientState(GL_COLOR_ARRAY, false);
  else
    SetColorArray(first);
  TexturingOff();
  ApplyTextures(group);
}

void C3DObjectPrivateGL::DrawGroup(UINT pass) {
  UINT group;
  const GroupRecord* record = PassGroup(pass, &group);
  if (!record) {
    m_lastDraw = RESULT_FAIL;
    return;
  }
  // DrawPrimitives uses only the group number and takes range and type from the group table again;
  // the other arguments have no effect.
  DrawPrimitives(INT(group), record->firstIndex, record->primitiveCount, record->primitiveType, record->cullMode);
}

void C3DObjectPrivateGL::DrawPrimitives(INT group, INT, INT, INT, INT) {
  m_lastDraw = RESULT_OK;
  C3DObjectIndexGL* index = IndexGL();
  // The sign is tested before the conversion, since -1 as unsigned would be a very large group
  // number.
  const GroupRecord* record =
      (index && group >= 0 && UINT(group) < m_groupCount) ? index->GetGroupRecord(UINT(group)) : nullptr;
  if (!record) {
    m_lastDraw = RESULT_FAIL;
    return;
  }
  GLStateCache& gl = GLCache(m_pWorldData);
  gl.Settle();
  // A compiled group needs no arrays, so the pointers set by BeginGroup go unused and the colours
  // recorded in the list apply.
  if (UINT list = index->GetList(UINT(group))) {
    glCallList(list);
    gl.ColorSetByDraw();
    return;
  }
  if (index->CheckGroup(record, C3DObjectIndexGL::ElementCount(record), m_storedVertices) < 0) {
    m_lastDraw = RESULT_FAIL;
    return;
  }
  // The arrays follow the group drawn, which need not be the one BeginGroup pointed them at.
  UINT first = UINT(record->firstVertex);
  SetVertexArray(first);
  SetNormalArray(first);
  SetTexCoordArray(first);
  if (m_renderOptions & kOptionObjectColor) {
    float color[4];
    ColorOf(m_color, color);
    gl.Color(color);
  } else {
    SetColorArray(first);
  }
  Note(index->DrawElements(record, m_storedVertices));
  // A draw from a colour array leaves the current colour undefined.
  if (!(m_renderOptions & kOptionObjectColor)) gl.ColorSetByDraw();
}

void C3DObjectPrivateGL::EndGroup(UINT) {
  // The option is read again here, so it should not change between BeginGroup and EndGroup, or
  // states could be set without their defaults being restored.
  if (m_renderOptions & kOptionStates) SetDefaultStates();
  EndTransform();
}
