/*
 * Keeps the group table of a mesh and gives derived classes an index interface to fill in: here
 * SetIndex does nothing and GetIndex answers -1. Create has to run first, because GetGroup and
 * SetGroup reach the table through GetGroupRecord and quietly do nothing without one. The fill
 * helpers write through the virtual SetIndex, so they land in whatever storage the derived class
 * keeps.
 */
#include "C3DObjectIndex.h"

#include "OrvaneMemory.h"
#include "OrvaneResult.h"

C3DObjectIndex::C3DObjectIndex(WorldData* worldData) : m_pWorldData(worldData) {}

C3DObjectIndex::~C3DObjectIndex() {
  ENGINE_FREE(m_pGroups);
  m_pGroups = nullptr;
}

HRESULT C3DObjectIndex::Init() { return RESULT_OK; }

HRESULT C3DObjectIndex::Release() {
  // The counts stay as they were; GetGroupRecord tests the pointer before the count, so no group
  // is found after this.
  ENGINE_FREE(m_pGroups);
  m_pGroups = nullptr;
  return RESULT_OK;
}

void* C3DObjectIndex::GetBuffer(BYTE* elementSize) {
  if (elementSize) *elementSize = 0;
  return nullptr;
}

void C3DObjectIndex::DrawGroup(const GroupRecord* /*group*/) {}

HRESULT C3DObjectIndex::Create(UINT groupCount, UINT indexCount) {
  // Sizing an index object again must not leak the table it had.
  ENGINE_FREE(m_pGroups);
  m_groupCount = groupCount;
  m_indexCount = indexCount;
  // A mesh without groups still gets one record, so that null means a failed allocation and
  // nothing else.
  m_pGroups = static_cast<GroupRecord*>(ENGINE_CALLOC(groupCount ? groupCount : 1, sizeof(GroupRecord)));
  return m_pGroups ? RESULT_OK : RESULT_FAIL;
}

void C3DObjectIndex::Lock() {}

void C3DObjectIndex::SetIndex(UINT /*position*/, DWORD /*value*/) {}

INT C3DObjectIndex::GetIndex(UINT /*position*/) { return -1; }

void C3DObjectIndex::Unlock(BYTE /*flag*/) {}

GroupRecord* C3DObjectIndex::GetGroupRecord(UINT group) {
  if (!m_pGroups || group >= m_groupCount) return nullptr;
  return &m_pGroups[group];
}

void C3DObjectIndex::GetGroup(UINT group, INT* firstVertex, INT* vertexCount, INT* firstIndex, INT* indexCount,
                              INT* primitiveCount, INT* primitiveType, INT* cullMode, INT* id, INT* order) {
  const GroupRecord* r = GetGroupRecord(group);
  if (!r) return;
  if (firstVertex) *firstVertex = r->firstVertex;
  if (vertexCount) *vertexCount = r->vertexCount;
  if (firstIndex) *firstIndex = r->firstIndex;
  if (indexCount) *indexCount = r->indexCount;
  if (primitiveCount) *primitiveCount = r->primitiveCount;
  if (primitiveType) *primitiveType = r->primitiveType;
  if (cullMode) *cullMode = r->cullMode;
  if (id) *id = r->id;
  if (order) *order = r->order;
}

HRESULT C3DObjectIndex::OnResetDevice(DWORD /*flag*/) { return RESULT_OK; }

HRESULT C3DObjectIndex::OnLostDevice(DWORD /*flag*/) { return RESULT_OK; }

UINT C3DObjectIndex::FillIndices() {
  for (UINT i = 0; i < m_indexCount; ++i) SetIndex(i, i);
  return m_indexCount;
}

UINT C3DObjectIndex::FillIndexRange(UINT first, UINT count) {
  // Positions run on while values start again at 0, as a group's indices are local to it: first 6
  // and count 3 write 0, 1, 2 at 6 to 8 and answer 9, the next group's first.
  for (UINT i = 0; i < count; ++i) SetIndex(first + i, i);
  return first + count;
}

void C3DObjectIndex::SetGroup(UINT group, INT firstVertex, INT vertexCount, INT firstIndex, INT indexCount,
                              INT primitiveCount, INT primitiveType, INT cullMode, INT id) {
  GroupRecord* r = GetGroupRecord(group);
  if (!r) return;
  r->id = id == -1 ? INT(group) : id;
  r->firstVertex = firstVertex;
  r->vertexCount = vertexCount;
  r->firstIndex = firstIndex;
  r->indexCount = indexCount;
  r->primitiveCount = primitiveCount;
  r->primitiveType = primitiveType;
  r->cullMode = cullMode;
}
