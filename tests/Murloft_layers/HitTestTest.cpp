// The hit test of a screen point against a layer: the ray each kind of layer casts, the triangle
// rule of the pick meshes and the texture coordinates of the scene mesh under the point.
#include <cmath>

#include "GameState.h"
#include "LayeredFixture.h"

namespace {

// Scene groups: 0 a quad of texture coordinates 0..1; 1 the same quad twice, the second of one
// texture coordinate (0.5, 0.5); 2 to 4 plain quads.
constexpr const char* kScene =
    "layer s0 0 0 10 10 list\n"
    "group s1 list\nquad 0 0 10 10\nquad 0 0 10 10 uv 0.5 0.5 0.5 0.5\n"
    "layer s2 0 0 10 10 list\nlayer s3 0 0 10 10 list\nlayer s4 0 0 10 10 list\n";
// Pick meshes: 0 and 1 plain list quads; 2 in the plane of the ray's origin (z 1); 3 behind it
// (z 2); 4 a strip quad, of which the list rule tests the first triangle only.
constexpr const char* kCollision =
    "layer c0 0 0 10 10 list\nlayer c1 0 0 10 10 list\nlayer c2 0 0 10 10 list z 1\n"
    "layer c3 0 0 10 10 list z 2\nlayer c4 0 0 10 10\n";
constexpr const char* kLayers =
    "layers\n"
    "layer pick=10,20,0\n"
    "layer pick=10,20,0 flags=interface\n"
    "layer pick=10,20,0\nlayer pick=10,20,0\nlayer pick=10,20,0\n";

GameWorldOptions HitWorld() {
  GameWorldOptions o;
  o.pack = {{"scene.obj.3dx", MeshBytesOf(kScene)}, {"col.3dx", MeshBytesOf(kCollision)}};
  return o;
}

class HitTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(w.loadResult, RESULT_OK);
    Load(s);
    // The camera: zoom 2, the level panned to (100, 50); the interface at a fit of 0.5 after a
    // button column of 30.
    SetScaledMatrix(w.state->sceneMatrix, 2.0f, 100.0f, 50.0f);
    SetScaledMatrix(w.state->interfaceMatrix, 0.5f, 30.0f, 0.0f);
  }
  void Load(LoadedScreen& screen) {
    ASSERT_EQ(screen.readResult, RESULT_OK);
    ASSERT_EQ(screen.screen.LoadObjectFile(screen.screen.GetSceneObject(), u"scene.obj.3dx"), RESULT_OK);
    ASSERT_EQ(screen.screen.LoadObjectFile(screen.screen.GetCollisionObject(), u"col.3dx"), RESULT_OK);
  }
  bool Hits(DWORD layer, float x, float y) { return s.screen.HitTestLayer(layer, x, y, nullptr, nullptr) == RESULT_OK; }

  GameTestWorld w{HitWorld()};
  LoadedScreen s{w.data, kLayers};
};

}  // namespace

