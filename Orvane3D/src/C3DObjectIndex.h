// The indices and the group table of one mesh. The base holds the group records and the counts; the
// renderer kinds add the index storage and the drawing of one group.
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;

// Index kinds.
constexpr INT kIndex16 = 1;
constexpr INT kIndex32 = 2;

// Primitive types of a group.
enum PrimitiveType : INT {
  PRIMITIVE_TRIANGLE_STRIP = 0,
  PRIMITIVE_TRIANGLE_LIST = 1,
  PRIMITIVE_TRIANGLE_FAN = 2,
  PRIMITIVE_LINE_LIST = 3,
  PRIMITIVE_LINE_STRIP = 4,
  PRIMITIVE_POINT_LIST = 5,
};

// Nine 32-bit words; index values of a group are local to it (vertex = first vertex + value).
struct GroupRecord {
  INT id;
  INT order;
  INT firstVertex;
  INT vertexCount;
  INT firstIndex;
  INT indexCount;
  INT primitiveCount;
  INT primitiveType;
  INT cullMode;
};

class C3DObjectIndex : public CBaseObject {
 public:
  explicit C3DObjectIndex(WorldData* worldData);
  // Frees the group table.
  ~C3DObjectIndex() override;

  virtual HRESULT Init();
  // Frees the group table.
  virtual HRESULT Release();
  // The index storage and its element size (2 or 4); the base has none and stores 0.
  virtual void* GetBuffer(BYTE* elementSize);
  virtual void DrawGroup(const GroupRecord* group);
  // A zeroed table of groupCount records in place of any earlier one.
  virtual HRESULT Create(UINT groupCount, UINT indexCount);
  virtual void Lock();
  virtual void SetIndex(UINT position, DWORD value);
  virtual INT GetIndex(UINT position);
  virtual void Unlock(BYTE flag);
  // Null for a group outside the table.
  virtual GroupRecord* GetGroupRecord(UINT group);
  // Only the non-null outputs are written.
  virtual void GetGroup(UINT group, INT* firstVertex, INT* vertexCount, INT* firstIndex, INT* indexCount,
                        INT* primitiveCount, INT* primitiveType, INT* cullMode, INT* id, INT* order);
  virtual HRESULT OnResetDevice(DWORD flag);
  virtual HRESULT OnLostDevice(DWORD flag);

  // index[i] = i for every index; answers the index count.
  UINT FillIndices();
  // index[first + i] = i for i below count; answers first + count so that calls chain.
  UINT FillIndexRange(UINT first, UINT count);
  // An id of -1 stores the group's position; the order word is left alone.
  void SetGroup(UINT group, INT firstVertex, INT vertexCount, INT firstIndex, INT indexCount,
                INT primitiveCount, INT primitiveType, INT cullMode, INT id);

  INT GetType() const { return m_type; }
  void SetType(INT type) { m_type = type; }
  UINT GetGroupCount() const { return m_groupCount; }
  UINT GetIndexCount() const { return m_indexCount; }

 protected:
  WorldData* m_pWorldData;
  INT m_type = 0;
  GroupRecord* m_pGroups = nullptr;
  UINT m_groupCount = 0;
  UINT m_indexCount = 0;
};
