/*
 * Checks the life of a mesh: its flags and index width, the default state of its groups, the
 * textures its stages hold, and what remains after Release or a second Create. Most tests make a
 * mesh through the fixture's renderer, whose counters of live and released index objects show
 * whether old parts are given back. Texture tests compare use counts, which follow the number of
 * stages showing a texture. The last tests pin the neutral answers of the base class, which
 * derived meshes fall back on.
 */
#include <gtest/gtest.h>

#include "C3DObject.h"
#include "MeshFixture.h"

namespace {

class Object : public MeshFixture {};

const float kDefaultMaterial[kMaterialFloats] = {1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 20};
// The texture tests need a texture object and its use count, not readable pixels.
const BYTE kImage[] = {1, 2, 3, 4};

// A mesh of the base class, whose own texture operations do nothing: its stages are filled by hand.
class BareMesh : public C3DObject {
 public:
  using C3DObject::C3DObject;
  // Stages lie in one flat array, group after group, so the slot is group * kStagesPerGroup +
  // stage. AddRef counts the use by hand, because Create and Release give one use back for each
  // filled stage. The group must exist and the stage must be empty, as nothing is checked or
  // released here.
  void Show(C3DTexture* texture, UINT group, UINT stage) {
    m_pTextures[group * kStagesPerGroup + stage] = texture;
    texture->AddRef();
  }
};

}  // namespace

// ---- kind flags, render options and the index kind ----

TEST_F(Object, KindFlagsAndRenderOptionsAreStoredAndInitCopiesTheColourBit) {
  struct Case {
    DWORD kind, options, expectedKind;
  };
  // Init copies bit 0x20000 from the options into the kind: 0x8010 with 0x20C29 becomes 0x28010,
  // and 0x28010 with 0xC29 loses the bit and becomes 0x8010. The options themselves stay as given.
  const Case cases[] = {
      {0x8010, 0x20C29, 0x28010},  // the object colour is asked for by the render options
      {0x28010, 0xC29, 0x8010},    // and follows them when they do not
      {0x8002, 0x800, 0x8002},
      {0x5, 0x1, 0x5},
  };
  for (const Case& c : cases) {
    TestObject* o = Mesh(c.kind, c.options);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetKindFlags(), c.expectedKind) << std::hex << c.kind;
    EXPECT_EQ(o->GetRenderOptions(), c.options);
  }
}

TEST_F(Object, TheIndexKindFollowsTheKindFlagsAndTheCounts) {
  struct Case {
    DWORD kind;
    UINT vertices, indices;
    INT indexType;
    DWORD kindAfter;
  };
  // Bit 0x10000 asks for 32-bit indices and bit 0x8000 forces 16. A count of 70000 is beyond the
  // 65536 values of a 16-bit index. Many vertices rewrite the flags, turning 0x8002 into 0x10002,
  // while many indices alone widen the storage and leave the kind at 0x2.
  const Case cases[] = {
      {0x2, 4, 4, kIndex16, 0x2},
      {0x10002, 4, 4, kIndex32, 0x10002},
      {0x18002, 4, 4, kIndex16, 0x18002},   // forcing 16 bits wins
      {0x2, 4, 70000, kIndex32, 0x2},       // many indices need 32 bits
      {0x8002, 70000, 70000, kIndex32, 0x10002},  // many vertices lift the forced 16 bits
  };
  for (const Case& c : cases) {
    TestObject* o = Created(c.kind, 1, c.vertices, c.indices);
    ASSERT_NE(o->GetObjectIndex(), nullptr);
    EXPECT_EQ(o->GetObjectIndex()->GetType(), c.indexType) << std::hex << c.kind << " " << c.indices;
    EXPECT_EQ(o->GetKindFlags(), c.kindAfter);
    EXPECT_EQ(o->GetVertexCount(), c.vertices);
    EXPECT_EQ(o->GetGroupCount(), 1u);
    EXPECT_EQ(o->GetObjectIndex()->GetIndexCount(), c.indices);
    BYTE size = 0;
    EXPECT_NE(o->GetIndexBuffer(&size), nullptr);
    EXPECT_EQ(size, c.indexType == kIndex32 ? 4 : 2);
  }
}

TEST_F(Object, EveryGroupStartsWithTheDefaultMaterialAndEmptyStages) {
  TestObject* o = Created(kObjectVertexLit, 3, 12, 12);
  for (UINT g = 0; g < 3; ++g) {
    const float* m = o->GetMaterial(g);
    ASSERT_NE(m, nullptr);
    for (int k = 0; k < kMaterialFloats; ++k) EXPECT_FLOAT_EQ(m[k], kDefaultMaterial[k]) << g << " " << k;
    EXPECT_EQ(o->GetStageTexture(g, 0), nullptr);
    EXPECT_EQ(o->GetStageTexture(g, 1), nullptr);
  }
  EXPECT_EQ(o->GetMaterial(3), nullptr);
  // The elements not listed are zero, so element 1 tells the materials apart: 0 in group 1 after
  // the write, still 1 in group 0.
  float red[kMaterialFloats] = {1, 0, 0, 1};
  o->SetMaterial(1, red);
  EXPECT_FLOAT_EQ(o->GetMaterial(1)[1], 0.0f);
  EXPECT_FLOAT_EQ(o->GetMaterial(0)[1], 1.0f);
  o->SetMaterial(3, red);  // outside the table: ignored
}

