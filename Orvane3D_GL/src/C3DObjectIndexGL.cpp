/*
 * Holds the index side of an OpenGL mesh: a host index array drawn through glDrawElements, plus
 * one display-list name per group. Create sizes the name table before the base class sets up its
 * part, and Release undoes both. The mesh reserves a range of names, hands it over with KeepLists
 * and marks each compiled group with SetList; GetList then gives 0 for a group that has to be
 * drawn from the arrays. DrawElements checks a group with CheckGroup before DrawGroup hands OpenGL
 * a pointer.
 */
#include "C3DObjectIndexGL.h"

#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldData.h"
#include "wgl/OpenGL.h"

namespace {

// Indexed directly by primitive type, so the order must follow the PRIMITIVE_ values 0 to 5.
const GLenum kPrimitiveModes[6] = {GL_TRIANGLE_STRIP, GL_TRIANGLES, GL_TRIANGLE_FAN,
                                   GL_LINES,          GL_LINE_STRIP, GL_POINTS};

bool KnownType(INT type) { return type >= PRIMITIVE_TRIANGLE_STRIP && type <= PRIMITIVE_POINT_LIST; }

}  // namespace

unsigned GLPrimitiveMode(INT primitiveType) {
  return KnownType(primitiveType) ? kPrimitiveModes[primitiveType] : GL_POINTS;
}

C3DObjectIndexGL::C3DObjectIndexGL(WorldData* worldData) : C3DObjectIndexMemory(worldData) {}

C3DObjectIndexGL::~C3DObjectIndexGL() { ENGINE_FREE(m_pLists); }

HRESULT C3DObjectIndexGL::Create(UINT groupCount, UINT indexCount) {
  // Runs before the table is replaced, because it clears the entries through the old m_pLists and
  // m_listGroups.
  DeleteLists();
  auto* lists = static_cast<UINT*>(ENGINE_CALLOC(groupCount ? groupCount : 1, sizeof(UINT)));
  if (!lists) {
    if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  ENGINE_FREE(m_pLists);
  m_pLists = lists;
  m_listGroups = groupCount;
  return C3DObjectIndexMemory::Create(groupCount, indexCount);
}

HRESULT C3DObjectIndexGL::Release() {
  DeleteLists();
  ENGINE_FREE(m_pLists);
  m_pLists = nullptr;
  m_listGroups = 0;
  return C3DObjectIndexMemory::Release();
}

void C3DObjectIndexGL::DeleteLists() {
  // Gives back the whole reserved range, including names whose group was never compiled.
  if (m_listBase) glDeleteLists(m_listBase, GLsizei(m_listCount));
  m_listBase = 0;
  m_listCount = 0;
  for (UINT g = 0; g < m_listGroups; ++g) m_pLists[g] = 0;
}

void C3DObjectIndexGL::KeepLists(UINT base, UINT count) {
  DeleteLists();
  m_listBase = base;
  m_listCount = count;
}

void C3DObjectIndexGL::SetList(UINT group, UINT name) {
  if (group < m_listGroups) m_pLists[group] = name;
}

UINT C3DObjectIndexGL::GetList(UINT group) const { return group < m_listGroups ? m_pLists[group] : 0; }

int64_t C3DObjectIndexGL::ElementCount(const GroupRecord* group) {
  if (!group || group->primitiveCount < 0) return -1;
  int64_t n = group->primitiveCount;
  switch (group->primitiveType) {
    case PRIMITIVE_TRIANGLE_STRIP:
    case PRIMITIVE_TRIANGLE_FAN:
      return n + 2;
    case PRIMITIVE_TRIANGLE_LIST:
      return 3 * n;
    case PRIMITIVE_LINE_LIST:
      return 2 * n;
    case PRIMITIVE_LINE_STRIP:
      return n + 1;
    case PRIMITIVE_POINT_LIST:
      return n;
    default:
      return -1;
  }
}

HRESULT C3DObjectIndexGL::CheckGroup(const GroupRecord* group, int64_t count, UINT vertexCount) const {
  if (!group || !KnownType(group->primitiveType) || count < 0) return RESULT_FAIL;
  // The sums are made in 64 bits, so a large first vertex or index plus a count cannot wrap past
  // the limits.
  int64_t firstVertex = group->firstVertex;
  if (firstVertex < 0 || group->vertexCount < 0 || firstVertex + group->vertexCount > int64_t(vertexCount))
    return RESULT_FAIL;
  int64_t first = group->firstIndex;
  if (first < 0 || first + count > int64_t(m_storedIndices)) return RESULT_FAIL;
  // With firstVertex 100 and 110 vertices, index value 9 names vertex 109 and passes, while 10
  // fails.
  for (int64_t k = first; k < first + count; ++k) {
    int64_t value = m_elementSize == 4 ? int64_t(static_cast<const DWORD*>(m_pIndices)[k])
                                       : int64_t(static_cast<const WORD*>(m_pIndices)[k]);
    if (firstVertex + value >= int64_t(vertexCount)) return RESULT_FAIL;
  }
  return RESULT_OK;
}

void C3DObjectIndexGL::DrawGroup(const GroupRecord* group) {
  int64_t count = ElementCount(group);
  if (count <= 0 || group->firstIndex < 0 || int64_t(group->firstIndex) + count > int64_t(m_storedIndices)) return;
  const BYTE* indices = static_cast<const BYTE*>(m_pIndices) + size_t(group->firstIndex) * m_elementSize;
  glDrawElements(GLPrimitiveMode(group->primitiveType), GLsizei(count),
                 m_elementSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices);
}

HRESULT C3DObjectIndexGL::DrawElements(const GroupRecord* group, UINT vertexCount) {
  // An unknown type gives a count of -1, which CheckGroup refuses; a count of 0 passes and draws
  // nothing.
  if (CheckGroup(group, ElementCount(group), vertexCount) < 0) return RESULT_FAIL;
  DrawGroup(group);
  return RESULT_OK;
}
