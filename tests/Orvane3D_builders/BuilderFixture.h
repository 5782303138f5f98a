// The mesh fixture of the mesh tests, with the small readers that the builder tests share.
#pragma once

#include <gtest/gtest.h>

#include "../Orvane3D_meshes/MeshFixture.h"

inline Vector2 TexCoordOf(C3DObject* o, UINT i) {
  Vector2 t;
  o->GetTexCoord(&t, i);
  return t;
}

inline GroupRecord GroupOf(C3DObject* o, UINT g) {
  GroupRecord r = {};
  o->GetGroupRecord(g, &r);
  return r;
}

inline UINT IndexCountOf(C3DObject* o) { return o->GetObjectIndex() ? o->GetObjectIndex()->GetIndexCount() : 0; }

// Compares the record with the nine words in record order (the order word is not compared).
inline void ExpectGroup(const GroupRecord& r, INT id, INT firstVertex, INT vertexCount, INT firstIndex,
                        INT indexCount, INT primitiveCount, INT type, INT cull) {
  EXPECT_EQ(r.id, id);
  EXPECT_EQ(r.firstVertex, firstVertex);
  EXPECT_EQ(r.vertexCount, vertexCount);
  EXPECT_EQ(r.firstIndex, firstIndex);
  EXPECT_EQ(r.indexCount, indexCount);
  EXPECT_EQ(r.primitiveCount, primitiveCount);
  EXPECT_EQ(r.primitiveType, type);
  EXPECT_EQ(r.cullMode, cull);
}
