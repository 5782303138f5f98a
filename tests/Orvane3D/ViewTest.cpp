/*
 * Checks how C3DView fills the projection and view matrices in WorldData and how orientation
 * changes exchange sizes. Each test prepares the camera settings in the data block, calls the
 * view, then reads the matrices and sizes back from the block. RecordingView stands in for a
 * renderer by noting the viewport and apply calls it receives. The two orientation calls share
 * state inside the view, so their order within a test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "C3DMath.h"
#include "C3DView.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// Overrides the two calls that would reach a device. SetViewport keeps its arguments in call order
// and succeeds; ApplyView just counts.
class RecordingView : public C3DView {
 public:
  using C3DView::C3DView;
  HRESULT SetViewport(DWORD x, DWORD y, DWORD w, DWORD h) override {
    viewports.push_back({x, y, w, h});
    return RESULT_OK;
  }
  void ApplyView() override { ++applied; }
  std::vector<std::vector<DWORD>> viewports;
  int applied = 0;
};

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(wd.get(), 0, sizeof(WorldData));
    // The real size is twice the virtual one, so a result shows which of the two was used.
    wd->virtualWidth = 800;
    wd->virtualHeight = 600;
    wd->realWidth = 1600;
    wd->realHeight = 1200;
    wd->fieldOfView = 45.0f;
    wd->nearDistance = 1.0f;
    wd->farDistance = 20000.0f;
    wd->screenNearDistance = -1000.0f;
    wd->screenFarDistance = 1000.0f;
  }

  // Where the screen projection puts a point of the virtual screen, in clip coordinates.
  Vector4 Clip(float x, float y) {
    Vector4 out;
    math.Transform4XYZW(&out, x, y, 0.0f, 1.0f, AsMatrix(wd->screenProjection));
    return out;
  }

  std::unique_ptr<WorldData> wd = std::make_unique<WorldData>();
  C3DMath math;
};

}  // namespace

TEST_F(ViewTest, SceneProjectionUsesTheCameraSettings) {
  RecordingView view(wd.get());
  EXPECT_EQ(view.UpdateProjection(), RESULT_OK);
  EXPECT_FLOAT_EQ(wd->aspectRatio, 1.3333334f);
  const float* p = wd->sceneProjection;
  EXPECT_NEAR(p[5], 2.4142137f, 1e-5);  // 1 / tan(22.5 degrees)
  EXPECT_NEAR(p[0], 2.4142137f / 1.3333334f, 1e-5);
  // With near 1 and far 20000 these are (far + near) / (far - near) and -2 * far * near / (far -
  // near). Depth 1 then lands on -1 and depth 20000 on 1 after division by w, which element 11
  // takes from the depth.
  EXPECT_FLOAT_EQ(p[10], 20001.0f / 19999.0f);
  EXPECT_FLOAT_EQ(p[11], 1.0f);
  EXPECT_FLOAT_EQ(p[14], -2.0f * 20000.0f / 19999.0f);
  EXPECT_EQ(view.applied, 1);
}

// The virtual screen's top-left corner and the opposite corner, seen through the screen projection,
// for every orientation set by angle. In the quarter turns the first coordinate runs over the
// height.
TEST_F(ViewTest, ScreenProjectionTurnsThePictureForEachOrientation) {
  struct Case {
    DWORD orientation;
    float angle;
    float cornerX, cornerY;        // clip position of (0, 0)
    float farX, farY;              // clip position of the opposite corner
    float sceneM0, sceneM1, sceneM4, sceneM5;
  };
  // The height and width scales of the unturned scene projection: 1 / tan(22.5 degrees), and the
  // same divided by the aspect ratio 4/3.
  const float c = 2.4142137f, a = 2.4142137f / 1.3333334f;
  // Clip y points up, so the unturned top-left corner is (-1, 1). The half turn negates both
  // scales; the quarter turns move them to elements 1 and 4, with signs that depend on the
  // direction.
  const Case cases[] = {
      {1, 0.0f, -1, 1, 1, -1, a, 0, 0, c},
      {2, 3.1415927f, 1, -1, -1, 1, -a, 0, 0, -c},
      {3, -1.5707964f, 1, 1, -1, -1, 0, -c, a, 0},
      {4, 1.5707964f, -1, -1, 1, 1, 0, c, -a, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.orientation);
    // The previous pass may have exchanged the real size, so the block is filled anew. The new
    // view also starts with its swapped flag clear.
    SetUp();
    RecordingView view(wd.get());
    EXPECT_FLOAT_EQ(view.SetOrientationAngle(k.orientation), k.angle);
    bool quarter = k.orientation >= 3;
    // The angle's call exchanged the real size for the quarter turns; the virtual size stays.
    EXPECT_EQ(wd->realWidth, quarter ? 1200 : 1600);
    EXPECT_EQ(wd->virtualWidth, 800);
    float w = 800.0f, h = 600.0f;
    Vector4 corner = Clip(0.0f, 0.0f);
    // In a quarter turn the opposite corner is (600, 800), not (800, 600).
    Vector4 far = quarter ? Clip(h, w) : Clip(w, h);
    EXPECT_NEAR(corner.x, k.cornerX, 1e-5);
    EXPECT_NEAR(corner.y, k.cornerY, 1e-5);
    EXPECT_NEAR(far.x, k.farX, 1e-5);
    EXPECT_NEAR(far.y, k.farY, 1e-5);
    EXPECT_FLOAT_EQ(corner.w, 1.0f);
    const float* p = wd->sceneProjection;
    EXPECT_NEAR(p[0], k.sceneM0, 1e-5);
    EXPECT_NEAR(p[1], k.sceneM1, 1e-5);
    EXPECT_NEAR(p[4], k.sceneM4, 1e-5);
    EXPECT_NEAR(p[5], k.sceneM5, 1e-5);
  }
}

TEST_F(ViewTest, ScreenDepthKeepsTheOffsetInElementEleven) {
  RecordingView view(wd.get());
  view.UpdateProjection();
  // The depth range is 1000 - (-1000) = 2000, so the scale is 1/2000 and the offset 0.5. The scene
  // projection has its offset in element 14 instead.
  EXPECT_FLOAT_EQ(wd->screenProjection[10], 1.0f / 2000.0f);
  EXPECT_FLOAT_EQ(wd->screenProjection[11], 1000.0f / 2000.0f);
}

TEST_F(ViewTest, SetOrientationExchangesTheVirtualSizeOnce) {
  RecordingView view(wd.get());
  EXPECT_EQ(view.SetOrientation(3), RESULT_OK);
  // Repeating a quarter turn must not exchange the sizes back, but it does set the viewport again.
  EXPECT_EQ(view.SetOrientation(3), RESULT_OK);
  EXPECT_EQ(wd->virtualWidth, 600);
  EXPECT_EQ(wd->virtualHeight, 800);
  EXPECT_TRUE(view.IsSwapped());
  EXPECT_EQ(view.GetAngle(), 0.0f);  // the angle is not set here
  ASSERT_EQ(view.viewports.size(), 2u);
  EXPECT_EQ(view.viewports.back(), (std::vector<DWORD>{0, 0, 600, 800}));
  EXPECT_FLOAT_EQ(wd->aspectRatio, 600.0f / 800.0f);

  // Leaving the quarter turn exchanges the sizes back and clears the flag.
  view.SetOrientation(2);
  EXPECT_EQ(wd->virtualWidth, 800);
  EXPECT_FALSE(view.IsSwapped());
  // Values outside 1 to 4 exchange nothing.
  view.SetOrientation(7);
  EXPECT_EQ(wd->virtualWidth, 800);
}

TEST_F(ViewTest, UnknownAngleOrientationKeepsAngleAndSizes) {
  RecordingView view(wd.get());
  view.SetOrientationAngle(4);
  ASSERT_EQ(wd->realWidth, 1200);
  // 5 matches no case: the angle from orientation 4 is returned and the real size stays exchanged,
  // yet 5 is stored as the orientation.
  EXPECT_FLOAT_EQ(view.SetOrientationAngle(5), 1.5707964f);
  EXPECT_EQ(wd->realWidth, 1200);
  EXPECT_EQ(view.GetOrientation(), 5u);
}

// Both calls share one swapped flag although they exchange different sizes.
TEST_F(ViewTest, OrientationCallsShareTheSwappedFlag) {
  RecordingView view(wd.get());
  view.SetOrientation(3);
  // The flag is already set by SetOrientation, so the size exchange is skipped while the angle is
  // still updated.
  view.SetOrientationAngle(3);
  EXPECT_EQ(wd->virtualWidth, 600);
  EXPECT_EQ(wd->realWidth, 1600);  // already swapped: the real size stays
  EXPECT_FLOAT_EQ(view.GetAngle(), -1.5707964f);
}

TEST_F(ViewTest, ResetViewAndUpdateViewGiveTheInvertedCamera) {
  Matrix4 camera;
  math.Identity(&camera);
  math.RotateY(&camera, 0.7f);
  math.SetTranslationXYZ(&camera, 10.0f, -4.0f, 250.0f);
  std::memcpy(wd->cameraMatrix, camera.m, sizeof camera.m);
  RecordingView view(wd.get());

  ASSERT_EQ(view.UpdateView(), RESULT_OK);
  Matrix4 updated;
  std::memcpy(updated.m, wd->viewMatrix, sizeof updated.m);
  // Cleared so that ResetView has to write the matrix itself and cannot pass on what UpdateView
  // left there.
  std::memset(wd->viewMatrix, 0, sizeof wd->viewMatrix);
  ASSERT_EQ(view.ResetView(), RESULT_OK);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(wd->viewMatrix[i], updated.m[i]) << i;

  Matrix4 product;
  // A matrix times its inverse is the identity; i % 5 == 0 picks the diagonal elements 0, 5, 10
  // and 15. The tolerance covers rounding, which the translation of 250 enlarges.
  math.Multiply(&product, &camera, &updated);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-4) << i;
}

TEST_F(ViewTest, FullViewportIsTheRealSize) {
  RecordingView view(wd.get());
  EXPECT_EQ(view.SetFullViewport(), RESULT_OK);
  ASSERT_EQ(view.viewports.size(), 1u);
  EXPECT_EQ(view.viewports[0], (std::vector<DWORD>{0, 0, 1600, 1200}));
}
