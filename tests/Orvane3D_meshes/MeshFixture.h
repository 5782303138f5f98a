// A world on the test renderer and the meshes a test makes in it; every mesh is given back to the
// renderer when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "C3DEngine.h"
#include "C3DObjectMemory.h"
#include "OrvaneResult.h"
#include "TestRenderer.h"
#include "TestWorld.h"
#include "WorldData.h"

class MeshFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(world.loadResult, RESULT_OK);
    renderer = world.renderer;
    renderer->ClearCalls();
  }

  void TearDown() override {
    for (C3DObject* o : meshes) EXPECT_EQ(renderer->DeleteObject(o), RESULT_OK);
  }

  TestObject* Mesh(DWORD kindFlags, DWORD renderOptions = 0) {
    auto* o = static_cast<TestObject*>(renderer->CreateObject(kindFlags, renderOptions));
    EXPECT_NE(o, nullptr);
    if (o) meshes.push_back(o);
    return o;
  }

  // A mesh of the kind made with Create(groups, vertices, indices).
  TestObject* Created(DWORD kindFlags, UINT groups, UINT vertices, UINT indices, DWORD renderOptions = 0) {
    TestObject* o = Mesh(kindFlags, renderOptions);
    if (o) {
      EXPECT_EQ(o->Create(groups, vertices, indices), RESULT_OK);
    }
    return o;
  }

  TestWorld world;
  TestRenderer* renderer = nullptr;
  std::vector<C3DObject*> meshes;
};

inline void ExpectVector(const Vector3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

inline Vector3 NormalOf(C3DObject* o, UINT i) {
  Vector3 n;
  o->GetNormal(&n, i);
  return n;
}

inline Vector3 PositionOf(C3DObject* o, UINT i) {
  Vector3 p;
  o->GetPosition(&p, i);
  return p;
}
