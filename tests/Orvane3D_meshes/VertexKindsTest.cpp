/*
 * Checks how host-memory meshes store vertices of the four kinds. One setter takes the members of
 * all kinds, the layout of the kind decides which are kept, and the getters give zeros for the
 * rest. The tests run the same writes over a table of kinds, then look at raw buffer bytes, vertex
 * numbers out of range and meshes released or made again. The later ones follow the calls the
 * renderer logs for BeginTransform and Unlock.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "C3DObjectIndexMemory.h"
#include "C3DObjectMemory.h"
#include "MeshFixture.h"

namespace {

class VertexKinds : public MeshFixture {};

struct KindCase {
  DWORD kind;
  BYTE stride;
  bool normal, specular, texCoord, texCoord2;
};

// The strides add up from the members: 12 bytes of position, 12 of normal, 4 of colour, 4 of
// specular and 8 for each pair of texture coordinates. Lit is 12 + 12 + 4 + 4 + 8 = 40, two
// textures add 8 for 48, the sprite is 12 + 4 = 16 and the screen kind 12 + 4 + 8 = 24.
const KindCase kKinds[] = {
    {kObjectVertexLit, 40, true, true, true, false},
    {kObjectVertexTwoTexture, 48, true, true, true, true},
    {kObjectVertexPointSprite, 16, false, false, false, false},
    {kObjectVertexScreen, 24, false, false, true, false},
};

float Float(const BYTE* at) {
  float f;
  // Copying the bytes avoids reading a float through a byte pointer, which alignment and aliasing
  // rules do not allow.
  std::memcpy(&f, at, sizeof f);
  return f;
}

DWORD Word(const BYTE* at) {
  DWORD w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// Vertex i of a filled mesh.
void Fill(C3DObject* o, UINT i) {
  // Counting from 1 keeps vertex 0 apart from zeroed memory. Vertex 1 gets f = 2, so its position
  // is (2, 4, 6) and its colour 0xFF000001.
  float f = float(i + 1);
  o->SetVertex(i, f, 2 * f, 3 * f, 0xFF000000u | i, 0.25f * f, 0.5f * f, 0.0f, 1.0f, 0.0f, 0x00ABCD00u | i);
}

}  // namespace

TEST_F(VertexKinds, EachKindKeepsTheMembersItHasAndReadsZerosForTheRest) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.kind);
    TestObject* o = Created(c.kind | kObjectIndex16, 1, 3, 3);
    // The kind is read back without the index-width flag that was added at creation.
    EXPECT_EQ(o->GetVertexKind(), c.kind);
    ASSERT_EQ(o->Lock(), RESULT_OK);
    for (UINT i = 0; i < 3; ++i) Fill(o, i);
    o->SetIndex(0, 2);
    o->SetIndex(1, 1);
    o->SetIndex(2, 0);
    o->SetGroup(0, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 1, -1);
    ASSERT_EQ(o->Unlock(1), RESULT_OK);

    for (UINT i = 0; i < 3; ++i) {
      float f = float(i + 1);
      ExpectVector(PositionOf(o, i), f, 2 * f, 3 * f);
      EXPECT_EQ(o->GetVertexColor(i), 0xFF000000u | i);
      ExpectVector(NormalOf(o, i), 0.0f, c.normal ? 1.0f : 0.0f, 0.0f);
      EXPECT_EQ(o->GetVertexSpecular(i), c.specular ? (0x00ABCD00u | i) : 0u);
      Vector2 t, t2;
      o->GetTexCoord(&t, i);
      o->GetTexCoord2(&t2, i);
      EXPECT_FLOAT_EQ(t.x, c.texCoord ? 0.25f * f : 0.0f);
      EXPECT_FLOAT_EQ(t.y, c.texCoord ? 0.5f * f : 0.0f);
      // SetVertex takes one pair of texture coordinates and stores it in both sets, so the second
      // set reads the same values where the kind has one.
      EXPECT_FLOAT_EQ(t2.x, c.texCoord2 ? 0.25f * f : 0.0f);
    }
    EXPECT_EQ(o->GetIndex(0), 2);
    EXPECT_EQ(o->GetIndex(2), 0);
    BYTE stride = 0;
    EXPECT_NE(o->GetVertexBuffer(&stride), nullptr);
    EXPECT_EQ(stride, c.stride);
  }
}

// The host layouts are those of the device vertex formats, so a buffer can be copied as it is.
TEST_F(VertexKinds, TheBufferHoldsTheDeviceLayout) {
  TestObject* o = Created(kObjectVertexTwoTexture, 1, 2, 2);
  o->SetVertex(1, 1, 2, 3, 0x11223344, 0.5f, 0.75f, 4, 5, 6, 0x55667788);
  o->SetTexCoord2(1, 0.125f, 0.25f);
  BYTE stride = 0;
  // Skips one stride of 48 bytes to reach vertex 1. The offsets that follow are position 0, normal
  // 12, colour 24, specular 28, first texture pair 32 and second pair 40.
  const BYTE* v = static_cast<const BYTE*>(o->GetVertexBuffer(&stride)) + 48;
  EXPECT_FLOAT_EQ(Float(v + 0), 1.0f);
  EXPECT_FLOAT_EQ(Float(v + 8), 3.0f);
  EXPECT_FLOAT_EQ(Float(v + 12), 4.0f);
  EXPECT_FLOAT_EQ(Float(v + 20), 6.0f);
  EXPECT_EQ(Word(v + 24), 0x11223344u);
  EXPECT_EQ(Word(v + 28), 0x55667788u);
  EXPECT_FLOAT_EQ(Float(v + 32), 0.5f);
  EXPECT_FLOAT_EQ(Float(v + 36), 0.75f);
  EXPECT_FLOAT_EQ(Float(v + 40), 0.125f);
  EXPECT_FLOAT_EQ(Float(v + 44), 0.25f);

  TestObject* s = Created(kObjectVertexScreen, 1, 1, 1);
  // The screen kind has no normal, so the colour follows the position at byte 12 and the texture
  // pair starts at 16. The normal and specular arguments are dropped.
  s->SetVertex(0, 7, 8, 9, 0xAABBCCDD, 0.5f, 0.25f, 1, 1, 1, 0);
  const BYTE* sv = static_cast<const BYTE*>(s->GetVertexBuffer(&stride));
  EXPECT_EQ(stride, 24);
  EXPECT_FLOAT_EQ(Float(sv + 4), 8.0f);
  EXPECT_EQ(Word(sv + 12), 0xAABBCCDDu);
  EXPECT_FLOAT_EQ(Float(sv + 20), 0.25f);
}

TEST_F(VertexKinds, TheSecondSetChangesAlone) {
  TestObject* o = Created(kObjectVertexTwoTexture, 1, 1, 1);
  o->SetVertex(0, 0, 0, 0, 0, 0.5f, 0.25f, 0, 0, 1, 0);
  Vector2 t, t2;
  EXPECT_FLOAT_EQ(o->GetTexCoord2(&t2, 0)->x, 0.5f);
  // From here the sets differ, and each setter must leave the other pair alone.
  o->SetTexCoord2(0, 0.75f, 1.0f);
  EXPECT_FLOAT_EQ(o->GetTexCoord(&t, 0)->x, 0.5f);
  EXPECT_FLOAT_EQ(t.y, 0.25f);
  EXPECT_FLOAT_EQ(o->GetTexCoord2(&t2, 0)->x, 0.75f);
  EXPECT_FLOAT_EQ(t2.y, 1.0f);
  o->SetTexCoord(0, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(o->GetTexCoord2(&t2, 0)->x, 0.75f);
}

TEST_F(VertexKinds, GetVertexFillsOnlyTheOutputsTheKindHas) {
  TestObject* sprite = Created(kObjectVertexPointSprite, 1, 1, 1);
  sprite->SetVertex(0, 1, 2, 3, 0x80FF0000u, 0.5f, 0.5f, 0, 1, 0, 0x1234);
  // The nines and the 99 are markers: outputs for members a sprite lacks must come back untouched,
  // unlike the single getters, which write zeros.
  Vector3 position = {}, normal = {9, 9, 9};
  Vector2 tex = {9, 9};
  DWORD color = 0, specular = 99;
  sprite->GetVertex(0, &position, &color, &tex, &normal, &specular);
  ExpectVector(position, 1, 2, 3);
  EXPECT_EQ(color, 0x80FF0000u);
  EXPECT_FLOAT_EQ(tex.x, 9.0f);
  ExpectVector(normal, 9, 9, 9);
  EXPECT_EQ(specular, 99u);

  TestObject* lit = Created(kObjectVertexLit, 1, 1, 1);
  lit->SetVertex(0, 1, 2, 3, 0x80FF0000u, 0.5f, 0.25f, 0, 1, 0, 0x1234);
  // Each output may be null by itself, and the others are still filled.
  lit->GetVertex(0, nullptr, nullptr, &tex, nullptr, &specular);
  EXPECT_FLOAT_EQ(tex.y, 0.25f);
  EXPECT_EQ(specular, 0x1234u);
  lit->GetVertex(0, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Writes outside the mesh are ignored and reads give zeros, whatever the kind.
TEST_F(VertexKinds, VertexNumbersOutsideTheMeshAreIgnored) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.kind);
    TestObject* o = Created(c.kind, 1, 2, 2);
    Fill(o, 0);
    Fill(o, 1);
    // Vertex 2 is the first past the end. 0xFFFFFFFF times the stride wraps in 32 bits to one
    // stride before the buffer, so the number has to be checked before an offset is made from it.
    for (UINT i : {2u, 3u, 0xFFFFFFFFu}) {
      Fill(o, i);
      o->SetPosition(i, 1, 1, 1);
      o->SetNormal(i, 1, 1, 1);
      o->SetTexCoord(i, 1, 1);
      o->SetTexCoord2(i, 1, 1);
      o->SetVertexColor(i, 1);
      o->SetVertexSpecular(i, 1);
      ExpectVector(PositionOf(o, i), 0, 0, 0);
      ExpectVector(NormalOf(o, i), 0, 0, 0);
      Vector2 t = {5, 5};
      EXPECT_FLOAT_EQ(o->GetTexCoord(&t, i)->x, 0.0f);
      EXPECT_FLOAT_EQ(o->GetTexCoord2(&t, i)->y, 0.0f);
      EXPECT_EQ(o->GetVertexColor(i), 0u);
      EXPECT_EQ(o->GetVertexSpecular(i), 0u);
      Vector3 p = {5, 5, 5};
      DWORD color = 5;
      // A vertex outside the mesh sets these outputs to zero, whereas a member missing from the
      // kind leaves its output alone.
      o->GetVertex(i, &p, &color, nullptr, nullptr, nullptr);
      ExpectVector(p, 0, 0, 0);
      EXPECT_EQ(color, 0u);
    }
    // The last real vertex is read again to show that none of the ignored writes reached it.
    ExpectVector(PositionOf(o, 1), 2, 4, 6);
    EXPECT_EQ(o->GetVertexColor(1), 0xFF000001u);
  }
}

TEST_F(VertexKinds, ReleaseAndCreateAgainReplaceTheVertices) {
  TestObject* o = Created(kObjectVertexLit, 1, 2, 2);
  Fill(o, 1);
  ASSERT_EQ(o->Create(1, 4, 4), RESULT_OK);
  ExpectVector(PositionOf(o, 1), 0, 0, 0);  // a new mesh starts zeroed
  // Vertex 3 exists only in the new mesh, so writing it shows that the storage grew from 2 to 4.
  Fill(o, 3);
  ExpectVector(PositionOf(o, 3), 4, 8, 12);
  ASSERT_EQ(o->Release(), RESULT_OK);
  BYTE stride = 0;
  EXPECT_EQ(o->GetVertexBuffer(&stride), nullptr);
  ExpectVector(PositionOf(o, 3), 0, 0, 0);
  // A write after Release has no buffer to go to and must be ignored.
  Fill(o, 0);

  // A mesh with no groups, vertices or indices is still created, and filling or unlocking it is
  // harmless.
  TestObject* empty = Created(kObjectVertexScreen, 0, 0, 0);
  Fill(empty, 0);
  ExpectVector(PositionOf(empty, 0), 0, 0, 0);
  EXPECT_EQ(empty->FillIndices(), 0u);
  EXPECT_EQ(empty->Unlock(1), RESULT_OK);
}

TEST_F(VertexKinds, TheScreenKindDrawsWithTheScreenCamera) {
  TestObject* screen = Mesh(kObjectVertexScreen);
  TestObject* lit = Mesh(kObjectVertexLit);
  // Drops the calls logged while the meshes were made, so entries 0 and 1 belong to the two
  // BeginTransform calls.
  renderer->ClearCalls();
  EXPECT_EQ(screen->BeginTransform(), RESULT_OK);
  EXPECT_EQ(lit->BeginTransform(), RESULT_OK);
  ASSERT_EQ(renderer->Calls().size(), 2u);
  EXPECT_EQ(renderer->Calls()[0], "ApplyProjection");
  EXPECT_EQ(renderer->Calls()[1], "ApplyView");
}

TEST_F(VertexKinds, UnlockRecordsStatesOnlyWhenCommitting) {
  TestObject* o = Created(kObjectVertexLit, 1, 3, 3);
  renderer->ClearCalls();
  ASSERT_EQ(o->Lock(), RESULT_OK);
  // Unlock(0) ends the lock without committing, so no states are recorded until Unlock(1).
  EXPECT_EQ(o->Unlock(0), RESULT_OK);
  EXPECT_EQ(renderer->CountCalls("RecordStates"), 0);
  EXPECT_EQ(o->Unlock(1), RESULT_OK);
  EXPECT_EQ(renderer->CountCalls("RecordStates"), 1);

  // Without a recorder of its own, host memory has nothing to record.
  C3DObjectMemory plain(world.data, kObjectVertexLit);
  EXPECT_EQ(plain.Unlock(1), RESULT_OK);
  // 0x20 names no vertex kind. Without a layout Create fails, yet the getters must still answer
  // with zeros.
  C3DObjectMemory unknown(world.data, 0x20);
  EXPECT_EQ(unknown.GetLayout(), nullptr);
  EXPECT_EQ(unknown.Create(1, 1, 1), RESULT_FAIL);
  ExpectVector(PositionOf(&unknown, 0), 0, 0, 0);
}

TEST_F(VertexKinds, Layouts) {
  EXPECT_EQ(GetVertexLayout(kObjectVertexLit)->stride, 40);
  EXPECT_EQ(GetVertexLayout(kObjectVertexTwoTexture)->texCoord2, 40);
  // An offset of -1 marks a member the kind does not have.
  EXPECT_EQ(GetVertexLayout(kObjectVertexPointSprite)->normal, -1);
  EXPECT_EQ(GetVertexLayout(kObjectVertexScreen)->texCoord, 16);
  // The lookup wants one exact kind. Flags with several kind bits must go through
  // VertexKindOfFlags first, which turns 0x6 into the lit kind.
  EXPECT_EQ(GetVertexLayout(0x6), nullptr);
}
