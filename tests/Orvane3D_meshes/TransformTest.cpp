/*
 * Checks which matrix a transform works on and what happens to it. A transform owns a matrix and a
 * pointer to the one in use, which may be a caller's. Operations write through that pointer, and
 * going back to the own matrix leaves the caller's as it was. A mesh differs in having no matrix
 * in use until Init.
 */
#include <gtest/gtest.h>

#include "C3DMath.h"
#include "C3DTransform.h"
#include "MeshFixture.h"
#include "WorldAccess.h"

namespace {

Matrix4 Identity() {
  Matrix4 m = {};
  m[0] = m[5] = m[10] = m[15] = 1.0f;
  return m;
}

void ExpectMatrix(const Matrix4& actual, const Matrix4& expected) {
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "element " << i;
}

class Transform : public MeshFixture {};

}  // namespace

TEST_F(Transform, StartsOnItsOwnIdentityMatrix) {
  C3DTransform t(world.data);
  ASSERT_NE(t.GetMatrix(), nullptr);
  ExpectMatrix(*t.GetMatrix(), Identity());
  EXPECT_EQ(t.UseOwnMatrix(), t.GetMatrix());
}

// Each operation is the maths operation of the same name on the matrix in use.
TEST_F(Transform, OperationsActOnTheMatrixInUse) {
  const C3DMath& math = *WorldMath(world.data);
  C3DTransform t(world.data);
  Matrix4 expected = Identity();
  const Vector3 move = {1.0f, -2.0f, 3.0f};
  const Vector3 stretch = {2.0f, 3.0f, 4.0f};

  // The same steps run on the transform and on a plain matrix, each building on the last. Rotation
  // and uneven scaling do not commute, so an operation applied on the wrong side shows up.
  t.SetTranslation(&move);
  math.SetTranslation(&expected, &move);
  ExpectMatrix(*t.GetMatrix(), expected);
  t.RotateZLocal(0.7f);
  math.RotateZLocal(&expected, 0.7f);
  ExpectMatrix(*t.GetMatrix(), expected);
  t.TranslateV(&move);
  math.TranslateV(&expected, &move);
  ExpectMatrix(*t.GetMatrix(), expected);
  t.ScaleUniform(1.5f);
  math.ScaleUniform(&expected, 1.5f);
  ExpectMatrix(*t.GetMatrix(), expected);
  t.ScaleV(&stretch);
  math.ScaleV(&expected, &stretch);
  ExpectMatrix(*t.GetMatrix(), expected);
  t.Scale(0.5f, 2.0f, 1.0f);
  math.Scale(&expected, 0.5f, 2.0f, 1.0f);
  ExpectMatrix(*t.GetMatrix(), expected);
  t.Identity();
  ExpectMatrix(*t.GetMatrix(), Identity());
}

TEST_F(Transform, AnOutsideMatrixTakesTheWritesUntilTheOwnOneIsBack) {
  C3DTransform t(world.data);
  Matrix4 outside = {};
  Matrix4 q = Identity();
  q[12] = 7.0f;
  t.SetMatrixPointer(&outside);
  t.SetMatrix(&q);
  ExpectMatrix(outside, q);
  Matrix4* own = t.UseOwnMatrix();
  // The own matrix is still the identity, because SetMatrix wrote to the outside one. The Scale
  // that follows must in turn leave the outside matrix alone.
  ExpectMatrix(*own, Identity());
  t.Scale(2.0f, 2.0f, 2.0f);
  EXPECT_FLOAT_EQ(own->m[0], 2.0f);
  EXPECT_FLOAT_EQ(outside[0], 1.0f);
}

// A mesh has no matrix until the renderer's Init: then its own matrix, the identity.
TEST_F(Transform, AMeshGetsItsMatrixAtInit) {
  C3DObject bare(world.data);
  EXPECT_EQ(bare.GetMatrix(), nullptr);
  EXPECT_EQ(bare.GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(bare.GetVertexCount(), 0u);
  EXPECT_EQ(bare.GetKindFlags(), 0u);
  EXPECT_FLOAT_EQ(bare.GetPointSize(), 0.0f);
  bare.Identity();  // nothing to act on yet

  TestObject* o = Mesh(kObjectVertexLit);
  ASSERT_NE(o->GetMatrix(), nullptr);
  ExpectMatrix(*o->GetMatrix(), Identity());
}

TEST_F(Transform, ReleaseBringsBackTheOwnIdentity) {
  TestObject* o = Created(kObjectVertexLit, 1, 3, 3);
  Matrix4 outside = Identity();
  o->Scale(3.0f, 3.0f, 3.0f);
  // The outside matrix belongs to the caller and may go away, so Release must drop the pointer.
  // The scale of 3 left in the own matrix must be cleared as well.
  o->SetMatrixPointer(&outside);
  ASSERT_EQ(o->Release(), RESULT_OK);
  EXPECT_NE(o->GetMatrix(), &outside);
  ExpectMatrix(*o->GetMatrix(), Identity());
}