TEST_F(HitTestTest, TheRayStartsAtThePointLessThePickPositionAsTheMatrixTurnsIt) {
  LoadedScreen tooltip(w.data, kLayers, kScreenTypeTooltipSimple);
  Load(tooltip);
  const Vector3 placed = {7.0f, 9.0f, 0.0f};
  tooltip.screen.GetCollisionObject()->SetTranslation(&placed);
  struct Case {
    const char* what;
    float viewX, viewY, parallaxX, parallaxY;
    bool interface, screenSpace;
    float originX, originY;
  };
  const Case cases[] = {
      {"camera", 0, 0, 0, 0, false, false, 500 - 20, 300 - 40},
      {"camera, parallax", 0.5f, -1.0f, 40, 10, false, false, 500 - 60, 300 - 20},
      {"camera, offset without parallax", 0.5f, -1.0f, 0, 0, false, false, 500 - 20, 300 - 40},
      {"interface, parallax", 0.5f, -1.0f, 40, 10, true, false, 500 - 15, 300 - 5},
      {"screen space, parallax", 0.5f, -1.0f, 40, 10, false, true, 500 - 30, 300 - 10},
      {"screen space wins over interface", 0, 0, 0, 0, true, true, 500 - 10, 300 - 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.state->viewOffset[0] = c.viewX;
    w.state->viewOffset[1] = c.viewY;
    TestLayeredScreen& screen = c.screenSpace ? tooltip.screen : s.screen;
    LayerState* layer = screen.GetLayer(0);
    layer->parallax = {c.parallaxX, c.parallaxY};
    layer->flags = c.interface ? LAYER_INTERFACE : 0;
    Vector3 origin;
    const Matrix4* m = nullptr;
    ASSERT_EQ(screen.PickRay(0, 500, 300, &origin, &m), RESULT_OK);
    EXPECT_FLOAT_EQ(origin.x, c.originX);
    EXPECT_FLOAT_EQ(origin.y, c.originY);
    EXPECT_EQ(origin.z, 1.0f);
    const float* expected = c.screenSpace ? screen.GetCollisionObject()->GetMatrix()->m
                            : c.interface ? w.state->interfaceMatrix
                                          : w.state->sceneMatrix;
    EXPECT_EQ(m->m, expected);
  }
}

TEST_F(HitTestTest, APointOnTheDrawnPickMeshHitsAndOneBesideItMisses) {
  // Layer 0 is drawn at pick (10, 20) x 2 + (100, 50): x 120 to 140, y 90 to 110.
  EXPECT_TRUE(Hits(0, 130, 100));
  EXPECT_TRUE(Hits(0, 121, 91));
  EXPECT_FALSE(Hits(0, 141, 100));
  EXPECT_FALSE(Hits(0, 119, 100));
  EXPECT_FALSE(Hits(0, 130, 111));
  EXPECT_EQ(s.screen.HitTestLayer(7, 130, 100, nullptr, nullptr), RESULT_FAIL) << "no such layer";

  // The interface layer is drawn at pick (10, 20) x 0.5 + (30, 0): x 35 to 40, y 10 to 15, wherever
  // the camera is.
  EXPECT_TRUE(Hits(1, 37.5f, 12.5f));
  SetScaledMatrix(w.state->sceneMatrix, 3.0f, -400.0f, 20.0f);
  EXPECT_TRUE(Hits(1, 37.5f, 12.5f));
  EXPECT_FALSE(Hits(1, 41, 12.5f));
  EXPECT_FALSE(Hits(0, 130, 100)) << "the camera layer moved with the camera";
}

TEST_F(HitTestTest, ADistanceOfExactlyZeroMissesAndANegativeOneHits) {
  EXPECT_FALSE(Hits(2, 130, 100)) << "the pick mesh lies in the plane of the ray's origin";
  EXPECT_TRUE(Hits(3, 130, 100)) << "behind the origin: a negative distance is a hit";
}

TEST_F(HitTestTest, PickGroupsAreTriangleLists) {
  // The strip quad of layer 4 holds 4 indices: one triangle, the upper left half.
  EXPECT_TRUE(Hits(4, 123, 93));
  EXPECT_FALSE(Hits(4, 138, 108));
}

TEST_F(HitTestTest, TextureCoordinatesOfTheSceneMeshUnderThePoint) {
  float u = 9.0f, v = 9.0f;
  ASSERT_EQ(s.screen.HitTestLayer(0, 125, 105, &u, &v), RESULT_OK);
  EXPECT_NEAR(u, 0.25f, 1e-5f);
  EXPECT_NEAR(v, 0.75f, 1e-5f);
  ASSERT_EQ(s.screen.HitTestLayer(0, 137, 92, &u, &v), RESULT_OK);
  EXPECT_NEAR(u, 0.85f, 1e-5f) << "the second triangle of the quad";
  EXPECT_NEAR(v, 0.1f, 1e-5f);

  // Group 1 of the scene holds the quad twice: the first triangle hit in index order wins.
  s.screen.GetLayer(1)->flags = 0;
  ASSERT_EQ(s.screen.HitTestLayer(1, 125, 105, &u, &v), RESULT_OK);
  EXPECT_NEAR(u, 0.25f, 1e-5f);

  u = v = 9.0f;
  EXPECT_EQ(s.screen.HitTestLayer(0, 300, 300, &u, &v), RESULT_FAIL);
  EXPECT_EQ(u, 0.0f) << "a miss leaves no stale coordinates";
  EXPECT_EQ(v, 0.0f);
  u = v = 9.0f;
  ASSERT_EQ(s.screen.HitTestLayer(3, 125, 105, &u, &v), RESULT_OK);
  EXPECT_NEAR(u, 0.25f, 1e-5f) << "scene group 3 lies at z 0, the ray finds it too";
  u = v = 9.0f;
  float* none = nullptr;
  ASSERT_EQ(s.screen.HitTestLayer(0, 125, 105, &u, none), RESULT_OK);
  EXPECT_EQ(u, 0.0f) << "u and v come only as a pair";
}
