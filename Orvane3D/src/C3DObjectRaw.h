// The renderer-independent, in-memory form of a mesh file: C3DObjectRaw reads .3dx files of
// versions 2, 4, 8, 16 and 32 (and imports .3ds and .obj files) into one C3DObjectRawData record,
// writes a record as a version 32 .3dx file, and assembles records group by group.
#pragma once

#include "C3DMath.h"
#include "C3DObjectIndex.h"
#include "CBaseObject.h"
#include "PackHandle.h"
#include "win32/Win32Types.h"

class C3DObjectModifier;
class CStream;
struct WorldData;

// Group and texture names: 8-bit, NUL-terminated, at most 259 characters.
constexpr size_t kRawNameSize = 260;
typedef char RawName[kRawNameSize];

// Section flags of a .3dx file.
constexpr DWORD k3dxPosition = 0x10000;
constexpr DWORD k3dxNormal = 0x20000;
constexpr DWORD k3dxColor = 0x40000;
constexpr DWORD k3dxSpecular = 0x80000;
constexpr DWORD k3dxTexCoord = 0x100000;
constexpr DWORD k3dxMaterial = 0x400000;
constexpr DWORD k3dxGroupVector = 0x800000;
constexpr DWORD k3dxGroupName = 0x1000000;
constexpr DWORD k3dxModifiers = 0x2000000;
constexpr DWORD k3dxTextureName = 0x4000000;
constexpr DWORD k3dxTextureFlags = 0x8000000;
constexpr DWORD k3dxTextureFormat = 0x10000000;
constexpr DWORD k3dxVertexSections = k3dxPosition | k3dxNormal | k3dxColor | k3dxSpecular | k3dxTexCoord;
constexpr DWORD k3dxAllSections = k3dxVertexSections | k3dxMaterial | k3dxGroupVector | k3dxGroupName |
                                  k3dxModifiers | k3dxTextureName | k3dxTextureFlags | k3dxTextureFormat;

// Floats per group material (diffuse, ambient, specular, emissive RGBA, power).
constexpr int kRawMaterialFloats = 17;
// The material every new group starts with.
extern const float kDefaultRawMaterial[kRawMaterialFloats];

// The primitive count that a group of this type draws from its index count; false for a type that
// is not one of the six primitive types.
bool PrimitiveCountFor(INT type, UINT indexCount, INT* count);

// The record. Other parts of the engine read and write its arrays directly; every array holds
// exactly its count of entries (the arrays of a count of 0 may be null).
struct C3DObjectRawData {
  UINT indexCount;
  UINT vertexCount;
  UINT groupCount;
  // 1: the indices travel as 16-bit values in a file; any other value: 32-bit.
  UINT indexWidth;
  DWORD* indices;       // local to their group: vertex = group's first vertex + value
  float* positions;     // 3 per vertex
  DWORD* colors;        // ARGB per vertex
  DWORD* speculars;     // ARGB per vertex
  float* texCoords;     // u, v per vertex
  float* normals;       // 3 per vertex
  GroupRecord* groups;  // per group
  float* materials;     // kRawMaterialFloats per group
  float* groupVectors;  // 3 per group, carried and not interpreted
  RawName* groupNames;
  RawName* textureNames;  // empty: no texture
  DWORD* textureFlags;
  DWORD* textureFormats;
  // kModifierKindCount per group, owned; null unless a file's modifier section made it.
  C3DObjectModifier** modifiers;
};

class C3DObjectRaw : public CBaseObject {
 public:
  explicit C3DObjectRaw(WorldData* worldData);
  // Releases the record.
  ~C3DObjectRaw() override;