TEST_F(Object, CreateFailsWithoutAnIndexObject) {
  // Makes the renderer fail the Init of index objects, so Create has to stop without leaving a
  // half-made one behind. The mesh must then answer like one that was never created: null buffer,
  // size 0 and index -1.
  renderer->failInit = TestKindBit(TEST_INDEX);
  TestObject* o = Mesh(kObjectVertexLit);
  EXPECT_EQ(o->Create(1, 4, 4), RESULT_FAIL);
  EXPECT_EQ(o->GetObjectIndex(), nullptr);
  BYTE size = 9;
  EXPECT_EQ(o->GetIndexBuffer(&size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(o->GetIndex(0), -1);
  o->SetGroup(0, 0, 4, 0, 4, 2, 0, 1, -1);  // no table: ignored
  renderer->failInit = 0;
}

TEST_F(Object, CreatingAgainReplacesTheIndexObject) {
  TestObject* o = Created(kObjectVertexLit, 1, 4, 4);
  // An unchanged live count together with one more release shows that the old index object was
  // destroyed and not just forgotten.
  int live = renderer->Live(TEST_INDEX);
  int released = renderer->Released(TEST_INDEX);
  ASSERT_EQ(o->Create(2, 8, 8), RESULT_OK);
  ASSERT_NE(o->GetObjectIndex(), nullptr);
  EXPECT_EQ(renderer->Live(TEST_INDEX), live);
  EXPECT_EQ(renderer->Released(TEST_INDEX), released + 1);
  EXPECT_EQ(o->GetObjectIndex()->GetGroupCount(), 2u);
  EXPECT_EQ(o->GetObjectIndex()->GetIndexCount(), 8u);
}

// ---- textures held by the stages ----

TEST_F(Object, CreatingAgainGivesBackTheUsesOfItsStages) {
  TestObject* o = Created(kObjectVertexLit, 2, 8, 8, 0x800);
  C3DTexture* kept = renderer->MakeTextureFromAddress(kTextureShareable, 82, kImage, sizeof kImage, u"kept.png");
  // The two textures differ in the managed request. This one lives only as long as a stage shows
  // it, while the other stays in the renderer's list until it is deleted.
  C3DTexture* managed = renderer->MakeTextureFromAddress(kTextureShareable | kTextureManagedRequest, 82, kImage,
                                                         sizeof kImage, u"managed.png");
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(managed, nullptr);
  o->SetTexture(kept, 0, 0);
  o->SetTexture(kept, 1, 1);
  o->SetTexture(managed, 1, 0);
  // The count is the number of stages showing the texture, so making a texture adds no use of its
  // own.
  EXPECT_EQ(kept->GetRef(), 2);
  EXPECT_EQ(managed->GetRef(), 1);

  // The new mesh has one group where the old had two, so the uses must be given back by walking
  // the old stages before their table is replaced.
  ASSERT_EQ(o->Create(1, 4, 4), RESULT_OK);
  EXPECT_EQ(o->GetStageTexture(0, 0), nullptr);
  // The explicitly owned texture stays listed with no stage showing it; the one the stages held
  // alone goes with its last stage.
  EXPECT_EQ(kept->GetRef(), 0);
  EXPECT_NE(renderer->GetTextureList()->Find(kept), nullptr);
  EXPECT_EQ(renderer->GetTextureList()->Find(managed), nullptr);
  // No stage frees this texture, so the test deletes it itself.
  EXPECT_EQ(renderer->DeleteTexture(kept, 1), RESULT_OK);
}

TEST_F(Object, ABaseMeshGivesBackItsUsesItself) {
  C3DTexture* t = renderer->MakeTextureFromAddress(kTextureShareable, 82, kImage, sizeof kImage, u"t.png");
  ASSERT_NE(t, nullptr);
  BareMesh bare(world.data);
  ASSERT_EQ(bare.Create(1, 4, 4), RESULT_OK);
  // One texture in two stages counts as two uses, and Create has to give back both.
  bare.Show(t, 0, 0);
  bare.Show(t, 0, 1);
  EXPECT_EQ(t->GetRef(), 2);
  ASSERT_EQ(bare.Create(1, 4, 4), RESULT_OK);
  EXPECT_EQ(t->GetRef(), 0);
  // Fills a stage again, since the second Create emptied them, to check that Release gives uses
  // back as Create does.
  bare.Show(t, 0, 1);
  ASSERT_EQ(bare.Release(), RESULT_OK);
  EXPECT_EQ(t->GetRef(), 0);
  EXPECT_EQ(renderer->DeleteTexture(t, 1), RESULT_OK);
}

TEST_F(Object, ReleaseEmptiesTheObject) {
  TestObject* o = Created(kObjectVertexLit, 2, 8, 8);
  int live = renderer->Live(TEST_INDEX);
  ASSERT_EQ(o->Release(), RESULT_OK);
  EXPECT_EQ(o->GetGroupCount(), 0u);
  EXPECT_EQ(o->GetObjectIndex(), nullptr);
  EXPECT_EQ(o->GetMaterial(0), nullptr);
  // The mesh gives its index object back at Release and does not wait for its own destruction.
  EXPECT_EQ(renderer->Live(TEST_INDEX), live - 1);
  EXPECT_EQ(o->GetPrimitiveType(0), 0);
  EXPECT_EQ(o->SetCullModeAll(1), 0u);
  // Released objects can be created again.
  EXPECT_EQ(o->Create(1, 4, 4), RESULT_OK);
}

// ---- colour, alpha and points ----

TEST_F(Object, ColourAndAlpha) {
  TestObject* o = Mesh(kObjectVertexScreen);
  EXPECT_EQ(o->GetColor(), 0xFFFFFFFFu);
  // Alpha is the top byte. SetAlpha replaces that byte alone and returns the new colour, so
  // 0x12345678 with 0xFF becomes 0xFF345678.
  EXPECT_EQ(o->SetAlpha(0x80), 0x80FFFFFFu);
  o->SetColor(0x12345678);
  EXPECT_EQ(o->SetAlpha(0xFF), 0xFF345678u);
  EXPECT_EQ(o->SetAlpha(0), 0x00345678u);
  EXPECT_EQ(o->GetColor(), 0x00345678u);
}

TEST_F(Object, PointSizeScalesTheWorldsSpriteRange) {
  TestObject* o = Mesh(kObjectVertexPointSprite);
  world.data->pointSpriteMinSize = 0.0f;
  world.data->pointSpriteMaxSize = 100.0f;
  o->SetPointSize(0.5f);
  EXPECT_FLOAT_EQ(o->GetPointSize(), 50.0f);
  world.data->pointSpriteMinSize = 10.0f;
  o->SetPointSize(0.5f);
  // The factor scales the width of the range and the minimum is not added: (100 - 10) * 0.5 = 45,
  // not 55.
  EXPECT_FLOAT_EQ(o->GetPointSize(), 45.0f);
}

// ---- base accessors ----

TEST_F(Object, TheBaseClassHasNoVerticesAndNoTextures) {
  C3DObject bare(world.data);
  // Outputs start at 1 so that the zeros below prove the base getters write them. The getters also
  // return the pointer they were given, which lets the checks read through the result.
  Vector3 p = {1, 1, 1};
  Vector2 t = {1, 1};
  ExpectVector(*bare.GetPosition(&p, 0), 0, 0, 0);
  ExpectVector(*bare.GetNormal(&p, 0), 0, 0, 0);
  EXPECT_EQ(bare.GetTexCoord(&t, 0)->x, 0.0f);
  EXPECT_EQ(bare.GetTexCoord2(&t, 0)->y, 0.0f);
  EXPECT_EQ(bare.GetVertexColor(0), 0u);
  EXPECT_EQ(bare.GetVertexSpecular(0), 0u);
  BYTE stride = 9;
  EXPECT_EQ(bare.GetVertexBuffer(&stride), nullptr);
  EXPECT_EQ(stride, 0);
  EXPECT_EQ(bare.GetIndex(0), -1);
  EXPECT_EQ(bare.FillIndices(), 0u);
  EXPECT_EQ(bare.SetPrimitiveTypeAll(1), 0u);
  // Unlocking succeeds with nothing locked, while operations that need a derived class, such as
  // recording states or loading textures, report failure.
  EXPECT_EQ(bare.Unlock(1), RESULT_OK);
  EXPECT_EQ(bare.RecordStates(), RESULT_FAIL);
  EXPECT_EQ(bare.MakeTextureFromAddress(0, 0, kImage, sizeof kImage, 0, u"x"), RESULT_FAIL);
  EXPECT_EQ(bare.LoadOneTextureFromFile(0, 0, u"x", -1, 0), RESULT_FAIL);
  EXPECT_EQ(bare.GetTexture(0, 0), nullptr);
  EXPECT_EQ(bare.ReleaseTextures(0), RESULT_OK);
  EXPECT_EQ(bare.CreatePrimitive(1, nullptr), RESULT_FAIL);
}

TEST_F(Object, VertexKindOfFlags) {
  // Where several kind bits are set, the lowest decides: 0x6 holds 0x2 and 0x4 and gives the lit
  // kind, and 0x1C holds 0x4, 0x8 and 0x10 and gives the two-texture kind. Higher flags such as
  // 0x8000 are ignored. With no kind bit, as in 0x8001, the result is 0 and the renderer makes no
  // object.
  EXPECT_EQ(VertexKindOfFlags(0x28010), kObjectVertexScreen);
  EXPECT_EQ(VertexKindOfFlags(0x6), kObjectVertexLit);
  EXPECT_EQ(VertexKindOfFlags(0x1C), kObjectVertexTwoTexture);
  EXPECT_EQ(VertexKindOfFlags(0x8018), kObjectVertexPointSprite);
  EXPECT_EQ(VertexKindOfFlags(0x8001), 0u);
  EXPECT_EQ(renderer->CreateObject(0x8001, 0), nullptr);
}
