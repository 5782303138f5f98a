// A record built with the builder that uses every .3dx section, with modifiers on both groups.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "C3DObjectModifier.h"
#include "C3DObjectModifierScalar.h"
#include "C3DObjectRaw.h"
#include "C3DObjectRawBuffer.h"

// Fills an empty record through its builder calls and then edits the finished arrays directly.
// Group 0 gets six vertices and group 1 three, nine in all, and FinishGroups has to run before
// GetData's arrays are touched. Each group then receives one modifier, a scale and a vertex
// position animation. A failed ASSERT ends only this function, so the calling test would go on
// with a half-built record.
inline void BuildFullRecord(C3DObjectRaw* raw, WorldData* world) {
  ASSERT_EQ(raw->AddGroups(1, PRIMITIVE_TRIANGLE_LIST, 2, 1, 2, 3, "body"), 0);
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(raw->AddVertex(0, float(i), float(i * i), -1, 0x80FF0000u + i, 0.1f * i, 0.2f * i, 0, 0, 1, 0x01020304u), 0);
  }
  ASSERT_EQ(raw->SetGroupTexture(0, "body.tga", 0x10000001, 7), 0);
  ASSERT_EQ(raw->AddGroups(1, PRIMITIVE_LINE_STRIP, 0, -1, -2, -3, "wire"), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(raw->AddVertex(1, 5, 6, 7, 0xFFFFFFFF, 0, 0, 1, 0, 0, 0), 0);
  ASSERT_EQ(raw->FinishGroups(), 0);
  C3DObjectRawData* d = raw->GetData();
  d->materials[17 + 3] = 0.75f;
  d->indexWidth = 2;
  // Changes one index of group 0 to 5, its last vertex, so that the index data is not just a plain
  // count upwards.
  d->indices[4] = 5;
  // One zeroed slot for each kind of both groups; a null slot means no modifier, so the writer
  // finds just the two set below.
  d->modifiers = static_cast<C3DObjectModifier**>(std::calloc(2 * kModifierKindCount, sizeof(void*)));
  C3DObjectModifier* scale = CreateModifier(MODIFIER_SCALE, world);
  ModifierKeyValue keys[2] = {{0, 10, 2}, {0, 20, 4}};
  ASSERT_EQ(scale->CreateFromKeys(nullptr, 0, keys, 2, 30, 1.0f), 0);
  d->modifiers[MODIFIER_SCALE] = scale;
  C3DObjectModifier* vertices = CreateModifier(MODIFIER_VERTEX_POSITION, world);
  auto* table = static_cast<ModifierKeyTriangles*>(std::calloc(2, sizeof(ModifierKeyTriangles)));
  for (int k = 0; k < 2; ++k) {
    table[k].duration = 5.0f + k;
    table[k].triangleCount = 1;
    auto* tri = static_cast<ModifierTrianglePositions*>(std::calloc(1, sizeof(ModifierTrianglePositions)));
    for (int c = 0; c < 9; ++c) tri->corners[c] = float(10 * k + c);
    table[k].triangles = tri;
  }
  ASSERT_EQ(vertices->CreateFromKeys(nullptr, 1, table, 2, 11, 0.5f), 0);
  d->modifiers[kModifierKindCount + MODIFIER_VERTEX_POSITION] = vertices;
}


// The version 32 image of a record.
inline std::vector<unsigned char> WriteImage(C3DObjectRaw& record, DWORD flags) {
  C3DObjectRawBuffer buffer;
  EXPECT_EQ(record.Write3dx(&buffer, flags), 0);
  return std::vector<unsigned char>(buffer.Bytes(), buffer.Bytes() + buffer.Size());
}

// The nine words of a group record, in their file order.
inline void ExpectGroup(const GroupRecord& r, std::vector<INT> words) {
  // GroupRecord is copied field by field so that a mismatch is reported by its word number. The
  // caller must pass nine words, as the loop reads that many without looking at the vector's size.
  const INT actual[9] = {r.id,         r.order,          r.firstVertex,   r.vertexCount, r.firstIndex,
                         r.indexCount, r.primitiveCount, r.primitiveType, r.cullMode};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(actual[i], words[i]) << "word " << i;
}