  // A new zeroed record of these counts (every material the default), after releasing an earlier
  // one. 0 or 0x80000002 (also stored as the world's last error).
  virtual HRESULT Create(UINT groupCount, UINT vertexCount, UINT indexCount);
  // Frees the record and everything it owns; returns 0.
  virtual HRESULT Release();
  // A .3dx image in memory; the name's extension must be .3dx.
  virtual HRESULT LoadFromAddress(const void* address, DWORD size, const WCHAR* name);
  // The pack's current entry; its name's extension must be .3dx.
  virtual HRESULT LoadFromPacker(PackHandle* pack);
  // A .3dx file, or an import of a .3ds or .obj file.
  virtual HRESULT LoadFromFile(const WCHAR* path);
  // Writes a version 32 .3dx file with the given sections (to a temporary file renamed into place);
  // any other extension gives 0x80000001 and leaves the disk alone.
  virtual HRESULT SaveToFile(const WCHAR* path, DWORD sectionFlags);
  // Appends a copy of one group of another record (or of this one); 0 or 0x80000001.
  virtual HRESULT CopyGroupFrom(UINT group, C3DObjectRaw* source);
  // Builder: appends count groups of this type and cull mode, with the group vector and name
  // (null or empty: no name). Vertices go to the last group being filled, in group order.
  virtual HRESULT AddGroups(UINT count, INT type, INT cull, float x, float y, float z, const char* name);
  virtual HRESULT AddVertex(UINT group, float x, float y, float z, DWORD color, float u, float v, float nx, float ny,
                            float nz, DWORD specular);
  // The name is cut at 259 characters; 0x80000001 for a group that does not exist.
  virtual HRESULT SetGroupTexture(UINT group, const char* name, DWORD flags, DWORD format);
  // Primitive counts, ids, orders and ranges by running totals, then indices 0, 1, 2 ... per group.
  virtual HRESULT FinishGroups();
  virtual HRESULT GetBoundingBox(Vector3* min, Vector3* max);
  virtual HRESULT GetGroupBoundingBox(UINT group, Vector3* min, Vector3* max);

  // Reads a .3dx image from the stream's position. On any failure the record is left as it was.
  HRESULT Read3dx(CStream* stream);
  // Writes the record as version 32 with the given sections; 0 or 0x80000001.
  HRESULT Write3dx(CStream* stream, DWORD sectionFlags);
  // One triangle-list group per material; on failure the record is left as it was.
  HRESULT Import3ds(const WCHAR* path);
  HRESULT ImportObj(const WCHAR* path);
  // The .obj reader over a file's bytes (UTF-16 little-endian text).
  HRESULT ImportObjFromMemory(const void* bytes, size_t size);

  C3DObjectRawData* GetData() const { return m_pData; }
  WorldData* GetWorldData() const { return m_pWorldData; }

  // 0 when every group range, id, type, primitive count and index of the record stays inside the
  // record's counts; 0x80000001 otherwise. The readers and importers refuse what fails it.
  static HRESULT CheckRecord(const C3DObjectRawData* data);


 private:
  // CheckRecord, told that no index of the record exceeds largestIndex: groups that every such
  // index fits are not searched index by index.
  static HRESULT CheckRecordIndicesBelow(const C3DObjectRawData* data, DWORD largestIndex);
  HRESULT OutOfMemory();
  // Opens the stream, reads a .3dx image from it and closes it.
  HRESULT ReadOpened(CStream* stream);
  // Makes a zeroed record of these counts with every material the default, except the vertex
  // sections (k3dx flags) and indices (kRecordIndices) named in overwritten, which the caller
  // fills whole; on failure frees what it made and answers 0x80000002 with the world's last error.
  static constexpr DWORD kRecordIndices = 1;
  HRESULT AllocateRecord(UINT groupCount, UINT vertexCount, UINT indexCount, C3DObjectRawData** out,
                         DWORD overwritten = 0);
  static void FreeRecord(C3DObjectRawData* data);
  // Releases the current record and keeps this one.
  void Adopt(C3DObjectRawData* data);
  // Grows the per-group or per-vertex arrays to hold count entries (the counts are not changed).
  HRESULT ReserveGroups(UINT count);
  HRESULT ReserveVertices(UINT count);
  HRESULT ReserveIndices(UINT count);
  HRESULT ReadVersion2(CStream* stream, UINT groupCount, UINT vertexCount, UINT indexCount, DWORD flags,
                       C3DObjectRawData* data);
  HRESULT ReadVersion4(CStream* stream, DWORD flags, C3DObjectRawData* data);
  // Sets *largestIndex when it reads 16-bit indices.
  HRESULT ReadVersion8To32(CStream* stream, DWORD version, DWORD flags, C3DObjectRawData* data, DWORD* largestIndex);
  HRESULT ReadModifiers(CStream* stream, C3DObjectRawData* data);

  WorldData* m_pWorldData;
  C3DObjectRawData* m_pData = nullptr;
  // Room in the builder's arrays beyond the counts.
  UINT m_groupCapacity = 0;
  UINT m_vertexCapacity = 0;
  UINT m_indexCapacity = 0;
};
